#include "core/controller/SampleManager.h"

#include "core/processors/ProcessorIterator.h"
#include "core/processors/synths/ModulatorSynthChain.h"

namespace vexa
{
namespace
{
using SampleManager = MainController::SampleManager;

/** Needs the audio lock, which keeps the tree still just as the iterator lock does. */
void tellNonRealtimeProcessors (Processor& processor, bool isNonRealtime)
{
    if (auto* listener = dynamic_cast<NonRealtimeProcessor*> (&processor))
        listener->nonRealtimeModeChanged (isNonRealtime);

    for (int i = 0; i < processor.getNumChildProcessors(); ++i)
        if (auto* child = processor.getChildProcessor (i))
            tellNonRealtimeProcessors (*child, isNonRealtime);
}
} // namespace

MainController::SampleManager::PreloadListener::PreloadListener (SampleManager& sampleManager, Registration registration)
    : manager (&sampleManager)
{
    if (registration == Registration::atConstruction)
        sampleManager.addPreloadListener (this);
}

MainController::SampleManager::PreloadListener::~PreloadListener()
{
    if (manager != nullptr)
        manager->removePreloadListener (this);
}

//==============================================================================
MainController::SampleManager::SampleManager (MainController& owner) : controller (owner)
{
    pendingProcessors.reserve (numPreallocatedCalls);
    startTimer (30);
}

MainController::SampleManager::~SampleManager()
{
    stopTimer();
    stopLoadingThread();
}

void SampleManager::addPreloadListener (PreloadListener* listener)
{
    preloadListeners.add (listener);
}

void SampleManager::removePreloadListener (PreloadListener* listener)
{
    preloadListeners.remove (listener);
}

void SampleManager::stopLoadingThread()
{
    threadPool.stop();
    loadingThreadId = nullptr;

    for (DeferredCall dropped; deferredCalls.pop (dropped);)
        forget (dropped.processor);
}

//==============================================================================
void SampleManager::addDeferredFunction (Processor* processor, SafeFunctionCall::Function function)
{
    {
        const std::scoped_lock guard (pendingLock);
        pendingProcessors.push_back (processor);
        ++numPendingCalls;
    }

    deferredCalls.push ({ { processor, std::move (function) }, processor, SuspendHelpers::ScopedTicket (&controller) });
    listenersNeedUpdate = true;
    scheduleJob();
}

bool SampleManager::hasPendingFunction (const Processor* processor) const noexcept
{
    const std::scoped_lock guard (pendingLock);
    return std::find (pendingProcessors.begin(), pendingProcessors.end(), processor) != pendingProcessors.end();
}

void SampleManager::forget (const Processor* processor) noexcept
{
    const std::scoped_lock guard (pendingLock);
    pendingProcessors.erase (std::find (pendingProcessors.begin(), pendingProcessors.end(), processor));
    --numPendingCalls;
}

void SampleManager::scheduleJob()
{
    if (! jobScheduled.exchange (true))
        threadPool.addJob (&job);
}

SampleThreadPool::Job::Result SampleManager::PreloadJob::runJob()
{
    // Whatever waits behind this job was meant for the samples as they were. The pool's jobs are dropped here, on the
    // loading thread, and not where a call is queued: dropping them waits for the pool's running job, which would hold
    // the message thread or a script up for a disk read. So the jobs queued before this one have run.
    if (owner.isPreloading())
        owner.threadPool.discardPendingJobs();

    // Cleared after the discard, which would drop the job queued again, and before the calls run, so that a call queued
    // meanwhile queues the job again: one queued as the last was taken would otherwise wait, its ticket holding the
    // audio silent, until another call came.
    owner.jobScheduled = false;

    // The run before this one may have done its work already.
    if (! owner.isPreloading())
        return Result::Finished;

    owner.runDeferredCalls();
    owner.clearPreloadFlag();
    return Result::Finished;
}

void SampleManager::runDeferredCalls()
{
    // A call that fails doesn't stop the others: their tickets would keep the audio silent.
    for (DeferredCall next; ! controller.isShuttingDown() && deferredCalls.pop (next); next = {})
    {
        const SuspendHelpers::ScopedTicket ownTicket (&controller);

        setPreloadMessage ("Kill voices...");
        controller.getKillStateHandler().suspendAudio();
        setPreloadMessage ({});

        if (! controller.isShuttingDown())
            next.call.call();

        forget (next.processor);
    }
}

//==============================================================================
void SampleManager::startPreloading()
{
    setPreloadFlag();
    scheduleJob();
}

void SampleManager::setPreloadFlag() noexcept
{
    if (! preloadFlag.exchange (true))
        listenersNeedUpdate = true;
}

void SampleManager::clearPreloadFlag() noexcept
{
    progress = 0.0;
    preloadFlag = false;
    listenersNeedUpdate = true;
}

juce::String SampleManager::getPreloadMessage() const
{
    const std::scoped_lock guard (messageLock);
    return preloadMessage;
}

void SampleManager::setPreloadMessage (const juce::String& message)
{
    const std::scoped_lock guard (messageLock);
    preloadMessage = message;
}

void SampleManager::timerCallback()
{
    if (listenersNeedUpdate.exchange (false))
        preloadListeners.call ([busy = isPreloading()] (PreloadListener& listener) { listener.preloadStateChanged (busy); });
}

void SampleManager::preloadEverything()
{
    if (! preloadDeferred.exchange (false))
        return;

    const auto refresh = [] (Processor* processor)
    { return dynamic_cast<Client&> (*processor).refreshPreloadSizes() ? SafeFunctionCall::Status::OK : SafeFunctionCall::Status::stopped; };

    auto& killState = controller.getKillStateHandler();
    const auto isLoadingThread = killState.getCurrentThread() == TargetThread::SampleLoadingThread;
    const auto holdsSampleLock = LockHelpers::isLockedByCurrentThread (&controller, LockHelpers::Type::SampleLock);

    for (auto* processor : ProcessorIterator<> (controller.getMainSynthChain()))
    {
        if (const auto* client = dynamic_cast<Client*> (processor); client == nullptr || ! client->hasPendingPreloadRefresh())
            continue;

        if (isLoadingThread && (holdsSampleLock || ! processor->isOnAir()))
            refresh (processor);
        else
            killState.deferToThread (processor, refresh, TargetThread::SampleLoadingThread);
    }
}

void SampleManager::setDiskMode (int mode)
{
    if (const auto isSlow = mode == 1; slowDisk.exchange (isSlow) == isSlow)
        return;

    controller.setChanged();

    for (auto* client : ProcessorIterator<Client> (controller.getMainSynthChain()))
        client->setPreloadMultiplier (getPreloadMultiplier());
}

void SampleManager::handleNonRealtimeState()
{
    if (nonRealtime == propagatedNonRealtime)
        return;

    const juce::ScopedLock lock (controller.getLock());
    propagatedNonRealtime = nonRealtime.load();
    tellNonRealtimeProcessors (*controller.getMainSynthChain(), propagatedNonRealtime);
}
} // namespace vexa
