/*
 * Keeps one stretching engine behind a lock and passes audio through it, then optionally through a
 * linear resampler. Factories are searched in order to make the engine, which is configured with
 * the channel count and sample rate remembered from prepare(). On the audio path process() and
 * tryReset() only try the lock and give up at once, while setEnabled(), prepare(), prime() and
 * reset() wait for it. setResampleStage() takes no lock although process() reads what it sets, so
 * the two must not overlap.
 */
#include "dsp/stretch/time_stretcher.h"

#include "dsp/stretch/rubberband_stretcher.h"
#include "dsp/stretch/soundtouch_stretcher.h"

namespace vexa
{
time_stretcher::time_stretcher (bool shouldBeEnabled)
{
#if VEXA_HAS_RUBBERBAND
    factories.push_back (
        [] (const juce::Identifier& id) -> std::unique_ptr<timestretch_engine_base>
        {
            if (id == rubberband_stretcher::getStaticId())
                return std::make_unique<rubberband_stretcher> (2);

            return nullptr;
        });
#elif VEXA_HAS_SOUNDTOUCH
    // Where Rubber Band is not to be had, SoundTouch stands in for it under its id.
    factories.push_back (
        [] (const juce::Identifier& id) -> std::unique_ptr<timestretch_engine_base>
        {
            // The engine is given the requested id, so that getEngineId() matches it and
            // setEnabled() sees a repeated request as no change.
            if (id == getDefaultEngineId())
                return std::make_unique<soundtouch_stretcher> (id, 2);

            return nullptr;
        });
#endif

    // Comes after the factories are registered, since the engine is looked up among them here. No
    // channel count is known yet, so configuring is left to prepare().
    setEnabled (shouldBeEnabled, {});
}

time_stretcher::~time_stretcher() = default;

juce::Identifier time_stretcher::getDefaultEngineId() { return rubberband_stretcher::getStaticId(); }

juce::Identifier time_stretcher::getEngineId() const { return engine != nullptr ? engine->getEngineId() : juce::Identifier(); }

void time_stretcher::addEngineFactory (EngineFactory factory) { factories.push_back (std::move (factory)); }

void time_stretcher::setEnabled (bool shouldBeEnabled, const juce::Identifier& requestedId)
{
    const auto id = requestedId.isValid() ? requestedId : getDefaultEngineId();

    // Staying disabled returns here whatever the id; staying enabled does so only if the id
    // matches too.
    if (shouldBeEnabled == isEnabled() && (engine == nullptr || engine->getEngineId() == id))
        return;

    const std::scoped_lock guard (lock);

    if (! shouldBeEnabled)
    {
        engine.reset();
        return;
    }

    const auto create = [this] (const juce::Identifier& engineId) {
        // The first factory to return an engine wins, and the old engine is replaced only then, so
        // a failed search leaves it running.
        for (auto& factory : factories)
            if (auto newEngine = factory (engineId))
            {
                engine = std::move (newEngine);
                return true;
            }

        return false;
    };

    if (! create (id) && engine == nullptr && id != getDefaultEngineId())
        create (getDefaultEngineId());

    if (engine != nullptr)
    {
        if (numChannels > 0 && sampleRate != 0.0)
            engine->configure (numChannels, sampleRate);

        engine->reset();
    }
}

void time_stretcher::prepare (int newNumChannels, double newSampleRate)
{
    // Repeating the same format must not reach the reset below, which would drop the audio the
    // engine holds.
    if (newNumChannels == numChannels && newSampleRate == sampleRate)
        return;

    const std::scoped_lock guard (lock);
    numChannels = newNumChannels;
    sampleRate = newSampleRate;

    if (engine != nullptr && numChannels > 0 && sampleRate > 0.0)
    {
        engine->configure (numChannels, sampleRate);
        engine->reset();
    }
}

void time_stretcher::setResampleStage (double ratio, float* memory, int size)
{
    // New memory at the same ratio is taken too: the caller may have freed the old, as a larger block makes it do.
    const auto* current = resampleBuffer.getNumChannels() > 0 ? resampleBuffer.getReadPointer (0) : nullptr;

    if (ratio == resampleRatio && (ratio == 1.0 || (memory == current && size / 2 == resampleBuffer.getNumSamples())))
        return;

    resampleRatio = ratio;

    if (ratio != 1.0 && memory != nullptr)
    {
        // The memory is planar: with a size of 4096, the first channel takes samples 0 to 2047 and
        // the second starts at 2048.
        float* channels[2] { memory, memory + size / 2 };
        resampleBuffer.setDataToReferTo (channels, 2, size / 2);
    }
    else
    {
        // Lets go of the caller's memory; with no samples in the buffer, process() bypasses the
        // stage even if the ratio is not 1.
        resampleBuffer.setSize (2, 0);
    }
}

void time_stretcher::process (const float* const* inputs, int numInputSamples, float* const* outputs, int numOutputSamples)
{
    const std::unique_lock guard (lock, std::try_to_lock);

    if (! guard.owns_lock() || engine == nullptr)
        return;

    const auto resampling = resampleRatio != 1.0 && resampleBuffer.getNumSamples() > 0;

    // With the stage on, this count is what the engine makes before resampling, so it has to fit
    // the caller's memory.
    if (resampling)
        numOutputSamples = std::min (numOutputSamples, resampleBuffer.getNumSamples());

    engine->process (inputs, numInputSamples, resampling ? resampleBuffer.getArrayOfWritePointers() : outputs, numOutputSamples);

    if (! resampling || numOutputSamples <= 0)
        return;

    // 1000 engine samples at a ratio of 1.25 become 800. Below 1 the count grows, 512 at 0.5
    // becoming 1024, and the outputs need room for that.
    const auto numResampled = juce::roundToInt (numOutputSamples / resampleRatio);

    for (int channel = 0; channel < std::min (2, numChannels); ++channel)
    {
        const auto* source = resampleBuffer.getReadPointer (channel);
        double position = 0.0;

        for (int i = 0; i < numResampled; ++i, position += resampleRatio)
        {
            // Both indices are held at the last sample: with 4 samples at a ratio of 0.5, position
            // 3.5 would read sample 4, so sample 3 is repeated instead.
            const auto index = std::min ((int) position, numOutputSamples - 1);
            const auto next = std::min (index + 1, numOutputSamples - 1);
            const auto alpha = (float) (position - (double) (int) position);
            outputs[channel][i] = source[index] + alpha * (source[next] - source[index]);
        }
    }
}

// The inputs must hold at least the engine's latency in samples. That latency can depend on the
// transposition, which is therefore set first.
double time_stretcher::prime (const float* const* inputs, double ratio)
{
    const std::scoped_lock guard (lock);

    if (engine == nullptr || ratio <= 0.0)
        return 0.0;

    engine->reset();
    const auto numToFeed = juce::roundToInt (engine->getLatency (ratio));
    engine->setOutputEnabled (false);

    // The output of priming is thrown away; it is only there so that the engine sees the ratio.
    constexpr int maxOutput = primeChunkSize * 16;
    std::array<float, maxOutput> left {}, right {};
    float* scratch[2] { left.data(), right.data() };

    int used = 0;

    while (used < numToFeed)
    {
        const auto chunk = std::min (primeChunkSize, numToFeed - used);
        // A second channel only where one was prepared: before prepare() there are none, and inputs[-1] lies outside.
        const float* channels[2] { inputs[0] + used, inputs[numChannels > 1 ? 1 : 0] + used };
        // The ratio is input per output: 512 samples at 2 ask for 256. At 0.05 they would ask for
        // 10240, which is held to the 8192 that the scratch has room for.
        engine->process (channels, chunk, scratch, std::min (maxOutput, (int) (chunk / ratio)));
        used += chunk;

        if (used >= 3 * primeChunkSize)
            engine->setOutputEnabled (true);
    }

    // On whatever the latency: an engine fed fewer than three chunks would otherwise stay silent for good.
    engine->setOutputEnabled (true);
    return (double) used;
}

void time_stretcher::reset()
{
    const std::scoped_lock guard (lock);

    if (engine != nullptr)
        engine->reset();
}

bool time_stretcher::tryReset()
{
    const std::unique_lock guard (lock, std::try_to_lock);

    if (! guard.owns_lock())
        return false;

    if (engine != nullptr)
        engine->reset();

    return true;
}

void time_stretcher::setTransposeSemitones (double semitones, double tonalityLimit)
{
    if (engine != nullptr)
        engine->setTransposeSemitones (semitones, tonalityLimit);
}

// The factor is not stored here, so an engine made later does not take it over and has to be given
// it again.
void time_stretcher::setTransposeFactor (double factor, double tonalityLimit)
{
    if (engine != nullptr)
        engine->setTransposeFactor (factor, tonalityLimit);
}

double time_stretcher::getLatency (double ratio) const { return engine != nullptr ? engine->getLatency (ratio) : 0.0; }
} // namespace vexa
