/*
 * Carries a note's value over to its voice in two steps: the note-on event leaves a pending value,
 * and startVoice() copies it into the voice's slot. The event therefore has to come first.
 */
#include "core/processors/modulators/VoiceStartModulator.h"

#include "core/controller/MainController.h"
#include "core/processors/registry/ModuleRegistry.h"

namespace vexa
{
VoiceStartModulator::VoiceStartModulator (MainController* controller, const juce::String& initialId, int numVoices, Mode initialMode)
    : Modulator (controller, initialId, numVoices, initialMode), VoiceModulation (numVoices)
{
    // Until a voice is first started or stopped, its slot reads 1.
    voiceValues.fill (1.0f);
}

void VoiceStartModulator::handleVexaEvent (const VexaEvent& event)
{
    // Other events leave the pending value alone.
    if (event.isNoteOn())
        unsavedValue = calculateVoiceStartValue (event);
}

float VoiceStartModulator::startVoice (int voiceIndex)
{
    const auto value = voiceValues[(size_t) voiceIndex] = unsavedValue;

    // With the reset on, a note-on value of 0.7 goes to the first voice, and a second voice
    // without a new note-on gets -1.
    if (resetUnsavedValue)
        unsavedValue = -1.0f;

    return value;
}

juce::Path VoiceStartModulator::getSymbol() const
{
    return getMainController()->getModuleRegistry().createIcon ("voice-start-modulator", ModuleSymbol::voiceStartModulator);
}

juce::ValueTree VoiceStartModulator::exportAsValueTree() const
{
    auto tree = Processor::exportAsValueTree();
    saveIntensity (tree);
    saveBipolar (tree);
    return tree;
}

void VoiceStartModulator::restoreFromValueTree (const juce::ValueTree& tree)
{
    Processor::restoreFromValueTree (tree);
    loadBipolar (tree);
    loadIntensity (tree);
}
} // namespace vexa
