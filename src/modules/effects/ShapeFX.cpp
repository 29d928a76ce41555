/*
 * Shapes a stereo signal in a fixed order: filters, gain and bias, limiter, shaper with optional
 * oversampling and bit reduction, DC filter, autogain, then the mix with a delayed dry copy.
 * Setters and table events derive the saturation, the autogain and the display curve ahead of
 * time, and raise flags that applyEffect takes up at its next block. The oversamplers and the
 * reduce ramp are shared between preparation and rendering under shaperLock.
 */
#include "modules/effects/ShapeFX.h"

#include "dsp/Signal.h"
#include "modules/effects/Shapers.h"

#include <mutex>

namespace vexa
{
namespace
{
constexpr auto family = shapers::Family::master;

/** Infinite, not-a-number and denormal values would spread through the smoothers. */
float finiteOrZero (float value) noexcept { return std::isnormal (value) ? value : 0.0f; }

/** 1 for none, 2 to 16 for a factor: one stage for each doubling. */
size_t getNumStages (int factor) noexcept { return (size_t) std::nearbyint (std::log2 ((double) factor)); }
} // namespace

ShapeFX::ShapeFX (MainController* controller, const juce::String& initialId)
    : MasterEffectProcessor (controller, initialId), LookupTableProcessor (controller, 1)
{
    finaliseModChains();

    if (auto* table = getLookupTable (0))
        table->getUpdater().addEventListener (this);

    gainSmoother.resetToValue (1.0f);
    autogainSmoother.resetToValue (1.0f);

    addParameterIds ({ "BiasLeft", "BiasRight", "HighPass", "LowPass", "Mode", "Oversampling", "Gain", "Reduce", "Autogain", "LimitInput",
                       "Drive", "Mix", "BypassFilters" });

    // Entry 0 has one stage and doubles the rate, entry 1 has two and makes it four times;
    // takeUpOversampling relies on this order.
    for (size_t stages = 1; stages <= oversamplers.size(); ++stages)
        oversamplers[stages - 1] = std::make_unique<Oversampler> (2, stages, Oversampler::filterHalfBandPolyphaseIIR, false, false);

    // The gain comes before the display, which copies the autogain found here.
    updateGain();
    updateMix();
    updateDisplay();
}

ShapeFX::~ShapeFX()
{
    if (auto* table = getLookupTable (0))
        table->getUpdater().removeEventListener (this);
}

//==============================================================================
float ShapeFX::getAttribute (int index) const
{
    const auto flag = [] (bool on) { return on ? 1.0f : 0.0f; };

    switch (index)
    {
        case BiasLeft: return biasLeft;
        case BiasRight: return biasRight;
        case HighPass: return highPass;
        case LowPass: return lowPass;
        case Mode: return (float) mode;
        case Oversampling: return (float) oversamplingFactor;
        case Gain: return juce::Decibels::gainToDecibels (gain.load(), -100.0f);
        case Reduce: return reduce;
        case Autogain: return flag (autogain);
        case LimitInput: return flag (limitInput);
        case Drive: return drive;
        case Mix: return mix;
        case BypassFilters: return flag (bypassFilters);
        default: return 0.0f;
    }
}

float ShapeFX::getDefaultValue (int index) const
{
    switch (index)
    {
        case HighPass: return 20.0f;
        case LowPass: return 20000.0f;
        case Mode:
        case Oversampling:
        case Autogain:
        case LimitInput:
        case Mix: return 1.0f;
        default: return 0.0f;
    }
}

void ShapeFX::setInternalAttribute (int index, float value)
{
    switch (index)
    {
        // An infinite offset would make every sample not a number.
        case BiasLeft:
        case BiasRight:
            if (! std::isfinite (value))
                return;

            (index == BiasLeft ? biasLeft : biasRight) = value;
            break;
        case HighPass:
            // Also turns a value that is not a number into 20, as the comparison inside max then
            // fails. The upper limit depends on the sample rate and is applied in updateFilters,
            // so the attribute reads back as it was set.
            highPass = std::max (20.0f, value);
            updateFilters();
            break;
        case LowPass:
            lowPass = std::max (20.0f, value);
            updateFilters();
            break;
        case Mode:
            mode = attributeToInt (value);
            updateGain();
            break;
        case Oversampling:
        {
            // A factor of 0, as a state without the key restores, would otherwise select nothing; one above 16 would make
            // the oversampled block, a factor of the host's, as large as a state or a script asked, and more stages than
            // are built.
            // The audio thread takes it up at its next block.
            oversamplingFactor = std::clamp (attributeToInt (value), 1, 16);
            break;
        }
        case Gain:
            gain = limitedDecibelsToGain (value);
            updateGain();
            break;
        case Reduce: reduce = value; break;
        case Autogain:
            autogain = value > 0.5f;
            updateGain();
            break;
        case LimitInput: limitInput = value > 0.5f; break;
        case Drive: drive = value; break;
        case Mix:
            // Beyond 0 to 1 the dry part is turned over or the shaped part is; infinite, either would be no number.
            if (! std::isfinite (value))
                return;

            mix = value;
            updateMix();
            break;
        case BypassFilters: bypassFilters = value > 0.5f; break;
        default: return;
    }

    // Reached only by accepted values; the rejected ones return above and leave the display alone.
    updateDisplay();
}

//==============================================================================
float ShapeFX::shape (float x) const noexcept
{
    // The cast is needed only to reach the table, which is read and not changed. Without a table
    // the shaper gets an empty span.
    auto* table = const_cast<ShapeFX*> (this)->getLookupTable (0);
    const shapers::Context context { table != nullptr ? std::span<const float> (table->getReadPointer(), 512) : std::span<const float>(),
                                     saturation };
    return shapers::shapeValue (family, mode, x, context);
}

// Has to run after each change of gain, mode, autogain or table, since the saturation and the
// compensation are derived from them.
void ShapeFX::updateGain()
{
    const float factor = gain;

    // In the saturation mode the gain sets the amount: 0 dB none, +60 dB nearly a hard clip. Below 0 dB there is none.
    if (mode == shapers::Saturate)
    {
        // +30 dB gives k = 0.495 and a saturation of 0.99 / 0.505, about 1.96; +60 dB gives k =
        // 0.99 and 198. This comes before the autogain, whose measurement calls shape and reads
        // the saturation.
        const auto k = std::clamp (juce::Decibels::gainToDecibels (factor, -100.0f) * 0.99f / 60.0f, 0.0f, 0.999f);
        saturation = 2.0f * k / (1.0f - k);
    }

    auto compensation = 1.0f;

    if (autogain)
    {
        auto sum = 0.0f;

        // Averages the curve over 128 inputs from 0 to the gain and takes the inverse of twice
        // that mean. A straight line at gain 1 sums to 64, and 64 * 0.015625 = 1 leaves the level
        // alone; at gain 2 the sum is 128 and the compensation 0.5. A curve that is zero
        // throughout would give infinity, which becomes 0.
        for (int i = 0; i < 128; ++i)
            sum += std::abs (shape ((float) i / 127.0f * factor));

        compensation = finiteOrZero (1.0f / (sum * 0.015625f));
    }

    autogainValue = compensation;
    // Raised after the value is stored, so that the block which takes the flag finds the new
    // compensation.
    gainChanged = true;
}

void ShapeFX::updateMix() noexcept { mixChanged = true; }

void ShapeFX::prepareOversamplers()
{
    // Keeps applyEffect out of the oversamplers while their buffers are set up anew.
    const std::scoped_lock guard (shaperLock);

    for (auto& each : oversamplers)
    {
        each->initProcessing ((size_t) std::max (1, getLargestBlockSize()));
        each->reset();
    }

    // The next block takes the factor up afresh.
    factorInUse = 0;
}

// Call with shaperLock held. Most of the work is skipped while the factor stays the same, which
// lets applyEffect call it for every block.
void ShapeFX::takeUpOversampling() noexcept
{
    const auto factor = oversamplingFactor.load();

    if (factor == factorInUse)
        return;

    factorInUse = factor;
    // A factor of 8 gives three stages and so entry 2; a factor of 1 gives none, and the shaper
    // runs at the host's rate.
    const auto stages = getNumStages (factor);
    oversampler = stages > 0 ? oversamplers[stages - 1].get() : nullptr;

    if (oversampler != nullptr)
        oversampler->reset();

    // The dry signal is delayed by the oversampler's latency, rounded to whole samples, so that
    // both parts line up in the mix.
    const auto latency = oversampler != nullptr ? (int) std::lround (oversampler->getLatencyInSamples()) : 0;

    for (auto& line : dryDelays)
        line.setDelayTimeSamples (latency);

    // The ramp advances once per oversampled sample, so its 40 ms grow with the factor: 1920 steps
    // at 48 kHz without oversampling, 7680 at four times. The jump ends a ramp that was counted at
    // the former rate.
    reduceRamp.setRampLength ((int) std::floor (factor * getSampleRate() * 0.04));
    reduceRamp.jumpTo (reduceRamp.getTarget());
}

void ShapeFX::updateFilters()
{
    const auto sampleRate = getSampleRate();

    // There is no rate before the first prepareToPlay, which calls this again once it has one.
    if (sampleRate <= 0.0)
        return;

    // Limited below half the rate, where the designs break down.
    const auto limit = [&] (float frequency) { return std::min ((double) frequency, 0.49 * sampleRate); };
    // At 32 kHz the limit is 15680 Hz, so the default low pass of 20000 Hz is set there instead.
    const auto low = juce::IIRCoefficients::makeLowPass (sampleRate, limit (lowPass));
    const auto high = juce::IIRCoefficients::makeHighPass (sampleRate, limit (highPass));

    for (auto& filter : lowPassFilters)
        filter.setCoefficients (low);

    for (auto& filter : highPassFilters)
        filter.setCoefficients (high);
}

// Draws the curve for inputs from -1 up to just below 1, times the gain: entry 0 is -1, entry 256
// is 0 and entry 511 about 0.996. Bias, filters and mix are left out of the picture.
void ShapeFX::updateDisplay()
{
    const float factor = gain;

    for (size_t i = 0; i < displayValues.size(); ++i)
        displayValues[i] = ((float) i / 512.0f * 2.0f - 1.0f) * factor;

    for (auto& value : displayValues)
        value = shape (value);

    displayNormalisation = autogainValue;
    triggerWaveformUpdate();
}

void ShapeFX::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var)
{
    // A moved display index leaves the curve as it was; other events may change it, so the
    // compensation is measured again before the display is drawn.
    if (type != ComplexDataUIUpdaterBase::EventType::DisplayIndex)
    {
        updateGain();
        updateDisplay();
    }
}

WaveformBroadcaster::WaveformTable ShapeFX::getWaveformTableValues (int) { return { displayValues, displayNormalisation }; }

//==============================================================================
void ShapeFX::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    MasterEffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);

    // Only grows, and its size is the longest block that applyEffect accepts.
    if (samplesPerBlock > dryBuffer.getNumSamples())
        dryBuffer.setSize (2, samplesPerBlock);

    for (auto* smoother : { &gainSmoother, &autogainSmoother })
    {
        smoother->prepareToPlay (sampleRate);
        smoother->setSmoothingTime (40.0f);
    }

    for (auto& ramp : wetRamps)
        ramp.setRampLength ((int) std::floor (sampleRate * 0.04));

    for (auto& ramp : dryRamps)
        ramp.setRampLength ((int) std::floor (sampleRate * 0.04));

    for (size_t c = 0; c < 2; ++c)
    {
        // Starts at the current mix, so playback does not open with a fade from an older one.
        wetRamps[c].jumpTo (mix);
        dryRamps[c].jumpTo (1.0f - mix);
        dryDelays[c].prepare (sampleRate);
    }

    prepareOversamplers();
    updateFilters();

    const auto dcBlock = juce::IIRCoefficients::makeHighPass (sampleRate, 30.0);

    for (auto* filters : { &highPassFilters, &lowPassFilters, &dcFilters })
        for (auto& filter : *filters)
            filter.reset();

    for (auto& filter : dcFilters)
        filter.setCoefficients (dcBlock);

    limiter.setSampleRate (sampleRate);
    limiter.setAttack (0.03);
    limiter.setRelease (100.0);
    limiter.setThreshold (-0.5);
    limiter.reset();
}

// Works in place at whatever rate the channels have, so the reduction also runs on the oversampled
// signal and its products are filtered on the way down.
void ShapeFX::shapeAndReduce (std::span<float* const> channels, int numSamples) noexcept
{
    auto* table = getLookupTable (0);
    shapers::shapeBlock (
        family, mode, channels, numSamples,
        { table != nullptr ? std::span<const float> (table->getReadPointer(), 512) : std::span<const float>(), saturation });

    const float r = reduce;

    if (r == 0.0f || channels.size() < 2)
        return;

    // The grid lies on the level that the signal will have after the autogain.
    const auto q = std::pow (2.0f, 16.0f - r);

    for (int i = 0; i < numSamples; ++i)
    {
        // Advanced before the test below, so the ramp also moves on through samples that are left
        // alone, and once for both channels.
        const auto a = reduceRamp.advance();

        // A grid too fine or too coarse for a float leaves the sample alone.
        if (a == 0.0f || ! std::isnormal (q))
            continue;

        for (size_t c = 0; c < 2; ++c)
            channels[c][i] = (std::ceil (a * channels[c][i] * q) / q - 0.5f / q) / a;
    }
}

void ShapeFX::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    // A block longer than the dry buffer, or one without two channels, passes unchanged.
    if (buffer.getNumChannels() < 2 || numSamples > dryBuffer.getNumSamples())
        return;

    if (mixChanged.exchange (false))
        for (size_t c = 0; c < 2; ++c)
        {
            wetRamps[c].setTarget (mix);
            dryRamps[c].setTarget (1.0f - mix);
        }

    float* channels[] { buffer.getWritePointer (0, startSample), buffer.getWritePointer (1, startSample) };
    float* dry[] { dryBuffer.getWritePointer (0), dryBuffer.getWritePointer (1) };

    // The dry copy is taken ahead of the filters, gain and bias, and already carries its share of
    // the mix when it enters the delay.
    for (size_t c = 0; c < 2; ++c)
    {
        juce::FloatVectorOperations::copy (dry[c], channels[c], numSamples);
        dryRamps[c].applyGain (std::span (&dry[c], 1), numSamples);
    }

    const auto filtersOn = ! bypassFilters;

    if (filtersOn)
        for (size_t c = 0; c < 2; ++c)
        {
            highPassFilters[c].processSamples (channels[c], numSamples);
            lowPassFilters[c].processSamples (channels[c], numSamples);
        }

    // The bias is added after the gain, so a change of gain does not scale the offset.
    const float gainTarget = finiteOrZero (gain), bias[] { biasLeft, biasRight };

    for (int i = 0; i < numSamples; ++i)
    {
        const auto g = gainSmoother.smoothValue (gainTarget);
        channels[0][i] = channels[0][i] * g + bias[0];
        channels[1][i] = channels[1][i] * g + bias[1];
    }

    if (limitInput)
        for (int i = 0; i < numSamples; ++i)
        {
            double left = channels[0][i], right = channels[1][i];
            limiter.process (left, right);
            channels[0][i] = (float) left;
            channels[1][i] = (float) right;
        }

    {
        // Held until the dry delay is done, so that the oversampler in use and the delay times
        // belong to the same factor throughout the block.
        const std::scoped_lock guard (shaperLock);

        // The reduce ramp shares the lock with the oversamplers, whose factor sets its length.
        takeUpOversampling();

        if (gainChanged.exchange (false))
            reduceRamp.setTarget (autogainValue);

        if (oversampler == nullptr)
        {
            shapeAndReduce (channels, numSamples);
        }
        else
        {
            // The block refers to the channels themselves, so processSamplesDown writes the result
            // back in place.
            juce::dsp::AudioBlock<float> block (channels, 2, (size_t) numSamples);
            auto up = oversampler->processSamplesUp (block);
            float* upChannels[] { up.getChannelPointer (0), up.getChannelPointer (1) };
            shapeAndReduce (upChannels, (int) up.getNumSamples());
            oversampler->processSamplesDown (block);

            if (oversampler->getLatencyInSamples() > 0.0f)
                for (size_t c = 0; c < 2; ++c)
                    dryDelays[c].processBlock ({ dry[c], (size_t) numSamples });
        }
    }

    // Takes out the offset that the bias and an uneven curve leave. It follows the same switch as
    // the other two filters, so bypassing them lets the offset through.
    if (filtersOn)
        for (size_t c = 0; c < 2; ++c)
            dcFilters[c].processSamples (channels[c], numSamples);

    if (autogain)
    {
        // Smoothed per sample at the host's rate; the reduce ramp heads for the same value, so the
        // grid follows the level.
        const float target = autogainValue;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto g = autogainSmoother.smoothValue (target);
            channels[0][i] *= g;
            channels[1][i] *= g;
        }
    }

    for (size_t c = 0; c < 2; ++c)
    {
        // The dry share is already in its copy, so a plain sum completes the mix: a mix of 0.25
        // adds 0.25 of the shaped signal to 0.75 of the dry one.
        wetRamps[c].applyGain (std::span (&channels[c], 1), numSamples);
        juce::FloatVectorOperations::add (channels[c], dry[c], numSamples);
    }
}

//==============================================================================
juce::ValueTree ShapeFX::exportAsValueTree() const
{
    auto tree = MasterEffectProcessor::exportAsValueTree();

    if (auto* table = const_cast<ShapeFX*> (this)->getLookupTable (0))
        tree.setProperty ("Curve", table->toBase64String(), nullptr);

    for (int i = 0; i < numParameters; ++i)
        saveAttribute (tree, i);

    return tree;
}

void ShapeFX::restoreFromValueTree (const juce::ValueTree& tree)
{
    MasterEffectProcessor::restoreFromValueTree (tree);

    // The curve goes first, so the setters below measure the autogain and draw the display from
    // the restored table. A state without the key keeps the present curve.
    if (auto* table = getLookupTable (0); table != nullptr && tree.hasProperty ("Curve"))
        table->fromBase64String (tree["Curve"].toString());

    for (int i = 0; i < BypassFilters; ++i)
        loadAttribute (tree, i);

    // Loaded apart from the loop because it passes a default for states that lack it.
    loadAttribute (tree, BypassFilters, getDefaultValue (BypassFilters));
}
} // namespace vexa
