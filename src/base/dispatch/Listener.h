#pragma once

#include "base/dispatch/SlotSender.h"

#include <span>

namespace vexa::dispatch
{
/** Hears the changes of any number of sources. It and they may be destroyed in any order.

    Synchronous events arrive on the sender's thread, which may be the audio thread; the others on the message thread.
    Connecting and disconnecting allocate. A derived class calls disconnectAll() in its destructor.
*/
class Listener
{
public:
    Listener() = default;
    virtual ~Listener() { disconnectAll(); }

    virtual void slotChanged (const EventData&) = 0;

    /** A sender that doesn't exist is passed over; a slot outside 0 to 31 throws std::out_of_range. */
    void listenToSender (Source&, int senderIndex, DispatchType);
    void listenToSingleSlot (Source&, int senderIndex, int slot, DispatchType);

    /** Called when one of the slots changed, with every slot of the sender that did. */
    void listenToSlots (Source&, int senderIndex, std::span<const int> slots, DispatchType);
    void listenToAllSenders (Source&, DispatchType);

    void removeListener (Source&, DispatchType = DispatchType::send);

    /** Waits for a call in progress on another thread. */
    void disconnectAll();

private:
    void connect (Source&, int senderIndex, DispatchType, SlotSet, bool onlyWantedSlots);
    void disconnect (ListenerQueue&);

    std::mutex lock;
    std::vector<std::weak_ptr<ListenerQueue>> queues;

    JUCE_DECLARE_NON_COPYABLE (Listener)
};
} // namespace vexa::dispatch
