#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

namespace vexa
{
/** When the reverb rests: nothing of what it played is left, at any level. Its input has been silent for as long as its
    space reaches back (the impulse, the predelay and the convolver's partitions), so that the convolvers give nothing
    but zeros, and what it gives has been silent for a while too, so that no filter after them remembers anything. At
    rest it passes silence by, and has nothing to ring out at a change of space.

    Silent means zero, or a number too small to be a normal one, which the plug-in's filters flush to zero: a rest
    changes no sample that a render which never rests would have, however quiet the source, and so where it begins shows
    in no render. It rests from the start, as it has played nothing, and again from the first block that starts once the
    rule holds, until a block whose input sounds. The plug-in follows its own input and output with it (the convolution
    engine, ConvolutionEffectBase, where its owner gives them). One thread at a time.
*/
class RestRule
{
public:
    /** How long what the reverb gives stays silent before nothing of its filters counts as left. */
    static constexpr double quietSeconds = 0.05;

    /** How long the plug-in's input stays silent before it may rest, whatever its space: longer than the longest of its
        spaces reaches back, with the convolver's partitions, at 8 kHz, the host tool's lowest rate, and above (9.8 s, and
        11.8 s at 8 kHz, as two partitions of 8192 samples add 2 s there). Below about 7.4 kHz it reaches further, and
        the plug-in rests later, by its own reach. */
    static constexpr double spaceReachSeconds = 12.0;

    /** Whether a sample is heard: one that is not zero, or too small to be a normal number, or one that is no number. */
    static bool isHeard (float sample) noexcept { return ! (std::abs (sample) < std::numeric_limits<float>::min()); }

    /** Whether any sample of the channels is heard. */
    static bool isHeard (std::span<const float* const> channels, int numSamples) noexcept;

    /** At rest, as after reset(). */
    void prepare (double sampleRate) noexcept;

    /** At rest, with both signals silent for long. */
    void reset() noexcept;

    /** At the start of a block, with its input, before the reverb plays it: whether it rests at the block's start. It
        comes to rest there where the rule holds and it may (mayRest is false while a new space comes in), the input
        having been silent for at least reach samples. */
    bool beginBlock (std::span<const float* const> input, int numSamples, bool mayRest, std::int64_t reach) noexcept;

    /** With what the reverb gave for the block. */
    void endBlock (std::span<const float* const> output, int numSamples) noexcept;

    /** From beginBlock() on: whether it rests through the block, its input being silent. */
    bool isResting() const noexcept { return resting; }

    /** Whether the block's input is silent. */
    bool isBlockSilent() const noexcept { return blockIsSilent; }

    /** Whether the rule holds now, so that a block that starts here would find the reverb at rest if it may. */
    bool hasDiedAway (std::int64_t reach) const noexcept;

private:
    static void follow (std::int64_t& quietFor, std::span<const float* const> channels, int numSamples) noexcept;

    std::int64_t quietLength = 0;
    std::int64_t inputSilentFor = 0, outputQuietFor = 0; // samples since the last one that was heard
    bool resting = true, blockIsSilent = true;
};
} // namespace vexa
