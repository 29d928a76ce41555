#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <span>

namespace Steinberg
{
class IPluginFactory;

namespace Vst
{
class IComponent;
class IAudioProcessor;
} // namespace Vst
} // namespace Steinberg

namespace host
{
/** The VST3 binary, opened as a workstation opens it and closed again with its last reference. JUCE's own hosting keeps
    every module that it has opened until JUCE shuts down, and puts an envelope of its own around the state.
*/
class Vst3Module
{
public:
    /** One instance of the audio component, processing blocks of up to the given size at 44.1 kHz. */
    class Instance
    {
    public:
        Instance (Steinberg::IPluginFactory&, int maxBlockSize);
        ~Instance();

        /** A host's value for a parameter at the start of the block, as it gives what was set since the block before. */
        struct Change
        {
            std::uint32_t id;
            double value;
        };

        void process (juce::AudioBuffer<float>& stereo, std::span<const Change> changes = {});

        /** Hands the bytes to IComponent::setState in a stream that gives at most bytesPerRead in each read, as some
            workstations' streams do. True if the component took them. */
        bool setState (const juce::MemoryBlock&, int bytesPerRead = std::numeric_limits<int>::max());
        juce::MemoryBlock getState();

        Steinberg::Vst::IComponent& getComponent() const noexcept { return *component; }

    private:
        Steinberg::Vst::IComponent* component = nullptr;
        Steinberg::Vst::IAudioProcessor* processor = nullptr;
    };

    /** The binary beside this program, as HostedPlugin finds it. Throws Failure. */
    Vst3Module();
    ~Vst3Module();

    std::unique_ptr<Instance> makeInstance (int maxBlockSize = 256) { return std::make_unique<Instance> (*factory, maxBlockSize); }

    Steinberg::IPluginFactory& getFactory() const noexcept { return *factory; }

    const juce::File file;

private:
    juce::DynamicLibrary library;
    Steinberg::IPluginFactory* factory = nullptr;
};
} // namespace host
