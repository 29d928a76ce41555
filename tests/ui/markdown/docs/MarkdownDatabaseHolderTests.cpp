/*
 * Checks what a holder does around a rebuild: whom it tells, how often, and on which thread the
 * new database takes its place. Processor notes the shared progress value each time it is told,
 * and RebuildCounter counts the calls to a listener. A rebuild on the test's own thread is
 * finished when the call returns. One on a worker leaves the swap to the message loop, so those
 * tests must pump it before they look for the result.
 */
#include "support/MessageLoop.h"
#include "support/TimeLimits.h"
#include "ui/markdown/docs/DocsFixture.h"

#include <gtest/gtest.h>

namespace vexa
{
namespace
{
struct Processor final : public MarkdownContentProcessor
{
    using MarkdownContentProcessor::MarkdownContentProcessor;

    void resolversUpdated() override
    {
        // The value read here shows how far the rebuild had come when this processor's turn came,
        // which gives both the order and the share of each entry.
        if (progress != nullptr)
            seen.add (progress->load());
    }

    std::atomic<double>* progress = nullptr;
    juce::Array<double> seen;
};

struct RebuildCounter final : public MarkdownDatabaseSource::DatabaseListener
{
    void databaseWasRebuild() override { ++calls; }
    int calls = 0;
};

TEST (DocumentationHolder, TellsProcessorsAndListenersInTurn)
{
    test::DocsFolder docs;
    test::FolderHolder holder (docs.pages.get(), docs.cache.get());
    std::atomic<double> progress { -1.0 };
    holder.setProgressCounter (&progress);

    Processor first (holder), second (holder);
    first.progress = second.progress = &progress;
    holder.addContentProcessor (&first);
    holder.addContentProcessor (&second);
    // A repeated processor gets a second entry, yet its resolvers are not doubled.
    holder.addContentProcessor (&second);
    EXPECT_EQ (second.linkResolvers.size(), 1u);

    RebuildCounter listener;
    auto gone = std::make_unique<RebuildCounter>();
    holder.addDatabaseListener (&listener);
    // A repeated listener, unlike a processor, is still told only once.
    holder.addDatabaseListener (&listener);
    holder.addDatabaseListener (gone.get());
    // Destroyed without being unregistered: the rebuild has to pass over it and not call into
    // freed memory.
    gone.reset();

    // Drops the calls made while registering, so that only those of the rebuild are counted.
    holder.resolverCalls = 0;
    holder.rebuildDatabase();

    // Three entries, one of them twice: each takes a third of the second half.
    ASSERT_EQ (first.seen.size(), 1);
    ASSERT_EQ (second.seen.size(), 2);
    // The second half runs from 0.5 to 1.0, so the three steps end near 0.667, 0.833 and 1.0.
    EXPECT_NEAR (first.seen[0], 0.5 + 1.0 / 6.0, 1.0e-9);
    EXPECT_NEAR (second.seen[0], 0.5 + 2.0 / 6.0, 1.0e-9);
    EXPECT_NEAR (second.seen[1], 1.0, 1.0e-9);
    EXPECT_EQ (holder.resolverCalls, 3);
    EXPECT_EQ (listener.calls, 1);
    EXPECT_FALSE (holder.isCacheFileMissing());
    EXPECT_EQ (holder.getDatabase().rootItem.children[0].tocString, "Start");

    // Unregistered, both entries of a processor and the listener are left out of the next rebuild.
    holder.removeContentProcessor (&second);
    holder.removeDatabaseListener (&listener);
    holder.rebuildDatabase();

    ASSERT_EQ (first.seen.size(), 2);
    // With one entry left, a single step covers the whole second half.
    EXPECT_NEAR (first.seen[1], 1.0, 1.0e-9);
    EXPECT_EQ (second.seen.size(), 2);
    // The counter was not reset: three calls from the first rebuild and one from this.
    EXPECT_EQ (holder.resolverCalls, 4);
    EXPECT_EQ (listener.calls, 1);
}

TEST (DocumentationHolder, SwitchesToTheCacheOnlyOnChange)
{
    test::DocsFolder docs;
    test::FolderHolder holder (docs.pages.get(), docs.cache.get());
    RebuildCounter listener;
    holder.addDatabaseListener (&listener);

    // The holder already starts with this setting, so nothing is rebuilt.
    holder.setForceCacheUse (false);
    EXPECT_EQ (listener.calls, 0);

    holder.setForceCacheUse (true);
    EXPECT_EQ (listener.calls, 1);
    // The cache folder is empty and a forced cache gets no generator, so the switch ends in an
    // empty tree rooted in the cache folder.
    EXPECT_TRUE (holder.isCacheFileMissing());
    EXPECT_TRUE (holder.getDatabase().rootItem.children.empty());
    EXPECT_EQ (holder.getDatabase().getRoot(), docs.cache.get());
}

TEST (DocumentationHolder, BuildsAsideOnAWorkerAndSwapsOnTheMessageThread)
{
    test::DocsFolder docs;
    test::FolderHolder holder (docs.pages.get(), docs.cache.get());
    holder.rebuildDatabase();
    // Kept beyond the swap, so that the old page count can be compared with the new one at the
    // end.
    const auto before = holder.getDatabasePointer();

    RebuildCounter listener;
    holder.addDatabaseListener (&listener);
    std::atomic<bool> threadTold { false };

    struct Worker final : public juce::Thread
    {
        Worker (test::FolderHolder& h, RebuildCounter& l, std::atomic<bool>& told)
            : Thread ("rebuild"), holder (h), listener (l), threadTold (told)
        {
        }

        void run() override
        {
            holder.rebuildDatabase();
            // Read on the worker straight after the rebuild: it becomes true if the listener was
            // called before the worker returned.
            threadTold = listener.calls != 0;
        }

        test::FolderHolder& holder;
        RebuildCounter& listener;
        std::atomic<bool>& threadTold;
    } worker (holder, listener, threadTold);

    // One page with no sections adds exactly one item to the flat list.
    docs.write ("gamma.md", "---\nkeywords: Gamma\n---\n# Gamma");
    worker.startThread();
    // This waits without running the message loop, so a swap that was posted cannot have happened
    // before the next checks.
    ASSERT_TRUE (worker.waitForThreadToExit (test::scaleTimeLimit (10000)));

    // The worker built it but left it for the message thread to put in place.
    EXPECT_FALSE (threadTold);
    EXPECT_EQ (holder.getDatabasePointer(), before);

    ASSERT_TRUE (test::pumpUntil ([&] { return listener.calls == 1; }));
    EXPECT_NE (holder.getDatabasePointer(), before);
    EXPECT_EQ (holder.getDatabase().getFlatList().size(), before->getFlatList().size() + 1);
}

TEST (DocumentationHolder, AWorkerAskedToStopPublishesNothing)
{
    test::DocsFolder docs;
    test::FolderHolder holder (docs.pages.get(), docs.cache.get());
    RebuildCounter listener;
    holder.addDatabaseListener (&listener);
    const auto before = holder.getDatabasePointer();

    struct Worker final : public juce::Thread
    {
        explicit Worker (test::FolderHolder& h) : Thread ("rebuild"), holder (h) {}

        void run() override
        {
            // The worker sets its own exit flag before it starts, so the outcome doesn't depend on
            // timing.
            signalThreadShouldExit();
            holder.rebuildDatabase();
        }

        test::FolderHolder& holder;
    } worker (holder);

    worker.startThread();
    ASSERT_TRUE (worker.waitForThreadToExit (test::scaleTimeLimit (10000)));
    // Gives a swap posted by mistake the chance to run; without this the checks would pass too
    // early.
    test::pumpPending();
    EXPECT_EQ (listener.calls, 0);
    EXPECT_EQ (holder.getDatabasePointer(), before);
}
} // namespace
} // namespace vexa
