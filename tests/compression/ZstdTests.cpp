/*
 * Sends trees, texts, files and raw blocks through ZCompressor and the zstd streams and checks
 * that they come back unchanged. The typed tests repeat the same round trips for each dictionary
 * provider, on data from fixed seeds; the plain tests cover mismatched dictionaries, damaged
 * frames, the conversions without compression and the streams. Errors arrive in two ways: the
 * compressor returns a result with a message, while the input stream throws a juce::String.
 */
#include "base/files/Decoding.h"
#include "compression/zstd/ZCompressor.h"
#include "compression/zstd/ZstdStreams.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace vexa
{
namespace
{
// Draws from 'a' to 'y', as nextInt (25) stops at 24. A length of 0 gives an empty text.
juce::String makeLetters (juce::Random& random, int length)
{
    juce::String text;

    while (--length >= 0)
        text << (char) ('a' + random.nextInt (25));

    return text;
}

// A tree of depth d gets d - 1 children of depth d - 1, so the recursion ends at depth 1, which
// has none. Depth 5 makes 1 + 4 + 12 + 24 + 24 = 65 nodes, each with up to 15 properties of text
// or number; a name drawn twice overwrites its first value.
juce::ValueTree makeTree (juce::Random& random, int depth)
{
    juce::ValueTree tree (makeLetters (random, 6));

    for (int i = random.nextInt (16); --i >= 0;)
        tree.setProperty (makeLetters (random, 4),
                          random.nextBool() ? juce::var (makeLetters (random, 12)) : juce::var (random.nextDouble()), nullptr);

    for (int i = 1; i < depth; ++i)
        tree.appendChild (makeTree (random, depth - 1), nullptr);

    return tree;
}

// Random bytes hardly compress, so a frame of them is about as large as its content. The fixed
// seed gives the same bytes for the same size.
juce::MemoryBlock makeNoise (size_t size)
{
    juce::MemoryBlock block (size);
    juce::Random (7).fillBitsRandomly (block.getData(), size);
    return block;
}

// The tests reach these members through this->, because the base class depends on the template
// parameter.
template <typename Provider>
struct ZCompressorRoundTrip : testing::Test
{
    zstd::ZCompressor<Provider> compressor;
    test::TemporaryFolder folder;
    juce::Random random { 1 };
};

using Providers = testing::Types<zstd::NoDictionaryProvider<>, PresetDictionaryProvider, JavascriptDictionaryProvider,
                                 UserPresetDictionaryProvider, SampleMapDictionaryProvider>;
TYPED_TEST_SUITE (ZCompressorRoundTrip, Providers);

TYPED_TEST (ZCompressorRoundTrip, TreesTextsAndFilesComeBackThroughBlocksAndFiles)
{
    auto& z = this->compressor;
    const auto tree = makeTree (this->random, 5);
    // The added letter takes two bytes in UTF-8, so counting characters instead of bytes would cut
    // the text short.
    const auto text = makeLetters (this->random, 2048) + juce::String::fromUTF8 ("\xc3\xa4");
    const auto plain = this->folder / "plain", packed = this->folder / "packed", first = this->folder / "a", second = this->folder / "b";
    plain.replaceWithText (text);

    juce::MemoryBlock frame (100000); // The tail of a larger target must not survive.
    juce::ValueTree trees[2];
    juce::String texts[2];

    // The && runs left to right, so the frame is filled before it is expanded. The same frame and
    // the same packed file serve all three kinds of content, which shows that each call replaces
    // what was there.
    EXPECT_TRUE (z.compressValueTreeToMemoryBlock (tree, frame) && z.expandToValueTree (frame, trees[0]));
    EXPECT_TRUE (z.compressStringToMemoryBlock (text, frame) && z.expandToString (frame, texts[0]));
    EXPECT_TRUE (z.compressFileToMemoryBlock (plain, frame) && z.expandToFile (frame, first));
    EXPECT_TRUE (z.compressValueTreeToFile (tree, packed) && z.expandFileToValueTree (packed, trees[1]));
    EXPECT_TRUE (z.compressStringToFile (text, packed) && z.expandFileToString (packed, texts[1]));
    EXPECT_TRUE (z.compressFileToFile (plain, packed) && z.expandFileToFile (packed, second));

    EXPECT_TRUE (tree.isEquivalentTo (trees[0]) && tree.isEquivalentTo (trees[1]));
    EXPECT_TRUE (text == texts[0] && text == texts[1]);
    EXPECT_TRUE (plain.hasIdenticalContentTo (first) && plain.hasIdenticalContentTo (second));
}

// Covers both extremes: noise, whose frame can outgrow its content, no bytes at all, and three
// million zeros that shrink to very little and have to expand to their full size.
TYPED_TEST (ZCompressorRoundTrip, DataThatDoesNotShrinkComesBack)
{
    for (const auto& original : { makeNoise (50000), makeNoise (300), juce::MemoryBlock(), juce::MemoryBlock (3000000, true) })
    {
        // A copy is needed because both calls overwrite the block they are given.
        auto block = original;
        ASSERT_TRUE (this->compressor.compressInPlace (block));
        ASSERT_TRUE (this->compressor.expandInPlace (block));
        EXPECT_TRUE (block == original);
    }
}

TYPED_TEST (ZCompressorRoundTrip, AFrameOfNoBytesLeavesNoFile)
{
    auto& z = this->compressor;
    const auto target = this->folder / "target";
    juce::MemoryBlock frame;
    // A missing source counts as one without bytes, not as an error. Expanding its frame therefore
    // deletes the target instead of leaving an empty file.
    ASSERT_TRUE (z.compressFileToMemoryBlock (this->folder / "missing", frame));
    ASSERT_TRUE (target.replaceWithText ("old"));

    EXPECT_TRUE (z.expandToFile (frame, target));
    EXPECT_FALSE (target.exists());
    EXPECT_TRUE (z.expandToFile (frame, target)); // nothing left to delete
}

// A frame made with a dictionary expands only with that one, while a frame made without any can be
// read by a compressor that has one.
TEST (ZCompressor, AFrameNeedsTheDictionaryItNames)
{
    zstd::ZCompressor<> none;
    zstd::ZCompressor<PresetDictionaryProvider> preset;
    zstd::ZCompressor<SampleMapDictionaryProvider> sampleMap;

    const auto map = writeValueTree (juce::ValueTree::fromXml (
        R"(<samplemap ID="A" RRGroupAmount="4" MicPositions=";"><sample FileName="{PROJECT_FOLDER}Piano_C3_RR1.wav"/></samplemap>)"));
    auto frame = sampleMap.compressRaw (map);

    // The dictionary already knows phrases that sample maps use, which is where the smaller size
    // comes from.
    EXPECT_LT (frame.getSize(), none.compressRaw (map).getSize());
    // A refused frame has to stay as it is: after two failed attempts in place it still expands
    // below.
    EXPECT_EQ (preset.expandInPlace (frame).getErrorMessage(), "Dictionary mismatch");
    EXPECT_EQ (none.expandInPlace (frame).getErrorMessage(), "Dictionary mismatch");
    EXPECT_TRUE (sampleMap.expandRaw (frame) == map);
    EXPECT_TRUE (preset.expandRaw (none.compressRaw (map)) == map);
}

// The three bytes are the end of the empty name, the number of properties and the number of
// children.
TEST (ZCompressor, AnInvalidTreeIsWrittenAsAnEmptyNameAndTwoZeroCounts)
{
    zstd::ZCompressor<> z;
    juce::MemoryBlock frame;
    ASSERT_TRUE (z.compressValueTreeToMemoryBlock ({}, frame));

    const auto bytes = z.expandRaw (frame);
    EXPECT_EQ (std::vector<char> ((const char*) bytes.getData(), (const char*) bytes.getData() + bytes.getSize()), std::vector<char> (3, 0));

    // Starting with a valid tree shows that the target is replaced, not just left alone.
    juce::ValueTree tree ("kept");
    z.expandToValueTree (frame, tree);
    EXPECT_FALSE (tree.isValid());
}

TEST (ZCompressor, ReportsWhatCannotBeExpanded)
{
    zstd::ZCompressor<> z;
    // Spaces in the text are skipped, so they can separate the parts of a frame.
    const auto bytes = [] (const char* hex)
    {
        juce::MemoryBlock block;
        block.loadFromHexString (hex);
        return block;
    };

    // The cases fail at successive stages. The first two have no readable frame header, the next
    // two state a size beyond the limit, and the last two expand properly but their content is not
    // a tree.
    const std::pair<juce::MemoryBlock, const char*> cases[] {
        { {}, "Can't resolve content size" },
        { makeNoise (64), "Can't resolve content size" },
        { bytes ("28b52ffd e0 0000000000010000 010000"), "Content size is too large" },
        { bytes ("28b52ffd a0 00000010 010000"), "Content size is too large" },
        { z.compressRaw ({}), "Creation from memory failed" },
        { z.compressRaw (bytes ("4100 00 04ffffff7f")), "Creation from memory failed" },
    };

    for (const auto& [frame, message] : cases)
    {
        juce::ValueTree tree;
        EXPECT_EQ (z.expandToValueTree (frame, tree).getErrorMessage(), message);
    }

    juce::String text ("kept");
    auto frame = z.compressRaw (makeNoise (1000));
    // Keeps the first half of the frame, whose header still states 1000 bytes. The failure must
    // leave the target text as it was.
    frame.setSize (500);
    EXPECT_FALSE (z.expandToString (frame, text));
    EXPECT_EQ (text, "kept");

    // An empty text can be compressed, but expanding it reports an error, so callers cannot count
    // on getting it back.
    EXPECT_TRUE (z.compressStringToMemoryBlock ({}, frame));
    EXPECT_EQ (z.expandToString (frame, text).getErrorMessage(), "Creation from memory failed");
}

TEST (ZCompressor, ConvertsWithoutCompression)
{
    using Z = zstd::ZCompressor<>;
    const test::TemporaryFolder folder;
    juce::Random random (2);
    const auto tree = makeTree (random, 4);

    juce::ValueTree treeBack, sameTree;
    juce::String textBack, sameText;
    // Not const, because convertFileToFile() copies nothing: it makes this variable refer to the
    // source. Its size is then 4, the three letters and a closing zero, and no file called other
    // appears.
    auto file = folder / "other";

    EXPECT_TRUE (Z::convertValueTreeToFile (tree, folder / "tree") && Z::convertFileToValueTree (folder / "tree", treeBack));
    EXPECT_TRUE (Z::convertStringToFile ("abc", folder / "text") && Z::convertFileToString (folder / "text", textBack));
    EXPECT_TRUE (Z::convertValueTreeToValueTree (treeBack, sameTree) && Z::convertStringToString (textBack, sameText));
    EXPECT_TRUE (Z::convertFileToFile (folder / "text", file));

    EXPECT_TRUE (tree.isEquivalentTo (sameTree));
    EXPECT_EQ (sameText, "abc");
    EXPECT_EQ (file.getSize(), 4);
    EXPECT_FALSE ((folder / "other").exists());
    // The parent of this path is a file, not a folder, so nothing can be created below it.
    EXPECT_EQ (Z::convertStringToFile ("abc", folder / "text/below").getErrorMessage(), "Creation from memory failed");
}

TEST (ZstdStreams, CarryMoreThanTheirBuffersHoldAndNoticeACut)
{
    const auto original = makeNoise (400000);
    juce::MemoryBlock packed;

    {
        // The scope ends the stream before packed is read, since a memory stream trims the block
        // it writes to when it is destroyed. Pieces of 7 and 399993 bytes make a tiny write meet
        // one larger than the buffers.
        zstd::ZstdOutputStream output (std::make_unique<juce::MemoryOutputStream> (packed, false));
        EXPECT_TRUE (output.write (original.begin(), 7) && output.write (original.begin() + 7, original.getSize() - 7));
        EXPECT_FALSE (output.setPosition (0));
        output.flush();
    }

    zstd::ZstdInputStream input (std::make_unique<juce::MemoryInputStream> (packed, false));
    juce::MemoryBlock back;
    input.readIntoMemoryBlock (back);

    EXPECT_TRUE (back == original);
    EXPECT_TRUE (input.isExhausted());
    EXPECT_EQ (input.getPosition(), 400000);

    // Half of the data has to cause an exception. Ending quietly would make a cut file look like a
    // short one.
    zstd::ZstdInputStream cut (std::make_unique<juce::MemoryInputStream> (packed.getData(), packed.getSize() / 2, false));
    EXPECT_THROW (cut.readIntoMemoryBlock (back), juce::String);
}

TEST (ZstdStreams, CountCompressedBytesOnTheWayOutAndNeitherSeeks)
{
    const juce::MemoryBlock zeros (100000, true);
    juce::MemoryBlock packed;

    {
        auto destination = std::make_unique<juce::MemoryOutputStream>();
        // The output stream owns the destination, so this pointer is valid only inside the scope,
        // and the bytes are copied out before it ends.
        auto* sink = destination.get();
        zstd::ZstdOutputStream output (std::move (destination));
        ASSERT_TRUE (output.write (zeros.getData(), zeros.getSize()));
        EXPECT_FALSE (output.setPosition (0));
        // The position counts compressed bytes that have reached the destination: fewer than 1000
        // after 100000 zeros. The input stream below counts expanded bytes instead, so it stands
        // at 10 after reading 10.
        EXPECT_EQ (output.getPosition(), sink->getPosition());
        EXPECT_LT (output.getPosition(), 1000);
        // Pushes out what the compressor still holds; the bytes taken afterwards have to be enough
        // to read everything back.
        output.flush();
        EXPECT_EQ (output.getPosition(), sink->getPosition());
        packed = sink->getMemoryBlock();
    }

    zstd::ZstdInputStream input (std::make_unique<juce::MemoryInputStream> (packed, false));
    char start[10];
    ASSERT_EQ (input.read (start, 10), 10);
    EXPECT_FALSE (input.setPosition (0));
    EXPECT_EQ (input.getPosition(), 10);

    juce::MemoryBlock rest;
    input.readIntoMemoryBlock (rest);
    EXPECT_EQ (rest.getSize(), zeros.getSize() - 10);
}
} // namespace
} // namespace vexa
