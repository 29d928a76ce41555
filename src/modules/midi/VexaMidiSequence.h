#pragma once

#include "base/events/VexaEvent.h"
#include "base/threads/SpinReadWriteLock.h"
#include "base/valuetree/RestorableObject.h"

#include <optional>

namespace vexa
{
/** The tracks of a MIDI file that a player plays, records into and exports, with one time signature and loop range.

    Ticks are 960 to the quarter note; positions and the loop range are fractions 0...1 of the length. The audio thread
    reads under the read lock, which it holds for a whole block while it plays (lockForPlayback()); edits from the message
    or script thread replace tracks under the write lock, and free the old ones only after it. The playback cursor and the
    current track index may move on any thread. A caller on another thread holds a reference for as long as it uses the
    sequence.
*/
class VexaMidiSequence final : public juce::ReferenceCountedObject, public RestorableObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<VexaMidiSequence>;
    using EventHolder = juce::MidiMessageSequence::MidiEventHolder;

    static constexpr int TicksPerQuarter = 960;

    /** Stored and scripted. */
    enum class TimestampFormat
    {
        Samples = 0,
        Ticks = 1,
        UseSequenceSetting = 2 ///< As an argument only: the sequence's own setting.
    };

    struct TimeSignature final : RestorableObject
    {
        double numBars = 0.0, nominator = 4.0, denominator = 4.0, bpm = 120.0;
        juce::Range<double> normalisedLoopRange { 0.0, 1.0 };

        double getNumQuarters() const noexcept { return numBars / denominator * 4.0 * nominator; }

        /** Stores and returns the bars for a length, first rounded up to whole quarters if asked. */
        double calculateNumBars (double lengthInQuarters, bool toWholeQuarters);

        /** The loop never gets shorter than one bar's denominator step: 1 / (denominator × bars) of the sequence, or 0
            without bars. */
        void setLoopStart (double normalisedStart);
        void setLoopEnd (double normalisedEnd);
        double getShortestLoop() const noexcept;

        juce::ValueTree exportAsValueTree() const override;
        void restoreFromValueTree (const juce::ValueTree&) override;

        /** The properties of the tree, for scripts. */
        juce::var toDynamicObject() const;
    };

    VexaMidiSequence();

    //==============================================================================
    int getNumTracks() const noexcept { return tracks.size(); }

    /** Of the current track; 0 when there is none. */
    int getNumEvents() const noexcept;

    /** -1 is the current track. Null for an index out of range. */
    const juce::MidiMessageSequence* getReadPointer (int trackIndex = -1) const noexcept;
    int getCurrentTrackIndex() const noexcept { return currentTrackIndex; }

    juce::String getId() const;
    void setId (const juce::String&);

    /** Any thread: the audio thread reads it while others change it. */
    TimeSignature getTimeSignature() const noexcept;

    /** Calls the function with the signature, under the write lock. */
    template <typename Function>
    void changeTimeSignature (Function&& change)
    {
        const SpinReadWriteLock::ScopedWriteLock guard (lock);
        change (signature);
    }

    TimestampFormat getTimestampFormat() const noexcept { return timestampFormat; }
    void setTimestampFormat (TimestampFormat format) noexcept { timestampFormat = format; }

    /** A fixed length wins over the bars, which win over the events. The first counts only the first track's events. */
    double getLengthInQuarters() const;
    double getLength() const;

    void setLengthInQuarters (double quarters);
    void setLengthFromTimeSignature (TimeSignature);

    //==============================================================================
    // Editing, under the write lock.

    void createEmptyTrack();

    /** Takes the track, and replaces the current one with it; past the end it is appended. */
    void replaceCurrentTrack (std::unique_ptr<juce::MidiMessageSequence>);
    void keepOnlyCurrentTrack();

    /** Keeps the cursor at the same time in the new track. An index past the end is ignored. */
    void setCurrentTrackIndex (int index);

    /** Replaces every track, the tempo and the signature with those of a file. A 480-tick file is scaled to 960. */
    void loadFrom (const juce::MidiFile&);

    /** A copy with the same tracks, signature and id, and a fresh cursor. */
    Ptr clone() const;

    //==============================================================================
    // Playback, for the audio thread.

    /** Held across the events that a block plays, so that those that getNextEvent() returns stay valid until it ends.
        False while an edit is being written: the block then leaves the sequence alone, as it does a sequence that is
        being replaced.
    */
    SpinReadWriteLock::ScopedTryReadLock lockForPlayback() const noexcept { return SpinReadWriteLock::ScopedTryReadLock (&lock); }

    /** Any thread. */
    void resetPlayback() noexcept { lastPlayedIndex = -1; }
    void setPlaybackPosition (double normalisedPosition);

    /** The next event of the current track in [start, end) ticks, wrapping round the loop end. Null when there is none.
        Events come one at a time in the order of the track; call again until null.
    */
    EventHolder* getNextEvent (juce::Range<double> ticks);
    EventHolder* getMatchingNoteOffForCurrentEvent() const noexcept;
    double getLastPlayedNotePosition() const;

    //==============================================================================
    /** The notes, controllers and pitch bends of the current track, with a new event id for each note, sorted. */
    juce::Array<VexaEvent> getEventList (double sampleRate, double bpm, TimestampFormat = TimestampFormat::UseSequenceSetting) const;

    /** One rectangle per note, in a unit square (or scaled to the target's size): time across, high notes at the top. */
    juce::RectangleList<float> getRectangleList (juce::Rectangle<float> targetBounds) const;

    /** Writes the tracks as a MIDI file into the temporary folder, named after the id. Nothing if that fails. */
    std::optional<juce::File> writeToTempFile() const;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

    static double getSamplesPerQuarter (double sampleRate, double bpm) noexcept { return 60.0 / (bpm == 0.0 ? 120.0 : bpm) * sampleRate; }

private:
    double getLengthUnlocked() const noexcept;
    juce::MidiMessageSequence* getCurrentTrack() const noexcept { return tracks[currentTrackIndex]; }
    juce::MidiFile toMidiFile (bool withEndEvents) const;

    TimestampFormat timestampFormat = TimestampFormat::Samples;
    TimeSignature signature;
    mutable SpinReadWriteLock lock;

    mutable juce::SpinLock idLock;
    juce::String id;

    juce::OwnedArray<juce::MidiMessageSequence> tracks;
    std::atomic<int> currentTrackIndex { 0 }, lastPlayedIndex { -1 };
    double artificialLengthInQuarters = -1.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexaMidiSequence)
};
} // namespace vexa
