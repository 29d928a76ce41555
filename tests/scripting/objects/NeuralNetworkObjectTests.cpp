/*
 * Builds small neural networks from scripts and compares their outputs with sums worked out by
 * hand. Each test compiles a script whose constants hold the network objects, then evaluates
 * expressions in that script, so a later row sees what the earlier ones built. A model comes
 * either from printed layer text with separate weights or from a dense document that carries both.
 */
#include "scripting/processors/ScriptFixture.h"
#include "support/TemporaryFolder.h"

namespace vexa::test
{
using NeuralNetworkObject = ScriptFixture;

TEST_F (NeuralNetworkObject, RunsModelsOfSeveralInputsAndOutputs)
{
    // The calls in before run ahead of any load, so they record what an empty network answers.
    compile (R"js(const n = Engine.createNeuralNetwork ('net'); const wide = Engine.createNeuralNetwork ('wide');
        const before = [n.getModelJSON(), n.process (0.5)];
        n.loadPytorchModel ({ layers: "S(\n (0): Linear(in_features=3, out_features=1, bias=True)\n)",
                              weights: { "0.weight": [[1, 2, 3]], "0.bias": [0.5] } });
        wide.loadPytorchModel ({ layers: "S(\n (0): Linear(in_features=1, out_features=2, bias=True)\n)",
                                 weights: { "0.weight": [[1], [2]], "0.bias": [0, 0] } });
        const again = Engine.createNeuralNetwork ('wide');)js");

    // With inputs of 1 the sum is 1 + 2 + 3 + 0.5 = 6.5; four inputs or a buffer of two don't fit
    // three features and give 0.0. An output of several values is one buffer that each call
    // reuses, so wide.process (1) is the same object as a.
    expectAfterRunning ({ { "before", "[null, null]" },
                          { "[n.process ([1, 1, 1]), n.process ([1, 1, 1, 1]), n.process (Buffer.create (2))]", "[6.5, 0.0, 0.0]" },
                          { "const a = wide.process (3); [a[0], a[1]]", "[3.0, 6.0]" },
                          { "wide.process (1) == a", "true" },
                          { "n.getModelJSON() != undefined", "true" },
                          // Built through another object of the same id, it makes its buffer when it needs one.
                          { "const b = again.process (2); [b[0], b[1]]", "[2.0, 4.0]" } });
}
} // namespace vexa::test

namespace vexa::test
{
// A layout read from a model's printed text is built, given its weights, cleared and built again; a dense document
// brings its own.
TEST_F (NeuralNetworkObject, BuildsALayoutFromTextLoadsWeightsAndReadsADenseDocument)
{
    const TemporaryFolder folder;
    const auto text = folder / "Model.txt";
    ASSERT_TRUE (text.replaceWithText ("S(\n (0): Linear(in_features=2, out_features=2, bias=True)\n)"));

    compile ("const n = Engine.createNeuralNetwork ('net'); const tf = Engine.createNeuralNetwork ('tf');"
             "const layout = n.createModelJSONFromTextFile (FileSystem.fromAbsolutePath ('" + text.getFullPathName() + "'));"
             "n.build (layout); n.loadWeights ({ '0.weight': [[1, 2], [3, 4]], '0.bias': [0.5, 0.25] });"
             R"js(tf.loadTensorFlowModel ({ in_shape: [null, null, 2], layers: [
                 { type: "dense", activation: "relu", shape: [null, null, 2], weights: [[[1, -1], [2, 0.5]], [0.5, 0]] },
                 { type: "dense", activation: "", shape: [null, null, 1], weights: [[[1], [1]], [0.25]] } ] });)js");

    // In the layer text each weight row belongs to an output: 1 + 2 + 0.5 = 3.5 and 3 + 4 + 0.25 =
    // 7.25. In the dense document each row belongs to an input: the first layer gives 1 + 2 + 0.5
    // = 3.5 and -1 + 0.5 = -0.5, which relu turns to 0, and the second gives 3.5 + 0 + 0.25 =
    // 3.75.
    expectAfterRunning ({ { "typeof n.createModelJSONFromTextFile (5)", "void" },
                          { "const out = n.process ([1, 1]); [out[0], out[1]]", "[3.5, 7.25]" },
                          { "tf.process ([1, 1])", "3.75" },
                          { "n.clearModel(); typeof n.getModelJSON()", "void" },
                          // A build makes new buffers for the model's inputs and outputs.
                          { "n.build (layout); n.loadWeights ({ '0.weight': [[1, 0], [0, 1]], '0.bias': [0, 0] });"
                            "const again = n.process ([2, 3]); [again[0], again[1], again == out]",
                            "[2.0, 3.0, false]" } });
}
} // namespace vexa::test
