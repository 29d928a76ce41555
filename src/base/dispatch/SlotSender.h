#pragma once

#include "base/containers/CallbackList.h"
#include "base/dispatch/HashedPath.h"

namespace vexa::dispatch
{
class Listener;
class Source;

/** When a change is delivered. Scripts pass these numbers. */
enum class DispatchType : std::uint8_t
{
    none = 0,
    send = 1, ///< At once when sending; all three queues when choosing queues.
    sync = 2,
    async = 3,
    asyncHiPriority = 4
};

enum class State
{
    running = 1,
    paused = 2,
    shutdown = 4
};

/** Bit i stands for slot i of a sender. */
using SlotSet = std::uint32_t;
constexpr int slotsPerSender = 32;

struct EventData
{
    Source* source = nullptr;
    int senderIndex = 0;
    SlotSet changedSlots = 0;
};

/** The listeners of one sender for one dispatch type, and the changes that they have yet to hear. */
struct ListenerQueue
{
    struct Connection
    {
        Listener* listener;
        SlotSet wantedSlots;
        bool onlyWantedSlots; ///< Hides the other slots that changed at the same time.
    };

    CallbackList<Connection> connections;
    std::atomic<SlotSet> pendingSlots { 0 };
    std::atomic<State> state { State::running };
};

/** Up to 32 numbered things of a source that can change. Changes between two deliveries become one event. */
class SlotSender
{
public:
    SlotSender (Source& owner, int index, HashedName id, int numSlots);

    /** Any thread, without allocating. Every queue hears of the change when it is next flushed; the type only decides
        whether the synchronous one is flushed now. False if there is no such slot.
    */
    bool sendChangeMessage (int slot, DispatchType);

    /** Delivers what is pending for that type, after the more urgent ones. True if there was a listener to hear it,
        also when its queue is paused and keeps the change.
    */
    bool flush (DispatchType);

    /** The count only grows. */
    void setNumSlots (int count) noexcept;
    int getNumSlots() const noexcept { return numSlots; }

    void setState (const HashedPath&, State);

    /** Any type but sync and asyncHiPriority gives the asynchronous queue. */
    const std::shared_ptr<ListenerQueue>& getQueue (DispatchType) const noexcept;

private:
    bool deliver (ListenerQueue&);

    Source& owner;
    const int index;
    const HashedName id;
    std::atomic<int> numSlots;
    const std::shared_ptr<ListenerQueue> syncQueue, urgentQueue, asyncQueue;
};
} // namespace vexa::dispatch
