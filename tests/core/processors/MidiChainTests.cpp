/*
 * Sends short event lists through a chain of MIDI processors in blocks of 256 samples and compares
 * the events that come out as text. Events scheduled beyond a block stay in the chain, so
 * successive renders in one test depend on each other. The timing tests need no tree: they call
 * the timers and the clock directly, with rates that make the expected sample positions easy to
 * work out.
 */
#include "core/processors/TreeFixture.h"
#include "support/AllocationGuard.h"

namespace vexa::test
{
namespace
{
struct MidiChain : TreeFixture
{
    /** What gets through, such as "on60@44". */
    juce::String render (std::initializer_list<VexaEvent> input = {})
    {
        auto events = bufferOf (input);

        {
            // The guard's scope ends before the text is put together, because that allocates.
            const AllocationGuard guard;
            chain.renderNextBuffer (events, 256);
        }

        juce::StringArray passed;

        for (const auto& event : events)
            if (! event.isIgnored())
                passed.add ((event.isNoteOn()    ? "on"
                             : event.isNoteOff() ? "off"
                                                 : event.getTypeString())
                            + juce::String (event.getEventId()) + "@" + juce::String (event.getTimestamp()));

        return passed.joinIntoString (" ");
    }

    MidiProcessorChain& chain = root.getMidiProcessorChain();
    LambdaMidiProcessor& first = addModule<LambdaMidiProcessor> (chain, "Transposer", "First");
};
} // namespace

TEST_F (MidiChain, ScheduledAndDelayedEventsWaitForTheirBlock)
{
    int numSeen = 0;

    first.onEvent = [&] (VexaEvent& event)
    {
        ++numSeen;
        first.addEventToBuffer (noteOn (2, 300));
        first.addEventToBuffer (noteOn (3, 5));
        first.addEventToBuffer (noteOn (4, 256));
        event.addToTimestamp (600);
    };

    // The block covers samples 0 to 255, so only the note at 5 gets through. The others wait: 300
    // becomes 44 in the next block, and 10 + 600 = 610 becomes 98 in the third.
    EXPECT_EQ (render ({ noteOn (1, 10) }), "on3@5");
    // The new time counts from the start of the next block. It can only be set for an event that
    // is still waiting, and there is none with the ID 9.
    EXPECT_TRUE (first.setFutureEventTimestamp (4, 50));
    EXPECT_FALSE (first.setFutureEventTimestamp (9, 50));
    EXPECT_EQ (render(), "on2@44 on4@50");
    EXPECT_EQ (render(), "on1@98");
    EXPECT_EQ (numSeen, 1);
}

TEST_F (MidiChain, IgnoredEventsAndTheTimersOfBypassedProcessorsGoNoFurther)
{
    int numSeen = 0;
    addModule<LambdaMidiProcessor> (chain, "Transposer", "Second").onEvent = [&] (VexaEvent&) { ++numSeen; };
    first.onEvent = [] (VexaEvent& event) { event.ignoreEvent (true); };
    first.setTimerIndex (2);
    EXPECT_EQ (render ({ noteOn (1) }), "");

    first.setBypassed (true);
    // The timer with index 2 belongs to the bypassed processor and is dropped, while the one with
    // index 3 passes.
    EXPECT_EQ (render ({ noteOn (1), VexaEvent::makeTimerEvent (2, 7), VexaEvent::makeTimerEvent (3, 8) }), "on1@0 TimerEvent0@8");

    chain.setBypassed (true);
    EXPECT_EQ (render ({ noteOn (1), VexaEvent::makeTimerEvent (3, 8) }), "on1@0");
    EXPECT_EQ (numSeen, 2);
}

TEST_F (MidiChain, ANoteOffCancelsItsWaitingNoteOnOnlyWithTheFix)
{
    first.addEventToBuffer (noteOn (1, 100));
    EXPECT_EQ (render ({ noteOff (1, 50) }), "off1@50 on1@100");

    chain.setFixNoteOnAfterNoteOff (true);

    for (const auto& event : { noteOn (1, 100), noteOn (2, 100), noteOff (2, 60), noteOn (3, 20) })
        first.addEventToBuffer (event);

    // Note 1 is cancelled by the incoming note-off and note 2 by a waiting one, and each note-off
    // goes with its note-on. Note 3 has started at 20, before its note-off at 50, so both stay.
    EXPECT_EQ (render ({ noteOff (1, 50), noteOff (3, 50) }), "on3@20 off3@50");
}

TEST_F (MidiChain, AttachedNotesEndWithTheirAnchor)
{
    EXPECT_FALSE (chain.attachNote (10, 25));
    chain.setFixNoteOnAfterNoteOff (true);
    EXPECT_TRUE (chain.attachNote (10, 25));
    EXPECT_TRUE (chain.attachNote (25, 26));

    // Attachments form a chain: 10 ends 25, which in turn ends 26, at the same time stamp. They
    // are used up by this, as the next block shows.
    EXPECT_EQ (render ({ noteOff (10, 9) }), "off10@9 off25@9 off26@9");
    EXPECT_EQ (render ({ noteOff (10, 9) }), "off10@9");

    // An anchor takes 15 notes, and there is room for 255 anchors, of which anchor 1 is the first.
    for (int i = 1; i <= 16; ++i)
        EXPECT_EQ (chain.attachNote (1, (std::uint16_t) (100 + i)), i <= 15);

    for (int i = 2; i <= 256; ++i)
        EXPECT_EQ (chain.attachNote ((std::uint16_t) i, 1000), i <= 255);

    chain.sendAllNotesOff();
    EXPECT_EQ (render ({ noteOn (5) }), "AllNotesOff0@0");
    EXPECT_EQ (render ({ noteOff (1) }), "off1@0");
}

TEST_F (MidiChain, ProcessorsWithABufferPassGoToTheFront)
{
    struct Player : LambdaMidiProcessor
    {
        using LambdaMidiProcessor::LambdaMidiProcessor;
        // The time stamp lies one past the end of the block, and the event comes out on the last
        // sample.
        void preprocessBuffer (VexaEventBuffer& events, int numSamples) override { events.addEvent (noteOn (7, numSamples)); }
    };

    addModule (chain, "Transposer", "Second");
    auto* player = chain.getHandler()->add (std::make_unique<Player> (&controller, "A", true));
    chain.getHandler()->add (std::make_unique<LambdaMidiProcessor> (&controller, "B", true));

    EXPECT_EQ (order (chain), "A B First Second");
    EXPECT_EQ (render(), "on7@255");

    chain.getHandler()->remove (player);
    EXPECT_EQ (render(), "");
}

TEST (SynthTiming, TimersFireOnTheirSampleAcrossBlocks)
{
    SynthTimers timers;
    timers.start (1, 0.375, 0.0);
    // An interval this short is refused and leaves slot 0 free. A start in slot 4 has no effect
    // either.
    timers.start (0, 0.003, 0.0);
    timers.start (4, 1.0, 0.0);
    EXPECT_EQ (timers.getFreeSlot(), 0);

    const auto fire = [&] (double blockStart)
    {
        VexaEventBuffer events;
        timers.addDueEvents (events, blockStart, 1000.0, 1000);
        std::vector<int> times;

        for (const auto& event : events)
            times.push_back (event.getChannel() == 1 ? event.getTimestamp() : -1);

        return times;
    };

    EXPECT_EQ (fire (0.0), (std::vector { 375, 750 }));
    EXPECT_EQ (fire (1.0), (std::vector { 125, 500, 875 }));
    // After a long jump an overdue timer fires once at the start of the block, not once for each
    // interval missed.
    EXPECT_EQ (fire (100.0), (std::vector { 0, 375, 750 }));

    // A refused start stops the running timer but keeps its old interval.
    timers.start (1, 0.003, 101.0);
    EXPECT_TRUE (fire (101.0).empty());
    EXPECT_EQ (timers.getInterval (1), 0.375);
}

TEST (SynthTiming, TheClockTicksOnceForEachStepEvenOnABlocksEdge)
{
    SynthClock clock;
    clock.setSpeed (1);
    juce::StringArray heard;

    // A quarter note is 1024 samples, and a block is 384.
    for (int block = 0; block < 6; ++block)
    {
        VexaEventBuffer events;
        clock.addEvents (events, { block < 5, block * 0.375, 60.0 }, 1024.0, 384);

        for (const auto& event : events)
            heard.add (event.getTypeString() + juce::String (block * 384 + event.getTimestamp()));
    }

    // Steps are 512 samples apart. The one at 1536 falls on the edge between two blocks and is
    // reported once, on the last sample of the earlier one. The transport stops with block 5, at
    // 1920.
    EXPECT_EQ (heard.joinIntoString (" "), "MidiStart0 SongPosition512 SongPosition1024 SongPosition1535 MidiStop1920");
}
TEST (SynthTiming, AClockWithoutATempoCountsAt120)
{
    // At 120 a quarter note is 512 samples, so a block from 1.4 quarter notes reaches the step at 2 after 307 samples.
    for (const auto bpm : { 120.0, 0.0, -60.0 })
    {
        SynthClock clock;
        clock.setSpeed (1);
        VexaEventBuffer events;
        clock.addEvents (events, { true, 1.4, bpm }, 1024.0, 384);

        juce::StringArray heard;

        for (const auto& event : events)
            heard.add (event.getTypeString() + juce::String (event.getTimestamp()));

        EXPECT_EQ (heard.joinIntoString (" "), "MidiStart0 SongPosition307") << bpm;
    }
}
} // namespace vexa::test
