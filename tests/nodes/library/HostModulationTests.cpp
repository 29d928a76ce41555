/*
 * Checks the nodes that read modulation values from a host, using a fake one that records each
 * read as source index, place in the host block and note. createReader connects a reader to that
 * host and prepares it; processing then moves a place through the host block and reads there, and
 * modulation() takes the value if it has changed. With no values set, the fake host answers with
 * the place itself, so the number that comes out tells where the reader stood. Places and pending
 * changes belong to a voice, which is why several tests open a VoiceScope.
 */
#include "nodes/library/NodeFixture.h"
#include "nodes/library/core/HostModulation.h"
#include "nodes/runtime/TestContext.h"

#include <gmock/gmock.h>

namespace nodalis
{
namespace
{
using namespace vexa::test;
using nodalis::test::Node;

/** A host whose blocks are 100 samples long, at the network's rate. */
struct Host final : HostModulationSource
{
    bool isAlive() const override { return alive; }
    int getBlockSize() const override { return 100; }
    double getSampleRate() const override { return 44100.0; }

    double getValue (int index, int position, int note) const override
    {
        // The read is recorded first, so the count is at least 1 and the first read gets
        // values[0]. The answers then go round: with four values, the fifth read gets the first
        // one again. The count is shared by all voices and starts over only when a test clears the
        // reads.
        reads.push_back ({ index, position, note });
        return values.empty() ? (double) position : values[(reads.size() - 1) % values.size()];
    }

    bool hasSource (int index) const override { return index < numSources; }

    bool alive = true;
    int numSources = 16;
    std::vector<double> values;
    mutable std::vector<std::array<int, 3>> reads;
};

struct HostModulation : Node
{
    // The host is handed over before prepare, so that the reader is prepared with its source in
    // place. The reference is to the reader inside the node, not to a copy.
    template <typename Reader>
    Reader& createReader()
    {
        auto& reader = node.create<Reader>();
        node.getParameters().applyDefaults();
        node.initialise (context);
        reader.setHostSource (&host);
        node.prepare ({ 44100.0, 64, 2, &handler });
        return reader;
    }

    // Taking a value uses up the change: a second call gives nothing until the reader has a
    // different value.
    std::optional<double> modulation()
    {
        if (double value = 0.0; node.handleModulation (value))
            return value;

        return {};
    }

    Host host;
    test::Context context { "reader" };
};

TEST_F (HostModulation, EachVoiceWalksThroughTheHostBlockAndReportsOnlyChanges)
{
    auto& reader = createReader<core::extra_mod>();
    // Takes whatever preparing has left pending, so that the first check sees only the block
    // processed next.
    modulation();

    process (makeConstant (1, 64, 0.0f));
    EXPECT_EQ (modulation(), 64.0);
    process (makeConstant (1, 64, 0.0f));
    // Two blocks of 64 make 128 samples, which wraps to place 28 in a host block of 100.
    EXPECT_EQ (modulation(), 28.0);
    EXPECT_EQ (host.reads.back()[0], 2);

    host.values = { 0.5 };
    process (makeConstant (1, 64, 0.0f));
    EXPECT_EQ (modulation(), 0.5);
    process (makeConstant (1, 64, 0.0f));
    EXPECT_EQ (modulation(), std::nullopt);

    // Index 0 reads source 2 and index 1 reads source 3. An index of 2 lies past the second chain
    // and still reads source 3.
    set ("Index", 1.0);
    set ("Index", 2.0);
    process (makeConstant (1, 64, 0.0f));
    EXPECT_EQ (host.reads.back()[0], 3);

    // Another host block length holds the place still until the next prepare.
    reader.hostBlockLengthChanged (50);
    host.values = {};
    process (makeConstant (1, 64, 0.0f));
    // Five blocks make 320 samples, which is place 20. The sixth block, after the change of
    // length, has not moved it on.
    EXPECT_EQ (host.reads.back()[1], (64 * 5) % 100);
}

/** A place between two host samples, and an "Index" between the two chains, go to the even neighbour at a half. */
TEST_F (HostModulation, HalvesGoToTheEvenNeighbour)
{
    createReader<core::extra_mod>();
    node.prepare ({ 88200.0, 64, 1, &handler }); // half a host sample a frame
    std::array<float, 1> frame {};
    host.reads.clear();

    for (int i = 0; i < 4; ++i)
        node.processFrame (frame);

    std::vector<int> positions;

    for (const auto& read : host.reads)
        positions.push_back (read[1]);

    // The place moves before it is read, so the four frames stand at 0.5, 1, 1.5 and 2, which go
    // to 0, 1, 2 and 2.
    EXPECT_THAT (positions, ::testing::ElementsAre (0, 1, 2, 2));

    // The default index already reads source 2, so it is moved to 1 first; otherwise an ignored
    // 0.5 would pass unnoticed.
    set ("Index", 1.0);
    set ("Index", 0.5);
    node.processFrame (frame);
    EXPECT_EQ (host.reads.back()[0], 2) << "Extra 1";
}

/** The display shows the first slot: voice 0, or all voices at once, but no other voice. */
TEST_F (HostModulation, OnlyTheFirstSlotReachesTheDisplay)
{
    createReader<core::extra_mod>();
    vexa::SimpleRingBuffer::Ptr display = new vexa::SimpleRingBuffer();
    display->setRingBufferSize (1, 4096);
    node.setExternalData (plyx::ExternalData (display.get()), 0);
    // Searches the whole buffer, because the test does not rely on where in it a value is written.
    // 0.75 and 0.25 are exact as floats, so comparing for equality finds them.
    const auto shows = [&] (float value)
    {
        const auto written = display->getWriteBuffer();
        const std::span all (written->getReadPointer (0), (size_t) written->getNumSamples());
        return std::ranges::find (all, value) != all.end();
    };

    std::array<float, 1> frame {};
    host.values = { 0.75 };

    {
        const plyx::Types::PolyHandler::VoiceScope voice (handler, 3);
        node.processFrame (frame);
    }

    EXPECT_FALSE (shows (0.75f));

    host.values = { 0.25 };
    node.processFrame (frame);
    EXPECT_TRUE (shows (0.25f)) << "outside a voice, the first slot is read";
}

TEST_F (HostModulation, ANoteStartsItsVoiceAtItsOwnPlaceInTheHostBlock)
{
    createReader<core::global_mod>();
    set ("Index", 4.0);

    vexa::VexaEvent note (vexa::VexaEvent::Type::NoteOn, 60, 100);
    // The timestamp puts the voice at place 30, and the single frame moves it on before reading,
    // hence 31. That frame has no channels: its passing alone is enough to move the place.
    note.setTimestamp (30);
    const plyx::Types::PolyHandler::VoiceScope voice (handler, 5);
    node.handleVexaEvent (note);
    node.processFrame (std::span<float> {});

    EXPECT_THAT (host.reads.back(), ::testing::ElementsAre (4, 31, 60));
}

TEST_F (HostModulation, AGlobalModulatorIndexPastTheContainersModulatorsKeepsTheOneBefore)
{
    createReader<core::global_mod>();
    host.numSources = 4;

    const plyx::Types::PolyHandler::VoiceScope voice (handler, 0);
    std::array<float, 1> frame {};

    // With four sources the valid indices are 0 to 3, so 9 and 4 leave the index before them in
    // use, and 2.5 goes to the even 2. The order matters, since a refused index is checked against
    // the one set just before it.
    for (const auto& [index, read] : { std::pair { 2.0, 2 }, std::pair { 9.0, 2 }, std::pair { 3.0, 3 }, std::pair { 4.0, 3 },
                                             std::pair { 2.5, 2 } })
    {
        set ("Index", index);
        node.processFrame (frame);
        EXPECT_EQ (host.reads.back()[0], read) << index;
    }
}

// A reset asks the host for place -1. Done outside a voice, it leaves the value pending for voices
// 3 and 4 alike; done inside voice 3, it renews that voice alone. Voice 4 took its 0.25 in the
// loop, so it has nothing left at the end.
TEST_F (HostModulation, AResetHandsTheHostsVoiceStartValueToTheVoicesInScope)
{
    createReader<core::global_mod>();
    set ("Index", 1.0);
    host.values = { 0.25 };
    node.reset();
    EXPECT_EQ (host.reads.back()[1], -1);

    for (const auto index : { 3, 4 })
    {
        const plyx::Types::PolyHandler::VoiceScope voice (handler, index);
        EXPECT_EQ (modulation(), 0.25) << index;
    }

    host.values = { 0.75 };

    {
        const plyx::Types::PolyHandler::VoiceScope voice (handler, 3);
        node.reset();
        EXPECT_EQ (modulation(), 0.75);
        EXPECT_EQ (modulation(), std::nullopt);
    }

    const plyx::Types::PolyHandler::VoiceScope voice (handler, 4);
    EXPECT_EQ (modulation(), std::nullopt);
}

TEST_F (HostModulation, PitchFactorsShowOnAScaleOfOctaves)
{
    createReader<core::pitch_mod>();
    host.values = { 1.0, 1.0, 2.0, 0.5 };

    vexa::SimpleRingBuffer::Ptr display = new vexa::SimpleRingBuffer();
    display->setRingBufferSize (1, 4096);
    node.setExternalData (plyx::ExternalData (display.get()), 0);

    const plyx::Types::PolyHandler::VoiceScope firstVoice (handler, 0);
    std::array<float, 1> frame {};

    for (int i = 0; i < 4; ++i)
        node.processFrame (frame);

    const auto written = display->getWriteBuffer();
    EXPECT_THAT (std::vector (written->getReadPointer (0), written->getReadPointer (0) + 4),
                 ::testing::ElementsAre (0.5f, 0.5f, 1.0f, 0.0f));
    EXPECT_EQ (host.reads.back()[0], 1) << "the pitch chain, not the gain chain before it";

    // A factor of 0 or below has no octave: it shows at the bottom, not as a number that isn't one.
    for (const auto factor : { 4.0, 0.0, -1.0 })
    {
        host.values = { factor };
        node.processFrame (frame);
    }

    const std::span shown (written->getReadPointer (0), (size_t) written->getNumSamples());
    // A NaN or an infinity fails one of these comparisons, so the logarithm of 0 or of a negative
    // factor cannot slip through.
    EXPECT_TRUE (std::ranges::all_of (shown, [] (float x) { return x >= 0.0f && x <= 1.5f; }));
    EXPECT_EQ (std::ranges::count (shown, 1.5f), 1);
}

TEST_F (HostModulation, WithoutASourceEachReaderSaysWhyAndReadsZero)
{
    // The argument only carries the reader's type; the node makes its own instance. The expected
    // text begins with the name given to the fixture's context.
    const auto check = [this] (auto reader, const char* message)
    {
        node.create<decltype (reader)>();
        node.getParameters().applyDefaults();
        node.initialise (context);
        node.prepare ({ 44100.0, 64, 2, &handler });
        node.reset();

        EXPECT_EQ (context.getErrorList().getErrorMessage (&context), juce::String ("reader - ") + message);
        process (makeConstant (1, 64, 0.0f));
        EXPECT_EQ (modulation().value_or (0.0), 0.0);
        // The context is shared by all three checks, so its errors are cleared before the next
        // reader reports its own.
        context.getErrorList().clearErrors (nullptr);
    };

    check (core::extra_mod(), "the extra_mod node must only be used in a nodalis synthesiser");
    check (core::pitch_mod(), "the pitch_mod node must only be used in a sound generator with a pitch chain");
    check (core::global_mod(), "You need a global modulator container in your signal path");

    createReader<core::extra_mod>();
    // A live host without values would answer with the place, 64 after this block, so a 0 shows
    // that a dead host is not read.
    host.alive = false;
    process (makeConstant (1, 64, 0.0f));
    EXPECT_EQ (modulation().value_or (0.0), 0.0);
}
} // namespace
} // namespace nodalis
