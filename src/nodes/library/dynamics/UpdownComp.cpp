/*
 * Compresses a signal by following its level, mapping that envelope through a curve with two
 * thresholds, and scaling one or two channels by the mapped level over the envelope. Levels and
 * thresholds are linear gains, so the ratios act on amplitude differences, not on decibels.
 * Setters only store values, which takeUpTargets moves into the ramps and the detector before a
 * block or frame is processed. The gain of the last frame becomes the modulation value, which
 * handleModulation hands out once.
 */
#include "nodes/library/dynamics/UpdownComp.h"

namespace nodalis::dynamics
{
namespace
{
// -20 dB gives 0.1. At -100 or below, and for NaN, which fails the comparison, the gain is exactly
// 0.
float thresholdGain (double decibels) noexcept { return decibels > -100.0 ? std::pow (10.0f, 0.05f * (float) decibels) : 0.0f; }
// NaN takes the lower bound. For ratios that bound is 0.2, which keeps their targets off zero, as
// Curve divides by them.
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

// The detector uses this gain unsmoothed as its instant attack limit, while the curve glides to
// it.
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
        detector.attackCoefficient = vexa::AttackReleaseState::coefficientFor (attackMs, sampleRate);
        detector.releaseCoefficient = vexa::AttackReleaseState::coefficientFor (releaseMs, sampleRate);
    }
}

void updown_comp::takeUpTargets() noexcept
{
    if (coefficientsChanged.exchange (false))
        updateCoefficients();

    // The flag is cleared before the targets are read, and setTarget raises it after writing, so a
    // target written during the loop is taken up at the next call at the latest.
    if (targetsChanged.exchange (false))
        for (size_t i = 0; i < ramps.size(); ++i)
            ramps[i].setTarget (targets[i]);

    detector.window = rms && ! window.empty() ? window.data() : nullptr;
    detector.instantAttackLimit = lowThresholdGain;
}

void updown_comp::prepare (const PrepareSpecs& specs)
{
    display_buffer_base::prepare (specs);

    for (auto& ramp : ramps)
        ramp.prepare (specs.sampleRate, 50.0);

    const auto windowSize = specs.sampleRate > 0.0 ? (size_t) std::max (1L, std::lrint (specs.sampleRate * 0.03)) : (size_t) 1;

    // Slots, position and sum must agree, so they are cleared together, or all kept when the
    // length is unchanged. At 48000 Hz the window has 1440 slots.
    if (window.size() != windowSize)
    {
        window.assign (windowSize, 0.0);
        detector.position = 0;
        detector.sum = 0.0;
    }

    // Resizing may have moved the slots, so the pointer is taken anew.
    detector.window = rms ? window.data() : nullptr;
    detector.windowSize = windowSize;
    detector.inverseWindowSize = 1.0 / (double) windowSize;
    sampleRate = specs.sampleRate;
    coefficientsChanged = false;
    updateCoefficients();
}

void updown_comp::reset() noexcept
{
    std::fill (window.begin(), window.end(), 0.0);
    detector.position = 0;
    detector.sum = 0.0;
    detector.envelope = 0.0;
    // Pending targets come first, or the ramps would jump to the old ones and glide to the new
    // ones later.
    takeUpTargets();

    for (auto& ramp : ramps)
        ramp.jumpTo (ramp.getTarget());
}

void updown_comp::getTransferCurve (std::span<float> levels) noexcept
{
    for (auto& level : levels)
        level = takeCurve<true>() (level);
}

bool updown_comp::isGliding() const noexcept
{
    return std::any_of (ramps.begin(), ramps.end(), [] (const auto& ramp) { return ramp.isRamping(); });
}

inline updown_comp::Curve::Curve (const std::array<float, numRamps>& values) noexcept
    : lowThreshold (values[LowThreshold]),
      lowRatio (values[LowRatio]),
      highThreshold (values[HighThreshold]),
      highRatio (values[HighRatio])
{
    // At most half the distance between the thresholds, so that the knees cannot overlap:
    // thresholds of 0.4 and 0.5 cut a knee of 0.15 to 0.05, so the low knee ends at 0.425 and the
    // high one starts at 0.475.
    const auto knee = std::min (values[Knee], (highThreshold - lowThreshold) * 0.5f);
    halfKnee = knee * 0.5f;
    twiceKnee = 2.0f * knee;
    lowKneeStart = lowThreshold - halfKnee;
    highKneeEnd = highThreshold + halfKnee;
}

inline float updown_comp::Curve::operator() (float l) const noexcept
{
    const auto d = l - lowThreshold;

    // A parabola that meets the unchanged level at the knee's upper end and the sloped line at its
    // lower end. The test passes only with halfKnee above 0, so twiceKnee is no zero divisor here.
    if (halfKnee > std::abs (d))
        return l - (d - halfKnee) * (d - halfKnee) * (1.0f / lowRatio - 1.0f) / twiceKnee;

    if (l < lowKneeStart)
    {
        // Below the knee, a threshold of 0.1 and a ratio of 2 raise 0.05 to 0.075. A ratio under 1
        // pushes levels down instead, and the floor stops them at 0.
        auto y = std::max (0.0f, d / lowRatio + lowThreshold);

        // Near silence the result blends back to the input, so that silence stays silent.
        if (constexpr auto r = 7.943282e-5f; l < r)
            y = (1.0f - l / r) * l + (l / r) * y;

        return y;
    }

    const auto e = l - highThreshold;

    if (halfKnee > std::abs (e))
        return l + (e + halfKnee) * (e + halfKnee) * (1.0f / highRatio - 1.0f) / twiceKnee;

    // Above the knee, a threshold of 0.5 and a ratio of 4 turn 0.9 into 0.6. The cap of 1 holds
    // even at a ratio of 1.
    if (l > highKneeEnd)
        return std::min (1.0f, e / highRatio + highThreshold);

    return l;
}

template <bool gliding>
inline updown_comp::Curve updown_comp::takeCurve() noexcept
{
    std::array<float, numRamps> values;

    for (size_t i = 0; i < numRamps; ++i)
        values[i] = gliding ? ramps[i].advance() : ramps[i].getCurrentValue();

    return Curve (values);
}

inline double updown_comp::Detector::follow (double level) noexcept
{
    if (window != nullptr)
    {
        const auto squared = level * level;
        // The oldest square leaves the running sum as the newest enters. The floor keeps rounding
        // errors from handing sqrt a negative number.
        sum = std::max (0.0, sum - window[position] + squared);
        window[position] = squared;

        if (++position == windowSize)
            position = 0;

        level = std::sqrt (sum * inverseWindowSize);
    }

    // A rise that stays below the low threshold skips the attack: with a limit of 0.1, a step from
    // 0.02 to 0.05 lands on 0.05 at once. A limit of 0 turns this off.
    if (level > envelope && level < instantAttackLimit)
        envelope = level;
    else
        envelope = level + (level > envelope ? attackCoefficient : releaseCoefficient) * (envelope - level);

    return envelope;
}

template <size_t numChannels, typename CurveSource, typename Channels>
float updown_comp::processChannels (Detector& detector, CurveSource&& curve, Channels&& channels) noexcept
{
    auto level = 0.0;

    for (size_t c = 0; c < numChannels; ++c)
        level = std::max (level, (double) std::abs (channels (c)));

    const auto envelope = detector.follow (level);
    const auto y = curve() ((float) envelope);
    // A zero envelope cannot be divided by, so it gives a gain of 0. An envelope of 0.05 mapped to
    // 0.075 gives 1.5, applied to both channels alike to keep their balance.
    const auto gain = envelope > 0.0 ? juce::jlimit (-24.0f, 24.0f, (float) (y / envelope)) : 0.0f;

    for (size_t c = 0; c < numChannels; ++c)
        channels (c) *= gain;

    return gain;
}

void updown_comp::setModulation (float gain) noexcept
{
    changed = true;
    modulationValue = juce::jlimit (0.0f, 1.0f, gain);
}

template <size_t numChannels, bool gliding>
void updown_comp::processBlock (const ProcessDataDyn& block) noexcept
{
    // An empty block would otherwise publish the initial gain of 0 as modulation.
    if (block.numSamples <= 0)
        return;

    std::array<float*, numChannels> channels;
    std::copy_n (block.channels.begin(), numChannels, channels.begin());

    // Without a glide the curve stands still through the block.
    [[maybe_unused]] const auto standing = takeCurve<false>();
    // The copy points to the same window slots, so its position and sum must be written back after
    // the loop to stay in step with them.
    auto local = detector;
    auto gain = 0.0f;

    for (int i = 0; i < block.numSamples; ++i)
    {
        const auto sample = [&] (size_t c) -> float& { return channels[c][i]; };

        if constexpr (gliding)
            gain = processChannels<numChannels> (local, [this] { return takeCurve<true>(); }, sample);
        else
            gain = processChannels<numChannels> (local, [&standing]() -> const Curve& { return standing; }, sample);
    }

    detector = local;
    setModulation (gain);
}

void updown_comp::process (const ProcessDataDyn& block) noexcept
{
    takeUpTargets();
    // Targets are taken up before this test and not again until the next block, so one choice of
    // variant holds for the whole block.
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
    const auto curve = [this] { return takeCurve<true>(); };

    if (frame.size() == 1)
        setModulation (processChannels<1> (detector, curve, channel));
    else if (frame.size() > 1)
        setModulation (processChannels<2> (detector, curve, channel));
}

// Reading clears the flag, so after several frames only the last gain is reported, and only once.
bool updown_comp::handleModulation (double& value) noexcept
{
    if (! std::exchange (changed, false))
        return false;

    value = modulationValue;
    return true;
}
} // namespace nodalis::dynamics
