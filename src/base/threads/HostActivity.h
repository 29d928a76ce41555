#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <utility>

namespace vexa
{
/** Tells whether the host plays nothing: it has called no block for longer than a host that plays ever leaves between
    two, four of its longest blocks at the rate and no less than 200 ms. A host that stops its transport and calls no
    block meanwhile plays nothing, and nothing of what it played is heard until it plays again.

    The time runs from the end of the last block, so that a block that waits for a thread of the plug-in's, as an export
    faster than real time may, does not make the host look as if it had paused. The audio thread says where its blocks
    begin and end; any thread may ask. The clock is steady_clock's, or another in tests.

    Signal code that is given the host's blocks in shorter parts knows only the length of those: while the plug-in plays
    a block, it finds the host's own activity (Playing) and follows its longest block, and whether it renders offline.

    In an offline render a gap between two blocks says nothing of the music: an export on a loaded machine, or a host
    that does other work between its blocks, must give the same samples every time. There only the host's own calls
    tell that nothing was heard (a new prepare, a reset), and no clock is read: the host never seems to pause.
*/
class HostActivity
{
public:
    using Clock = std::chrono::steady_clock;
    using Now = Clock::time_point (*)() noexcept;

    static constexpr double shortestPauseSeconds = 0.2;
    static constexpr int blocksInAPause = 4;

    /** While no block plays. */
    void prepare (double sampleRate, int maximumBlockSize) noexcept
    {
        const auto seconds = std::max (shortestPauseSeconds, sampleRate > 0.0 ? blocksInAPause * maximumBlockSize / sampleRate : 0.0);
        ownPause = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (seconds)).count();
        pause.store (ownPause);
    }

    /** Audio thread, at a block's start: a pause is no shorter than the host's, whose blocks may be longer, and the
        host's offline render is one here too. */
    void follow (const HostActivity& host) noexcept
    {
        pause.store (std::max (ownPause, host.pause.load (std::memory_order_relaxed)), std::memory_order_relaxed);
        hostOffline.store (host.isOffline(), std::memory_order_relaxed);
    }

    /** Any thread, before the blocks that it is for: whether the host renders offline, where it never pauses. */
    void setOffline (bool isOffline) noexcept { offline.store (isOffline); }
    bool isOffline() const noexcept { return offline.load() || hostOffline.load (std::memory_order_relaxed); }

    /** On the audio thread, for a block: the signal code that it plays can find the host's activity. */
    class Playing
    {
    public:
        explicit Playing (const HostActivity& host) noexcept : previous (std::exchange (getPlayingSlot(), &host)) {}
        ~Playing() { getPlayingSlot() = previous; }

        Playing (const Playing&) = delete;
        Playing& operator= (const Playing&) = delete;

    private:
        const HostActivity* const previous;
    };

    /** The host's activity of the block that the calling thread plays, or null. */
    static const HostActivity* getPlaying() noexcept { return getPlayingSlot(); }

    void setClock (Now clock) noexcept { now.store (clock); }

    /** Audio thread. Whether the host had paused is taken here, so that a wait later in the block, as for a thread of the
        plug-in's, does not count. */
    void beginBlock() noexcept
    {
        const auto idle = getTicks() - lastEnd.load (std::memory_order_relaxed);
        pausedBefore.store (! isOffline() && idle > pause.load(), std::memory_order_relaxed);
        inBlock.store (true);

        if (wasPausedWhenLooked.load (std::memory_order_relaxed))
            wasPausedWhenLooked.store (false, std::memory_order_relaxed);
    }

    void endBlock() noexcept
    {
        lastEnd.store (getTicks(), std::memory_order_relaxed);
        inBlock.store (false);
    }

    /** During a block: whether the host had played nothing for a while before it. Never offline. */
    bool wasPausedBeforeBlock() const noexcept { return pausedBefore.load (std::memory_order_relaxed); }

    /** Any thread: whether no block plays now, and none has for a while. Once it holds, the next block's
        wasPausedBeforeBlock() holds too. Never offline. */
    bool isPaused() const noexcept { return ! isOffline() && ! inBlock.load() && getTicks() - lastEnd.load() > pause.load(); }

    bool isInBlock() const noexcept { return inBlock.load(); }

    /** A thread that wakes now and then while nothing else runs: notes whether the host plays nothing, for a caller that
        must not spend the time of a clock read that has gone cold. */
    void look() noexcept
    {
        if (isPaused())
            wasPausedWhenLooked.store (true);
    }

    /** Any thread, reading no clock: whether the host played nothing when last looked at, and no block has begun since.
        It lags a pause by as long as the looking thread waits between two looks. */
    bool seemsPaused() const noexcept { return wasPausedWhenLooked.load(); }

private:
    static const HostActivity*& getPlayingSlot() noexcept
    {
        thread_local const HostActivity* playing = nullptr;
        return playing;
    }

    std::int64_t getTicks() const noexcept { return now.load (std::memory_order_relaxed)().time_since_epoch().count(); }

    std::atomic<Now> now { &Clock::now };
    std::atomic<std::int64_t> lastEnd { std::numeric_limits<std::int64_t>::min() / 2 }, pause { 0 };
    std::int64_t ownPause = 0;
    std::atomic<bool> inBlock { false }, wasPausedWhenLooked { false }, offline { false }, hostOffline { false }, pausedBefore { false };
};
} // namespace vexa
