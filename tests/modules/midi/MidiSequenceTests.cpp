/*
 * Checks how a MIDI sequence loads, stores, edits, plays and draws its notes, and how a list of
 * events is written back into one. Many tests take the same path: trackOf builds notes from
 * number, start and end, fileOf wraps tracks in a file, sequenceOf loads it, and describe turns
 * the notes of the playing track into text to compare. Loaded times are in ticks, 960 to the
 * quarter, so 4 quarters are 3840 ticks. Playback queries move a cursor inside the sequence, so
 * wherever getNextEvent is called, the order of the calls is part of the check.
 */
#include "base/files/Decoding.h"
#include "compression/zstd/ZCompressor.h"
#include "modules/midi/MidiEventListWriter.h"
#include "modules/midi/MidiFixture.h"

#include <gmock/gmock.h>

namespace vexa::test
{
namespace
{
using Format = VexaMidiSequence::TimestampFormat;

TEST (MidiSequence, ANewSequenceIsEmptyEverywhere)
{
    VexaMidiSequence sequence;
    EXPECT_EQ (sequence.getLength(), 0.0);
    EXPECT_EQ (sequence.getLengthInQuarters(), 0.0);
    // With no events the answer is a null pointer, which is also how a range without an event is
    // reported later on, so callers test it before use.
    EXPECT_EQ (sequence.getNextEvent ({ 0.0, 1000.0 }), nullptr);
    EXPECT_TRUE (sequence.getRectangleList ({ 100.0f, 100.0f }).isEmpty());
    EXPECT_TRUE (sequence.getEventList (44100.0, 120.0).isEmpty());
}

TEST (MidiSequence, LoadingScalesToNineHundredSixtyTicksAndReadsTempoAndSignature)
{
    auto track = trackOf ({ { 60, 480, 720 } });
    track.addEvent (juce::MidiMessage::tempoMetaEvent (50).withTimeStamp (0));
    track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (3, 8).withTimeStamp (0));
    track.addEvent (juce::MidiMessage (0xf0, 0x01, 0xf7));
    // Adding events does not link note-ons to their note-offs, so the pairs are matched again once
    // the order is final.
    track.sort();
    track.updateMatchedPairs();

    auto sequence = sequenceOf (fileOf ({ track }, 480));
    // The file has 480 ticks to the quarter, so each time doubles: 480 becomes 960 and 720 becomes
    // 1440.
    EXPECT_EQ (describe (*sequence), "60@960 -60@1440");
    // 60 / 0.00005 would be 1,200,000 BPM; the tempo is limited to 1000.
    EXPECT_EQ (sequence->getTimeSignature().bpm, 1000.0) << "0.00005 seconds to the quarter";
    EXPECT_EQ (sequence->getTimeSignature().nominator, 3.0);
    EXPECT_EQ (sequence->getTimeSignature().denominator, 8.0);
    EXPECT_EQ (sequence->getReadPointer()->getNumEvents(), 2) << "meta and system events are dropped";

    // A file without a signature is in 4/4; without a tempo it keeps the tempo that was there.
    sequence->loadFrom (fileOf ({ trackOf ({ { 60, 0, 10 } }) }));
    EXPECT_EQ (sequence->getTimeSignature().nominator, 4.0);
    EXPECT_EQ (sequence->getTimeSignature().bpm, 1000.0);

    juce::MidiFile smpte;
    // A frame-based format is stored as a negative number, so it cannot serve as a count of ticks
    // to the quarter. The times must come through unscaled.
    smpte.setSmpteTimeFormat (25, 40);
    smpte.addTrack (trackOf ({ { 61, 100, 200 } }));
    sequence->loadFrom (smpte);
    EXPECT_EQ (describe (*sequence), "61@100 -61@200") << "a frame-based format is taken as 960 ticks";
}

TEST (MidiSequence, TheEndOfTrackSetsTheBarsEvenOfATrackThatIsDropped)
{
    juce::MidiMessageSequence metaOnly;
    metaOnly.addEvent (juce::MidiMessage::endOfTrack().withTimeStamp (1000));

    // The file goes through bytes and back, so the sequence gets the tracks as the reader delivers
    // them, with the end-of-track event in place.
    juce::MemoryOutputStream bytes;
    fileOf ({ metaOnly }).writeTo (bytes);
    juce::MemoryInputStream input (bytes.getData(), bytes.getDataSize(), false);
    juce::MidiFile file;
    ASSERT_TRUE (file.readFrom (input));

    const auto sequence = sequenceOf (file);
    // A track without notes is not kept, yet its end must be read before it is dropped. 1000 / 960
    // is just over one quarter, which gives 2 quarters, or half a bar of 4/4.
    EXPECT_EQ (sequence->getNumTracks(), 0);
    EXPECT_EQ (sequence->getTimeSignature().numBars, 0.5) << "1000 ticks round up to 2 quarters";
    EXPECT_EQ (sequence->getLength(), 1920.0);
}

TEST (MidiSequence, ATrackWithoutAnEndLastsToTheQuarterAfterItsLastEvent)
{
    // One track at 480 ticks to the quarter: a note from 0 to 720, and no end-of-track event.
    const juce::uint8 bytes[] { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0x01, 0xe0,            //
                                'M', 'T', 'r', 'k', 0, 0, 0, 9, 0x00, 0x90, 60, 100, 0x85, 0x50, 0x80, 60, 0 };
    // With false the stream reads the array in place and makes no copy, so the array has to
    // outlive it.
    juce::MemoryInputStream input (bytes, sizeof (bytes), false);
    juce::MidiFile file;
    ASSERT_TRUE (file.readFrom (input));

    const auto sequence = sequenceOf (file);
    EXPECT_EQ (describe (*sequence), "60@0 -60@1440");
    // The last event lies at 720 of 480 ticks, which is 1.5 quarters or 1440 ticks after scaling.
    // Rounding up gives 2 quarters, so the length is 1920 and not 1440.
    EXPECT_EQ (sequence->getTimeSignature().numBars, 0.5) << "1440 ticks round up to 2 quarters";
    EXPECT_EQ (sequence->getLengthInQuarters(), 2.0);
    EXPECT_EQ (sequence->getLength(), 1920.0);
}

TEST (MidiSequence, TheLoopNeverGetsShorterThanOneStepOfTheDenominator)
{
    VexaMidiSequence::TimeSignature signature;
    signature.numBars = 1.0;
    // In one bar the smallest loop is a quarter of the range. With the end at 1.0, a start of 0.9
    // would leave 0.1, so the start is held back at 0.75 and the end stays put.
    signature.setLoopStart (0.9);
    EXPECT_EQ (signature.normalisedLoopRange, juce::Range<double> (0.75, 1.0));

    // Writing the range directly passes by the limits of the setters, which makes it a clean start
    // for the opposite end.
    signature.normalisedLoopRange = { 0.0, 1.0 };
    // The same limit from the other side: an end of 0.1 is pushed up to 0.25, while the start
    // stays at 0.
    signature.setLoopEnd (0.1);
    EXPECT_EQ (signature.normalisedLoopRange, juce::Range<double> (0.0, 0.25));

    VexaMidiSequence::TimeSignature restored;
    restored.restoreFromValueTree (signature.exportAsValueTree());
    EXPECT_EQ (restored.normalisedLoopRange, signature.normalisedLoopRange);
    // The limited value is what gets stored, and the dynamic object reports the same loop end as
    // the tree.
    EXPECT_EQ ((double) restored.toDynamicObject()["LoopEnd"], 0.25);
}

TEST (MidiSequence, ALoopOfASequenceWithoutBarsStaysInsideIt)
{
    // Without bars there is no step to keep between the ends, and each end is set as given.
    VexaMidiSequence::TimeSignature signature;
    signature.setLoopStart (0.5);
    EXPECT_EQ (signature.normalisedLoopRange, juce::Range<double> (0.5, 1.0));

    // Moving the end must leave the start of 0.5 from the call before as it is.
    signature.setLoopEnd (0.75);
    EXPECT_EQ (signature.normalisedLoopRange, juce::Range<double> (0.5, 0.75));
}

TEST (MidiSequence, TheEventListPairsNotesAndCountsTheOnesThatItDrops)
{
    auto track = trackOf ({ { 60, 0, 960 }, { 62, 480, 480 }, { 64, 960, 1920 }, { 65, 3840, 3900 } });
    track.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100).withTimeStamp (480));
    track.sort();
    track.updateMatchedPairs();

    const auto sequence = sequenceOf (fileOf ({ track }));
    // Four quarters put the end at 3840 ticks, exactly where note 65 starts. Its note-off at 3900
    // is pulled back to 3840, which leaves it without length.
    sequence->setLengthInQuarters (4.0);

    // Note 62 has no length, and note 65 has none once it is limited to the length: both are left out, but 62 counts.
    const auto list = sequence->getEventList (44100.0, 0.0, Format::Samples);
    // Two events each for notes 60 and 64, and the controller between them.
    ASSERT_EQ (list.size(), 5);
    EXPECT_EQ (list[0].getNoteNumber(), 60);
    EXPECT_EQ (list[1].getTimestamp(), 11025) << "480 ticks at 120 BPM, for a tempo of 0";
    EXPECT_TRUE (list[1].isController());
    // 960 ticks are one quarter, or half a second at 120 BPM: 0.5 * 44100 = 22050.
    EXPECT_EQ (list[2].getTimestamp(), 22050);

    // Ids are given out by note: 60 has 0, the dropped 62 uses up 1, and 64 gets 2. Controllers
    // are let through first, since their number is not a note.
    for (const auto& event : list)
        EXPECT_TRUE (event.isController() || event.getNoteNumber() != 64 || event.getEventId() == 2);

    const auto ticks = sequence->getEventList (44100.0, 120.0, Format::Ticks);
    // Asked for ticks, the list keeps the sequence's own times. The last event is the note-off of
    // 64.
    EXPECT_EQ (ticks.getLast().getTimestamp(), 1920);
}

TEST (MidiSequence, PlaybackWrapsRoundTheLoopAndSkipsNoteOffsAtItsStart)
{
    const auto sequence = sequenceOf (fileOf ({ trackOf ({ { 60, 0, 960 }, { 62, 1920, 3840 } }) }));
    sequence->setLengthInQuarters (4.0);

    // Each call moves the cursor of the sequence on when it finds an event, so the expectations
    // below depend on each other and cannot be reordered.
    const auto next = [&] (double start, double end)
    {
        auto* holder = sequence->getNextEvent ({ start, end });
        return holder == nullptr ? juce::String ("none") : juce::String (holder->message.getNoteNumber()) + (holder->message.isNoteOn() ? "+" : "-");
    };

    EXPECT_EQ (next (0, 100), "60+");
    // The note-on at 0 was already handed out, and the next event, the note-off at 960, lies
    // beyond the range.
    EXPECT_EQ (next (0, 100), "none");
    EXPECT_EQ (next (900, 1000), "60-");
    EXPECT_EQ (next (1900, 2000), "62+");

    // Across the end: the note-off at 3840 counts as after the loop, so the search goes back to the start.
    EXPECT_EQ (next (3800, 3900), "60+");
    // The range reaches 60 ticks past the end at 3840, so it covers 0 to 60 after the wrap. The
    // note-on at 0 is used up and the note-off at 960 is too far away.
    EXPECT_EQ (next (3800, 3900), "none");
    // The current event is the note-on that was returned last, here the one of note 60 after the
    // wrap.
    EXPECT_EQ (sequence->getMatchingNoteOffForCurrentEvent()->message.getTimeStamp(), 960.0);

    // The position is a share of the length: 0.5 * 3840 = 1920, the start of note 62. The cursor
    // must land on that note and not behind it.
    sequence->setPlaybackPosition (0.5);
    EXPECT_EQ (next (1920, 1921), "62+");
    EXPECT_DOUBLE_EQ (sequence->getLastPlayedNotePosition(), 0.5);
}

TEST (MidiSequence, StateKeepsTheTicksThoughItsHeaderClaimsAFrameFormat)
{
    auto sequence = sequenceOf (fileOf ({ trackOf ({ { 60, 10, 970 } }), trackOf ({ { 72, 0, 1 } }) }, 480));
    sequence->setId ("Groove");
    // The loop range is changed so that it differs from the default, otherwise a restore that
    // ignored it would go unnoticed.
    sequence->changeTimeSignature ([] (auto& signature) { signature.normalisedLoopRange = { 0.25, 0.5 }; });

    const auto tree = sequence->exportAsValueTree();
    EXPECT_EQ (tree.getType().toString(), "MidiFile");

    // The stored bytes are a standard file whose time format is that of a new file.
    const auto bytes = decodeBase64 (tree["Data"].toString());
    ASSERT_TRUE (bytes.has_value());
    auto expanded = *bytes;
    ASSERT_TRUE (zstd::ZCompressor<>().expandInPlace (expanded).wasOk());
    // Bytes 12 and 13 of a MIDI file hold its time format, here 25 frames with 40 parts each.
    // Restoring must therefore not scale by this header.
    EXPECT_EQ ((juce::uint8) expanded[12], 0xe7);
    EXPECT_EQ ((juce::uint8) expanded[13], 0x28);

    VexaMidiSequence copy;
    copy.restoreFromValueTree (tree);
    EXPECT_EQ (copy.getId(), "Groove");
    EXPECT_EQ (copy.getNumTracks(), 2);
    // The first load doubled 10 and 970 to 20 and 1940. A second scaling on restore would move the
    // notes again each time a state is saved and loaded.
    EXPECT_EQ (describe (copy), "60@20 -60@1940");
    EXPECT_EQ (copy.getTimeSignature().normalisedLoopRange, juce::Range<double> (0.25, 0.5));
    EXPECT_EQ (copy.getLengthInQuarters(), sequence->getLengthInQuarters());

    // Data that is not compressed is read as it stands.
    juce::MemoryOutputStream plain;
    fileOf ({ trackOf ({ { 50, 0, 100 } }) }).writeTo (plain);
    VexaMidiSequence fromPlain;
    // toBase64Encoding writes JUCE's own form, with the byte count in front, so the restore has to
    // accept that as well as data without compression.
    fromPlain.restoreFromValueTree (juce::ValueTree ("MidiFile", { { "Data", plain.getMemoryBlock().toBase64Encoding() } }));
    EXPECT_EQ (describe (fromPlain), "50@0 -50@100");
}

TEST (MidiSequence, SwitchingTracksKeepsTheCursorAtItsTime)
{
    const auto sequence = sequenceOf (fileOf ({ trackOf ({ { 60, 0, 100 }, { 61, 500, 600 } }), trackOf ({ { 70, 400, 450 }, { 71, 700, 800 } }) }));
    // Three calls take the cursor past the events at 0, 100 and 500, so three events are used up
    // and the time reached is about 500.
    sequence->getNextEvent ({ 0, 1 });
    sequence->getNextEvent ({ 100, 101 });
    sequence->getNextEvent ({ 500, 501 });

    sequence->setCurrentTrackIndex (1);
    // In the new track the cursor has to be found by time. Kept as a count of three events, it
    // would stand on the note-off at 800 and miss the note at 700.
    const auto* next = sequence->getNextEvent ({ 700, 701 });
    ASSERT_NE (next, nullptr) << "the note after the time that was reached is still to come";
    EXPECT_EQ (next->message.getNoteNumber(), 71);

    // New events of the playing track, as an edit brings them, go on from the time reached.
    sequence->replaceCurrentTrack (std::make_unique<juce::MidiMessageSequence> (trackOf ({ { 72, 100, 200 }, { 73, 750, 900 } })));
    next = sequence->getNextEvent ({ 750, 751 });
    ASSERT_NE (next, nullptr);
    EXPECT_EQ (next->message.getNoteNumber(), 73);

    sequence->keepOnlyCurrentTrack();
    EXPECT_EQ (sequence->getNumTracks(), 1);
    // The track that stays is the second one with its replaced events, not the first one of the
    // file.
    EXPECT_EQ (describe (*sequence), "72@100 -72@200 73@750 -73@900");
}

TEST (MidiSequence, NotesBecomeRectanglesOfTheUnitSquareOrTheTarget)
{
    const auto sequence = sequenceOf (fileOf ({ trackOf ({ { 127, 0, 960 }, { 0, 1920, 3840 } }) }));
    sequence->setLengthInQuarters (4.0);

    const auto unit = sequence->getRectangleList ({});
    // An empty target selects the unit square. Note 127 is the top row and note 0 the bottom one,
    // so together they span the full height.
    EXPECT_EQ (unit.getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 1.0f, 128.0f / 128.0f));
    // Note 127 lasts 960 of 3840 ticks, a quarter of the width, and each note is one of 128 rows
    // high.
    EXPECT_TRUE (unit.containsRectangle ({ 0.0f, 0.0f, 0.25f, 1.0f / 128.0f }));

    const auto scaled = sequence->getRectangleList ({ 50.0f, 50.0f, 400.0f, 128.0f });
    // Note 0 starts halfway, at 1920 of 3840, so x is 200 and the width 200. At a height of 128
    // each row is one unit, which puts it at y = 127.
    EXPECT_TRUE (scaled.containsRectangle ({ 200.0f, 127.0f, 200.0f, 1.0f })) << "the target's position is not used";
}

TEST (MidiSequence, ATempFileHasALegalNameAndHoldsTheTracks)
{
    auto sequence = sequenceOf (fileOf ({ trackOf ({ { 60, 0, 960 } }) }));
    // An id is free text, so here it holds path steps and a colon. None of them may lead the file
    // out of the temp directory.
    sequence->setId ("../../outside/my:groove");
    sequence->setLengthInQuarters (4.0);

    const auto file = sequence->writeToTempFile();
    ASSERT_TRUE (file.has_value());
    EXPECT_EQ (file->getParentDirectory(), juce::File::getSpecialLocation (juce::File::tempDirectory));
    EXPECT_FALSE (file->getFileName().contains ("/"));
    EXPECT_TRUE (file->getFileName().endsWith (".mid"));

    juce::FileInputStream input (*file);
    juce::MidiFile read;
    ASSERT_TRUE (read.readFrom (input));
    // Unlike the stored state, a written file states its real resolution, so other programs read
    // the times correctly.
    EXPECT_EQ (read.getTimeFormat(), 960);
    // The note ends at 960; the time of 3840 comes from the length of 4 quarters set above.
    EXPECT_EQ (read.getTrack (0)->getEndTime(), 3840.0) << "it ends with the bar";
    EXPECT_TRUE (file->deleteFile());
}

TEST (MidiSequence, ATempFileThatCannotBeWrittenIsReportedAndLeftOut)
{
    // A legal name of 128 characters, but of 384 bytes: longer than any file system takes.
    auto sequence = sequenceOf (fileOf ({ trackOf ({ { 60, 0, 960 } }) }));
    sequence->setId (juce::String::repeatedString (juce::String::fromUTF8 ("\xe9\x9f\xb3"), 128));

    // A failed write comes back as an empty optional, so a caller has to check it before using the
    // path.
    EXPECT_FALSE (sequence->writeToTempFile().has_value());
}

TEST (MidiEventListWriter, WritesTicksFromSamplesAndBringsTheListInLine)
{
    VexaMidiSequence::Ptr sequence = new VexaMidiSequence();
    sequence->setLengthInQuarters (4.0);

    auto on = VexaEvent (VexaEvent::Type::NoteOn, 60, 100, 0);
    // The shared id ties the note-off to its note-on. Only the note-on gets a transpose, and the
    // writer finds the other half by this id.
    on.setEventId (7);
    on.setTransposeAmount (2);
    on.setTimestamp (22050);
    auto off = VexaEvent (VexaEvent::Type::NoteOff, 60, 0, 0);
    off.setEventId (7);
    // Ten seconds are 20 quarters at 120 BPM, far past the 4 quarters of the sequence.
    off.setTimestamp (44100 * 10);

    juce::Array<VexaEvent> events { VexaEvent(), on, off };
    // The tempo of 0 stands for 120 BPM again, so 22050 samples become 960 ticks. The empty event
    // in front is not written.
    writeEventListToSequence (sequence, events, 0.0, 44100.0, Format::Samples);
    EXPECT_EQ (describe (*sequence), "62@960 -62@3840") << "the note-off takes the transpose, and stops at the end";
    // The caller's list is changed too: channel 0 becomes 1, the lowest MIDI channel, and the
    // note-off receives the transpose of its note-on.
    EXPECT_EQ (events[1].getChannel(), 1);
    EXPECT_EQ (events[2].getTransposeAmount(), 2);
    // The written events are matched as pairs, which later lookups of a note-off rely on.
    EXPECT_NE (sequence->getReadPointer()->getEventPointer (0)->noteOffObject, nullptr);

    events = { on };
    sequence->setTimestampFormat (Format::Ticks);
    // The format is now taken from the sequence, which was set to ticks. 22050 is read as ticks
    // and limited to 3840, and a note-on without a note-off is still written.
    writeEventListToSequence (sequence, events, 120.0, 44100.0, Format::UseSequenceSetting);
    EXPECT_EQ (describe (*sequence), "62@3840") << "ticks are taken as they are, within the length";

    events.clear();
    // An empty list replaces the events like any other, so the sequence ends up empty.
    writeEventListToSequence (sequence, events, 120.0, 44100.0, Format::Ticks);
    EXPECT_EQ (sequence->getNumEvents(), 0);
    // There is nothing to compare here: the call only has to return when there is no sequence.
    writeEventListToSequence (nullptr, events, 120.0, 44100.0, Format::Ticks);
}
} // namespace
} // namespace vexa::test
