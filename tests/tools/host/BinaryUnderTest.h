#pragma once

#include "base/files/Decoding.h"
#include "host/HostedPlugin.h"
#include "host/Vst3Module.h"

namespace host
{
/** One instance of a binary, given the bytes of a state as a workstation gives them: through IComponent::setState, or
    through the VST2 chunk call. */
class Binary
{
public:
    /** Blocks are at most the given size. */
    explicit Binary (Format format, int maxBlockSize = 256) : blockSize (maxBlockSize)
    {
        if (format == Format::vst3)
        {
            module = std::make_unique<Vst3Module>();
            vst3 = module->makeInstance (blockSize);
        }
        else
        {
            vst2 = HostedPlugin::load (format);
            vst2->prepare (44100.0, blockSize, false);
        }
    }

    ~Binary()
    {
        vst3.reset();
        vst2.reset();
    }

    void setState (const juce::MemoryBlock& state, int bytesPerRead = std::numeric_limits<int>::max())
    {
        if (vst3 != nullptr)
            vst3->setState (state, bytesPerRead);
        else
            vst2->setState (state);
    }

    juce::MemoryBlock getState() { return vst3 != nullptr ? vst3->getState() : vst2->getState(); }

    void process (juce::AudioBuffer<float>& block)
    {
        if (vst3 != nullptr)
            vst3->process (block);
        else
            vst2->process (block);
    }

    /** Its own state with the given controls of the interface set to other values. What the wrapper keeps after the
        plug-in's own bytes stays as it was. */
    juce::MemoryBlock getStateWith (std::initializer_list<std::pair<const char*, double>> values)
    {
        const auto saved = getState();
        auto tree = vexa::readValueTree (saved);
        auto controls = tree.getChildWithName ("InterfaceData").getChild (0);

        for (const auto& [id, value] : values)
            controls.getChildWithProperty ("id", id).setProperty ("value", value, nullptr);

        const auto ownSize = vexa::writeValueTree (vexa::readValueTree (saved)).getSize();
        auto changed = vexa::writeValueTree (tree);
        changed.append (saved.begin() + ownSize, saved.getSize() - ownSize);
        return changed;
    }

    /** Plays a block, and tells whether the interface's controls are now those of the state: whether its restore is in
        force. */
    bool playsAs (const juce::MemoryBlock& state) { return playBlock() && getControls (getState()).isEquivalentTo (getControls (state)); }

    static juce::ValueTree getControls (const juce::MemoryBlock& state)
    {
        return vexa::readValueTree (state).getChildWithName ("InterfaceData");
    }

    /** Plays a block of a quiet tone. False if a sample came out that is no number. */
    bool playBlock()
    {
        juce::AudioBuffer<float> block (2, blockSize);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (channel, i, 0.1f * std::sin ((float) i * 0.05f));

        process (block);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < block.getNumSamples(); ++i)
                if (! std::isfinite (block.getSample (channel, i)))
                    return false;

        return true;
    }

private:
    const int blockSize;
    std::unique_ptr<Vst3Module> module;
    std::unique_ptr<Vst3Module::Instance> vst3;
    std::unique_ptr<HostedPlugin> vst2;
};

} // namespace host
