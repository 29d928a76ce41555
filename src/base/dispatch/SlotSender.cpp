/*
 * Collects changed slots as bits and hands them to listeners in batches. A send marks the slot in
 * all three queues, and each queue is emptied separately, so that its listeners hear of the change
 * at their own time. Flushing goes from the most urgent queue to the one asked for.
 */
#include "base/dispatch/SlotSender.h"

#include "base/dispatch/Listener.h"

namespace vexa::dispatch
{
SlotSender::SlotSender (Source& source, int senderIndex, HashedName name, int initialNumSlots)
    : owner (source),
      index (senderIndex),
      id (name),
      numSlots (initialNumSlots),
      syncQueue (std::make_shared<ListenerQueue>()),
      urgentQueue (std::make_shared<ListenerQueue>()),
      asyncQueue (std::make_shared<ListenerQueue>())
{
}

bool SlotSender::sendChangeMessage (int slot, DispatchType type)
{
    if (slot < 0 || slot >= numSlots)
        return false;

    for (auto* queue : { syncQueue.get(), urgentQueue.get(), asyncQueue.get() })
        queue->pendingSlots |= 1u << slot;

    if (type == DispatchType::send || type == DispatchType::sync)
        flush (DispatchType::sync);

    return true;
}

bool SlotSender::flush (DispatchType type)
{
    auto delivered = false;

    if (type == DispatchType::async || type == DispatchType::asyncHiPriority)
        delivered |= deliver (*syncQueue);

    if (type == DispatchType::async)
        delivered |= deliver (*urgentQueue);

    // deliver() stands on the left so that it runs even when a more urgent queue has already
    // delivered.
    return deliver (*getQueue (type)) || delivered;
}

bool SlotSender::deliver (ListenerQueue& queue)
{
    // A paused queue keeps its changes for the first flush after it resumes, though its listeners were there to hear.
    if (queue.state != State::running || queue.pendingSlots == 0)
        return queue.pendingSlots != 0 && ! queue.connections.isEmpty();

    // Taking and clearing the bits in one step keeps changes made during the callbacks for the
    // next flush. The result may be 0 if another thread emptied the queue after the check above.
    const auto changed = queue.pendingSlots.exchange (0);
    const auto isHeard = changed != 0 && ! queue.connections.isEmpty();

    queue.connections.forEach (
        [&] (const ListenerQueue::Connection& connection)
        {
            // If slots 1 and 3 changed (10) and only slot 1 is wanted (2), the listener is told 2
            // with onlyWantedSlots and 10 without.
            if (const auto wanted = changed & connection.wantedSlots; wanted != 0)
                connection.listener->slotChanged ({ &owner, index, connection.onlyWantedSlots ? wanted : changed });
        });

    return isHeard;
}

void SlotSender::setNumSlots (int count) noexcept { numSlots = std::clamp (count, numSlots.load(), slotsPerSender); }

void SlotSender::setState (const HashedPath& path, State state)
{
    if (! path.sender.matches (id) || ! path.queue.isWildcard())
        return;

    urgentQueue->state = asyncQueue->state = state;

    // Resuming delivers the held synchronous changes at once, as no timer flushes that queue by
    // itself; the other two wait for their next flush. When pausing, deliver() turns the flush
    // away.
    if (syncQueue->state.exchange (state) != state)
        flush (DispatchType::sync);
}

const std::shared_ptr<ListenerQueue>& SlotSender::getQueue (DispatchType type) const noexcept
{
    return type == DispatchType::sync ? syncQueue : type == DispatchType::asyncHiPriority ? urgentQueue : asyncQueue;
}
} // namespace vexa::dispatch
