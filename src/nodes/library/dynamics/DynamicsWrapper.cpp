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
    processor.setSampleRate (specs.sampleRate > 0.0 ? specs.sampleRate : 44100.0);
}

template <typename Processor>
void dynamics_wrapper<Processor>::processSample (float& left, float* right, double key) noexcept
{
    double l = left, r = right != nullptr ? *right : left;
    processor.process (l, r, key);
    left = (float) l;

    if (right != nullptr)
        *right = (float) r;
}

template <typename Processor>
void dynamics_wrapper<Processor>::process (const ProcessDataDyn& block) noexcept
{
    const auto numChannels = block.getNumChannels();
    const auto m = (SidechainMode) mode.load();
    auto* const* x = block.channels.data();
    const auto magnitude = [] (float sample) { return (double) std::abs (sample); };

    for (int i = 0; i < block.numSamples && (numChannels == 1 || numChannels == 2 || numChannels == 4); ++i)
    {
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

    updateModulation (block.numSamples);
}

template <typename Processor>
void dynamics_wrapper<Processor>::processFrame (Frame frame) noexcept
{
    const auto m = (SidechainMode) mode.load();

    if (frame.size() == 1)
        processSample (frame[0], nullptr, m == SidechainMode::Sidechain ? 0.0 : std::abs (frame[0]));
    else if (frame.size() == 2 && m == SidechainMode::Disabled)
        processSample (frame[0], &frame[1], vexa::DynamicsBase::keyOf (frame[0], frame[1]));
    else if (frame.size() == 2)
        processSample (frame[0], nullptr, std::abs (m == SidechainMode::Original ? frame[0] : frame[1]));
    else if (frame.size() == 4 && m == SidechainMode::Disabled)
        processSample (frame[0], nullptr, std::abs (frame[0]));
    else if (frame.size() == 4)
        processSample (frame[0], &frame[1], m == SidechainMode::Original ? vexa::DynamicsBase::keyOf (frame[0], frame[1])
                                                                         : vexa::DynamicsBase::keyOf (frame[2], frame[3]));

    updateModulation (1);
}

template <typename Processor>
void dynamics_wrapper<Processor>::updateModulation (int numDisplaySamples) noexcept
{
    const auto value = (float) juce::jlimit (0.0, 1.0, 1.0 - processor.getGain());

    if (const float previous = modulationValue; value != previous || std::isnan (value) || std::isnan (previous))
    {
        modulationValue = value;
        changed = true;
    }

    writeDisplayValue (value, numDisplaySamples);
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
