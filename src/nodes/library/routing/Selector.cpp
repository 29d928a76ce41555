/*
 * Copies a run of channels in place, to the front or from the front to an index, and clears the
 * rest if asked. The setters leave limited values in atomics, and route() reads them for a whole
 * block or for a frame, which it treats as channels of one sample.
 */
#include "nodes/library/routing/Selector.h"

namespace nodalis::routing
{
void selector::createParameters (NodeParameterDataList& list)
{
    const juce::StringArray onOff { "Disabled", "Enabled" };

    list.add<&selector::setChannelIndex> (this, { .name = "ChannelIndex", .max = 16, .step = 1 });
    list.add<&selector::setNumChannels> (this, { .name = "NumChannels", .min = 1, .max = 16, .step = 1, .defaultValue = 1 });
    list.add<&selector::setSelectOutput> (this, { .name = "SelectOutput", .step = 1, .valueNames = onOff });
    list.add<&selector::setClearOtherChannels> (this, { .name = "ClearOtherChannels", .step = 1, .defaultValue = 1, .valueNames = onOff });
}

// Both take the nearest whole number, a half going to the even one.
void selector::setChannelIndex (double value) noexcept { channelIndex = std::clamp ((int) std::nearbyint (value), 0, 16); }
void selector::setNumChannels (double value) noexcept { numChannels = std::clamp ((int) std::nearbyint (value), 0, 16); }
// Exactly 0.5 counts as off.
void selector::setSelectOutput (double value) noexcept { selectOutput = value > 0.5; }
void selector::setClearOtherChannels (double value) noexcept { clearOtherChannels = value > 0.5; }

template <typename Channels>
void selector::route (const Channels& channels, int n, int numSamples) noexcept
{
    const auto index = channelIndex.load(), count = numChannels.load();
    const auto output = selectOutput.load();

    const auto copy = [&] (int from, int to) { std::copy_n (channels (from), numSamples, channels (to)); };
    const auto clear = [&] (int channel) { std::fill_n (channels (channel), numSamples, 0.0f); };

    // At index 0 the run already lies where it belongs.
    if (index != 0)
    {
        // Zero or negative once the index reaches the channel count, and then nothing is copied.
        // With 4 channels, index 2 and count 2, channels 2 and 3 go to 0 and 1, or 0 and 1 go to 2
        // and 3 for the output.
        const auto m = std::min (n - index, count);

        // Going out, the runs overlap where the target lies above the source: copy from the top down.
        if (output)
            for (int j = m - 1; j >= 0; --j)
                copy (j, index + j);
        else
            for (int j = 0; j < m; ++j)
                copy (index + j, j);
    }

    // What stays is the run at its destination: from the index on for the output, otherwise the
    // first channels up to the count. A count of 0 keeps none.
    if (clearOtherChannels)
        for (int c = 0; c < n; ++c)
            if (output ? (c < index || c >= index + count) : c >= count)
                clear (c);
}

void selector::process (const ProcessDataDyn& block) noexcept
{
    route ([&] (int channel) { return block.channels[(size_t) channel]; }, block.getNumChannels(), block.numSamples);
}

void selector::processFrame (Frame frame) noexcept
{
    route ([&] (int channel) { return &frame[(size_t) channel]; }, (int) frame.size(), 1);
}
} // namespace nodalis::routing
