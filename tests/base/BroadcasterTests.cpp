/*
 * Tests the classes that carry messages to the message thread: broadcasters, pooled and dispatched
 * updates, suspendable timers, and posted or delayed calls. The tests send from workers or from
 * the message thread, and then bring about the delivery by calling timerCallback() or by pumping
 * the message loop. Small listeners count or record what arrives, so a lost, doubled or late
 * delivery shows in the numbers. Many cases delete an object between a send and its delivery,
 * which must then pass it by.
 */
#include "base/async/DelayedFunctionCaller.h"
#include "base/async/LambdaBroadcaster.h"
#include "base/async/LockfreeAsyncUpdater.h"
#include "base/async/Prompts.h"
#include "base/async/SafeAsyncCall.h"
#include "base/async/SafeChangeBroadcaster.h"
#include "base/async/UpdateDispatcher.h"
#include "base/async/SuspendableTimer.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"
#include "support/Threads.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <barrier>

namespace vexa::test
{
namespace
{
// Owns the functions given to a broadcaster. Being weakly referenceable, it lets the broadcaster
// notice that it has gone.
struct Recorder
{
    static void record (Recorder& recorder, int value) { recorder.values.push_back (value); }

    std::vector<int> values;
    JUCE_DECLARE_WEAK_REFERENCEABLE (Recorder)
};

struct ChangeCounter final : SafeChangeListener
{
    void changeListenerCallback (SafeChangeBroadcaster* source) override
    {
        EXPECT_TRUE (juce::MessageManager::existsAndIsCurrentThread());
        ++count;

        // Asks for another delivery from within the current one, to show that a tick does not go
        // on for ever.
        if (sendsAgain)
            source->sendPooledChangeMessage();
    }

    int count = 0;
    bool sendsAgain = false;
};

struct TickCounter final : PooledUIUpdater::SimpleTimer
{
    using SimpleTimer::SimpleTimer;

    void timerCallback() override
    {
        ++count;
        // Called in each tick, so a timer that goes on also has to bear being started while it
        // runs.
        startOrStop (! stopsItself);
    }

    int count = 0;
    bool stopsItself = false;
};

/** Round after round, lets two threads loose at the same moment and then checks what they left behind. */
void race (auto&& move, auto&& check)
{
    // The barrier runs check() when both threads have arrived and before either is let go. It
    // therefore sees both moves finished and has the shared state to itself.
    std::barrier roundEnd (2, [&]() noexcept { check(); });
    std::atomic<int> numArrived { 0 };

    runOnThreads (2,
                  [&] (int thread)
                  {
                      juce::Random random (thread);

                      for (int round = 1; round <= 5000; ++round)
                      {
                          // Each round adds two arrivals, so round 3 waits for a count of 6.
                          // Spinning on the count starts both threads closer together than waking
                          // them from the barrier would.
                          for (++numArrived; numArrived < 2 * round;)
                              std::this_thread::yield();

                          // A random wait of up to 199 reads shifts the moves against each other,
                          // so the rounds meet in different orders. The seeds are the thread
                          // numbers, which repeats the same waits in each run.
                          for (auto delay = random.nextInt (200); delay > 0; --delay)
                              juce::ignoreUnused (numArrived.load());

                          move (thread, round);
                          roundEnd.arrive_and_wait();
                      }
                  });
}
} // namespace

// The 7 is stored without a notification and reaches the listener as it joins, because of the
// true. Of the three values sent afterwards only the last may arrive, which leaves 7 and 3.
TEST (LambdaBroadcaster, AsynchronousSendsFromAWorkerDeliverTheLastOnce)
{
    for (const auto lockFree : { false, true })
    {
        PooledUIUpdater updater;
        LambdaBroadcaster<int> broadcaster;
        Recorder recorder;
        broadcaster.enableLockFreeUpdate (lockFree ? &updater : nullptr);
        broadcaster.sendMessage (juce::dontSendNotification, 7);
        broadcaster.addListener (recorder, Recorder::record, true);

        runOnThreads (1,
                      [&] (int)
                      {
                          std::optional<AllocationGuard> guard;

                          // Only the lock-free sends run under the guard.
                          if (lockFree)
                              guard.emplace();

                          for (const auto value : { 1, 2, 3 })
                              broadcaster.sendMessage (juce::sendNotificationAsync, value);
                      });

        ASSERT_TRUE (pumpUntil ([&] { return recorder.values.size() > 1; }));
        // One more tick and one more pump would bring out a second delivery, if there were one.
        updater.timerCallback();
        pumpPending();
        EXPECT_EQ (recorder.values, std::vector ({ 7, 3 }));
    }
}

// The leaver has two functions, and the first removes both while it is running. The second must
// then not be called in that same send, or the leaver would hold 1 twice. The push after the
// removal shows that a running function outlives its own removal.
TEST (LambdaBroadcaster, AListenerMayLeaveInItsCallbackAndADeletedOneIsNotCalled)
{
    LambdaBroadcaster<int> broadcaster;
    Recorder leaver, stayer;
    auto deleted = std::make_unique<Recorder>();

    broadcaster.addListener (
        leaver, [&] (Recorder& self, int value) { broadcaster.removeListener (&self), self.values.push_back (value); }, false);
    broadcaster.addListener (leaver, Recorder::record, false);
    broadcaster.addListener (
        *deleted, [] (Recorder&, int) { FAIL(); }, false);
    broadcaster.addListener (stayer, Recorder::record, false);
    // Goes after it has been added and before the first send, so its entry is still in the list
    // when the delivery comes to it.
    deleted.reset();

    broadcaster.sendMessage (juce::sendNotificationSync, 1);
    broadcaster.sendMessage (juce::sendNotification, 2);
    EXPECT_EQ (leaver.values, std::vector ({ 1 }));
    EXPECT_EQ (stayer.values, std::vector ({ 1, 2 }));
}

// The death of an owner does not itself shorten the list: hasListeners() stays true until a
// delivery comes across the dead entry and removes it. Both ways of delivering have to do so.
TEST (LambdaBroadcaster, AFunctionWhoseOwnerHasGoneLeavesAtTheNextDelivery)
{
    for (const auto pending : { false, true })
    {
        LambdaBroadcaster<int> broadcaster;
        auto gone = std::make_unique<Recorder>();
        broadcaster.addListener (*gone, Recorder::record, false);
        gone.reset();
        ASSERT_TRUE (broadcaster.hasListeners());

        if (pending)
            broadcaster.sendPendingMessage();
        else
            broadcaster.sendMessage (juce::sendNotificationSync, 1);

        EXPECT_FALSE (broadcaster.hasListeners()) << pending;
    }

    LambdaBroadcaster<int> broadcaster;
    Recorder owner;
    broadcaster.addListener (owner, Recorder::record, false);
    EXPECT_TRUE (broadcaster.removeListener (&owner));
    // Removing an owner that is no longer in the list reports true as well.
    EXPECT_TRUE (broadcaster.removeListener (&owner));
    EXPECT_FALSE (broadcaster.hasListeners());
}

// Destroying the first must not cut the second off from the owner they share. Once the owner has
// gone, a call does nothing and only null counts as the owner. The old address no longer matches,
// so a new object at the same place cannot be taken for the old one.
TEST (SafeLambda, TwoOnOneOwnerOutliveOneAnotherAndKnowOnlyNullOnceItHasGone)
{
    auto owner = std::make_unique<Recorder>();
    // Kept for the comparison after the owner has been freed.
    const void* const address = owner.get();
    auto first = std::make_unique<SafeLambda<Recorder, int>> (*owner, Recorder::record);
    const SafeLambda<Recorder, int> second (*owner, Recorder::record);

    first->call (1);
    first.reset();
    second.call (2);
    EXPECT_EQ (owner->values, std::vector ({ 1, 2 }));
    EXPECT_TRUE (second.isValid());
    EXPECT_TRUE (second.isOwner (address));
    EXPECT_FALSE (second.isOwner (nullptr));

    owner.reset();
    second.call (3);
    EXPECT_FALSE (second.isValid());
    EXPECT_TRUE (second.isOwner (nullptr));
    EXPECT_FALSE (second.isOwner (address));
}

// The destroyer sends and then destroys the broadcaster. While the listener's function is being
// released, its destructor holds the thread until the message thread has caught up, so the message
// of the send is handled in the middle of the destruction. The recorder has to stay empty even
// then.
TEST (LambdaBroadcaster, OneDestroyedOnAnotherThreadWithASendOnItsWayDeliversNothingAsItGoes)
{
    // Let go of on the destroying thread, it waits there until the messages posted before it have been handled.
    struct HeldByTheFunction
    {
        ~HeldByTheFunction()
        {
            juce::WaitableEvent handled;
            juce::MessageManager::callAsync ([&] { handled.signal(); });
            handled.wait();
        }
    };

    auto broadcaster = std::make_unique<LambdaBroadcaster<int>>();
    Recorder recorder;
    // std::function has to be copyable, so the held object sits in a shared pointer and goes with
    // the last copy.
    broadcaster->addListener (
        recorder, [held = std::make_shared<HeldByTheFunction>()] (Recorder& self, int value) { self.values.push_back (value); }, false);

    std::atomic<bool> destroyed { false };
    std::thread destroyer (
        [&]
        {
            broadcaster->sendMessage (juce::sendNotificationAsync, 1);
            broadcaster.reset();
            destroyed = true;
        });

    // Pumping has to come before the join: the destroyer waits for the message thread, and joining
    // first would leave each waiting for the other.
    const auto finished = pumpUntil ([&] { return destroyed.load(); });
    destroyer.join();
    EXPECT_TRUE (finished);
    EXPECT_TRUE (recorder.values.empty());
}

// Four threads send pairs such as "12" and 12 through one broadcaster. A listener that received
// the text of one send with the number of another would find them unequal. Joining with true
// delivers the current pair as well, so that path is checked along with the two sends.
TEST (LambdaBroadcaster, ValuesAreNeverTornByOtherSenders)
{
    LambdaBroadcaster<juce::String, int> broadcaster;
    std::array<Recorder, 4> owners;

    runOnThreads (4,
                  [&] (int thread)
                  {
                      for (int i = 1; i < 300; ++i)
                      {
                          auto& owner = owners[(size_t) thread];
                          broadcaster.addListener (
                              owner, [] (Recorder&, juce::String text, int number) { EXPECT_EQ (text.getIntValue(), number); }, true);
                          broadcaster.sendMessage (juce::sendNotificationSync, juce::String (i), i);
                          broadcaster.sendPendingMessage();
                          broadcaster.removeListener (&owner);
                      }
                  });
}

// In each round one thread adds its owner while the other removes its own, and the roles change
// with the round: thread 1 joins in round 1, thread 0 in round 2. Whichever move comes first,
// exactly one listener is left, and the send that follows must reach it.
TEST (LambdaBroadcaster, AListenerThatJoinsAsTheLastOneLeavesIsHeard)
{
    PooledUIUpdater updater;
    LambdaBroadcaster<int> broadcaster;
    std::array<Recorder, 2> owners;
    broadcaster.enableLockFreeUpdate (&updater);

    race (
        [&] (int thread, int round)
        {
            if (auto& owner = owners[(size_t) thread]; thread == round % 2)
                broadcaster.addListener (owner, Recorder::record, false);
            else
                broadcaster.removeListener (&owner);
        },
        [&]
        {
            broadcaster.sendMessage (juce::sendNotificationAsync, 1);
            updater.timerCallback();
        });

    // One delivery in each of the 5000 rounds; how they are split between the owners does not
    // matter.
    EXPECT_EQ (owners[0].values.size() + owners[1].values.size(), 5000u);
}

// The functions go after the list has let go, so what they hold may use the broadcaster as it is destroyed.
TEST (LambdaBroadcaster, RemovingAllListenersLetsWhatTheyHoldJoinAgainAndHearsNoMore)
{
    PooledUIUpdater updater;
    LambdaBroadcaster<int> broadcaster;
    broadcaster.enableLockFreeUpdate (&updater);
    Recorder gone, joiner;

    // Adds a listener from its destructor, which calls into the broadcaster while that is still
    // busy removing the others.
    struct JoinsWhenDestroyed
    {
        ~JoinsWhenDestroyed()
        {
            if (broadcaster != nullptr)
                broadcaster->addListener (*joiner, Recorder::record, false);
        }

        LambdaBroadcaster<int>* broadcaster;
        Recorder* joiner;
    };

    auto joins = std::make_shared<JoinsWhenDestroyed> (JoinsWhenDestroyed { &broadcaster, &joiner });
    broadcaster.addListener (gone, [joins] (Recorder& r, int v) { Recorder::record (r, v); }, false);
    // Leaves the listener's function as the last holder, so the destructor runs inside
    // removeAllListeners().
    joins.reset();
    broadcaster.addListener (gone, Recorder::record, false);

    broadcaster.removeAllListeners();
    ASSERT_TRUE (broadcaster.hasListeners()) << "the one that joined as the others went";

    broadcaster.sendMessage (juce::sendNotificationAsync, 4);
    updater.timerCallback();
    // The removed owner had two functions, and neither may hear the 4 that the joiner gets.
    EXPECT_TRUE (gone.values.empty());
    EXPECT_EQ (joiner.values, std::vector<int> { 4 });
}

// Synchronous sends from three workers must not call the listener there. They come together in one
// callback once the loop is pumped, and the send from the message thread adds the second. Adding
// the listener twice has no effect on the count.
TEST (SafeChangeBroadcaster, SendsFromAWorkerArriveOnceOnTheMessageThread)
{
    SafeChangeBroadcaster broadcaster;
    ChangeCounter listener;
    // This listener is deleted at the end of the statement, which leaves a dead entry at the head
    // of the list.
    broadcaster.addChangeListener (std::make_unique<ChangeCounter>().get());
    broadcaster.addChangeListener (&listener);
    broadcaster.addChangeListener (&listener);

    runOnThreads (3, [&] (int) { broadcaster.sendSynchronousChangeMessage(); });
    EXPECT_EQ (listener.count, 0);
    pumpPending();
    broadcaster.sendSynchronousChangeMessage();
    EXPECT_EQ (listener.count, 2);

    // Removing the listeners takes effect on a message that is already on its way, so the count
    // stays at 2.
    broadcaster.sendChangeMessage();
    broadcaster.removeAllChangeListeners();
    pumpPending();
    EXPECT_EQ (listener.count, 2);
}

// The list grows while it is being walked, with a dead entry in front, and the newcomer must still
// be called in the same send. The second send adds it again without effect, so it counts 2 and not
// 3.
TEST (SafeChangeBroadcaster, AListenerAddedDuringASynchronousSendIsCalledInIt)
{
    struct Adder final : SafeChangeListener
    {
        void changeListenerCallback (SafeChangeBroadcaster* source) override { source->addChangeListener (&added); }

        ChangeCounter added;
    };

    SafeChangeBroadcaster broadcaster;
    Adder first;
    broadcaster.addChangeListener (std::make_unique<ChangeCounter>().get());
    broadcaster.addChangeListener (&first);

    broadcaster.sendSynchronousChangeMessage();
    EXPECT_EQ (first.added.count, 1);

    broadcaster.sendSynchronousChangeMessage();
    EXPECT_EQ (first.added.count, 2) << "added once";
}

// In the first half a listener starts a thread that destroys the broadcaster in the middle of the
// callback. The destructor has to wait there, or the source would be gone before the callback has
// finished with it. In the second half the destruction is over before the delivery begins, and the
// listener must hear nothing. Both halves run with posted and with pooled messages.
TEST (SafeChangeBroadcaster, OneDestroyedOnAnotherThreadWaitsForTheDeliveryInProgressAndMissesTheRest)
{
    struct Listener final : SafeChangeListener
    {
        void changeListenerCallback (SafeChangeBroadcaster* source) override { onChange (*source); }
        std::function<void (SafeChangeBroadcaster&)> onChange;
    };

    for (const bool pooled : { false, true })
    {
        SCOPED_TRACE (pooled ? "pooled" : "posted");
        PooledUIUpdater updater;
        auto broadcaster = std::make_unique<SafeChangeBroadcaster> ("Module");
        broadcaster->enablePooledUpdate (&updater);

        Listener listener;
        std::atomic<bool> destroyerStarted { false }, destroyed { false };
        std::thread destroyer;
        juce::String heardName;
        int numCalls = 0;

        listener.onChange = [&] (SafeChangeBroadcaster& source)
        {
            ++numCalls;
            destroyer = std::thread (
                [&]
                {
                    destroyerStarted = true;
                    broadcaster.reset();
                    destroyed = true;
                });

            // Without this wait the check below could pass just because the destroyer had not
            // begun.
            while (! destroyerStarted)
                std::this_thread::yield();

            // Long enough for a destroyer that doesn't wait to have finished.
            for (int i = 0; i < 50 && ! destroyed; ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            EXPECT_FALSE (destroyed);
            // Reads from the broadcaster after the wait, which works only if it has not been
            // destroyed.
            heardName = source.getBroadcasterName();
        };

        broadcaster->addChangeListener (&listener);
        // The destroyer resets the unique pointer while the send is still running, so this thread
        // works with a plain copy of the address.
        auto* raw = broadcaster.get();

        if (pooled)
        {
            raw->sendPooledChangeMessage();
            updater.timerCallback();
        }
        else
        {
            raw->sendChangeMessage();
            pumpPending();
        }

        // The destroyer can finish only now that the delivery has returned.
        destroyer.join();
        EXPECT_TRUE (destroyed);
        EXPECT_EQ (heardName, "Module");

        // Sent just before it goes: the message on its way finds nobody.
        broadcaster = std::make_unique<SafeChangeBroadcaster> ("Module");
        broadcaster->enablePooledUpdate (&updater);
        broadcaster->addChangeListener (&listener);
        listener.onChange = [&] (SafeChangeBroadcaster&) { ++numCalls; };
        broadcaster->sendChangeMessage();
        broadcaster->sendPooledChangeMessage();
        // The join makes sure that the broadcaster has gone before anything is delivered.
        std::thread ([&] { broadcaster.reset(); }).join();
        pumpPending();
        updater.timerCallback();
        // The one call is that of the first half.
        EXPECT_EQ (numCalls, 1);
    }
}

// The queue takes 8192 broadcasters. Four threads each send from the same 8192, and since a
// broadcaster waits only once, these fill it exactly. The last one, number 8193, then finds no
// room and is not heard in that tick.
TEST (PooledUIUpdater, DeliversOnceATickAndRecoversFromAFullQueue)
{
    PooledUIUpdater updater;
    ChangeCounter listener;
    std::vector<SafeChangeBroadcaster> broadcasters (8193);

    for (auto& broadcaster : broadcasters)
    {
        broadcaster.enablePooledUpdate (&updater);
        broadcaster.addChangeListener (&listener);
    }

    runOnThreads (4,
                  [&] (int)
                  {
                      const AllocationGuard guard;

                      for (size_t i = 0; i < 8192; ++i)
                          broadcasters[i].sendPooledChangeMessage();
                  });

    broadcasters.back().sendPooledChangeMessage();
    updater.timerCallback();
    EXPECT_EQ (listener.count, 8192);

    // After the tick there is room again, so the last broadcaster is heard and the count rises to
    // 8193. Its listener sends again from the callback, and that must wait for the next tick
    // instead of prolonging this one.
    listener.sendsAgain = true;
    broadcasters.back().sendPooledChangeMessage();
    updater.timerCallback();
    EXPECT_EQ (listener.count, 8193);

    // The message sent from the callback is still waiting as its broadcaster goes. The tick must
    // leave it out.
    broadcasters.clear();
    updater.timerCallback();
    EXPECT_EQ (listener.count, 8193);
}

// Two ticks give 1 for the timer that stops itself in the first, 2 for the one that goes on and 0
// for the one made without starting. Stopping from the callback must not disturb the timers that
// are served in the same tick.
TEST (PooledUIUpdater, ATimerMayStopItselfAndOutliveTheUpdater)
{
    auto updater = std::make_unique<PooledUIUpdater>();
    TickCounter once (updater.get()), always (updater.get()), never (updater.get(), false);
    once.stopsItself = true;

    updater->timerCallback();
    updater->timerCallback();
    EXPECT_EQ (std::tuple (once.count, always.count, never.count), std::tuple (1, 2, 0));

    // The timers are still there when the updater goes. Starting one then must do nothing, and it
    // has to say that it is not running.
    updater.reset();
    never.startOrStop (true);
    EXPECT_FALSE (never.isTimerRunning());
}

// One thread starts the timer while the other stops it. Either may win, but the tick that follows
// has to agree with isTimerRunning(): the count rises by one if it says true and stays the same if
// it says false.
TEST (PooledUIUpdater, ATimerStartedAndStoppedAtOnceTicksOnlyIfItSaysItRuns)
{
    PooledUIUpdater updater;
    TickCounter timer (&updater, false);
    auto numMismatches = 0;

    race ([&] (int thread, int) { timer.startOrStop (thread == 0); },
          [&]
          {
              const auto expected = timer.count + (timer.isTimerRunning() ? 1 : 0);
              updater.timerCallback();
              numMismatches += timer.count != expected ? 1 : 0;
              // Starts or stops the timer by the parity of the count, so that rounds begin from
              // both states.
              timer.startOrStop (expected % 2 == 0);
          });

    EXPECT_EQ (numMismatches, 0);
}

// Two triggers before a tick make one call, a cancelled request makes none, and one that is
// triggered again after being cancelled makes one. cancelPendingUpdate() returns true only where
// the pending request had been cancelled before, not where it does the cancelling or finds
// nothing.
TEST (UpdateDispatcher, CoalescesCancelsAndSkipsTheDeleted)
{
    struct Counter final : UpdateDispatcher::Listener
    {
        using Listener::Listener;
        void handleDispatchedUpdate() override { ++count; }
        int count = 0;
    };

    UpdateDispatcher dispatcher;
    Counter twice (&dispatcher), cancelled (&dispatcher), revived (&dispatcher);
    // A temporary that asks for an update and is gone at the end of the statement. Its request
    // stays behind and has to be skipped.
    Counter (&dispatcher).triggerAsyncUpdate();

    for (auto* listener : { &twice, &twice, &cancelled, &revived })
        listener->triggerAsyncUpdate();

    Counter idle (&dispatcher);
    EXPECT_FALSE (idle.cancelPendingUpdate()); // nothing pending
    EXPECT_FALSE (cancelled.cancelPendingUpdate());
    EXPECT_TRUE (cancelled.cancelPendingUpdate()); // cancelled already
    EXPECT_FALSE (revived.cancelPendingUpdate());
    revived.triggerAsyncUpdate();

    // The revived listener was triggered last, so the others have had their turn by the time it is
    // heard.
    ASSERT_TRUE (pumpUntil ([&] { return revived.count > 0; }));
    EXPECT_EQ (std::tuple (twice.count, cancelled.count, revived.count), std::tuple (1, 0, 1));
    EXPECT_FALSE (cancelled.cancelPendingUpdate()); // delivered requests are no longer pending
}

// A listener that asks again from its callback is heard on the next tick, so a tick always ends.
TEST (UpdateDispatcher, AListenerThatTriggersItselfIsCalledOncePerTick)
{
    struct Repeater final : UpdateDispatcher::Listener
    {
        using Listener::Listener;

        void handleDispatchedUpdate() override
        {
            ++count;
            triggerAsyncUpdate();
        }

        int count = 0;
    };

    UpdateDispatcher dispatcher;
    Repeater repeater (&dispatcher);
    repeater.triggerAsyncUpdate();

    dispatcher.timerCallback();
    EXPECT_EQ (repeater.count, 1);
    dispatcher.timerCallback();
    EXPECT_EQ (repeater.count, 2);
    // The second tick has left one more request, which is withdrawn before the listener goes.
    repeater.cancelPendingUpdate();
}

// Triggers during the suspension are kept but do not start the timer. Resuming starts it, and both
// listeners are then called without having to ask again.
TEST (UpdateDispatcher, ASuspendedDispatcherKeepsItsRequestsUntilResumed)
{
    struct Counter final : UpdateDispatcher::Listener
    {
        using Listener::Listener;
        void handleDispatchedUpdate() override { ++count; }
        int count = 0;
    };

    UpdateDispatcher dispatcher;
    Counter first (&dispatcher), second (&dispatcher);
    dispatcher.setSuspended (true);
    first.triggerAsyncUpdate();
    second.triggerAsyncUpdate();
    EXPECT_FALSE (dispatcher.isTimerRunning());

    // A dispatcher that is still running shows when a tick has passed.
    UpdateDispatcher running;
    Counter witness (&running);
    witness.triggerAsyncUpdate();
    // Once the witness has been called, a tick's time has gone by, so the zero below does not come
    // from looking too early.
    ASSERT_TRUE (pumpUntil ([&] { return witness.count == 1; }));
    EXPECT_EQ (first.count + second.count, 0);

    dispatcher.setSuspended (false);
    EXPECT_TRUE (dispatcher.isTimerRunning());
    ASSERT_TRUE (pumpUntil ([&] { return first.count == 1 && second.count == 1; }));
}

// The second updater is triggered 40 ms later and then heard, which gives the suspended one ample
// time to fire by mistake. The trigger it was given while asleep must come through once it is
// resumed.
TEST (LockfreeAsyncUpdater, KeepsATriggerWhileSuspended)
{
    struct Counter final : LockfreeAsyncUpdater
    {
        void handleAsyncUpdate() override { ++count; }
        int count = 0;
    } suspended, running;

    suspended.suspendTimer (true);
    suspended.triggerAsyncUpdate();
    new DelayedFunctionCaller ([&] { running.triggerAsyncUpdate(); }, 40);
    ASSERT_TRUE (pumpUntil ([&] { return running.count == 1; }));
    EXPECT_EQ (suspended.count, 0);

    suspended.suspendTimer (false);
    EXPECT_TRUE (pumpUntil ([&] { return suspended.count == 1; }));
}

// Resuming may start a timer only if an interval was given and not withdrawn since. The three
// cases are a timer that never had one, one that is stopped while suspended and so must stay off,
// and one that is started while suspended and runs only after resuming.
TEST (SuspendableTimer, ResumesOnlyTheIntervalItWasLastGiven)
{
    struct Idle final : SuspendableTimer
    {
        void timerCallback() override {}
    };

    Idle neverStarted;
    neverStarted.suspendTimer (false);
    neverStarted.suspendTimer (true);
    neverStarted.suspendTimer (false);
    EXPECT_FALSE (neverStarted.isTimerRunning());

    Idle stoppedWhileAsleep;
    // A second is long enough that no tick comes into play; only the running state is looked at.
    stoppedWhileAsleep.startTimer (1000);
    stoppedWhileAsleep.suspendTimer (true);
    EXPECT_FALSE (stoppedWhileAsleep.isTimerRunning());
    stoppedWhileAsleep.stopTimer();
    stoppedWhileAsleep.suspendTimer (false);
    EXPECT_FALSE (stoppedWhileAsleep.isTimerRunning());

    Idle startedWhileAsleep;
    startedWhileAsleep.suspendTimer (true);
    startedWhileAsleep.startTimer (1000);
    EXPECT_FALSE (startedWhileAsleep.isTimerRunning());
    startedWhileAsleep.suspendTimer (false);
    EXPECT_TRUE (startedWhileAsleep.isTimerRunning());
    startedWhileAsleep.suspendTimer (false); // already awake: nothing changes
    EXPECT_TRUE (startedWhileAsleep.isTimerRunning());
}

// callAsync() always waits for the loop, while call() runs at once on the message thread. The 1
// therefore comes before the 2, although it is asked for later.
TEST (SafeAsyncCall, RunsOnlyWhileTheObjectLives)
{
    Recorder recorder;
    SafeAsyncCall::callAsync (recorder, [] (Recorder& r) { r.values.push_back (2); });
    SafeAsyncCall::call (recorder, [] (Recorder& r) { r.values.push_back (1); });

    auto label = std::make_unique<juce::Label>();
    // From a worker, call() has to post as well. The label is deleted before the loop is pumped,
    // so neither this call nor the delayed one may run.
    runOnThreads (1, [&] (int) { SafeAsyncCall::call (*label, [] (juce::Label&) { FAIL(); }); });
    const auto fail = [] (juce::Label&) { FAIL(); };
    SafeAsyncCall::callWithDelay (*label, fail, 1);
    label.reset();

    pumpPending();
    EXPECT_EQ (recorder.values, std::vector ({ 1, 2 }));

    const auto clear = [] (Recorder& r) { r.values.clear(); };
    SafeAsyncCall::callWithDelay (recorder, clear, 5);
    // Straight after the request the values are still there: a delayed call does not run on the
    // spot.
    EXPECT_FALSE (recorder.values.empty());
    EXPECT_TRUE (pumpUntil ([&] { return recorder.values.empty(); }));
}

// The optional tells an answer that has not come from one that is no. The callback must not run
// inside askQuestion(), so that a caller sees the same order of events as with a real prompt.
TEST (Prompts, WithNobodyToAskAQuestionIsDeclinedLater)
{
    std::optional<bool> answer;
    Prompts().askQuestion ("Delete", "Really?", Prompts::Severity::Question, [&] (bool yes) { answer = yes; });
    EXPECT_FALSE (answer.has_value());
    pumpPending();
    EXPECT_EQ (answer, false);
}
} // namespace vexa::test
