#pragma once

#include "data/VariantBuffer.h"
#include "scripting/language/VexaJavascriptEngine.h"
#include "scripting/language/fixobj/Factory.h"

namespace vexa::test
{
/** Hosts a script without a controller, and writes down what the interpreter asks of its host.
    Its scripts have "Buffer", "Globals", "Fix.factory (prototype)", and the callbacks onInit and onControl (a, b).
*/
class TestScript : public ScriptHost
{
public:
    static constexpr int onControl = 1;

    TestScript() { createEngine(); }
    ~TestScript() override { engine.reset(); }

    /** Drops the old engine, as a recompile does. */
    void createEngine()
    {
        engine = std::make_unique<VexaJavascriptEngine> (this);
        engine->addNativeObject ("Buffer", new VariantBuffer::Factory (2));
        engine->addApiClass (new Fix (this));
        engine->setGlobalsObject (globals);
        engine->createCallback ("onInit", 0, 10.0);
        engine->createCallback ("onControl", 2, 10.0);
    }

    /** These two give the error, or an empty text. */
    juce::String run (const juce::String& code) { return engine->runCode (code).getErrorMessage(); }

    juce::String runCallback (const juce::var& first = {}, const juce::var& second = {})
    {
        auto result = juce::Result::ok();
        engine->setCallbackArgument (onControl, 0, first);
        engine->setCallbackArgument (onControl, 1, second);
        engine->runCallback (onControl, &result);
        return result.getErrorMessage();
    }

    juce::var get (const juce::String& expression) { return engine->evaluate (expression); }

    /** The value as one line of JSON, which tells 1, 1.0 and true apart; or the error. */
    juce::String show (const juce::String& expression)
    {
        auto result = juce::Result::ok();
        const auto value = engine->evaluate (expression, &result);
        return result.wasOk() ? toJson (value, true) : result.getErrorMessage();
    }

    VexaJavascriptEngine* getScriptEngine() override { return engine.get(); }
    void enqueueCallback (Task task, Priority priority) override { tasks.emplace_back (std::move (task), priority); }
    void writeToConsole (const juce::String& line) override { console.add (line); }
    void handleSoftError (const juce::String& message) override { softErrors.add (message); }
    bool listensForSoftErrors() const noexcept override { return true; }

    std::optional<juce::String> findExternalScript (const juce::String& name) override
    {
        return externalScripts.contains (name) ? std::optional (externalScripts[name]) : std::nullopt;
    }

    std::map<juce::String, juce::String> externalScripts;
    juce::StringArray console, softErrors;
    std::vector<std::pair<Task, Priority>> tasks;
    const juce::DynamicObject::Ptr globals = new PlainObject;
    std::unique_ptr<VexaJavascriptEngine> engine;

private:
    struct Fix final : ConstScriptingObject
    {
        explicit Fix (ScriptHost* owner) : ConstScriptingObject (owner)
        {
            addMethod ("factory",
                       [] (Fix& fix, const juce::var& prototype) { return new fixobj::Factory (fix.getScriptHost(), prototype); });
        }

        juce::Identifier getObjectName() const override { return "Fix"; }
    };
};
} // namespace vexa::test
