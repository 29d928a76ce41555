#include "base/threads/SampleThreadPool.h"

#include "base/threads/ThreadTokenQueue.h"

namespace vexa
{
/** What the queue holds in a job's place. Unlike a weak reference, it stays true while another thread deletes the job. */
struct SampleThreadPool::Anchor
{
    std::recursive_mutex lock;
    Job* job = nullptr;
};

SampleThreadPool::Job::Job (juce::String jobName) : name (std::move (jobName)), anchor (std::make_shared<Anchor>()) { anchor->job = this; }

SampleThreadPool::Job::~Job() { detach(); }

void SampleThreadPool::Job::detach()
{
    const std::scoped_lock guard (anchor->lock);
    anchor->job = nullptr;
}

void SampleThreadPool::Job::resetState() noexcept
{
    queued = running = stopRequested = false;
    pool = nullptr;
}

SampleThreadPool::SampleThreadPool()
    : WorkerThread ("Sample Loading Thread"), queue (std::make_unique<ThreadTokenQueue<std::shared_ptr<Anchor>>> (8192))
{
    start (9);
}

SampleThreadPool::~SampleThreadPool() { stop(); }

void SampleThreadPool::addJob (Job* job)
{
    if (job == nullptr)
        return;

    job->queued = true;
    queue->push (job->anchor);
    wake();
}

void SampleThreadPool::discardPendingJobs()
{
    ++numDiscarding;
    const std::scoped_lock guard (runLock);

    for (std::shared_ptr<Anchor> anchor; queue->pop (anchor);)
    {
        const std::scoped_lock jobGuard (anchor->lock);

        if (anchor->job != nullptr)
        {
            anchor->job->stopRequested = true;
            anchor->job->queued = false;
        }
    }

    --numDiscarding;
    wake();
}

void SampleThreadPool::run()
{
    // The mutex is not fair: without standing back, a job that keeps running again would shut a discard out.
    while (! threadShouldExit())
        if (numDiscarding > 0 || ! runNextJob())
            waitForWork (500);
}

bool SampleThreadPool::runNextJob()
{
    // Popped under the lock: an entry taken just before discardPendingJobs() took it would still run after the discard.
    const std::scoped_lock guard (runLock);
    std::shared_ptr<Anchor> anchor;

    if (! queue->pop (anchor))
        return false;

    const std::scoped_lock jobGuard (anchor->lock);

    if (auto* job = anchor->job)
    {
        job->pool = this;
        job->running = true;
        const auto result = job->runJob();
        job->running = false;

        if (result == Job::Result::RunAgain)
            queue->push (anchor);
        else
            job->queued = false;
    }

    return true;
}
} // namespace vexa
