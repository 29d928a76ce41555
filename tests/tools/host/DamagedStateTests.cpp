#include "base/files/Decoding.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"
#include "tools/host/BinaryUnderTest.h"

#include <gtest/gtest.h>

namespace host
{
namespace
{
constexpr auto privateTrailer = "JUCEPrivateData";

/** A saved state with another space than the first and the wet input turned up, as the VST3 binary saves it: the
    plug-in's own bytes, then the wrapper's block, its length and its name. */
juce::MemoryBlock makeChangedState() { return Binary (Format::vst3).getStateWith ({ { "ComboBox1", 5 }, { "WetInKnob", 0.75 } }); }

/** The state with the length in front of its trailer replaced. */
juce::MemoryBlock withPrivateLength (juce::MemoryBlock state, juce::uint64 length)
{
    const auto trailerSize = std::strlen (privateTrailer);
    const auto at = state.getSize() - trailerSize - sizeof (length);
    EXPECT_EQ (std::memcmp (state.begin() + state.getSize() - trailerSize, privateTrailer, trailerSize), 0);
    length = juce::ByteOrder::swapIfBigEndian (length);
    state.copyFrom (&length, (int) at, sizeof (length));
    return state;
}

/** The plug-in's own bytes of the state, then the wrapper's block with the given tree bytes, its length and its name. */
juce::MemoryBlock withPrivateTree (const juce::MemoryBlock& state, const juce::MemoryBlock& tree)
{
    juce::MemoryOutputStream stream;
    stream << vexa::writeValueTree (vexa::readValueTree (state));
    stream.writeInt64 (0);
    stream << tree;
    stream.writeInt64 ((juce::int64) tree.getSize());
    stream << privateTrailer;
    return stream.getMemoryBlock();
}

/** Whether the wrapper's block of a saved state says that the plug-in is bypassed. */
bool isBypassedIn (const juce::MemoryBlock& state)
{
    const auto ownSize = vexa::writeValueTree (vexa::readValueTree (state)).getSize() + sizeof (juce::int64);
    const auto tree = vexa::readValueTree (state.begin() + ownSize, state.getSize() - ownSize);
    EXPECT_TRUE (tree.hasType (privateTrailer));
    return tree.getProperty ("Bypass");
}

class DamagedState : public testing::Test
{
protected:
    const vexa::test::TemporaryHome home;
    const juce::MemoryBlock saved = makeChangedState();
};
} // namespace

TEST_F (DamagedState, AWrapperBlockThatDoesNotFitIsLeftOutAndTheRestIsRestored)
{
    ASSERT_FALSE (Binary (Format::vst3).playsAs (saved));

    // Lengths that reach past the bytes, and lengths near the true one, which put the block where it is not.
    juce::uint64 length = 0;
    saved.copyTo (&length, (int) (saved.getSize() - std::strlen (privateTrailer) - sizeof (length)), sizeof (length));
    length = juce::ByteOrder::swapIfBigEndian (length);
    const juce::uint64 lengths[] { 1ull << 31, 0xE6B5A7B9ull, 65536,     ~0ull, saved.getSize() - 2 * sizeof (juce::uint64) - 14,
                                   length + 1, length + 2,    length + 9 };

    for (const auto format : { Format::vst3, Format::vst2 })
        for (const auto length : lengths)
        {
            SCOPED_TRACE ((format == Format::vst3 ? "vst3, " : "vst2, ") + juce::String::toHexString ((juce::int64) length));
            Binary plugin (format);
            plugin.setState (withPrivateLength (saved, length));

            EXPECT_TRUE (vexa::test::pumpUntil ([&] { return plugin.playsAs (saved); }, 20000));
        }
}

TEST_F (DamagedState, AThousandDamagedCopiesOfAStateNeitherCrashNorHangEitherBinary)
{
    for (const auto format : { Format::vst3, Format::vst2 })
    {
        SCOPED_TRACE (format == Format::vst3 ? "vst3" : "vst2");
        Binary plugin (format);
        juce::Random random (format == Format::vst3 ? 31 : 32);

        for (int turn = 0; turn < 1000; ++turn)
        {
            auto damaged = saved;
            const auto size = (int) damaged.getSize();

            switch (turn % 4)
            {
                case 0: damaged.setSize ((size_t) random.nextInt (size)); break;
                case 1:
                    for (int flips = 1 + random.nextInt (8); --flips >= 0;)
                        damaged[random.nextInt (size)] = (char) random.nextInt (256);
                    break;
                case 2: damaged = withPrivateLength (damaged, (juce::uint64) random.nextInt64()); break;
                default:
                    damaged.insert (juce::String::toHexString (random.nextInt64()).toRawUTF8(), 16, (size_t) random.nextInt (size));
                    damaged.setSize ((size_t) std::max (1, size - random.nextInt (64)));
                    break;
            }

            // Some workstations' streams hand the bytes over in pieces.
            plugin.setState (damaged, turn % 3 == 0 ? 1 + random.nextInt (300) : std::numeric_limits<int>::max());
            ASSERT_TRUE (plugin.playBlock()) << "turn " << turn;
            vexa::test::pumpPending();

            if (turn % 100 == 0)
            {
                ASSERT_TRUE (vexa::readValueTree (plugin.getState()).isValid()) << "turn " << turn;
            }
        }

        plugin.setState (saved, 100);
        EXPECT_TRUE (vexa::test::pumpUntil ([&] { return plugin.playsAs (saved); }, 20000));
    }
}

// The wrapper's block holds the bypass: a state turns it on or off, and a block in place whose tree is damaged turns it
// off, as it did when the wrapper built the tree.
TEST_F (DamagedState, TheVst3BinaryTakesItsBypassFromTheWrappersBlock)
{
    const auto withBypass = [&] (bool bypassed) {
        return withPrivateTree (saved, vexa::writeValueTree (juce::ValueTree (privateTrailer, { { "Bypass", bypassed } })));
    };

    const auto damaged = withPrivateTree (saved, juce::MemoryBlock ("JUCEPrivateData\0\1\1Bypass", 25));
    Binary plugin (Format::vst3);

    for (const auto& [state, bypassed] :
         { std::pair { withBypass (true), true }, { withBypass (false), false }, { withBypass (true), true }, { damaged, false } })
    {
        plugin.setState (state);
        EXPECT_EQ (isBypassedIn (plugin.getState()), bypassed);
    }
}

} // namespace host
