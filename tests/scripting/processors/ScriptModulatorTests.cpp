#include "core/controller/LockHelpers.h"
#include "core/processors/registry/ModuleRegistry.h"
#include "core/support/TestController.h"
#include "scripting/language/VexaJavascriptEngine.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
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

    void setCallback (int index, const juce::String& body)
    {
        auto& snippet = *modulator.getSnippet (index);
        snippet.replaceContent (snippet.getHeader() + (snippet.getNumArgs() > 0 ? "voiceIndex" : "") + ") { " + body + " }");
    }

    void compile (const juce::String& onInit)
    {
        modulator.getSnippet (JavascriptVoiceStartModulator::onInit)->replaceContent (onInit);
        modulator.compileScript();
        ASSERT_EQ (modulator.getLastErrorMessage(), "");
    }

    juce::String evaluate (const juce::String& expression)
    {
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        return modulator.getScriptEngine()->evaluate (expression).toString();
    }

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

    EXPECT_EQ (modulator.startVoice (3), 0.0f);
    EXPECT_EQ (evaluate ("starts"), "4");
}

TEST_F (VoiceStartScript, NoteOffsRunOnVoiceStopWithZeroAndControllersOnController)
{
    setCallback (JavascriptVoiceStartModulator::onVoiceStop, "stops.push(voiceIndex);");
    setCallback (JavascriptVoiceStartModulator::onController, "numbers.push(Message.getControllerNumber()); Message.setControllerNumber(9);");
    compile ("var stops = []; var numbers = [];");

    VexaEvent noteOff (VexaEvent::Type::NoteOff, 64, 0);
    const VexaEvent controllerEvent (VexaEvent::Type::Controller, 7, 10);
    auto copy = controllerEvent;

    modulator.handleVexaEvent ({ VexaEvent::Type::NoteOn, 64, 100 });
    modulator.handleVexaEvent (noteOff);
    modulator.handleVexaEvent (copy);

    EXPECT_EQ (evaluate ("stops.join(',')"), "0");
    EXPECT_EQ (evaluate ("numbers.join(',')"), "7");
    EXPECT_EQ (copy.getControllerNumber(), 7);
}

TEST_F (VoiceStartScript, ControlsAreItsParametersAndItsStateHoldsTheScript)
{
    compile ("const var knob = Content.addKnob('Depth', 0, 0);");
    EXPECT_EQ (modulator.getNumParameters(), 1);
    EXPECT_EQ (modulator.getIdentifierForParameterIndex (0).toString(), "Depth");

    modulator.setAttribute (0, 0.25f, juce::sendNotificationSync);
    const auto state = modulator.exportAsValueTree();

    JavascriptVoiceStartModulator restored (&controller, "Restored", 8, ModulationMode::GainMode);
    restored.restoreFromValueTree (state);
    restored.compileScript();
    EXPECT_EQ (restored.getNumParameters(), 1);
    EXPECT_EQ (restored.getAttribute (0), 0.25f);
}
} // namespace
} // namespace vexa::test
