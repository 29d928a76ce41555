#include "dsp/stretch/soundtouch_stretcher.h"

#if VEXA_HAS_SOUNDTOUCH
#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vexa
{
namespace
{
/** The library's window, search range and overlap, fixed rather than following the tempo, so that what it takes in
    before it gives a window is known at every ratio. They are the library's own choices at the original tempo. */
constexpr int windowMs = 73, seekMs = 18, overlapMs = 8;

/** The library refuses higher rates; it only turns the durations above into samples with it. */
constexpr double maxLibraryRate = 192000.0;

constexpr double minStep = 0.0625, maxStep = 16.0, minTempo = 1.0 / 1024.0;
static_assert (minStep == 1.0 / (1 << (soundtouch_stretcher::maxSemitones / 12)));

/** The most frames that one chunk of input becomes: the lowest transposition makes the most. The queue in front of the
    library holds a few of them; what does not fit is left out. */
constexpr int resampledRoom = (int) (soundtouch_stretcher::maxBlockSize / minStep) + 4, queueRoom = 4 * resampledRoom;

/** The most output that what the library holds may still make. Held input makes output at the tempo of the time it is
    used, so a tempo that falls far makes much of little: beyond this, what the library holds is let go. */
constexpr int mostPendingOutput = 4 * resampledRoom;

double factorOf (double semitones) { return std::pow (2.0, semitones / 12.0); }
} // namespace

soundtouch_stretcher::soundtouch_stretcher (juce::Identifier id, int channels)
    : timestretch_engine_base (channels), engineId (std::move (id))
{
    create();
}

soundtouch_stretcher::~soundtouch_stretcher() = default;

void soundtouch_stretcher::create()
{
    const auto libraryRate = std::min (sampleRate, maxLibraryRate);

    engine = std::make_unique<soundtouch::SoundTouch>();
    engine->setSampleRate ((unsigned int) libraryRate);
    engine->setChannels ((unsigned int) numChannels);
    engine->setSetting (SETTING_USE_AA_FILTER, 0);
    engine->setSetting (SETTING_USE_QUICKSEEK, 0);
    engine->setSetting (SETTING_SEQUENCE_MS, windowMs);
    engine->setSetting (SETTING_SEEKWINDOW_MS, seekMs);
    engine->setSetting (SETTING_OVERLAP_MS, overlapMs);

    // As the library reckons them.
    const auto rate = (int) libraryRate;
    overlapLength = std::max (16, rate * overlapMs / 1000);
    overlapLength -= overlapLength % 8;
    windowLength = std::max (2 * overlapLength, rate * windowMs / 1000);
    seekLength = rate * seekMs / 1000;

    queue.assign ((size_t) (numChannels * queueRoom), 0.0f);
    numQueued = 0;
    received.assign ((size_t) (numChannels * maxBlockSize), 0.0f);
    warmUp();
}

void soundtouch_stretcher::warmUp()
{
    // The library's queues grow to what they are asked to hold, and keep their size when they are cleared. Its input
    // holds the most at the fastest tempo, fed the longest chunks; its output at the slowest.
    for (size_t i = 0; i < queue.size(); ++i)
        queue[i] = 0.25f * (float) std::sin (0.03 * (double) (i / (size_t) numChannels));

    const auto feed = [this] (double feedTempo, int numChunks, bool drained)
    {
        engine->setTempo (feedTempo);

        for (int chunk = 0; chunk < numChunks; ++chunk)
        {
            engine->putSamples (queue.data(), (unsigned int) resampledRoom);

            while (drained && engine->receiveSamples (received.data(), (unsigned int) maxBlockSize) > 0)
            {
            }
        }

        while (engine->receiveSamples (received.data(), (unsigned int) maxBlockSize) > 0)
        {
        }
    };

    // Its output is left to pile up as far as what it holds may make at most.
    feed (maxTempo, getSamplesRequired (maxTempo) / resampledRoom + 3, true);
    feed (0.25, mostPendingOutput / resampledRoom + 2, false);
    engine->clear();
    engine->setTempo (tempo = 1.0);
    std::fill (queue.begin(), queue.end(), 0.0f);
}

void soundtouch_stretcher::reset()
{
    engine->clear();
    engine->setTempo (tempo = 1.0);
    numQueued = 0;
    position = 0.0;
    std::fill (std::begin (lastInput), std::end (lastInput), 0.0f);
}

void soundtouch_stretcher::setTransposeSemitones (double semitones, double tonalityLimit)
{
    setTransposeFactor (factorOf (semitones), tonalityLimit);
}

void soundtouch_stretcher::setTransposeFactor (double factor, double)
{
    step = std::isfinite (factor) ? std::clamp (factor, minStep, maxStep) : 1.0;

    if (std::abs (step - 1.0) < 1.0e-9)
        step = 1.0;
}

int soundtouch_stretcher::getSamplesRequired (double atTempo) const noexcept
{
    const auto skip = (int) (atTempo * (windowLength - overlapLength) + 0.5);
    return std::max (skip + overlapLength, windowLength) + seekLength;
}

double soundtouch_stretcher::getLatency (double ratio) const
{
    const auto atTempo = std::clamp (ratio > 0.0 ? ratio / step : 1.0, minTempo, maxTempo);
    return std::floor ((getSamplesRequired (atTempo) - 2) * step);
}

int soundtouch_stretcher::numResampledFor (int numInputSamples) const noexcept
{
    if (step == 1.0)
        return numInputSamples;

    // Positions position, + step, ... that lie before the last of the new samples.
    const auto span = (double) numInputSamples - position;
    return span > 0.0 ? (int) std::ceil (span / step) : 0;
}

int soundtouch_stretcher::resampleChunk (const float* const* inputs, int numInputSamples)
{
    // Position 0 is the last sample of the previous chunk, position i the sample i - 1 of this one.
    int written = 0;
    const auto room = queueRoom - numQueued;
    auto* frame = queue.data() + numQueued * numChannels;

    for (; position < (double) numInputSamples && written < room; position += step, ++written)
    {
        const auto index = (int) position;
        const auto alpha = (float) (position - (double) index);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto before = index == 0 ? lastInput[channel] : inputs[channel][index - 1];
            const auto after = inputs[channel][index];
            *frame++ = before + alpha * (after - before);
        }
    }

    // Beyond the room, the rest of the positions are left out with the input they lie in.
    position = std::max (0.0, position - (double) numInputSamples);

    for (int channel = 0; channel < numChannels; ++channel)
        lastInput[channel] = inputs[channel][numInputSamples - 1];

    numQueued += written;
    return written;
}

void soundtouch_stretcher::feed (int numFrames)
{
    engine->putSamples (queue.data(), (unsigned int) numFrames);
    numQueued -= numFrames;
    std::memmove (queue.data(), queue.data() + numFrames * numChannels, (size_t) (numQueued * numChannels) * sizeof (float));
}

int soundtouch_stretcher::receive (float* const* outputs, int start, int numSamples)
{
    const auto count = (int) engine->receiveSamples (received.data(), (unsigned int) std::min (numSamples, maxBlockSize));

    if (outputs != nullptr)
        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < count; ++i)
                outputs[channel][start + i] = received[(size_t) (i * numChannels + channel)];

    return count;
}

void soundtouch_stretcher::process (const float* const* inputs, int numInputSamples, float* const* outputs, int numOutputSamples)
{
    // A call without input or output keeps the tempo of the last.
    if (numInputSamples > 0 && numOutputSamples > 0)
        if (const auto numIn = numResampledFor (numInputSamples); numIn > 0)
        {
            tempo = std::clamp ((double) numIn / (double) numOutputSamples, minTempo, maxTempo);
            engine->setTempo (tempo);
        }
    const float* channels[2] {};

    for (int done = 0; done < numInputSamples;)
    {
        const auto chunk = std::min (maxBlockSize, numInputSamples - done);

        for (int channel = 0; channel < numChannels; ++channel)
            channels[channel] = inputs[channel] + done;

        resampleChunk (channels, chunk);
        done += chunk;
    }

    // Each window of the held input that is used makes a window of output.
    const auto held = (int) engine->numUnprocessedSamples() - windowLength - seekLength;

    if (held > 0 && (double) held / tempo > (double) mostPendingOutput)
        engine->clear();

    if (! outputEnabled)
    {
        if (numQueued > 0)
            feed (numQueued);

        while (receive (nullptr, 0, maxBlockSize) > 0)
        {
        }

        return;
    }

    // The library is given what it needs for the output, about one step of its window at a time, so that its output
    // never piles up; what is left waits for the next call.
    const auto piece = std::clamp ((int) std::ceil (tempo * (windowLength - overlapLength)), 1, maxBlockSize * 4);

    while ((int) engine->numSamples() < numOutputSamples && numQueued > 0)
        feed (std::min (piece, numQueued));

    int written = 0;

    while (written < numOutputSamples)
    {
        const auto count = receive (outputs, written, numOutputSamples - written);

        if (count <= 0)
            break;

        written += count;
    }

    // Until the library has filled its first window, the start of the output is silent.
    for (int channel = 0; channel < numChannels; ++channel)
        std::fill (outputs[channel] + written, outputs[channel] + numOutputSamples, 0.0f);
}
} // namespace vexa

#endif
