#pragma once

#include "dsp/stretch/timestretch_engine_base.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <mutex>

namespace vexa
{
/** Changes playback speed and pitch apart, through an engine chosen by its id, with an optional linear resampling stage
    after it. Without an engine it is disabled.

    process() is for the audio thread and never waits: while another thread changes the engine or prepares it, the call
    leaves its outputs as they are.
*/
class time_stretcher
{
public:
    /** Makes the engine for an id, or null if it does not know the id. */
    using EngineFactory = std::function<std::unique_ptr<timestretch_engine_base> (const juce::Identifier&)>;

    explicit time_stretcher (bool shouldBeEnabled);
    ~time_stretcher();

    /** Factories are asked in the order they came, the built-in one first. */
    void addEngineFactory (EngineFactory);

    /** An empty id is the default. An id that nobody knows keeps the engine there is, or makes the default one. */
    void setEnabled (bool shouldBeEnabled, const juce::Identifier& engineId = {});
    bool isEnabled() const noexcept { return engine != nullptr; }
    static juce::Identifier getDefaultEngineId();
    juce::Identifier getEngineId() const;

    /** Remembered while disabled. A change makes the engine anew: call it off the audio thread. */
    void prepare (int numChannels, double sampleRate);

    /** A ratio of 1 switches the stage off. The memory stays the caller's: two channels of size / 2 samples. */
    void setResampleStage (double ratio, float* memory, int size);

    void process (const float* const* inputs, int numInputSamples, float* const* outputs, int numOutputSamples);

    /** Feeds the engine's latency from the inputs, so that the output starts with them. Returns the samples used. */
    double prime (const float* const* inputs, double ratio);

    void reset();

    /** As reset(), for the audio thread: false, and nothing done, while another thread changes, prepares or primes it. */
    bool tryReset();

    // These take no lock: only while an engine exists.
    void setTransposeSemitones (double semitones, double tonalityLimit);
    void setTransposeFactor (double factor, double tonalityLimit);
    double getLatency (double ratio) const;

    /** The most input samples prime() feeds in one call of the engine. */
    static constexpr int primeChunkSize = 512;

private:
    std::vector<EngineFactory> factories;
    double resampleRatio = 1.0;
    juce::AudioBuffer<float> resampleBuffer;
    int numChannels = 0;
    double sampleRate = 0.0;
    std::mutex lock;
    std::unique_ptr<timestretch_engine_base> engine;
};
} // namespace vexa
