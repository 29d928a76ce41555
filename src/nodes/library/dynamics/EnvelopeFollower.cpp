/*
 * Tracks the peak level of a one- or two-channel signal with separate speeds for rising and
 * falling. Setters only store a value, and the time setters raise a flag; the next block or frame
 * takes these up and smooths the level sample by sample. The latest envelope then waits for
 * handleModulation, which sends it to the display and reports it once.
 */
#include "nodes/library/dynamics/EnvelopeFollower.h"

#include "dsp/envelopes/AttackReleaseState.h"

namespace nodalis::dynamics
{
void envelope_follower::createParameters (NodeParameterDataList& list)
{
    using Node = envelope_follower;

    list.add<&Node::setAttack> (this, { .name = "Attack", .max = 1000, .step = 0.1, .centre = 50, .defaultValue = 20 });
    list.add<&Node::setRelease> (this, { .name = "Release", .max = 1000, .step = 0.1, .centre = 50, .defaultValue = 20 });
    list.add<&Node::setProcessSignal> (this, { .name = "ProcessSignal" });
}

void envelope_follower::setAttack (double milliseconds) noexcept
{
    attackMs = milliseconds;
    coefficientsChanged = true;
}

void envelope_follower::setRelease (double milliseconds) noexcept
{
    releaseMs = milliseconds;
    coefficientsChanged = true;
}

void envelope_follower::updateCoefficients() noexcept
{
    processSignalInBlock = processSignal;

    // The flag is cleared before the times are read, so a time set meanwhile raises it again for
    // the next call. Clearing it without a sample rate loses nothing, since prepare raises it
    // again.
    if (coefficientsChanged.exchange (false) && sampleRate > 0.0)
    {
        attackCoefficient = vexa::AttackReleaseState::coefficientFor (attackMs, sampleRate);
        releaseCoefficient = vexa::AttackReleaseState::coefficientFor (releaseMs, sampleRate);
    }
}

void envelope_follower::prepare (const PrepareSpecs& specs)
{
    display_buffer_base::prepare (specs);
    sampleRate = specs.sampleRate > 0.0 ? specs.sampleRate : -1.0;
    coefficientsChanged = true;
    updateCoefficients();
}

template <typename Channels>
void envelope_follower::processChannels (Channels&& channels, size_t numChannels) noexcept
{
    auto x = 0.0;

    for (size_t c = 0; c < numChannels; ++c)
        x = std::max (x, (double) std::abs (channels (c)));

    // The coefficient is the share of the old distance that remains: 0 lands on x at once, and 0.9
    // takes an envelope of 0 to 0.1 for an x of 1.
    envelope = x + (envelope < x ? attackCoefficient : releaseCoefficient) * (envelope - x);
    modulationValue = (float) envelope;
    changed = true;

    // The other channel passes, so that it can carry on what the envelope controls.
    if (processSignalInBlock)
        channels (0) = (float) envelope;
}

void envelope_follower::process (const ProcessDataDyn& block) noexcept
{
    updateCoefficients();

    // Other channel counts leave the envelope and the changed flag alone, so they report nothing
    // new.
    if (const auto numChannels = (size_t) block.getNumChannels(); numChannels == 1 || numChannels == 2)
        for (int i = 0; i < block.numSamples; ++i)
            processChannels ([&] (size_t c) -> float& { return block.channels[c][i]; }, numChannels);

    pendingDisplaySamples = block.numSamples;
}

void envelope_follower::processFrame (Frame frame) noexcept
{
    updateCoefficients();

    if (frame.size() == 1 || frame.size() == 2)
        processChannels ([&] (size_t c) -> float& { return frame[c]; }, frame.size());

    pendingDisplaySamples = 1;
}

bool envelope_follower::handleModulation (double& value) noexcept
{
    writeDisplayValue (modulationValue, pendingDisplaySamples);

    if (! std::exchange (changed, false))
        return false;

    value = modulationValue;
    return true;
}
} // namespace nodalis::dynamics
