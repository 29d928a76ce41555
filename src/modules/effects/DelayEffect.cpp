/*
 * Delays the first two channels, each through its own line with feedback, and mixes the echoes
 * with the dry signal. Both delay times exist twice, in milliseconds and as a note index, and
 * tempoSync decides which of the two the attributes read and write. Whatever can change a time, be
 * it an attribute, the tempo or the sample rate, ends in calcDelayTimes(), which turns it into
 * samples for the lines.
 */
#include "modules/effects/DelayEffect.h"

#include "base/tempo/TempoDivisions.h"
#include "core/controller/MainController.h"
#include "dsp/Signal.h"

namespace vexa
{
DelayEffect::DelayEffect (MainController* controller, const juce::String& initialId) : MasterEffectProcessor (controller, initialId)
{
    sides[0].milliseconds = 300.0f;
    sides[0].noteIndex = 6;
    sides[1].milliseconds = 250.0f;
    sides[1].noteIndex = TempoDivisions::quarterNote;

    finaliseModChains();
    addParameterIds (
        { "DelayTimeLeft", "DelayTimeRight", "FeedbackLeft", "FeedbackRight", "LowPassFreq", "VxPassFreq", "Mix", "TempoSync" });
    controller->addTempoListener (this);
}

// The controller holds a pointer to this object from the constructor on, so it has to be taken
// back before the object is gone.
DelayEffect::~DelayEffect() { getMainController()->removeTempoListener (this); }

float DelayEffect::getAttribute (int index) const
{
    switch (index)
    {
        case DelayTimeLeft:
        case DelayTimeRight:
        {
            const auto& side = sides[(size_t) index];
            return tempoSync ? (float) side.noteIndex : side.milliseconds.load();
        }
        case FeedbackLeft:
        case FeedbackRight: return sides[(size_t) (index - FeedbackLeft)].feedback;
        case LowPassFreq: return lowPassFrequency;
        case VxPassFreq: return highPassFrequency;
        case Mix: return mix;
        case TempoSync: return tempoSync ? 1.0f : 0.0f;
        default: return 0.0f;
    }
}

float DelayEffect::getDefaultValue (int index) const
{
    switch (index)
    {
        case Mix: return 0.5f;
        case TempoSync: return 1.0f;
        default: return index < Mix ? getAttribute (index) : 0.0f;
    }
}

void DelayEffect::setInternalAttribute (int index, float value)
{
    // Cases that return leave the delay times as they are; those that break go on to
    // calcDelayTimes().
    switch (index)
    {
        case DelayTimeLeft:
        case DelayTimeRight:
        {
            auto& side = sides[(size_t) index];

            if (tempoSync)
                side.noteIndex = attributeToInt (value);
            else
                side.milliseconds = value;

            break;
        }
        case FeedbackLeft:
        case FeedbackRight: sides[(size_t) (index - FeedbackLeft)].feedback = value; return;
        case LowPassFreq: lowPassFrequency = value; return;
        case VxPassFreq: highPassFrequency = value; return;
        case Mix: mix = value; return;
        case TempoSync: tempoSync = value == 1.0f; break;
        default: return;
    }

    calcDelayTimes();
}

double DelayEffect::getTempo() const
{
    const auto bpm = getMainController()->getBpm();
    return bpm > 0.0 ? bpm : 120.0;
}

void DelayEffect::calcDelayTimes()
{
    const auto bpm = getTempo();

    // An index beyond the note values is taken for milliseconds, and replaced by the nearest note value.
    if (tempoSync
        && std::any_of (sides.begin(), sides.end(), [] (const auto& side) { return side.noteIndex >= TempoDivisions::numDivisions; }))
        for (auto& side : sides)
            side.noteIndex = TempoDivisions::getNearestIndexForTime (bpm, side.noteIndex);

    for (auto& side : sides)
    {
        const auto milliseconds = tempoSync ? TempoDivisions::getMilliseconds (bpm, side.noteIndex) : side.milliseconds.load();
        // 250 ms at 44100 Hz are 11025 samples. Before a sample rate is known the result is 0, and
        // the upper bound is one less than the 65536 samples of the line: at 48000 Hz, about 1365
        // ms.
        const auto samples = (double) milliseconds * 0.001 * std::max (0.0, getSampleRate());
        side.line.setDelayTimeSamples ((int) std::clamp (samples, 0.0, 65535.0));
    }
}

void DelayEffect::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    MasterEffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);

    for (auto& side : sides)
        side.line.prepare (sampleRate);

    // Comes last, because the times in samples depend on the sample rate that the call to the base
    // class brings.
    calcDelayTimes();
}

void DelayEffect::tempoChanged (double bpm)
{
    if (! tempoSync)
        return;

    // Keeps the milliseconds in step with the tempo, so that switching the sync off carries on
    // from about the same time.
    for (auto& side : sides)
        side.milliseconds = TempoDivisions::getMilliseconds (bpm, side.noteIndex);

    calcDelayTimes();
}

void DelayEffect::voicesKilled()
{
    for (auto& side : sides)
        side.line.clear();
}

void DelayEffect::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    // True once, from construction: the first block passes unchanged, and nothing sets the flag
    // again.
    if (skipNextBlock.exchange (false))
        return;

    // Both signals are at full level in the middle, and each side of it fades one of them. A mix
    // of 0.25 gives dry 1 and wet 0.5, 0.5 gives 1 and 1, and 0.75 gives dry 0.5 and wet 1.
    const auto b = 2.0 * mix;
    const auto dryGain = (float) std::clamp (2.0 - b, 0.0, 1.0), wetGain = (float) std::clamp (b, 0.0, 1.0);

    for (int channel = 0; channel < std::min (2, buffer.getNumChannels()); ++channel)
    {
        auto& side = sides[(size_t) channel];

        // Above 1 in either direction, the echoes would grow without end.
        const auto feedback = std::clamp (side.feedback.load(), -1.0f, 1.0f);
        auto* samples = buffer.getWritePointer (channel, startSample);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto input = samples[i];
            // The line is fed with the input plus its own next output times the feedback, so at
            // 0.3 a click of 1 comes back as 1, 0.3 and 0.09.
            const auto delayed = side.line.processSample (side.line.getNextDelayedSample() * feedback + input);
            samples[i] = input * dryGain + delayed * wetGain;
        }
    }
}

juce::ValueTree DelayEffect::exportAsValueTree() const
{
    auto tree = MasterEffectProcessor::exportAsValueTree();

    for (int i = 0; i < numParameters; ++i)
        saveAttribute (tree, i);

    return tree;
}

void DelayEffect::restoreFromValueTree (const juce::ValueTree& tree)
{
    MasterEffectProcessor::restoreFromValueTree (tree);
    // Has to come first, as it decides where the two times go: 300 ms loaded while the sync is
    // still on would be stored as note index 300. The loop then covers the rest, since TempoSync
    // is the last parameter.
    loadAttribute (tree, TempoSync);

    for (int i = 0; i < TempoSync; ++i)
        loadAttribute (tree, i);
}
} // namespace vexa
