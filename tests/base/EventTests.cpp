/*
 * Pins down the value rules of events and of the containers that carry them: conversion from and
 * to MIDI, clamping, comparison, ordering by timestamp and behaviour when full. Small helpers
 * build an event at a given time and read one property from a whole buffer, so most buffer tests
 * compare plain integer lists. The id tests put notes into a master buffer that the handler refers
 * to, then let assignEventIds() pair note-offs with note-ons in place. The last tests cover choke
 * groups and the bit layout of the channel filter.
 */
#include "base/events/EventIdHandler.h"
#include "base/events/MidiChannelFilter.h"
#include "base/platform/DeviceSimulator.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

namespace vexa
{
namespace
{
using Type = VexaEvent::Type;

TEST (VexaEvent, TimerAndPitchFadeEventsAreArtificialAndUnknownTypesAreUndefined)
{
    const auto timer = VexaEvent::makeTimerEvent (3, 100);
    EXPECT_TRUE (timer.isTimerEvent());
    EXPECT_EQ (timer.getChannel(), 3);
    EXPECT_EQ (timer.getTimestamp(), 100);
    EXPECT_TRUE (timer.isArtificial());
    // One sum stands in for three checks of fields that a timer event leaves at zero.
    EXPECT_EQ (timer.getNoteNumber() + timer.getVelocity() + timer.getEventId(), 0);
    EXPECT_STREQ (timer.getTypeString(), "TimerEvent");

    const auto fade = VexaEvent::makePitchFade (42, 3000, -2, 50);
    EXPECT_TRUE (fade.isPitchFade());
    EXPECT_EQ (fade.getChannel(), 1);
    EXPECT_EQ (fade.getFadeTime(), 3000);
    EXPECT_EQ (fade.getCoarseDetune(), -2);
    EXPECT_EQ (fade.getFineDetune(), 50);
    EXPECT_EQ (fade.getEventId(), 42);
    EXPECT_EQ (fade.getTimestamp(), 0);
    EXPECT_TRUE (fade.isArtificial());
    EXPECT_STREQ (fade.getTypeString(), "PitchFade");

    // 13 is still a named type and 14 is the first value past it, so adding a type changes this
    // pair.
    EXPECT_STREQ (VexaEvent::getTypeString ((Type) 14), "Undefined");
    EXPECT_STREQ (VexaEvent::getTypeString ((Type) 13), "ProgramChange");
}

TEST (DeviceSimulator, NamesTheDesktopAndNoUnknownDevice)
{
    // Sets the device explicitly, because the simulator is used through static calls and the
    // queries below depend on the current device.
    DeviceSimulator::setDesktop();
    EXPECT_EQ (DeviceSimulator::getDeviceTypeName(), "Desktop");
    EXPECT_EQ (DeviceSimulator::getDeviceTypeName (7), "");
    EXPECT_EQ (DeviceSimulator::getDisplayResolution(), juce::Rectangle<int> (0, 0, 1024, 768));
}

VexaEvent at (int time, int number = 60, Type type = Type::NoteOn)
{
    VexaEvent event (type, number, 100);
    event.setTimestamp (time);
    return event;
}

std::vector<int> collect (const VexaEventBuffer& buffer, auto getter)
{
    std::vector<int> values;

    // std::invoke lets the getter be a pointer to a member function, as the callers pass it, or
    // any other callable taking an event.
    for (const auto& event : buffer)
        values.push_back (std::invoke (getter, event));

    return values;
}

std::vector<int> bytesOf (const juce::MidiMessage& message)
{
    // Two pointers cannot form a list of ints, so the braces choose the range constructor, which
    // widens each raw byte to an int.
    return { message.getRawData(), message.getRawData() + message.getRawDataSize() };
}
} // namespace

TEST (VexaEvent, ConvertsMidiBothWays)
{
    // Channels count from 1, so status 0x91 is channel 2. Notes report number and velocity through
    // the controller getters. Pitch bend uses controller number 128 and joins its 7-bit halves: 1
    // + 64 * 128 = 8193. Aftertouch uses 129, and channel pressure 0xd3 goes out as the three-byte
    // 0xa3 form. A note-on with velocity 0 becomes a note-off, and a message with no matching type
    // becomes an empty event that converts to an empty sysex.
    const struct
    {
        juce::MidiMessage in;
        const char* type;
        int channel, controller, value;
        std::vector<int> out;
    } cases[] {
        { { 0x91, 60, 100 }, "NoteOn", 2, 60, 100, { 0x91, 60, 100 } },   { { 0x90, 60, 0 }, "NoteOff", 1, 60, 0, { 0x80, 60, 0 } },
        { { 0xbf, 123, 0 }, "Controller", 16, 123, 0, { 0xbf, 123, 0 } }, { { 0xe0, 1, 64 }, "PitchBend", 1, 128, 8193, { 0xe0, 1, 64 } },
        { { 0xd3, 64 }, "Aftertouch", 4, 129, 64, { 0xa3, 64, 64 } },     { { 0xc0, 5 }, "ProgramChange", 1, 5, 0, { 0xc0, 5 } },
        { juce::MidiMessage (0xfa), "Empty", 0, 0, 0, { 0xf0, 0xf7 } },
    };

    for (const auto& c : cases)
    {
        const VexaEvent event (c.in.withTimeStamp (12.9));
        EXPECT_STREQ (event.getTypeString(), c.type);
        EXPECT_EQ (std::tuple (event.getChannel(), event.getControllerNumber(), event.getControllerValue()),
                   std::tie (c.channel, c.controller, c.value));
        // The fraction of 12.9 is cut off, not rounded. An empty event does not take over the
        // timestamp at all.
        EXPECT_EQ (event.getTimestamp(), event.isEmpty() ? 0 : 12);
        EXPECT_EQ (bytesOf (event.toMidiMessage()), c.out);
    }
}

TEST (VexaEvent, ClampsItsFieldsAndKeepsItsFlags)
{
    auto event = VexaEvent::makeVolumeFade (7, 1000, -120);
    event.ignoreEvent (true);
    event.setTimestamp (40);
    // 40 - 100 stops at 0 instead of going negative, just as the gain of -120 was held at -100.
    event.addToTimestamp (-100);
    EXPECT_EQ (std::tuple (event.getGain(), event.getFadeTime(), event.getTimestamp()), std::tuple (-100, 1000, 0));

    event.setTimestamp (std::numeric_limits<int>::max());
    EXPECT_EQ (event.getTimestamp(), VexaEvent::maxTimeStamp);
    // Both flags must survive timestamp changes, including one that is clamped to the maximum.
    EXPECT_TRUE (event.isIgnored() && event.isArtificial());

    auto note = at (0, 57);
    note.setTransposeAmount (12);
    note.setCoarseDetune (11);
    note.setFineDetune (100);
    // The pitch adds up transpose, coarse and fine detune: 57 + 12 + 11 + 100 cents = 81, two
    // octaves above the A at 220 Hz. The MIDI note takes in the transpose alone, 57 + 12 = 69.
    EXPECT_DOUBLE_EQ (note.getFrequency(), 880.0);
    EXPECT_EQ (note.toMidiMessage().getNoteNumber(), 69);
    EXPECT_FALSE (eventsMatch (note, at (0, 58), EventComparison::NoteNumberAndChannel));
    // Matching uses the untransposed number 57 and ignores timestamp and on/off type, so a
    // note-off still finds a note that was transposed after it started.
    EXPECT_TRUE (eventsMatch (note, at (5, 57, Type::NoteOff), EventComparison::NoteNumberAndChannel));
}

TEST (VexaEvent, MatchesByEachComparison)
{
    const VexaEvent loud (Type::NoteOn, 60, 100), soft (Type::NoteOn, 60, 90);
    auto ignored = loud, otherId = loud;
    ignored.ignoreEvent (true);
    otherId.setEventId (9);

    const struct
    {
        // The second event differs from the first in one respect per row. Number and velocity also
        // require the same type, so the note-off with equal values fails there, while number and
        // channel accept it. Events without an id share id 0 and therefore match by id.
        VexaEvent a, b;
        bool bitwise, eventId, numberAndVelocity, numberAndChannel;
    } cases[] = {
        { loud, loud, true, true, true, true },
        { loud, soft, false, true, false, true },
        { loud, ignored, false, true, true, true },
        { loud, otherId, false, false, true, true },
        { loud, VexaEvent (Type::NoteOff, 60, 100), false, true, false, true },
        { loud, VexaEvent (Type::NoteOn, 60, 100, 2), false, true, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.b.getTypeString() << " " << c.b.getNoteNumber() << "/" << c.b.getVelocity() << " channel "
                                         << c.b.getChannel() << " id " << c.b.getEventId() << (c.b.isIgnored() ? " ignored" : ""));
        EXPECT_EQ (eventsMatch (c.a, c.b, EventComparison::BitwiseEqual), c.bitwise);
        EXPECT_EQ (eventsMatch (c.a, c.b, EventComparison::EventId), c.eventId);
        EXPECT_EQ (eventsMatch (c.a, c.b, EventComparison::NoteNumberAndVelocity), c.numberAndVelocity);
        EXPECT_EQ (eventsMatch (c.a, c.b, EventComparison::NoteNumberAndChannel), c.numberAndChannel);
    }
}

TEST (VexaEventBuffer, KeepsAStableOrderAndDropsWhatDoesNotFit)
{
    VexaEventBuffer buffer;
    auto number = 0;

    // Numbers record the order of insertion: times 5, 3, 5, 4 end up as 3, 4, 5, 5, and of the two
    // events at 5, number 0 stays ahead of number 2.
    for (const auto time : { 5, 3, 5, 4 })
        buffer.addEvent (at (time, number++));

    EXPECT_EQ (collect (buffer, &VexaEvent::getNoteNumber), std::vector ({ 1, 3, 0, 2 }));

    // Writing through the iterator does not reorder the buffer, so an explicit sort is needed.
    // Number 1 now ties with 0 and 2 at time 5 and keeps its place before them.
    buffer.begin()->setTimestamp (5);
    buffer.sortTimestamps();
    EXPECT_EQ (collect (buffer, &VexaEvent::getNoteNumber), std::vector ({ 3, 1, 0, 2 }));

    const test::AllocationGuard guard;

    for (int i = 4; i < 256; ++i)
        buffer.addEvent (at (10));

    // The buffer already holds 256 events. A further one is dropped even though its timestamp of 0
    // would sort first, so the earliest time is still 4.
    buffer.addEvent (at (0));
    EXPECT_EQ (buffer.getNumUsed(), 256);
    EXPECT_EQ (buffer.getEvent (0).getTimestamp(), 4);
    EXPECT_TRUE (buffer.getEvent (300).isEmpty());
}

TEST (FixedEventStack, CountsAtMost255AndKeepsOverwritingItsLastSlot)
{
    FixedEventStack stack;
    // Spreads the counter over note and velocity so that all 257 test events differ: 255 becomes
    // note 127 with velocity 2, and 256 becomes note 0 with velocity 3.
    const auto note = [] (int number) { return VexaEvent (VexaEvent::Type::NoteOn, number % 128, 1 + number / 128); };

    EXPECT_TRUE (stack.insert (note (0)));
    EXPECT_TRUE (stack.removeElement (0));
    EXPECT_EQ (stack.size(), 0);
    EXPECT_EQ (stack[0], VexaEvent());

    for (int i = 0; i < 255; ++i)
        EXPECT_TRUE (stack.insert (note (i)));

    for (const auto number : { 255, 256 })
    {
        // A full stack returns false but still writes the event to slot 255, one past the counted
        // range. The size stays at 255 and contains() does not see that slot, so callers must go
        // by the result.
        EXPECT_FALSE (stack.insert (note (number)));
        EXPECT_EQ (stack.size(), 255);
        EXPECT_EQ (stack[255], note (number));
        EXPECT_FALSE (stack.contains (note (number)));
    }

    EXPECT_TRUE (stack.removeElement (3));
    // Removal fills the gap with the last counted event and resets the slot that event left, so
    // the order of the elements is not kept.
    EXPECT_EQ (stack[3], note (254));
    EXPECT_EQ (stack[254], VexaEvent());
}

TEST (VexaEventBuffer, SplitsAndShiftsByTime)
{
    VexaEventBuffer buffer, early, late;

    for (const auto time : { 1, 4, 20, 21, 30 })
        buffer.addEvent (at (time));

    // The lower split excludes its limit, so 4 stays, while the upper one includes it, so 30
    // moves. With a block of 21 samples, 21 is pulled back to the last position, 20. That leaves
    // 4, 20, 20; subtracting 10 gives 0, 10, 10 because 4 stops at zero, and doubling gives 0, 20,
    // 20.
    buffer.moveEventsBelow (early, 4);
    buffer.moveEventsAbove (late, 30);
    buffer.moveLateEventsIntoBlock (21);
    buffer.subtractFromTimeStamps (10);
    buffer.multiplyTimestamps (2);
    EXPECT_EQ (collect (buffer, &VexaEvent::getTimestamp), std::vector ({ 0, 20, 20 }));
    EXPECT_EQ (std::tuple (early.getEvent (0), late.getEvent (0)), std::tuple (at (1), at (30)));

    buffer.begin()->ignoreEvent (true);
    EXPECT_EQ (VexaEventBuffer::Iterator (buffer).getNextEventPointer (true), buffer.begin() + 1);
}

TEST (EventIdHandler, NoteOffsFindTheirNotesEvenWhenTheyOverlap)
{
    VexaEventBuffer master;
    EventIdHandler handler (master);

    for (const auto type : { Type::NoteOn, Type::NoteOn, Type::NoteOff, Type::NoteOff, Type::NoteOff })
        master.addEvent (at (0, 60, type));

    handler.assignEventIds();
    // Overlapping notes of the same number are released in the order they started. The third
    // note-off finds no open note and gets id 0.
    EXPECT_EQ (collect (master, &VexaEvent::getEventId), std::vector ({ 1, 2, 1, 2, 0 }));

    VexaEvent noteOn (Type::NoteOn, 255, 100, 15), noteOff (Type::NoteOff, 255, 0, 15);
    noteOff.setArtificial();

    // These 65534 calls use ids 3 to 65535 and then one more. Since 0 means no matching note, the
    // counter skips it and the last call gets 1.
    for (int i = 3; i <= 65536; ++i)
        handler.addArtificialNoteOn (noteOn);

    EXPECT_EQ (handler.getEventIdForNoteOff (noteOff), 1) << "the counter wraps past 0";
    EXPECT_EQ (handler.popArtificialEvent (1), noteOn);
    EXPECT_FALSE (handler.hasArtificialEvent (1));
}

TEST (VexaEventBuffer, TheIteratorPassesOverIgnoredEventsAndANoteOffOnChannelZeroFindsChannelOne)
{
    VexaEventBuffer buffer;

    for (const auto time : { 0, 5, 9 })
        buffer.addEvent (at (time, 60 + time));

    VexaEventBuffer::Iterator all (buffer);
    std::vector<int> numbers;

    while (auto* event = all.getNextEventPointer())
    {
        numbers.push_back (event->getNoteNumber());
        // The flag is set after the event was returned, so this pass sees all three and the next
        // one starts with 65 ignored.
        event->ignoreEvent (event->getNoteNumber() == 65);
    }

    EXPECT_EQ (numbers, std::vector ({ 60, 65, 69 }));
    EXPECT_TRUE (buffer.getEvent (1).isIgnored());

    VexaEventBuffer::Iterator played (buffer);
    VexaEvent event;
    std::vector<int> positions;

    // The position is written by the call, so the starting -1 never reaches the list. At the end
    // the event keeps its last value, which the check for 69 relies on.
    for (int position = -1; played.getNextEvent (event, position);)
        positions.push_back (position);

    EXPECT_EQ (positions, std::vector ({ 0, 9 }));
    EXPECT_EQ (event.getNoteNumber(), 69);

    VexaEventBuffer master;
    EventIdHandler handler (master);
    master.addEvent (VexaEvent (Type::NoteOn, 64, 100, 1));
    master.addEvent (VexaEvent (Type::NoteOff, 64, 0, 0));
    handler.assignEventIds();
    EXPECT_EQ (collect (master, &VexaEvent::getEventId), std::vector ({ 1, 1 }));
}

TEST (EventIdHandler, ChokesTheOthersOfAGroup)
{
    struct Member final : EventIdHandler::ChokeListener
    {
        void chokeMessageSent() override { ++count; }
        int count = 0;
    } members[4];

    // Declared after the members, so the handler is gone before the listeners whose addresses it
    // was given.
    VexaEventBuffer master;
    EventIdHandler handler (master);
    members[0].setChokeGroup (3);
    members[1].setChokeGroup (3);

    for (auto& member : members)
        handler.addChokeListener (&member);

    handler.sendChokeMessage (members[0]);
    // Members 2 and 3 were given no group. Sharing that default does not make them choke each
    // other, so member 3 stays at 0.
    handler.sendChokeMessage (members[2]);
    EXPECT_EQ (std::tuple (members[0].count, members[1].count, members[3].count), std::tuple (0, 1, 0));
}

TEST (MidiChannelFilter, StoresItsFlagsAsBits)
{
    MidiChannelFilter filter;
    filter.setChannelEnabled (15, true);
    // Bit 0 is the flag for all channels, set from the start, and channel n uses bit n + 1.
    // Channel 15 is therefore bit 16, giving 0x10000 + 1.
    EXPECT_EQ (filter.exportData(), 0x10001);

    // In -2 all bits but bit 0 are set, so the flag for all channels goes off and channel 0, on
    // bit 1, is on. Channel 15 reads as off afterwards, although it was switched on before.
    filter.restoreFromData (-2);
    EXPECT_TRUE (filter.isChannelEnabled (0) && ! filter.isChannelEnabled (15) && ! filter.areAllChannelsEnabled());
}
} // namespace vexa
