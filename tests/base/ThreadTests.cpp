/*
 * Runs the lock, the queues, the callback list, the job pool and the worker thread under real
 * contention, and the host activity on a clock that the test moves by hand. In the contended tests
 * runOnThreads gives each thread its number, and one lambda picks the thread's role from that
 * number while sharing the test's locals by reference. Those locals are plain where one thread
 * owns them or the code under test has to order the access, and atomic where the test itself
 * signals between threads. An AllocationGuard surrounds calls that have to manage without the
 * heap.
 */
#include "base/containers/CallbackList.h"
#include "base/containers/UnorderedStack.h"
#include "base/threads/HostActivity.h"
#include "base/threads/LockfreeQueue.h"
#include "base/threads/SampleThreadPool.h"
#include "base/threads/SpinReadWriteLock.h"
#include "base/threads/ThreadTokenQueue.h"
#include "base/threads/WorkerThread.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"
#include "support/Threads.h"

#include <gtest/gtest.h>
#include <pthread.h>

namespace vexa::test
{
using Lock = SpinReadWriteLock;
using Status = MultithreadedQueueHelpers::ReturnStatus;

TEST (SpinReadWriteLock, TheWriterMayNestWhileOthersAreTurnedAway)
{
    Lock lock;
    // Asked on a thread of its own, because the thread that holds the write lock is let in again
    // and would hide a refusal.
    const auto canReadElsewhere = [&]
    {
        auto canRead = false;
        // The scoped lock is a temporary that lets go at the end of the statement, so a successful
        // try leaves nothing held for the expectations that follow.
        runOnThreads (1, [&] (int) { canRead = (bool) Lock::ScopedTryReadLock (&lock); });
        return canRead;
    };

    {
        const Lock::ScopedWriteLock outer (lock);
        // Both nested locks are taken and released on their own line. Their release must not end
        // the outer hold, which the reader refused below confirms.
        Lock::ScopedWriteLock { lock };
        Lock::ScopedReadLock { lock };
        EXPECT_TRUE (Lock::ScopedTryReadLock (&lock));
        EXPECT_FALSE (canReadElsewhere());
    }

    const auto canWriteElsewhere = [&]
    {
        auto canWrite = false;
        runOnThreads (1, [&] (int) { canWrite = (bool) Lock::ScopedTryWriteLock (lock); });
        return canWrite;
    };

    // Nested entries and exits have to balance: a single hold left over from the block above would
    // turn this writer away.
    EXPECT_TRUE (canWriteElsewhere());

    {
        const Lock::ScopedTryWriteLock writer (lock);
        EXPECT_TRUE (writer);
        EXPECT_TRUE (Lock::ScopedTryWriteLock (lock));
        EXPECT_FALSE (canReadElsewhere());
        EXPECT_FALSE (canWriteElsewhere());
    }

    const Lock::ScopedReadLock reader (lock);
    EXPECT_TRUE (canReadElsewhere());
    EXPECT_FALSE (canWriteElsewhere());

    // The reader above is still inside at this point. Once switched off, the lock answers false to
    // both calls instead of entering.
    lock.setEnabled (false);
    EXPECT_FALSE (lock.enterWrite());
    EXPECT_FALSE (lock.enterRead());
}

TEST (SpinReadWriteLock, WritersExcludeReadersAndEachOther)
{
    Lock lock;
    // Plain integers, guarded by the lock alone. A writer changes both within one hold, so a
    // reader that saw them differ would have been let in halfway through a write.
    int a = 0, b = 0;

    runOnThreads (6,
                  [&] (int thread)
                  {
                      for (int i = 0; i < 2000; ++i)
                      {
                          // Threads 0 to 2 write and 3 to 5 read. A reader that is refused skips
                          // the round, so only the writes have a known total: 3 * 2000 = 6000.
                          if (thread < 3)
                          {
                              const Lock::ScopedWriteLock writer (lock);
                              b = ++a;
                          }
                          else if (const Lock::ScopedTryReadLock reader (&lock); reader)
                          {
                              ASSERT_EQ (a, b);
                          }
                      }
                  });

    EXPECT_EQ (a, 6000);
}

TEST (ThreadTokenQueue, TheFunctionDecidesWhatIsLeft)
{
    // Each row gives the answer to element 2 of 5, then the calls made and the elements left.
    // SkipRemaining stops after two calls and drops 3, 4 and 5; Abort stops there too but keeps
    // them, so 5 - 2 = 3 remain and the element that was answered with Abort is gone.
    for (const auto& [status, numCalls, numLeft] :
         { std::tuple (Status::Continue, 5, 0u), { Status::SkipRemaining, 2, 0u }, { Status::Abort, 2, 3u } })
    {
        ThreadTokenQueue<int> queue (4);

        for (int i = 1; i <= 5; ++i)
            queue.push (i);

        auto calls = 0;
        // The values run from 1 upwards in order, so storing the last one seen also counts the
        // calls.
        queue.callForEveryElementInQueue ([&, answer = status] (int value) { return (calls = value) == 2 ? answer : Status::Continue; });
        EXPECT_EQ (calls, numCalls);
        EXPECT_EQ (queue.size(), numLeft);
    }
}

TEST (ThreadTokenQueue, AnEmptyFunctionClearsIt)
{
    ThreadTokenQueue<std::shared_ptr<int>> queue (4);
    const auto held = std::make_shared<int> (1);

    // Two more than the queue was made for, so that clearing has to reach the elements beyond its
    // capacity as well.
    for (int i = 0; i < 6; ++i)
        queue.push (held);

    queue.callForEveryElementInQueue (std::function<Status (std::shared_ptr<int>&)>());
    EXPECT_EQ (queue.size(), 0u);
    EXPECT_EQ (held.use_count(), 1) << "every element is destroyed";
}

TEST (ThreadTokenQueue, KeepsEachProducersOrderThroughAnOverflow)
{
    ThreadTokenQueue<std::pair<int, int>> queue (16);
    // The next number expected from each producer. Only the consumer, thread 4, touches it, so it
    // needs no lock.
    std::array<int, 4> received {};

    runOnThreads (5,
                  [&] (int thread)
                  {
                      for (int i = 0; thread < 4 && i < 5000; ++i)
                          queue.push ({ thread, i });

                      std::pair<int, int> item;

                      // Producers start with nothing remaining and skip this loop. The consumer
                      // counts successful pops only, as an empty queue merely means that it has to
                      // try again.
                      for (int remaining = thread == 4 ? 20000 : 0; remaining > 0;)
                          if (queue.pop (item))
                          {
                              // Order is checked within each producer, not between them: after {
                              // 2, 7 } the next item of producer 2 must be { 2, 8 }, whatever
                              // arrives from the others in between.
                              ASSERT_EQ (item.second, received[(size_t) item.first]++);
                              --remaining;
                          }
                  });
}

TEST (LockfreeQueue, HandsEveryElementOverInOrderWhileBothSidesRun)
{
    // Elements that own heap memory make a slot read too early or handed over twice show up as
    // wrong contents or as a memory error, which plain numbers might not.
    LockfreeQueue<std::vector<int>> queue (8);
    int numReceived = 0;

    runOnThreads (2,
                  [&] (int thread)
                  {
                      // The number moves on only after a successful push, so a full queue leads to
                      // another try with the same element and none is left out.
                      for (int i = 0; thread == 0 && i < 20000;)
                          if (queue.push (std::vector { i, -i }))
                              ++i;

                      for (std::vector<int> item; thread == 1 && numReceived < 20000;)
                          if (queue.pop (item))
                          {
                              ASSERT_EQ (item, (std::vector { numReceived, -numReceived }));
                              ++numReceived;
                          }
                  });

    EXPECT_EQ (numReceived, 20000);
}

TEST (Queues, DoNotAllocateWithinTheirCapacity)
{
    ThreadTokenQueue<int> shared (4);
    LockfreeQueue<int> single (3);

    runOnThreads (1,
                  [&] (int)
                  {
                      const AllocationGuard guard;

                      for (int i = 0; i < 5; ++i)
                      {
                          // With room for four and three, the queues accept 0 to 3 and 0 to 2 and
                          // then refuse. The copy made by int (i) gives tryPush a temporary, so
                          // the loop counter stays untouched.
                          EXPECT_EQ (shared.tryPush (int (i)), i < 4);
                          EXPECT_EQ (single.push (i), i < 3);
                      }
                  });

    // Answering false for 1 ends the walk, after 0 and 1 have been taken out. Only 2 is then left
    // for the next call, which would return false if it met either of the others again.
    EXPECT_FALSE (single.callForEveryElementInQueue ([] (int value) { return value != 1; }));
    EXPECT_TRUE (single.callForEveryElementInQueue ([] (int value) { return value == 2; }));
}

TEST (UnorderedStack, FillsEverySlotAndMovesTheLastIntoAHole)
{
    UnorderedStack<int, 3> stack;
    EXPECT_TRUE (stack.insert (1) && stack.insert (2) && ! stack.insertIfAbsent (2) && stack.insert (3));
    // The stack is full, so 4 finds no slot; 3 is one past the last index, -1 lies before the
    // first, and 9 is not in it. Each call must return false for the next one to run at all.
    EXPECT_FALSE (stack.insert (4) || stack.removeElement (3) || stack.removeElement (-1) || stack.remove (9));
    // The last element, 3, moves into slot 0, turning 1, 2, 3 into 3, 2. Order is not kept, and an
    // index taken before a removal may name another element afterwards.
    EXPECT_TRUE (stack.removeElement (0));
    EXPECT_EQ (std::vector (stack.begin(), stack.end()), std::vector ({ 3, 2 }));
}

TEST (CallbackList, ACallbackMayChangeOrDeleteTheList)
{
    auto list = std::make_unique<CallbackList<int>>();

    for (const auto item : { 1, 2, 3, 4 })
        list->add (item);

    std::vector<int> seen;
    // The first callback removes 1, which is being visited, and 2, which is still to come, so 3
    // follows directly. The 5 added on the way is not visited in this pass.
    list->forEach (
        [&] (int item)
        {
            seen.push_back (item);
            list->removeIf ([] (int other) { return other <= 2; });
            list->add (5);
        });

    list->forEach (
        [&] (int item)
        {
            seen.push_back (item);
            // Destroys the list while its own forEach is running. The walk has to stop without
            // touching the list again, hence a single 3 from this pass.
            list.reset();
        });

    EXPECT_EQ (seen, std::vector ({ 1, 3, 4, 3 }));
}

TEST (CallbackList, NobodyIsInsideAnItemOnceItIsRemoved)
{
    CallbackList<std::shared_ptr<std::atomic<bool>>> list;
    std::atomic<int> numChanging { 2 };

    runOnThreads (4,
                  [&] (int thread)
                  {
                      for (int i = 0; thread < 2 && i < 500; ++i)
                      {
                          const auto alive = std::make_shared<std::atomic<bool>> (true);
                          list.add (alive);
                          // Once remove returns, no thread may still be inside a callback for this
                          // item or enter one. The flag cleared next would make the expectation in
                          // the reading threads fail.
                          list.remove (alive);
                          *alive = false;
                      }

                      numChanging -= thread < 2 ? 1 : 0;
                      // Created after the loop that adds and removes, which does allocate, so what
                      // it covers is the forEach calls of threads 2 and 3.
                      const AllocationGuard guard;

                      while (thread >= 2 && numChanging > 0)
                          list.forEach ([] (const auto& alive) { EXPECT_TRUE (*alive); });
                  });
}

namespace
{
struct TestJob final : SampleThreadPool::Job
{
    explicit TestJob (std::function<Result()> f) : Job ("Test"), function (std::move (f)) {}
    // The job has to leave the pool before its members go: a run still in progress calls the
    // function declared below, which is destroyed right after this body.
    ~TestJob() override { detach(); }
    Result runJob() override { return function(); }

    std::function<Result()> function;
};
} // namespace

TEST (SampleThreadPool, RunsInOrderAndSkipsWhatWasDestroyed)
{
    using enum SampleThreadPool::Job::Result;
    SampleThreadPool pool;
    juce::WaitableEvent gate;
    std::string order;

    // The first run appends 'a' and blocks at the gate, holding up the jobs behind it. It then
    // asks to run again and goes to the back, after both entries of the last job. On the second
    // run the text is four characters long, so it finishes: "acca".
    TestJob first ([&] { return order += 'a', order.size() == 1 && gate.wait() ? RunAgain : Finished; });
    TestJob last ([&] { return order += 'c', Finished; });
    auto doomed = std::make_unique<TestJob> ([&] { return order += 'b', Finished; });

    {
        const AllocationGuard guard;

        for (auto* job : { &first, doomed.get(), (TestJob*) nullptr, &last, &last })
            pool.addJob (job);
    }

    doomed.reset();
    gate.signal();
    ASSERT_TRUE (pumpUntil ([&] { return ! first.isQueued(); }));
    EXPECT_EQ (order, "acca");
}

TEST (SampleThreadPool, DestroyingAJobWaitsForTheRunInProgress)
{
    SampleThreadPool pool;
    std::atomic<bool> started { false }, released { false }, destroying { false }, destroyed { false }, ranOnAfterDestruction { false };

    auto* job = new TestJob (
        [&]
        {
            started = true;

            while (! released)
                std::this_thread::yield();

            // The deletion must still be waiting for this run, so the flag can't be set yet. Had
            // the destructor returned early, it could be true here.
            ranOnAfterDestruction = destroyed.load();
            return SampleThreadPool::Job::Result::Finished;
        });

    pool.addJob (job);
    ASSERT_TRUE (pumpUntil ([&] { return started.load(); }));

    std::thread owner (
        [&]
        {
            destroying = true;
            delete job;
            destroyed = true;
        });

    // The job is released only when the deletion is about to start, so that the destructor meets a
    // run in progress.
    while (! destroying)
        std::this_thread::yield();

    released = true;
    owner.join();
    EXPECT_FALSE (ranOnAfterDestruction);
}

TEST (SampleThreadPool, DiscardingStopsAJobThatKeepsRunningAgain)
{
    SampleThreadPool pool;
    TestJob endless ([] { return SampleThreadPool::Job::Result::RunAgain; });
    pool.addJob (&endless);
    ASSERT_TRUE (pumpUntil ([&] { return endless.getPool() == &pool; }));

    // The job never finishes by itself, so the call has to break the cycle. When it returns, the
    // job is neither waiting nor running.
    pool.discardPendingJobs();
    EXPECT_TRUE (endless.isStopRequested() && ! endless.isQueued() && ! endless.isRunning());
}
// Under the thread sanitizer: a stopped thread's stack and thread-local storage may be reused at once by the thread that
// stopped it, which must be seen to come after all that the stopped thread did there, the marks that the sanitizer made
// on them as it began included. The memory stays mapped, as glibc keeps the stacks of ended threads for the next ones.
TEST (WorkerThread, WhatStoppedItIsSeenToComeAfterItsEnd)
{
    struct Recorder final : WorkerThread
    {
        Recorder() : WorkerThread ("Recorder") {}
        // The thread writes the members below, so it must have ended before they are destroyed.
        // The test has stopped it by then, which makes this a second stop.
        ~Recorder() override { stop(); }

        void run() override
        {
            pthread_attr_t attributes;
            ASSERT_EQ (pthread_getattr_np (pthread_self(), &attributes), 0);
            pthread_attr_getstack (&attributes, &stack, &size);
            pthread_attr_destroy (&attributes);
        }

        void* stack = nullptr;
        size_t size = 0;
    };

    Recorder thread;
    thread.start (5);
    thread.stop();
    ASSERT_NE (thread.stack, nullptr);

    // Volatile, like the reads below, so that the compiler can't drop a loop whose result is never
    // used.
    volatile std::uint64_t sum = 0;

    // Reads the stack in steps of eight bytes. The condition keeps the last read inside: with 20
    // bytes it would read at 0 and 8 and stop before 16.
    for (size_t offset = 0; offset + sizeof (std::uint64_t) <= thread.size; offset += sizeof (std::uint64_t))
        sum = sum + *(volatile std::uint64_t*) ((char*) thread.stack + offset);
}

// The thread that looks in now and then sees the pause; a caller that reads no clock learns it from that look, until
// the next block.
TEST (HostActivity, TellsAPauseAsLastLookedAtWithoutAClock)
{
    // Static, so that the clock function can reach it without a capture.
    static std::atomic<std::int64_t> seconds { 0 };
    HostActivity activity;
    activity.setClock ([]() noexcept { return HostActivity::Clock::time_point (std::chrono::seconds (seconds.load())); });
    activity.prepare (44100.0, 512);

    activity.beginBlock();
    activity.endBlock();
    activity.look();
    EXPECT_FALSE (activity.isPaused());
    EXPECT_FALSE (activity.seemsPaused());

    // A block of 512 samples at 44100 Hz lasts about 12 ms, so a second without one is clearly a
    // pause. isPaused reads the clock and knows at once; seemsPaused repeats what the last look
    // found.
    seconds += 1;
    EXPECT_TRUE (activity.isPaused());
    EXPECT_FALSE (activity.seemsPaused());

    activity.look();
    EXPECT_TRUE (activity.seemsPaused());

    activity.beginBlock();
    EXPECT_FALSE (activity.seemsPaused());
    activity.look();
    EXPECT_FALSE (activity.seemsPaused());

    activity.endBlock();
    seconds += 1;
    activity.look();
    EXPECT_TRUE (activity.seemsPaused());
}

// Offline a gap between blocks says nothing of the music, however long: the host never pauses, whether the activity is
// told so itself or follows a host's that renders offline.
TEST (HostActivity, AnOfflineRenderNeverPauses)
{
    static std::atomic<std::int64_t> seconds { 0 };
    const auto getTime = []() noexcept { return HostActivity::Clock::time_point (std::chrono::seconds (seconds.load())); };

    // First the activity itself is set offline, then only the host, whose state reaches the
    // activity through follow.
    for (const auto followsTheHost : { false, true })
    {
        SCOPED_TRACE (followsTheHost ? "following the host's" : "its own");
        HostActivity activity, host;
        activity.setClock (getTime);
        activity.prepare (44100.0, 512);
        host.prepare (44100.0, 512);
        (followsTheHost ? host : activity).setOffline (true);

        // Following happens inside the block, so a change made to the host takes effect with the
        // next play.
        const auto play = [&]
        {
            activity.beginBlock();
            activity.follow (host);
            activity.endBlock();
        };

        play();
        seconds += 10;
        EXPECT_FALSE (activity.isPaused());
        activity.look();
        EXPECT_FALSE (activity.seemsPaused());
        activity.beginBlock();
        EXPECT_FALSE (activity.wasPausedBeforeBlock());
        activity.endBlock();

        // Live again, the same gap is a pause.
        (followsTheHost ? host : activity).setOffline (false);
        // Needed before the gap: it carries the host's new state over and gives the pause a block
        // to be measured from.
        play();
        seconds += 10;
        EXPECT_TRUE (activity.isPaused());
        activity.beginBlock();
        EXPECT_TRUE (activity.wasPausedBeforeBlock());
        activity.endBlock();
    }
}
} // namespace vexa::test
