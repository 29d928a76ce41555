#pragma once

#include "core/controller/CustomKeyboardState.h"
#include "core/controller/KillStateHandler.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "core/support/TestController.h"
#include "core/support/TestModules.h"
#include "scripting/language/VexaJavascriptEngine.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <mutex>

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
        noteOff.setTimestamp (numSamples / 2);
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
    explicit ScriptFixture (ProjectInfo project = makeTestProject()) : controller (std::move (project))
    {
        registerScriptProcessors (controller);
        controller.setBufferSpecifications (44100.0, 64);
        script = add<JavascriptMidiProcessor> (chain().getMidiProcessorChain(), "Script");
        script->setSoftErrorObserver (
            [this] (const juce::String& text)
            {
                const std::lock_guard lock (softErrorLock);
                softErrors.add (text);
            });
    }

    /** The soft errors since the last call, from any thread, in order. */
    juce::StringArray takeSoftErrors()
    {
        const std::lock_guard lock (softErrorLock);
        return std::exchange (softErrors, {});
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

    /** Plays a note, then renders the block of a second one while nothing may allocate. The block and its MIDI are made
        beforehand: the test's own buffers are not the audio thread's to allocate.
    */
    void renderASecondNoteWithoutAllocating()
    {
        controller.getKeyboardState().noteOn (1, 60, 1.0f);
        controller.render (64);
        controller.getKeyboardState().noteOn (1, 64, 1.0f);

        juce::AudioBuffer<float> block (2, 64);
        block.clear();
        juce::MidiBuffer midi;
        midi.ensureSize (256);

        const AllocationGuard guard;
        controller.renderBlock (block, midi);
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

    /** Runs statements in the compiled script, as its top level would. The error, or else "". */
    juce::String run (const juce::String& code)
    {
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        return script->getScriptEngine()->runCode (code).getErrorMessage();
    }

    using Expectations = std::initializer_list<std::pair<const char*, const char*>>;

    /** Each text is statements and then an expression, after the last "; ": the statements run, and the value is compared. */
    void expectAfterRunning (Expectations expectations)
    {
        for (const auto& [text, value] : expectations)
        {
            const juce::String code (text);
            const auto split = code.lastIndexOf ("; ");

            if (split >= 0)
            {
                ASSERT_EQ (run (code.substring (0, split + 1)), "") << text;
            }

            EXPECT_EQ (evaluate (split >= 0 ? code.substring (split + 2) : code).toStdString(), value) << text;
        }
    }

    void expectInOrder (Expectations expectations)
    {
        for (const auto& [expression, value] : expectations)
            EXPECT_EQ (evaluate (expression).toStdString(), value) << expression;
    }

    // Before the controller, which may still report as it goes.
    std::mutex softErrorLock;
    juce::StringArray softErrors;

    TestController controller;
    JavascriptMidiProcessor* script = nullptr;
};
} // namespace vexa::test
