/*
 * Checks offline rendering and buffer previews as a script sees them. The fixture builds a small
 * module tree with a known output and compiles callbacks that push what they are told into the
 * script array reports. Rendering and playback run apart from the test, so a test starts a job,
 * pumps the message loop until a finished render or a stopped preview shows up, and then examines
 * the reports. Most tests also keep a live audio thread going, and the rendering ones then wait
 * until the live audio runs again before they end.
 */
#include "core/controller/PreviewPlayer.h"
#include "scripting/processors/ScriptFixture.h"
#include "support/MessageLoop.h"

namespace vexa::test
{
namespace
{
struct EngineRendering : ScriptFixture
{
    EngineRendering()
    {
        // The modules have to be registered before addModule can create them by their type names.
        registerTestModules (controller.getModuleRegistry());
        level = &addModule<GainEffect> (chain().getEffectChain(), "SimpleGain", "Level");
        // The effect adds this constant, so the output is 0.25 even where nothing plays, and a
        // rendered sample can be told from an untouched zero.
        level->offset = 0.25f;
        addModule<LambdaMidiProcessor> (chain().getMidiProcessorChain(), "Transposer", "Notes").onEvent = [this] (VexaEvent& event)
        {
            if (event.isNoteOn())
                ++numNotes;
        };
        // The block counts tested below rest on this size of 512 samples.
        controller.setBufferSpecifications (44100.0, 512);
        // The message h lies at sample 44100 and its clone early at 1000. The callback onRender
        // keeps the final report as result, which the tests wait for; other counts the reports of
        // a job that gets replaced, and never counts calls that must not happen.
        compile ("var reports = []; var result; var others = 0;"
                 "const h = Engine.createMessageHolder(); h.setType (h.NoteOn); h.setNoteNumber (60); h.setVelocity (100); h.setChannel (1);"
                 "h.setTimestamp (44100); const early = h.clone(); early.setTimestamp (1000);"
                 "function onRender (r) { reports.push ([r.finished, r.progress, r.channels.length]); if (r.finished) result = r; }"
                 "var finishedOthers = 0; function other (r) { others++; if (r.finished) finishedOthers++; }"
                 "var nevers = 0; function never (a, b) { nevers++; }"
                 "function onPreview (playing, position) { reports.push ([playing, position, Threads.getCurrentThreadName()]); }");
    }

    // Atomic because notes are processed on a rendering thread while the test reads the count.
    std::atomic<int> numNotes { 0 };
    GainEffect* level = nullptr;

    juce::String lastReport() { return evaluate ("reports[reports.length - 1]"); }
};

/** Notes the shape of each preview that starts. */
struct PreviewShapes : BufferPreviewListener
{
    void previewStateChanged (bool isPlaying, const juce::AudioBuffer<float>& samples) override
    {
        // Stops are skipped, so the list has one entry per preview that started.
        if (isPlaying)
            shapes.push_back ({ samples.getNumChannels(), samples.getNumSamples() });
    }

    std::vector<std::pair<int, int>> shapes;
};
} // namespace

TEST_F (EngineRendering, RendersTheNotesThroughTheTreeIntoBuffers)
{
    const TestAudioThread audio (controller);
    // Three jobs in one go: the first has no message in its list and must not call back, the
    // second is replaced by the third before it can finish, and the third runs to its end.
    ASSERT_EQ (run ("Engine.renderAudio ([1, 2], never); Engine.renderAudio ([h], other); Engine.renderAudio ([h, early], onRender);"), "");

    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("result != undefined") == "true"; }));

    EXPECT_EQ (evaluate ("reports[0]"), "[false, 0.0, 2]");
    EXPECT_EQ (lastReport(), "[true, 1.0, 2]");
    // The end is reported exactly once, however many progress reports come before it.
    EXPECT_EQ (evaluate ("reports.filter (function (r) { return r[0]; }).length"), "1");
    EXPECT_EQ (evaluate ("[nevers, finishedOthers]"), "[0, 0]");

    // The buffers end at the last event, and hold what the tree played: here the effect's offset. Both notes went through it.
    EXPECT_EQ (evaluate ("[result.channels[0].length, result.channels[0][0], result.channels[1][44099]]"), "[44100, 0.25, 0.25]");
    EXPECT_EQ (numNotes, 2);
    ASSERT_TRUE (pumpUntil ([this] { return controller.getKillStateHandler().isAudioRunning(); }));
}

// Sample 999 lies before the early note and shows the bare offset of 0.25. From sample 1000 on,
// the note's 0.25 is halved and the offset added: 0.25 * 0.5 + 0.25 = 0.375. The other note lies
// at 44100, one past the last sample of the buffers, so it adds nothing to them.
TEST_F (EngineRendering, TheChannelsHoldTheNotesOfTheGeneratorsInTheTree)
{
    auto& synth = addModule<ModulatorSynth> (chain(), "SineSynth", "Sine");
    addModule (synth.getGainChain(), "SimpleEnvelope", "Gate");
    const TestAudioThread audio (controller);

    ASSERT_EQ (run ("Engine.renderAudio ([h, early], onRender);"), "");
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("result != undefined") == "true"; }));
    EXPECT_EQ (lastReport(), "[true, 1.0, 2]");

    // The effect halves and adds 0.25; the generator adds its note, at its gain of 0.25, from the note's sample on.
    EXPECT_EQ (evaluate ("[result.channels[0].length, result.channels[0][999], result.channels[0][1000], result.channels[1][1000], "
                         "result.channels[0][44099]]"),
               "[44100, 0.25, 0.375, 0.375, 0.375]");
    ASSERT_TRUE (pumpUntil ([this] { return controller.getKillStateHandler().isAudioRunning(); }));
}

TEST_F (EngineRendering, RendersItsPreRollItsBlocksAndATailOfFiftyBlocks)
{
    // Without live audio every block that the effect sees is the renderer's: 12 of pre-roll, 87 up to the note, and 50 more.
    const auto before = level->numCalls;
    ASSERT_EQ (run ("Engine.renderAudio ([h], onRender);"), "");
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("result != undefined") == "true"; }));

    // 44100 / 512 is about 86.1, so 87 blocks are needed to reach the note. Neither the pre-roll
    // nor the tail lengthens the result, which stays at 44100 samples.
    EXPECT_EQ (level->numCalls - before, 12 + 87 + 50);
    EXPECT_EQ (evaluate ("[reports[0], result.channels[0].length, result.channels[1][44099]]"), "[[false, 0.0, 2], 44100, 0.25]");
}

TEST_F (EngineRendering, ReportsTheProgressWhileItRenders)
{
    // A minute of audio takes the export thread well over the 90 ms between two reports.
    const TestAudioThread audio (controller);
    ASSERT_EQ (run ("const late = h.clone(); late.setTimestamp (44100 * 60); Engine.renderAudio ([late], onRender);"), "");
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("result != undefined") == "true"; }));

    EXPECT_EQ (evaluate ("reports.length > 2"), "true") << evaluate ("reports.length");
    // Counts the reports between the first and the last that break a rule: they must not be
    // finished, must lie above the one before, and must stay below 1. None may be left.
    EXPECT_EQ (evaluate ("reports.filter (function (r, i) { return i > 0 && i < reports.length - 1 && "
                         "(r[0] || r[1] <= reports[i - 1][1] || r[1] >= 1.0); }).length"),
               "0")
        << evaluate ("reports");
    EXPECT_EQ (lastReport(), "[true, 1.0, 2]");
    ASSERT_TRUE (pumpUntil ([this] { return controller.getKillStateHandler().isAudioRunning(); }));
}

TEST_F (EngineRendering, PreviewsABufferAndTellsThePosition)
{
    const TestAudioThread audio (controller);
    ASSERT_EQ (run ("const b = Buffer.create (44100); b[0] = 1.0; Engine.playBuffer (b, onPreview, 0);"), "");
    // A printed report that starts with false is the end of the preview, as its first entry tells
    // whether it plays.
    ASSERT_TRUE (pumpUntil ([this] { return lastReport().startsWith ("[false"); }));

    EXPECT_EQ (lastReport(), "[false, 1.0, Scripting Thread]");
    EXPECT_EQ (evaluate ("reports[0][0]"), "true");
    // The position may stand still between two reports but must not go back. The last report is
    // left out, since it was checked above.
    EXPECT_EQ (evaluate ("(function() { for (i = 1; i < reports.length - 1; i++) if (reports[i][1] < reports[i - 1][1]) return false; "
                         "return reports.length > 1; })()"),
               "true");
}

TEST_F (EngineRendering, PlaysAtMostTwoChannelsAtTheShortestLength)
{
    PreviewShapes shapes;
    controller.getPreviewPlayer().addPreviewListener (&shapes);

    // The number 5 in the list is skipped, and the buffers of 100, 80 and 90 samples give two
    // channels of 80. A single buffer is spread over two channels as well. The last two calls have
    // nothing to play and start no preview.
    ASSERT_EQ (run ("Engine.playBuffer ([Buffer.create (100), 5, Buffer.create (80), Buffer.create (90)], onPreview, 0);"
                    "Engine.playBuffer (Buffer.create (50), onPreview, 0);"
                    "Engine.playBuffer (5, never, 0); Engine.playBuffer ([], never, 0);"),
               "");

    // Read without pumping the loop first: the listener has been called by the time the script
    // returns.
    ASSERT_EQ (shapes.shapes.size(), 2u);
    EXPECT_EQ (shapes.shapes[0], std::pair (2, 80));
    EXPECT_EQ (shapes.shapes[1], std::pair (2, 50));

    ASSERT_TRUE (pumpUntil ([this] { return lastReport().startsWith ("[false"); }));
    EXPECT_EQ (evaluate ("nevers"), "0");
    controller.getPreviewPlayer().removePreviewListener (&shapes);
}
TEST_F (EngineRendering, ASecondPreviewTakesOverTheReportsOfTheFirst)
{
    const TestAudioThread audio (controller);
    // Both previews start in one run, so the second replaces the first before that one has
    // reported anything.
    ASSERT_EQ (run ("var firsts = []; function first (playing, position) { firsts.push ([playing, position]); }"
                    "Engine.playBuffer (Buffer.create (44100), first, 0);"
                    "Engine.playBuffer (Buffer.create (44100), onPreview, 88200);"),
               "");
    ASSERT_TRUE (pumpUntil ([this] { return lastReport().startsWith ("[false"); }));

    // The second job hears of its own position and then once of its own end; the first hears nothing more.
    EXPECT_EQ (evaluate ("[reports[0][0], reports.length > 1, reports.filter (function (r) { return ! r[0]; }).length]"),
               "[true, true, 1]")
        << evaluate ("reports");
    EXPECT_EQ (lastReport(), "[false, 1.0, Scripting Thread]");
    EXPECT_EQ (evaluate ("firsts.length"), "0");
}

TEST_F (EngineRendering, APreviewThatTheLoadingThreadStartsReportsItsEnd)
{
    // Longer than the player installs at once from another thread; played fast, so that it ends soon.
    const TestAudioThread audio (controller);
    // 400001 samples at 16 times 44100 Hz last about 0.57 seconds instead of 9.
    ASSERT_EQ (run ("Engine.playBuffer (Buffer.create (400001), onPreview, 44100 * 16);"), "");
    ASSERT_TRUE (pumpUntil ([this] { return lastReport().startsWith ("[false"); }));
    EXPECT_EQ (lastReport(), "[false, 1.0, Scripting Thread]");

    // A preview that is stopped before it ends reports its stop too.
    ASSERT_EQ (run ("reports = []; Engine.playBuffer (Buffer.create (400001), onPreview, 0);"), "");
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("reports.length > 0") == "true"; }));
    // A value that cannot be played still stops the preview that is running, and its own callback
    // stays silent.
    ASSERT_EQ (run ("Engine.playBuffer (5, never, 0);"), "");
    ASSERT_TRUE (pumpUntil ([this] { return lastReport().startsWith ("[false"); }));
    EXPECT_EQ (evaluate ("nevers"), "0");
}
} // namespace vexa::test
