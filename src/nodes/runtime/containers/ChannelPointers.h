#pragma once

#include <array>
#include <span>

namespace nodalis
{
/** Lays out channels one after the other over one buffer: channel i starts at i times the samples per channel, which
    with -1 is the buffer's size shared evenly. Works for any number of channels.
*/
inline void makeChannelPointers (std::span<float> buffer, std::span<float*> channels, int samplesPerChannel = -1) noexcept
{
    if (channels.empty())
        return;

    if (samplesPerChannel < 0)
        samplesPerChannel = (int) (buffer.size() / channels.size());

    for (size_t i = 0; i < channels.size(); ++i)
        channels[i] = buffer.data() + i * (size_t) samplesPerChannel;
}

template <size_t NumChannels>
std::array<float*, NumChannels> makeChannelPointers (std::span<float> buffer, int samplesPerChannel = -1) noexcept
{
    std::array<float*, NumChannels> channels {};
    makeChannelPointers (buffer, channels, samplesPerChannel);
    return channels;
}
} // namespace nodalis
