/*
 * Connects a listener to the queues of a source's senders and takes it off again. Each way of
 * listening ends in connect(), which adds a Connection to one queue and remembers that queue
 * weakly, so that the source may go first. Disconnecting finds the queues through those weak
 * references, or through the source's senders when only one source is meant.
 */
#include "base/dispatch/Listener.h"

#include "base/dispatch/Source.h"

namespace vexa::dispatch
{
namespace
{
std::vector<DispatchType> getQueueTypes (DispatchType type)
{
    // getQueue() would answer send with the asynchronous queue alone, so it is spread over all
    // three here.
    if (type == DispatchType::send)
        return { DispatchType::sync, DispatchType::async, DispatchType::asyncHiPriority };

    return { type };
}
} // namespace

void Listener::listenToSender (Source& source, int senderIndex, DispatchType type)
{
    connect (source, senderIndex, type, ~SlotSet(), false);
}

void Listener::listenToSingleSlot (Source& source, int senderIndex, int slot, DispatchType type)
{
    listenToSlots (source, senderIndex, { &slot, 1 }, type);
}

void Listener::listenToSlots (Source& source, int senderIndex, std::span<const int> slots, DispatchType type)
{
    SlotSet wanted = 0;

    for (const auto slot : slots)
    {
        if (slot < 0 || slot >= slotsPerSender)
            throw std::out_of_range ("out of bounds");

        // Slots 1 and 4 give 2 + 16 = 18. An empty list gives 0, a connection that is never
        // called.
        wanted |= 1u << slot;
    }

    // A list of exactly one slot hides the other slots that changed with it; a longer one shows
    // them all.
    connect (source, senderIndex, type, wanted, slots.size() == 1);
}

void Listener::listenToAllSenders (Source& source, DispatchType type)
{
    for (int index = 0; index < source.getNumSlotSenders(); ++index)
        for (const auto queueType : getQueueTypes (type))
            listenToSender (source, index, queueType);
}

void Listener::removeListener (Source& source, DispatchType type)
{
    for (int index = 0; index < source.getNumSlotSenders(); ++index)
        for (const auto queueType : getQueueTypes (type))
        {
            const auto& queue = source.getSlotSender (index)->getQueue (queueType);
            disconnect (*queue);

            const std::scoped_lock guard (lock);
            std::erase_if (queues, [&] (const auto& entry) { return entry.lock() == queue; });
        }
}

void Listener::disconnectAll()
{
    // The list is taken out under the lock, but the lock is released before disconnecting: that
    // may wait for a call in progress, and the call may itself need the lock to connect.
    std::unique_lock guard (lock);
    const auto connected = std::exchange (queues, {});
    guard.unlock();

    for (const auto& entry : connected)
        if (const auto queue = entry.lock())
            disconnect (*queue);
}

void Listener::connect (Source& source, int senderIndex, DispatchType type, SlotSet slots, bool onlyWantedSlots)
{
    const auto* sender = source.getSlotSender (senderIndex);

    if (sender == nullptr)
        return;

    const auto& queue = sender->getQueue (type);
    const std::scoped_lock guard (lock);
    std::erase_if (queues, [] (const auto& entry) { return entry.expired(); });

    // No limit on the number of connections: one over a fixed count would be dropped without a word.
    queues.push_back (queue);
    // The queue gets a plain pointer to this listener, so the connection must be removed before
    // the listener goes.
    queue->connections.add ({ this, slots, onlyWantedSlots });
}

void Listener::disconnect (ListenerQueue& queue)
{
    queue.connections.removeIf ([this] (const ListenerQueue::Connection& connection) { return connection.listener == this; });
}
} // namespace vexa::dispatch
