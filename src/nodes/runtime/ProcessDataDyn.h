#pragma once

#include "base/events/VexaEvent.h"

#include <span>

namespace nodalis
{
/** One sample of each channel. */
using Frame = std::span<float>;

/** A block that a node processes in place. It owns nothing. */
struct ProcessDataDyn
{
    static constexpr int maxNumChannels = 16;

    int getNumChannels() const noexcept { return (int) channels.size(); }
    std::span<float> operator[] (int channel) const noexcept { return { channels[(size_t) channel], (size_t) numSamples }; }

    /** Calls the function with pieces of at most that length. Each has the events that fall in it, timed from its own start. */
    template <typename Function>
    void forEachChunk (int maxLength, Function&& function) const
    {
        jassert (maxLength > 0 && getNumChannels() <= maxNumChannels);

        // A block shorter than a chunk runs whole, with all its events; one of a chunk or more is cut, and each
        // chunk takes only the events inside it.
        if (numSamples < maxLength)
            return function (*this);

        std::array<float*, maxNumChannels> pointers {};
        auto eventsLeft = events;

        for (int start = 0; start < numSamples; start += maxLength)
        {
            const auto length = std::min (maxLength, numSamples - start);
            const auto isInside = [&] (const vexa::VexaEvent& event) { return event.getTimestamp() < start + length; };
            const auto inside = std::span (eventsLeft.begin(), std::find_if_not (eventsLeft.begin(), eventsLeft.end(), isInside));
            eventsLeft = eventsLeft.subspan (inside.size());

            std::transform (channels.begin(), channels.end(), pointers.begin(), [start] (float* channel) { return channel + start; });

            shift (inside, -start);
            function (ProcessDataDyn { { pointers.data(), channels.size() }, length, inside });
            shift (inside, start);
        }
    }

    std::span<float* const> channels;
    int numSamples = 0;
    std::span<vexa::VexaEvent> events {}; ///< In order of time.

private:
    static void shift (std::span<vexa::VexaEvent> eventsToShift, int delta) noexcept
    {
        for (auto& event : eventsToShift)
            event.addToTimestamp (delta);
    }
};
} // namespace nodalis
