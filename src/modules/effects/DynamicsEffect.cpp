/*
 * Runs a stereo signal in place through gate, compressor and limiter, in that order, skipping the
 * stages that are off. The stages keep their own thresholds and times, while the on flags, meters
 * and make-up gains are atomics shared between the attribute methods and applyEffect(). A changed
 * setting recomputes the make-up gains, so the audio code just multiplies. Switching the limiter
 * leaves a mark that the next processed block takes and turns into a crossfade, to avoid a jump in
 * the signal.
 */
#include "modules/effects/DynamicsEffect.h"

#include "dsp/Signal.h"

namespace vexa
{
namespace
{
/** The order of the saved keys; the meters are not saved. */
constexpr int savedParameters[] {
    // Saving and restoring both go through this list, so a new parameter that is missing here
    // would be lost with the preset.
    DynamicsEffect::GateEnabled,     DynamicsEffect::GateThreshold,     DynamicsEffect::GateAttack,
    DynamicsEffect::GateRelease,     DynamicsEffect::CompressorEnabled, DynamicsEffect::CompressorThreshold,
    DynamicsEffect::CompressorRatio, DynamicsEffect::CompressorAttack,  DynamicsEffect::CompressorRelease,
    DynamicsEffect::LimiterEnabled,  DynamicsEffect::LimiterThreshold,  DynamicsEffect::LimiterAttack,
    DynamicsEffect::LimiterRelease,  DynamicsEffect::CompressorMakeup,  DynamicsEffect::LimiterMakeup,
};

/** The largest scratch block of the limiter's crossfade; longer blocks fade in pieces. */
constexpr int fadeChunk = 512;

/** Runs each sample pair through the processor, in double precision. The meter follows a rising gain at once and falls
    slowly.
*/
template <typename DynamicsProcessor>
void runStage (DynamicsProcessor& processor, std::atomic<float>& meter, float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        // Both channels go in together, because the processor changes them by reference in one
        // call and reports one gain for the pair.
        double l = left[i], r = right[i];
        processor.process (l, r);
        left[i] = (float) l;
        right[i] = (float) r;

        const auto gain = (float) processor.getGain();
        const float current = meter;
        // The fall is per sample and not per block, so it does not depend on the block size:
        // 0.9999 to the power of 10000 is about 0.37, which at 44100 Hz takes some 0.23 seconds.
        meter = gain > current ? gain : current * 0.9999f;
    }
}
} // namespace

DynamicsEffect::DynamicsEffect (MainController* controller, const juce::String& initialId) : MasterEffectProcessor (controller, initialId)
{
    finaliseModChains();
    // The names follow the order of the Parameters enum, the meters included; a name out of place
    // would label another parameter's value.
    addParameterIds ({ "GateEnabled", "GateThreshold", "GateAttack", "GateRelease", "GateReduction", "CompressorEnabled",
                       "CompressorThreshold", "CompressorRatio", "CompressorAttack", "CompressorRelease", "CompressorReduction",
                       "CompressorMakeup", "LimiterEnabled", "LimiterThreshold", "LimiterAttack", "LimiterRelease", "LimiterReduction",
                       "LimiterMakeup" });
}

float DynamicsEffect::getAttribute (int index) const
{
    const auto flag = [] (bool on) { return on ? 1.0f : 0.0f; };

    switch (index)
    {
        case GateEnabled: return flag (gateOn);
        case GateThreshold: return (float) gate.getThreshold();
        case GateAttack: return (float) gate.getAttack();
        case GateRelease: return (float) gate.getRelease();
        case GateReduction: return gateMeter;
        case CompressorEnabled: return flag (compressorOn);
        case CompressorThreshold: return (float) compressor.getThreshold();
        case CompressorRatio: return (float) compressor.getRatio();
        case CompressorAttack: return (float) compressor.getAttack();
        case CompressorRelease: return (float) compressor.getRelease();
        case CompressorReduction: return compressorMeter;
        case CompressorMakeup: return flag (compressorMakeUpOn);
        case LimiterEnabled: return flag (limiterOn);
        case LimiterThreshold: return (float) limiter.getThreshold();
        case LimiterAttack: return (float) limiter.getAttack();
        case LimiterRelease: return (float) limiter.getRelease();
        case LimiterReduction: return limiterMeter;
        case LimiterMakeup: return flag (limiterMakeUpOn);
        default: return 0.0f;
    }
}

float DynamicsEffect::getDefaultValue (int index) const
{
    switch (index)
    {
        case GateThreshold: return -100.0f;
        case GateAttack:
        case CompressorAttack:
        case LimiterAttack: return 10.0f;
        case GateRelease:
        case CompressorRelease:
        case LimiterRelease: return 40.0f;
        case CompressorRatio: return 1.0f;
        default: return 0.0f;
    }
}

void DynamicsEffect::setInternalAttribute (int index, float value)
{
    const auto on = value > 0.5f;

    switch (index)
    {
        case GateEnabled: gateOn = on; break;
        case GateThreshold: gate.setThreshold (value); break;
        case GateAttack: gate.setAttack (value); break;
        case GateRelease: gate.setRelease (value); break;
        case CompressorEnabled: compressorOn = on; break;
        case CompressorThreshold: compressor.setThreshold (value); break;
        case CompressorRatio: compressor.setRatio (value); break;
        case CompressorAttack: compressor.setAttack (value); break;
        case CompressorRelease: compressor.setRelease (value); break;
        case CompressorMakeup: compressorMakeUpOn = on; break;
        // exchange() stores the new state and returns the old one, so a fade is asked for when the
        // state differs and not when the same value is set again.
        case LimiterEnabled: limiterFadePending = on != limiterOn.exchange (on); break;
        case LimiterThreshold: limiter.setThreshold (value); break;
        case LimiterAttack: limiter.setAttack (value); break;
        case LimiterRelease: limiter.setRelease (value); break;
        case LimiterMakeup: limiterMakeUpOn = on; break;
        // The three meters end here too: they can be read as attributes but not set.
        default: return;
    }

    // Done after each setting, since the make-up depends on thresholds and the ratio as well as on
    // its own switch. This also makes the order of loading irrelevant when a preset is restored.
    updateMakeUpGains();
}

void DynamicsEffect::updateMakeUpGains() noexcept
{
    compressorMakeUp = compressorMakeUpOn ? limitedDecibelsToGain ((float) compressor.getMakeUpDecibels()) : 1.0f;
    // The make-up is the threshold with its sign turned: a limiter at -6 dB asks for +6 dB, about
    // twice the amplitude, which brings its ceiling back to 0 dB.
    limiterMakeUp = limiterMakeUpOn ? limitedDecibelsToGain ((float) -limiter.getThreshold()) : 1.0f;
}

void DynamicsEffect::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    MasterEffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);

    if (sampleRate <= 0.0)
        return;

    // The rate is set on all three before the resets, so that they start the new run from a fresh
    // state at the right rate.
    gate.setSampleRate (sampleRate);
    compressor.setSampleRate (sampleRate);
    limiter.setSampleRate (sampleRate);
    gate.reset();
    compressor.reset();
    limiter.reset();
}

void DynamicsEffect::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    // The stages work on pairs, so a mono buffer passes unchanged; channels beyond the second are
    // not touched either.
    if (buffer.getNumChannels() < 2 || getSampleRate() <= 0.0)
        return;

    // The flags are read once, so that a block no stage runs on keeps its "cleared" mark.
    const bool runGate = gateOn, runCompressor = compressorOn;
    // Taking the mark and clearing it in one step limits the fade to a single block. The two flags
    // are never both true, so the limiter does not run twice over the same samples.
    const bool fadeLimiter = limiterFadePending.exchange (false), runLimiterOnly = ! fadeLimiter && limiterOn;

    if (! runGate && ! runCompressor && ! fadeLimiter && ! runLimiterOnly)
        return;

    // getWritePointer() removes the buffer's "cleared" mark, which is why it is called after the
    // test above.
    auto* left = buffer.getWritePointer (0, startSample);
    auto* right = buffer.getWritePointer (1, startSample);

    if (runGate)
        runStage (gate, gateMeter, left, right, numSamples);

    if (runCompressor)
    {
        runStage (compressor, compressorMeter, left, right, numSamples);

        if (compressorMakeUpOn)
            for (auto* channel : { left, right })
                juce::FloatVectorOperations::multiply (channel, compressorMakeUp, numSamples);
    }

    if (runLimiterOnly)
        runLimiter (left, right, numSamples);

    if (! fadeLimiter)
        return;

    // Crossfades from the limited to the unlimited signal or back, over this block.
    const auto fadeToLimited = limiterOn.load();
    // On the stack, so that the audio thread allocates nothing; the fixed size is the reason for
    // working in pieces.
    float scratch[2][fadeChunk];

    for (int start = 0; start < numSamples; start += fadeChunk)
    {
        const auto length = std::min (fadeChunk, numSamples - start);
        // The piece's share of the whole fade. With 1024 samples, the first piece goes from 0 to
        // 0.5 and the second from 0.5 to 1; when the limiter is switched off, the limited share
        // runs from 1 to 0.5 and on to 0. An empty block does not enter the loop, so there is no
        // division by zero.
        const auto from = (float) start / (float) numSamples, to = (float) (start + length) / (float) numSamples;
        const auto limitedStart = fadeToLimited ? from : 1.0f - from, limitedEnd = fadeToLimited ? to : 1.0f - to;

        float* channels[] { left + start, right + start };

        // The dry part is set aside first, already faded, because runLimiter() overwrites the
        // channels. Its weight is 1 minus the limited share, so the two weights add up to 1 at
        // each sample.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                scratch[c][i] = channels[c][i] * (1.0f - (limitedStart + (limitedEnd - limitedStart) * (float) i / (float) length));

        runLimiter (channels[0], channels[1], length);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                channels[c][i] = channels[c][i] * (limitedStart + (limitedEnd - limitedStart) * (float) i / (float) length) + scratch[c][i];
    }
}

// Used by the plain path and by the crossfade. As the make-up belongs to the limited signal, it
// fades in and out with it instead of jumping.
void DynamicsEffect::runLimiter (float* left, float* right, int numSamples) noexcept
{
    runStage (limiter, limiterMeter, left, right, numSamples);

    if (limiterMakeUpOn)
        for (auto* channel : { left, right })
            juce::FloatVectorOperations::multiply (channel, limiterMakeUp, numSamples);
}

juce::ValueTree DynamicsEffect::exportAsValueTree() const
{
    auto tree = MasterEffectProcessor::exportAsValueTree();

    for (const auto index : savedParameters)
        saveAttribute (tree, index);

    return tree;
}

void DynamicsEffect::restoreFromValueTree (const juce::ValueTree& tree)
{
    MasterEffectProcessor::restoreFromValueTree (tree);

    for (const auto index : savedParameters)
        loadAttribute (tree, index);
}
} // namespace vexa
