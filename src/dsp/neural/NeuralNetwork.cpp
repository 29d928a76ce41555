/*
 * Builds runnable networks from layer descriptions, printed PyTorch models and TensorFlow
 * documents, and swaps them in while audio may be running. The loader helpers report trouble by
 * throwing Failure, which the building and loading calls turn into a message. A PyTorch load goes
 * from printed text to a layer list, then to a DynamicModel, and then takes in the state
 * dictionary, so the layers have to exist before the weights. Replacement models are prepared
 * outside the lock and exchanged inside a write section, while process() and processSample()
 * merely try the lock and skip the step when they can't get it.
 */
#include "dsp/neural/NeuralNetwork.h"

#include "dsp/neural/NeuralModel.h"

#include <nlohmann/json.hpp>

namespace vexa
{
using neural::Layer;
using Json = nlohmann::json;

namespace
{
/** Thrown inside the loader, and turned into the message of the call that failed. */
struct Failure
{
    juce::String message;
};

juce::String toJsonText (const juce::var& value) { return juce::JSON::toString (value, false, 15); }

// Turns the parser's exceptions into Failure, the one type that DynamicModel::loadWeights()
// catches.
Json parse (const juce::String& text)
{
    try
    {
        return Json::parse (text.toStdString());
    }
    catch (const std::exception& e)
    {
        throw Failure { e.what() };
    }
}

//==============================================================================
struct LayerDescription
{
    // A missing property reads as empty text, 0 or false, so a missing type or input count is not
    // noticed here but in createLayer() or checkSizes().
    static LayerDescription fromVar (const juce::var& v)
    {
        return { v["type"].toString(), v["name"].toString(), (int) v["inputs"], (int) v["outputs"], (bool) v["isActivation"] };
    }

    juce::var toVar() const
    {
        // The returned var holds a reference to the new object and so owns it.
        auto* object = new juce::DynamicObject();
        object->setProperty ("type", type);
        object->setProperty ("name", name);
        object->setProperty ("inputs", inputs);
        object->setProperty ("outputs", outputs);
        object->setProperty ("isActivation", isActivation);
        return object;
    }

    juce::String type, name;
    int inputs = 0, outputs = 0;
    bool isActivation = false;
};

// An activation keeps its size and ignores the outputs given: "Tanh" with 8 inputs and 1 output
// becomes 8 to 8. Names are compared with their case, which is why the TensorFlow loader
// translates its lower-case ones first.
Layer createLayer (const juce::String& type, int inputs, int outputs)
{
    static const std::array<std::pair<const char*, Layer::Kind>, 4> kinds { { { "Linear", Layer::Kind::Dense },
                                                                              { "Tanh", Layer::Kind::Tanh },
                                                                              { "ReLU", Layer::Kind::ReLU },
                                                                              { "Sigmoid", Layer::Kind::Sigmoid } } };

    for (const auto& [kindName, kind] : kinds)
        if (type == kindName)
            return Layer (kind, inputs, kind == Layer::Kind::Dense ? outputs : inputs);

    throw Failure { "Can't create layer with ID " + type };
}

/** Refuses sizes that do not chain, which would read past a layer's output. */
void checkSizes (const neural::Model& model)
{
    // Follows the size through the chain: a model of 2 inputs with layers 2 to 8, 8 to 8 and 8 to
    // 1 passes, while a last layer of 4 inputs fails because it gets 8.
    auto previous = model.getNumInputs();

    for (int i = 0; i < (int) model.getLayers().size(); ++i)
    {
        const auto& layer = model.getLayers()[(size_t) i];

        if (layer.inputs != previous || layer.inputs <= 0 || layer.outputs <= 0)
            throw Failure { "Layer " + juce::String (i) + " takes " + juce::String (layer.inputs) + " inputs, but gets "
                            + juce::String (previous) };

        previous = layer.outputs;
    }
}

juce::var modelToJSON (const neural::Model& model)
{
    juce::Array<juce::var> list;

    for (const auto& layer : model.getLayers())
    {
        // Indexed by the value of Kind, so the order has to match the enum. These are the type
        // names that createLayer() accepts, so the list can be built again.
        static constexpr std::array names { "Linear", "Tanh", "ReLU", "Sigmoid" };
        list.add (LayerDescription { names[(size_t) layer.kind], layer.name, layer.inputs, layer.outputs, layer.isActivation() }.toVar());
    }

    return list;
}

/** Reads numbers of the shape given, or fails with what it found. */
void readValues (const Json& source, std::span<float> target, int rows, int columns, const juce::String& what)
{
    // A failure may come after part of the target has been written, so callers pass buffers that
    // no running model uses yet.
    const auto fail = [&] { throw Failure { "Wrong shape of " + what }; };

    if (! source.is_array() || (int) source.size() != rows)
        fail();

    for (int r = 0; r < rows; ++r)
    {
        // With 0 columns the source is a flat list of numbers, as for a bias, and each row is a
        // single value.
        const auto& row = columns > 0 ? source[(size_t) r] : source;

        if (columns > 0 && (! row.is_array() || (int) row.size() != columns))
            fail();

        for (int c = 0; c < std::max (columns, 1); ++c)
        {
            const auto& value = columns > 0 ? row[(size_t) c] : source[(size_t) r];

            if (! value.is_number())
                fail();

            // Row by row: with 3 columns, row 1 and column 2 land at index 5. The target needs
            // room for rows times columns values, or rows values for a flat list.
            target[(size_t) (r * std::max (columns, 1) + c)] = value.get<float>();
        }
    }
}

//==============================================================================
struct EmptyModel final : NeuralNetwork::ModelBase
{
    void reset() override {}
    void process (const float*, float*) override {}
    int getNumInputs() const override { return 0; }
    int getNumOutputs() const override { return 0; }
    std::unique_ptr<ModelBase> clone() const override { return std::make_unique<EmptyModel>(); }
    juce::Result loadWeights (const juce::String&) override { return juce::Result::fail ("network is not initialised"); }
};

/** The runs of a neural::Model that both loaded kinds share. */
struct LoadedModel : NeuralNetwork::ModelBase
{
    void reset() override { model.reset(); }

    void process (const float* input, float* output) override
    {
        // The input must hold getNumInputs() values and the output have room for getNumOutputs().
        // The result is copied out after the whole pass, so input and output may be the same
        // memory, as processSample() needs.
        const auto result = model.forward ({ input, (size_t) model.getNumInputs() });
        std::copy (result.begin(), result.end(), output);
    }

    int getNumInputs() const override { return model.getNumInputs(); }
    int getNumOutputs() const override { return model.getNumOutputs(); }
    juce::var toJSON() const override { return modelToJSON (model); }

    neural::Model model;
};

/** Layers from a description, weights from a state dictionary. */
struct DynamicModel final : LoadedModel
{
    explicit DynamicModel (const juce::var& layerDescription) : description (layerDescription)
    {
        if (auto* list = description.getArray())
            for (const auto& item : *list)
                layers.push_back (LayerDescription::fromVar (item));

        // The first layer sets the input size of the model, so for that layer checkSizes() can
        // only object to sizes that are not positive. A description that is not a list gives a
        // model without layers.
        model = neural::Model (layers.empty() ? 0 : layers.front().inputs);

        for (const auto& layer : layers)
            model.addLayer (createLayer (layer.type, layer.inputs, layer.outputs));

        checkSizes (model);
    }

    std::unique_ptr<ModelBase> clone() const override
    {
        // Builds from the description again and then replays the kept weights. A model that never
        // had any loaded is copied with its zero weights.
        auto copy = std::make_unique<DynamicModel> (description);

        if (! weights.is_null())
            copy->setWeights (weights);

        return copy;
    }

    juce::Result loadWeights (const juce::String& json) override
    {
        try
        {
            setWeights (parse (json));
            return juce::Result::ok();
        }
        catch (const Failure& failure)
        {
            return juce::Result::fail (failure.message);
        }
    }

    /** Loads into a copy first, so that a failure leaves the weights as they were. */
    void setWeights (const Json& document)
    {
        auto loaded = model.getLayers();

        // The constructor added one model layer for each description, so the same index serves
        // both lists.
        for (size_t i = 0; i < layers.size(); ++i)
        {
            const auto& description = layers[i];

            if (description.isActivation)
                continue;

            if (description.type != "Linear")
                throw Failure { "Unknown type " + description.type };

            // A layer named "net.0" looks for "net.0.weight" and "net.0.bias".
            const auto prefix = description.name.toStdString() + ".";
            auto& layer = loaded[i];

            if (! document.is_object() || ! document.contains (prefix + "weight") || ! document.contains (prefix + "bias"))
                throw Failure { "No weights for " + description.name };

            // PyTorch stores a linear weight as outputs rows of inputs values, which is the layout
            // of Layer, so nothing is transposed here.
            readValues (document[prefix + "weight"], layer.weights, layer.outputs, layer.inputs, description.name + ".weight");
            readValues (document[prefix + "bias"], layer.bias, layer.outputs, 0, description.name + ".bias");
        }

        model.getLayers() = std::move (loaded);
        // Kept for clone(), which has no other source for the weights.
        weights = document;
    }

    juce::var description;
    std::vector<LayerDescription> layers;
    Json weights;
};

/** Layers and weights from one document of "in_shape" and "layers". */
struct TensorFlowModel final : LoadedModel
{
    explicit TensorFlowModel (const juce::var& document) : source (parse (toJsonText (document)))
    {
        try
        {
            // The at() and get() calls in build() throw on a missing key or a wrong type. Failures
            // thrown there directly are not Json exceptions and pass through unchanged.
            build();
        }
        catch (const Json::exception& e)
        {
            throw Failure { e.what() };
        }
    }

    std::unique_ptr<ModelBase> clone() const override { return std::make_unique<TensorFlowModel> (*this); }

    juce::Result loadWeights (const juce::String&) override
    {
        return juce::Result::fail ("Tensor Flow models will initialise their weights with the model JSON");
    }

    /** The last entry of a shape, which has to be a size: an empty shape has no last entry to read, and a layer of no
        outputs would have its kernel read as a list of values into no room. */
    static int getLastDimension (const Json& shape, const juce::String& failure)
    {
        // Only the last entry is looked at: a shape of [null, 16] gives 16.
        if (! shape.is_array() || shape.empty() || ! shape.back().is_number_integer() || shape.back().get<int>() <= 0)
            throw Failure { failure };

        return shape.back().get<int>();
    }

    void build()
    {
        auto size = getLastDimension (source.at ("in_shape"), "The model has no input shape");
        model = neural::Model (size);

        for (const auto& entry : source.at ("layers"))
        {
            const auto type = juce::String (entry.at ("type").get<std::string>());

            if (type != "dense")
                throw Failure { "Can't create layer with ID " + type };

            const auto outputs = getLastDimension (entry.at ("shape"), "A dense layer has no output shape");
            Layer dense (Layer::Kind::Dense, size, outputs);

            // The kernel stands as inputs rows of outputs values: the transpose of ours.
            std::vector<float> kernel ((size_t) size * (size_t) std::max (0, outputs));
            readValues (entry.at ("weights").at (0), kernel, size, outputs, "dense.weights");
            readValues (entry.at ("weights").at (1), dense.bias, outputs, 0, "dense.bias");

            // With 2 inputs and 3 outputs, input 1 of output 0 moves from kernel index 3 to weight
            // index 1.
            for (int i = 0; i < size; ++i)
                for (int o = 0; o < outputs; ++o)
                    dense.weights[(size_t) (o * size + i)] = kernel[(size_t) (i * outputs + o)];

            model.addLayer (std::move (dense));

            // A missing, empty or "linear" activation adds no layer. An unknown name goes on to
            // createLayer() as it is, so that the message can quote it.
            if (const auto activation = juce::String (entry.value ("activation", std::string {}));
                activation.isNotEmpty() && activation != "linear")
                model.addLayer (createLayer (activation == "tanh"      ? "Tanh"
                                             : activation == "relu"    ? "ReLU"
                                             : activation == "sigmoid" ? "Sigmoid"
                                                                       : activation,
                                             outputs, outputs));

            // The next kernel has as many rows as this layer has outputs; an activation in between
            // doesn't change the size.
            size = outputs;
        }

        if (model.getLayers().empty())
            throw Failure { "The model has no layers" };

        checkSizes (model);
        model.reset();
    }

    Json source;
};
} // namespace

//==============================================================================
struct NeuralNetwork::WriteSection
{
    // The result is remembered so that the destructor leaves the lock only if this section entered
    // it, even when lockEnabled changes in between.
    explicit WriteSection (const NeuralNetwork& n) : network (n), entered (n.lockEnabled && n.lock.enterWrite()) {}

    ~WriteSection()
    {
        if (entered)
            network.lock.exitWrite();
    }

    const NeuralNetwork& network;
    const bool entered;
};

struct NeuralNetwork::ReadSection
{
    explicit ReadSection (const NeuralNetwork& n) : network (n), entered (n.lockEnabled && n.lock.enterRead()) {}

    ~ReadSection()
    {
        if (entered)
            network.lock.exitRead();
    }

    const NeuralNetwork& network;
    const bool entered;
};

// A network whose id has no creator still starts with one model, so getNumModels() is 1 before
// anything is built.
NeuralNetwork::Factory::Factory() : defaultCreator ([] { return std::make_unique<EmptyModel>(); }) {}

NeuralNetwork::Ptr NeuralNetwork::Holder::getOrCreate (const juce::Identifier& networkId)
{
    for (auto* network : networks)
        if (network->getId() == networkId)
            return network;

    // The network keeps a reference to this factory and uses it again in clone(), so the factory
    // has to outlive it.
    return networks.add (new NeuralNetwork (networkId, factory));
}

juce::StringArray NeuralNetwork::Holder::getIdList() const
{
    juce::StringArray ids;

    for (auto* network : networks)
        ids.add (network->getId().toString());

    return ids;
}

NeuralNetwork::NeuralNetwork (const juce::Identifier& networkId, Factory& networkFactory) : factory (networkFactory), id (networkId)
{
    // Creators are looked up once, here: one registered later has no effect on a network that
    // exists already.
    const auto entry = std::find_if (factory.creators.begin(), factory.creators.end(), [&] (const auto& e) { return e.first == id; });
    models.push_back (entry != factory.creators.end() ? entry->second() : factory.defaultCreator());
}

NeuralNetwork::~NeuralNetwork()
{
    Models old;

    {
        // Waits for a running step to end; the models are deleted after the section, when the lock
        // is free again.
        const WriteSection section (*this);
        std::swap (old, models);
    }
}

int NeuralNetwork::getNumInputs() const
{
    const ReadSection section (*this);
    return models.empty() ? 0 : models.front()->getNumInputs();
}

int NeuralNetwork::getNumOutputs() const
{
    const ReadSection section (*this);
    return models.empty() ? 0 : models.front()->getNumOutputs();
}

int NeuralNetwork::getNumModels() const
{
    const ReadSection section (*this);
    return (int) models.size();
}

void NeuralNetwork::process (int modelIndex, const float* input, float* output) noexcept
{
    // Tries the lock whatever lockEnabled says. The index is checked after the lock is held, since
    // the number of models may change until then. A skipped step leaves the output as it was.
    if (const SpinReadWriteLock::ScopedTryReadLock guard (&lock); guard && modelIndex >= 0 && modelIndex < (int) models.size())
        models[(size_t) modelIndex]->process (input, output);
}

void NeuralNetwork::processSample (int modelIndex, float& sample) noexcept
{
    if (const SpinReadWriteLock::ScopedTryReadLock guard (&lock); guard && modelIndex >= 0 && modelIndex < (int) models.size())
        if (auto& model = *models[(size_t) modelIndex]; model.getNumInputs() == 1 && model.getNumOutputs() == 1)
            model.process (&sample, &sample);
}

void NeuralNetwork::reset (int modelIndex)
{
    const ReadSection section (*this);

    for (int i = 0; i < (int) models.size(); ++i)
        if (modelIndex == -1 || modelIndex == i)
            models[(size_t) i]->reset();
}

juce::String NeuralNetwork::replaceModels (std::function<std::unique_ptr<ModelBase>()> make)
{
    Models replacement;

    try
    {
        // Building and cloning happen before the lock is taken, so process() goes on with the old
        // models meanwhile. For 4 models, make() runs once and clone() three times; a network
        // without models ends up with one.
        replacement.push_back (make());

        for (int i = 1; i < getNumModels(); ++i)
            replacement.push_back (replacement.front()->clone());
    }
    catch (const Failure& failure)
    {
        return failure.message;
    }
    catch (const std::exception& e)
    {
        // Sizes past what memory can hold, for one.
        return e.what();
    }

    {
        const WriteSection section (*this);
        // After the swap, replacement holds the old models. It outlives the section, so they are
        // freed with the lock released.
        std::swap (models, replacement);
    }

    return {};
}

juce::String NeuralNetwork::build (const juce::var& description)
{
    return replaceModels ([&] { return std::make_unique<DynamicModel> (description); });
}

juce::String NeuralNetwork::loadTensorFlowModel (const juce::var& document)
{
    return replaceModels ([&] { return std::make_unique<TensorFlowModel> (document); });
}

juce::String NeuralNetwork::loadWeights (const juce::String& json)
{
    juce::String message;

    {
        // Weights are loaded in place, so process() skips its steps for as long as parsing and
        // copying take.
        const WriteSection section (*this);

        for (auto& model : models)
            message = model->loadWeights (json).getErrorMessage();
    }

    // reset() enters a section of its own, so the write section has to end first.
    reset (-1);
    return message;
}

juce::String NeuralNetwork::loadPytorchModel (const juce::var& object)
{
    // The weights are matched by layer name, so the layers must be built first. An empty message
    // means success.
    if (const auto message = build (createModelJSONFromText (object["layers"].toString())); message.isNotEmpty())
        return message;

    return loadWeights (toJsonText (object["weights"]));
}

void NeuralNetwork::clearModel()
{
    Models replacement;

    for (int i = 0; i < getNumModels(); ++i)
        replacement.push_back (std::make_unique<EmptyModel>());

    // Declared after replacement and so destroyed before it: the lock is released first, then the
    // old models are deleted.
    const WriteSection section (*this);
    std::swap (models, replacement);
}

juce::var NeuralNetwork::getModelJSON() const
{
    const ReadSection section (*this);
    return models.empty() ? juce::var() : models.front()->toJSON();
}

NeuralNetwork::Ptr NeuralNetwork::clone (int numModels) const
{
    Ptr copy = new NeuralNetwork (id, factory);
    copy->firstSetting = firstSetting;
    copy->singleModel = singleModel;
    // The constructor has already made a model from the factory, which would otherwise count as an
    // extra one.
    copy->models.clear();

    const ReadSection section (*this);

    for (int i = 0; i < numModels && ! models.empty(); ++i)
        copy->models.push_back (models.front()->clone());

    return copy;
}

juce::var NeuralNetwork::createModelJSONFromText (const juce::String& text)
{
    std::vector<LayerDescription> layers;
    juce::String prefix;

    // For "(net): Sequential(" followed by "(0): Linear(in_features=2, out_features=8,
    // bias=True)", the first line sets the prefix "net" and the second gives a "Linear" layer
    // "net.0" of 2 inputs and 8 outputs. These are the names that the state dictionary uses.
    for (auto line : juce::StringArray::fromLines (text))
    {
        line = line.trim();

        if (line.startsWith (")"))
            prefix = {};

        // Skips the opening line of the printout, which has no name in brackets, and the closing
        // brackets.
        if (! line.startsWith ("("))
            continue;

        const auto colon = line.indexOfChar (':');
        const auto first = line.substring (0, colon).removeCharacters ("()").trim();
        const auto second = line.substring (colon + 1).trim();

        LayerDescription layer;
        layer.name = prefix.isEmpty() ? first : prefix + "." + first;
        layer.type = second.upToFirstOccurrenceOf ("(", false, false).trim();

        for (auto argument : juce::StringArray::fromTokens (
                 second.fromFirstOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false), ",", ""))
        {
            const auto key = argument.upToFirstOccurrenceOf ("=", false, false).trim();
            // Text such as "True" reads as 0, which does no harm because just the two size keys
            // are used.
            const auto value = argument.fromFirstOccurrenceOf ("=", false, false).trim().getIntValue();

            if (key == "in_features")
                layer.inputs = value;
            else if (key == "out_features")
                layer.outputs = value;
        }

        if (layer.type == "Sequential")
            prefix = layer.name;

        layers.push_back (layer);
    }

    // Containers have no sizes and must go before the next loop, or an activation after one would
    // take over its 0 outputs.
    std::erase_if (layers, [] (const LayerDescription& layer) { return layer.type == "Sequential"; });

    for (size_t i = 1; i < layers.size(); ++i)
    {
        // A layer printed without in_features counts as an activation and takes the size before
        // it. Going forwards lets several in a row work: after a Linear of 8 outputs, Tanh and
        // then ReLU both get 8. A first layer without inputs stays at 0, which checkSizes()
        // refuses.
        if (layers[i].inputs == 0)
        {
            layers[i].isActivation = true;
            layers[i].inputs = layers[i].outputs = layers[i - 1].outputs;
        }
    }

    juce::Array<juce::var> list;

    for (const auto& layer : layers)
        list.add (layer.toVar());

    return list;
}
} // namespace vexa
