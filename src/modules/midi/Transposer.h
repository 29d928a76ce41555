#pragma once

#include "core/processors/midi/MidiProcessor.h"

namespace vexa
{
/** Moves every note by a number of semitones. The amount goes into the event's transpose field, so that its note-off follows. */
class Transposer final : public MidiProcessor
{
public:
    static constexpr auto typeId = "Transposer";

    enum Parameters
    {
        TransposeAmount = 0
    };

    Transposer (MainController*, const juce::String& id);

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "Transposes all notes."; }

    float getAttribute (int index) const override { return index == TransposeAmount ? (float) amount : 0.0f; }
    float getDefaultValue (int) const override { return 0.0f; }
    void setInternalAttribute (int index, float value) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

    void processVexaEvent (VexaEvent&) override;

private:
    std::atomic<int> amount { 0 };
};
} // namespace vexa
