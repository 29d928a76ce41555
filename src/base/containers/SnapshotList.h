#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vexa
{
/** A list that any thread, the audio thread included, reads without waiting or allocating, while other threads change it.

    A change makes a new list and swaps it in; the lists that it replaced are freed by a later change, or at once when
    no reader is inside one. waitForReaders() lets a writer make sure that no reader still sees what it removed.
*/
template <typename Element>
class SnapshotList
{
public:
    using List = std::vector<Element>;

    SnapshotList() : current (new List()) {}

    ~SnapshotList()
    {
        delete current.exchange (nullptr);
        retired.clear();
    }

    /** Holds the list that was current when it was made, for as long as it lives. Any thread. */
    class Reader
    {
    public:
        explicit Reader (const SnapshotList& owner) noexcept : list (owner)
        {
            // Counted before the list is read, so that a writer that swaps it knows whether the old one is in use.
            ++list.activeReaders;
            ++readDepth();
            elements = list.current.load();
        }

        ~Reader()
        {
            --readDepth();
            --list.activeReaders;
        }

        const List& operator*() const noexcept { return *elements; }
        const List* operator->() const noexcept { return elements; }

    private:
        const SnapshotList& list;
        const List* elements;

        JUCE_DECLARE_NON_COPYABLE (Reader)
    };

    /** Changes a copy of the list and swaps it in. The function answers whether it changed anything. Not for the
        audio thread.
    */
    template <typename Function>
    bool modify (Function&& change)
    {
        const std::scoped_lock guard (writeLock);
        auto copy = *current.load();

        if (! change (copy))
            return false;

        retired.emplace_back (current.exchange (new List (std::move (copy))));
        freeRetired();
        return true;
    }

    /** Until no reader sees a list that was current before this call, unless this thread reads one itself. Then frees
        the lists that were replaced. Not for the audio thread.
    */
    void waitForReaders()
    {
        if (readDepth() == 0)
            while (activeReaders.load() != 0)
                std::this_thread::yield();

        const std::scoped_lock guard (writeLock);
        freeRetired();
    }

    /** A copy, for the threads that change the list. */
    List copy() const
    {
        const Reader reader (*this);
        return *reader;
    }

private:
    /** How many lists of any SnapshotList the calling thread reads at the moment. */
    static int& readDepth() noexcept
    {
        static thread_local int depth = 0;
        return depth;
    }

    /** Under the write lock. A reader that starts from now on reads the current list, so none can be in a retired one. */
    void freeRetired()
    {
        if (activeReaders.load() == 0)
            retired.clear();
    }

    std::atomic<const List*> current;
    mutable std::atomic<int> activeReaders { 0 };
    std::mutex writeLock;
    std::vector<std::unique_ptr<const List>> retired;

    JUCE_DECLARE_NON_COPYABLE (SnapshotList)
};
} // namespace vexa
