#include "frontend/StateRestorer.h"

#include "base/threads/SpinLock.h"

namespace vexa
{
StateRestorer::StateRestorer() : WorkerThread ("State Restore") { waiting.reserve (4); }

StateRestorer::~StateRestorer() { stop(); }

void StateRestorer::start (Apply function, HandOver handOverFunction)
{
    jassert (! isThreadRunning());
    apply = std::move (function);
    handOver = std::move (handOverFunction);
    WorkerThread::start (6);
}

void StateRestorer::stop() { WorkerThread::stop(); }

void StateRestorer::post (const void* data, size_t size)
{
    {
        const std::scoped_lock guard (lock);
        const auto previous = posted.load (std::memory_order_relaxed), stamped = stamp.getLastStamped();

        // Of those that wait to be stamped, the last wins. The one before this may be being stamped now.
        std::erase_if (waiting, [&] (const Posted& earlier) { return earlier.change > stamped && earlier.change < previous; });

        auto bytes = std::exchange (spare, {});
        bytes.assign (static_cast<const char*> (data), static_cast<const char*> (data) + size);
        waiting.push_back ({ previous + 1, std::move (bytes) });
        posted.store (previous + 1, std::memory_order_release);
    }

    // Where the host plays nothing, the next block takes the whole restore at once, and it may come at any moment: the
    // thread starts on it now, which takes a core from no audio. While the host plays, the audio thread wakes it. The
    // thread has looked whether the host plays at its last wake, so that the call reads no clock, which between two
    // restores goes cold and took as long as the rest of the call; a restore in the first 0.1 s of a pause, before it
    // looks again, it finds when it does.
    if (activity.seemsPaused())
        wake();
}

std::optional<std::pair<std::uint64_t, juce::MemoryBlock>> StateRestorer::getPendingState() const
{
    const std::scoped_lock guard (lock);

    if (! isPending() || waiting.empty())
        return {};

    const auto& newest = waiting.back();
    return std::pair { newest.change, juce::MemoryBlock (newest.bytes.data(), newest.bytes.size()) };
}

void StateRestorer::run()
{
    while (! threadShouldExit())
    {
        activity.look();

        // A restore that the host asked for while nothing plays is found soon after.
        if (! carryOutNext())
            waitForWork (posted.load (std::memory_order_acquire) > applied.load (std::memory_order_relaxed) ? 2 : 100);
    }
}

void StateRestorer::carryOutHere()
{
    jassert (! isThreadRunning());
    const auto newest = posted.load (std::memory_order_acquire);

    if (stamp.getLastReleased() == stamp.getLastStamped() && newest > stamp.getLastStamped())
        stamp.stamp (newest);

    while (carryOutNext())
    {
    }

    if (const auto change = stamp.getLastStamped(); change != stamp.getLastReleased())
        stamp.release (change);
}

bool StateRestorer::carryOutNext()
{
    // The one that is stamped, or, while none waits to be heard, the last that the host asked for: what it does is
    // held back until the audio thread stamps it and has it heard. Not while the block that released the one before is
    // under way: the signal code takes up what that one held back in that block, and a later one would hold it back
    // again in its place.
    auto change = stamp.getLastStamped();

    if (change == stamp.getLastReleased())
    {
        if (releasing.load (std::memory_order_acquire) != 0)
            return false;

        change = posted.load (std::memory_order_acquire);
    }

    if (change <= applied.load (std::memory_order_relaxed))
        return false;

    std::optional<juce::MemoryBlock> state;
    {
        const std::scoped_lock guard (lock);

        // The one that was stamped, or, where a later one took its place as it was stamped, that one.
        for (const auto& entry : waiting)
            if (entry.change >= change && ! state)
                std::tie (change, state) = std::pair { entry.change, juce::MemoryBlock (entry.bytes.data(), entry.bytes.size()) };
    }

    if (state)
    {
        const auto start = juce::Time::getHighResolutionTicks();
        const ChangeStamp::Scope scope (stamp, change);
        apply (*state);
        lastWorkSeconds.store (juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start),
                               std::memory_order_relaxed);
    }

    stamp.markCarriedOut (change);

    // What the host set while the restore waited is brought in before the restore counts as carried out, so that a host
    // that sees it carried out finds those values in force, and what it sets next comes after them. A value kept as the
    // first pass went by is found by the last, which holds back any thread that would keep one.
    handOver (change);
    const std::scoped_lock handingOver (handOverLock);
    handOver (change);

    {
        // The bytes are kept until now, for a host that asks for the state meanwhile.
        const std::scoped_lock guard (lock);
        for (auto& entry : waiting)
            if (entry.change <= change && entry.bytes.capacity() > spare.capacity())
                spare = std::move (entry.bytes);

        std::erase_if (waiting, [&] (const Posted& entry) { return entry.change <= change; });
        applied.store (change, std::memory_order_release);
    }

    return true;
}

void StateRestorer::prepare (double sampleRate, int maximumBlockSize)
{
    finishNow();
    handOverDelay = juce::roundToInt (handOverSeconds * sampleRate);
    activity.prepare (sampleRate, maximumBlockSize);
    position = 0;
    hasPlayed = false;
    releasing = 0;
    stamp.setPosition (0);
}

void StateRestorer::finishNow()
{
    const auto newest = posted.load (std::memory_order_acquire);

    if (stamp.getLastReleased() == stamp.getLastStamped() && newest > stamp.getLastStamped())
        stamp.stamp (newest);

    const auto change = stamp.getLastStamped();

    if (change == stamp.getLastReleased())
        return;

    wake();

    for (SpinWait wait; applied.load (std::memory_order_acquire) < change && isThreadRunning();)
        wait.pause();

    stamp.release (change);
}

void StateRestorer::beginBlock() noexcept
{
    activity.beginBlock();
    stamp.setPosition (position);

    // The next restore is stamped once the one before is heard. Where nothing has been heard since it was asked for,
    // before anything played or while the host played nothing, it is heard from this block on.
    if (const auto newest = posted.load (std::memory_order_acquire);
        stamp.getLastReleased() == stamp.getLastStamped() && newest > stamp.getLastStamped())
    {
        const auto atOnce = ! hasPlayed || activity.wasPausedBeforeBlock();
        stamp.stamp (newest, atOnce);
        dueAt = atOnce ? position : position + handOverDelay;
        wake();
    }

    const auto change = stamp.getLastStamped();

    if (change == stamp.getLastReleased())
        return;

    // With no thread to carry it out, it is released at once, unapplied, so that nothing waits for it.
    if (position < dueAt && isThreadRunning())
        return;

    if (applied.load (std::memory_order_acquire) < change)
    {
        numWaits.fetch_add (1, std::memory_order_relaxed);

        for (SpinWait wait; applied.load (std::memory_order_acquire) < change && isThreadRunning();)
            wait.pause();
    }

    releasing.store (change, std::memory_order_release);
    stamp.release (change);
}

void StateRestorer::endBlock (int numSamples) noexcept
{
    position += numSamples;
    activity.endBlock();

    if (releasing.exchange (0, std::memory_order_acq_rel) != 0 && posted.load (std::memory_order_acquire) > stamp.getLastReleased())
        wake();

    hasPlayed = hasPlayed || numSamples > 0;
}
} // namespace vexa
