/*
 * Checks how attribute, bypass, other-change and single-value messages travel from a source to its
 * listeners. A change arrives at once when both the message and the listener are sync; if either
 * is async it waits until the test calls timerCallback() or flush(). The callbacks append to the
 * fixture's vector, so a test compares what was heard and in which order. Pausing a path or
 * suspending the root holds changes back without losing them, and the threaded test repeats the
 * traffic while sources and listeners are built and destroyed.
 */
#include "base/dispatch/ProcessorSource.h"
#include "base/dispatch/SingleValueSource.h"
#include "support/AllocationGuard.h"
#include "support/Threads.h"

#include <gtest/gtest.h>

namespace vexa::dispatch
{
namespace
{
using library::ProcessorHandler;
using enum DispatchType;

struct Dispatch : testing::Test
{
    Dispatch() { processor.setNumAttributes (40); }

    std::vector<int> takeHeard() { return std::exchange (heard, {}); }

    // Members are built in this order because the root takes the updater, the handler takes the
    // root and the processor takes the handler. Destruction runs backwards, so the listener goes
    // before the processor and before the vector its callback writes to.
    PooledUIUpdater updater;
    RootObject root { &updater };
    ProcessorHandler handler { root };
    library::Processor processor { handler, nullptr, "Reverb" };
    std::vector<int> heard;
    ProcessorHandler::AttributeListener attributes { [this] (auto*, int index) { heard.push_back (index); } };
};
} // namespace

TEST_F (Dispatch, AttributesAreCoalescedAndToldApartAcrossSenders)
{
    // Index 500 lies beyond the 40 attributes and is accepted without an exception. The repeated 1
    // does not lead to a second callback.
    attributes.setAttributes (processor, std::array { 35, 1, 7, 1, 500 }, async);

    // The messages are sync but the listener is async, so nothing is heard before the timer. The
    // flush then reports in index order, not in sending order, with both messages for 1 merged.
    for (const auto index : { 7, 35, 1, 1, 40 })
        processor.sendAttributeChangeMessage (index, sync);

    EXPECT_TRUE (heard.empty());
    updater.timerCallback();
    EXPECT_EQ (takeHeard(), std::vector ({ 1, 7, 35 }));

    processor.setNumAttributes (10);
    // Attribute 35 sits in slot 35 - 32 = 3 of the second attribute sender. A change to attribute
    // 3, the same slot number in the first one, must not reach the listener for 35.
    processor.sendAttributeChangeMessage (3, async);
    processor.sendAttributeChangeMessage (1, none);
    updater.timerCallback();
    EXPECT_TRUE (heard.empty());
    // Going from 40 to 10 attributes leaves the first attribute sender with its 32 slots, so 31 is
    // the highest slot a listener can ask for and 32 throws.
    EXPECT_EQ (processor.getSlotSender (3)->getNumSlots(), 32);
    EXPECT_THROW (attributes.listenToSingleSlot (processor, 3, 32, sync), std::out_of_range);
}

TEST_F (Dispatch, EveryWholeThirtyTwoAttributesBeginAFurtherSender)
{
    library::Processor exact { handler, nullptr, "Exact" };

    // The sender count is 4 + count / 32 and the last sender holds count % 32 slots: 33 gives 5
    // senders with 1 slot in the last, while 64 gives 6 with an empty last one.
    for (const auto& [count, senders, slotsOfLast] : { std::tuple { 0, 4, 0 }, { 32, 5, 0 }, { 33, 5, 1 }, { 64, 6, 0 } })
    {
        exact.setNumAttributes (count);
        ASSERT_EQ (exact.getNumSlotSenders(), senders) << count;
        EXPECT_EQ (exact.getSlotSender (senders - 1)->getNumSlots(), slotsOfLast) << count;
    }
}

TEST_F (Dispatch, EveryConnectionCountsUntilItIsRemoved)
{
    // Forty separate calls add up instead of replacing one another, and the single
    // removeListener() below has to undo them all.
    for (int index = 0; index < 40; ++index)
        attributes.setAttributes (processor, std::array { index }, sync);

    processor.sendAttributeChangeMessage (39, sync);
    processor.sendAttributeChangeMessage (2, async);
    EXPECT_EQ (takeHeard(), std::vector ({ 39 }));
    updater.timerCallback();
    EXPECT_EQ (takeHeard(), std::vector ({ 2 }));

    attributes.removeListener (processor);
    processor.sendAttributeChangeMessage (39, sync);
    EXPECT_TRUE (heard.empty());
}

TEST_F (Dispatch, SuspendingHoldsChangesUntilTheOutermostScopeEnds)
{
    attributes.listenToSender (processor, 3, sync);

    {
        const ScopedGlobalSuspender outer (root);
        // This unnamed suspender is destroyed at the end of its own statement. Its end must not
        // resume dispatch while the outer one is alive.
        ScopedGlobalSuspender { root };
        processor.sendAttributeChangeMessage (5, sync);
        updater.timerCallback();
        EXPECT_TRUE (heard.empty());
    }

    // No timer callback is needed here: the end of the outer scope delivers the held sync change
    // itself.
    EXPECT_EQ (heard, std::vector ({ 5 }));
}

TEST_F (Dispatch, APathPausesOnlyWhatItMatches)
{
    ProcessorHandler::BypassListener bypass ([this] (auto*, bool bypassed) { heard.push_back (bypassed ? -1 : -2); });
    ProcessorHandler::OtherChangeListener other ([this] (auto*) { heard.push_back (-4); }, 4);
    bypass.listenTo (processor, sync);
    other.listenTo (processor, sync);
    attributes.listenToAllSenders (processor, sync);

    // The Delay path does not match the processor named Reverb, so it holds nothing back. The
    // second path pauses attributes alone, which is why 0 arrives last, on resuming, after the
    // bypass and other changes.
    root.setState (HashedPath::parse ("modules.Delay.*.*"), State::paused);
    root.setState (HashedPath::parse ("modules.*.attribute.*"), State::paused);
    processor.sendAttributeChangeMessage (0, sync);
    processor.setBypassed (true, sync);
    // Setting the same bypass state again sends nothing, so -1 appears once.
    processor.setBypassed (true, sync);
    processor.sendOtherChangeMessage (3, sync);
    processor.sendOtherChangeMessage (4, sync);
    root.setState (HashedPath::parse ("*.Reverb.*.*"), State::running);
    EXPECT_EQ (heard, std::vector ({ -1, -4, 0 }));

    EXPECT_THROW (HashedPath::parse (".modules"), juce::Result);
    EXPECT_THROW (HashedPath::parse ("modules.*a"), juce::Result);
}

TEST_F (Dispatch, APausedQueueWithAListenerKeepsTheChangeAndSaysItWasHeard)
{
    attributes.listenToSender (processor, 3, async);
    auto* sender = processor.getSlotSender (3);
    EXPECT_FALSE (sender->flush (async)); // nothing pending

    root.setState (HashedPath::parse ("modules.Reverb.attribute.*"), State::paused);
    processor.sendAttributeChangeMessage (6, async);
    // The result tells whether a listener is there for a pending change, not whether it was
    // called: a paused queue returns true and keeps the change for the flush after resuming.
    EXPECT_TRUE (sender->flush (async));
    EXPECT_TRUE (heard.empty());

    root.setState (HashedPath::parse ("modules.Reverb.attribute.*"), State::running);
    EXPECT_TRUE (sender->flush (async));
    EXPECT_EQ (heard, std::vector ({ 6 }));

    processor.sendAttributeChangeMessage (7, async);
    attributes.removeListener (processor);
    EXPECT_FALSE (sender->flush (async)); // nobody left to hear it
}

TEST (HashedNames, ANameBeyondAsciiIsTheSameInAPathAsFromItsOwnText)
{
    // The literal is split because a hex escape takes in as many hex digits as follow, and the c
    // of "ck" would become part of \xbc.
    const juce::String name (juce::CharPointer_UTF8 ("Hall\xc3\xa9 R\xc3\xbc" "ck"));
    const auto path = HashedPath::parse ("modules." + name + ".*.*");
    EXPECT_TRUE (path.source.matches (HashedName (name)));
    EXPECT_FALSE (path.source.matches (HashedName (juce::String (juce::CharPointer_UTF8 ("Hall\xc3\xa9 R\xc3\xbc")))))
        << "the whole name counts";
}

TEST_F (Dispatch, ASingleValueCarriesItsIndex)
{
    library::CustomAutomationSourceManager manager (root);
    SingleValueSource<float>::Listener listener ([this] (int index, float value) { heard.push_back (index + (int) value); });
    SingleValueSource<float> slot (manager, nullptr, 100, "Cutoff");

    EXPECT_EQ (slot.getNumSlotSenders(), 1);
    EXPECT_EQ (slot.getSlotSender (7), slot.getSlotSender (0)); // its one sender, for every index
    EXPECT_NE (slot.getSlotSender (255), nullptr);

    listener.listenToSingleValue (slot, asyncHiPriority, true);
    slot.setValue (1.0f, async);
    slot.setValue (2.0f, async);
    updater.timerCallback();
    // Each entry is index plus value: 100 + 0 is the initial value requested by the last argument,
    // and 100 + 2 is the latest one. The 1 was overwritten before the flush, so 101 never appears.
    EXPECT_EQ (heard, std::vector ({ 100, 102 }));
}

TEST_F (Dispatch, SourcesAndListenersComeAndGoWhileOthersSendAndFlush)
{
    std::atomic<int> numBuilding { 2 }, numCalls { 0 };

    test::runOnThreads (5,
                        [&] (int thread)
                        {
                            for (int i = 0; thread < 2 && i < 200; ++i)
                            {
                                ProcessorHandler::AttributeListener listener ([&] (auto*, int) { ++numCalls; });
                                // Declared after the listener, so the source is destroyed first,
                                // while the listener is still connected to it.
                                library::Processor passing (handler, nullptr, "Passing");
                                passing.setNumAttributes (70);
                                listener.listenToAllSenders (processor, send);
                                listener.listenToAllSenders (passing, send);
                                passing.sendAttributeChangeMessage (69, sync);
                            }

                            // Builders count down after their last round, which ends the loops of
                            // the other threads. The guard starts below the building loop, so it
                            // covers flushing and sending but not construction.
                            numBuilding -= thread < 2 ? 1 : 0;
                            const test::AllocationGuard guard;

                            while (thread >= 2 && numBuilding > 0)
                                thread == 2 ? handler.flush (async) : processor.sendAttributeChangeMessage (thread, sync);
                        });

    // Two builders times 200 rounds give 400 sync messages from their own sources. Changes sent by
    // the other threads can add more, hence a lower bound.
    EXPECT_GE (numCalls, 400);
}
} // namespace vexa::dispatch
