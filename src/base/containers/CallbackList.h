#pragma once

#include "base/threads/SpinLock.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vexa
{
/** The listener list under every broadcaster: any thread may walk it while others change it.

    Walking neither allocates nor frees, and holds no lock during a call, so a callback may add and remove items, itself
    included. An item added during a walk waits for the next. Once a removal has returned, no other thread is inside the
    removed item or will enter it, so its owner may be destroyed.
*/
template <typename Item>
class CallbackList
{
public:
    CallbackList() = default;

    ~CallbackList()
    {
        // A callback has deleted the list's owner: the walks further up this thread's stack must not come back to it.
        for (auto* walk = walks; walk != nullptr; walk = walk->next)
            walk->list = nullptr;
    }

    void add (Item item)
    {
        addUnless (std::move (item), [] (const Item&) { return false; });
    }

    void addIfAbsent (const Item& item)
    {
        addUnless (item, [&] (const Item& other) { return other == item; });
    }

    template <typename Predicate>
    void removeIf (Predicate&& shouldRemove)
    {
        Entries removed;

        {
            const std::scoped_lock guard (changeLock);
            Entries kept;

            for (const auto& entry : entries)
                (shouldRemove (std::as_const (entry->item)) ? removed : kept).push_back (entry);

            install (kept);
        }

        while (isCalledElsewhere (removed))
            std::this_thread::yield();
    }

    void remove (const Item& item)
    {
        removeIf ([&] (const Item& other) { return other == item; });
    }

    void clear()
    {
        removeIf ([] (const Item&) { return true; });
    }

    int size() const noexcept { return numEntries; }
    bool isEmpty() const noexcept { return numEntries == 0; }

    /** Calls the function with each item, in the order in which they were added. */
    template <typename Function>
    void forEach (Function&& function) const
    {
        if (isEmpty())
            return;

        for (Walk walk (*this); walk.advance();)
            function (std::as_const (walk.current->item));
    }

private:
    struct Entry
    {
        Item item;
        std::uint64_t serial;
    };

    using Entries = std::vector<std::shared_ptr<Entry>>;

    /** A walk in progress. It finds its place by serial number, which no change to the list disturbs. */
    struct Walk
    {
        explicit Walk (const CallbackList& owner) : list (&owner)
        {
            const std::scoped_lock guard (list->walkLock);
            lastSerial = list->entries.empty() ? 0 : list->entries.back()->serial;
            next = std::exchange (list->walks, this);
        }

        ~Walk()
        {
            if (list == nullptr)
                return;

            const std::scoped_lock guard (list->walkLock);
            auto** link = &list->walks;

            while (*link != this)
                link = &(*link)->next;

            *link = next;
        }

        bool advance()
        {
            // Dropped while currentSerial still holds a remover back, so that the entry is freed there and not here.
            current = nullptr;

            if (list == nullptr)
                return false;

            const std::scoped_lock guard (list->walkLock);
            const auto found = std::partition_point (list->entries.begin(), list->entries.end(),
                                                     [this] (const auto& entry) { return entry->serial <= currentSerial; });

            if (found == list->entries.end() || (*found)->serial > lastSerial)
                return false;

            current = *found;
            currentSerial = current->serial;
            return true;
        }

        const CallbackList* list;
        Walk* next = nullptr;
        std::shared_ptr<Entry> current;
        std::uint64_t currentSerial = 0, lastSerial = 0;
        const std::thread::id thread = std::this_thread::get_id();
    };

    template <typename Predicate>
    void addUnless (Item item, Predicate&& isSame)
    {
        const std::scoped_lock guard (changeLock);

        if (std::any_of (entries.begin(), entries.end(), [&] (const auto& entry) { return isSame (entry->item); }))
            return;

        auto grown = entries;
        grown.push_back (std::make_shared<Entry> (Entry { std::move (item), ++numEverAdded }));
        install (grown);
    }

    void install (Entries& replacement) noexcept
    {
        const std::scoped_lock guard (walkLock);
        entries.swap (replacement);
        numEntries = (int) entries.size();
    }

    bool isCalledElsewhere (const Entries& candidates) const
    {
        const std::scoped_lock guard (walkLock);

        for (auto* walk = walks; walk != nullptr; walk = walk->next)
            if (walk->thread != std::this_thread::get_id())
                for (const auto& entry : candidates)
                    if (entry->serial == walk->currentSerial)
                        return true;

        return false;
    }

    std::mutex changeLock;
    mutable SpinLock walkLock;
    mutable Walk* walks = nullptr;
    Entries entries;
    std::atomic<int> numEntries { 0 };
    std::uint64_t numEverAdded = 0;
};
} // namespace vexa
