/*
 * Keeps one on/off flag per voice next to a constant gain of 1.0, so that the flag alone tells how
 * long a voice lasts. Starting a voice sets its flag, and a reset, whether through the envelope
 * interface or from the network, clears it. Some time after construction the object looks for the
 * sound generator around it and may become that generator's voice resetter.
 */
#include "modules/synths/NodalisVoiceKiller.h"

#include "base/async/SafeAsyncCall.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/VoiceResetterHolder.h"
#include "core/processors/synths/ModulatorSynth.h"

namespace vexa
{
NodalisVoiceKiller::NodalisVoiceKiller (MainController* controller, const juce::String& initialId, int numVoices)
    : EnvelopeModulator (controller, initialId, numVoices, Mode::GainMode)
{
    // Called from this constructor because, in the base constructor, a virtual call would not yet
    // reach createSubclassedState() of this class.
    createStates();

    // The killer is put into its chain after it is made, so the owner is looked for a little later.
    SafeAsyncCall::callWithDelay (
        *this, [] (NodalisVoiceKiller& killer) { killer.registerWithSynth(); }, 300);
}

void NodalisVoiceKiller::registerWithSynth()
{
    if (registeredWithSynth)
        return;

    auto* parent = getParentProcessor();
    auto* synth = dynamic_cast<ModulatorSynth*> (parent);

    if (synth == nullptr && parent != nullptr)
        synth = dynamic_cast<ModulatorSynth*> (ProcessorHelpers::findParentProcessor (this, true));

    if (synth == nullptr)
        return;

    // A sound generator that runs networks takes this as the way to end its voices, from its gain chain alone.
    if (auto* holder = dynamic_cast<VoiceResetterHolder*> (synth);
        holder != nullptr && parent == synth->getChildProcessor (ModulatorSynth::GainModulation))
        holder->setVoiceResetter (this);

    // Set for any owner found, even one that runs no networks or holds this outside its gain
    // chain, so it does not prove that a resetter was set.
    registeredWithSynth = true;
}

float NodalisVoiceKiller::startVoice (int voiceIndex)
{
    getState<State> (voiceIndex).active.exchange (true);
    return 1.0f;
}

bool NodalisVoiceKiller::isPlaying (int voiceIndex) const { return getState<State> (voiceIndex).active.load(); }

void NodalisVoiceKiller::reset (int voiceIndex) { getState<State> (voiceIndex).active.exchange (false); }

void NodalisVoiceKiller::calculateBlock (int startSample, int numSamples)
{
    std::fill_n (getCalculatedValues() + startSample, numSamples, 1.0f);
}

void NodalisVoiceKiller::onVoiceReset (bool allVoices, int voiceIndex)
{
    if (allVoices)
    {
        for (auto& state : states)
            static_cast<State&> (*state).active.exchange (false);
    }
    else if (juce::isPositiveAndBelow (voiceIndex, (int) states.size()))
    {
        // An index outside the states, such as -1, is ignored. The cast holds because
        // createSubclassedState() makes each state a State.
        static_cast<State&> (*states[(size_t) voiceIndex]).active.exchange (false);
    }
}

int NodalisVoiceKiller::getNumActiveVoices() const
{
    return (int) std::count_if (states.begin(), states.end(),
                                [] (const auto& state) { return static_cast<const State&> (*state).active.load(); });
}
} // namespace vexa
