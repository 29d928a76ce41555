/*
 * Exercises the transport handler that scripts create through the Engine: tempo, signature,
 * transport, beat, grid and bypass callbacks, and control of the internal clock. Registering a
 * function usually calls it with the current value, so many expected lists start with an entry
 * that no later event caused. Synchronous functions run inside the block or notice that triggers
 * them, while asynchronous ones need the message loop, hence the pumpUntil calls. Notices are
 * raised either by rendering blocks or by calling tempoChanged on the C++ object behind the script
 * variable.
 */
#include "core/controller/PluginBypassHandler.h"
#include "scripting/processors/ScriptFixture.h"
#include "scripting/api/TransportHandler.h"
#include "scripting/language/values/ScriptValues.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"
#include "support/Threads.h"

namespace vexa::test
{
using TransportHandler = ScriptFixture;

TEST_F (TransportHandler, CallsAtOnceWithTheStoredValuesAndChecksSynchronousFunctions)
{
    // The function with one parameter is there to be refused further down, since a signature
    // callback takes two.
    compile ("const t = Engine.createTransportHandler(); var tempi = []; var signatures = [];"
             "inline function onSignature (n) {} inline function onSignature2 (n, d) { signatures.push ([n, d]); }");

    expectAfterRunning ({ { "t.setOnTempoChange (false, function (bpm) { tempi.push (bpm); }); tempi", "[120.0]" },
                          { "t.setOnSignatureChange (true, onSignature2); signatures", "[[4, 4]]" },
                          { "[t.Inactive, t.ExternalOnly, t.InternalOnly, t.PreferInternal, t.PreferExternal, t.SyncInternal]",
                            "[0, 1, 2, 3, 4, 5]" } });

    EXPECT_EQ (run ("t.setOnSignatureChange (true, onSignature);"), "Parameter amount mismatch for callback. Expected 2");
    EXPECT_EQ (run ("t.setOnTransportChange (true, function (playing) {});"), "Must use inline functions for synchronous callback");
    // A broadcaster is refused in a synchronous slot even after it was switched to realtime mode.
    EXPECT_EQ (run ("const b = Engine.createBroadcaster ({ id: 'b', args: ['playing'] }); b.setRealtimeMode (true);"
                    "t.setOnTransportChange (true, b);"),
               "Must use inline functions for synchronous callback");
    // Unlike tempo and signature, registering a beat function makes no call at once, so the -1
    // does not reach the list.
    EXPECT_EQ (run ("t.setOnBeatChange (false, function (beat, bar) { tempi.push (-1); });"), "");
    EXPECT_EQ (evaluate ("tempi.length"), "1");
}

TEST_F (TransportHandler, GathersTheNoticesBetweenTwoTicksIntoOneCall)
{
    compile ("const t = Engine.createTransportHandler(); var tempi = [];"
             "t.setOnTempoChange (false, function (bpm) { tempi.push (bpm); });");
    controller.render (64);
    // The call made for the registration has to be in the list first, so that a length of 1 is the
    // baseline for what follows.
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("tempi.length") == "1"; }));

    auto* handler = objectAs<ScriptingApi::TransportHandler> (script->getScriptEngine()->evaluate ("t"));
    ASSERT_NE (handler, nullptr);

    {
        // As the audio thread would tell it: the values are stored and the slot marked, nothing more.
        const AllocationGuard guard;

        // Ten notices arrive with no message dispatched in between. Each overwrites the stored
        // tempo, so the one call that follows sees 100, not 91.
        for (int bpm = 91; bpm <= 100; ++bpm)
            handler->tempoChanged (bpm);
    }

    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("tempi.length") == "2"; }));
    // Dispatching for another 100 ms gives a surplus call time to show up before the list is
    // compared.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (evaluate ("tempi"), "[120.0, 100.0]");
}

TEST_F (TransportHandler, StepsTheInternalClockOnItsGrid)
{
    controller.setBufferSpecifications (48000.0, 512);
    // The timestamp is an offset within the current block, so the script adds block * 512 to get a
    // position that can be compared across blocks.
    compile ("const t = Engine.createTransportHandler(); var block = 0; var steps = [];"
             "inline function onGrid (index, timestamp, first) { steps.push ([index, block * 512 + timestamp, first]); }"
             "t.setSyncMode (t.InternalOnly); t.setEnableGrid (true, 8); t.setOnGridChange (true, onGrid);");

    // An index out of range does not fail the script: run returns no error, a soft error is
    // recorded and the division stays at 8.
    EXPECT_EQ (run ("t.setEnableGrid (true, 19);"), "");
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ("Illegal tempo value. Use 1-18"));
    EXPECT_EQ (controller.getInternalClock().getGridDivision(), 8);

    ASSERT_EQ (run ("t.startInternalClock (256);"), "");

    for (int block = 0; block < 60; ++block)
    {
        // The block number must be set before rendering, because the synchronous grid function
        // reads it during that block.
        run ("block = " + juce::String (block) + ";");
        controller.render (512);
    }

    EXPECT_EQ (evaluate ("steps[0]"), "[0, 256, true]");
    // At 120 BPM a quarter lasts 24000 samples at 48 kHz, and division 8 steps by half of that.
    // With the start at 256 the steps fall on 256, 12256 and 24256, all within the 60 * 512 =
    // 30720 samples rendered.
    EXPECT_EQ (evaluate ("[steps[1][1] - steps[0][1], steps[2][1] - steps[1][1], steps[1][0], steps[1][2]]"), "[12000, 12000, 1, false]");

    // The mode is stored as it is given.
    ASSERT_EQ (run ("t.setSyncMode (17);"), "");
    EXPECT_EQ ((int) controller.getInternalClock().getSyncMode(), 17);
}

TEST_F (TransportHandler, StopsTheClockMarksTheNextStepFirstAndSetsTheClocksOptions)
{
    controller.setBufferSpecifications (48000.0, 512);
    compile ("const t = Engine.createTransportHandler(); var steps = [];"
             "inline function onGrid (index, timestamp, first) { steps.push ([index, first]); }"
             "t.setSyncMode (t.InternalOnly); t.setEnableGrid (true, 0); t.setOnGridChange (true, onGrid); t.startInternalClock (0);");
    auto& clock = controller.getInternalClock();

    // One step of four quarters, two seconds at 120 BPM.
    for (int block = 0; block < 5 * 48000 / 512; ++block)
        controller.render (512);

    // The loop renders 468 blocks, or 239616 samples, which covers the steps at 0, 96000 and
    // 192000 but not the one at 288000.
    EXPECT_EQ (evaluate ("steps"), "[[0, true], [1, false], [2, false]]");

    ASSERT_EQ (run ("t.sendGridSyncOnNextCallback();"), "");

    for (int block = 0; block < 2 * 48000 / 512; ++block)
        controller.render (512);

    // Only the flag is set again. The index counts on to 3, so a function must not take index 0 as
    // the sole sign of a first step.
    EXPECT_EQ (evaluate ("steps[3]"), "[3, true]");

    ASSERT_EQ (run ("t.stopInternalClock (0);"), "");
    // The stop request takes effect with the next rendered block, so the clock still plays until
    // then.
    EXPECT_TRUE (clock.isPlaying());
    controller.render (512);
    EXPECT_FALSE (clock.isPlaying());

    expectAfterRunning ({ { "t.setLinkBpmToSyncMode (true); t.isNonRealtime()", "false" } });
    EXPECT_TRUE (clock.isBpmLinkedToSyncMode());
    controller.getSampleManager().setNonRealtime (true);
    EXPECT_EQ (evaluate ("t.isNonRealtime()"), "true");
    controller.getSampleManager().setNonRealtime (false);
}

TEST_F (TransportHandler, LeavesAPlayingHostInChargeAndStopsWithItOnlyWhenTold)
{
    juce::AudioPlayHead::PositionInfo position;
    position.setBpm (120.0);
    position.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
    position.setPpqPosition (0.0);
    position.setIsPlaying (true);
    // The test host holds a copy, so each later change to the local position has to be assigned
    // again before a render can see it.
    controller.testHost.position = position;
    controller.testHost.hasPlayHead = true;

    compile ("const t = Engine.createTransportHandler(); var playing = [];"
             "inline function onTransport (p) { playing.push (p); }"
             "t.setOnTransportChange (true, onTransport); t.setSyncMode (t.ExternalOnly);");
    auto& clock = controller.getInternalClock();
    controller.render (64);
    ASSERT_TRUE (clock.isPlaying());

    // In ExternalOnly mode neither starting nor stopping the internal clock has an effect while
    // the host plays, whether the offset is 0 or 32.
    for (const auto* call : { "t.stopInternalClock (0);", "t.startInternalClock (0);", "t.stopInternalClock (32);" })
    {
        ASSERT_EQ (run (call), "");
        controller.render (64);
        EXPECT_TRUE (clock.isPlaying()) << call;
    }

    // The false comes from the registration and the true from the first block with the playing
    // host. The three calls in the loop add nothing.
    EXPECT_EQ (evaluate ("playing"), "[false, true]");

    // The host's time signature reaches a signature function as it changes.
    ASSERT_EQ (run ("var signatures = []; inline function onSignature (n, d) { signatures.push ([n, d]); }"
                    "t.setOnSignatureChange (true, onSignature);"),
               "");
    position.setTimeSignature (juce::AudioPlayHead::TimeSignature { 3, 8 });
    controller.testHost.position = position;
    controller.render (64);
    EXPECT_EQ (evaluate ("signatures"), "[[4, 4], [3, 8]]");
    // This changes only the local copy, and the host gets it with the next assignment in the loop
    // below.
    position.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });

    // In PreferExternal a stopping host leaves the requested internal clock running, unless told otherwise.
    for (const auto stops : { false, true })
    {
        position.setIsPlaying (true);
        controller.testHost.position = position;
        ASSERT_EQ (run (juce::String ("t.setSyncMode (t.PreferExternal); t.stopInternalClockOnExternalStop (") + (stops ? "true" : "false")
                        + "); t.startInternalClock (0);"),
                   "");
        controller.render (64);
        position.setIsPlaying (false);
        controller.testHost.position = position;
        controller.render (64);
        controller.render (64);
        EXPECT_EQ (clock.isPlaying(), ! stops) << stops;
        // In the pass where the internal clock survives the host's stop, it would otherwise still
        // be running when the next pass begins.
        ASSERT_EQ (run ("t.stopInternalClock (0);"), "");
        controller.render (64);
    }
}

TEST_F (TransportHandler, StartsTheClockAtOnceFromWithinABlock)
{
    // Registering onTempo calls it with 120, so the test for 100 keeps the clock from starting
    // before the block is rendered.
    compile ("const t = Engine.createTransportHandler(); var started = [];"
             "inline function onTempo (bpm) { if (bpm == 100) t.startInternalClock (0); }"
             "inline function onTransport (playing) { started.push ([playing, Engine.getHostBpm()]); }"
             "t.setSyncMode (t.InternalOnly); t.setOnTempoChange (true, onTempo); t.setOnTransportChange (true, onTransport);"
             "Engine.setHostBpm (100);");

    controller.render (64);
    // Both the new tempo and the start happen within the single rendered block: onTempo starts the
    // clock, and onTransport already reads 100.
    EXPECT_EQ (evaluate ("started"), "[[false, 120.0], [true, 100.0]]");
    EXPECT_TRUE (controller.getInternalClock().isPlaying());
}

TEST_F (TransportHandler, TellsTheBypassStateThroughOneRegistration)
{
    compile ("const t = Engine.createTransportHandler(); var states = []; var others = [];"
             "t.setOnBypass (function (b) { others.push (b); }); t.setOnBypass (function (b) { states.push (b); });");

    // Each function is called once when it is registered. The second registration then replaces
    // the first, so only states grows later.
    expectAfterRunning ({ { "[others, states]", "[[false], [false]]" } });

    // Blocks stop coming: the function hears it at once, on the thread that tells it.
    auto& bypass = controller.getPluginBypassHandler();
    // The time is passed in as an argument, so moments 100 and 200 seconds ahead can be simulated
    // without waiting.
    const auto now = juce::Time::getMillisecondCounter();
    bypass.update (now + 100000);
    bypass.update (now + 200000);
    EXPECT_EQ (evaluate ("[others, states]"), "[[false], [false, true]]");
}

TEST_F (TransportHandler, CallsBothSlotsOfAKindSynchronousFirst)
{
    compile ("const t = Engine.createTransportHandler(); var calls = [];"
             "inline function onTempo (bpm) { calls.push ('sync ' + bpm); }"
             "t.setOnTempoChange (false, function (bpm) { calls.push ('async ' + bpm); }); t.setOnTempoChange (true, onTempo);");
    // Both registration calls must have arrived before the list is cleared, or they would mix with
    // those for 130.
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("calls.length") == "2"; }));

    auto* handler = objectAs<ScriptingApi::TransportHandler> (script->getScriptEngine()->evaluate ("t"));
    ASSERT_NE (handler, nullptr);
    ASSERT_EQ (run ("calls = [];"), "");
    handler->tempoChanged (130.0);
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("calls.length") == "2"; }));
    // The asynchronous function was registered first, yet comes second: the order depends on the
    // kind of slot, not on the order of registration.
    EXPECT_EQ (evaluate ("calls"), "[sync 130.0, async 130.0]");
}

TEST_F (TransportHandler, SkipsANoticeWhileItsSlotIsReplaced)
{
    compile ("const t = Engine.createTransportHandler(); var n = 0; t.setOnTempoChange (false, function (bpm) { n++; });");
    auto* handler = objectAs<ScriptingApi::TransportHandler> (script->getScriptEngine()->evaluate ("t"));
    ASSERT_NE (handler, nullptr);

    {
        // As the audio thread would, while the script gives the slot new functions.
        const Repeater audio ([handler] { handler->tempoChanged (100.0); });

        for (int i = 0; i < 200; ++i)
            ASSERT_EQ (run ("t.setOnTempoChange (false, function (bpm) { n++; });"), "");

        // The replacing loop may finish quickly, so this makes sure that the other thread really
        // sent notices.
        audio.waitForCalls (10);
    }

    pumpPending();
    // Each of the 201 registrations brings a call of its own, so the count reaches 200 even if
    // notices from the other thread are skipped.
    EXPECT_EQ (evaluate ("n >= 200"), "true");
}

TEST_F (TransportHandler, AFunctionSetInTheOtherModeMovesToIt)
{
    // The second handler serves as a marker. Once its asynchronous call has arrived, a tick has
    // passed, and a call still waiting in the first handler would have shown as well.
    compile ("const t = Engine.createTransportHandler(); const u = Engine.createTransportHandler(); var tempi = []; var marks = 0;"
             "inline function onTempo (bpm) { tempi.push (bpm); }"
             "u.setOnTempoChange (false, function (bpm) { marks++; });"
             "t.setOnTempoChange (false, onTempo); t.setOnTempoChange (true, onTempo);");
    controller.render (64);
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("[tempi.length, marks]") == "[2, 1]"; }));

    auto* handler = objectAs<ScriptingApi::TransportHandler> (script->getScriptEngine()->evaluate ("t"));
    auto* marker = objectAs<ScriptingApi::TransportHandler> (script->getScriptEngine()->evaluate ("u"));
    ASSERT_TRUE (handler != nullptr && marker != nullptr);

    // Only the synchronous slot holds it now: one call at once, and none from the tick that brings the marker's.
    handler->tempoChanged (130.0);
    marker->tempoChanged (130.0);
    // Read without pumping: two entries of 120 come from the two registrations, and 130 was added
    // inside the tempoChanged call itself.
    EXPECT_EQ (evaluate ("tempi"), "[120.0, 120.0, 130.0]");
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("marks") == "2"; }));
    EXPECT_EQ (evaluate ("tempi.length"), "3");

    // And back: only the asynchronous slot.
    ASSERT_EQ (run ("t.setOnTempoChange (false, onTempo);"), "");
    // The fourth entry is the call for the new registration, so the 140 that follows must appear
    // as the fifth.
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("tempi.length") == "4"; }));
    handler->tempoChanged (140.0);
    // The length is still 4 right after the notice, which shows that the synchronous slot no
    // longer holds the function.
    EXPECT_EQ (evaluate ("tempi.length"), "4");
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("tempi.length") == "5"; }));
    EXPECT_EQ (evaluate ("tempi[4]"), "140.0");
}

TEST_F (TransportHandler, AnUndefinedGridFunctionSilencesTheBeatsToo)
{
    controller.setBufferSpecifications (48000.0, 512);
    compile ("const t = Engine.createTransportHandler(); var steps = 0; var beats = 0;"
             "inline function onGrid (index, timestamp, first) { steps++; }"
             "inline function onBeat (beat, isNewBar) { beats++; }"
             "t.setSyncMode (t.InternalOnly); t.setEnableGrid (true, 8);"
             "t.setOnGridChange (true, onGrid); t.setOnBeatChange (true, onBeat); t.startInternalClock (0);");

    const auto renderSeconds = [this] (int seconds)
    {
        // The division truncates: two seconds give 187 blocks, or 95744 samples, slightly less
        // than 96000.
        for (int block = 0; block < seconds * 48000 / 512; ++block)
            controller.render (512);
    };

    renderSeconds (2);
    const auto before = evaluate ("[steps > 0, beats > 0]");
    EXPECT_EQ (before, "[true, true]");

    const auto counts = evaluate ("[steps, beats]");
    // Clearing the grid slot stops the beat function as well, although its own slot was not
    // touched. The clock itself plays on.
    ASSERT_EQ (run ("t.setOnGridChange (true, undefined);"), "");
    renderSeconds (2);
    EXPECT_EQ (evaluate ("[steps, beats]"), counts);
    EXPECT_TRUE (controller.getInternalClock().isPlaying());

    // A beat function brings both back.
    ASSERT_EQ (run ("steps = 0; beats = [];"
                    "inline function onBeatValues (beat, isNewBar) { beats.push ([beat % 4, isNewBar]); }"
                    "t.setOnBeatChange (true, onBeatValues);"),
              "");
    renderSeconds (2);
    // The third stretch covers samples 191488 to 287232, and with a beat every 24000 samples it
    // holds those at 192000, 216000, 240000 and 264000.
    EXPECT_EQ (evaluate ("[steps > 0, beats.length]"), "[true, 4]");
    // The bar flag must be true exactly when the beat is a multiple of four, checked on the first
    // and last of the four entries.
    EXPECT_EQ (evaluate ("beats[0][1] == (beats[0][0] == 0) && beats[3][1] == (beats[3][0] == 0)"), "true");
    // Adding 4 keeps the difference positive across a bar line: from beat 3 to beat 0 it gives (0
    // - 3 + 4) % 4 = 1.
    EXPECT_EQ (evaluate ("(beats[1][0] - beats[0][0] + 4) % 4"), "1");
}
} // namespace vexa::test
