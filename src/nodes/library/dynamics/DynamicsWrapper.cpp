/*
 * Runs a gate, compressor or limiter over one, two or four channels and reports how far it turns
 * the level down. For a frame, the channel count and the sidechain mode choose the audio and the
 * key, the processor works on them in double precision, and its gain is read afterwards. A
 * ModulationTrack gathers these readings over a block, writes them to the display in runs and
 * publishes the last one, which handleModulation hands out once per change.
 */
#include "nodes/library/dynamics/DynamicsWrapper.h"

namespace nodalis::dynamics
{
template <typename Processor>
void dynamics_wrapper<Processor>::createParameters (NodeParameterDataList& list)
{
    using Node = dynamics_wrapper;

    // The spelling is what stored networks hold.
    list.add<&Node::setThreshold> (this, { .name = "Threshhold", .min = -100, .max = 0, .step = 0.1, .centre = -12 });
    list.add<&Node::setAttack> (this, { .name = "Attack", .max = 250, .step = 0.1, .centre = 50, .defaultValue = 50 });
    list.add<&Node::setRelease> (this, { .name = "Release", .max = 250, .step = 0.1, .centre = 50, .defaultValue = 50 });
    list.add<&Node::setRatio> (this, { .name = "Ratio", .min = 1, .max = 32, .step = 0.1, .centre = 4, .defaultValue = 1 });
    list.add<&Node::setSidechain> (this, { .name = "Sidechain", .max = 2, .step = 1, .valueNames = { "Disabled", "Original", "Sidechain" } });
}

// The gate and the limiter accept the parameter and ignore it. For the compressor 0 and NaN become
// 1, so neither reaches it.
template <typename Processor>
void dynamics_wrapper<Processor>::setRatio (double value) noexcept
{
    // The compressor takes the ratio itself, and counts one below 1 as 1.
    if constexpr (std::is_same_v<Processor, vexa::Compressor>)
        processor.setRatio (value == 0.0 || std::isnan (value) ? 1.0 : value);
}

template <typename Processor>
void dynamics_wrapper<Processor>::prepare (const PrepareSpecs& specs)
{
    display_buffer_base::prepare (specs);
    // A rate of 0 or less falls back to 44100, so the processor does not get a rate it cannot
    // divide by.
    processor.setSampleRate (specs.sampleRate > 0.0 ? specs.sampleRate : 44100.0);
}

template <typename Processor>
void dynamics_wrapper<Processor>::processSample (float& left, float* right, double key) noexcept
{
    // Without a right channel the processor gets the left sample twice, and its second result is
    // dropped.
    double l = left, r = right != nullptr ? *right : left;
    processor.process (l, r, key);
    left = (float) l;

    if (right != nullptr)
        *right = (float) r;
}

template <typename Processor>
void dynamics_wrapper<Processor>::processFrameOf (float* const* x, int i, int numChannels, SidechainMode m) noexcept
{
    const auto magnitude = [] (float sample) { return (double) std::abs (sample); };

    // A single channel has no room for a key signal, so the sidechain mode feeds a key of 0.
    if (numChannels == 1)
        processSample (x[0][i], nullptr, m == SidechainMode::Sidechain ? 0.0 : magnitude (x[0][i]));
    else if (numChannels == 2)
    {
        if (m == SidechainMode::Disabled)
            processSample (x[0][i], &x[1][i], vexa::DynamicsBase::keyOf (x[0][i], x[1][i]));
        else
            processSample (x[0][i], nullptr, m == SidechainMode::Original ? magnitude (x[0][i]) : magnitude (x[1][i]));
    }
    else if (m == SidechainMode::Disabled)
        processSample (x[0][i], nullptr, magnitude (x[0][i]));
    else
        processSample (x[0][i], &x[1][i], m == SidechainMode::Original ? vexa::DynamicsBase::keyOf (x[0][i], x[1][i])
                                                                         : vexa::DynamicsBase::keyOf (x[2][i], x[3][i]));
}

template <typename Processor>
void dynamics_wrapper<Processor>::process (const ProcessDataDyn& block) noexcept
{
    const auto numChannels = block.getNumChannels();

    // Nothing is processed, and the display goes on showing the last value.
    if (! (numChannels == 1 || numChannels == 2 || numChannels == 4))
        return updateModulation (block.numSamples);

    // Read once, so that a mode change does not split a block.
    const auto m = (SidechainMode) mode.load();
    auto* const* x = block.channels.data();
    // Starts from the published value, so a block that stays at that value reports no change.
    ModulationTrack track { modulationValue.load() };

    for (int i = 0; i < block.numSamples; ++i)
    {
        processFrameOf (x, i, numChannels, m);
        track.add (getDucking(), *this);
    }

    track.finish (*this);
}

template <typename Processor>
void dynamics_wrapper<Processor>::processFrame (Frame frame) noexcept
{
    const auto numChannels = (int) frame.size();

    if (numChannels == 1 || numChannels == 2 || numChannels == 4)
    {
        std::array<float*, 4> x {};

        for (int c = 0; c < numChannels; ++c)
            x[(size_t) c] = &frame[(size_t) c];

        processFrameOf (x.data(), 0, numChannels, (SidechainMode) mode.load());
    }

    updateModulation (1);
}

template <typename Processor>
float dynamics_wrapper<Processor>::getDucking() const noexcept
{
    // A gain of 0.25 gives 0.75; a gain of 1 or more gives 0.
    return (float) juce::jlimit (0.0, 1.0, 1.0 - processor.getGain());
}

template <typename Processor>
void dynamics_wrapper<Processor>::ModulationTrack::add (float value, dynamics_wrapper& node) noexcept
{
    if (value != last || std::isnan (value) || std::isnan (last))
        hasChanged = true;

    // Frames of the same value go into the display as one run.
    if (runLength > 0 && (value != last || std::isnan (value)))
    {
        node.writeDisplayValue (last, runLength);
        runLength = 0;
    }

    last = value;
    ++runLength;
}

template <typename Processor>
void dynamics_wrapper<Processor>::ModulationTrack::finish (dynamics_wrapper& node) noexcept
{
    if (runLength > 0)
        node.writeDisplayValue (last, runLength);

    if (hasChanged)
    {
        // The value goes in before the flag, as handleModulation clears the flag first and reads
        // the value after it.
        node.modulationValue = last;
        node.changed = true;
    }
}

template <typename Processor>
void dynamics_wrapper<Processor>::updateModulation (int numDisplaySamples) noexcept
{
    ModulationTrack track { modulationValue.load() };
    track.add (getDucking(), *this);
    // add has counted one sample; the run is stretched to the whole block so that the display
    // moves on by the same time as in a processed one.
    track.runLength = numDisplaySamples;
    track.finish (*this);
}

template <typename Processor>
bool dynamics_wrapper<Processor>::handleModulation (double& value) noexcept
{
    if (! changed.exchange (false))
        return false;

    value = modulationValue;
    return true;
}

template class dynamics_wrapper<vexa::Gate>;
template class dynamics_wrapper<vexa::Compressor>;
template class dynamics_wrapper<vexa::Limiter>;
} // namespace nodalis::dynamics
