/*
 * Builds small MIDI files and sequences from lists of notes and turns a sequence back into text,
 * so tests can state both as literals. Notes go through trackOf into a track, through fileOf into
 * a file and through sequenceOf into a loaded sequence, which describe then prints.
 */
#pragma once

#include "modules/midi/VexaMidiSequence.h"

namespace vexa::test
{
/** A note from tick to tick, at a file's own resolution. */
struct Note
{
    int number;
    double on, off;
};

inline juce::MidiMessageSequence trackOf (std::initializer_list<Note> notes)
{
    juce::MidiMessageSequence track;

    for (const auto& note : notes)
    {
        // Each note is written on channel 1 with velocity 100, its times taken as ticks.
        track.addEvent (juce::MidiMessage::noteOn (1, note.number, (juce::uint8) 100).withTimeStamp (note.on));
        track.addEvent (juce::MidiMessage::noteOff (1, note.number).withTimeStamp (note.off));
    }

    // Links each note-on with its note-off, which JUCE does not do while events are added.
    track.updateMatchedPairs();
    return track;
}

inline juce::MidiFile fileOf (std::initializer_list<juce::MidiMessageSequence> tracks, int ticksPerQuarter = 960)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);

    for (const auto& track : tracks)
        file.addTrack (track);

    return file;
}

inline VexaMidiSequence::Ptr sequenceOf (const juce::MidiFile& file)
{
    VexaMidiSequence::Ptr sequence = new VexaMidiSequence();
    sequence->loadFrom (file);
    return sequence;
}

/** Note numbers and tick times of the current track, as "60@0 -60@480 ..." with a minus for a note-off. */
inline juce::String describe (const VexaMidiSequence& sequence)
{
    juce::StringArray items;

    // Without a current track the text is empty.
    if (const auto* track = sequence.getReadPointer())
        for (const auto* holder : *track)
            if (holder->message.isNoteOnOrOff())
                items.add ((holder->message.isNoteOn() ? "" : "-") + juce::String (holder->message.getNoteNumber()) + "@"
                           + juce::String (holder->message.getTimeStamp()));

    return items.joinIntoString (" ");
}
} // namespace vexa::test
