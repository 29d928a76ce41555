/*
 * Lets a script build, load and step a neural network that may have other users. Methods that
 * install a model resize the script's buffers straight after, and process() checks each buffer it
 * uses once more, because the model's sizes can change without this object hearing of it. A step
 * picks its input path by the model's input count and the type of the value: a number, an array or
 * a buffer. A single output comes back as a number, several as the output buffer.
 */
#include "scripting/objects/ScriptNeuralNetwork.h"

#include "scripting/objects/ScriptFile.h"

namespace vexa::ScriptingObjects
{
using Self = ScriptNeuralNetwork;

ScriptNeuralNetwork::ScriptNeuralNetwork (ScriptHost* owner, NeuralNetwork::Ptr shared) : ConstScriptingObject (owner), network (std::move (shared))
{
    addMethod<&Self::process> ("process");
    addMethod ("clearModel", [] (Self& self) { self.network->clearModel(); });
    addMethod ("build",
               [] (Self& self, const juce::var& description)
               {
                   self.network->build (description);
                   self.resizeBuffers();
               });
    addMethod ("reset", [] (Self& self) { self.network->reset (-1); });
    addMethod ("loadWeights",
               [] (Self& self, const juce::var& weights)
               {
                   // The network takes its weights as text, so the value is written as one-line
                   // JSON with up to 15 decimal places.
                   self.network->loadWeights (juce::JSON::toString (weights, true, 15));
               });
    addMethod ("createModelJSONFromTextFile",
               [] (const juce::var& file)
               {
                   const auto* source = objectAs<ScriptFile> (file);
                   return source != nullptr ? NeuralNetwork::createModelJSONFromTextFile (source->getFile()) : juce::var();
               });
    addMethod ("loadTensorFlowModel",
               [] (Self& self, const juce::var& document)
               {
                   self.network->loadTensorFlowModel (document);
                   self.resizeBuffers();
               });
    addMethod ("loadPytorchModel",
               [] (Self& self, const juce::var& object)
               {
                   self.network->loadPytorchModel (object);
                   self.resizeBuffers();
               });
    addMethod ("getModelJSON", [] (Self& self) { return self.network->getModelJSON(); });
}

void ScriptNeuralNetwork::resizeBuffers()
{
    // A single input or output passes through a plain float in process(), so only larger counts
    // need a buffer. The new object replaces the old one: a script that kept the earlier output
    // buffer sees no further results in it.
    if (const auto numInputs = network->getNumInputs(); numInputs > 1)
        inputBuffer = new VariantBuffer (numInputs);

    if (const auto numOutputs = network->getNumOutputs(); numOutputs > 1)
        outputBuffer = new VariantBuffer (numOutputs);
}

VariantBuffer& ScriptNeuralNetwork::getBuffer (VariantBuffer::Ptr& buffer, int size)
{
    if (buffer == nullptr || buffer->size() != size)
        buffer = new VariantBuffer (size);

    return *buffer;
}

juce::var ScriptNeuralNetwork::process (const juce::var& input)
{
    const auto numInputs = network->getNumInputs();
    const auto numOutputs = network->getNumOutputs();

    if (numOutputs == 0)
        return {};

    float single = 0.0f, singleOutput = 0.0f;
    auto* output = numOutputs == 1 ? &singleOutput : getBuffer (outputBuffer, numOutputs).getSamples().data();
    // Called after the step, as it reads singleOutput by reference. It also answers for an input
    // that was refused, such as an array longer than the input count: then it gives 0 for one
    // output, or the buffer as it stands.
    const auto result = [&]() -> juce::var { return numOutputs == 1 ? juce::var ((double) singleOutput) : juce::var (outputBuffer.get()); };

    if (numInputs == 1)
    {
        single = (float) (double) input;
        network->process (0, &single, output);
    }
    else if (const auto* values = input.getArray())
    {
        if (values->size() <= numInputs)
        {
            auto slots = getBuffer (inputBuffer, numInputs).getSamples();

            for (int i = 0; i < values->size(); ++i)
            {
                const auto value = (float) (double) (*values)[i];
                // One NaN or infinity would spread through the sums of the layers.
                slots[(size_t) i] = std::isfinite (value) ? value : 0.0f;
            }

            network->process (0, slots.data(), output);
        }
    }
    else if (const auto* buffer = VariantBuffer::fromVar (input); buffer != nullptr && buffer->size() >= numInputs)
    {
        network->process (0, buffer->getSamples().data(), output);
    }

    return result();
}
} // namespace vexa::ScriptingObjects
