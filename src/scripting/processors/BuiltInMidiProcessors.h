#pragma once

#include "core/controller/automation/MPEData.h"
#include "scripting/processors/HardcodedScriptProcessor.h"

#include <bitset>

namespace vexa
{
class ScriptSlider;
class ScriptButton;
class ScriptTable;

namespace ScriptingObjects
{
class ScriptingMessageHolder;
}

/** A built-in kind that follows the MPE mode. The factory adds it to the controller's MPE data, which tells it the mode at once. */
class MpeFollower : public MidiControllerAutomationHandler::MPEData::Listener
{
public:
    void mpeModeChanged (bool enabled) override { mpeEnabled = enabled; }

protected:
    bool mpeEnabled = false;
};

/** Monophonic: a new key ends the last note, and releasing it plays the key held before again. */
class LegatoProcessor final : public HardcodedScriptProcessor
{
public:
    static constexpr auto typeId = "LegatoWithRetrigger";

    LegatoProcessor (MainController*, const juce::String& id);
    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override
    {
        return "Enables monophonic mode and retriggers the pressed key if there was a key release. ";
    }

private:
    void onInit() override;
    void onNoteOn() override;
    void onNoteOff() override;

    int lastNote = -1, lastEventId = -1, lastChannel = 1, retriggerNote = -1, retriggerChannel = -1, lastVelocity = 0;
};

/** Swaps two controller numbers. */
class CCSwapper final : public HardcodedScriptProcessor
{
public:
    static constexpr auto typeId = "CCSwapper";

    CCSwapper (MainController*, const juce::String& id);
    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "Swaps two control change numbers."; }

private:
    void onInit() override;
    void onController() override;
};

/** Plays a note when a key is released, with a velocity that can fall with the time that the key was held. */
class ReleaseTriggerScriptProcessor final : public HardcodedScriptProcessor, public MpeFollower
{
public:
    static constexpr auto typeId = "ReleaseTrigger";

    ReleaseTriggerScriptProcessor (MainController*, const juce::String& id);
    ~ReleaseTriggerScriptProcessor() override;
    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override
    {
        return "Allows release trigger functionality with a time variant decrease of the velocity. ";
    }

private:
    void onInit() override;
    void onNoteOn() override;
    void onNoteOff() override;
    void onControl (ScriptComponent*, const juce::var&) override;

    std::vector<juce::ReferenceCountedObjectPtr<ScriptingObjects::ScriptingMessageHolder>> noteOns;
    juce::var outgoing;
    std::array<double, 128> noteOnTimes {};
    double timePosition = 0.0;
    float attenuation = 1.0f;
};

/** A controller gesture plays the held key, alternating between the two groups of a randomly drawn pair. */
class CCToNoteProcessor final : public HardcodedScriptProcessor
{
public:
    static constexpr auto typeId = "CC2Note";

    CCToNoteProcessor (MainController*, const juce::String& id);
    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "deprecated"; }

    /** The sampler it is put into picks no groups of its own while the processor is not bypassed. */
    void setOwnerSynth (ModulatorSynth*) override;

private:
    void onInit() override;
    void onNoteOn() override;
    void onNoteOff() override;
    void onController() override;
    void onControl (ScriptComponent*, const juce::var&) override;

    int heldNote = -1, selectedController = 0, groupCount = 1, lastPick = 0, currentPick = 0;
    bool toggle = false;
    juce::Random random;
};

/** Lets one channel through, or in MPE mode channel 1 and a range of channels. */
class ChannelFilterScriptProcessor final : public HardcodedScriptProcessor, public MpeFollower
{
public:
    static constexpr auto typeId = "ChannelFilter";

    ChannelFilterScriptProcessor (MainController*, const juce::String& id);
    ~ChannelFilterScriptProcessor() override;
    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "Filters messages that do not fit the given channel."; }

private:
    void onInit() override;
    void onNoteOn() override { filter(); }
    void onNoteOff() override { filter(); }
    void onController() override { filter(); }
    void onControl (ScriptComponent*, const juce::var&) override;
    void filter();

    int channel = 1;
    std::bitset<16> mpeChannels;
};

/** Moves every note and controller to one channel. */
class ChannelSetterScriptProcessor final : public HardcodedScriptProcessor
{
public:
    static constexpr auto typeId = "ChannelSetter";

    ChannelSetterScriptProcessor (MainController*, const juce::String& id);
    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "Changes the MIDI channel of every incoming message."; }

private:
    void onInit() override;
    void onNoteOn() override { setChannel(); }
    void onNoteOff() override { setChannel(); }
    void onController() override { setChannel(); }
    void onControl (ScriptComponent*, const juce::var& value) override { channel = toWholeNumber (value); }
    void setChannel();

    int channel = 1;
};

/** Consumes notes while on; can let the note-offs of keys held through the switch pass. */
class MuteAllScriptProcessor final : public HardcodedScriptProcessor
{
public:
    static constexpr auto typeId = "MidiMuter";

    MuteAllScriptProcessor (MainController*, const juce::String& id);
    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "Mutes the incoming note-on messages, but leaves everything else through."; }

private:
    void onInit() override;
    void onNoteOn() override;
    void onNoteOff() override;
    void onControl (ScriptComponent*, const juce::var&) override;

    bool muted = false, fixStuckNotes = false;
    std::bitset<128> heldNotes;
};
} // namespace vexa
