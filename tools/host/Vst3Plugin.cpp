/*
 * Wraps a plug-in hosted by JUCE in the HostedPlugin interface. loadVst3 creates the first plug-in
 * that it finds in a bundle, and the wrapper passes playback, parameters, state and the view on to
 * that JUCE instance. Changes that the plug-in reports come back as parameter callbacks, are
 * compared with the last value heard and go on to the listener. State goes in and out as the
 * component's bare bytes, which are put into JUCE's envelope and taken out of it here.
 */
#include "host/Failure.h"
#include "host/HostedPlugin.h"

#include "base/platform/Platform.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

namespace host
{
namespace
{
class Vst3Plugin final : public HostedPlugin, private juce::AudioProcessorParameter::Listener
{
public:
    explicit Vst3Plugin (std::unique_ptr<juce::AudioPluginInstance> loaded) : instance (std::move (loaded))
    {
        for (auto* parameter : instance->getParameters())
            if (parameter != instance->getBypassParameter())
            {
                parameters.add (parameter);
                parameter->addListener (this);
            }

        // Atomics can't be copied or moved, so the vector is made at its full size and moved in
        // whole.
        heard = std::vector<std::atomic<float>> ((size_t) parameters.size());

        for (int index = 0; index < parameters.size(); ++index)
            heard[(size_t) index] = parameters[index]->getValue();
    }

    ~Vst3Plugin() override
    {
        // The parameters belong to the instance, which is destroyed only after this body, so they
        // still exist here.
        for (auto* parameter : parameters)
            parameter->removeListener (this);
    }

    Identity getIdentity() const override
    {
        const auto d = instance->getPluginDescription();
        return { d.name, d.manufacturerName, d.version, d.category, d.numInputChannels, d.numOutputChannels };
    }

    double getTailSeconds() const override { return instance->getTailLengthSeconds(); }
    int getLatencySamples() const override { return instance->getLatencySamples(); }

    juce::StringArray getParameterNames() const override
    {
        juce::StringArray names;

        for (auto* parameter : parameters)
            names.add (parameter->getName (128));

        return names;
    }

    // The index counts the list without the bypass parameter, and must be within it.
    float getParameter (int index) const override { return parameters[index]->getValue(); }
    juce::String getParameterText (int index) const override { return parameters[index]->getCurrentValueAsText(); }
    // Unlike setValueNotifyingHost, setValue does not itself call the parameter's listeners.
    void setParameter (int index, float value) override { parameters[index]->setValue (value); }

    juce::MemoryBlock getState() override
    {
        juce::MemoryBlock envelope, state;
        instance->getStateInformation (envelope);

        // JUCE's envelope is XML in a binary wrapping, with the component's bytes as Base64 text
        // in the IComponent element. If no XML can be read from it, the state stays empty.
        if (const auto xml = juce::AudioProcessor::getXmlFromBinary (envelope.getData(), (int) envelope.getSize()))
            state.fromBase64Encoding (xml->getChildElementAllSubText ("IComponent", {}));

        return state;
    }

    void setState (const juce::MemoryBlock& state) override
    {
        // The reverse of getState, with the component's part alone: the envelope carries no
        // separate state for the edit controller.
        juce::XmlElement xml ("VST3PluginState");
        xml.createNewChildElement ("IComponent")->addTextElement (state.toBase64Encoding());

        juce::MemoryBlock envelope;
        juce::AudioProcessor::copyXmlToBinary (xml, envelope);
        instance->setStateInformation (envelope.getData(), (int) envelope.getSize());
    }

    void prepare (double sampleRate, int blockSize, bool offline) override
    {
        // Switched off first, so that preparing starts from an inactive plug-in even when it was
        // already playing. The offline flag must be set before prepareToPlay, which uses it to set
        // up the processor.
        release();
        instance->setNonRealtime (offline);
        instance->prepareToPlay (sampleRate, blockSize);
    }

    void release() override { instance->releaseResources(); }

    /** Straight to the component's processor, as JUCE's hosting deactivates it first. */
    void setRateWhileOn (double sampleRate, int blockSize) override
    {
        using namespace Steinberg;

        struct ComponentFinder final : juce::ExtensionsVisitor
        {
            // The pointer is borrowed from JUCE's instance, so it is not released here, unlike the
            // processor queried from it.
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            Vst::IComponent* component = nullptr;
        } finder;

        instance->getExtensions (finder);
        auto* component = finder.component;
        Vst::IAudioProcessor* processor = nullptr;

        if (component == nullptr
            || component->queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor)) != kResultOk)
            throw Failure ("the component has no audio processor");

        Vst::ProcessSetup setup { instance->isNonRealtime() ? Vst::kOffline : Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
        const auto result = processor->setupProcessing (setup);
        // Released before the result is tested, so that the throw below can't leave the reference
        // behind.
        processor->release();

        if (result != kResultOk)
            throw Failure ("the component can't be set up at " + juce::String (sampleRate) + " Hz");

        // So that the time that is sent with each block is at the new rate too.
        instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    }

    void process (juce::AudioBuffer<float>& stereo) override { instance->processBlock (stereo, midi); }

    // The caller owns the view. JUCE returns the open editor again if there is one, so a view must
    // be destroyed before the next is made.
    std::unique_ptr<juce::Component> makeView() override { return std::unique_ptr<juce::Component> (instance->createEditorIfNeeded()); }

private:
    // When the binary asks for a restart after a new state, JUCE's hosting reads every value again and tells the
    // listeners of each, changed or not: only a value that differs from the last one heard is a change.
    void parameterValueChanged (int index, float value) override
    {
        // The exchange stores the new value and returns the old in one step. If 0.5 was heard
        // last, another 0.5 is dropped; 0.7 is stored and passed on, and a repeated 0.7 is dropped
        // in turn.
        if (juce::isPositiveAndBelow (index, (int) heard.size()) && heard[(size_t) index].exchange (value) == value)
            return;

        // Loaded once, so that the null test and the call use the same pointer even if the
        // listener is changed meanwhile.
        if (auto* l = listener.load())
            l->parameterChanged (index, value);
    }

    void parameterGestureChanged (int index, bool began) override
    {
        if (auto* l = listener.load())
            l->gestureChanged (index, began);
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::Array<juce::AudioProcessorParameter*> parameters;
    std::vector<std::atomic<float>> heard;
    juce::MidiBuffer midi;
};
} // namespace

std::unique_ptr<HostedPlugin> loadVst3 (const juce::File& bundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, vexa::platform::getVst3ModuleFile (bundle).getFullPathName());

    // Stands if no plug-in is found; a failed creation puts its own reason here.
    juce::String error = "it holds no plug-in";

    if (! types.isEmpty())
        if (auto instance = format.createInstanceFromDescription (*types[0], 44100.0, 512, error))
            return std::make_unique<Vst3Plugin> (std::move (instance));

    throw Failure ("can't load " + bundle.getFullPathName() + ": " + error);
}
} // namespace host
