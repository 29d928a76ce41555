#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace vexa
{
/** Counts a change that another thread carries out in samples of the audio thread that plays it, so that each part of it
    is heard from a fixed sample on, whenever that thread got to it.

    The audio thread tells it how far it has played, stamps a change (numbered from 1, in rising order) at the start of a
    block, and releases it at a later one. The thread that carries the change out holds a Scope meanwhile: what it asks
    of the signal code inside that scope finds the change's Ticket, and holds back what the audio thread would take up at
    once until the change is released (a parameter's value), or counts from the stamp what the signal code counts from
    the block after the request (a reload's hand-over).

    The stamp must outlive whatever it lends its tickets to.
*/
class ChangeStamp
{
public:
    struct Ticket
    {
        const ChangeStamp* stamp = nullptr;
        std::uint64_t change = 0;

        explicit operator bool() const noexcept { return stamp != nullptr && change != 0; }

        /** Any thread: whether what the change holds back may be heard. */
        bool isReleased() const noexcept { return stamp == nullptr || stamp->released.load (std::memory_order_acquire) >= change; }

        /** Whether the audio thread has stamped the change, or one that came after it in its place. */
        bool isStamped() const noexcept { return stamp == nullptr || stamp->getLastStamped() >= change; }

        /** Audio thread: the samples played since the block that stamped the change, or the one that took its place; 0
            where that is not known. */
        std::int64_t getSamplesSinceStamp() const noexcept { return stamp != nullptr ? stamp->getSamplesSince (change) : 0; }

        /** Whether the block that stamped the change, or the one that took its place, released it at once, nothing having
            been heard since it was asked for, so that what the signal code counts from the stamp is due there too. */
        bool isHeardAtOnce() const noexcept { return stamp != nullptr && stamp->wasStampedAtOnce (change); }
    };

    /** On the thread that carries a change out: what it asks for in the scope belongs to that change. Scopes nest. */
    class Scope
    {
    public:
        Scope (const ChangeStamp&, std::uint64_t change) noexcept;
        ~Scope();

        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        const Ticket previous;
    };

    /** The ticket of the calling thread's innermost scope, or none. */
    static Ticket getCurrent() noexcept;

    /** On the audio thread, for a block: the signal code that it plays can find the stamp of the changes that it hears. */
    class Playing
    {
    public:
        explicit Playing (const ChangeStamp&) noexcept;
        ~Playing();

        Playing (const Playing&) = delete;
        Playing& operator= (const Playing&) = delete;

    private:
        const ChangeStamp* const previous;
    };

    /** The stamp of the block that the calling thread plays, or null. */
    static const ChangeStamp* getPlaying() noexcept;

    /** Any thread: whether every change that is stamped has been carried out, so that what it asked of the signal code has
        been asked. */
    bool isCarriedOut() const noexcept { return carriedOut.load (std::memory_order_acquire) >= getLastStamped(); }

    /** Any thread: whether every change that is stamped has been carried out, or released without it, as its owner does
        where no thread is there to carry it out: signal code that waits for a change to be carried out waits no longer. */
    bool isSettled() const noexcept { return isCarriedOut() || getLastReleased() >= getLastStamped(); }

    /** The thread that carries a change out, once it has. */
    void markCarriedOut (std::uint64_t change) noexcept;

    // For the audio thread, or for a thread that plays no audio while the audio thread plays none.

    /** At the start of each block: the samples played before it. */
    void setPosition (std::int64_t samplesPlayed) noexcept { position.store (samplesPlayed, std::memory_order_release); }
    std::int64_t getPosition() const noexcept { return position.load (std::memory_order_acquire); }

    /** Fixes the change's count at the position; at once where it is to be released at this block, as nothing has been
        heard since it was asked for. */
    void stamp (std::uint64_t change, bool atOnce = false) noexcept;

    /** Lets what the change, and every one before it, held back be heard. */
    void release (std::uint64_t change) noexcept;

    std::uint64_t getLastStamped() const noexcept { return lastStamped.load (std::memory_order_acquire); }
    std::uint64_t getLastReleased() const noexcept { return released.load (std::memory_order_acquire); }

private:
    /** The last few stamps, so that signal code that counts a change late still finds it. */
    struct Stamped
    {
        std::atomic<std::uint64_t> change { 0 };
        std::atomic<std::int64_t> at { 0 };
        std::atomic<bool> atOnce { false };
    };

    /** The stamp of the change, or of the first that took its place; null where it is not known. */
    const Stamped* find (std::uint64_t change) const noexcept;
    std::int64_t getSamplesSince (std::uint64_t change) const noexcept;
    bool wasStampedAtOnce (std::uint64_t change) const noexcept;

    std::atomic<std::int64_t> position { 0 };
    std::atomic<std::uint64_t> lastStamped { 0 }, released { 0 }, carriedOut { 0 };
    std::array<Stamped, 4> stamps;
};
} // namespace vexa
