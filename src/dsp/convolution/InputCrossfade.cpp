#include "dsp/convolution/InputCrossfade.h"

#include "base/threads/RestRule.h"

#include <algorithm>
#include <limits>

namespace vexa
{
namespace
{
// Longer than any reach, and far from overflowing.
constexpr auto longAgo = std::numeric_limits<std::int64_t>::max() / 4;
} // namespace

void InputCrossfade::prepare (int crossfadeLength) noexcept
{
    length = position = std::max (1, crossfadeLength);
}

std::int64_t InputCrossfade::getReach() const noexcept
{
    std::int64_t reach = 0;

    for (size_t index = 0; index < numPairs; ++index)
        reach = std::max (reach, pairs[index].extent.reach);

    return reach;
}

InputCrossfade::Pair InputCrossfade::replace (Pair next, Extent extent) noexcept
{
    forgetInput();
    auto previous = std::exchange (pairs[0].pair, std::move (next));
    pairs[0] = { std::move (pairs[0].pair), extent, longAgo, false };
    return previous;
}

bool InputCrossfade::change (Pair next, Extent extent, std::int64_t samplesSinceChange) noexcept
{
    if (isChanging() || numPairs == maxPairs)
        return false;

    // Of three that would ring out, the oldest fades out on its output, over the crossfade. Those that sound no more at
    // the change's sample, their input having been silent for their impulse's length, are not counted, and fade too: what
    // they give is rounding, which they may give for up to two of their partitions more, and those follow the block size.
    // A short space that rang out between two long ones thus leaves the older to ring, at every block size.
    const auto since = std::max<std::int64_t> (0, samplesSinceChange);
    auto ringing = 0;

    for (size_t index = 1; index < numPairs; ++index)
        if (auto& playing = pairs[index]; ! playing.fadesOut)
            playing.fadesOut = playing.silentFor - since >= playing.extent.length || ++ringing > 1;

    std::move_backward (pairs.begin(), pairs.begin() + (std::ptrdiff_t) numPairs, pairs.begin() + (std::ptrdiff_t) numPairs + 1);
    pairs[0] = { std::move (next), extent, longAgo, false };
    ++numPairs;
    position = (int) std::clamp<std::int64_t> (samplesSinceChange, 0, length);
    return true;
}

void InputCrossfade::forgetInput() noexcept
{
    position = length;

    for (size_t index = 0; index < numPairs; ++index)
        pairs[index].silentFor = longAgo;
}

InputCrossfade::Input InputCrossfade::getInput (size_t index, int numSamples) const noexcept
{
    if (pairs[index].fadesOut || (index > 1) || (index == 1 && position >= length))
        return Input::none;

    if (index == 0 && position >= length)
        return Input::whole;

    // The rest of the crossfade may end within the block.
    juce::ignoreUnused (numSamples);
    return Input::weighed;
}

float InputCrossfade::getInputGain (size_t index, int sample) const noexcept
{
    const auto at = position + sample;
    const auto rising = at <= 0 ? 0.0f : at >= length ? 1.0f : (float) at / (float) length;

    switch (getInput (index, 0))
    {
        case Input::whole: return 1.0f;
        case Input::none: return 0.0f;
        case Input::weighed: break;
    }

    return index == 0 ? rising : 1.0f - rising;
}

float InputCrossfade::getOutputGain (size_t index, int sample) const noexcept
{
    if (! pairs[index].fadesOut)
        return 1.0f;

    const auto at = position + sample;
    return at >= length ? 0.0f : juce::square (1.0f - (float) at / (float) length);
}

void InputCrossfade::advance (std::span<const float* const> input, int numSamples) noexcept
{
    // The last sample of the block that is heard in what each pair was given: where its weight is above zero.
    const auto findLastHeard = [&] (int begin, int end)
    {
        auto last = -1;

        for (const auto* channel : input)
            for (auto i = std::min (end, numSamples) - 1; i >= std::max (begin, last + 1); --i)
                if (RestRule::isHeard (channel[i]))
                {
                    last = i;
                    break;
                }

        return last;
    };

    for (size_t index = 0; index < numPairs; ++index)
    {
        auto last = -1;

        switch (getInput (index, numSamples))
        {
            case Input::whole: last = findLastHeard (0, numSamples); break;
            case Input::none: break;
            case Input::weighed: last = index == 0 ? findLastHeard (1 - position, numSamples) : findLastHeard (0, length - position); break;
        }

        auto& silentFor = pairs[index].silentFor;
        silentFor = last >= 0 ? numSamples - 1 - last : std::min (silentFor + numSamples, longAgo);
    }

    position = (int) std::min<std::int64_t> ((std::int64_t) position + numSamples, length);
}

bool InputCrossfade::isFinished (const Playing& playing) const noexcept
{
    if (playing.fadesOut)
        return position >= length;

    return playing.silentFor >= playing.extent.reach && &playing != &pairs[0] && (&playing != &pairs[1] || position >= length);
}

void InputCrossfade::remove (size_t index) noexcept
{
    pairs[index].pair = nullptr;
    std::move (pairs.begin() + (std::ptrdiff_t) index + 1, pairs.begin() + (std::ptrdiff_t) numPairs, pairs.begin() + (std::ptrdiff_t) index);
    pairs[--numPairs] = {};
}
} // namespace vexa
