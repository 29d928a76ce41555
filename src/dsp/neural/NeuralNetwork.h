#pragma once

#include "base/threads/SpinReadWriteLock.h"
#include "base/values/RuntimeTarget.h"

#include <juce_core/juce_core.h>

namespace vexa
{
/** A named set of inference models that scripts build and load and that nodes run: one copy of the same model for each
    stream of samples, so that each keeps its own state.

    process() is for the audio thread and never waits: while the models are being replaced it skips the step. Everything
    else is for the scripting or message thread. A failure comes back as its message and changes nothing.
*/
class NeuralNetwork : public juce::ReferenceCountedObject, public runtime_target::source_base
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<NeuralNetwork>;

    /** One model, for one stream. */
    struct ModelBase
    {
        virtual ~ModelBase() = default;

        virtual void reset() = 0;
        virtual void process (const float* input, float* output) = 0;
        virtual int getNumInputs() const = 0;
        virtual int getNumOutputs() const = 0;
        virtual std::unique_ptr<ModelBase> clone() const = 0;
        virtual juce::Result loadWeights (const juce::String& json) = 0;

        /** The layers as a description, or void for a model that has none. */
        virtual juce::var toJSON() const { return {}; }
    };

    /** Makes the first model of a network, by its id. */
    struct Factory
    {
        using Creator = std::function<std::unique_ptr<ModelBase>()>;

        Factory();

        Creator defaultCreator;
        std::vector<std::pair<juce::Identifier, Creator>> creators;
    };

    /** The networks of one controller, by id. */
    class Holder
    {
    public:
        /** Makes the network on its first request. */
        Ptr getOrCreate (const juce::Identifier&);
        juce::StringArray getIdList() const;

        Factory& getFactory() noexcept { return factory; }

    private:
        Factory factory;
        juce::ReferenceCountedArray<NeuralNetwork> networks;
    };

    NeuralNetwork (const juce::Identifier& networkId, Factory&);
    ~NeuralNetwork() override;

    const juce::Identifier& getId() const noexcept { return id; }

    /** Of the first model; 0 without one. */
    int getNumInputs() const;
    int getNumOutputs() const;
    int getNumModels() const;

    /** One step of a model. A step that meets a change of the models, or an index out of range, does nothing. */
    void process (int modelIndex, const float* input, float* output) noexcept;

    /** One step in place, as a node runs it on each sample: only for a model of one input and one output. */
    void processSample (int modelIndex, float& sample) noexcept;

    /** -1 resets every model. */
    void reset (int modelIndex);

    /** From a list of layer descriptions. The networks keeps its number of models, all made from the new one. */
    juce::String build (const juce::var& description);

    /** From a document with "in_shape" and "layers", weights included. */
    juce::String loadTensorFlowModel (const juce::var& document);

    /** A state dictionary for the layers of the description: name + ".weight" and name + ".bias". Every model is given
        them; the message is that of the last one.
    */
    juce::String loadWeights (const juce::String& json);

    /** An object with the printed model as "layers" and its state dictionary as "weights". */
    juce::String loadPytorchModel (const juce::var& object);

    void clearModel();

    /** The description of the first model, or void. */
    juce::var getModelJSON() const;

    /** A network of its own, with that many copies of the first model. */
    Ptr clone (int numModels) const;

    /** Reads the layer list out of the text that PyTorch prints for a model. */
    static juce::var createModelJSONFromText (const juce::String&);
    static juce::var createModelJSONFromTextFile (const juce::File& file) { return createModelJSONFromText (file.loadFileAsString()); }

    int getRuntimeHash() const noexcept override { return id.toString().hashCode(); }
    int getRuntimeType() const noexcept override { return 3; }

    /** Copied by clone(). A node asks for one model instead of one a channel while it is not 0. */
    int firstSetting = 1, singleModel = 0;

    /** While false, the sections that wait take no lock. */
    bool lockEnabled = true;

private:
    using Models = std::vector<std::unique_ptr<ModelBase>>;

    /** Swaps in a new first model and as many copies of it as there were models; the old ones go after the swap. */
    juce::String replaceModels (std::function<std::unique_ptr<ModelBase>()> make);

    struct WriteSection;
    struct ReadSection;

    Factory& factory;
    const juce::Identifier id;
    mutable SpinReadWriteLock lock;
    Models models;

    JUCE_DECLARE_NON_COPYABLE (NeuralNetwork)
};
} // namespace vexa
