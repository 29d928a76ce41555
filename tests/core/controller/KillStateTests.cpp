/*
 * Exercises how the controller silences the audio around work that must not overlap with
 * rendering, and which thread may run, wait or lock meanwhile. A ticket or a deferred job asks for
 * silence, the rendered blocks carry out the fades, and the loading thread works through its jobs
 * in between. Blocks are noted as letters: '#' at full level, '>' fading out, '_' silent, '<'
 * fading in. Tests render by hand where the exact sequence matters and use a TestAudioThread where
 * a running host is needed. Results due on the message thread appear only while the test pumps it,
 * and promises hold the loader still so that the queue has a known content. The last two tests
 * cover the order of the typed locks.
 */
#include "core/controller/ControllerFixture.h"
#include "core/controller/GlobalAsyncModuleHandler.h"
#include "core/controller/LockFreeDispatcher.h"
#include "core/controller/ScriptTaskQueue.h"
#include "support/WaitGuard.h"

#include <deque>
#include <future>
#include <thread>

namespace vexa::test
{
namespace
{
using namespace ::testing;
using LockHelpers::ScopedTypeLock;
using LockType = LockHelpers::Type;
using Reason = LockHelpers::BadLockException::Reason;
constexpr auto loadingThread = TargetThread::SampleLoadingThread;

struct KillState : ControllerFixture
{
    KillState() { controller.setBufferSpecifications (44100.0, 64); }

    // Renders blocks on the calling thread and gives one letter for each, so the result is count
    // characters long and empty for zero. The length of 64 matches the block size set in the
    // constructor.
    std::string renderBlocks (int count)
    {
        std::string blocks;

        while (--count >= 0)
            blocks += describeBlock (controller.render (64));

        return blocks;
    }

    MainController::LockFreeDispatcher& dispatcher = controller.getLockFreeDispatcher();
};

TEST_F (KillState, TicketsFadeOutHoldAndFadeIn)
{
    // A ticket that is taken and given back between two blocks leaves no trace, as the next block
    // is still at full level.
    EXPECT_EQ (renderBlocks (1), "#");
    EXPECT_TRUE (killState.releaseTicket (killState.acquireTicket()));
    EXPECT_EQ (renderBlocks (1), "#");

    const auto first = killState.acquireTicket(), second = killState.acquireTicket();
    // A block without samples has no room for a fade and must not use it up: the next real block
    // still reads '>'.
    controller.render (0);
    EXPECT_EQ (renderBlocks (3), ">__");
    EXPECT_TRUE (killState.releaseTicket (first));
    // A ticket counts once. If the second release of first were accepted, it could cancel the
    // ticket still held in second and bring the audio back too early.
    EXPECT_FALSE (killState.releaseTicket (first));
    EXPECT_EQ (renderBlocks (1), "_");
    killState.releaseTicket (second);
    // The fade in starts only with the last ticket gone. Two tickets were open, so the block after
    // the first release was still '_', and the two after the second are '<' and '#'.
    EXPECT_EQ (renderBlocks (2), "<#");
}

// The job samples the block count from inside itself, and the complete block string is compared
// after the audio thread's scope has ended.
TEST_F (KillState, ADeferredJobRunsInSilenceBetweenTwoFades)
{
    std::string blocks;
    // Atomic because the audio callback raises it while the job reads it on the loading thread.
    // The string blocks has no such protection and is read only after the inner scope.
    std::atomic<int> numAudible { 0 };
    auto role = TargetThread::Free;
    auto audibleDuringJob = -1;

    {
        TestAudioThread audio (controller,
                               [&] (const auto& block)
                               {
                                   blocks += describeBlock (block);
                                   // Fading blocks count as audible too, so a job that overlapped
                                   // either fade would be noticed.
                                   numAudible += blocks.back() != '_';
                               });

        const auto work = [&]
        {
            const int before = numAudible;
            // Three blocks have to pass while the job is still running. With none of them the
            // difference below would be zero whatever the audio did.
            audio.waitForBlocks (3);
            audibleDuringJob = numAudible - before;
            role = killState.getCurrentThread();
        };

        // False means that the job was put off rather than run within this call.
        EXPECT_FALSE (killState.deferToThread (&root, job (work), loadingThread));
        ASSERT_TRUE (waitForLoader());
        // Leaves time for the fade in and at least one full block after it, which the '<#+' at the
        // end of the pattern needs.
        audio.waitForBlocks (4);
    }

    EXPECT_THAT (blocks, MatchesRegex ("#+>_+<#+"));
    EXPECT_EQ (audibleDuringJob, 0);
    EXPECT_EQ (role, loadingThread);
}

// One block is rendered and then none, so no callback is left to fade out. The job has to start
// all the same.
TEST_F (KillState, JobsStillRunWhenTheHostHasStopped)
{
    renderBlocks (1);
    auto nestedRan = false, gotScriptLock = false, posted = false;
    std::string blockDuringJob;

    const auto work = [&]
    {
        gotScriptLock = ScopedTypeLock (&controller, LockType::ScriptLock).holdsLock();
        // Deferring from within a job must neither block nor lose the inner job.
        killState.deferToThread (&root, job ([&] { nestedRan = true; }), loadingThread);
        // The block comes from another thread while the job waits in join(), so it surely falls
        // within the job. It has to be silent even though the last block before it was '#', with
        // no '>' in between.
        std::thread ([&] { blockDuringJob = renderBlocks (1); }).join();
        // The comma sets the flag first and then returns OK. The test pumps until this call has
        // run and only then reads what the jobs have written.
        dispatcher.postToMessageThread (nullptr, [&] (auto*) { return posted = true, Dispatchable::Status::OK; });
    };

    killState.deferToThread (&root, job (work), loadingThread);
    ASSERT_TRUE (pumpUntil ([&] { return posted; }));
    EXPECT_TRUE (nestedRan);
    EXPECT_TRUE (gotScriptLock);
    EXPECT_EQ (blockDuringJob, "_");
    EXPECT_EQ (renderBlocks (2), "<#");
}

// Before the first block there is nothing to fade, so the job runs within deferToThread, which
// returns true. The block rendered inside the job is silent and the next two read '<' and '#',
// which gives "_<#".
TEST_F (KillState, AFirstBlockCannotCutIntoAJobThatRunsAtOnce)
{
    std::string blocks;
    EXPECT_TRUE (killState.deferToThread (&root, job ([&] { blocks = renderBlocks (1); }), loadingThread));
    EXPECT_EQ (blocks + renderBlocks (2), "_<#");
    // Blocks have been rendered by now, so the call returns false and the body has not run. FAIL()
    // turns a run into a test failure.
    EXPECT_FALSE (killState.deferToThread (&root, job ([] { FAIL(); }), TargetThread::AudioThread));
}

TEST_F (KillState, AFailedJobOrADeletedModuleDoesNotHoldTheQueueUp)
{
    auto doomed = std::make_unique<GainEffect> (&controller, "Doomed");
    TestAudioThread audio (controller);
    auto& samples = controller.getSampleManager();
    // Keeps the loader inside the first job, so the two jobs after it are surely still queued when
    // doomed goes away.
    std::promise<void> gate;
    auto lastRan = false;

    // The status stopped makes this job end as a failure, and the queue has to go on after it.
    killState.deferToThread (&root, job ([&] { gate.get_future().wait(); }, SafeFunctionCall::Status::stopped), loadingThread);
    killState.deferToThread (doomed.get(), job ([] { FAIL(); }), loadingThread);
    killState.deferToThread (&root, job ([&] { lastRan = true; }), loadingThread);
    EXPECT_TRUE (samples.hasPendingFunction (doomed.get()));
    EXPECT_TRUE (samples.isPreloading());

    // Must come before the gate opens, or the job for doomed could start. As the first job is
    // still waiting, the deletion must also not wait for a running job of another module, or the
    // test would hang here.
    doomed.reset();
    gate.set_value();
    ASSERT_TRUE (waitForLoader());
    EXPECT_TRUE (lastRan);
    EXPECT_FALSE (samples.hasPendingFunction (&root));
    // Pumped rather than checked at once, as the audio may come back a little after the loader is
    // done.
    EXPECT_TRUE (pumpUntil ([&] { return killState.isAudioRunning(); }));
}

// The flag belongs to the most derived class, whose destructor body runs before those of its
// bases. A wait placed in a base destructor would therefore come too late and show up here.
TEST_F (KillState, AModuleIsNotTornDownWhileAJobForItRuns)
{
    /** Its own destructor runs first of all, and tells of it. */
    struct Doomed final : GainEffect
    {
        Doomed (MainController* controller, std::atomic<bool>& flag) : GainEffect (controller, "Doomed", 1.0f), destroyed (flag) {}
        ~Doomed() override { destroyed = true; }

        // A reference to a flag outside the object, so it can still be read after the module is
        // gone.
        std::atomic<bool>& destroyed;
    };

    std::atomic<bool> destroyed { false }, running { false }, deleting { false }, seenDestroyed { false };
    auto doomed = std::make_unique<Doomed> (&controller, destroyed);
    TestAudioThread audio (controller);

    killState.deferToThread (doomed.get(),
                             job (
                                 [&]
                                 {
                                     running = true;

                                     while (! deleting)
                                         std::this_thread::yield();

                                     // The deletion has begun. The destructors wait for the job, so none may start
                                     // however long it looks.
                                     const auto until = juce::Time::getMillisecondCounter() + 100;

                                     while (! destroyed && juce::Time::getMillisecondCounter() < until)
                                         std::this_thread::yield();

                                     seenDestroyed = destroyed.load();
                                 }),
                             loadingThread);

    ASSERT_TRUE (pumpUntil ([&] { return running.load(); }));
    // Set just before the deletion, so that the 100 ms in which the job watches the flag overlap
    // with the call to reset().
    deleting = true;
    // Blocks until the job has ended. The job must therefore not depend on anything this thread
    // does later, which is why its watch has a time limit.
    doomed.reset();
    EXPECT_TRUE (destroyed);
    ASSERT_TRUE (waitForLoader());
    EXPECT_FALSE (seenDestroyed);
}

// Deletion waits for a running job of the module, but here the waiting thread would be the one
// that runs the job. It has to be let through, or the loader would wait for itself.
TEST_F (KillState, AJobMayDeleteItsOwnModule)
{
    // A raw pointer, as the job takes over the ownership and deletes the module.
    auto* doomed = new GainEffect (&controller, "Doomed", 1.0f);
    TestAudioThread audio (controller);
    std::atomic<bool> deleted { false };

    killState.deferToThread (
        doomed,
        [&] (Processor* module)
        {
            delete module;
            deleted = true;
            return SafeFunctionCall::Status::OK;
        },
        loadingThread);

    ASSERT_TRUE (waitForLoader());
    EXPECT_TRUE (deleted);
}

TEST_F (KillState, AThreadThatHasRenderedCanBecomeTheMessageThread)
{
    // The message thread lives elsewhere at first, and its code has run there.
    auto* messages = juce::MessageManager::getInstance();
    // Two registrations are needed, one with JUCE and one with the kill state handler, which keeps
    // its own idea of the message thread. The thread has ended by the next line, so this one is
    // then an ordinary thread that happens to render.
    std::thread ([&] { messages->setCurrentThreadAsMessageThread(), killState.setCurrentThreadAsMessageThread(); }).join();
    renderBlocks (1);
    EXPECT_EQ (killState.getCurrentThread(), TargetThread::AudioThread);

    // Once the dispatcher has ticked here, this thread is the message thread again outside its blocks.
    messages->setCurrentThreadAsMessageThread();
    EXPECT_TRUE (pumpUntil ([&] { return killState.getCurrentThread() == TargetThread::MessageThread; }));
}

TEST_F (KillState, AnAudioThreadOutsideItsBlocksKnowsItsRoleWithoutWaiting)
{
    auto outside = TargetThread::Free;

    std::thread (
        [&]
        {
            controller.render (64);
            // Declared after the block, so it covers only the query for the role and not the
            // rendering.
            const WaitGuard noWait;
            outside = killState.getCurrentThread();
        })
        .join();

    EXPECT_EQ (outside, TargetThread::AudioThread);
    EXPECT_EQ (killState.getCurrentThread(), TargetThread::MessageThread);

    // The message thread renders too, and outside its blocks it is still the message thread.
    renderBlocks (1);
    EXPECT_EQ (killState.getCurrentThread(), TargetThread::MessageThread);
}

TEST_F (KillState, AWaitForSilenceReportsTheTimeItSleptInWholeSteps)
{
    struct Queue : ScriptTaskQueue
    {
        juce::Thread::ThreadID getScriptingThreadId() const noexcept override { return thread; }
        bool isBusy() const noexcept override { return false; }
        void enqueueCompilation (Processor*, SafeFunctionCall::Function) override {}
        void deactivateSleepUntilCompilation() noexcept override {}
        void stopScriptingThread() override {}

        // Atomic because it is written after the queue has been handed to the controller and while
        // the audio thread is running.
        std::atomic<juce::Thread::ThreadID> thread { nullptr };
    };

    auto& queue = controller.getService<Queue>();
    controller.setScriptTaskQueue (&queue);
    TestAudioThread audio (controller);
    auto suspended = false, refusedElsewhere = true;
    auto waited = 1000;

    std::thread (
        [&]
        {
            // Makes this thread the scripting thread, and must precede the wait, which is refused
            // elsewhere.
            queue.thread = juce::Thread::getCurrentThreadId();
            const SuspendHelpers::ScopedTicket ticket (&controller);
            suspended = killState.waitForAudioSuspension (&waited);
        })
        .join();

    int untouched = 7;
    // The call comes first and the comparison second, so a write to untouched would be seen. The
    // value 7 is no multiple of 20 and cannot be mistaken for a reported time.
    refusedElsewhere = ! killState.waitForAudioSuspension (&untouched) && untouched == 7;

    EXPECT_TRUE (suspended);
    EXPECT_TRUE (refusedElsewhere);
    // The time is given in steps of 20, so 0, 20 or 40 would pass and 30 would fail.
    EXPECT_EQ (waited % 20, 0) << waited;
    controller.setScriptTaskQueue (nullptr);
}

TEST_F (KillState, AnIllegalCallIsDescribedOnlyWhileTheGuardIsOn)
{
    using Operation = MainController::KillStateHandler::IllegalOperation;
    EXPECT_EQ (killState.reportIllegalCall (Operation::SampleCreation), "Illegal call in audio thread detected: \nSample creation");
    EXPECT_EQ (killState.reportIllegalCall (Operation::ScriptCompilation), "Illegal call in audio thread detected: \nScript compilation");
    // A value without a description still gives the heading, with nothing after the line break.
    EXPECT_EQ (killState.reportIllegalCall (Operation (3)), "Illegal call in audio thread detected: \n");

    killState.setReportIllegalCalls (false);
    EXPECT_EQ (killState.reportIllegalCall (Operation::SampleCreation), "");
}

TEST_F (KillState, WorkForTheScriptingThreadGoesToItsQueue)
{
    struct Queue : ScriptTaskQueue
    {
        juce::Thread::ThreadID getScriptingThreadId() const noexcept override { return nullptr; }
        bool isBusy() const noexcept override { return false; }
        // Keeps the processor and drops the function, so the job cannot run and its FAIL() stays
        // silent.
        void enqueueCompilation (Processor* processor, SafeFunctionCall::Function) override { queued = processor; }
        void deactivateSleepUntilCompilation() noexcept override { woken = true; }
        void stopScriptingThread() override {}

        Processor* queued = nullptr;
        bool woken = false;
    };

    auto& queue = controller.getService<Queue>();
    controller.setScriptTaskQueue (&queue);
    // Direct access is allowed until the first block has been rendered. From then on work for the
    // scripting thread has to go through the queue.
    EXPECT_TRUE (controller.isSyncAccessAllowed());
    renderBlocks (1);
    EXPECT_FALSE (controller.isSyncAccessAllowed());
    EXPECT_FALSE (killState.deferToThread (&root, job ([] { FAIL(); }), TargetThread::ScriptingThread));
    EXPECT_EQ (queue.queued, &root);

    // Quitting takes a further block and some pumping before the host is told. By then the queue
    // must have been woken, so that a sleeping script cannot hold up the shutdown.
    killState.requestQuit();
    renderBlocks (1);
    EXPECT_TRUE (pumpUntil ([&] { return controller.testHost.hasQuit; }));
    EXPECT_TRUE (queue.woken);
    EXPECT_FALSE (killState.isAlive());
}

TEST_F (KillState, TheDispatcherWaitsOutASuspensionAndSkipsDeadObjects)
{
    std::string calls;
    // Builds a callback that adds its own letter to calls, so the string shows both which
    // callbacks ran and in what order.
    const auto note = [&] (char name) { return [&calls, name] (Dispatchable*) { return calls += name, Dispatchable::Status::OK; }; };
    auto mortal = std::make_unique<Dispatchable>();
    Dispatchable object;

    // Nothing is suspended yet, so the call runs at once and returns true.
    EXPECT_TRUE (dispatcher.postToMessageThread (&object, note ('a')));

    SuspendHelpers::ScopedTicket ticket (&controller);
    // Three blocks, a fade out and two silent ones, bring the suspension into force. From here on
    // posted calls are queued and return false.
    renderBlocks (3);
    EXPECT_FALSE (dispatcher.postToMessageThread (mortal.get(), note ('x')));
    // The return type is spelled out because a body that only throws would be deduced as void. The
    // signal must end this one callback and not the rest of the queue.
    dispatcher.postToMessageThread (&object,
                                    [] (auto*) -> Dispatchable::Status { throw MainController::LockFreeDispatcher::AbortSignal(); });
    dispatcher.postToMessageThread (&object, note ('b'));
    // Dies with its call still queued. That call was posted before 'b', so if it ran the result
    // would be "axb".
    mortal.reset();
    EXPECT_EQ (calls, "a");

    ticket.release();
    EXPECT_TRUE (pumpUntil ([&] { return calls.size() > 1; }));
    EXPECT_EQ (calls, "ab");
}

TEST_F (KillState, ModulesComeAndGoWhileAudioRuns)
{
    std::atomic<float> level { 0.0f };
    // Takes the first sample of each block as the level: 1.0 without the effect and 0.5 with it.
    // Both are exact as floats, so they can be compared with ==.
    TestAudioThread audio (controller, [&] (const auto& block) { level = block.getSample (0, 0); });
    auto& modules = controller.getGlobalAsyncModuleHandler();
    auto* chain = root.getEffectChain().getHandler();

    auto effect = std::make_unique<GainEffect> (&controller, "Half", 0.5f);
    // Taken before the move below, after which effect is null. It turns null itself when the
    // module is deleted.
    const juce::WeakReference<Processor> added (effect.get());
    modules.addAsync (std::move (effect), [=] (auto module) { chain->add (std::move (module)); });
    ASSERT_TRUE (pumpUntil ([&] { return level == 0.5f; }));

    // The callback only takes the module out of the chain and returns the ownership. The deletion
    // happens afterwards, and the test waits for both the null reference and the old level.
    modules.removeAsync (added, [=] (auto* module) { return chain->release (module); });
    EXPECT_TRUE (pumpUntil ([&] { return added == nullptr && level == 1.0f; }));
}

TEST_F (KillState, AModuleHandedOverWithoutARemovalIsMarkedAtOnceAndDiesWithoutSilencingTheAudio)
{
    auto* chain = root.getEffectChain().getHandler();
    // The module is added, taken out again and then released from its unique_ptr, so nobody owns
    // it until removeAsync takes it over.
    auto* module = chain->release (chain->add (std::make_unique<GainEffect> (&controller, "Out"))).release();

    std::atomic<int> numBrokenBlocks { 0 };
    TestAudioThread audio (controller, [&] (const auto& block) { numBrokenBlocks += describeBlock (block) != '#' ? 1 : 0; });
    const juce::WeakReference<Processor> gone (module);
    // From the message thread it would be deleted at once.
    std::thread ([&] { controller.getGlobalAsyncModuleHandler().removeAsync (module, {}); }).join();

    EXPECT_TRUE (gone != nullptr && gone->isWaitingForDeletion());
    EXPECT_FALSE (killState.hasPendingTickets());
    EXPECT_TRUE (pumpUntil ([&] { return gone == nullptr; }));
    // Two more blocks after the deletion, so that a fade which started late would be counted as
    // well.
    audio.waitForBlocks (2);
    EXPECT_EQ (numBrokenBlocks, 0);
}

// The module leaves the chain at once in each case. The object dies on the spot only if the caller
// is the message thread and the script lock is free; otherwise it stays until the message thread
// is pumped.
TEST_F (KillState, AModuleTakenOutOfAChainDiesOnTheMessageThreadWhenNoScriptRuns)
{
    auto* chain = root.getEffectChain().getHandler();
    auto& scriptLock = controller.getLocks().getUnchecked (LockType::ScriptLock);

    enum class Caller
    {
        messageThread,
        otherThread,
        messageThreadWhileAScriptRuns
    };

    for (const auto caller : { Caller::messageThread, Caller::otherThread, Caller::messageThreadWhileAScriptRuns })
    {
        SCOPED_TRACE ((int) caller);
        const juce::WeakReference<Processor> module (chain->add (std::make_unique<GainEffect> (&controller, "Half")));
        std::promise<void> scriptEnds;
        std::atomic<bool> scriptRuns { false };
        std::thread script;

        if (caller == Caller::messageThreadWhileAScriptRuns)
        {
            script = std::thread (
                [&]
                {
                    const juce::ScopedLock running (scriptLock);
                    scriptRuns = true;
                    scriptEnds.get_future().wait();
                });

            // The lock has to be held before remove() is called, or this case could turn into the
            // plain message thread case.
            while (! scriptRuns)
                std::this_thread::yield();
        }

        if (caller == Caller::otherThread)
            std::thread ([&] { chain->remove (module); }).join();
        else
            chain->remove (module);

        EXPECT_EQ (chain->getNumProcessors(), 0);
        EXPECT_EQ (module == nullptr, caller == Caller::messageThread);

        // Must precede join(), as the script thread leaves its lock only after this. In the other
        // two cases nobody waits for it and it has no effect.
        scriptEnds.set_value();

        if (script.joinable())
            script.join();

        EXPECT_TRUE (pumpUntil ([&] { return module == nullptr; }));
    }
}

TEST_F (KillState, PreloadListenersHearTheStartAndTheEnd)
{
    struct Listener : MainController::SampleManager::PreloadListener
    {
        using PreloadListener::PreloadListener;
        void preloadStateChanged (bool isPreloading) override { state = isPreloading; }
        // Empty until the first call. An empty optional equals neither true nor false, so the two
        // waits below can end only through a real call.
        std::optional<bool> state;
    } listener (controller.getSampleManager());

    TestAudioThread audio (controller);
    std::promise<void> gate;
    // The waiting job keeps the preload open until the start has been heard. Without it start and
    // end could pass before the first check.
    killState.deferToThread (&root, job ([&] { gate.get_future().wait(); }), loadingThread);
    EXPECT_TRUE (pumpUntil ([&] { return listener.state == true; }));
    gate.set_value();
    EXPECT_TRUE (pumpUntil ([&] { return listener.state == false; }));
}

TEST_F (KillState, PreloadListenersMayComeAndGoOnAnotherThreadWhileTheyAreCalled)
{
    using SampleManager = MainController::SampleManager;
    auto& samples = controller.getSampleManager();
    std::atomic<int> numCalls { 0 }, numCallsWhileBroken { 0 };

    // Its state is whole only between the end of its constructor and the start of its destructor.
    struct Listener : SampleManager::PreloadListener
    {
        // With byOwner the registration is left to this constructor, which adds the listener only
        // once state is filled in. A call that came earlier would find it unfinished.
        Listener (SampleManager& manager, std::atomic<int>& calls, std::atomic<int>& broken)
            : PreloadListener (manager, Registration::byOwner), samples (manager), numCalls (calls), numCallsWhileBroken (broken)
        {
            state = "whole";
            samples.addPreloadListener (this);
        }

        ~Listener() override
        {
            // Comes first, while the object is still whole. A call in progress on another thread
            // has to be over when this returns, or it would read state while it changes.
            samples.removePreloadListener (this);
            state = "gone";
        }

        void preloadStateChanged (bool) override
        {
            ++numCalls;
            numCallsWhileBroken += state != "whole" ? 1 : 0;
        }

        SampleManager& samples;
        std::atomic<int>& numCalls;
        std::atomic<int>& numCallsWhileBroken;
        std::string state;
    };

    // Heard in every round, whatever the other thread is doing.
    const Listener resident (samples, numCalls, numCallsWhileBroken);

    std::atomic<bool> shouldStop { false };
    std::thread churn (
        [&]
        {
            std::deque<std::unique_ptr<Listener>> living;

            while (! shouldStop)
            {
                living.push_back (std::make_unique<Listener> (samples, numCalls, numCallsWhileBroken));

                // Up to eight listeners stay alive. The ninth pushes out the oldest, so adding and
                // removing go on side by side with the calls.
                if (living.size() > 8)
                    living.pop_front();
            }
        });

    // Kept in a flag instead of an ASSERT, which would leave the function with churn still
    // joinable, and destroying such a thread ends the program.
    bool heard = true;

    for (int round = 0; round < 20 && heard; ++round)
    {
        // Read before the flag changes, so that a call made at once still counts for this round.
        const auto before = numCalls.load();
        round % 2 == 0 ? samples.setPreloadFlag() : samples.clearPreloadFlag();
        heard = pumpUntil ([&] { return numCalls > before; });
    }

    shouldStop = true;
    churn.join();
    EXPECT_TRUE (heard);
    EXPECT_EQ (numCallsWhileBroken, 0);
}

TEST_F (KillState, SamplersRefreshOnceAndFollowTheDiskMode)
{
    struct Sampler : GainEffect, MainController::SampleManager::Client
    {
        using GainEffect::GainEffect;
        // Stays true for good, so the sampler never reports that it is done. That the second
        // preloadEverything() causes no further refresh is up to the sample manager.
        bool hasPendingPreloadRefresh() const override { return true; }
        bool refreshPreloadSizes() override { return ++numRefreshes > 0; }
        void setPreloadMultiplier (int multiplier) override { multipliers.push_back (multiplier); }

        int numRefreshes = 0;
        std::vector<int> multipliers;
    };

    auto& sampler = addEffect<Sampler> ("Sampler");
    auto& samples = controller.getSampleManager();
    samples.setPreloadDeferred (true);
    samples.preloadEverything();
    samples.preloadEverything();
    EXPECT_EQ (sampler.numRefreshes, 1);

    for (const auto mode : { 0, 1, 1, 0 })
        samples.setDiskMode (mode);

    // Mode 0 is in force at the start, so the first 0 is ignored. The first 1 gives multiplier 2,
    // the second 1 is a repeat, and the final 0 gives multiplier 1.
    EXPECT_THAT (sampler.multipliers, ElementsAre (2, 1));

    controller.setChanged (false);
    samples.setDiskMode (0);
    EXPECT_FALSE (controller.isChanged()) << "the mode in force changes nothing";
    EXPECT_THAT (sampler.multipliers, ElementsAre (2, 1));
    samples.setDiskMode (1);
    EXPECT_TRUE (controller.isChanged());
}

TEST_F (KillState, ThePreloadJobDropsThePoolJobsQueuedBehindItAndRunsThoseBefore)
{
    struct Job : SampleThreadPool::Job
    {
        Job (std::function<void()> work) : SampleThreadPool::Job ("Test"), body (std::move (work)) {}
        // Called here because body is destroyed right after this destructor; in the base class it
        // would come too late.
        ~Job() override { detach(); }

        Result runJob() override
        {
            body();
            return Result::Finished;
        }

        std::function<void()> body;
    };

    TestAudioThread audio (controller);
    auto& pool = controller.getSampleManager().getThreadPool();
    std::promise<void> gate;
    std::atomic<bool> aheadRan { false }, behindRan { false };
    std::string order;

    // std::function needs a copyable callable and a future can only be moved, hence share(). The
    // job keeps the pool busy until the others are in place.
    Job blocker ([future = gate.get_future().share()] { future.wait(); });
    Job ahead ([&] { aheadRan = true; order += "ahead "; });
    Job behind ([&] { behindRan = true; });

    pool.addJob (&blocker);
    pool.addJob (&ahead);
    // Its place between ahead and behind is what the test is about: what was queued before it
    // still runs, and what comes after is stopped and taken out.
    killState.deferToThread (&root, job ([&] { order += "deferred"; }), loadingThread);
    pool.addJob (&behind);
    gate.set_value();

    ASSERT_TRUE (waitForLoader());
    EXPECT_EQ (order, "ahead deferred");
    EXPECT_TRUE (behind.isStopRequested());
    EXPECT_FALSE (behind.isQueued());
    EXPECT_FALSE (behindRan);
}

//==============================================================================
using TypedLocks = ControllerFixture;

TEST_F (TypedLocks, TheOrderIsEnforced)
{
    using enum LockHelpers::Type;

    // Each row names the lock held, the lock wanted and the expected objection, empty if the order
    // is fine. The test runs on the message thread, which counts as holding the MessageLock
    // already, hence LockedBySameThread in the last row.
    const std::tuple<LockType, LockType, std::optional<Reason>> cases[] = {
        { ScriptLock, SampleLock, {} },
        { ScriptLock, AudioLock, {} },
        { AudioLock, IteratorLock, {} },
        { AudioLock, AudioLock, Reason::LockedBySameThread },
        { AudioLock, ScriptLock, Reason::PossibleDeadlock },
        { IteratorLock, SampleLock, Reason::PossibleDeadlock },
        { SampleLock, IteratorLock, Reason::SampleLockWhileIterating },
        { ScriptLock, MessageLock, Reason::LockedBySameThread },
    };

    for (const auto& [held, wanted, objection] : cases)
    {
        const ScopedTypeLock outer (&controller, held);
        EXPECT_EQ (controller.getLocks().findObjection (wanted), objection);
        // The scoped lock does not throw when it is refused but reports that it holds nothing. The
        // temporary is gone at the end of this statement.
        EXPECT_EQ (ScopedTypeLock (&controller, wanted).holdsLock(), ! objection);
        // Checks that the attempt has not disturbed the outer lock. In the row with AudioLock
        // twice, a refused lock that still unlocked on its way out would clear the holder.
        EXPECT_EQ (controller.getLocks().getHolder (held), TargetThread::MessageThread);
    }

    std::thread (
        [&]
        {
            // Caught within the thread, as an exception that left its function would end the
            // program.
            try
            {
                controller.getLockForType (MessageLock);
                ADD_FAILURE();
            }
            catch (const LockHelpers::BadLockException& exception)
            {
                EXPECT_EQ (exception.getErrorMessage(), "Error at acquiring MessageLock: WhyULockMessageThread");
            }
        })
        .join();
}

TEST_F (TypedLocks, TwoThreadsOfOneRoleAreToldApart)
{
    std::thread (
        [&]
        {
            const ScopedTypeLock lock (&controller, LockType::SampleLock);
            EXPECT_TRUE (LockHelpers::isLockedByCurrentThread (&controller, LockType::SampleLock));
            // Both threads have the same role, so a check by role alone would answer
            // LockedBySameThread. The question itself does not wait for the lock, which the outer
            // thread holds until the join is over.
            std::thread ([&] { EXPECT_EQ (controller.getLocks().findObjection (LockType::SampleLock), std::nullopt); }).join();
        })
        .join();

    // Free also stands for a lock that nobody holds.
    EXPECT_EQ (controller.getLocks().getHolder (LockType::SampleLock), TargetThread::Free);
}
} // namespace
} // namespace vexa::test
