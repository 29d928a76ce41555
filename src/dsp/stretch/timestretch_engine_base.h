#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>

namespace vexa
{
/** A time-stretch engine that a time_stretcher can hold. Called from one thread at a time. */
class timestretch_engine_base
{
public:
    virtual ~timestretch_engine_base() = default;

    /** The id that stored options choose the engine by. */
    virtual juce::Identifier getEngineId() const = 0;

    /** Consumes every input sample of each channel and writes every output sample. The ratio of the two counts is the
        stretch of this call.
    */
    virtual void process (const float* const* inputs, int numInputSamples, float* const* outputs, int numOutputSamples) = 0;

    /** Forgets all history. */
    virtual void reset() = 0;

    /** One or two channels, and a rate above 0; any other rate is taken for 44100 Hz. A change of either makes the engine
        anew and forgets all history; the same again changes nothing.
    */
    void configure (int channels, double newSampleRate)
    {
        channels = clampChannels (channels);
        newSampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;

        if (channels == numChannels && newSampleRate == sampleRate)
            return;

        numChannels = channels;
        sampleRate = newSampleRate;
        create();
        reset();
    }

    /** A tonality limit above 0 keeps the character of the sound while its pitch moves. */
    virtual void setTransposeSemitones (double semitones, double tonalityLimit) = 0;
    virtual void setTransposeFactor (double factor, double tonalityLimit) = 0;

    /** While off, process() consumes its input and leaves the outputs alone. */
    virtual void setOutputEnabled (bool) = 0;

    /** Input samples to feed, at this ratio of input to output, before the output lines up with the start of the input. */
    virtual double getLatency (double ratio) const = 0;

protected:
    /** For this many channels, held to one or two, at 44100 Hz. */
    explicit timestretch_engine_base (int channels = 2) : numChannels (clampChannels (channels)) {}

    /** Makes the engine anew for the channels and the rate that it is configured for. */
    virtual void create() = 0;

    int numChannels;
    double sampleRate = 44100.0;

private:
    static int clampChannels (int channels) noexcept { return std::clamp (channels, 1, 2); }
};
} // namespace vexa
