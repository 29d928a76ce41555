/*
 * Computes one modulation value for a starting voice, from a random number, from the note number
 * through a table, or from a slider for each note. The random and key variants pass their input to
 * the table with an asynchronous notification, so a display can follow it. Each class saves its
 * table or sliders as a text property beside the base class's data, and a tree without that
 * property leaves the present contents alone.
 */
#include "modules/modulators/VoiceStartModulators.h"

#include "data/SliderPackData.h"

namespace vexa
{
namespace
{
// Rounds to whole percent: 0.256 becomes "26%".
juce::String toWholePercent (float value) { return juce::String (juce::roundToInt (value * 100.0f)) + "%"; }
} // namespace

//==============================================================================
RandomModulator::RandomModulator (MainController* controller, const juce::String& initialId, int numVoices, Mode initialMode)
    : VoiceStartModulator (controller, initialId, numVoices, initialMode),
      LookupTableProcessor (controller, 1),
      random (juce::Time::currentTimeMillis())
{
    addParameterIds ({ "UseTable" });
    getLookupTable()->setYTextConverter (toWholePercent);
}

void RandomModulator::setInternalAttribute (int index, float value)
{
    // Anything but 0 switches the table on, and other indices are ignored.
    if (index == UseTable)
        useTable = value != 0.0f;
}

float RandomModulator::calculateVoiceStartValue (const VexaEvent&)
{
    // Lies from 0 up to but not including 1, so it can serve directly as the table input. The
    // generator is seeded from the clock, so the sequence differs from run to run.
    const auto value = random.nextFloat();

    if (! useTable)
        return value;

    auto* table = getLookupTable();
    return table != nullptr ? table->getInterpolatedValue (value, juce::sendNotificationAsync) : value;
}

juce::ValueTree RandomModulator::exportAsValueTree() const
{
    auto tree = VoiceStartModulator::exportAsValueTree();
    saveAttribute (tree, UseTable);
    // The cast is needed to reach the table from a const method; the table is only exported here.
    tree.setProperty ("RandomTableData", const_cast<RandomModulator*> (this)->getLookupTable()->exportPoints(), nullptr);
    return tree;
}

void RandomModulator::restoreFromValueTree (const juce::ValueTree& tree)
{
    VoiceStartModulator::restoreFromValueTree (tree);
    loadAttribute (tree, UseTable);

    if (tree.hasProperty ("RandomTableData"))
        getLookupTable()->restorePoints (tree["RandomTableData"].toString());
}

//==============================================================================
KeyModulator::KeyModulator (MainController* controller, const juce::String& initialId, int numVoices, Mode initialMode)
    : VoiceStartModulator (controller, initialId, numVoices, initialMode), LookupTableProcessor (controller, 1)
{
    auto* table = getLookupTable();
    table->setYTextConverter (toWholePercent);
    // Undoes the division by 127 in calculateVoiceStartValue to label the axis with note names.
    // The 3 sets the octave of middle C, so note 60 reads "C3".
    table->setXTextConverter ([] (float x) { return juce::MidiMessage::getMidiNoteName (juce::roundToInt (x * 127.0f), true, true, 3); });
}

float KeyModulator::calculateVoiceStartValue (const VexaEvent& event)
{
    // Maps notes 0 to 127 onto 0 to 1, so note 64 looks up about 0.504. The table has no switch
    // here and applies whenever it exists.
    const auto input = (float) event.getNoteNumber() / 127.0f;
    auto* table = getLookupTable();
    return table != nullptr ? table->getInterpolatedValue (input, juce::sendNotificationAsync) : input;
}

juce::ValueTree KeyModulator::exportAsValueTree() const
{
    auto tree = VoiceStartModulator::exportAsValueTree();
    tree.setProperty ("MidiTableData", const_cast<KeyModulator*> (this)->getLookupTable()->exportPoints(), nullptr);
    return tree;
}

void KeyModulator::restoreFromValueTree (const juce::ValueTree& tree)
{
    VoiceStartModulator::restoreFromValueTree (tree);

    if (tree.hasProperty ("MidiTableData"))
        getLookupTable()->restorePoints (tree["MidiTableData"].toString());
}

//==============================================================================
ArrayModulator::ArrayModulator (MainController* controller, const juce::String& initialId, int numVoices, Mode initialMode)
    : VoiceStartModulator (controller, initialId, numVoices, initialMode), SliderPackProcessor (controller, 1)
{
    if (auto* values = getSliderPack (0))
    {
        // One slider per note lets the note number serve directly as the slider index.
        values->setNumSliders (numNotes);
        values->setPreallocatedLength (numNotes);
    }
}

float ArrayModulator::calculateVoiceStartValue (const VexaEvent& event)
{
    auto* values = getSliderPack (0);
    // Clamped so that a slider set outside 0 to 1 cannot push the modulation out of range. Without
    // a slider pack the result is 1, which leaves a multiplied gain unchanged.
    return values != nullptr ? std::clamp (values->getValue (event.getNoteNumber()), 0.0f, 1.0f) : 1.0f;
}

juce::ValueTree ArrayModulator::exportAsValueTree() const
{
    auto tree = VoiceStartModulator::exportAsValueTree();

    if (auto* values = const_cast<ArrayModulator*> (this)->getSliderPack (0))
        tree.setProperty ("SliderPackData", values->toBase64(), nullptr);

    return tree;
}

void ArrayModulator::restoreFromValueTree (const juce::ValueTree& tree)
{
    VoiceStartModulator::restoreFromValueTree (tree);

    // Needs both the pack and the property, so the sliders are not overwritten with an empty
    // string.
    if (auto* values = getSliderPack (0); values != nullptr && tree.hasProperty ("SliderPackData"))
        values->fromBase64 (tree["SliderPackData"].toString());
}
} // namespace vexa
