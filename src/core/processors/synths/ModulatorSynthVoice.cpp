/*
 * Turns the sound of a subclass into the voice's share of the mix: calculateBlock() fills
 * voiceBuffer, the event gain and then the kill fade multiply it in place, and the result is added
 * to the output. A note-off only releases the owner's chains, and the voice renders on until
 * checkRelease() finds neither envelope nor effect tail, or a finished kill fade. An ending voice
 * goes through resetVoice(), which reports to the owner and then empties the state.
 * initFromEvent() comes before startNote(), which leaves the event's gain and pitch alone.
 */
#include "core/processors/synths/ModulatorSynthVoice.h"

#include "base/platform/DeviceSimulator.h"
#include "core/processors/synths/ModulatorSynth.h"

namespace vexa
{
namespace
{
/** Sets off from where the ramp is, so that a fade in mid-fade doesn't click. */
template <typename Value>
void restart (juce::SmoothedValue<Value>& ramp, Value target, int numSteps) noexcept
{
    // reset() jumps to the ramp's target, so the target is first moved to the current value. With
    // 0 steps, setTargetValue() then jumps straight to the new target.
    ramp.setCurrentAndTargetValue (ramp.getCurrentValue());
    ramp.reset (std::max (0, numSteps));
    ramp.setTargetValue (target);
}
} // namespace

int getPreparedBufferSize (int currentSize, int blockSize) noexcept
{
    // From 512 samples, a block size of 256 gives 256 on a mobile plug-in but stays at 512
    // elsewhere; 1024 gives 1024 on both.
    return blockSize > 0 && (blockSize > currentSize || DeviceSimulator::isMobilePlugin()) ? blockSize : currentSize;
}

ModulatorSynthVoice::ModulatorSynthVoice (ModulatorSynth* synth) : owner (*synth), voiceIndex (synth->getNumVoices())
{
    jassert (voiceIndex < owner.getVoiceAmount() && voiceIndex < maxNumVoices);
}

void ModulatorSynthVoice::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    setCurrentPlaybackSampleRate (sampleRate);

    if (const auto size = getPreparedBufferSize (voiceBuffer.getNumSamples(), samplesPerBlock); size != voiceBuffer.getNumSamples())
    {
        voiceBuffer.setSize (voiceBuffer.getNumChannels(), size);
        // setSize() leaves the samples undefined.
        voiceBuffer.clear();
    }
}

void ModulatorSynthVoice::initFromEvent (const VexaEvent& event) noexcept
{
    currentEvent = event;
    eventGain = juce::Decibels::decibelsToGain ((float) event.getGain());
    eventPitchFactor = event.getPitchFactor();
    // Setting both ends of each ramp also stops a fade left over from the previous note.
    gainRamp.setCurrentAndTargetValue (eventGain);
    pitchRamp.setCurrentAndTargetValue (eventPitchFactor);
}

void ModulatorSynthVoice::addToEventStartOffset (int delta) noexcept
{
    // Without the clamp the cast would wrap: an offset of 10 moved by -20 becomes 0, not 65526.
    currentEvent.setStartOffset ((std::uint16_t) std::clamp (currentEvent.getStartOffset() + delta, 0, 0xffff));
}

void ModulatorSynthVoice::startNote (int, float, juce::SynthesiserSound*, int)
{
    voiceUptime = uptimeDelta = baseUptimeDelta = 0.0;
    killThisVoice = noteOffReceived = false;
    killFadeLevel = 1.0f;
    isActive = true;
}

void ModulatorSynthVoice::stopNote (float, bool)
{
    // JUCE's allNotesOff() gets here for idle voices too.
    if (! isActive && ! isVoiceActive())
        return;

    noteOffReceived = true;
    owner.stopVoiceInChains (voiceIndex);
    checkRelease();
}

void ModulatorSynthVoice::deactivate()
{
    uptimeDelta = 0.0;
    isActive = false;
}

void ModulatorSynthVoice::checkRelease()
{
    const auto& gainChain = owner.getGainChain();
    const auto isEnvelopePlaying = [&] { return gainChain.hasActivePolyEnvelopes() && gainChain.isPlaying (voiceIndex); };

    // A held note lasts because its envelope is still playing, not because of noteOffReceived,
    // which isn't looked at here.
    if (hasKillFadeEnded() || ! (isEnvelopePlaying() || owner.getEffectChain().hasTailingVoiceEffects()))
        resetVoice();
}

void ModulatorSynthVoice::resetVoice()
{
    clearCurrentNote();
    owner.voiceWasReset (*this);

    initFromEvent ({});
    voiceUptime = uptimeDelta = 0.0;
    // The largest value keeps an idle voice from ever counting as older than a started one.
    startUptime = std::numeric_limits<double>::max();
    isActive = killThisVoice = noteOffReceived = false;
    killFadeLevel = 1.0f;
}

//==============================================================================
void ModulatorSynthVoice::renderNextBlock (juce::AudioSampleBuffer& output, int startSample, int numSamples)
{
    if (! isActive)
        return;

    calculateBlock (startSample, numSamples);

    // Once the ramp has arrived, eventGain holds its last value, so the cheaper constant gain
    // takes over from the next block.
    if (gainRamp.isSmoothing())
        applyEventVolumeRamp (startSample, numSamples);
    else if (eventGain != 1.0f)
        applyEventVolume (startSample, numSamples);

    // This follows the event gain because applyEventVolume() may mark the voice, whose fade then
    // starts in the same block.
    if (killThisVoice)
        applyKillFade (startSample, numSamples);

    for (int channel = 0; channel < std::min (output.getNumChannels(), voiceBuffer.getNumChannels()); ++channel)
        output.addFrom (channel, startSample, voiceBuffer, channel, startSample, numSamples);

    // calculateBlock() may have deactivated the voice.
    if (isActive)
        checkRelease();
}

template <typename NextGain>
void ModulatorSynthVoice::applyGainPerSample (int startSample, int numSamples, NextGain nextGain) noexcept
{
    const std::span channels (voiceBuffer.getArrayOfWritePointers(), (size_t) voiceBuffer.getNumChannels());

    for (int i = startSample; i < startSample + numSamples; ++i)
    {
        // Drawn once for all channels; drawn per channel, a ramp would run twice as fast in
        // stereo.
        const auto gain = nextGain();

        for (auto* samples : channels)
            samples[i] *= gain;
    }
}

void ModulatorSynthVoice::applyGainModulation (int startSample, int numSamples) noexcept
{
    const auto* values = owner.getGainValues();

    for (int channel = 0; channel < voiceBuffer.getNumChannels(); ++channel)
    {
        // Without per-sample values the gain is constant for the block. The values are indexed
        // from the start of the block, like voiceBuffer.
        if (values != nullptr)
            juce::FloatVectorOperations::multiply (voiceBuffer.getWritePointer (channel, startSample), values + startSample, numSamples);
        else
            voiceBuffer.applyGain (channel, startSample, numSamples, owner.getConstantGainValue());
    }
}

void ModulatorSynthVoice::applyEventVolume (int startSample, int numSamples) noexcept
{
    // This also ends a voice whose volume fade has reached zero.
    if (eventGain == 0.0f)
        killVoice();

    voiceBuffer.applyGain (startSample, numSamples, eventGain);
}

void ModulatorSynthVoice::applyEventVolumeRamp (int startSample, int numSamples) noexcept
{
    applyGainPerSample (startSample, numSamples, [this] { return eventGain = gainRamp.getNextValue(); });
}

void ModulatorSynthVoice::applyKillFade (int startSample, int numSamples) noexcept
{
    // The level carries over between blocks. With a factor of 0.5 it is about 0.00098 after 10
    // samples, below the 0.001 at which hasKillFadeEnded() lets checkRelease() reset the voice.
    applyGainPerSample (startSample, numSamples, [this, factor = killFadeFactor.load()] { return killFadeLevel *= factor; });
}

void ModulatorSynthVoice::applyPitchRampToValues (float* values, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        eventPitchFactor = pitchRamp.getNextValue();
        values[i] *= (float) eventPitchFactor;
    }
}

void ModulatorSynthVoice::setVolumeFade (double seconds, float targetGain) noexcept
{
    restart (gainRamp, targetGain, (int) (seconds * getSampleRate()));
    // A fade of 0 steps never counts as smoothing, so eventGain has to take the target here.
    eventGain = gainRamp.getCurrentValue();
}

void ModulatorSynthVoice::setPitchFade (double seconds, double targetFactor) noexcept
{
    const auto numSteps = (int) (seconds * getSampleRate());

    // Repeating the same fade lets the running one continue. The exchange stands first so that the
    // new length is stored in either case.
    if (std::exchange (pitchRampLength, numSteps) != numSteps || targetFactor != pitchRamp.getTargetValue())
        restart (pitchRamp, targetFactor, numSteps);

    eventPitchFactor = pitchRamp.getCurrentValue();
}

double ModulatorSynthVoice::getUptimeDeltaWithEventPitch() noexcept
{
    // During a fade applyPitchRampToValues() supplies the pitch per sample, and including it here
    // would apply it twice. Starting from the base keeps calls from adding up: a base of 2 at a
    // pitch of 1.5 gives 3 each time.
    return uptimeDelta = baseUptimeDelta * (isPitchFadeActive() ? 1.0 : eventPitchFactor);
}
} // namespace vexa
