#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <span>

namespace vexa
{
/** Which pairs of convolvers play at a change of space, and what each of them is given.

    At a change the input passes from the pair in force to the new one over the crossfade's length: the new one is given
    the input times w, which rises linearly from 0 at the change to 1 at its end, and the old one the input times 1 - w,
    and then silence. So the output is the old pair's render of what it heard plus the new one's of what it heard,
    sample for sample, and nothing of either is raised or cut. The old pair rings out on what it heard, at full level,
    and goes once its input has been silent for as long as it reaches, when it gives nothing but zeros.

    Two pairs may ring beside the one in force. A change while two ring fades the oldest out on its output, by the square
    of what is left of the crossfade, and it goes at the end; that is the only output that is faded. Which of them still
    ring at a change is counted in samples, so that the same output is faded at the same sample at every block size: one
    whose input has been silent for its impulse's length sounds no more, whether or not its partitions have found their
    exact zeros yet, and fades at the change at no cost. A change waits for the crossfade under way to end.

    The owner holds the pairs; this holds where each of them is. Audio thread only.
*/
class InputCrossfade
{
public:
    using Pair = juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject>;

    /** The one in force and three that rang out, of which two at most still ring. */
    static constexpr size_t maxPairs = 4;

    /** How long a pair's output lasts once its input falls silent. */
    struct Extent
    {
        std::int64_t length = 0; // of its impulse: past it what the convolvers give is rounding at most, at any block size
        std::int64_t reach = 0;  // from which they give nothing but exact zeros, which their partitions set
    };

    /** What a pair is given over a block. */
    enum class Input
    {
        whole,  // the input as it is
        none,   // silence
        weighed // the input times getInputGain()
    };

    void prepare (int crossfadeLength) noexcept;

    int getLength() const noexcept { return length; }

    /** The pairs that play, the one in force first, then those that ring out, newest first. */
    size_t getNumPairs() const noexcept { return numPairs; }
    const Pair& getPair (size_t index) const noexcept { return pairs[index].pair; }
    const Pair& getInForce() const noexcept { return pairs[0].pair; }

    /** Whether the input is still passing from one pair to another, or an output fading. */
    bool isChanging() const noexcept { return position < length; }

    /** How long the input must have been silent before none of the pairs gives anything but exact zeros. */
    std::int64_t getReach() const noexcept;

    /** Puts the pair in force from the next sample, as if it had been all along: nothing rings out. Gives back the one
        that was in force; those that rang out are left for releaseFinished(). */
    Pair replace (Pair, Extent) noexcept;

    /** Starts a change at the next sample, or as if it had started so many samples before, which is the sample at which
        those that ring out are counted. False, and nothing changes, while isChanging(), or where a pair that is done has
        yet to be released. */
    bool change (Pair, Extent, std::int64_t samplesSinceChange = 0) noexcept;

    /** What each pair has heard is forgotten, as where its convolvers start again from silence: those that ring out are
        left for releaseFinished(), and the change under way ends. */
    void forgetInput() noexcept;

    Input getInput (size_t index, int numSamples) const noexcept;

    /** The weight of the input that the pair is given at so many samples into the block. */
    float getInputGain (size_t index, int sample) const noexcept;

    /** Of its output at so many samples into the block: 1 but for the one that fades. */
    float getOutputGain (size_t index, int sample) const noexcept;
    bool isOutputFaded (size_t index) const noexcept { return pairs[index].fadesOut; }

    /** After the block, with its input as the pairs were given it: follows how long each pair's input has been silent.
        Whatever can go is then taken out by releaseFinished(). */
    void advance (std::span<const float* const> input, int numSamples) noexcept;

    /** Gives a pair that has rung out, or whose output has faded, to release, which takes it and says true, or says false
        and leaves it to a later call. Goes on until none is left or release refuses. */
    template <typename Release>
    void releaseFinished (Release&& release) noexcept
    {
        for (size_t index = numPairs; index-- > 1;)
            if (isFinished (pairs[index]) && release (pairs[index].pair))
                remove (index);
    }

private:
    struct Playing
    {
        Pair pair;
        Extent extent;
        std::int64_t silentFor = 0; // samples since its input last sounded
        bool fadesOut = false;
    };

    bool isFinished (const Playing&) const noexcept;
    void remove (size_t index) noexcept;

    std::array<Playing, maxPairs> pairs;
    size_t numPairs = 1;
    int length = 0, position = 0; // samples since the last change began, up to its length
};
} // namespace vexa
