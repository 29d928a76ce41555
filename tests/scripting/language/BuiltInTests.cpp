/*
 * Runs small scripts through the script engine and compares what they leave behind, shown as text,
 * with a literal expectation, so both the value and its printed type count (2 is not 2.0). Table
 * rows go to expectResults, which looks at the variable r or at the error message, or to
 * expectValues, which evaluates a single expression. Where state must build up, a test keeps a
 * TestScript, calls run first and then reads variables with get or show. Other tests call the C++
 * helpers directly, with no script around them. Many rows feed in NaN, infinity, 1e300, empty text
 * or wrong types, because out-of-range input has to end in a defined result.
 */
#include "scripting/language/objects/ApiHelpers.h"
#include "scripting/language/support/ScriptCases.h"
#include "scripting/language/values/ScriptValues.h"
#include "scripting/language/values/Sorting.h"

#include <limits>
#include <tuple>

namespace vexa::test
{
// Nested calls show the order of work: after r.remove (1) only [2] is left, the inner push (7, 8)
// returns the new size 3, the outer one appends that 3, and reversing [2, 7, 8, 3] gives [3, 8, 7,
// 2]. An index of -1 for insert means the end for the first value, and the next value then goes to
// index 0, hence ["y", 0, 1, "x"].
TEST (BuiltIns, ArrayMethods)
{
    // Callback rows fix details that are easy to lose. An undefined element is skipped and does
    // not advance the index, so three elements give [0, 1]. Clearing the array inside map ends the
    // loop after one result. A var in a callback keeps its value until the next call. In the row
    // with seventeen arguments, n ends at 5: the script function's last argument n = 1 is not
    // evaluated, while the n += 5 passed to map is.
    expectResults (
        { { "r = [0, 1, 2]; r.insert (1, 'x', 'y'); r.removeElement (9); r.removeElement (0);", R"(["x", "y", 1, 2])" },
          { "r = [0, 1]; r.insert (-1, 'x', 'y');", R"(["y", 0, 1, "x"])" },
          { "r = [3]; r.concat ([4], 5, r);", "[3, 4, 3, 4]" },
          { "r = [1, 2, 1]; r.remove (1); r.push (r.push (7, 8)); r.reverse();", "[3, 8, 7, 2]" },
          { "var a = ['a']; r = [a.pushIfNotAlreadyThere ('a', 'c', 'c'), a.join ('-'), a.pop(), a.pop(), a.pop()];",
            R"([2, "a-c", "c", "a", null])" },
          { "var a = [1, '1']; r = [a.indexOf ('1'), a.indexOf ('1', 0, 1), a.indexOf (1, -5), a.indexOf (1, 5), a.contains (2)];",
            "[0, 1, 0, -1, false]" },
          { "r = [3, 1.5, true, 2]; r.sort();", "[1, 1.5, 2, 3]" },
          { "r = [0x100000001, 1, -0x100000000, 0x100000000]; r.sort();", "[-4294967296, 1, 4294967296, 4294967297]" },
          { "r = ['item10', 'Item2', 'item1']; r.sortNatural();", R"(["item1", "Item2", "item10"])" },
          { "[2, [1]].sort();", "Can't compare arrays or objects" },
          { "r = [Array.isArray ([1]), Array.isArray ('[1]'), Array.push (1)];", "[true, false, null]" },
          { "r = [5, undefined, 7].map (function (x, i) { return i; });", "[0, 1]" },
          { "inline function big (x) { return x > 1; } var a = [1, 2, 3]; r = [a.filter (big), a.find (big), a.some (big), [].find (big)];",
            "[[2, 3], 2, true, null]" },
          { "r = [1, 2, 3].map (function (x, i, a) { a.clear(); return x; });", "[1]" },
          { "[1].map (42);", "not a function" },
          { "r = [1, 2, 3].map (function (x) { var before = last; var last = x; return before; });", "[undefined, 1, 2]" },
          { "var n = 0; function f() { return 1; } f (0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, n = 1);"
            " r = [[2].map (function (x) { return x; }, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, n += 5), n];",
            "[[2], 5]" },
          { "r = [7].map (function (a, b, c, d, e) { return [a, b, c.length, typeof d, typeof e]; });", R"([[7, 0, 1, "undefined", "undefined"]])" },
          { "var q = [5, 6]; r = [[1, 2].map (Array.pop, q), q, [3].filter (Array.push, q), q];", "[[6, 5], [], [], []]" },
          { "r = [0, 1]; r.insert (1e300, 'x'); r.insert (-1e300, 'y'); r.removeElement (Math.pow (10, 400)); r.removeElement (-1e300);"
            " r.push (r.indexOf (1, -1e300), r.indexOf (1, Math.sqrt (-1)));",
            R"([0, 1, "x", "y", 1, 1])" },
          { "r = [1]; r.reserve (-5); r.reserve ('3');", "[1]" },
          { "r = []; r.reserve (1e300);", "The array is too large" } });
}

// Each case holds left, right and the expected sign. Only two numbers are ordered, and true counts
// as one, so true against 2 gives -1. Every other pairing, even "b" against "a", gives 0 and so
// counts as equal.
TEST (BuiltIns, SortingOrdersOnlyPairsOfNumbers)
{
    const juce::var undefined = juce::var::undefined();
    const std::tuple<juce::var, juce::var, int> cases[] { { 2, 1.5, 1 },     { true, 2, -1 },        { 3, 3, 0 },
                                                          { 5, undefined, 0 }, { undefined, -5, 0 }, { undefined, undefined, 0 },
                                                          { juce::var(), undefined, 0 }, { "b", "a", 0 }, { 1, "a", 0 } };

    for (const auto& [a, b, expected] : cases)
        EXPECT_EQ (compareVars (a, b), expected) << a.toString() << " against " << b.toString();
}

TEST (BuiltIns, TypeTagsAndLineErrorsReadAsTheirNames)
{
    // The codes are bit sets, and some sums have a name of their own: 3 is int plus double, 9 is
    // int plus Array, 24 is Array plus Buffer, 28 adds string to those two, and 96 is JSON plus
    // ScriptObject. 252 is the sum of all the single bits from 4 to 128.
    const std::pair<int, const char*> names[] { { 0, "undefined" },
                                                { 1, "int" },
                                                { 2, "double" },
                                                { 3, "number" },
                                                { 4, "string" },
                                                { 7, "Colour" },
                                                { 8, "Array" },
                                                { 9, "IndexOrArray" },
                                                { 16, "Buffer" },
                                                { 24, "AudioData" },
                                                { 28, "ObjectWithLength" },
                                                { 32, "JSON" },
                                                { 64, "ScriptObject" },
                                                { 96, "object" },
                                                { 128, "Function" },
                                                { 252, "ComplexType" } };

    for (const auto& [code, name] : names)
        EXPECT_EQ (getTypeName (code).toString(), juce::String (name)) << code;

    // A sum without a name of its own must not borrow the name of one of its bits: 5 is int plus
    // string, and 253 is ComplexType plus int. Values outside the eight bits, such as 256 and -1,
    // read the same way.
    for (const auto code : { 5, 6, 10, 253, 255, 256, -1 })
        EXPECT_EQ (getTypeName (code).toString(), "Unknown") << code;

    EXPECT_EQ (formatErrorWithLine (12, "Invalid token!"), "Line 12: Invalid token!");
    // An empty message still keeps the whole prefix, including the trailing space.
    EXPECT_EQ (formatErrorWithLine (0, {}), "Line 0: ");
}

// A script can supply any compare function, so the sort may not rely on a consistent one. With
// std::sort, an inconsistent comparison is undefined behaviour and can run past the ends of the
// range.
TEST (BuiltIns, SortingSurvivesAnyComparison)
{
    // The fixed seed makes the data and the random comparison below repeat from run to run.
    juce::Random random (1);
    std::vector<int> original (500);
    std::generate (original.begin(), original.end(), [&] { return random.nextInt (1000); });

    // The first comparison says that every value is less than itself, and the second may change
    // its answer for the same pair. Neither is the strict weak ordering that the standard
    // algorithms require.
    for (const std::function<bool (int, int)>& less :
         std::initializer_list<std::function<bool (int, int)>> { [] (int, int) { return true; },
                                                                 [&] (int, int) { return random.nextBool(); } })
    {
        auto values = original;
        sortInBounds (values.begin(), values.end(), less);
        // No order can be expected here, so the check is only that no value was lost, doubled or
        // made up.
        EXPECT_TRUE (std::is_permutation (values.begin(), values.end(), original.begin()));
    }

    // 12 and 17 compare as equal because both give 1. With 500 values in at most 100 groups there
    // are many ties, so the result matches only if equal values keep their original order.
    const auto byTens = [] (int a, int b) { return a / 10 < b / 10; };
    auto values = original;
    sortInBounds (values.begin(), values.end(), byTens);
    // This sorts original in place, so it has to come after the copy into values and after the
    // loop above, which uses original as its reference.
    std::stable_sort (original.begin(), original.end(), byTens);
    EXPECT_EQ (values, original);
}

// Empty and missing arguments have their own results: substring without an end gives empty text,
// split uses just the first character of its separator, and an empty separator splits into
// characters. The hash multiplies by 101 at each step: (97 * 101 + 98) * 101 + 99 = 999494 for
// 'abc'.
TEST (BuiltIns, StringMethods)
{
    // Replacing does not scan its own output again, or 'aaa' with 'a' to 'ab' would not end at
    // "ababab". The "16." in front of the encrypted text is the byte count that JUCE's MemoryBlock
    // writes before its own base 64 form. parseInt holds a number within 32 bits but a text within
    // 64 bits, which is why 1e300 gives 2147483647 and the long row of nines gives
    // 9223372036854775807.
    expectValues (
        { { "['hello'.substring (1, 3), 'hello'.substring (2), 'hello'.substring (-5, 2)]", R"(["el", "", "he"])" },
          { "['hello'.substring (1, 1e300), 'hello'.substring (-1e300, 2), 'hello'.charAt (Math.sqrt (-1)), 'hello'.charCodeAt (-1e300)]",
            R"(["ello", "he", "h", 0])" },
          { "['h\xc3\xa9llo'.charAt (2), 'a'.charAt (9), 'a'.charCodeAt (0), 'a'.charCodeAt (-1), 'a'.charCodeAt (7)]",
            R"(["l", "", 97, 0, 0])" },
          { "['abc'.indexOf (''), 'abc'.lastIndexOf (''), 'abc'.contains (''), 'abab'.lastIndexOf ('a')]", "[0, -1, true, 2]" },
          { "['aaa'.replace ('a', 'ab'), 'a'.replace ('', 'x'), ' a '.trim().toUpperCase().concat (1, 2)]", R"(["ababab", "a", "A12"])" },
          { "['a,,b,'.split (','), 'a;b,c'.split (',;'), ''.split (','), 'ab'.split ('')]",
            R"([["a", "", "b", ""], ["a;b", "c"], null, ["a", "b"]])" },
          { "['MyABCWidget'.splitCamelCase(), 'abc 123def'.splitCamelCase()]", R"([["My", "ABCWidget"], ["abc", "123def"]])" },
          { "'  two  wORDS '.capitalize()", R"("  Two  WORDS ")" },
          { "['x-12'.getTrailingIntValue(), ' 7x'.getIntValue(), 'abc'.hash(), String.fromCharCode (65)]", R"([-12, 7, 999494, "A"])" },
          { "['x99999999999'.getTrailingIntValue(), '-2147483648'.getTrailingIntValue(), 'a2147483648'.getTrailingIntValue(),"
            " '12x'.getTrailingIntValue(), '7'.getTrailingIntValue(), '-'.getTrailingIntValue()]",
            "[2147483647, -2147483648, 2147483647, 0, 7, 0]" },
          { "['a.b.c'.fromFirstOccurrenceOf ('.'), 'a.b.c'.fromLastOccurrenceOf ('.'), 'a.b.c'.upToFirstOccurrenceOf ('.'),"
            " 'a.b.c'.upToLastOccurrenceOf ('.')]",
            R"(["b.c", "c", "a", "a.b"])" },
          { "['1234567'.encrypt ('k').substring (0, 3), '\xc3\xa9'.encrypt ('').decrypt (''), '999999999.x'.decrypt ('k')]",
            R"(["16.", "\u00e9", ""])" },
          { "'secret'.encrypt ('right').decrypt ('wrong') == 'secret'", "false" },
          { R"(['{"a": [1, "", -2]}'.parseAsJSON(), '{'.parseAsJSON(), '{"": 1}'.parseAsJSON(), '[-x]'.parseAsJSON()])",
            R"([{"a": [1, "", -2]}, null, null, null])" },
          { "[parseInt ('  42px'), parseInt ('0x1F'), parseInt ('017'), parseInt (-3.9), Integer.parseFloat (' 2.5e2 '), charToInt ('')]",
            "[42, 31, 15, -3, 250.0, 0]" },
          { "[parseInt (1e300), parseInt (-1e300), parseInt (Math.sqrt (-1)), parseInt (2147483647.9), parseInt ('99999999999999999999')]",
            "[2147483647, -2147483648, 0, 2147483647, 9223372036854775807]" } });

    // Very deep nesting must end as a failed parse. A parser that called itself once per bracket
    // without a limit could run out of stack here.
    EXPECT_TRUE (parseJson (juce::String::repeatedString ("[", 100000)).isVoid());
}

// When the part is not found, fromFirstOccurrenceOf gives empty text and the other three give the
// whole. An empty part counts as found at index 0 when searching forwards but as not found when
// searching backwards, in line with indexOf ('') being 0 and lastIndexOf ('') being -1.
TEST (BuiltIns, StringMethodsOnAMissingPartGiveTheWholeOrNothing)
{
    expectValues (
        { { "['abc'.fromFirstOccurrenceOf ('x'), 'abc'.fromLastOccurrenceOf ('x'), 'abc'.upToFirstOccurrenceOf ('x'),"
            " 'abc'.upToLastOccurrenceOf ('x')]",
            R"(["", "abc", "abc", "abc"])" },
          { "['abc'.fromFirstOccurrenceOf (''), 'abc'.fromLastOccurrenceOf (''), 'abc'.upToFirstOccurrenceOf (''),"
            " 'abc'.upToLastOccurrenceOf ('')]",
            R"(["abc", "abc", "", "abc"])" },
          { "[''.splitCamelCase(), ' \t'.splitCamelCase()]", "[[], []]" },
          { "[parseFloat (7), Integer.parseFloat (0x100000000), parseFloat ('x1')]", "[7.0, 4.294967296e9, 0.0]" } });
}

TEST (BuiltIns, DecryptingGivesAWellFormedTextWhateverTheBytes)
{
    TestScript script;

    // Five bytes are no whole block, so they come back as they were.
    const auto unblocked = juce::MemoryBlock ("abcde", 5).toBase64Encoding();
    EXPECT_EQ (script.get ("'" + unblocked + "'.decrypt ('k')").toString(), "abcde");

    // A wrong key yields arbitrary bytes, which need not be UTF-8. The text handed to the script
    // must be valid all the same, since later string code walks it character by character.
    for (const auto* key : { "wrong", "other", "k", "" })
    {
        const auto nonsense = script.get ("'A secret that is long enough to fill blocks'.encrypt ('right').decrypt ('" + juce::String (key) + "')")
                                  .toString();
        // The largest int as the byte limit lets the check run up to the terminator instead of
        // stopping early.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (nonsense.toRawUTF8(), std::numeric_limits<int>::max())) << key;
        EXPECT_NE (nonsense, "A secret that is long enough to fill blocks") << key;
    }
}

TEST (BuiltIns, StringMethodsRefuseResultsPastTheirLimits)
{
    // Doubling reaches 2^24 commas, one piece too many, and 2^26 bytes, as much as a text may hold.
    TestScript script;
    // s stops at 2^25 characters, so each row below takes the last step itself and can land
    // exactly on the limit or just beyond it. Splitting at 2^24 commas would give 2^24 + 1 pieces.
    ASSERT_EQ (script.run ("var commas = ','; for (i = 0; i < 24; i++) commas = commas.concat (commas);"
                           "var s = 'x'; for (i = 0; i < 25; i++) s = s.concat (s); var few = s.substring (0, 8192);"),
               "");

    // few holds 8192 characters, and each would become 8193, which makes 67117056 and is 8192 over
    // the limit. Encrypting a text of full size fails because the encoded form is longer than its
    // input. The last row shows that exactly 67108864 is still allowed.
    for (const auto& [code, expected] : { std::pair { "commas.split (',')", "The array is too large" },
                                          { "few.replace ('x', few + 'y')", "The text is too long" },
                                          { "s.concat (s, 'y')", "The text is too long" },
                                          { "s.concat (s).encrypt ('k')", "The text is too long" },
                                          { "s.concat (s).length", "67108864" } })
        EXPECT_EQ (script.show (code), expected) << code;
}

TEST (BuiltIns, JsonIsLaidOutAsJuceDoes)
{
    // The sample covers the layout cases that differ: nested and empty containers, null, a
    // fraction, and a key with a real line feed that has to be escaped again on output.
    const auto value = juce::JSON::parse (R"({"a": [1, 2.5, {"b\n": null}], "c": [], "d": {}, "e": true})");

    // JUCE's own output is the reference, so both the spread and the one-line layout must match it
    // character for character.
    for (const auto oneLine : { false, true })
        EXPECT_EQ (toJson (value, oneLine), juce::JSON::toString (value, oneLine));
}

// Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Math.range keeps the type of
// its first argument: 5 held to 2.7 gives 2, but 5.0 gives 2.7. With an empty span, randInt (5, 2)
// returns its first argument.
TEST (BuiltIns, Math)
{
    // A skew is applied as an exponent of 1 / skew: 0.5 with SkewFactor 0.5 becomes 0.5^2 = 0.25,
    // and 2 + 0.25 * 16 = 6. An inverted range mirrors the result, so 75 of 100 gives 0.25. An
    // argument that describes no range, such as 3, leaves the value as it is.
    expectValues (
        { { "[Math.round (2.5), Math.round (3.5), Math.round (-2.5), Math.abs (-3), Math.abs (-3.5), Math.sign (-4), Math.sign (0.5)]",
            "[2, 4, -2, 3, 3.5, -1, 1.0]" },
          { "[Math.min (2, 3), Math.min (2, 3.0), Math.max (0xff000000, 1), Math.range (5, 0.5, 2.7), Math.range (5.0, 0.5, 2.7)]",
            "[2, 2.0, 4278190080, 2, 2.7]" },
          { "[Math.wrap (-1, 10), Math.wrap (-10, 10), Math.smoothstep (0.25, 0, 1), Math.smoothstep (0.5, 1, 0), Math.skew (0, 1, 0.25)]",
            "[9.0, 0.0, 0.15625, 0.0, 0.5]" },
          { "[Math.toDegrees (Math.PI), Math.pow (2, 3), Math.floor (-0.5), Math.randInt (5, 2)]", "[180.0, 8.0, -1.0, 5]" },
          { "[Math.from0To1 (0.55, { min: 0, max: 100, stepSize: 10 }), Math.to0To1 (75, { Start: 0, End: 100, Inverted: true }),"
            " Math.from0To1 (0.5, 3), Math.round (Math.from0To1 (0.5, { max: 100, middlePosition: 10 }))]",
            "[50.0, 0.25, 0.5, 10]" },
          { "Math.from0To1 (0.5, Fix.factory ({ MinValue: 2.0, MaxValue: 18.0, SkewFactor: 0.5 }).create())", "6.0" },
          { "Math.to0To1 (0, Fix.factory ({ a: 1 }).create())", R"(unknown type layout { "a": 1 } )" } });

    // Rounding to even has to hold right up to the ends of the int range: 2147483646.5 goes down
    // to 2147483646, while -2147483647.5 goes to -2147483648. When the limits of Math.range are
    // swapped, the lower limit wins, which gives 5 for (1, 5, 0).
    expectValues ({ { "[Math.round (Math.sqrt (-1)), Math.round (1e300), Math.round (-1e300), Math.round (Math.pow (10, 400)), Math.round (-1.6)]",
                      "[0, 2147483647, -2147483648, 2147483647, -2]" },
                    { "[Math.round (2147483646.7), Math.round (2147483646.5), Math.round (-2147483647.6), Math.round (-2147483647.5),"
                      " Math.round (2147483645.5)]",
                      "[2147483647, 2147483646, -2147483648, -2147483648, 2147483646]" },
                    { "[Math.range (1, 5, 0), Math.E, Math.SQRT2, Math.SQRT1_2, Math.LN2, Math.LN10, Math.LOG2E, Math.LOG10E]",
                      "[5, 2.718281828459045, 1.414213562373095, 0.707106781186548, 0.693147180559945, 2.302585092994046,"
                      " 1.442695040888963, 0.434294481903252]" } });

    TestScript script;
    ASSERT_EQ (script.run ("var low = 1, high = 0; for (i = 0; i < 500; i++) { var x = Math.random(); low = Math.min (low, x);"
                           " high = Math.max (high, x); }"),
               "");
    // The bounds are loose enough for chance. An even spread misses the lowest twentieth in all
    // 500 draws with probability 0.95^500, about 7 in 10^12, and the same goes for the highest.
    EXPECT_GE ((double) script.get ("low"), 0.0);
    EXPECT_LT ((double) script.get ("low"), 0.05);
    EXPECT_LT ((double) script.get ("high"), 1.0);
    EXPECT_GT ((double) script.get ("high"), 0.95);

    // The upper limit of randInt is exclusive: 300 draws from (-1, 2) collect -1, 0 and 1 but not
    // 2.
    expectResults ({ { "r = []; for (i = 0; i < 300; i++) r.pushIfNotAlreadyThere (Math.randInt (-1, 2)); r.sort();", "[-1, 0, 1]" } });
}

// A stack made for 4 takes three elements, so put (4) is refused at size 3. The compare function
// also decides what counts as the same element: once order ('key') is set, an o with another gain
// still matches key 1, and set overwrites that element instead of adding one. clearQuick resets
// only the size, so s[0].key still reads 5, while clear also wipes the data to 0.
TEST (FixedLayout, AStackInsertsRemovesSortsAndSurvivesItsText)
{
    // The script after the table is the common setup: it makes the factory f, the stack s and the
    // one object o that put reuses for every insert, which works because insert stores a copy.
    // order makes a new s, so it must come before the first put. Sorting changes the order in
    // which elements are listed but not where they lie: copy still reads [3, 1, 2, 0], with the
    // unused fourth slot last, while keys() gives [1, 2, 3].
    expectResults (
        { { "r = [put (3), put (3), put (1), put (2), put (4), s.size(), s.set (o), keys()];",
            "[true, false, true, true, false, 3, undefined, [3, 1, 2]]" },
          { "put (3); put (1); put (2); r = [s.removeElement (3), s.removeElement (0), s.remove (o), s.contains (o), keys()];",
            "[false, true, true, false, [1]]" },
          { "order ('key'); put (3); put (1); o.gain = 9; r = [s.set (o), s[1].gain, s.size()];", "[undefined, 9.0, 2]" },
          { "order ('key'); put (3); put (1); put (2); s.sort();"
            "var other = f.createArray (4); r = [other.fromBase64 (s.toBase64()), f.createArray (3).fromBase64 (s.toBase64()), keys()];"
            "var copied = []; other.copy ('key', copied); r.push (copied);",
            "[true, false, [1, 2, 3], [3, 1, 2, 0]]" },
          // The text is the memory as it lies: a sorted stack reads back into its own order.
          { "order ('key'); put (3); put (1); put (2); var text = s.toBase64(); s.sort(); r = [s.toBase64() == text, s.fromBase64 (text), keys()];",
            "[true, true, [1, 2, 3]]" },
          { "order (function (a, b) { return b.key - a.key; }); put (1); put (3); put (2); s.sort(); r = keys();", "[3, 2, 1]" },
          // A later compare function reaches the stacks made before it.
          { "order (function (a, b) { return b.key - a.key; }); f.setCompareFunction ('key'); put (1); put (3); put (2); s.sort();"
            "r = keys();",
            "[1, 2, 3]" },
          { "order ('key'); put (1); put (3); f.setCompareFunction (function (a, b) { return b.key - a.key; }); put (2); s.sort();"
            "r = keys(); f.setCompareFunction (0); s.sort(); r.push (keys()[0]);",
            "[1, 2, 3, 3]" },
          { "order ('gain,key'); o.gain = 2; put (1); o.gain = 1; put (3); put (2); s.sort(); r = keys();", "[2, 3, 1]" },
          { "put (5); s.clearQuick(); r = [s.isEmpty(), s[0].key]; s.clear(); r.push (s[0].key);", "[true, 5, 0]" },
          { "put (3); s.clearQuick(); r = [s.set (7), s.set ({ key: 4 }), s.insert (7), s.size(), keys()];",
            "[undefined, undefined, false, 2, [3, 0]]" },
          { "o.pair[1] = 5; o.pair[2] = 6; o.pair = 7; r = JSON.stringify (o).parseAsJSON();",
            R"({"key": 0, "gain": 0.5, "pair": [1, 5]})" },
          { "var a = f.createArray (2), b = Buffer.create (2); o.gain = 3; a.fill (o); a.copy ('gain', b); f = 0; r = [b[1], a.indexOf "
            "(o)];",
            "[3.0, 0]" },
          { "var small = Fix.factory ({ key: 1 }).create(); s[0] = small; r = [s.insert (small), s.set (small), s[0].key];",
            "[false, undefined, 0]" },
          { "var none = f.createStack (0); r = [none.insert (o), none.set (o), none.size(), f.createArray (-1), Fix.factory ({ a: [] }).create(),"
            "Fix.factory ({ a: 'text' }).create(), Fix.factory (1).create()];",
            "[false, undefined, 0, undefined, undefined, undefined, undefined]" },
          { "r = o.nothing;", "can't find property nothing" } },
        "var f = Fix.factory ({ key: 0, gain: 0.5, pair: [1, 2] }); var s = f.createStack (4); const var o = f.create();"
        "function order (compare) { f.setCompareFunction (compare); s = f.createStack (4); }"
        "function put (key) { o.key = key; return s.insert (o); }"
        "function keys() { var all = []; for (e in s) all.push (e.key); return all; }");
}

// Casting a double that is out of range, or NaN, to an integer is undefined behaviour in C++, so
// the helpers must hold the value in range before they convert it.
TEST (ApiHelpers, WholeNumbersFromAnyScriptNumber)
{
    using ApiHelpers::toSafeInt;
    constexpr auto highest = std::numeric_limits<int>::max(), lowest = std::numeric_limits<int>::min();
    const auto nan = std::numeric_limits<double>::quiet_NaN(), infinity = std::numeric_limits<double>::infinity();

    // Each case gives the input, the int result and the 64-bit result. 2147483648.0 shows the
    // difference: it is held at the highest int but fits 64 bits exactly. Fractions are cut
    // towards zero (-7.9 gives -7), and a text is read as a number first.
    const std::tuple<juce::var, int, juce::int64> cases[] { { nan, 0, 0 },
                                                            { infinity, highest, std::numeric_limits<juce::int64>::max() },
                                                            { -infinity, lowest, std::numeric_limits<juce::int64>::min() },
                                                            { 1e300, highest, std::numeric_limits<juce::int64>::max() },
                                                            { -1e300, lowest, std::numeric_limits<juce::int64>::min() },
                                                            { 2147483648.0, highest, 2147483648 },
                                                            { -2147483649.0, lowest, -2147483649 },
                                                            { juce::var ((juce::int64) 1 << 40), highest, (juce::int64) 1 << 40 },
                                                            { -7.9, -7, -7 },
                                                            { 12, 12, 12 },
                                                            { true, 1, 1 },
                                                            { "42.5", 42, 42 },
                                                            { juce::var(), 0, 0 } };

    for (const auto& [value, asInt, asInt64] : cases)
    {
        EXPECT_EQ (toSafeInt (value), asInt) << value.toString();
        EXPECT_EQ (toSafeInt<juce::int64> (value), asInt64) << value.toString();
    }

    // The limits follow the target type, so a narrow one saturates and does not wrap: 300 would
    // wrap to 44.
    EXPECT_EQ (toSafeInt<juce::uint8> (-3.0), 0);
    EXPECT_EQ (toSafeInt<juce::uint8> (300), 255);
    EXPECT_EQ (ApiHelpers::roundToSafeInt (nan), 0);
    EXPECT_EQ (ApiHelpers::roundToSafeInt (-1e300), lowest);
    // Unlike toSafeInt, which would cut 2.6 to 2, this one goes to the nearest whole number.
    EXPECT_EQ (ApiHelpers::roundToSafeInt (2.6), 3);

    TestScript script;
    // Infinity is treated differently here than by toSafeInt, which takes it to the highest value.
    EXPECT_EQ (ApiHelpers::getIntRectangleFromVar (script.get ("[Math.sqrt (-1), Math.pow (10, 400), 1e300, -1e300]")),
               juce::Rectangle (0, 0, highest, lowest))
        << "an infinite element is 0, a huge finite one is held at the end of the range";
}

TEST (ApiHelpers, PointsAndTheGlobalObjects)
{
    // Both coordinates are exact in binary, so no stray digits can appear when the floats are
    // printed.
    EXPECT_EQ (juce::JSON::toString (ApiHelpers::pointToScriptArray ({ 0.5f, -2.25f }), true), "[0.5, -2.25]");
    // The names are joined before comparing, so their order is checked as well.
    EXPECT_EQ (ApiHelpers::globalObjectNames().joinIntoString (" "),
               "Engine Console Content Colours Sampler Synth Math Settings Server FileSystem Message Date");
}

TEST (ApiHelpers, ReadScriptForms)
{
    using namespace ApiHelpers;
    using dispatch::DispatchType;

    TestScript script;
    auto result = juce::Result::ok();
    // Reading the error also resets result to ok, so a message from one call cannot satisfy the
    // check of a later one. The lambda returns the message by value, since the Result it comes
    // from is a temporary.
    const auto lastError = [&] { return std::exchange (result, juce::Result::ok()).getErrorMessage(); };

    EXPECT_EQ (getIntRectangleFromVar (script.get ("[10, 20, 30.7, 40]")), juce::Rectangle (10, 20, 30, 40));
    // An element that is infinite or not a number becomes 0, and the rest of the rectangle is
    // kept.
    EXPECT_EQ (getRectangleFromVar (script.get ("[1.5, 1 / 0, 'abc', 4]")), juce::Rectangle (1.5f, 0.0f, 0.0f, 4.0f));
    getRectangleFromVar (script.get ("[1]"), &result);
    EXPECT_EQ (lastError(), "Rectangle array needs 4 elements");
    getPointFromVar (5, &result);
    EXPECT_EQ (lastError(), "Point is not an array");

    // In JUCE's flags, 18 is right (2) plus bottom (16). The unknown name in the next check falls
    // back to 36, centred both ways (4 + 32), and also reports an error.
    EXPECT_EQ (getJustificationFromName ("bottomRight").getFlags(), 18);
    EXPECT_EQ (getJustificationFromName ("Centred", &result).getFlags(), 36);
    EXPECT_EQ (lastError(), "Justification not found: Centred");

    // The object form and the text form must lead to the same key press, as 65 is the code of A.
    EXPECT_EQ (keyPressFromVar (script.get ("{ keyCode: 65, ctrl: true }")), keyPressFromVar ("ctrl + A"));
    keyPressFromVar ("", &result);
    EXPECT_EQ (lastError(), "not a valid key press");
    EXPECT_EQ (keyPressFromVar (script.get ("{ keyCode: 66.9, shift: true }")), juce::KeyPress (66, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ (keyPressFromVar (script.get ("{ keyCode: 1e20 }")).getKeyCode(), std::numeric_limits<int>::max())
        << "a code beyond the range is held at its end, and not cast";
    // A missing key code is reported as an error, yet the returned key press still carries the
    // character.
    EXPECT_EQ (keyPressFromVar (script.get ("{ character: 'x' }"), &result), juce::KeyPress (0, 0, 'x'));
    EXPECT_EQ (lastError(), "not a valid key code");

    // An unknown end cap name falls back to JUCE's default cap, which the expected stroke gets by
    // leaving that argument out.
    EXPECT_EQ (strokeFromScriptValue (script.get ("{ JointStyle: 'curved', EndCapStyle: 'odd', Thickness: 2 }")),
               juce::PathStrokeType (2.0f, juce::PathStrokeType::curved));

    // Each type must survive the way to a script value and back.
    for (const auto type : { DispatchType::none, DispatchType::sync, DispatchType::async, DispatchType::asyncHiPriority })
        EXPECT_EQ (getDispatchTypeFromVar (getVarFromDispatchType (type), true), type);

    EXPECT_EQ (getDispatchTypeFromVar (false, false), DispatchType::async);
}
} // namespace vexa::test
