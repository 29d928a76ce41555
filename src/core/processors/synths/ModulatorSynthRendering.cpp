/*
 * Renders a generator's block in pieces that are cut at its events: the audio up to an event, then
 * the event, then the audio after it, so a note starts at its own sample. A piece passes through
 * the monophonic modulation, the voices, the gain values and the effects, all at the same range of
 * internalBuffer. The modulation chains hold one voice's values at a time, so those are calculated
 * right before that voice renders. Master effects run once over the finished block, which then
 * joins the output through the routing.
 */
#include "core/controller/KillStateHandler.h"
#include "core/controller/MainController.h"
#include "core/processors/synths/ModulatorSynth.h"
#include "core/services/log/DebugLogger.h"

namespace vexa
{
void ModulatorSynth::renderBlockWithModulators (juce::AudioSampleBuffer& output, const VexaEventBuffer& events)
{
    const auto numSamples = output.getNumSamples();

    // A block that does not fit the internal buffer is left out whole: the output stays as it is
    // and the events are not processed.
    if (softBypassed || numSamples > internalBuffer.getNumSamples())
        return;

    const DebugLogger::ScopedPerformanceCheck timing (this, LogLocation::SynthRendering);
    clearInternalBuffers();
    preprocessEventBuffer (events, numSamples);

    int position = 0;

    for (VexaEventBuffer::Iterator it (eventBuffer); auto* next = it.getNextEventPointer (true);)
    {
        const auto event = *next;
        // Never before position, so no piece has a negative length. In a block of 512 with events
        // at 100, 100 and 300, the pieces are 100, 0, 200 and, after the loop, 212 samples.
        const auto eventPosition = std::clamp (event.getTimestamp(), position, numSamples);

        renderRange (position, eventPosition - position);
        processEvent (event);
        position = eventPosition;
    }

    renderRange (position, numSamples - position);

    // Refers to internalBuffer's memory, so the master effects' result is also what
    // updateOutputPeakValues() measures.
    juce::AudioSampleBuffer rendered (internalBuffer.getArrayOfWritePointers(), internalBuffer.getNumChannels(), numSamples);
    checkSamples (LogLocation::SynthRendering, 0, numSamples);
    effectChain->renderMasterEffects (rendered);

    addToOutput (rendered, output);
    updateOutputPeakValues (numSamples);
}

void ModulatorSynth::renderRange (int startSample, int numSamples)
{
    if (numSamples == 0)
        return;

    renderMonophonicChains (startSample, numSamples);
    renderVoices (startSample, numSamples);
    postVoiceRendering (startSample, numSamples);
}

void ModulatorSynth::addToOutput (const juce::AudioSampleBuffer& rendered, juce::AudioSampleBuffer& output)
{
    // A source whose destination is negative or beyond the output's channels is left out, and
    // sources that share a destination add up.
    for (int source = 0; source < rendered.getNumChannels(); ++source)
        if (const auto destination = getMatrix().getConnectionForSourceChannel (source);
            juce::isPositiveAndBelow (destination, output.getNumChannels()))
            output.addFrom (destination, 0, rendered, source, 0, rendered.getNumSamples(), gain * getBalance (source));

    getMatrix().setGainValuesFromBuffers (rendered, output, true);
}

void ModulatorSynth::updateOutputPeakValues (int numSamples)
{
    if (! isMainSynthChain())
        return;

    const auto level = [&] (int side) {
        return internalBuffer.getMagnitude (std::min (side, internalBuffer.getNumChannels() - 1), 0, numSamples) * gain * getBalance (side);
    };

    setOutputLevels (level (0), level (1));
}

//==============================================================================
void ModulatorSynth::preprocessEventBuffer (const VexaEventBuffer& input, int numSamples)
{
    auto& controller = *getMainController();
    eventBuffer.copyFrom (input);

    if (getSampleRate() > 0.0 && numSamples > 0)
    {
        {
            const DebugLogger::ScopedPerformanceCheck timing (this, LogLocation::TimerCallback);
            timers.addDueEvents (eventBuffer, controller.getUptime(), getSampleRate(), numSamples);
        }

        if (isMainSynthChain())
            clock.addEvents (eventBuffer, { controller.isHostPlaying(), controller.getLastPosition().ppqPosition, controller.getBpm() },
                             getSampleRate(), numSamples);
    }

    // Follows the timers and the clock, so that the MIDI processors get their events as well. Late
    // events are moved after this, to cover what the processors did to the timestamps.
    midiProcessorChain->renderNextBuffer (eventBuffer, numSamples);
    eventBuffer.moveLateEventsIntoBlock (numSamples);
}

void ModulatorSynth::processEvent (const VexaEvent& event)
{
    // While the audio fades for a change to the tree, nothing new may start.
    const auto& killState = getMainController()->getKillStateHandler();

    // Whatever is dropped here misses the modulators and effects too, note-offs included.
    // All-notes-off still passes, so sounding voices can be released.
    if (killState.getState() != MainController::KillStateHandler::State::Running && ! killState.isRenderingOffline()
        && ! event.isAllNotesOff())
        return;

    handleVexaEvent (event);

    switch (event.getType())
    {
        using enum VexaEvent::Type;

        case NoteOn: return handleNoteOn (event);
        case NoteOff: return handleNoteOff (event);
        case Controller: return handlePedal (event);
        case AllNotesOff: return allNotesOff (event.getChannel(), true);
        case VolumeFade:
            // The event has its gain in decibels: 0 gives a factor of 1, and -6 about 0.5. A pitch
            // fade carries a factor already.
            return setVolumeFadeForEventId (event.getEventId(), event.getFadeTime(),
                                            juce::Decibels::decibelsToGain ((float) event.getGain()));
        case PitchFade: return setPitchFadeForEventId (event.getEventId(), event.getFadeTime(), event.getPitchFactor());
        default: return;
    }
}

void ModulatorSynth::handlePedal (const VexaEvent& event)
{
    const auto isDown = event.getControllerValue() >= 64;

    switch (event.getControllerNumber())
    {
        case 64: return handleSustainPedal (getMidiChannel (event), isDown);
        case 66: return handleSostenutoPedal (getMidiChannel (event), isDown);
        case 67: return handleSoftPedal (getMidiChannel (event), isDown);
        default: return;
    }
}

void ModulatorSynth::handleVexaEvent (const VexaEvent& event)
{
    // A running timer would otherwise go on adding events after the notes were told to stop.
    if (event.isAllNotesOff())
        timers.stopAll();

    modChains.handleVexaEvent (event);
    effectChain->handleVexaEvent (event);
}

//==============================================================================
void ModulatorSynth::renderMonophonicChains (int startSample, int numSamples)
{
    modChains.renderMonophonicValues (startSample, numSamples);
    effectChain->preRenderCallback (startSample, numSamples);
}

void ModulatorSynth::renderVoices (int startSample, int numSamples)
{
    const DebugLogger::ScopedPerformanceCheck timing (this, LogLocation::SynthVoiceRendering);
    // Drops voices that were reset while events were handled, so they are not rendered once more;
    // the call after the loop does so for those that end in it.
    removePendingVoices();

    for (auto* voice : activeVoices)
    {
        calculateModulationValuesForVoice (voice, startSample, numSamples);
        voice->renderNextBlock (internalBuffer, startSample, numSamples);
    }

    removePendingVoices();
}

void ModulatorSynth::calculateModulationValuesForVoice (ModulatorSynthVoice* voice, int startSample, int numSamples)
{
    modChains.renderAndSimplifyVoiceValues (voice->getVoiceIndex(), startSample, numSamples);

    voice->getUptimeDeltaWithEventPitch();
    voice->applyPitchFactor (getConstantPitchValue());
    // Left set by the previous voice, the flag would make getPitchValues() return the scratch
    // buffer with that voice's values.
    pitchValuesOverridden = false;

    if (! voice->isPitchFadeActive())
        return;

    if (getPitchValues() == nullptr)
    {
        // The ramp needs a value per sample, but the chain has a constant alone. The flag goes
        // first, since getPitchValues() would still return null without it. The fill is 1 because
        // applyPitchFactor() has already given the voice the constant.
        pitchValuesOverridden = true;
        std::fill_n (getPitchValues() + startSample, numSamples, 1.0f);
    }

    voice->applyPitchRampToValues (getPitchValues() + startSample, numSamples);
}

float* ModulatorSynth::getPitchValues() noexcept
{
    auto& entry = modChains[pitchEntry];
    return pitchValuesOverridden ? entry.getScratchBuffer() : entry.getWritePointer (0);
}

float ModulatorSynth::getPitchValueAt (int sample) const noexcept
{
    const auto& entry = modChains[pitchEntry];
    const auto* values = pitchValuesOverridden ? entry.getScratchBuffer() : entry.getReadPointer (0);
    return values != nullptr && juce::isPositiveAndBelow (sample, getLargestBlockSize()) ? values[sample] : entry.getConstantValue();
}

void ModulatorSynth::overwritePitchValues (const float* values, int startSample, int numSamples) noexcept
{
    // Set first, so that the copy goes to the scratch buffer and the chain's own values stay as
    // they are. If the caller's values are that buffer, there is nothing to copy. This lasts until
    // the next voice's values are calculated.
    pitchValuesOverridden = true;

    if (values != getPitchValues())
        std::copy_n (values + startSample, numSamples, getPitchValues() + startSample);
}

void ModulatorSynth::postVoiceRendering (int startSample, int numSamples)
{
    auto& entry = modChains[gainEntry];
    // The monophonic part is applied once to the sum of the voices, which equals applying it to
    // each: 0.5 on 0.4 and 0.2 gives 0.3 either way.
    entry.simplifyMonophonicValues (startSample, numSamples);

    if (const auto* values = entry.getMonophonicValues (startSample))
    {
        if (auto* logger = DebugLogger::findActive (*getMainController()))
            logger->checkSampleData (this, LogLocation::SynthPostVoiceRenderingGainMod, true, { values, (size_t) numSamples });

        for (int channel = 0; channel < internalBuffer.getNumChannels(); ++channel)
            juce::FloatVectorOperations::multiply (internalBuffer.getWritePointer (channel, startSample), values, numSamples);

        checkSamples (LogLocation::SynthPostVoiceRendering, startSample, numSamples);
    }

    // Disabling the chain skips this pass alone; renderBlockWithModulators() still runs the master
    // effects.
    if (! isChainDisabled (EffectChain))
        effectChain->renderNextBlock (internalBuffer, startSample, numSamples);
}

void ModulatorSynth::checkSamples (LogLocation location, int startSample, int numSamples) const noexcept
{
    // Without an active logger no sample is read, so the check costs next to nothing in normal
    // use.
    if (auto* logger = DebugLogger::findActive (*getMainController()))
        for (int i = 0; i < internalBuffer.getNumChannels(); ++i)
            logger->checkSampleData (this, location, i % 2 == 0, { internalBuffer.getReadPointer (i, startSample), (size_t) numSamples });
}
} // namespace vexa
