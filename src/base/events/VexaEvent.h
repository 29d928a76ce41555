#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vexa
{
/** A note, controller, fade, timer or transport event on its way through the processor tree: 16 bytes, copied by value. */
class VexaEvent
{
public:
    enum class Type : std::uint8_t
    {
        Empty = 0,
        NoteOn = 1,
        NoteOff = 2,
        Controller = 3,
        PitchBend = 4,
        Aftertouch = 5,
        AllNotesOff = 6,
        SongPosition = 7,
        MidiStart = 8,
        MidiStop = 9,
        VolumeFade = 10,
        PitchFade = 11,
        TimerEvent = 12,
        ProgramChange = 13
    };

    /** Pitch bend and aftertouch read as these controllers, so that they can be assigned like the other 128. */
    static constexpr int pitchWheelController = 128, aftertouchController = 129;
    static constexpr int maxTimeStamp = (1 << 28) - 1;

    constexpr VexaEvent() = default;
    VexaEvent (Type, int number, int value, int channel = 1) noexcept;

    /** A message that has no type here gives an empty event. */
    explicit VexaEvent (const juce::MidiMessage&) noexcept;

    static VexaEvent makeTimerEvent (int timerIndex, int offset) noexcept;
    static VexaEvent makeVolumeFade (std::uint16_t eventId, int fadeTimeMs, int targetDecibels) noexcept;
    static VexaEvent makePitchFade (std::uint16_t eventId, int fadeTimeMs, int semitones, int cents) noexcept;

    juce::MidiMessage toMidiMessage() const noexcept;

    bool operator== (const VexaEvent&) const = default;
    void clear() noexcept { *this = {}; }
    void swapWith (VexaEvent& other) noexcept { std::swap (*this, other); }

    Type getType() const noexcept { return type; }
    void setType (Type newType) noexcept { type = newType; }
    const char* getTypeString() const noexcept { return getTypeString (type); }
    static const char* getTypeString (Type) noexcept;

    bool isEmpty() const noexcept { return type == Type::Empty; }
    bool isNoteOn() const noexcept { return type == Type::NoteOn; }
    bool isNoteOff() const noexcept { return type == Type::NoteOff; }
    bool isController() const noexcept { return type == Type::Controller; }
    bool isPitchWheel() const noexcept { return type == Type::PitchBend; }
    bool isAftertouch() const noexcept { return type == Type::Aftertouch; }
    bool isAllNotesOff() const noexcept { return type == Type::AllNotesOff; }
    bool isSongPositionPointer() const noexcept { return type == Type::SongPosition; }
    bool isMidiStart() const noexcept { return type == Type::MidiStart; }
    bool isMidiStop() const noexcept { return type == Type::MidiStop; }
    bool isVolumeFade() const noexcept { return type == Type::VolumeFade; }
    bool isPitchFade() const noexcept { return type == Type::PitchFade; }
    bool isTimerEvent() const noexcept { return type == Type::TimerEvent; }
    bool isProgramChange() const noexcept { return type == Type::ProgramChange; }

    /** 1 to 16. A timer event carries its timer's index here. */
    int getChannel() const noexcept { return channel; }
    void setChannel (int newChannel) noexcept { channel = (std::uint8_t) newChannel; }

    int getNoteNumber() const noexcept { return number; }
    /** Kept below 128, since voices and key tables index 128 notes with it. */
    void setNoteNumber (int newNumber) noexcept { number = std::min<std::uint8_t> ((std::uint8_t) newNumber, 127); }
    int getVelocity() const noexcept { return value; }
    void setVelocity (int velocity) noexcept { value = (std::uint8_t) velocity; }

    int getControllerNumber() const noexcept
    {
        return isPitchWheel() ? pitchWheelController : isAftertouch() ? aftertouchController : number;
    }
    void setControllerNumber (int newNumber) noexcept { number = (std::uint8_t) newNumber; }
    int getControllerValue() const noexcept { return isPitchWheel() ? getPitchWheelValue() : value; }
    int getProgramChangeNumber() const noexcept { return isProgramChange() ? number : -1; }

    int getPitchWheelValue() const noexcept { return value << 7 | number; }
    void setPitchWheelValue (int fourteenBits) noexcept;
    int getFadeTime() const noexcept { return getPitchWheelValue(); }

    int getTransposeAmount() const noexcept { return transpose; }
    void setTransposeAmount (int amount) noexcept { transpose = (std::int8_t) amount; }
    int getCoarseDetune() const noexcept { return semitones; }
    void setCoarseDetune (int amount) noexcept { semitones = (std::int8_t) amount; }
    int getFineDetune() const noexcept { return cents; }
    void setFineDetune (int amount) noexcept { cents = (std::int8_t) amount; }

    /** The detune alone, as a ratio. */
    double getPitchFactor() const noexcept;

    /** In hertz, with transposition and detune. */
    double getFrequency() const noexcept;

    int getGain() const noexcept { return gain; }
    void setGain (int decibels) noexcept { gain = (std::int8_t) std::clamp (decibels, -100, 36); }

    /** Ties a note-on to the note-off and the fades that refer to it. */
    std::uint16_t getEventId() const noexcept { return eventId; }
    void setEventId (std::uint16_t id) noexcept { eventId = id; }

    /** Samples to skip at the start of the voice. */
    std::uint16_t getStartOffset() const noexcept { return startOffset; }
    void setStartOffset (std::uint16_t samples) noexcept { startOffset = samples; }

    /** In samples from the start of the block, kept within 0 and maxTimeStamp. */
    int getTimestamp() const noexcept { return (int) (timeAndFlags & maxTimeStamp); }
    void setTimestamp (std::int64_t samples) noexcept;
    void addToTimestamp (std::int64_t delta) noexcept { setTimestamp (getTimestamp() + delta); }

    /** Made by a script or a player, and not by the host. */
    bool isArtificial() const noexcept { return (timeAndFlags & artificialFlag) != 0; }
    void setArtificial() noexcept { timeAndFlags |= artificialFlag; }

    /** An ignored event stays in its buffer, but no module processes it. */
    bool isIgnored() const noexcept { return (timeAndFlags & ignoredFlag) != 0; }
    void ignoreEvent (bool ignore) noexcept { timeAndFlags = ignore ? timeAndFlags | ignoredFlag : timeAndFlags & ~ignoredFlag; }

private:
    static constexpr std::uint32_t ignoredFlag = 1u << 30, artificialFlag = 1u << 31;

    Type type = Type::Empty;
    std::uint8_t channel = 0, number = 0, value = 0;
    std::int8_t transpose = 0, gain = 0, semitones = 0, cents = 0;
    std::uint16_t eventId = 0, startOffset = 0;
    std::uint32_t timeAndFlags = 0;
};

static_assert (sizeof (VexaEvent) == 16 && std::is_trivially_copyable_v<VexaEvent>);

/** What makes two events the same to a script's event stack. */
enum class EventComparison
{
    BitwiseEqual = 0,
    EventId = 1,
    NoteNumberAndVelocity = 2,
    NoteNumberAndChannel = 3
};

bool eventsMatch (const VexaEvent&, const VexaEvent&, EventComparison) noexcept;
} // namespace vexa
