/*
 * Routes one or two channels in place by a table of targets and a table of sends, whose entries
 * fill() has limited beforehand. process() hands each sample to processFrame(), so blocks and
 * frames give the same result and a table change can take effect within a block.
 */
#include "nodes/library/routing/Matrix.h"

namespace nodalis::routing
{
void dynamic_matrix::fill (Table& table, std::span<const int> channels, int numDestinations) noexcept
{
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto channel = i < channels.size() ? channels[i] : none;
        // The limit of 16 also keeps the number within int8_t. With 2 destinations, a channel of 5
        // becomes -1.
        table[i] = (std::int8_t) (channel >= 0 && channel < std::min (numDestinations, maxNumChannels) ? channel : none);
    }
}

void dynamic_matrix::setConnections (std::span<const int> newTargets, std::span<const int> newSends, int numDestinations) noexcept
{
    fill (targets, newTargets, numDestinations);
    fill (sends, newSends, numDestinations);
}

void dynamic_matrix::processFrame (Frame frame) noexcept
{
    if (frame.empty() || frame.size() > 2)
        return;

    // The input is copied because the outputs add up in the same memory: targets 0 and 0 without
    // sends turn 0.2 and 0.7 into 0.9 and 0.
    std::array<float, 2> input {};
    std::copy (frame.begin(), frame.end(), input.begin());
    std::fill (frame.begin(), frame.end(), 0.0f);

    for (size_t c = 0; c < frame.size(); ++c)
        for (const auto destination : { (int) targets[c], (int) sends[c] })
            if (destination >= 0 && destination < (int) frame.size())
                frame[(size_t) destination] += input[c];
}

void dynamic_matrix::process (const ProcessDataDyn& block) noexcept
{
    const auto n = block.getNumChannels();

    if (n < 1 || n > 2)
        return;

    std::array<float, 2> frame {};

    for (int i = 0; i < block.numSamples; ++i)
    {
        for (int c = 0; c < n; ++c)
            frame[(size_t) c] = block.channels[(size_t) c][i];

        processFrame (std::span (frame.data(), (size_t) n));

        for (int c = 0; c < n; ++c)
            block.channels[(size_t) c][i] = frame[(size_t) c];
    }
}
} // namespace nodalis::routing
