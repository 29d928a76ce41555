/*
 * Maps a module's changes to numbered slots of its senders, and slot events back to callbacks.
 * Processor creates the fixed senders and as many attribute senders as its attributes need, and
 * its send methods pick sender and slot. The listener classes connect to those senders and cast
 * the event's source back to Processor before calling their callback.
 */
#include "base/dispatch/ProcessorSource.h"

#include <bit>
#include <map>

namespace vexa::dispatch::library
{
void ProcessorHandler::AttributeListener::setAttributes (Processor& processor, std::span<const int> attributeIndexes, DispatchType type)
{
    // Grouping makes one connection per sender instead of one per attribute: 5, 40 and 41 become
    // slot 5 of sender 3 and slots 8 and 9 of sender 4.
    std::map<int, std::vector<int>> slotsBySender;

    for (const auto index : attributeIndexes)
        if (index >= 0)
            slotsBySender[Processor::firstAttributeSender + index / slotsPerSender].push_back (index % slotsPerSender);

    for (const auto& [sender, slots] : slotsBySender)
        listenToSlots (processor, sender, slots, type);
}

void ProcessorHandler::AttributeListener::slotChanged (const EventData& event)
{
    const auto firstIndex = (event.senderIndex - Processor::firstAttributeSender) * slotsPerSender;

    // Each round clears the lowest set bit, so attributes are reported in ascending order. From
    // sender 4, changed slots of binary 110 give attributes 33 and 34.
    if (firstIndex >= 0)
        for (auto slots = event.changedSlots; slots != 0; slots &= slots - 1)
            callback (static_cast<Processor*> (event.source), firstIndex + std::countr_zero (slots));
}

void ProcessorHandler::BypassListener::listenTo (Processor& processor, DispatchType type)
{
    listenToSender (processor, Processor::bypassSender, type);
}

void ProcessorHandler::BypassListener::slotChanged (const EventData& event)
{
    auto* processor = static_cast<Processor*> (event.source);
    // The state is read now, not when the change was sent, so two quick toggles can arrive as one
    // call with the state from before.
    callback (processor, processor->isBypassed());
}

void ProcessorHandler::OtherChangeListener::listenTo (Processor& processor, DispatchType type)
{
    listenToSender (processor, Processor::otherSender, type);
}

void ProcessorHandler::OtherChangeListener::slotChanged (const EventData& event)
{
    // Since 0 lets everything through, slot 0 can't be singled out. A filter of 2 passes any event
    // that has bit 2 set.
    if (event.senderIndex == Processor::otherSender && (slotFilter == 0 || (event.changedSlots >> slotFilter & 1) != 0))
        callback (static_cast<Processor*> (event.source));
}

Processor::Processor (ProcessorHandler& handler, SourceOwner* sourceOwner, HashedName name) : Source (handler, sourceOwner, name)
{
    // The order must follow SenderIndex, because a sender's index is its place in the order of
    // adding.
    addSlotSender ("namecolour", 2);
    addSlotSender ("bypassed", 1);
    addSlotSender ("other", 5);
    addSlotSender ("attribute", 0);
}

void Processor::setNumAttributes (int count)
{
    auto* first = getSlotSender (firstAttributeSender);
    first->setNumSlots (count);

    if (count < slotsPerSender)
        return;

    // Attribute n lives in sender 3 + n / 32, so a whole multiple of 32 ends with a further sender that has no slots yet.
    const auto numFurther = std::min (count / slotsPerSender, maxNumSenders - firstAttributeSender - 1);

    while (getNumSlotSenders() - firstAttributeSender - 1 < numFurther)
        addSlotSender ("attribute", 0);

    const auto last = getNumSlotSenders() - 1;

    // With 70 attributes there are two further senders: sender 4 gets 32 slots and sender 5 the
    // remaining 6.
    for (int index = firstAttributeSender + 1; index <= last; ++index)
        getSlotSender (index)->setNumSlots (index == last ? count % slotsPerSender : slotsPerSender);
}

void Processor::sendAttributeChangeMessage (int attributeIndex, DispatchType type)
{
    // Both checks matter: sendChangeMessage() marks a change as pending even for none, and an
    // index of -64 would otherwise reach slot 0 of sender 1, the bypass sender.
    if (type != DispatchType::none && attributeIndex >= 0)
        if (auto* sender = getSlotSender (firstAttributeSender + attributeIndex / slotsPerSender))
            sender->sendChangeMessage (attributeIndex % slotsPerSender, type);
}

void Processor::setBypassed (bool shouldBeBypassed, DispatchType type)
{
    // Testing and setting in one atomic step means that only one of two threads setting the same
    // new state sends the message.
    if (bypassed.exchange (shouldBeBypassed) != shouldBeBypassed)
        getSlotSender (bypassSender)->sendChangeMessage (0, type);
}

void Processor::resendBypassState (DispatchType type) { getSlotSender (bypassSender)->sendChangeMessage (0, type); }

void Processor::setId (HashedName newId)
{
    // The new ID is stored first, because synchronous listeners may read it during the message.
    setDispatchId (newId);
    getSlotSender (nameAndColourSender)->sendChangeMessage (0, DispatchType::sync);
}

void Processor::sendColourChangeMessage() { getSlotSender (nameAndColourSender)->sendChangeMessage (1, DispatchType::async); }

void Processor::sendOtherChangeMessage (int slot, DispatchType type) { getSlotSender (otherSender)->sendChangeMessage (slot, type); }
} // namespace vexa::dispatch::library
