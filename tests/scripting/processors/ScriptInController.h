#pragma once

#include "core/controller/LockHelpers.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "scripting/language/VexaJavascriptEngine.h"
#include "scripting/processors/JavascriptMidiProcessor.h"

#include <gtest/gtest.h>

namespace vexa::test
{
/** A script processor in the master chain of a controller that the test has made itself, where ScriptFixture's own
    controller won't do (another project, devices that must outlive it, a controller that goes while the test runs).
*/
struct ScriptInController
{
    ScriptInController (MainController& owner, const juce::String& onInit) : controller (owner)
    {
        registerScriptProcessors (controller);
        script = static_cast<JavascriptMidiProcessor*> (controller.getMainSynthChain()->getMidiProcessorChain().getHandler()->add (
            std::make_unique<JavascriptMidiProcessor> (&controller, "Script")));
        script->getSnippet (JavascriptMidiProcessor::onInit)->replaceContent (onInit);
        script->compileScript();
        EXPECT_EQ (script->getLastErrorMessage(), "");
    }

    /** The value of an expression as JSON, with texts in quotes. */
    juce::String evaluate (const juce::String& expression)
    {
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        return juce::JSON::toString (script->getScriptEngine()->evaluate (expression), true);
    }

    MainController& controller;
    JavascriptMidiProcessor* script = nullptr;
};
} // namespace vexa::test
