/*
 * Drives two script modulators on their own, without a synth: one runs a callback as a voice
 * starts and keeps the value it returns, the other runs a callback over a range of a value buffer.
 * Each fixture fills in the text of a callback, compiles the script and then calls the modulator
 * as an owner would. Results come back as the modulator's values and as script variables, which
 * are read by evaluating an expression under the script lock. The texts are set before each
 * compile, which runs the init text again, so counters start afresh.
 */
#include "core/controller/LockHelpers.h"
#include "core/processors/registry/ModuleRegistry.h"
#include "core/support/TestController.h"
#include "scripting/language/VexaJavascriptEngine.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/JavascriptTimeVariantModulator.h"
#include "scripting/processors/JavascriptVoiceStartModulator.h"

#include <gtest/gtest.h>

namespace vexa::test
{
namespace
{
struct VoiceStartScript : testing::Test
{
    VoiceStartScript()
    {
        registerScriptProcessors (controller);
        controller.setBufferSpecifications (44100.0, 64);
    }

    // The snippet's header ends inside an open parameter list, so the helper adds the argument, if
    // the callback takes one, and closes the bracket. For a callback with one argument and the
    // body "x;" it appends "voiceIndex) { x; }".
    void setCallback (int index, const juce::String& body)
    {
        auto& snippet = *modulator.getSnippet (index);
        snippet.replaceContent (snippet.getHeader() + (snippet.getNumArgs() > 0 ? "voiceIndex" : "") + ") { " + body + " }");
    }

    void compile (const juce::String& onInit)
    {
        modulator.getSnippet (JavascriptVoiceStartModulator::onInit)->replaceContent (onInit);
        modulator.compileScript();
        // The assertion returns from this helper alone: after a failed compile the test counts as
        // failed but goes on.
        ASSERT_EQ (modulator.getLastErrorMessage(), "");
    }

    juce::String evaluate (const juce::String& expression)
    {
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        return modulator.getScriptEngine()->evaluate (expression).toString();
    }

    // The modulator is built with the controller's address, so the controller is declared first
    // and destroyed last.
    TestController controller;
    JavascriptVoiceStartModulator modulator { &controller, "VoiceStart", 8, ModulationMode::GainMode };
};

TEST_F (VoiceStartScript, EachVoiceGetsWhatOnVoiceStartReturns)
{
    EXPECT_TRUE (controller.getModuleRegistry().canCreate (JavascriptVoiceStartModulator::typeId));

    // Without the callback the voice gets the value left from before, which starts at 1.
    compile ("var starts = 0;");
    EXPECT_EQ (modulator.startVoice (0), 1.0f);

    setCallback (JavascriptVoiceStartModulator::onVoiceStart, "starts++; return voiceIndex == 3 ? undefined : 0.5;");
    compile ("var starts = 0;");

    for (int voice = 0; voice < 3; ++voice)
    {
        EXPECT_EQ (modulator.startVoice (voice), 0.5f) << voice;
        EXPECT_EQ (modulator.getVoiceStartValue (voice), 0.5f) << voice;
    }

    // Voice 3 makes the callback return undefined, which counts as 0. The counter reaches 4 from
    // the three voices of the loop and this one.
    EXPECT_EQ (modulator.startVoice (3), 0.0f);
    EXPECT_EQ (evaluate ("starts"), "4");

    // What is not a finite number gives the voice 0, and the next voice gets its value again.
    setCallback (JavascriptVoiceStartModulator::onVoiceStart, "return [0.0 / 0.0, 1.0 / 0.0, -1.0 / 0.0, 0.25][voiceIndex];");
    compile ("");

    for (const auto& [voice, expected] : { std::pair { 0, 0.0f }, { 1, 0.0f }, { 2, 0.0f }, { 3, 0.25f } })
    {
        EXPECT_EQ (modulator.startVoice (voice), expected) << voice;
        EXPECT_EQ (modulator.getVoiceStartValue (voice), expected) << voice;
    }
}

TEST_F (VoiceStartScript, NoteOffsRunOnVoiceStopWithZeroAndControllersOnController)
{
    setCallback (JavascriptVoiceStartModulator::onVoiceStop, "stops.push(voiceIndex);");
    // A modulator's script may change its copy of the event, which reaches no other module.
    setCallback (JavascriptVoiceStartModulator::onController,
                 "numbers.push(Message.getControllerNumber()); Message.setControllerNumber(9); numbers.push(Message.getControllerNumber());");
    compile ("var stops = []; var numbers = [];");

    VexaEvent noteOff (VexaEvent::Type::NoteOff, 64, 0);
    const VexaEvent controllerEvent (VexaEvent::Type::Controller, 7, 10);
    auto copy = controllerEvent;

    modulator.handleVexaEvent ({ VexaEvent::Type::NoteOn, 64, 100 });
    modulator.handleVexaEvent (noteOff);
    modulator.handleVexaEvent (copy);

    // The note-off carries note number 64, yet the callback is given 0 as its voice index.
    EXPECT_EQ (evaluate ("stops.join(',')"), "0");
    EXPECT_EQ (evaluate ("numbers.join(',')"), "7,9");
    EXPECT_EQ (copy.getControllerNumber(), 7);
}

TEST_F (VoiceStartScript, ControlsAreItsParametersAndItsStateHoldsTheScript)
{
    compile ("const var knob = Content.addKnob('Depth', 0, 0);");
    EXPECT_EQ (modulator.getNumParameters(), 1);
    EXPECT_EQ (modulator.getIdentifierForParameterIndex (0).toString(), "Depth");

    modulator.setAttribute (0, 0.25f, juce::sendNotificationSync);
    const auto state = modulator.exportAsValueTree();

    // Nothing but the state tells the second modulator of the knob. Its control comes from
    // compiling the restored script, and it must then hold the saved 0.25.
    JavascriptVoiceStartModulator restored (&controller, "Restored", 8, ModulationMode::GainMode);
    restored.restoreFromValueTree (state);
    restored.compileScript();
    EXPECT_EQ (restored.getNumParameters(), 1);
    EXPECT_EQ (restored.getAttribute (0), 0.25f);
}
struct TimeVariantScript : testing::Test
{
    TimeVariantScript() { registerScriptProcessors (controller); }

    /** Compiles the body of "processBlock" and renders one block of 8 over values of 0.25. */
    std::vector<float> render (const juce::String& body)
    {
        auto& snippet = *modulator.getSnippet (JavascriptTimeVariantModulator::processBlock);
        snippet.replaceContent (snippet.getHeader() + "buffer) { " + body + " }");
        // Both variables are declared for every body, so that a test can keep the buffer beyond
        // the callback or count the calls.
        modulator.getSnippet (JavascriptTimeVariantModulator::onInit)->replaceContent ("var kept; var blocks = 0;");
        modulator.compileScript();
        EXPECT_EQ (modulator.getLastErrorMessage(), "");
        modulator.prepareToPlay (44100.0, 8);
        return renderAgain();
    }

    // Fills the target with 0.25 again before each block, so that a sample the script leaves alone
    // can be told from one it writes. Only samples 2 to 5 of the eight are calculated.
    std::vector<float> renderAgain()
    {
        std::vector<float> values (8, 0.25f);
        modulator.setInternalBufferTarget (values.data(), 8);
        modulator.calculateBlock (2, 4);
        return values;
    }

    juce::String evaluate (const juce::String& expression)
    {
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        return modulator.getScriptEngine()->evaluate (expression).toString();
    }

    TestController controller;
    JavascriptTimeVariantModulator modulator { &controller, "TimeVariant", ModulationMode::GainMode };
};

TEST_F (TimeVariantScript, ProcessBlockWritesItsRangeAndNothingElse)
{
    EXPECT_TRUE (controller.getModuleRegistry().canCreate (JavascriptTimeVariantModulator::typeId));
    const auto values = render ("blocks++; for (i = 0; i < buffer.length; i++) buffer[i] = 0.5 * i;");
    // The script's buffer has four samples, and its index 0 is sample 2 of the target: 0, 0.5, 1
    // and 1.5 land on samples 2 to 5. The 1.5 shows that values above 1 are not cut off here.
    EXPECT_EQ (values, (std::vector<float> { 0.25f, 0.25f, 0.0f, 0.5f, 1.0f, 1.5f, 0.25f, 0.25f }));
    EXPECT_EQ (evaluate ("blocks"), "1");
}

TEST_F (TimeVariantScript, ValuesThatAreNotFiniteBecomeZeroAndAKeptBufferIsEmpty)
{
    const auto values = render ("kept = buffer; buffer[0] = 0.0 / 0.0; buffer[1] = 1.0 / 0.0; buffer[2] = -1.0 / 0.0; buffer[3] = 2.0;");
    EXPECT_EQ (values, (std::vector<float> { 0.25f, 0.25f, 0.0f, 0.0f, 0.0f, 2.0f, 0.25f, 0.25f }));
    EXPECT_EQ (evaluate ("kept.length"), "0");
}

TEST_F (TimeVariantScript, AFailedProcessBlockIsNotCalledAgain)
{
    // The script compiles, as the unknown function is only met when the callback runs. What it
    // wrote before the error stays in the block.
    auto values = render ("blocks++; buffer[0] = 0.75; undefinedFunction();");
    EXPECT_EQ (values[2], 0.75f);
    EXPECT_NE (modulator.getLastErrorMessage(), "");

    values = renderAgain();
    // With the callback out of use the fresh 0.25 passes through, and the counter stays at the one
    // call that failed.
    EXPECT_EQ (values[2], 0.25f);
    EXPECT_EQ (evaluate ("blocks"), "1");
}
} // namespace
} // namespace vexa::test
