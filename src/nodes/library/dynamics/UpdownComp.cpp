#include "nodes/library/dynamics/UpdownComp.h"

namespace nodalis::dynamics
{
namespace
{
float thresholdGain (double decibels) noexcept { return decibels > -100.0 ? std::pow (10.0f, 0.05f * (float) decibels) : 0.0f; }
float limited (double value, double low, double high) noexcept { return (float) juce::jlimit (low, high, std::isnan (value) ? low : value); }
} // namespace

void updown_comp::createParameters (NodeParameterDataList& list)
{
    using Node = updown_comp;

    list.add<&Node::setLowThreshold> (this, { .name = "LowThreshold", .min = -100, .max = 0, .centre = -18, .defaultValue = -100 });
    list.add<&Node::setLowRatio> (this, { .name = "LowRatio", .min = 0.2, .max = 100, .centre = 1, .defaultValue = 1 });
    list.add<&Node::setHighThreshold> (this, { .name = "HighThreshold", .min = -100, .max = 0, .centre = -6 });
    list.add<&Node::setHighRatio> (this, { .name = "HighRatio", .min = 0.2, .max = 100, .centre = 1, .defaultValue = 1 });
    list.add<&Node::setKnee> (this, { .name = "Knee", .max = 0.3, .centre = 0.15, .defaultValue = 0.15 });
    list.add<&Node::setAttack> (this, { .name = "Attack", .max = 1000, .centre = 50, .defaultValue = 50 });
    list.add<&Node::setRelease> (this, { .name = "Release", .max = 1000, .centre = 50, .defaultValue = 50 });
    list.add<&Node::setRMS> (this, { .name = "RMS", .step = 1, .defaultValue = 1, .valueNames = { "Off", "On" } });
}

void updown_comp::setTarget (Ramp ramp, float value) noexcept
{
    targets[(size_t) ramp] = value;
    targetsChanged = true;
}

void updown_comp::setLowThreshold (double decibels) noexcept
{
    const auto gain = thresholdGain (decibels);
    lowThresholdGain = gain;
    setTarget (LowThreshold, gain);
}

void updown_comp::setLowRatio (double ratio) noexcept { setTarget (LowRatio, limited (ratio, 0.2, 100.0)); }
void updown_comp::setHighThreshold (double decibels) noexcept { setTarget (HighThreshold, thresholdGain (decibels)); }
void updown_comp::setHighRatio (double ratio) noexcept { setTarget (HighRatio, limited (ratio, 0.2, 100.0)); }
void updown_comp::setKnee (double width) noexcept { setTarget (Knee, limited (width, 0.0, 0.5)); }

void updown_comp::setAttack (double milliseconds) noexcept
{
    attackMs = milliseconds;
    coefficientsChanged = true;
}

void updown_comp::setRelease (double milliseconds) noexcept
{
    releaseMs = milliseconds;
    coefficientsChanged = true;
}

void updown_comp::updateCoefficients() noexcept
{
    if (sampleRate > 0.0)
    {
        attackCoefficient = vexa::AttackReleaseState::coefficientFor (attackMs, sampleRate);
        releaseCoefficient = vexa::AttackReleaseState::coefficientFor (releaseMs, sampleRate);
    }
}

void updown_comp::takeUpTargets() noexcept
{
    if (coefficientsChanged.exchange (false))
        updateCoefficients();

    if (targetsChanged.exchange (false))
        for (size_t i = 0; i < ramps.size(); ++i)
            ramps[i].setTarget (targets[i]);

    rmsInBlock = rms;
    lowThresholdInBlock = lowThresholdGain;
}

void updown_comp::prepare (const PrepareSpecs& specs)
{
    display_buffer_base::prepare (specs);

    for (auto& ramp : ramps)
        ramp.prepare (specs.sampleRate, 50.0);

    const auto windowSize = specs.sampleRate > 0.0 ? (size_t) std::max (1L, std::lrint (specs.sampleRate * 0.03)) : (size_t) 1;

    if (window.size() != windowSize)
    {
        window.assign (windowSize, 0.0);
        windowPosition = 0;
        windowSum = 0.0;
    }

    inverseWindowSize = 1.0 / (double) windowSize;
    sampleRate = specs.sampleRate;
    coefficientsChanged = false;
    updateCoefficients();
}

void updown_comp::reset() noexcept
{
    std::fill (window.begin(), window.end(), 0.0);
    windowPosition = 0;
    windowSum = 0.0;
    envelope = 0.0;
    takeUpTargets();

    for (auto& ramp : ramps)
        ramp.jumpTo (ramp.getTarget());
}

float updown_comp::computeGain (float l) noexcept { return gainFor<true> (l); }

bool updown_comp::isGliding() const noexcept
{
    return std::any_of (ramps.begin(), ramps.end(), [] (const auto& ramp) { return ramp.isRamping(); });
}

template <bool gliding>
float updown_comp::gainFor (float l) noexcept
{
    const auto valueOf = [this] (Ramp ramp) { return gliding ? ramps[(size_t) ramp].advance() : ramps[(size_t) ramp].getCurrentValue(); };
    const auto lt = valueOf (LowThreshold), lr = valueOf (LowRatio), ht = valueOf (HighThreshold), hr = valueOf (HighRatio),
               kn = valueOf (Knee);

    const auto w = std::min (kn, (ht - lt) * 0.5f), h = w * 0.5f;
    const auto d = l - lt;

    if (h > std::abs (d))
        return l - (d - h) * (d - h) * (1.0f / lr - 1.0f) / (2.0f * w);

    if (l < lt - h)
    {
        auto y = std::max (0.0f, d / lr + lt);

        // Near silence the result blends back to the input, so that silence stays silent.
        if (constexpr auto r = 7.943282e-5f; l < r)
            y = (1.0f - l / r) * l + (l / r) * y;

        return y;
    }

    const auto e = l - ht;

    if (h > std::abs (e))
        return l + (e + h) * (e + h) * (1.0f / hr - 1.0f) / (2.0f * w);

    if (l > ht + h)
        return std::min (1.0f, e / hr + ht);

    return l;
}

template <size_t numChannels, bool gliding, typename Channels>
void updown_comp::processChannels (Channels&& channels) noexcept
{
    auto level = 0.0;

    for (size_t c = 0; c < numChannels; ++c)
        level = std::max (level, (double) std::abs (channels (c)));

    if (rmsInBlock && ! window.empty())
    {
        const auto squared = level * level;
        windowSum = std::max (0.0, windowSum - window[windowPosition] + squared);
        window[windowPosition] = squared;
        windowPosition = (windowPosition + 1) % window.size();
        level = std::sqrt (windowSum * inverseWindowSize);
    }

    if (level > envelope && level < lowThresholdInBlock)
        envelope = level;
    else
        envelope = level + (level > envelope ? attackCoefficient : releaseCoefficient) * (envelope - level);

    const auto y = gainFor<gliding> ((float) envelope);
    const auto gain = envelope > 0.0 ? juce::jlimit (-24.0f, 24.0f, (float) (y / envelope)) : 0.0f;

    changed = true;
    modulationValue = juce::jlimit (0.0f, 1.0f, gain);

    for (size_t c = 0; c < numChannels; ++c)
        channels (c) *= gain;
}

template <size_t numChannels, bool gliding>
void updown_comp::processBlock (const ProcessDataDyn& block) noexcept
{
    for (int i = 0; i < block.numSamples; ++i)
        processChannels<numChannels, gliding> ([&] (size_t c) -> float& { return block.channels[c][i]; });
}

void updown_comp::process (const ProcessDataDyn& block) noexcept
{
    takeUpTargets();
    const auto gliding = isGliding();

    if (block.getNumChannels() == 1)
        gliding ? processBlock<1, true> (block) : processBlock<1, false> (block);
    else if (block.getNumChannels() > 1)
        gliding ? processBlock<2, true> (block) : processBlock<2, false> (block);

    writeDisplayValue (modulationValue, block.numSamples);
}

void updown_comp::processFrame (Frame frame) noexcept
{
    takeUpTargets();
    const auto channel = [&] (size_t c) -> float& { return frame[c]; };

    if (frame.size() == 1)
        processChannels<1, true> (channel);
    else if (frame.size() > 1)
        processChannels<2, true> (channel);
}

bool updown_comp::handleModulation (double& value) noexcept
{
    if (! std::exchange (changed, false))
        return false;

    value = modulationValue;
    return true;
}
} // namespace nodalis::dynamics
