/*
 * Checks the script's reference to a MIDI player: creating, editing, loading and saving sequences,
 * the playback, sequence and record functions, connected panels and metronomes, and use during a
 * recompilation. The fixture puts a real player in front of the script, so a test can change it
 * from either side and compare both views. Some notices reach the script on the message loop, so
 * tests pump until a count changes, and pump once more where a surplus call would matter.
 * Sequences and tracks are numbered from 1, and sequence 0 stands for none.
 */
#include "modules/effects/MidiMetronome.h"
#include "modules/midi/MidiPlayer.h"
#include "scripting/processors/ScriptFixture.h"
#include "support/MessageLoop.h"
#include "support/Recompiling.h"
#include "support/TemporaryFolder.h"

namespace vexa::test
{
namespace
{
/** A MIDI player before the script, and the script's reference to it as "player". */
class MidiPlayerReference : public ScriptFixture
{
protected:
    // The player is handed to the chain, which owns it from then on. Passing script as the second
    // argument places it before the script. The cast holds because add returns the module that was
    // just passed in.
    MidiPlayerReference()
    {
        auto& midiChain = *chain().getMidiProcessorChain().getHandler();
        player = static_cast<MidiPlayer*> (midiChain.add (std::make_unique<MidiPlayer> (&controller, "Player"), script));
    }

    // The reference is declared ahead of the added code, so that code can use "player" right away.
    void compileWithPlayer (const juce::String& more = {})
    {
        compile ("const var player = Synth.getMidiPlayer(\"Player\");\n" + more);
    }

    /** The notes and controllers of the current track, as "type:note@timestamp". */
    juce::StringArray describeEvents() const
    {
        // Needs a current sequence, as the pointer isn't checked. Times are asked for in ticks,
        // 960 to a quarter, whatever unit the script has chosen for its own lists.
        juce::StringArray events;

        for (const auto& event : player->getCurrentSequence()->getEventList (44100.0, 120.0, VexaMidiSequence::TimestampFormat::Ticks))
            events.add (juce::String (event.isNoteOn() ? "on" : event.isNoteOff() ? "off" : "other") + ":" + juce::String (event.getNoteNumber())
                        + "@" + juce::String (event.getTimestamp()));

        return events;
    }

    /** As the player does on the message thread when its sequences change. */
    void tellOfSequences()
    {
        // Many notices in a row give one of them a chance to fall into the moment when the other
        // thread replaces the engine or the function.
        for (int i = 0; i < 50; ++i)
            player->sendSequenceUpdateMessage (true);
    }

    juce::UndoManager undoManager;
    // Borrowed from the MIDI chain, which owns the player.
    MidiPlayer* player = nullptr;
};

// Script text that declares the holders on and off, a note 60 lasting from 0 to 960. That is one
// quarter, provided the script has switched the player to ticks before it flushes them.
const char* oneNote = "const var on = Engine.createMessageHolder();\n"
                      "on.setType(on.NoteOn); on.setNoteNumber(60); on.setVelocity(100); on.setChannel(1); on.setTimestamp(0);\n"
                      "const var off = Engine.createMessageHolder();\n"
                      "off.setType(off.NoteOff); off.setNoteNumber(60); off.setChannel(1); off.setTimestamp(960);\n";
} // namespace

TEST_F (MidiPlayerReference, ASequenceIsCreatedWithItsLengthAndTimeSignature)
{
    compileWithPlayer();

    // Zero bars and a bar count that is no number, from Math.sqrt(-1), are refused and leave the
    // old signature whole. A valid signature is taken over except for its tempo, which stays at
    // 120. Sequence 0 names none, so its signature is undefined.
    expectAfterRunning ({ { "player.create(4, 4, 2); player.getNumSequences()", "1" },
                          { "player.getTimeSignature().NumBars", "2.0" },
                          { "player.setTimeSignature({\"NumBars\": 0})", "false" },
                          { "player.setTimeSignature({\"NumBars\": Math.sqrt(-1), \"Nominator\": 4, \"Denominator\": 4})", "false" },
                          { "player.getTimeSignature().NumBars", "2.0" },
                          { "player.setTimeSignature({\"NumBars\": 3, \"Nominator\": 6, \"Denominator\": 8, \"Tempo\": 90})", "true" },
                          { "player.getTimeSignature().Tempo", "120.0" },
                          { "[player.getTimeSignatureFromSequence(0), player.isEmpty(), player.getTicksPerQuarter()]", "[undefined, false, 960]" },
                          { "player.getLastPlayedNotePosition()", "-1" } });

    // Three bars of 6/8 are 3 * 6 / 8 * 4 = 9 quarters.
    EXPECT_EQ (player->getCurrentSequence()->getLengthInQuarters(), 9.0);
}

TEST_F (MidiPlayerReference, TheGlobalPlaybackRatioIsEveryPlayersAndNoNumberLeavesIt)
{
    compileWithPlayer();

    run ("player.setGlobalPlaybackRatio (1.5);");
    // The ratio is read from the controller, not the player, since that is where the shared value
    // is kept.
    EXPECT_EQ (controller.getGlobalPlaybackRatio(), 1.5);
    run ("player.setGlobalPlaybackRatio (Math.sqrt (-1));");
    EXPECT_EQ (controller.getGlobalPlaybackRatio(), 1.5);
}

TEST_F (MidiPlayerReference, AFlushedListComesBackWithOneIdForANoteAndCanBeUndone)
{
    compileWithPlayer (juce::String (oneNote) + "player.create(4, 4, 1);\nplayer.setUseTimestampInTicks(true);");
    ASSERT_EQ (player->getCurrentSequence()->getNumEvents(), 0);

    // Set before the list is flushed, so that the flush is recorded and the undo at the end brings
    // back the empty sequence.
    player->setExternalUndoManager (&undoManager);
    // The 5 is no event holder and is skipped. Both halves of the note get the id 0. The bar has
    // four quarters, so one quarter is 200 / 4 = 50 wide; note 60 lies 127 - 60 = 67 rows from the
    // top, each 128 / 128 = 1 high. The origin of the bounds, 10 and 10, isn't added to the
    // result.
    expectAfterRunning ({ { "player.flushMessageList([on, off, 5]); const var list = player.getEventList(); list.length", "2" },
                          { "[list[0].getEventId(), list[1].getEventId(), list[0].isNoteOn(), list[1].getTimestamp()]", "[0, 0, true, 960]" },
                          { "player.getNoteRectangleList([10, 10, 200, 128])", "[[0.0, 67.0, 50.0, 1.0]]" },
                          { "player.convertEventListToNoteRectangles(3, [0, 0, 1, 1])", "undefined" } });

    EXPECT_EQ (describeEvents(), juce::StringArray ({ "on:60@0", "off:60@960" }));

    // In samples at 120 BPM and 44100 Hz a quarter is 22050 samples.
    expectAfterRunning ({ { "player.setUseTimestampInTicks(false); player.getEventList()[1].getTimestamp()", "22050" },
                          { "player.undo(); player.getEventList().length", "0" } });
}

// A list of holders is drawn from a sequence of its own, and a list given to no sequence changes none.
TEST_F (MidiPlayerReference, AListOfNotesIsDrawnWithoutASequenceAndGivenToNoneThatIsNotThere)
{
    compileWithPlayer (juce::String (oneNote) + "player.create(4, 4, 1);\nplayer.setUseTimestampInTicks(true);\n"
                                                "const var high = Engine.createMessageHolder(); high.setType(high.NoteOn); high.setNoteNumber(96);"
                                                "high.setVelocity(100); high.setChannel(1); high.setTimestamp(480);");

    // The list alone sets the length here, so the quarter fills the whole width of 200 instead of
    // the 50 it takes in a bar of four. In the unit square, note 60 lies at 67 / 128 = 0.5234375
    // and is 1 / 128 = 0.0078125 high. The player's own sequence stays empty.
    expectAfterRunning ({ { "player.convertEventListToNoteRectangles([on, off], [0, 0, 200, 128])", "[[0.0, 67.0, 200.0, 1.0]]" },
                          // Without bounds, in the unit square; a note that never ends is not drawn.
                          { "player.convertEventListToNoteRectangles([on, high, off], [])", "[[0.0, 0.5234375, 1.0, 0.0078125]]" },
                          { "player.getNoteRectangleList([0, 0, 200, 128])", "[]" } });

    // One sequence was created, so 1 would be the valid number; these lie below and above it.
    for (const auto* index : { "0", "2", "-5" })
    {
        run (juce::String ("player.flushMessageListToSequence([on, off], ") + index + ");");
        EXPECT_EQ (player->getCurrentSequence()->getNumEvents(), 0) << index;
    }
}

TEST_F (MidiPlayerReference, ASavedSequenceLoadsBackAsTheSameEvents)
{
    const TemporaryFolder folder;
    const auto target = (folder / "Saved.mid").getFullPathName();
    compileWithPlayer (juce::String (oneNote) + "player.create(4, 4, 1);\nplayer.setUseTimestampInTicks(true);\nplayer.flushMessageList([on, off]);");

    EXPECT_EQ (evaluate ("player.saveAsMidiFile(\"" + target + "\", 0)"), "true");
    // A target that isn't a file or a path is refused with false instead of an error.
    EXPECT_EQ (evaluate ("player.saveAsMidiFile(5, 0)"), "false");

    // Reduces events to type, note and time, so that other properties can't make the lists differ.
    // The loop variable is the event itself, not its index, as the calls on it show.
    const auto describe = "function(list) { var t = []; for (e in list) t.push([e.isNoteOn(), e.getNoteNumber(), e.getTimestamp()]); return t; }";
    // The two arrays are built separately, so the comparison goes by content. The second row also
    // pins the events, since two empty lists would compare equal as well, and it uses the function
    // declared by the first.
    expectAfterRunning ({ { juce::String ("const var describe = " + juce::String (describe) + "; const var loaded = FileSystem.fromAbsolutePath(\"" + target
                                          + "\").loadAsMidiFile(0); describe(loaded.Events) == describe(player.getEventList())")
                                .toRawUTF8(),
                            "true" },
                          { "describe(loaded.Events)", "[[true, 60, 0], [false, 60, 960]]" } });
}

TEST_F (MidiPlayerReference, AFileIsLoadedAsANewSequenceThatCanBeChosenByNumber)
{
    const TemporaryFolder folder;
    const auto saved = (folder / "Saved.mid").getFullPathName(), missing = (folder / "Missing.mid").getFullPathName();
    compileWithPlayer (juce::String (oneNote) + "player.create(4, 4, 1);\nplayer.setUseTimestampInTicks(true);\nplayer.flushMessageList([on, off]);\n"
                       "var updates = 0;\nplayer.setSequenceCallback(function(p) { updates++; });");
    ASSERT_EQ (evaluate ("player.saveAsMidiFile(\"" + saved + "\", 0)"), "true");
    // The notices caused by the setup are waited for and drained, so that a later rise of the
    // count comes from a later change.
    ASSERT_TRUE (pumpUntil ([&] { return evaluate ("updates").getIntValue() > 0; }));
    pumpPending();

    // The second argument clears the sequences first: with true, the file replaces the created one
    // and the count is 1; with false, it is added. A missing file gives false.
    expectAfterRunning ({ { ("player.setFile(\"" + saved + "\", true, true)").toRawUTF8(), "true" },
                          { "[player.getNumSequences(), player.getEventList().length]", "[1, 2]" },
                          { ("player.setFile(\"" + saved + "\", false, true)").toRawUTF8(), "true" },
                          { ("player.setFile(\"" + missing + "\", false, false)").toRawUTF8(), "false" } });

    // Passing true as the third argument makes the loaded sequence the current one, here number 2.
    EXPECT_EQ (player->getAttribute (MidiPlayer::CurrentSequence), 2.0f) << "the second copy is the current one";
    EXPECT_TRUE (evaluate ("player.getMidiFileList()").contains ("Saved.mid")) << evaluate ("player.getMidiFileList()");

    // An empty name loads nothing, and tells the listeners of the current sequence again.
    const auto updatesBefore = evaluate ("updates").getIntValue();
    // The result is true and the count stays at 2, so an empty name is no failure and adds no
    // sequence.
    expectAfterRunning ({ { "player.setFile(\"\", false, true)", "true" }, { "player.getNumSequences()", "2" } });
    EXPECT_TRUE (pumpUntil ([&] { return evaluate ("updates").getIntValue() > updatesBefore; }));

    run ("player.setTrack(3); player.setSequence(1);");
    EXPECT_EQ (player->getAttribute (MidiPlayer::CurrentTrack), 3.0f);
    EXPECT_EQ (player->getAttribute (MidiPlayer::CurrentSequence), 1.0f);

    // A track below the first becomes track 1. Sequence 0 is accepted and means that none is
    // current, so getCurrentSequence gives null.
    run ("player.setTrack(-4); player.setSequence(0);");
    EXPECT_EQ (player->getAttribute (MidiPlayer::CurrentTrack), 1.0f);
    EXPECT_EQ (player->getCurrentSequence(), nullptr);
    EXPECT_EQ (player->getAttribute (MidiPlayer::CurrentSequence), 0.0f);
}

TEST_F (MidiPlayerReference, APlaybackFunctionOfTheNextTickIsCalledOnceForSeveralChanges)
{
    compileWithPlayer ("player.create(4, 4, 1);\n"
                       "var calls = [];\n"
                       "player.setPlaybackCallback(function(timestamp, state) { calls.push(state); }, false);");

    // The three changes happen before the message loop runs again, so the function sees just the
    // last state, 1 for playing.
    player->play (0);
    player->stop (0);
    player->play (0);

    ASSERT_TRUE (pumpUntil ([&] { return evaluate ("calls.length") != "0"; }));
    // Gives a second call the chance to arrive; without it, the comparison could pass too early.
    pumpPending();
    EXPECT_EQ (evaluate ("calls"), "[1]");
}

TEST_F (MidiPlayerReference, ASynchronousPlaybackFunctionRunsOnTheChangingThread)
{
    compileWithPlayer ("player.create(4, 4, 1);\n"
                       "var calls = [];\n"
                       "player.setPlaybackCallback(function(timestamp, state) { calls.push([timestamp, state]); }, SyncNotification);");

    {
        // The function runs inside play and stop on this thread, so the script lock is held here
        // while they are called.
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        player->play (12);
        player->stop (0);
    }

    // No pumping is needed, as the calls have already happened. The pairs hold the timestamp
    // passed in and the new state, 1 for playing and 0 for stopped.
    EXPECT_EQ (evaluate ("calls"), "[[12, 1], [0, 0]]");

    // A value that can't be called removes the function.
    run ("player.setPlaybackCallback(0, SyncNotification);");
    // No function is left to run, so this change is made without the script lock and the count
    // stays at 2.
    player->play (0);
    EXPECT_EQ (evaluate ("calls.length"), "2");
}

TEST_F (MidiPlayerReference, TheSequenceFunctionAndThePanelHearOfClearedSequences)
{
    // The 5 is no panel and leaves the connected one in place, as the repaint after the clearing
    // shows.
    compileWithPlayer ("const var panel = Content.addPanel(\"P\", 0, 0);\n"
                       "var paints = 0; var updates = 0;\n"
                       "panel.setPaintRoutine(function(g) { paints++; });\n"
                       "player.create(4, 4, 1);\n"
                       "player.connectToPanel(panel);\n"
                       "player.connectToPanel(5);\n"
                       "player.setSequenceCallback(function(p) { updates++; });");

    // Once as it is set, and again at the next tick, when the notice of the sequence created before it arrives.
    ASSERT_TRUE (pumpUntil ([&] { return evaluate ("updates") == "2"; }));
    // Paints that are still waiting from the setup are done before the count is taken, so they
    // can't pass for the one that the clearing causes.
    pumpPending();
    const auto paintsBefore = evaluate ("paints").getIntValue();

    run ("player.clearAllSequences();");
    ASSERT_TRUE (pumpUntil ([&] { return evaluate ("updates") == "3" && evaluate ("paints").getIntValue() > paintsBefore; }));
    EXPECT_EQ (evaluate ("[player.getNumSequences(), player.isEmpty(), player.getPlaybackPosition()]"), "[0, true, 0.0]");
}

TEST_F (MidiPlayerReference, SyncToTheMasterClockNeedsAClockAndHoldsTheTransport)
{
    compileWithPlayer ("player.create(4, 4, 1);");

    // The clock has no sync mode set by the test yet, so the request is dropped.
    run ("player.setSyncToMasterClock(true);");
    EXPECT_FALSE (player->isSyncedToMasterClock());

    controller.getInternalClock().setSyncMode (InternalClock::SyncMode::InternalOnly);
    run ("player.setSyncToMasterClock(true);");
    ASSERT_TRUE (player->isSyncedToMasterClock());

    // While synced, play, record and stop are all refused with false and the state stays at 0.
    expectInOrder ({ { "[player.play(0), player.getPlayState()]", "[false, 0]" },
                     { "[player.record(0), player.getPlayState(), player.stop(0)]", "[false, 0, false]" } });

    // Once the sync is off, the same call to play works again and the state becomes 1, so the
    // refusals came from the sync.
    run ("player.setSyncToMasterClock(false);");
    expectInOrder ({ { "[player.play(0), player.getPlayState()]", "[true, 1]" } });
}

TEST_F (MidiPlayerReference, APanelIsRepaintedWhileThePositionMoves)
{
    compileWithPlayer ("const var panel = Content.addPanel(\"P\", 0, 0);\n"
                       "var paints = 0;\n"
                       "panel.setPaintRoutine(function(g) { paints++; });\n"
                       "player.create(4, 4, 1);\n"
                       "player.connectToPanel(panel);\n"
                       "player.setRepaintOnPositionChange(true);\n"
                       "player.setRepaintOnPositionChange(true);");

    // Drains the paints of the setup, so that the rise below comes from the moving position.
    pumpPending();
    const auto paintsBefore = evaluate ("paints").getIntValue();
    player->play (0);

    ASSERT_TRUE (pumpUntil (
        [&]
        {
            // Rendering is what moves the position, so each check renders one more block before it
            // looks at the paint count.
            controller.render (64);
            return evaluate ("paints").getIntValue() > paintsBefore;
        }));

    EXPECT_GT (player->getPlaybackPosition(), 0.0);
}

TEST_F (MidiPlayerReference, ARecordFunctionChangesTheRecordedNote)
{
    // The function changes the note-off as well as the note-on; otherwise the two would carry
    // different numbers and no longer belong together.
    compileWithPlayer ("player.create(4, 4, 1);\n"
                       "player.setRecordEventCallback(function(event) { if (event.isNoteOn() || event.isNoteOff()) event.setNoteNumber(72); });");

    player->record (0);
    ASSERT_EQ (player->getPlayState(), MidiPlayer::PlayState::Record);

    VexaEvent on (VexaEvent::Type::NoteOn, 60, 100), off (VexaEvent::Type::NoteOff, 60, 0);
    // At 120 BPM and 44100 Hz a quarter is 22050 samples or 960 ticks, so 30 samples are about 1.3
    // ticks, which shows as tick 1 below.
    off.setTimestamp (30);
    player->processVexaEvent (on);
    player->processVexaEvent (off);

    // The sequence is read after a block has been rendered and the overdub flushed, not directly
    // after the events were handed over.
    controller.render (64);
    player->flushOverdub();

    EXPECT_EQ (describeEvents(), juce::StringArray ({ "on:72@0", "off:72@1" }));
}

TEST_F (MidiPlayerReference, AMetronomeIsFoundByIdAndAModuleThatIsNoPlayerDoesNothing)
{
    auto* metronome = add<MidiMetronome> (chain().getEffectChain(), "M");
    compileWithPlayer ("const var other = Synth.getMidiPlayer(\"Script\");\n"
                       "const var viaProcessor = Synth.getMidiProcessor(\"Player\").asMidiPlayer();");

    // "Script" names a module, but no player: getMidiPlayer still gives an object, whose methods
    // answer 0, false or an empty list, while asMidiPlayer gives null. Setting the ratio through
    // it has no effect, as the check of the controller shows.
    expectInOrder ({ { "player.connectToMetronome(\"M\")", "true" },
                     { "player.connectToMetronome(\"Nope\")", "false" },
                     { "[other.getPlayState(), other.play(0), other.getNumSequences(), other.getEventList()]", "[0, false, 0, []]" },
                     { "[viaProcessor.getNumSequences(), Synth.getMidiProcessor(\"Script\").asMidiPlayer()]", "[0, null]" },
                     { "other.setGlobalPlaybackRatio(2.0)", "undefined" } });
    EXPECT_EQ (controller.getGlobalPlaybackRatio(), 1.0);
    EXPECT_TRUE (metronome->isConnected());
    // The complaint arrives as a soft error, which doesn't stop the script. The first one comes
    // from the lookup or use of "Script", ahead of the failed metronome connection.
    EXPECT_EQ (takeSoftErrors()[0], "Script is not a MIDI Player");
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (MidiPlayerReference, AConnectedMetronomeClicksOnThePlayersBeats)
{
    add<MidiMetronome> (chain().getEffectChain(), "M");
    compileWithPlayer ("player.create(4, 4, 1);");

    constexpr int blockSize = 64, quarter = 22050;
    // Renders whole blocks only. For 1.5 quarters, 33075 samples, that is 516 blocks or 33024
    // samples, and the last 51 stay at the zeros written by clear.
    const auto renderQuarters = [&] (double quarters)
    {
        juce::AudioBuffer<float> output (1, (int) (quarters * quarter));
        output.clear();

        for (int start = 0; start + blockSize <= output.getNumSamples(); start += blockSize)
            output.copyFrom (0, start, controller.render (blockSize, 0.0f), 0, 0, blockSize);

        return output;
    };

    expectInOrder ({ { "player.play(0)", "true" } });
    const auto unconnected = renderQuarters (1.5);
    // The playing player is silent by itself, so a sound in the second run must come from the
    // metronome.
    EXPECT_EQ (unconnected.getMagnitude (0, 0, unconnected.getNumSamples()), 0.0f);

    // Stopping first makes the next play start from the beginning, so that sample 0 of the buffer
    // is the first beat. The offsets below count on that.
    expectInOrder ({ { "[player.stop(0), player.connectToMetronome(\"M\"), player.play(0)]", "[true, true, true]" } });
    const auto clicks = renderQuarters (1.5);

    // Between the beats it is silent; the second beat clicks.
    EXPECT_EQ (clicks.getMagnitude (0, quarter / 4, quarter / 2), 0.0f);
    // The window opens one block before the beat at sample 22050 and runs for 2000 samples, so the
    // click may start slightly early or late.
    EXPECT_GT (clicks.getMagnitude (0, quarter - blockSize, 2000), 0.1f);
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (MidiPlayerReference, APlayerIsFoundAnywhereInTheTreeAtAnyTime)
{
    compileWithPlayer();
    // Drops whatever the compilation reported, because the last check compares the complete list
    // of soft errors.
    takeSoftErrors();

    // These lookups run after the compilation has ended, not as part of the initialisation code.
    // An unknown id still gives an object to call, and play on it answers false.
    expectInOrder ({ { "Synth.getMidiPlayer(\"Player\").getNumSequences()", "0" }, { "Synth.getMidiPlayer(\"Nowhere\").play(0)", "false" } });
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ({ "Nowhere was not found", "Nowhere is not a MIDI Player" }));
}
} // namespace vexa::test

namespace vexa::test
{
// A reference that the script keeps in its globals outlives the engine that made its sequence function, which a
// compilation ends on the scripting thread while the message thread tells the reference of sequences.
TEST_F (MidiPlayerReference, AReferenceThatOutlivesItsEngineIsToldOfSequencesWhileTheScriptRecompiles)
{
    compile ("Globals.player = Synth.getMidiPlayer(\"Player\"); Globals.player.create(4, 4, 1); "
             "Globals.player.setSequenceCallback(function(p) {});");
    controller.render (64);
    // The new code leaves Globals.player alone, so after a recompilation the reference still holds
    // the function made by the engine that has ended.
    script->getSnippet (JavascriptMidiProcessor::onInit)->replaceContent ("var calls = 0;");

    tellWhileRecompiling (*script, [this] { tellOfSequences(); });

    EXPECT_EQ (script->getLastErrorMessage(), "");
    // Lets go of the reference in the globals, which no recompilation does, before the fixture is
    // torn down.
    EXPECT_EQ (run ("Globals.player = undefined;"), "");
}

// Each compilation's own code replaces the sequence function on the scripting thread while the message thread tells the
// reference of sequences.
TEST_F (MidiPlayerReference, ASequenceFunctionIsReplacedWhileTheReferenceIsToldOfSequences)
{
    // The reference is made once and kept in the globals, so the later compilations work on the
    // same object as the message thread.
    compile ("Globals.player = Synth.getMidiPlayer(\"Player\"); Globals.player.create(4, 4, 1);");
    controller.render (64);
    // Twenty replacements per compilation make it likelier that a notice meets the function while
    // it is being exchanged.
    script->getSnippet (JavascriptMidiProcessor::onInit)
        ->replaceContent ("for (var i = 0; i < 20; i++) Globals.player.setSequenceCallback(function(p) {});");

    tellWhileRecompiling (*script, [this] { tellOfSequences(); });

    EXPECT_EQ (script->getLastErrorMessage(), "");
    EXPECT_EQ (run ("Globals.player = undefined;"), "");
}
} // namespace vexa::test
