#pragma once

#include "dsp/stretch/timestretch_engine_base.h"

#include <memory>
#include <vector>

#if __has_include(<soundtouch/SoundTouch.h>)
#define VEXA_HAS_SOUNDTOUCH 1
#else
#define VEXA_HAS_SOUNDTOUCH 0
#endif

namespace soundtouch
{
class SoundTouch;
}

namespace vexa
{
/** The time-stretch engine where Rubber Band is not to be had (the Windows build): the SoundTouch library, which stretches
    in the time domain by overlapping windows of the signal at the best match. There it answers to the default engine's
    id, which is what stored options name it by.

    It moves the pitch by a linear resampler in front of the library, so that the library only ever changes the tempo:
    a change of its own rate designs a new filter, which allocates. Nothing allocates once configure() has run, whatever
    the ratios and transpositions within their ranges. The character of the sound is not kept while its pitch moves:
    the tonality limit is not heard.
*/
class soundtouch_stretcher final : public timestretch_engine_base
{
public:
    static constexpr int maxBlockSize = 1024;

    /** The widest transposition; beyond it the transposition is held at the limit. */
    static constexpr int maxSemitones = 48;

    /** The fastest tempo the library is given, in resampled input samples per output sample. Input that comes faster
        waits in a queue of a few blocks, and what does not fit in it is left out. */
    static constexpr double maxTempo = 32.0;

    explicit soundtouch_stretcher (juce::Identifier id = getStaticId(), int numChannels = 2);
    ~soundtouch_stretcher() override;

    static juce::Identifier getStaticId() { return "soundtouch"; }

    juce::Identifier getEngineId() const override { return engineId; }
    void process (const float* const* inputs, int numInputSamples, float* const* outputs, int numOutputSamples) override;
    void reset() override;
    void setTransposeSemitones (double semitones, double tonalityLimit) override;
    void setTransposeFactor (double factor, double tonalityLimit) override;
    void setOutputEnabled (bool shouldBeEnabled) override { outputEnabled = shouldBeEnabled; }

    /** What the library takes in before it gives its first window, less a little: fed this much, the output that follows
        starts with the first of it. */
    double getLatency (double ratio) const override;

private:
    void create() override;

    /** Gives the library's buffers the largest sizes they meet at the limits, so that none of them grows later. */
    void warmUp();

    /** Resamples one chunk by the transposition onto the end of the queue; returns the frames written. */
    int resampleChunk (const float* const* inputs, int numInputSamples);

    /** Hands the library the first frames of the queue. */
    void feed (int numFrames);

    /** Frames the resampler makes of this many input samples. */
    int numResampledFor (int numInputSamples) const noexcept;

    /** Input samples that the library asks for before it can give a window, at a tempo. */
    int getSamplesRequired (double atTempo) const noexcept;

    /** Takes what the library has, up to the count, into the outputs from the given sample on; returns the count taken. */
    int receive (float* const* outputs, int start, int numSamples);

    const juce::Identifier engineId;
    std::unique_ptr<soundtouch::SoundTouch> engine;
    bool outputEnabled = true;

    /** Input samples per resampled frame, the position of the next frame after the last input sample, and that sample;
        and resampled frames per output sample. */
    double step = 1.0, position = 0.0, tempo = 1.0;
    float lastInput[2] {};

    /** The window, the search range and the overlap of the library, in samples. */
    int windowLength = 0, seekLength = 0, overlapLength = 0;

    /** Resampled input that the library has not been given yet, and received output, both interleaved. */
    std::vector<float> queue, received;
    int numQueued = 0;
};
} // namespace vexa
