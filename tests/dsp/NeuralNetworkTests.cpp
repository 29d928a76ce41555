#include "dsp/neural/NeuralNetwork.h"

#include <gmock/gmock.h>

namespace vexa
{
namespace
{
// The number in brackets names a layer and is the prefix of its weight keys, as in "0.weight".
// Tanh prints no sizes, so its width has to come from the layer before it.
const juce::String printedModel = "Sequential(\n (0): Linear(in_features=1, out_features=8, bias=True)\n (1): Tanh()\n"
                                  " (2): Linear(in_features=8, out_features=1, bias=True)\n)";

// Weights for the 1-8-1 model above, varied by index so that swapped or shifted entries change the
// output. The first layer's weights run from 0.1 to 0.8 and its biases from 0 to 0.35.
struct Weights
{
    float w1 (int i) const { return 0.1f * (float) (i + 1); }
    float b1 (int i) const { return 0.05f * (float) i; }
    float w2 (int i) const { return i % 2 == 0 ? 0.25f : -0.5f; }
    float b2 = 0.1f;

    /** The model worked out by hand. */
    double expected (double x) const
    {
        double sum = b2;

        for (int i = 0; i < 8; ++i)
            sum += w2 (i) * std::tanh (w1 (i) * x + b1 (i));

        return sum;
    }

    // Lays the weights out as a state dictionary does, one row per output: "0.weight" is eight
    // rows of one value, "2.weight" one row of eight. The extra braces around weight2 make that
    // outer row.
    juce::var toVar() const
    {
        juce::Array<juce::var> weight1, bias1, weight2;

        for (int i = 0; i < 8; ++i)
        {
            weight1.add (juce::Array<juce::var> { w1 (i) });
            bias1.add (b1 (i));
            weight2.add (w2 (i));
        }

        // The returned var takes a reference to the object, so nothing here deletes it.
        auto* object = new juce::DynamicObject();
        object->setProperty ("0.weight", weight1);
        object->setProperty ("0.bias", bias1);
        object->setProperty ("2.weight", juce::Array<juce::var> { weight2 });
        object->setProperty ("2.bias", juce::Array<juce::var> { b2 });
        return object;
    }
};

juce::var pytorchModel (const juce::var& weights)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("layers", printedModel);
    object->setProperty ("weights", weights);
    return object;
}

// Works on its own copy of x, which processSample overwrites. Getting x back unchanged therefore
// means that no model ran.
float run (NeuralNetwork& network, float x, int model = 0)
{
    network.processSample (model, x);
    return x;
}

TEST (NeuralNetwork, ReadsThePrintedModelAndItsStateDictionary)
{
    const auto layers = NeuralNetwork::createModelJSONFromText (printedModel);
    ASSERT_EQ (layers.size(), 3);
    EXPECT_EQ (layers[1]["type"].toString(), "Tanh");
    EXPECT_EQ ((int) layers[1]["inputs"], 8);
    EXPECT_TRUE ((bool) layers[1]["isActivation"]);
    EXPECT_EQ (layers[2]["name"].toString(), "2");

    NeuralNetwork::Factory factory;
    NeuralNetwork network ("net", factory);
    const Weights weights;
    EXPECT_EQ (network.loadPytorchModel (pytorchModel (weights.toVar())), "");
    EXPECT_EQ (network.getNumInputs(), 1);
    EXPECT_EQ (network.getNumOutputs(), 1);

    // Zero leaves only the biases at work in the first layer, and the negative value tests the
    // sign.
    for (const auto x : { -1.0f, 0.0f, 0.3f, 2.0f })
        EXPECT_NEAR (run (network, x), weights.expected (x), 1.0e-6) << x;

    const auto description = network.getModelJSON();
    ASSERT_EQ (description.size(), 3);

    // Once built, a layer's description keeps the printed type, but its name is no longer the
    // number from the text.
    for (const auto& [index, type, name] : { std::tuple (0, "Linear", "dense"), { 1, "Tanh", "tanh" }, { 2, "Linear", "dense" } })
        EXPECT_EQ (description[index]["type"].toString() + " " + description[index]["name"].toString(),
                   juce::String (type) + " " + name);
}

/** Tells which of its copies was reset, and fails every weight document with its own number. */
struct TallyModel final : NeuralNetwork::ModelBase
{
    // Takes the next number from the shared counter, so numbers follow the order of construction,
    // clones included. The log and the counter are held by reference and must outlive the models.
    explicit TallyModel (std::vector<int>& resetLog, int& numMade) : resets (resetLog), made (numMade), number (numMade++) {}

    void reset() override { resets.push_back (number); }
    // Adds its own number, so an input of 0 returns the number of the model that ran.
    void process (const float* input, float* output) override { *output = *input + (float) number; }
    int getNumInputs() const override { return 1; }
    int getNumOutputs() const override { return 1; }
    std::unique_ptr<ModelBase> clone() const override { return std::make_unique<TallyModel> (resets, made); }
    juce::Result loadWeights (const juce::String&) override { return juce::Result::fail ("model " + juce::String (number)); }

    std::vector<int>& resets;
    int& made;
    const int number;
};

TEST (NeuralNetwork, ResetsAndClearsItsModelsByIndexAndCopiesItsSettings)
{
    std::vector<int> resets;
    auto made = 0;
    NeuralNetwork::Factory factory;
    factory.creators.emplace_back ("tally", [&] { return std::make_unique<TallyModel> (resets, made); });

    NeuralNetwork original ("tally", factory);
    original.firstSetting = 4;
    original.singleModel = 1;
    // Numbers 0 and 1 are used up before the three copies are made, so the copies bear 2, 3 and 4,
    // at indices 0, 1 and 2.
    const auto network = original.clone (3);
    EXPECT_EQ (std::pair (network->firstSetting, network->singleModel), std::pair (4, 1));
    ASSERT_EQ (network->getNumModels(), 3);
    EXPECT_EQ (run (*network, 0.0f, 0), 2.0f) << "the copies are made from the first model, not the one the id gives";
    EXPECT_EQ (run (*network, 0.0f, 2), 4.0f);

    // Index -1 resets all the models and 1 resets only the second, number 3; an index past the end
    // or below -1 does nothing. The exchange empties the log for the next case.
    for (const auto& [index, expected] : { std::pair (-1, std::vector { 2, 3, 4 }), { 1, { 3 } }, { 3, {} }, { -2, {} } })
    {
        network->reset (index);
        EXPECT_EQ (std::exchange (resets, {}), expected) << index;
    }

    // All three models refuse the document, and the message that comes back is the last one's.
    // Each is still reset once.
    EXPECT_EQ (network->loadWeights ("{}"), "model 4");
    EXPECT_EQ (resets, (std::vector { 2, 3, 4 }));

    // Clearing removes the models but keeps their count, so index 2 stays valid and its sample
    // passes through unchanged.
    network->clearModel();
    EXPECT_EQ (network->getNumModels(), 3);
    EXPECT_EQ (network->getNumInputs(), 0);
    EXPECT_TRUE (network->getModelJSON().isVoid());
    EXPECT_EQ (run (*network, 0.5f, 2), 0.5f);
    EXPECT_EQ (network->loadWeights ("{}"), "network is not initialised");
}

TEST (NeuralNetwork, NamesTheLayersOfANestedContainer)
{
    // Layers inside the container get its name as a prefix, and the prefix ends with the
    // container. The width of 4 carries through ReLU and out of the container to Sigmoid.
    const auto layers = NeuralNetwork::createModelJSONFromText (
        "Net(\n (net): Sequential(\n  (0): Linear(in_features=2, out_features=4, bias=True)\n  (1): ReLU()\n )\n"
        " (2): Sigmoid()\n)");

    ASSERT_EQ (layers.size(), 3);
    EXPECT_EQ (layers[0]["name"].toString(), "net.0");
    EXPECT_EQ (layers[1]["name"].toString(), "net.1");
    EXPECT_EQ (layers[2]["name"].toString(), "2");
    EXPECT_EQ ((int) layers[2]["outputs"], 4);
}

TEST (NeuralNetwork, ABadDescriptionOrDocumentLeavesTheOldModelsPlaying)
{
    NeuralNetwork::Factory factory;
    NeuralNetwork network ("net", factory);
    EXPECT_EQ (network.loadWeights ("{}"), "network is not initialised");

    const Weights weights;
    // A working model has to be in place first, so that the failures below have something to
    // damage.
    ASSERT_EQ (network.loadPytorchModel (pytorchModel (weights.toVar())), "");

    auto unchained = NeuralNetwork::createModelJSONFromText (printedModel);
    // The Tanh before this layer gives 8 outputs, so 4 inputs break the chain.
    unchained[2].getDynamicObject()->setProperty ("inputs", 4);
    auto convolution = NeuralNetwork::createModelJSONFromText (printedModel);
    convolution[0].getDynamicObject()->setProperty ("type", "Conv1D");

    EXPECT_TRUE (network.build (unchained).startsWith ("Layer 2 takes 4 inputs"));
    EXPECT_EQ (network.build (convolution), "Can't create layer with ID Conv1D");
    EXPECT_FALSE (network.loadWeights ("{ \"0.weight\": [[1, 2").isEmpty());
    // This one parses, but offers one row of two values where the first layer needs eight rows of
    // one, and has nothing for layer 2.
    EXPECT_FALSE (network.loadWeights ("{ \"0.weight\": [[1, 2]], \"0.bias\": [1] }").isEmpty());
    EXPECT_FALSE (
        network.loadTensorFlowModel (juce::JSON::parse ("{ \"in_shape\": [null, 1], \"layers\": [{ \"type\": \"lstm\" }] }")).isEmpty());

    EXPECT_NEAR (run (network, 0.3f), weights.expected (0.3), 1.0e-6);

    // An index out of range leaves the sample as it was.
    for (const auto index : { -1, 5 })
    {
        float untouched = 0.5f;
        network.processSample (index, untouched);
        EXPECT_EQ (untouched, 0.5f) << index;
    }
}

TEST (NeuralNetwork, KeepsItsNumberOfModelsAndRunsOnlyOneInOneOutInPlace)
{
    NeuralNetwork::Factory factory;
    // Cloned while still empty, the network has eight places to fill; the load must reach the last
    // of them, index 7.
    const auto network = NeuralNetwork ("net", factory).clone (8);
    ASSERT_EQ (network->getNumModels(), 8);

    const Weights weights;
    ASSERT_EQ (network->loadPytorchModel (pytorchModel (weights.toVar())), "");
    EXPECT_EQ (network->getNumModels(), 8);
    EXPECT_NEAR (run (*network, 0.3f, 7), weights.expected (0.3), 1.0e-6);

    // Two inputs can't be read from a single sample, so processSample leaves it alone, while
    // process with separate buffers still runs the model.
    auto wide = NeuralNetwork::createModelJSONFromText ("S(\n (0): Linear(in_features=2, out_features=1, bias=True)\n)");
    ASSERT_EQ (network->build (wide), "");
    EXPECT_EQ (run (*network, 0.3f), 0.3f);

    const std::array input { 1.0f, 2.0f };
    // Starts at -1 so that the 0 from a model built without weights shows that the output was
    // written.
    float output = -1.0f;
    network->process (0, input.data(), &output);
    EXPECT_EQ (output, 0.0f);
}

TEST (NeuralNetwork, ReadsADenseDocumentWithItsWeights)
{
    NeuralNetwork::Factory factory;
    NeuralNetwork network ("tf", factory);

    // Kernels here have one row per input, the other way round from the state dictionary. For
    // inputs 1 and 1, the first layer gives 1 + 2 + 0.5 = 3.5 and -1 + 0.5 = -0.5, which relu
    // turns into 0; the second adds 0.25, giving 3.75.
    const auto document = juce::JSON::parse (R"({ "in_shape": [null, null, 2], "layers": [
        { "type": "dense", "activation": "relu", "shape": [null, null, 2], "weights": [[[1, -1], [2, 0.5]], [0.5, 0]] },
        { "type": "dense", "activation": "", "shape": [null, null, 1], "weights": [[[1], [1]], [0.25]] } ] })");

    ASSERT_EQ (network.loadTensorFlowModel (document), "");
    EXPECT_EQ (network.getNumInputs(), 2);

    const std::array input { 1.0f, 1.0f };
    float output = 0.0f;
    network.process (0, input.data(), &output);
    EXPECT_FLOAT_EQ (output, (1.0f + 2.0f + 0.5f) + std::max (0.0f, -1.0f + 0.5f) + 0.25f);
    // The weights came with the document, so a separate load is refused.
    EXPECT_EQ (network.loadWeights ("{}"), "Tensor Flow models will initialise their weights with the model JSON");
}

TEST (NeuralNetwork, ADenseDocumentWithoutASizeInEachShapeIsRefused)
{
    NeuralNetwork::Factory factory;
    NeuralNetwork network ("tf", factory);

    const auto document = [] (const char* inShape, const char* shape, const char* kernel)
    {
        return juce::JSON::parse (juce::String ("{ \"in_shape\": ") + inShape + ", \"layers\": [{ \"type\": \"dense\", \"shape\": " + shape
                                  + ", \"weights\": [" + kernel + ", [0.5]] }] }");
    };

    // The model that must survive the refusals: 1 + 1 + 0.5 = 2.5.
    ASSERT_EQ (network.loadTensorFlowModel (document ("[null, 2]", "[null, 1]", "[[1], [1]]")), "");

    // The size is the last entry of a shape. An empty shape has none, and a last entry of zero or
    // less counts as none too.
    for (const auto& [inShape, shape, kernel, failure] :
         { std::tuple { "[null, 2]", "[]", "[[1], [1]]", "A dense layer has no output shape" },
           { "[null, 2]", "[null, 0]", "[1, 2]", "A dense layer has no output shape" },
           { "[null, 2]", "[null, -3]", "[1, 2]", "A dense layer has no output shape" },
           { "[null, 0]", "[null, 1]", "[]", "The model has no input shape" },
           { "[]", "[null, 1]", "[[1], [1]]", "The model has no input shape" } })
        EXPECT_EQ (network.loadTensorFlowModel (document (inShape, shape, kernel)), failure) << inShape << " " << shape;

    const std::array input { 1.0f, 1.0f };
    float output = 0.0f;
    network.process (0, input.data(), &output);
    EXPECT_FLOAT_EQ (output, 2.5f) << "the model before them plays on";
}

TEST (NeuralNetwork, AHolderMakesEachNetworkOnce)
{
    NeuralNetwork::Holder holder;
    const auto first = holder.getOrCreate ("a");
    // Asking again for an id returns the same object, and the list below holds that id once.
    EXPECT_EQ (holder.getOrCreate ("a").get(), first.get());
    holder.getOrCreate ("b");
    EXPECT_EQ (holder.getIdList(), juce::StringArray ({ "a", "b" }));
}
} // namespace
} // namespace vexa
