#pragma once

#include "base/events/EventIdHandler.h"
#include "core/processors/midi/MidiProcessor.h"

namespace vexa
{
/** Ends the notes of its sound generator when another processor of the same choke group gets a note-on. Its key range
    also keeps notes outside it from playing. Audio thread, but for the attributes.
*/
class ChokeGroupProcessor final : public MidiProcessor, public EventIdHandler::ChokeListener
{
public:
    static constexpr auto typeId = "ChokeGroupProcessor";

    enum Parameters
    {
        ChokeGroup = 0,
        LoKey,
        HiKey,
        KillVoice
    };

    ChokeGroupProcessor (MainController*, const juce::String& id);
    ~ChokeGroupProcessor() override;

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "Kills notes when another choke group processor receives a note on."; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float value) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

    void processVexaEvent (VexaEvent&) override;
    void chokeMessageSent() override;

private:
    std::atomic<int> lowKey { 0 }, highKey { 127 };
    std::atomic<bool> killVoices { true };
    bool sustainIsDown = false;
    FixedEventStack activeNoteOns, receivedNoteOffs;
};
} // namespace vexa
