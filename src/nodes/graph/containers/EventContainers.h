#pragma once

#include "nodes/graph/containers/NodeContainer.h"
#include "nodes/runtime/containers/SmoothedBypass.h"
#include "nodes/runtime/properties/NodeProperty.h"

namespace nodalis
{
/** "midichain": the block is cut at each event, which reaches the children between the pieces. */
class MidiChainNode final : public SerialNode
{
public:
    MidiChainNode (DspNetwork*, juce::ValueTree);

    void process (const ProcessDataDyn&) noexcept override;
    void processFrame (Frame) noexcept override;
    void handleVexaEvent (vexa::VexaEvent& event) noexcept override { serial.handleVexaEvent (event); }
    void reset() noexcept override { serial.reset(); }
    void prepare (PrepareSpecs) override;
    bool isProcessingVexaEvent() const override { return true; }
    juce::String getNodeDescription() const override { return "Sends MIDI events to child nodes"; }
    juce::uint32 getContainerColour() const override { return 0xffc65638; }
};

/** "no_midi": a chain whose children never hear an event. */
class NoMidiChainNode final : public SerialNode
{
public:
    NoMidiChainNode (DspNetwork*, juce::ValueTree);

    void process (const ProcessDataDyn&) noexcept override;
    void processFrame (Frame) noexcept override;
    void handleVexaEvent (vexa::VexaEvent&) noexcept override {}
    void reset() noexcept override { serial.reset(); }
    juce::String getNodeDescription() const override { return "Prevents child nodes from processing MIDI events"; }
};

/** "offline": its children are prepared and reset, and never run in the audio path. */
class OfflineChainNode final : public SerialNode
{
public:
    OfflineChainNode (DspNetwork*, juce::ValueTree);

    void process (const ProcessDataDyn&) noexcept override;
    void processFrame (Frame) noexcept override {}
    void reset() noexcept override { serial.reset(); }
};

/** "soft_bypass": its bypass fades over "SmoothingTime" milliseconds. */
class SoftBypassNode final : public SerialNode
{
public:
    SoftBypassNode (DspNetwork*, juce::ValueTree);

    void process (const ProcessDataDyn&) noexcept override;
    void processFrame (Frame) noexcept override;
    void handleVexaEvent (vexa::VexaEvent& event) noexcept override { bypasser.obj.handleVexaEvent (event); }
    void reset() noexcept override { bypasser.reset(); }
    void prepare (PrepareSpecs) override;
    void setBypassed (bool) override;
    juce::String getNodeDescription() const override { return "Allows soft bypassing without clicks"; }

    int getNumFadeSamples() noexcept { return bypasser.getNumRampSteps(); }

private:
    bypass::smoothed<-1, DynamicSerialProcessor> bypasser;
    NodePropertyT<int> smoothingTime { "SmoothingTime", 20 };
};

/** "sidechain": the children get as many silent channels again after the block's own, cleared for every block. */
class SidechainNode final : public SerialNode
{
public:
    SidechainNode (DspNetwork*, juce::ValueTree);

    void process (const ProcessDataDyn&) noexcept override;
    void processFrame (Frame) noexcept override {}
    void handleVexaEvent (vexa::VexaEvent& event) noexcept override { serial.handleVexaEvent (event); }
    void reset() noexcept override { serial.reset(); }
    void prepare (PrepareSpecs) override;
    int getNumChannelsToProcess() const override { return 2 * lastSpecs.numChannels; }
    juce::String getNodeDescription() const override
    {
        return "Creates a empty audio by duplicating the channel amount for sidechain routing.";
    }

private:
    std::vector<float> sideChannels;
};
} // namespace nodalis
