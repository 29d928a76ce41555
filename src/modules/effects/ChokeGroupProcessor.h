#pragma once

#include "base/containers/UnorderedStack.h"
#include "base/events/EventIdHandler.h"
#include "core/processors/midi/MidiProcessor.h"

namespace vexa
{
/** Ends the notes of its sound generator when another processor of the same group gets a note-on. Group 0 is no group.
    Notes outside its key range are ignored, in any group.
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
        KillVoice,
        numParameters
    };

    ChokeGroupProcessor (MainController*, const juce::String& id);
    ~ChokeGroupProcessor() override;

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "Kills notes when another choke group processor receives a note on."; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float value) override;

    void processVexaEvent (VexaEvent&) override;

    /** Audio thread, from another member's note-on. */
    void chokeMessageSent() override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

private:
    void endNote (const VexaEvent&);

    std::atomic<int> lowestKey { 0 }, highestKey { 127 };
    std::atomic<bool> killVoices { true };
    bool sustainDown = false;
    UnorderedStack<VexaEvent, 255> activeNoteOns, receivedNoteOffs;
};
} // namespace vexa
