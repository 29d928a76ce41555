#include "core/controller/CustomKeyboardState.h"
#include "scripting/language/debug/DebugEntries.h"
#include "scripting/processors/ScriptFixture.h"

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
    engine.refreshDebugInformation();
    juce::StringArray names;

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

    renderASecondNoteWithoutAllocating();

    EXPECT_EQ (evaluate ("calls"), "2");
    EXPECT_TRUE (takeSoftErrors().isEmpty());
}
} // namespace vexa::test
