#pragma once

#include <cmath>
#include <cstdint>
#include <span>

namespace vexa
{
/** When the reverb rests: its input has been silent, and what it gives below -90 dB, for long enough that nothing of what
    it played is left to be heard. At rest it takes a new space with the next sound, from its first sample, and the
    silence before that sound stays silent; while it does not rest, a new space crossfades in at its time.

    It rests from the start, as it has played nothing, and again from the first block that starts once the rule holds,
    until a block whose input sounds. The signals decide it, counted in samples, so it comes at the same sample in every
    render. The plug-in follows its own input and output with it (the convolution engine, ConvolutionEffectBase, where
    its owner gives them), and so does the host tool with a render's, at the same blocks, to know which times of a change
    of space the plug-in keeps. One thread at a time.
*/
class RestRule
{
public:
    /** A sample above this, -90 dB, or one that is not a number, is heard. */
    static constexpr float silenceLevel = 3.1622777e-5f;

    /** How long the output stays below it before its tail counts as gone: long enough that the noise of a tail just under
        it no longer rises above it. */
    static constexpr double quietSeconds = 0.05;

    /** How long the input stays silent before the output's quiet counts: longer than any of the plug-in's spaces waits
        before its first sound (the longest, 0.11 s), and the quiet time after it, so that a short sound's tail that is yet
        to begin is not taken for one that has gone. */
    static constexpr double silentSeconds = 0.2;

    static bool isHeard (float sample) noexcept { return ! (std::abs (sample) <= silenceLevel); }

    /** At rest, as after reset(). */
    void prepare (double sampleRate) noexcept;

    /** At rest, with both signals silent for long. */
    void reset() noexcept;

    /** At the start of a block, with its input, before the reverb plays it: whether it rests at the block's start. It
        comes to rest there where the rule holds and it may (mayRest is false while a new space crossfades in); a space
        whose first sound comes later than silentSeconds allows for asks for that much more silence of the input
        (firstSound, in samples). */
    bool beginBlock (std::span<const float* const> input, int numSamples, bool mayRest = true, std::int64_t firstSound = 0) noexcept;

    /** With what the reverb gave for the block. */
    void endBlock (std::span<const float* const> output, int numSamples) noexcept;

    /** From beginBlock() on: whether it rests through the block, its input being silent. */
    bool isResting() const noexcept { return resting; }

    /** Whether the block's input is silent. */
    bool isBlockSilent() const noexcept { return blockIsSilent; }

    /** Whether the rule holds now, so that a block that starts here would find the reverb at rest if it may. */
    bool hasDiedAway (std::int64_t firstSound = 0) const noexcept;

private:
    static void follow (std::int64_t& quietFor, std::span<const float* const> channels, int numSamples) noexcept;

    std::int64_t silentLength = 0, quietLength = 0;
    std::int64_t inputSilentFor = 0, outputQuietFor = 0; // samples since the last one that was heard
    bool resting = true, blockIsSilent = true;
};
} // namespace vexa
