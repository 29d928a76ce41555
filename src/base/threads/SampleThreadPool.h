#pragma once

#include "base/threads/WorkerThread.h"

#include <mutex>

namespace vexa
{
template <typename>
class ThreadTokenQueue;

/** The one thread of a plug-in instance that does its disk work. It runs jobs one by one, in the order they came. */
class SampleThreadPool : public WorkerThread
{
    struct Anchor;

public:
    /** Owned by its user. One that is destroyed while it waits is skipped. */
    class Job
    {
    public:
        enum class Result
        {
            Finished = 0,
            RunAgain = 1 ///< Goes to the back of the queue.
        };

        explicit Job (juce::String name);
        virtual ~Job();

        virtual Result runJob() = 0;

        const juce::String& getName() const noexcept { return name; }
        SampleThreadPool* getPool() const noexcept { return pool; }
        bool isQueued() const noexcept { return queued; }
        bool isRunning() const noexcept { return running; }
        bool isStopRequested() const noexcept { return stopRequested; }
        void resetState() noexcept;

    protected:
        /** Waits for a run in progress and prevents any other. For the destructor of a job that may still be running. */
        void detach();

    private:
        friend class SampleThreadPool;

        const juce::String name;
        const std::shared_ptr<Anchor> anchor;
        std::atomic<bool> queued { false }, running { false }, stopRequested { false };
        std::atomic<SampleThreadPool*> pool { nullptr };
    };

    SampleThreadPool();
    ~SampleThreadPool() override;

    /** Any thread, the audio thread included. A job that is added twice runs twice. */
    void addJob (Job*);

    /** Waits for the running job, then takes every waiting one out and asks it to stop. */
    void discardPendingJobs();

private:
    void run() override;
    bool runNextJob();

    const std::unique_ptr<ThreadTokenQueue<std::shared_ptr<Anchor>>> queue;
    std::recursive_mutex runLock;
    std::atomic<int> numDiscarding { 0 };
};
} // namespace vexa
