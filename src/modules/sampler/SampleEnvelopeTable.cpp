/*
 * Turns a curve drawn over a sample into a lookup of gain factors, pitch factors or cutoff
 * frequencies, one value for every samplesPerValue samples of the file. An edit of the curve is
 * stored in the sound's property at once, while the lookup is rebuilt by a timer a little later.
 * Voices read single values by playback position, and the buffer methods apply the whole curve to
 * audio offline. The lookup and the sample range are shared between these paths, so both are
 * replaced together under the write lock and read under the read lock.
 */
#include "modules/sampler/SampleEnvelopeTable.h"

#include "dsp/filters/MultiChannelFilter.h"
#include "core/controller/MainController.h"
#include "modules/sampler/ModulatorSampler.h"

#include <cmath>

namespace vexa
{
ModulatorSamplerSound::EnvelopeTable::EnvelopeTable (ModulatorSamplerSound& owner, Kind tableKind, const juce::String& text)
    : sound (owner), kind (tableKind)
{
    table.setUndoManager (owner.getMainController()->getControlUndoManager());
    table.restorePoints (text);

    // What the restore queued goes out now, while nobody listens: it would come back as an edit of the property.
    table.getUpdater().sendContentChangeMessage (juce::sendNotificationSync, -1);

    table.setYTextConverter ([tableKind] (float value) { return getValueText (tableKind, value); });
    // The ends rest where the curve changes nothing or least: 0.5 converts to a factor of 1 for
    // gain and pitch, and 1 converts to 20 kHz for the low-pass.
    table.setStartAndEndY (tableKind == Kind::LowPass ? 1.0f : 0.5f, tableKind == Kind::LowPass ? 1.0f : 0.5f);
    table.getUpdater().addEventListener (this);

    // The edits that an editor or a script sends asynchronously arrive through the controller's timer.
    table.setGlobalUIUpdater (owner.getMainController()->getGlobalUIUpdater());
    // Called directly instead of through the timer, so that the lookup is filled by the time the
    // constructor returns.
    rebuildLookup();
}

ModulatorSamplerSound::EnvelopeTable::~EnvelopeTable()
{
    // The timer and the listener go first, since either could otherwise start another rebuild. The
    // write lock then waits for readers that are still inside the lookup.
    stopTimer();
    table.getUpdater().removeEventListener (this);
    const SpinReadWriteLock::ScopedWriteLock guard (lock);
    lookup.clear();
}

const juce::Identifier& ModulatorSamplerSound::EnvelopeTable::getPropertyId (Kind kind) noexcept
{
    switch (kind)
    {
        case Kind::Gain: return SampleIds::GainTable;
        case Kind::Pitch: return SampleIds::PitchTable;
        case Kind::LowPass: break;
    }

    return SampleIds::LowPassTable;
}

// Maps a curve value from 0 to 1 to what the audio code uses. Gain 0.5 gives 1 and 1 gives 2;
// pitch spans one semitone each way, so 1 gives about 1.059; low-pass 0.5 gives 1 - 0.5^0.2 =
// 0.129, or about 2.6 kHz. The inner max keeps a value above 1 from raising a negative base to a
// fraction, which is not a number.
float ModulatorSamplerSound::EnvelopeTable::convert (Kind kind, float value) noexcept
{
    switch (kind)
    {
        case Kind::Gain: return 2.0f * value;
        case Kind::Pitch: return std::pow (2.0f, (2.0f * value - 1.0f) / 12.0f);
        case Kind::LowPass: break;
    }

    return (1.0f - std::pow (std::max (0.0f, 1.0f - value), 0.2f)) * 20000.0f;
}

juce::String ModulatorSamplerSound::EnvelopeTable::getValueText (Kind kind, float value)
{
    switch (kind)
    {
        case Kind::Gain: return juce::String (juce::Decibels::gainToDecibels (2.0f * value, -100.0f), 1) + "dB";
        // The curve's full height is 100 cents up or down, matching convert(): 0.75 reads as 50
        // ct.
        case Kind::Pitch: return juce::String (juce::roundToInt ((2.0f * value - 1.0f) * 100.0f)) + " ct";
        case Kind::LowPass: break;
    }

    const auto frequency = convert (kind, value);
    return frequency > 1000.0f ? juce::String (frequency / 1000.0f, 1) + " kHz" : juce::String (juce::roundToInt (frequency)) + " Hz";
}

void ModulatorSamplerSound::EnvelopeTable::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var)
{
    // A moved display position leaves the curve as it was, so there is nothing to store or
    // rebuild.
    if (type == ComplexDataUIUpdaterBase::EventType::DisplayIndex)
        return;

    sound.setSampleProperty (getPropertyId (kind), table.exportPoints(), true);
    // Each further edit restarts the 200 ms, so a drag of many events ends in one rebuild.
    startTimer (200);
}

void ModulatorSamplerSound::EnvelopeTable::timerCallback()
{
    // Stopping first makes the timer fire once for each run of edits.
    stopTimer();
    rebuildLookup();
}

void ModulatorSamplerSound::EnvelopeTable::rebuildLookup()
{
    // A table stored in the map is built with its sound, before the file has been looked for and opened for the preload.
    if (auto* first = sound.getSampleForMic (0); first != nullptr && first->getFileAccess().getLength() == 0)
        first->getFileAccess().refreshMissing();

    const auto fileLength = sound.getFileLength();

    // A file of fewer samples than one value still has two values, so that no index reads outside them.
    const auto numValues = std::max (2, fileLength / samplesPerValue + 1);

    auto start = (int) sound.getSampleProperty (SampleIds::SampleStart);
    const auto end = (int) sound.getSampleProperty (SampleIds::SampleEnd);

    // A start beyond the end collapses to an empty range at the end.
    if (end < start)
        start = end;

    std::vector<float> values ((size_t) numValues);
    table.fillExternalLookupTable (std::span (values.data(), values.size() - 1));
    // The curve fills all values but the last, which repeats its neighbour so that interpolation
    // towards the end stays level.
    values.back() = values[values.size() - 2];

    for (auto& value : values)
        value = convert (kind, value);

    {
        // Allocation and conversion are done before the lock is taken, and the swapped-out values
        // are freed after it is released, so readers are shut out only for the swap.
        const SpinReadWriteLock::ScopedWriteLock guard (lock);
        sampleRange = { start, std::max (start, end) };
        std::swap (lookup, values);
    }

    if (auto* shown = display.get())
        shown->setReader (sound.createReaderForMic (0));
}

float ModulatorSamplerSound::EnvelopeTable::getValueAt (double position) const noexcept
{
    // The audio thread must not wait for a rebuild. If the lock is taken, this block gets 1, which
    // leaves gain and pitch unchanged.
    const SpinReadWriteLock::ScopedTryReadLock guard (&lock);

    if (! guard || lookup.empty())
        return 1.0f;

    // The position counts from the sample start, but the lookup covers the whole file. Past the
    // loop start it is folded back: with a loop of 500 samples at 1000, 2200 becomes 1000 + 1200
    // mod 500 = 1200.
    auto p = position + sampleRange.getStart();

    if (auto* first = sound.getSampleForMic (0); first != nullptr && first->loops() && p > first->getLoopStart())
    {
        const auto loopLength = (double) first->getLoopLength();

        if (loopLength > 0.0)
            p = first->getLoopStart() + std::fmod (p - first->getLoopStart(), loopLength);
    }

    return getValue ((int) std::lround (p / samplesPerValue));
}

void ModulatorSamplerSound::EnvelopeTable::applyToBuffer (juce::AudioSampleBuffer& buffer, int startOffset) const
{
    switch (kind)
    {
        case Kind::Gain: return applyGainToBuffer (buffer, startOffset);
        case Kind::Pitch: return applyPitchToBuffer (buffer, startOffset);
        case Kind::LowPass: break;
    }

    const auto* sampler = sound.getSampler();
    const auto sampleRate = sampler != nullptr && sampler->getSampleRate() > 0.0 ? sampler->getSampleRate() : 44100.0;
    applyLowPassToBuffer (buffer, sampleRate);
}

void ModulatorSamplerSound::EnvelopeTable::applyLowPassToBuffer (juce::AudioSampleBuffer& buffer, double sampleRate) const
{
    // Unlike getValueAt(), the buffer methods wait for the lock, so a rebuild delays them but
    // never makes them skip the curve.
    const SpinReadWriteLock::ScopedReadLock guard (lock);

    if (lookup.empty())
        return;

    MultiChannelFilter<SimpleOnePoleSubType> filter;
    filter.setSampleRate (sampleRate);
    filter.setNumChannels (buffer.getNumChannels());
    filter.reset();

    const std::span channels (buffer.getArrayOfWritePointers(), (size_t) buffer.getNumChannels());

    for (int start = 0, chunk = 0; start < buffer.getNumSamples(); start += samplesPerValue, ++chunk)
    {
        // As in the voices: the filter has no cutoff of 0 Hz.
        filter.setFrequency (std::clamp ((double) getValue (chunk), 20.0, 20000.0));
        // The last chunk is cut to the samples that remain.
        filter.render ({ channels, start, std::min (samplesPerValue, buffer.getNumSamples() - start) });
    }
}

void ModulatorSamplerSound::EnvelopeTable::applyGainToBuffer (juce::AudioSampleBuffer& buffer, int startOffset) const
{
    const SpinReadWriteLock::ScopedReadLock guard (lock);

    if (lookup.empty())
        return;

    const auto first = startOffset / samplesPerValue;
    const auto numValues = (int) lookup.size();

    for (int block = 0; block < numValues - 1 && (block + 1) * samplesPerValue < buffer.getNumSamples(); ++block)
    {
        // Each block ramps to the value that the next one starts from, so the gain has no steps at
        // the borders.
        const auto from = getValue (first + block), to = getValue (first + block + 1);

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            if (from != to)
                buffer.applyGainRamp (channel, block * samplesPerValue, samplesPerValue, from, to);
            else if (from == 0.0f)
                buffer.clear (channel, block * samplesPerValue, samplesPerValue);
            else if (from != 1.0f)
                buffer.applyGain (channel, block * samplesPerValue, samplesPerValue, from);
        }
    }
}

// Resamples the buffer by linear interpolation and replaces it, so its length changes and callers
// must read the size again.
void ModulatorSamplerSound::EnvelopeTable::applyPitchToBuffer (juce::AudioSampleBuffer& buffer, int startOffset) const
{
    const SpinReadWriteLock::ScopedReadLock guard (lock);
    const auto length = buffer.getNumSamples();

    // An empty buffer has to leave here, as the index clamp below needs at least one sample.
    if (lookup.empty() || length == 0)
        return;

    const auto first = startOffset / samplesPerValue;
    std::vector<float> rates ((size_t) length);
    double outputLength = 0.0;

    for (int i = 0; i < length; ++i)
    {
        const auto index = first + i / samplesPerValue;
        const auto fraction = std::clamp ((float) i / samplesPerValue + (float) first - (float) index, 0.0f, 1.0f);
        // The floor keeps the reciprocal finite. A source sample read at rate r fills 1 / r output
        // samples: 1000 samples at 1.059 come to about 944.
        rates[(size_t) i] = std::max (1.0e-3f, juce::jmap (fraction, getValue (index), getValue (index + 1)));
        outputLength += 1.0 / rates[(size_t) i];
    }

    juce::AudioSampleBuffer result (buffer.getNumChannels(), (int) std::lround (outputLength));
    double position = 0.0;

    for (int i = 0; i < result.getNumSamples(); ++i)
    {
        // At the last sample both indices are the same, so nothing is read past the end.
        const auto lower = std::clamp ((int) position, 0, length - 1), upper = std::min (lower + 1, length - 1);
        const auto alpha = (float) (position - std::floor (position));

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            result.setSample (channel, i, juce::jmap (alpha, buffer.getSample (channel, lower), buffer.getSample (channel, upper)));

        position += i < length ? rates[(size_t) i] : 0.0;
    }

    buffer = std::move (result);
}
} // namespace vexa
