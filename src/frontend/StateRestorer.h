#pragma once

#include "base/threads/ChangeStamp.h"
#include "base/threads/HostActivity.h"
#include "base/threads/SpinLock.h"
#include "base/threads/WorkerThread.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace vexa
{
/** Carries out the host's restores of the saved state on a thread of its own, so that the host's call only reads the
    bytes, and counts each in samples, as a change of space is counted, so that a render sounds the same every time.

    The first block that begins after the host's call stamps the restore, and the whole restored state is heard from the
    first block that begins handOverSeconds after that block's start: the knobs' values from that block, a new space
    handed over there by the reverb, which counts its request from the stamp. Where nothing has played since the plug-in
    was prepared, the restore is in force from the first sample; where the host has played nothing for a while before
    that block (HostActivity, which an offline render never pauses), nothing has been heard since the restore either,
    and the whole of it is in force from that block's first sample, the stamp telling the reverb so. The thread has until
    that block to do the work; only where it has not does the audio thread wait for it there: at the block of the
    hand-over where the thread is behind (offline, faster than real time, or a machine far over its load), and where
    the hand-over is the stamping block itself, at the first block after a pause, where the work asked for just before
    is not done. The host's call wakes the thread where the host plays nothing, as
    the thread found at its last look, so that a pause gives it the time. Where the thread is not running, a restore is
    released unapplied when it is stamped, and nothing waits for it.

    Restores that come while one is stamped and not yet heard wait for it; of those, the last wins, and it is stamped at
    the block after the one where the one before is heard, and carried out once that block has ended, so that nothing
    of it takes the place of what the one before has the signal code take up in that block. None is lost that comes
    after the one before was heard.

    What the host sets while a restore waits comes after it: the restorer's thread hands it over with the restore, before
    the restore counts as carried out (getNumApplied()), so that a host that finds it carried out finds those values in
    force too, and whatever it sets or reads from then on comes after them. The hand-over makes two passes; a thread that
    keeps such a value holds the last pass back meanwhile (keepHandOver()), so that the last pass finds the value, or the
    thread finds the restore carried out.
*/
class StateRestorer final : private WorkerThread
{
public:
    /** Carries out one restore of the bytes that the host gave, on the restorer's thread, inside the scope of its change. */
    using Apply = std::function<void (const juce::MemoryBlock&)>;

    /** Brings in what was kept for that restore while it waited, on the thread that carried it out, outside its scope and
        before it counts as carried out; called a second time for the last pass, for what was kept meanwhile. */
    using HandOver = std::function<void (std::uint64_t)>;

    static constexpr double handOverSeconds = 0.1;

    StateRestorer();
    ~StateRestorer() override;

    void start (Apply, HandOver);
    void stop();

    /** The host's call, on any thread, once it has checked the bytes: keeps them for the thread, and for a host that asks
        for the state before the restore is carried out. While the host plays it wakes no thread, which would take the
        core of the caller, whose blocks are due: the audio thread wakes it at the next block. Where the host plays
        nothing, as the thread found when it last looked (HostActivity::seemsPaused()), the next block takes the whole
        restore at once, so it wakes the thread. */
    void post (const void* data, size_t size);

    /** Any thread: how many restores the host has asked for, each of which is carried out or overtaken by a later one. */
    std::uint64_t getNumPosted() const noexcept { return posted.load (std::memory_order_acquire); }

    /** Any thread: the number of the last restore carried out, or overtaken by a later one. */
    std::uint64_t getNumApplied() const noexcept { return applied.load (std::memory_order_acquire); }

    /** Any thread: whether a restore that the host asked for has yet to be carried out. */
    bool isPending() const noexcept { return applied.load (std::memory_order_acquire) < posted.load (std::memory_order_acquire); }

    /** Any thread but the audio thread, while it keeps a value for the restore that is pending: no restore counts as
        carried out until the lock is let go, and the last pass of the hand-over then finds the value. */
    [[nodiscard]] std::unique_lock<SpinLock> keepHandOver() const noexcept { return std::unique_lock (handOverLock); }

    /** The audio thread's: a lock that it does not own where the hand-over's last pass is under way, or another thread
        keeps a value. */
    [[nodiscard]] std::unique_lock<SpinLock> tryKeepHandOver() const noexcept { return std::unique_lock (handOverLock, std::try_to_lock); }

    /** The bytes of the last restore asked for, while it is pending, and its number. */
    std::optional<std::pair<std::uint64_t, juce::MemoryBlock>> getPendingState() const;

    /** While nothing plays: waits for what the host asked for to be carried out, and has it in force from the next sample. */
    void finishNow();

    /** The same where the restorer's thread is not running, on the calling thread: carries out what the host asked for
        as the thread would, and has it in force from the next sample. For a caller that restores states one after
        another as fast as it can, and would otherwise wait for the thread to wake each time. */
    void carryOutHere();

    /** While nothing plays: the rate that gives the hand-over's length in samples, and the longest block, which tells
        how long the host may leave between two while it plays. Nothing has played after it. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Audio thread, before a block, and after it with its length: stamps, and hands over where due. */
    void beginBlock() noexcept;
    void endBlock (int numSamples) noexcept;

    const ChangeStamp& getStamp() const noexcept { return stamp; }

    /** The pace of the host's blocks, which tells when it plays nothing; a test may give it another clock. */
    HostActivity& getHostActivity() noexcept { return activity; }

    /** How long the thread took to carry out the last restore: what the host's call would take if it did the work itself. */
    double getLastWorkSeconds() const noexcept { return lastWorkSeconds.load (std::memory_order_relaxed); }

    /** The times that the audio thread has had to wait for the restorer's thread. */
    int getNumWaits() const noexcept { return numWaits.load (std::memory_order_relaxed); }

private:
    void run() override;

    /** Carries out the next restore that is due, on the calling thread. False if none is. */
    bool carryOutNext();

    /** What the host asked for, numbered as the changes are. */
    struct Posted
    {
        std::uint64_t change;
        std::vector<char> bytes;
    };

    ChangeStamp stamp;
    HostActivity activity;
    Apply apply;
    HandOver handOver;
    mutable SpinLock handOverLock;

    mutable std::mutex lock; // for the list
    std::vector<Posted> waiting;
    std::vector<char> spare; // the bytes of one carried out, kept so that the host's call need not allocate
    std::atomic<std::uint64_t> posted { 0 }, applied { 0 };

    // The audio thread's own, or that of a thread that plays while it does not.
    std::int64_t position = 0, dueAt = 0, handOverDelay = 4410;
    bool hasPlayed = false;
    std::atomic<std::uint64_t> releasing { 0 }; // the restore released by the block under way
    std::atomic<int> numWaits { 0 };
    std::atomic<double> lastWorkSeconds { 0.0 };
};
} // namespace vexa
