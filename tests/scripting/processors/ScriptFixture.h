#pragma once

#include "core/controller/KillStateHandler.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "core/support/TestController.h"
#include "core/support/TestModules.h"
#include "scripting/language/VexaJavascriptEngine.h"
#include "scripting/processors/JavascriptMidiProcessor.h"

#include <gtest/gtest.h>

namespace vexa::test
{
/** Plays notes into the blocks of its chain, on the audio thread: one now and then, or one in each block. */
struct NoteFeeder : Plain<MidiProcessor>
{
    NoteFeeder (MainController* controller, const juce::String& id) : Plain ("NoteFeeder", controller, id) {}

    bool wantsBufferPass() const override { return true; }
    void processVexaEvent (VexaEvent&) override {}

    void preprocessBuffer (VexaEventBuffer& events, int numSamples) override
    {
        if (! playsEveryBlock && notesToPlay.exchange (0) == 0)
            return;

        VexaEvent noteOff (VexaEvent::Type::NoteOff, 60, 0);
        noteOff.setTimeStamp (numSamples / 2);
        events.addEvent ({ VexaEvent::Type::NoteOn, 60, 100 });
        events.addEvent (noteOff);
    }

    std::atomic<int> notesToPlay { 0 };
    std::atomic<bool> playsEveryBlock { false };
};

/** Counts the note-ons that reach it with a gain other than 0. */
struct GainedNoteCounter : Plain<MidiProcessor>
{
    GainedNoteCounter (MainController* controller, const juce::String& id) : Plain ("NoteCounter", controller, id) {}

    void processVexaEvent (VexaEvent& event) override
    {
        if (event.isNoteOn() && event.getGain() != 0)
            ++count;
    }

    std::atomic<int> count { 0 };
};

/** A controller whose master chain has one script processor. */
class ScriptFixture : public testing::Test
{
protected:
    ScriptFixture()
    {
        registerScriptProcessors (controller);
        controller.setBufferSpecifications (44100.0, 64);
        script = add<JavascriptMidiProcessor> (chain().getMidiProcessorChain(), "Script");
    }

    ModulatorSynthChain& chain() { return *controller.getMainSynthChain(); }

    template <typename Module, typename... Arguments>
    Module* add (Chain& target, Arguments... arguments)
    {
        return static_cast<Module*> (target.getHandler()->add (std::make_unique<Module> (&controller, arguments...)));
    }

    void setCallback (JavascriptMidiProcessor::Callback index, const juce::String& body)
    {
        auto& snippet = *script->getSnippet (index);
        snippet.replaceContent (snippet.getHeader() + (snippet.getNumArgs() > 0 ? "number, value" : "") + ") { " + body + " }");
    }

    /** Before the first block, this compiles on the calling thread. */
    void compile (const juce::String& onInit)
    {
        script->getSnippet (JavascriptMidiProcessor::onInit)->replaceContent (onInit);
        script->compileScript();
        ASSERT_EQ (script->getLastErrorMessage(), "");
    }

    /** The value of an expression as JSON, or else the error. */
    juce::String evaluate (const juce::String& expression)
    {
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        auto result = juce::Result::ok();
        const auto value = script->getScriptEngine()->evaluate (expression, &result);
        return result.failed() ? result.getErrorMessage() : juce::JSON::toString (value, true, 3).removeCharacters ("\"");
    }

    using Expectations = std::initializer_list<std::pair<const char*, const char*>>;

    void expectInOrder (Expectations expectations)
    {
        for (const auto& [expression, value] : expectations)
            EXPECT_EQ (evaluate (expression).toStdString(), value) << expression;
    }

    TestController controller;
    JavascriptMidiProcessor* script = nullptr;
};
} // namespace vexa::test
