/*
 * Checks the script calls that work on text and data: regular expressions, number formats, packed
 * and dumped JSON, and sorting with a script function. A test compiles its constants and then
 * compares printed results row by row, where a row may change what a later one sees, as the
 * sorting test does. Refused input has to come back as null, undefined or false, and must not cost
 * much memory or leave a file behind.
 */
#include "base/files/Decoding.h"
#include "scripting/processors/ScriptFixture.h"
#include "support/TemporaryFolder.h"
#include "support/WaitGuard.h"

namespace vexa::test
{
using EngineText = ScriptFixture;

TEST_F (EngineText, FindsRegexMatchesAndStepsPastEmptyOnes)
{
    compile ("");

    // The list is flat: a whole match is followed by its groups, so 'a1' brings a1, a and 1. The
    // pattern 'x*' matches nothing at positions 0, 1, 2 and 3 of 'abc', which makes 4 and would
    // loop forever without a step past empty matches. No match gives null, a broken pattern
    // undefined.
    expectAfterRunning ({ { "Engine.getRegexMatches('a1b22', '([a-z])(\\\\d+)')", "[a1, a, 1, b22, b, 22]" },
                          { "Engine.getRegexMatches('abc', 'x*').length", "4" },
                          { "Engine.getRegexMatches('abc', 'z')", "null" },
                          { "Engine.getRegexMatches('abc', '(')", "undefined" },
                          { "[Engine.matchesRegex('abc', 'b'), Engine.matchesRegex('abc', '(')]", "[true, false]" } });
}

TEST_F (EngineText, WritesNumbersAsAsked)
{
    compile ("");

    // Asking for 0 decimals does not round: 0.5 stays 0.5, and ten million is printed with an
    // exponent. Negative integers appear as 32-bit two's complement.
    expectAfterRunning ({ { "Engine.doubleToString(3.14159, 2)", "3.14" },
                          { "Engine.doubleToString(0.5, 0)", "0.5" },
                          { "Engine.doubleToString(10000000, 0)", "1e+07" },
                          { "[Engine.intToHexString(255), Engine.intToHexString(0), Engine.intToHexString(-1)]", "[ff, 0, ffffffff]" } });
}

TEST_F (EngineText, PacksJsonAndRefusesATextThatClaimsTooMuch)
{
    compile ("const o = { a: 1, b: [0.5, 'x'], c: { d: true } };");

    expectAfterRunning ({ { "JSON.stringify(Engine.uncompressJSON(Engine.compressJSON(o))) == JSON.stringify(o)", "true" },
                          { "Engine.uncompressJSON('not packed')", "null" } });

    const auto before = getHeapBytesInUse();
    EXPECT_EQ (evaluate ("Engine.uncompressJSON('2000000000.abc')"), "null");
    // The text claims two billion bytes; staying below one mebibyte shows that the claim was not
    // allocated.
    EXPECT_LT (getHeapBytesInUse() - before, (size_t) 1 << 20);
}

TEST_F (EngineText, DumpsOnlyObjectsAsJson)
{
    TemporaryFolder folder;
    compile ("");
    // The path is placed inside a script string, where a backslash would start an escape.
    const auto path = (folder / "d.json").getFullPathName().replace ("\\", "/");
    const auto code =
        ("Engine.dumpAsJSON({ x: 0.123456789012, y: [1] }, '" + path + "'); Engine.loadFromJSON('" + path + "').x").toStdString();

    // The number is written with eight decimals, so its last digits are rounded away. The string
    // behind c_str() is a named local and outlives the call.
    expectAfterRunning ({ { code.c_str(), "0.12345679" } });
    EXPECT_FALSE ((folder / "d.json").loadFileAsString().contains ("\r"));
    EXPECT_TRUE ((folder / "d.json").loadFileAsString().contains ("\n"));
    EXPECT_TRUE (takeSoftErrors().isEmpty());

    run ("Engine.dumpAsJSON('text', '" + (folder / "t.json").getFullPathName() + "');");
    EXPECT_FALSE ((folder / "t.json").exists());
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ("Only objects can be exported as JSON"));
}

TEST_F (EngineText, SortsWithAScriptFunction)
{
    compile ("const a = [3, 1, 2]; const b = [[1, 'x'], [0, 'y'], [1, 'z']];");

    // The array is sorted in place and the call returns whether it could sort. Equal elements keep
    // their order: a comparison that returns 0 leaves b as it was, and sorting by the first entry
    // keeps [1, x] ahead of [1, z]. A first argument that is no array, or a second that is no
    // function, gives false.
    expectAfterRunning ({ { "Engine.sortWithFunction(a, function(x, y) { return x - y })", "true" },
                          { "a", "[1, 2, 3]" },
                          { "Engine.sortWithFunction(b, function(x, y) { return 0 }); b", "[[1, x], [0, y], [1, z]]" },
                          { "Engine.sortWithFunction(b, function(x, y) { return x[0] - y[0] }); b", "[[0, y], [1, x], [1, z]]" },
                          { "Engine.sortWithFunction(5, function(x, y) { return 0 })", "false" },
                          { "Engine.sortWithFunction(a, 5)", "false" } });
}
} // namespace vexa::test
