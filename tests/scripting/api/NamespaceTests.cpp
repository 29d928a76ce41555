/*
 * Checks the objects that a script finds by name: how calls are matched and their arguments
 * converted, the order in which the debugger lists them, and what the console functions do.
 * Assertions report through soft errors, which each case takes and thereby empties. The breakpoint
 * tests run the same call on the audio, scripting and message threads, where it is silent,
 * refreshes the script's views or raises a soft error.
 */
#include "core/controller/CustomKeyboardState.h"
#include "scripting/api/Console.h"
#include "scripting/language/debug/DebugEntries.h"
#include "scripting/processors/ScriptFixture.h"
#include "support/MessageLoop.h"

namespace vexa::test
{
namespace
{
using Namespaces = ScriptFixture;
} // namespace

// A call that names no method, or gives the wrong number of arguments, is an error of the script when it compiles, and
// not a call that quietly returns nothing.
TEST_F (Namespaces, CallsFindTheirMethodsByExactNameAndConvertWhatTheyAreGiven)
{
    compile ("var unused;");

    // Numbers are cut towards zero, so 2.9 counts as 2 and -2.9 as -2. Text is read as far as it
    // forms a whole number: '1e3' gives 1 and ' 26.9' gives 26, which is 1a. A value beyond 32
    // bits stops at the limit, so -99999999999 becomes 80000000 in hexadecimal.
    expectInOrder ({
        { "[Message.PITCH_BEND_CC, Message.AFTERTOUC_CC]", "[128, 129]" },
        { "typeof Console.clear()", "undefined" },
        { "typeof Console.Clear()", "Function / constant not found: Console.Clear" },
        { "[Engine.getTempoName(2.9), Engine.getTempoName('12abc'), Engine.getTempoName([5])]", "[1/2, 1/16T, 1/1]" },
        { "Engine.getFrequencyForMidiNoteNumber(-2.9) == Engine.getFrequencyForMidiNoteNumber(-2)", "true" },
        { "[Engine.intToHexString('1e3'), Engine.intToHexString(' 26.9'), Engine.intToHexString('-99999999999')]", "[1, 1a, 80000000]" },
        { "Colours.withAlpha(Colours.white)", "Call to Colours.withAlpha(): argument number mismatch : 1 (Expected : 2)" },
        { "Colours.withAlpha(Colours.white, 0.5, 1)", "Too many arguments in API call Colours.withAlpha(). Expected: 2" },
    });
}

// The watch table lists them in the order of their registration, after the engine's own Math.
TEST_F (Namespaces, TheMidiProcessorRegistersItsNamespacesInTheirOrder)
{
    compile ("var unused;");
    auto& engine = *script->getScriptEngine();
    // The table is rebuilt before it is counted, so that it shows the script just compiled.
    engine.refreshDebugInformation();
    juce::StringArray names;

    // An entry may be null, and the table also lists things other than API objects, so both are
    // skipped.
    for (int i = 0; i < engine.countDebugEntries(); ++i)
        if (const auto entry = engine.getDebugEntry (i); entry != nullptr && entry->getEntryType() == DebugInformation::ApiObject)
            names.add (entry->getNameText());

    EXPECT_EQ (names.joinIntoString (" "),
               "Math ModuleIds Message Engine Settings FileSystem Threads Date Server Console Colours Synth Sampler Libraries");
}

TEST_F (Namespaces, ABreakpointOnTheAudioThreadPassesWithoutAWordOrAnAllocation)
{
    // A statement of its own would be dropped as the script compiles: the call has to stand in an expression.
    setCallback (JavascriptMidiProcessor::onNoteOn, "calls += typeof Console.stop(true) == 'undefined' ? 1 : 0;");
    compile ("var calls = 0;");

    // Two notes are played here, and each adds 1 to the count if the call returns undefined.
    renderASecondNoteWithoutAllocating();

    EXPECT_EQ (evaluate ("calls"), "2");
    EXPECT_TRUE (takeSoftErrors().isEmpty());
}
} // namespace vexa::test

namespace vexa::test
{
// Each failed assertion is one soft error; one that holds, or a print, gives none. Every call returns undefined. In this
// language 0 / 0 is infinite, which fails as NaN does.
TEST_F (Namespaces, ConsoleAssertionsReportTheirFailuresAsSoftErrors)
{
    compile ("var list = [1, 2]; var f = function() {}; var zero = 0;");
    // Drops what the compile may have reported, so that the first case starts with no errors.
    takeSoftErrors();

    // A boolean is reported as a number, and a function passes as an object. Text is no legal
    // number, even '12'. A legal number must also fit a float: 1e-40 lies below the smallest
    // normal one, about 1.2e-38, and 1e300 above the largest, about 3.4e38.
    const std::pair<const char*, const char*> cases[] {
        { "Console.print({ a: 1 })", "" },
        { "Console.assertTrue(1 > 2)", "Assertion failure: condition is false" },
        { "Console.assertTrue('yes')", "" },
        { "Console.assertEqual(2, 2.0)", "" },
        { "Console.assertEqual(2, '3')", "Assertion failure: values are unequal" },
        { "Console.assertIsDefined(undefined)", "Assertion failure: value is undefined" },
        { "Console.assertIsDefined(0)", "" },
        { "Console.assertIsObjectOrArray(list)", "" },
        { "Console.assertIsObjectOrArray(true)", "Assertion failure: value is not object or array. Type: number" },
        { "Console.assertIsObjectOrArray('text')", "Assertion failure: value is not object or array. Type: string" },
        { "Console.assertIsObjectOrArray(f)", "" },
        { "Console.assertIsObjectOrArray(undefined)", "Assertion failure: value is not object or array. Type: undefined" },
        { "Console.assertNoString(12)", "" },
        { "Console.assertNoString('left over')", "Assertion failure: left over" },
        { "Console.assertLegalNumber(0)", "" },
        { "Console.assertLegalNumber(-2.5)", "" },
        { "Console.assertLegalNumber(zero / zero)", "Assertion failure: value is not a legal number. Value: inf" },
        { "Console.assertLegalNumber(Math.sqrt(-1))", "Assertion failure: value is not a legal number. Value: *" },
        { "Console.assertLegalNumber(1e-40)", "Assertion failure: value is not a legal number. Value: 9.999999999999999e-41" },
        { "Console.assertLegalNumber(1e300)", "Assertion failure: value is not a legal number. Value: 1.0e300" },
        { "Console.assertLegalNumber('12')", "Assertion failure: value is not a number. Type: string Value: 12" },
        { "Console.assertLegalNumber(list)",
          "Assertion failure: value is not a number. Type: object Value: [Array]" },
    };

    for (const auto& [call, errors] : cases)
    {
        // The typeof prefix makes the call part of an expression and checks its return value at
        // the same time.
        EXPECT_EQ (evaluate (juce::String ("typeof ") + call), "undefined") << call;
        // The text of a NaN differs between platforms.
        if (const juce::String expected (errors); expected.endsWithChar ('*'))
            EXPECT_TRUE (takeSoftErrors().joinIntoString (" | ").startsWith (expected.dropLastCharacters (1))) << call;
        else
            EXPECT_EQ (takeSoftErrors().joinIntoString (" | "), expected) << call;
    }
}

TEST_F (Namespaces, ConsoleNamesTheTypeOfAValue)
{
    compile ("var f = function() {};");

    // An empty variant is void and differs from undefined. Integers of both sizes, fractions and
    // booleans share one name, and so do arrays and objects.
    const std::pair<juce::var, const char*> cases[] {
        { script->getScriptEngine()->evaluate ("f"), "function" },
        { juce::var(), "void" },
        { juce::var::undefined(), "undefined" },
        { "text", "string" },
        { 3, "number" },
        { (juce::int64) 1 << 40, "number" },
        { 0.5, "number" },
        { true, "number" },
        { juce::Array<juce::var> { 1, 2 }, "object" },
        { new juce::DynamicObject(), "object" },
        { juce::var (juce::var::NativeFunction ([] (const juce::var::NativeFunctionArgs&) { return juce::var(); })), "function" },
    };

    for (const auto& [value, name] : cases)
        EXPECT_EQ (ScriptingApi::Console::typeNameOf (value), name) << value.toString();
}
} // namespace vexa::test

namespace vexa::test
{
namespace
{
// Walks the debug table and returns the first entry whose live object is the console, or null if
// there is none. It does not rebuild the table, so the script has to be compiled first.
ScriptingApi::Console* findConsole (VexaJavascriptEngine& engine)
{
    for (int i = 0; i < engine.countDebugEntries(); ++i)
        if (const auto entry = engine.getDebugEntry (i))
            if (auto* console = dynamic_cast<ScriptingApi::Console*> (entry->getLiveObject()))
                return console;

    return nullptr;
}
} // namespace

TEST_F (Namespaces, ConsoleNotesWhenABenchmarkStarts)
{
    compile ("var unused;");
    auto* console = findConsole (*script->getScriptEngine());
    ASSERT_NE (console, nullptr);
    // Zero stands for a benchmark that was not started.
    EXPECT_EQ (console->getBenchmarkStart(), 0.0);

    // Readings of the same clock before and after the call enclose the start time, so the test
    // needs no tolerance.
    const auto before = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (evaluate ("typeof Console.startBenchmark()"), "undefined");
    const auto after = juce::Time::getMillisecondCounterHiRes();

    EXPECT_GE (console->getBenchmarkStart(), before);
    EXPECT_LE (console->getBenchmarkStart(), after);
}

// With nobody debugging, the scripting thread goes on at once, and the views of the script are told to read its rebuilt
// watch table. On the message thread a breakpoint only raises a soft error.
TEST_F (Namespaces, ABreakpointOnTheScriptingThreadTellsTheScriptsViewsToRefresh)
{
    // Counts how often the script tells its views to read it again.
    struct View : ApiProviderBase::ApiComponentBase
    {
        using ApiComponentBase::ApiComponentBase;
        void providerWasRebuilt() override { ++rebuilds; }
        int rebuilds = 0;
    };

    // The comparison makes the breakpoint depend on the control: 0.25 passes it by and 1.0 hits
    // it, while both calls are counted.
    setCallback (JavascriptMidiProcessor::onControl, "stops += typeof Console.stop(value > 0.5) == 'undefined' ? 1 : 0;");
    compile ("var stops = 0; Content.addKnob('Knob', 0, 0).set('saveInPreset', false);");
    // Delivers the messages that the compile left, before the view exists to count them.
    pumpPending();

    View view (script);

    {
        // While this thread renders, the control callbacks run on the scripting thread. It lives
        // only in this block, so the later calls are made without it.
        const TestAudioThread audio (controller);
        script->setAttribute (0, 0.25f, juce::dontSendNotification);
        script->setAttribute (0, 1.0f, juce::dontSendNotification);
        ASSERT_TRUE (pumpUntil ([&] { return view.rebuilds > 0; }));
        // A separate wait, because the view may be told before the count of the second callback
        // can be read.
        ASSERT_TRUE (pumpUntil ([&] { return evaluate ("stops") == "2"; }));
    }

    // One rebuild for two callbacks: the one whose condition was false caused none.
    EXPECT_EQ (view.rebuilds, 1);
    EXPECT_TRUE (takeSoftErrors().isEmpty());

    EXPECT_EQ (evaluate ("[typeof Console.stop(false), typeof Console.stop(true)]"), "[undefined, undefined]");
    EXPECT_EQ (takeSoftErrors().joinIntoString (" | "), "Breakpoint in UI Thread");
    pumpPending();
    // On the message thread the breakpoint leaves the views alone, even after all waiting messages
    // were delivered.
    EXPECT_EQ (view.rebuilds, 1);
}
} // namespace vexa::test
