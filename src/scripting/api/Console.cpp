/*
 * Registers the console's script methods and carries them out. Some are accepted and do nothing,
 * the assertions test a value and report through fail(), and clear() passes a request on to the
 * console handler. The involved one is stop(): it checks the condition and the calling thread,
 * refreshes the debug information, posts a notice to the message thread and only then pauses the
 * script.
 */
#include "scripting/api/Console.h"

#include "core/controller/CodeHandler.h"
#include "scripting/language/VexaJavascriptEngine.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/JavascriptThreadPool.h"

namespace vexa::ScriptingApi
{
Console::Console (ScriptHost* owner) : ScriptingObject (owner)
{
    // Takes its argument and drops it, so that scripts that print still run.
    addMethod ("print", [] (const juce::var&) {});

    addMethod ("startBenchmark", [] (Console& console) { console.benchmarkStart = juce::Time::getMillisecondCounterHiRes(); });

    // These can be called but have no effect; stopBenchmark leaves the start time as it was.
    for (auto* name : { "stopBenchmark", "blink", "breakInDebugger" })
        addMethod (name, [] {});

    addMethod<&Console::stop> ("stop");
    addMethod<&Console::clear> ("clear");
    addAssertions();
}

void Console::addAssertions()
{
    addMethod<&Console::assertTrue> ("assertTrue");
    addMethod<&Console::assertEqual> ("assertEqual");
    addMethod<&Console::assertIsDefined> ("assertIsDefined");
    addMethod<&Console::assertIsObjectOrArray> ("assertIsObjectOrArray");
    addMethod<&Console::assertLegalNumber> ("assertLegalNumber");
    addMethod<&Console::assertNoString> ("assertNoString");
}

// The first test that fits decides. A callable object may be an object too, so the function test
// has to stand before the last line, or it would be named "object".
juce::String Console::typeNameOf (const juce::var& value)
{
    if (value.isVoid())
        return "void";

    if (value.isString())
        return "string";

    if (isNumber (value))
        return "number";

    if (value.isMethod() || isCallableObject (value))
        return "function";

    return value.isObject() || value.isArray() ? "object" : "undefined";
}

void Console::assertTrue (bool condition) const
{
    if (! condition)
        fail ("condition is false");
}

void Console::assertEqual (const juce::var& first, const juce::var& second) const
{
    if (! valuesEqual (first, second))
        fail ("values are unequal");
}

void Console::assertIsDefined (const juce::var& value) const
{
    if (! isDefined (value))
        fail ("value is undefined");
}

void Console::assertIsObjectOrArray (const juce::var& value) const
{
    if (! value.isObject() && ! value.isArray())
        fail ("value is not object or array. Type: " + typeNameOf (value));
}

void Console::assertLegalNumber (const juce::var& value) const
{
    if (! isNumber (value))
        fail ("value is not a number. Type: " + typeNameOf (value) + " Value: " + value.toString());

    // Judged as a float, not as a double: 1e39 is finite as a double but becomes infinite here and
    // fails, while 1e-50 becomes 0 and passes. Zero needs its own test because std::isnormal
    // rejects it.
    if (const auto narrowed = (float) (double) value; narrowed != 0.0f && ! std::isnormal (narrowed))
        fail ("value is not a legal number. Value: " + value.toString());
}

// The report is the string itself, so a script can use this to show a text.
void Console::assertNoString (const juce::var& value) const
{
    if (value.isString())
        fail (value.toString());
}

void Console::stop (bool condition) const
{
    auto* script = getScriptProcessor<JavascriptProcessor>();

    if (! condition || script == nullptr)
        return;

    const auto& killState = script->getScriptController().getKillStateHandler();

    // The audio thread is never paused, and a breakpoint there passes without a word: it may neither allocate nor wait.
    if (killState.getCurrentThread() == TargetThread::AudioThread)
        return;

    // Going on would make the calling thread wait, so any thread other than the sample loading and
    // scripting threads gets an error instead of a pause.
    if (! killState.isSampleOrScriptingThread())
        return reportSoftError ("Breakpoint in UI Thread");

    // The watch table is rebuilt here, where the script stands still: on the message thread it would walk the engine's
    // variables while the script, which only pauses when a debugger listens, goes on changing them. Its views read it there.
    {
        // The guard's scope ends before the notice and the pause, so it is not held while the
        // script stands still.
        const ApiProviderBase::Holder::ScopedDebugRebuild rebuild (*script);
        script->getScriptEngine()->refreshDebugInformation();
    }

    // Posted before the pause, since a notice sent after it would reach the views only once the
    // script runs again. The reference is weak because the processor may be deleted before the
    // message is handled.
    juce::MessageManager::callAsync (
        [holder = juce::WeakReference<ApiProviderBase::Holder> (script)]
        {
            if (holder != nullptr)
                holder->notifyProviderRebuilt();
        });

    // The time spent in the pause is added to the script's time limit, so that standing at a
    // breakpoint does not use it up: a pause of 5000 ms adds 5000. The unsigned subtraction stays
    // right when the counter wraps: from 4294967290 to 10 is 16.
    const auto start = juce::Time::getMillisecondCounter();
    const JavascriptThreadPool::ScopedSleeper pause (script->getThreadPool(), {}, 0);
    script->getScriptEngine()->extendTimeLimit ((int) (juce::Time::getMillisecondCounter() - start));
}

void Console::clear() const
{
    if (auto* owner = getScriptProcessor<JavascriptProcessor>())
        owner->getScriptController().getConsoleHandler().requestClear();
}
} // namespace vexa::ScriptingApi
