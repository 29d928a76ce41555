#include "scripting/processors/ScriptFixture.h"

namespace vexa::test
{
using NeuralNetworkObject = ScriptFixture;

TEST_F (NeuralNetworkObject, RunsModelsOfSeveralInputsAndOutputs)
{
    compile (R"js(const n = Engine.createNeuralNetwork ('net'); const wide = Engine.createNeuralNetwork ('wide');
        const before = [n.getModelJSON(), n.process (0.5)];
        n.loadPytorchModel ({ layers: "S(\n (0): Linear(in_features=3, out_features=1, bias=True)\n)",
                              weights: { "0.weight": [[1, 2, 3]], "0.bias": [0.5] } });
        wide.loadPytorchModel ({ layers: "S(\n (0): Linear(in_features=1, out_features=2, bias=True)\n)",
                                 weights: { "0.weight": [[1], [2]], "0.bias": [0, 0] } });
        const again = Engine.createNeuralNetwork ('wide');)js");

    expectAfterRunning ({ { "before", "[null, null]" },
                          { "[n.process ([1, 1, 1]), n.process ([1, 1, 1, 1]), n.process (Buffer.create (2))]", "[6.5, 0.0, 0.0]" },
                          { "const a = wide.process (3); [a[0], a[1]]", "[3.0, 6.0]" },
                          { "wide.process (1) == a", "true" },
                          { "n.getModelJSON() != undefined", "true" },
                          // Built through another object of the same id, it makes its buffer when it needs one.
                          { "const b = again.process (2); [b[0], b[1]]", "[2.0, 4.0]" } });
}
} // namespace vexa::test
