/*
 * Carries what envelopes have in common whatever their curve: a state for each voice plus a
 * monophonic one, the set of held keys, and two switches that are saved with the module. A
 * concrete envelope builds the states through createStates(), and getState() then picks among them
 * by the monophonic switch at the moment of the call. Events keep the key set current for
 * getNumPressedKeys().
 */
#include "core/processors/modulators/EnvelopeModulator.h"

#include "core/controller/MainController.h"
#include "core/processors/registry/ModuleRegistry.h"

namespace vexa
{
EnvelopeModulator::EnvelopeModulator (MainController* controller, const juce::String& initialId, int numVoices, Mode initialMode)
    : Modulator (controller, initialId, numVoices, initialMode), VoiceModulation (numVoices)
{
    addParameterIds ({ "Monophonic", "Retrigger" });
}

// Calls a pure virtual method, so it can't run in this class's own constructor. It appends in
// voice order because getState() uses the voice index as the position in the vector.
void EnvelopeModulator::createStates()
{
    states.clear();

    for (int voice = 0; voice < getVoiceAmount(); ++voice)
        states.push_back (createSubclassedState (voice));

    monophonicState = createSubclassedState (-1);
}

void EnvelopeModulator::handleVexaEvent (const VexaEvent& event)
{
    if (event.isAllNotesOff())
    {
        pressedKeys.reset();
        allNotesOff();
    }
    else if ((event.isNoteOn() || event.isNoteOff()) && event.getNoteNumber() < (int) pressedKeys.size())
    {
        // A note-off clears its key in either mode, so a key held while monophonic mode is
        // switched off still leaves the set. The size check above matters because the bitset's
        // operator[] has none.
        pressedKeys[(size_t) event.getNoteNumber()] = event.isNoteOn() && isMonophonic();
    }
}

void EnvelopeModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    Processor::prepareToPlay (sampleRate, samplesPerBlock);

    // The voices are rendered in turn, so they can't share a ramp.
    prepareToModulate (sampleRate, 0.0);
}

float EnvelopeModulator::getAttribute (int index) const
{
    return (index == Monophonic && monophonic) || (index == Retrigger && retrigger) ? 1.0f : 0.0f;
}

void EnvelopeModulator::setInternalAttribute (int index, float value)
{
    if (index == Monophonic)
    {
        monophonic = value > 0.5f;
        announceActivityChange();

        // Whoever shows the module's state, such as the chain's editor row, hears of it as of a bypass.
        getDispatcher().resendBypassState (dispatch::DispatchType::send);
    }
    else if (index == Retrigger)
    {
        retrigger = value > 0.5f;
    }
}

juce::Path EnvelopeModulator::getSymbol() const
{
    return getMainController()->getModuleRegistry().createIcon ("envelope", ModuleSymbol::envelope);
}

juce::ValueTree EnvelopeModulator::exportAsValueTree() const
{
    auto tree = Processor::exportAsValueTree();
    tree.setProperty ("Monophonic", getAttribute (Monophonic), nullptr);
    tree.setProperty ("Retrigger", getAttribute (Retrigger), nullptr);
    saveBipolar (tree);
    saveIntensity (tree);
    return tree;
}

void EnvelopeModulator::restoreFromValueTree (const juce::ValueTree& tree)
{
    Processor::restoreFromValueTree (tree);
    // Goes through the setter so that a restored mode is announced like any other change.
    setInternalAttribute (Monophonic, tree["Monophonic"]);
    setInternalAttribute (Retrigger, tree["Retrigger"]);
    loadBipolar (tree);
    loadIntensity (tree);
}
} // namespace vexa
