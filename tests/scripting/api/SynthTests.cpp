#include "scripting/processors/ScriptFixture.h"
#include "support/MessageLoop.h"

namespace vexa::test
{
namespace
{
using Script = JavascriptMidiProcessor;
using SynthApi = ScriptFixture;
} // namespace

TEST_F (SynthApi, FourProcessorsShareTheSlotsOfTheirSoundGenerator)
{
    std::vector<Script*> scripts { script };

    for (const auto* id : { "B", "C", "D", "E" })
        scripts.push_back (add<Script> (chain().getMidiProcessorChain(), id));

    for (auto* each : scripts)
    {
        each->getSnippet (Script::onInit)->replaceContent ("Synth.startTimer(0.1);");
        each->compileScript();
    }

    std::vector<int> slots;

    for (const auto* each : scripts)
        slots.push_back (each->getTimerIndex());

    EXPECT_EQ (slots, (std::vector { 0, 1, 2, 3, -1 }));
}

TEST_F (SynthApi, ATimerIsSilencedByAShortIntervalAndMovesWhenDeferred)
{
    compile ("var unused;");

    expectInOrder ({ { "[Synth.startTimer(0.003), Synth.isTimerRunning(), Synth.getTimerInterval()]", "[undefined, false, 0.0]" },
                     { "[Synth.startTimer(0.5), Synth.startTimer(0.001), Synth.isTimerRunning(), Synth.getTimerInterval()]",
                       "[undefined, undefined, true, 0.5]" },
                     { "[Synth.stopTimer(), Synth.isTimerRunning(), Synth.getTimerInterval()]", "[undefined, false, 0.0]" } });
    EXPECT_EQ (script->getTimerIndex(), -1);

    evaluate ("Synth.startTimer(0.25)");
    expectInOrder ({ { "[Synth.deferCallbacks(true), Synth.isTimerRunning()]", "[undefined, false]" },
                     { "[Synth.startTimer(0.5), Synth.isTimerRunning(), Synth.getTimerInterval()]", "[undefined, true, 0.5]" } });
    EXPECT_EQ (chain().getTimerInterval (0), 0.0);
    EXPECT_EQ (script->getTimerIndex(), -1);

    expectInOrder ({ { "[Synth.deferCallbacks(false), Synth.isTimerRunning()]", "[undefined, false]" } });
}

TEST_F (SynthApi, TheKeysFollowTheNotesThatArriveButNotThoseOfScripts)
{
    setCallback (Script::onNoteOn, "seen.push([Synth.getNumPressedKeys(), Synth.isLegatoInterval()]);");
    compile ("const var seen = [];");

    VexaEvent artificial (VexaEvent::Type::NoteOn, 62, 100);
    artificial.setArtificial();

    for (auto event : { VexaEvent (VexaEvent::Type::NoteOn, 60, 100), VexaEvent (VexaEvent::Type::NoteOn, 60, 100), artificial })
        script->processVexaEvent (event);

    for (auto event : { VexaEvent (VexaEvent::Type::NoteOff, 60, 0), VexaEvent (VexaEvent::Type::NoteOff, 60, 0),
                        VexaEvent (VexaEvent::Type::NoteOff, 61, 0) })
        script->processVexaEvent (event);

    expectInOrder ({ { "seen", "[[1, false], [2, true], [2, true]]" },
                     { "[Synth.getNumPressedKeys(), Synth.isLegatoInterval(), Synth.isKeyDown(60), Synth.isKeyDown(128)]",
                       "[0, true, false, false]" } });
}

TEST_F (SynthApi, OnTimerRunsOnTheAudioThreadOrDeferred)
{
    setCallback (Script::onTimer, "knob.setValue(knob.getValue() + 1);");

    for (const auto* deferral : { "", "Synth.deferCallbacks(true);" })
    {
        compile (juce::String (deferral)
                 + "const var knob = Content.addKnob('Knob', 0, 0); knob.set('max', 1000); Synth.startTimer(0.01);");

        const TestAudioThread audio (controller);
        EXPECT_TRUE (pumpUntil ([&] { return script->getAttribute (0) >= 3.0f; })) << deferral;
        evaluate ("Synth.stopTimer()");
    }
}
} // namespace vexa::test
