/*
 * Decides block by block whether processing may rest, from how many samples ago the input and the
 * output were last heard. beginBlock() judges by the counts so far and then adds the new input;
 * endBlock() adds the output, so each block needs both, in that order.
 */
#include "base/threads/RestRule.h"

#include <algorithm>

namespace vexa
{
namespace
{
// Longer than any length asked for, and far from overflowing.
constexpr auto longAgo = std::numeric_limits<std::int64_t>::max() / 4;
} // namespace

bool RestRule::isHeard (std::span<const float* const> channels, int numSamples) noexcept
{
    for (const auto* channel : channels)
        for (int i = 0; i < numSamples; ++i)
            if (isHeard (channel[i]))
                return true;

    return false;
}

void RestRule::prepare (double sampleRate) noexcept
{
    quietLength = std::llround (quietSeconds * sampleRate);
    reset();
}

void RestRule::reset() noexcept
{
    inputSilentFor = outputQuietFor = longAgo;
    resting = blockIsSilent = true;
}

bool RestRule::beginBlock (std::span<const float* const> input, int numSamples, bool mayRest, std::int64_t reach) noexcept
{
    // Taken before follow() counts the new input: a block that sounds still returns true here if
    // it began at rest, while isResting() turns false.
    const auto restsAtStart = resting || (mayRest && hasDiedAway (reach));
    follow (inputSilentFor, input, numSamples);
    // A sample heard anywhere in a block of 512 leaves a count of at most 511.
    blockIsSilent = inputSilentFor >= numSamples;
    resting = restsAtStart && blockIsSilent;
    return restsAtStart;
}

void RestRule::endBlock (std::span<const float* const> output, int numSamples) noexcept { follow (outputQuietFor, output, numSamples); }

bool RestRule::hasDiedAway (std::int64_t reach) const noexcept
{
    // At 48 kHz the quiet length is 2400 samples, so a reach of 1000 still needs 2400 silent input
    // samples.
    return outputQuietFor >= quietLength && inputSilentFor >= std::max (reach, quietLength);
}

void RestRule::follow (std::int64_t& quietFor, std::span<const float* const> channels, int numSamples) noexcept
{
    // The last sample heard in the block decides, whatever came before it.
    auto last = -1;

    for (const auto* channel : channels)
        for (auto i = numSamples - 1; i > last; --i)
            if (isHeard (channel[i]))
            {
                last = i;
                break;
            }

    // If sample 500 of 512 was the last heard, the count is 11; a silent block adds 512 instead.
    quietFor = last < 0 ? std::min (quietFor + numSamples, longAgo) : numSamples - 1 - last;
}
} // namespace vexa
