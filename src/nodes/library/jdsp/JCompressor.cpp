/*
 * Follows the peak level of each channel and turns down what exceeds the threshold. The setters
 * store values and raise a flag, and update turns them into detector times and ready-made factors
 * before a block or frame. processSample works from these and leaves its gain in lastGain, from
 * which handleModulation reports the reduction.
 */
#include "nodes/library/jdsp/JCompressor.h"

namespace nodalis::jdsp
{
void jcompressor::createParameters (NodeParameterDataList& list)
{
    // The spelling is what stored networks hold.
    list.add<&jcompressor::setThreshold> (this, { .name = "Treshold", .min = -100, .max = 0, .centre = -12 });
    list.add<&jcompressor::setRatio> (this, { .name = "Ratio", .min = 1, .max = 32, .centre = 8, .defaultValue = 1 });
    list.add<&jcompressor::setAttack> (this, { .name = "Attack", .max = 300, .centre = 50, .defaultValue = 1 });
    list.add<&jcompressor::setRelease> (this, { .name = "Release", .max = 300, .centre = 10, .defaultValue = 100 });
}

void jcompressor::change (std::atomic<double>& target, double value) noexcept
{
    // A NaN is dropped, so the previous value stays in force.
    if (! std::isnan (value))
    {
        target = value;
        changed = true;
    }
}

void jcompressor::update() noexcept
{
    if (! changed.exchange (false))
        return;

    auto& detector = objects.get();
    detector.setLevelCalculationType (juce::dsp::BallisticsFilterLevelCalculationType::peak);
    detector.setAttackTime ((float) attackMs.load());
    detector.setReleaseTime ((float) releaseMs.load());

    // The floor of -200 dB keeps the parameter's lowest threshold, -100 dB, at a gain of 0.00001.
    // With the default floor it would be 0 and its inverse infinite.
    threshold = juce::Decibels::decibelsToGain ((float) thresholdDecibels.load(), -200.0f);
    thresholdInverse = 1.0f / threshold;
    ratioInverse = (float) (1.0 / ratio);
}

void jcompressor::prepare (const PrepareSpecs& specs)
{
    jwrapper::prepare (specs);
    display_buffer_base::prepare (specs);
    changed = true;
    update();
    objects.get().reset();
}

float jcompressor::processSample (int channel, float x) noexcept
{
    const auto envelope = objects.get().processSample (channel, x);
    // With a threshold of -12 dB, a ratio of 4 and a level of 0 dB, 3.98 to the power of -0.75 is
    // 0.355, or -9 dB. A ratio of 1 gives the power 0 and so a gain of 1.
    const auto gain = envelope < threshold ? 1.0f : std::pow (envelope * thresholdInverse, ratioInverse - 1.0f);
    lastGain = gain;
    return gain * x;
}

void jcompressor::process (const ProcessDataDyn& block) noexcept
{
    update();

    for (int c = 0; c < std::min (block.getNumChannels(), preparedChannels); ++c)
        for (auto& sample : block[c])
            sample = processSample (c, sample);
}

void jcompressor::processFrame (Frame frame) noexcept
{
    update();

    for (int c = 0; c < std::min ((int) frame.size(), preparedChannels); ++c)
        frame[(size_t) c] = processSample (c, frame[(size_t) c]);
}

bool jcompressor::handleModulation (double& value) noexcept
{
    // lastGain comes from the last channel processed; a gain of 0.355 there reads as 0.645.
    value = juce::jlimit (0.0, 1.0, 1.0 - (double) lastGain.load());
    writeDisplayValue (value, std::max (1, getLastSpecs().blockSize));
    return true;
}
} // namespace nodalis::jdsp
