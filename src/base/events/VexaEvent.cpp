/*
 * Converts between JUCE MIDI messages and events, builds timer and fade events, and does the
 * arithmetic on the packed fields. The number and value bytes serve several types: they hold a
 * note and its velocity, a controller and its value, or the low and high seven bits of a pitch
 * wheel position or fade time. The sample time shares one 32-bit word with two flags, so a change
 * of time has to carry the flags over.
 */
#include "base/events/VexaEvent.h"

namespace vexa
{
namespace
{
VexaEvent::Type getTypeOf (const juce::MidiMessage& message) noexcept
{
    using enum VexaEvent::Type;

    // The constructor reads the second byte of each message that gets a type, so one-byte messages
    // such as MIDI clock have to end up Empty.
    if (message.getRawDataSize() < 2)
        return Empty;

    switch (message.getRawData()[0] & 0xf0)
    {
        case 0x80: return NoteOff;
        // isNoteOn() is false at velocity 0, which MIDI uses as a note-off, so 0x90 60 0 becomes a
        // NoteOff.
        case 0x90: return message.isNoteOn() ? NoteOn : NoteOff;
        case 0xa0:
        case 0xd0: return Aftertouch;
        case 0xb0: return Controller;
        case 0xc0: return ProgramChange;
        case 0xe0: return PitchBend;
        default: return Empty;
    }
}

VexaEvent makeFade (VexaEvent::Type type, std::uint16_t eventId, int fadeTimeMs) noexcept
{
    VexaEvent fade (type, 0, 0);
    // The time takes 14 bits across number and value: 1000 ms is stored as number 104 and value 7,
    // since 7 * 128 + 104 = 1000.
    fade.setPitchWheelValue (fadeTimeMs);
    fade.setEventId (eventId);
    fade.setArtificial();
    return fade;
}
} // namespace

VexaEvent::VexaEvent (Type newType, int newNumber, int newValue, int newChannel) noexcept
    : type (newType), channel ((std::uint8_t) newChannel), number ((std::uint8_t) newNumber), value ((std::uint8_t) newValue)
{
}

VexaEvent::VexaEvent (const juce::MidiMessage& message) noexcept : type (getTypeOf (message))
{
    if (isEmpty())
        return;

    const auto* bytes = message.getRawData();
    channel = (std::uint8_t) message.getChannel();
    number = bytes[1];
    // Channel pressure has a single data byte, so it is copied to where polyphonic aftertouch
    // keeps its pressure. A program change has no third byte either and gets 0.
    value = message.isChannelPressure() ? bytes[1] : message.getRawDataSize() > 2 ? bytes[2] : 0;

    // The limit is applied while the time is still a double, because casting one that is too large
    // for 64 bits is undefined. Zero, negative and NaN times fail the test and leave 0.
    if (const auto time = message.getTimeStamp(); time > 0.0)
        setTimestamp ((std::int64_t) std::min<double> (time, maxTimeStamp));
}

VexaEvent VexaEvent::makeTimerEvent (int timerIndex, int offset) noexcept
{
    VexaEvent event (Type::TimerEvent, 0, 0, timerIndex);
    event.setTimestamp (offset);
    event.setArtificial();
    return event;
}

VexaEvent VexaEvent::makeVolumeFade (std::uint16_t id, int fadeTimeMs, int targetDecibels) noexcept
{
    auto fade = makeFade (Type::VolumeFade, id, fadeTimeMs);
    fade.setGain (targetDecibels);
    return fade;
}

VexaEvent VexaEvent::makePitchFade (std::uint16_t id, int fadeTimeMs, int targetSemitones, int targetCents) noexcept
{
    auto fade = makeFade (Type::PitchFade, id, fadeTimeMs);
    fade.setCoarseDetune (targetSemitones);
    fade.setFineDetune (targetCents);
    return fade;
}

juce::MidiMessage VexaEvent::toMidiMessage() const noexcept
{
    // Channel 0, which a default event has, is sent as channel 1. Without the clamp it would give
    // -1, whose bits would overwrite the whole status.
    const auto nibble = std::clamp<int> (channel, 1, 16) - 1;
    const auto make = [nibble] (int status, int first, int second)
    { return juce::MidiMessage (status | nibble, first & 0x7f, second & 0x7f); };

    switch (type)
    {
        // A velocity byte can hold up to 255. Masking alone would turn 200 into 72, so it is
        // limited to 127 first.
        case Type::NoteOn: return make (0x90, number + transpose, std::min<int> (value, 127));
        case Type::NoteOff: return make (0x80, number + transpose, 0);
        case Type::Controller: return make (0xb0, number, value);
        case Type::PitchBend: return make (0xe0, number, value);
        case Type::Aftertouch: return make (0xa0, number, value);
        case Type::AllNotesOff: return make (0xb0, 123, 0);
        case Type::ProgramChange: return juce::MidiMessage (0xc0 | nibble, number & 0x7f);
        default: return {};
    }
}

const char* VexaEvent::getTypeString (Type typeToName) noexcept
{
    // Indexed by the enum's numbers, so the order here has to follow them.
    static constexpr const char* names[] {
        "Empty",        "NoteOn",    "NoteOff",  "Controller", "PitchBend", "Aftertouch", "AllNotesOff",
        "SongPosition", "MidiStart", "MidiStop", "VolumeFade", "PitchFade", "TimerEvent", "ProgramChange"
    };

    return (size_t) typeToName < std::size (names) ? names[(size_t) typeToName] : "Undefined";
}

void VexaEvent::setPitchWheelValue (int fourteenBits) noexcept
{
    number = (std::uint8_t) (fourteenBits & 0x7f);
    value = (std::uint8_t) (fourteenBits >> 7 & 0x7f);
}

double VexaEvent::getPitchFactor() const noexcept { return std::exp2 ((semitones + cents / 100.0) / 12.0); }

// Note 69 is the A at 440 Hz, and 12 semitones double the frequency: note 57 with a transposition
// of 12 gives 440 again.
double VexaEvent::getFrequency() const noexcept { return 440.0 * std::exp2 ((number + transpose - 69) / 12.0) * getPitchFactor(); }

// Takes 64 bits so that callers can pass a sum or a product that would overflow an int, and have
// it clamped here.
void VexaEvent::setTimestamp (std::int64_t samples) noexcept
{
    // Clamped to the 28 bits that getTimestamp() reads: a larger time would come back wrapped to an early one.
    timeAndFlags = (timeAndFlags & (ignoredFlag | artificialFlag)) | (std::uint32_t) std::clamp<std::int64_t> (samples, 0, maxTimeStamp);
}

bool eventsMatch (const VexaEvent& a, const VexaEvent& b, EventComparison comparison) noexcept
{
    const auto sameNote = a.getNoteNumber() == b.getNoteNumber();

    switch (comparison)
    {
        // Time stamp and flags count too, so the same note at another time differs.
        case EventComparison::BitwiseEqual: return a == b;
        case EventComparison::EventId: return a.getEventId() == b.getEventId();
        case EventComparison::NoteNumberAndVelocity: return a.isNoteOn() && b.isNoteOn() && sameNote && a.getVelocity() == b.getVelocity();
        // The type is not compared, so a note-off matches the note-on of its key.
        case EventComparison::NoteNumberAndChannel: return sameNote && a.getChannel() == b.getChannel();
    }

    return false;
}
} // namespace vexa
