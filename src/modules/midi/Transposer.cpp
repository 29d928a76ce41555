/*
 * Adds a stored number of semitones to the transpose field of note-on and note-off events; other
 * events pass unchanged.
 */
#include "modules/midi/Transposer.h"

#include "dsp/Signal.h"

namespace vexa
{
Transposer::Transposer (MainController* controller, const juce::String& initialId) : MidiProcessor (controller, initialId)
{
    addParameterIds ({ "TransposeAmount" });
}

void Transposer::setInternalAttribute (int index, float value)
{
    // Out-of-range values are clamped, so 30 is kept as 24. Other indexes are ignored.
    if (index == TransposeAmount)
        amount = std::clamp (attributeToInt (value), -24, 24);
}

juce::ValueTree Transposer::exportAsValueTree() const
{
    auto tree = MidiProcessor::exportAsValueTree();
    saveAttribute (tree, TransposeAmount);
    return tree;
}

void Transposer::restoreFromValueTree (const juce::ValueTree& tree)
{
    MidiProcessor::restoreFromValueTree (tree);
    loadAttribute (tree, TransposeAmount);
}

void Transposer::processVexaEvent (VexaEvent& event)
{
    // This adds to earlier transposition: 12 with an amount of -5 gives 7.
    if (event.isNoteOn() || event.isNoteOff())
        event.setTransposeAmount (event.getTransposeAmount() + amount);
}
} // namespace vexa
