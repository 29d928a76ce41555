/*
 * Runs short script sources through the engine and compares what they leave behind, or the error
 * message, with an expected text. Most tests pass tables of code and expectation to expectValues,
 * which takes expressions, or to expectResults, whose rows are statements that leave their answer
 * in r. The others drive a TestScript themselves: run() gives the error text, empty on success,
 * and show() then evaluates an expression against the state that run() left. Parse errors and
 * runtime errors come back as the same kind of text, so one comparison covers both. Many
 * expectations differ from ordinary JavaScript on purpose of the comparison: they pin the language
 * as scripts see it.
 */
#include "scripting/language/parser/ScriptParser.h"
#include "scripting/language/support/ScriptCases.h"
#include "support/TemporaryFolder.h"

namespace vexa::test
{
// The loop calls Sums.weighted above the namespace that defines it, so inline functions have to be
// ready before the first statement runs. The namespace body itself runs in its place after the
// loop, which is why callsSoFar already sees the three calls although reg calls is declared below
// it.
TEST (Language, AProgramUsesEveryKindOfDeclaration)
{
    TestScript script;
    // The key is the resolved name. The script asks for {DEVICE}/Scale.js, so the include succeeds
    // only if the placeholder turns into Desktop here.
    script.externalScripts["Desktop/Scale.js"] = "const var SCALE = 10; inline function scaled (x) { return x * SCALE; }";

    EXPECT_EQ (script.run (R"(
        include ("{DEVICE}/Scale.js");
        reg total = 0;

        for (n in [1, 2, 3])
            total += Sums.weighted (n);

        namespace Sums
        {
            const var callsSoFar = calls;
            reg calls;

            inline function weighted (n)
            {
                local weight;
                Sums.calls++;

                switch (n)
                {
                    case 1: case 2: weight = 1; break;
                    default: weight = 100;
                }

                return scaled (n) * weight;
            }
        }

        inline function makeAdder (amount) { return function [amount] (x) { return x + amount; }; }
        const var addTotal = makeAdder (total);
    )"),
               "");

    // For n = 1, 2, 3 the loop adds 10 * 1, 20 * 1 and 30 * 100, which makes 3030. The counter
    // starts out undefined, and the first ++ takes it to 1. addTotal captured 3030 as its amount,
    // so adding 1 gives 3031.
    EXPECT_EQ (script.show ("[total, Sums.callsSoFar, addTotal (1)]"), "[3030, 3, 3031]");
}

TEST (Language, Literals)
{
    expectValues ({ { "[017, 0x1F, 0xFFFFFFFFFFFFFFFF, .5, 1e3, 1., 0]", "[15, 31, -1, 0.5, 1000.0, 1.0, 0]" },
                    { "[true, false, null, undefined]", "[1, 0, null, undefined]" },
                    { R"('it\'s\t\u00e9' + "\q")", R"("it's\t\u00e9q")" },
                    { "{ key: 1, 'other key': 2, key: [], '': 4, }", R"({"key": [], "other key": 2, "": 4})" },
                    { "1 /* a */ + // b\n 2", "3" },
                    { "019", "Decimal digit in octal constant" },
                    { "'open", "Unexpected EOF in string constant" },
                    { "'open\\", "Unexpected EOF in string constant" },
                    { "'\\u12'", "Syntax error in unicode escape sequence" },
                    { "1 /*/", "Unterminated '/*' comment" },
                    { "$", "Unexpected character '$' in source" },
                    { "{ 1: 2 }", "Found literal when expecting identifier" } });
}

// The rows pin precedence where it surprises. && and || share one level and go from left to right,
// so 1 || 0 && 0 is (1 || 0) && 0, which is false. Comparison binds tighter than shift and bitwise
// operators: 1 << 2 == 4 is 1 << 0, which is 1, and 6 & 3 == 3 is 6 & 1, which is 0. && and ||
// yield a truth value rather than an operand, and skip the right side once the left decides, so
// the unknown function nothing() raises no error.
TEST (Language, Operators)
{
    // The % operator rounds a fractional operand: 5.6 becomes 6, so 5.6 % 2 is 0, where cutting to
    // 5 would give 1. Dividing by zero gives positive infinity whatever the sign of the left side,
    // even for 0 / 0. The lowest integer % -1 has to give 0 although the matching C++ operation
    // overflows, and 64-bit addition has to wrap around. A number compared with a text is compared
    // as text, so '10' < 9 holds. Arrays are equal by content, whereas two separate empty objects
    // are not.
    expectValues (
        { { "[1 + 2 * 3, 1 + 2.0, 7 / 2, 7 % -4, 5.6 % 2, 2 - 3 - 4]", "[7, 3.0, 3.5, 3, 0, -5]" },
          { "[1 || 0 && 0, 1 < 2 == 1, 1 << 2 == 4, 6 & 3 == 3, 2 + 1 << 1 + 1]", "[false, true, 1, 0, 12]" },
          { "[-1 >>> 0, -8 >> 1, 1 << 33, 5 ^ 1, 4 | 1]", "[-1, -4, 2, 4, 5]" },
          { "[-7 / 0 > 1e308, 0 / 0 > 1e308, 5 % 0 > 1e308]", "[true, true, true]" },
          { "[0x8000000000000000 % -1, -2147483648.0 % -1, 0x7fffffffffffffff + 1 < 0]", "[0, 0, true]" },
          { "[-5 % 2, -4 % 2, 5 % 4, -9 % 8, 0x8000000000000000 % 4, -0x7fffffffffffffff % 2, 7 % 1, 6 % 3]", "[-1, 0, 1, -1, 0, -1, 0, 0]" },
          { "['a' + 1, true + 'x', undefined + 'x', null + 'x']", R"(["a1", "1x", "undefinedx", "x"])" },
          { "[undefined == 0, '5' == 5, '10' < 9, [1, [2]] == [1, [2]], {} == {}, [1] != [2]]", "[true, true, true, true, false, true]" },
          { "[1 === 1, 1 === 1.0, [1].length === 1, 'a' !== 'a']", "[true, false, false, false]" },
          { "[2 && 3, 0 || 0, !0, 0 && nothing(), 1 || nothing(), 0 ? 1 : 2]", "[true, false, true, false, true, 2]" },
          { "[typeof 1, typeof 'a', typeof [], typeof null, typeof x, typeof trace, typeof function () {}]",
            R"(["number", "string", "object", "void", "undefined", "function", "function"])" },
          { "[isDefined (x), isDefined (null), isDefined (0)]", "[false, false, true]" },
          { "1.5 | 2", "'|' is not allowed on the Double type" },
          { "'a' - 'b'", "'-' is not allowed on the String type" },
          { "[1] * 2", "'*' is not allowed on the Array type" },
          { "2 + Buffer.create (1)", "'+' is not allowed on the Object type" } });
}

// Arithmetic on numbers is worked out without values in between; wherever an operand or a result turns out to be
// something else, the rest goes as it always did.
TEST (Language, OperatorsGiveTheSameWhereAnOperandIsNoNumber)
{
    // The rows mix kinds of value at each place where a numeric shortcut could go wrong. A right
    // operand is read after the left one has run: in (f() + 0) < x the call first sets x to 'b',
    // and 1 < 'b' holds as text, whereas the earlier x = 1 would give false. A variable read above
    // its own var finds the outer one, so before is 10 + 1 = 11, while outer then becomes 2 * 3 =
    // 6. In the loop that turns k into 'x', k++ makes it 'x1', and the text comparison with 3 ends
    // the loop.
    expectResults (
        { { "reg a = 1; reg b = 'x'; r = [a + b + 1, (a + 1) + b, a * 2 + b, b + a * 2, a + (b + 1), (a < 2) + b];",
            R"(["1x1", "2x", "2x", "x2", "1x1", "1x"])" },
          { "reg i = 2; reg d = 0.5; reg n = 0x7fffffffffffffff; r = [i * 3, i * d, i / 4, 7 % i, 5.5 % i, (i + 1) % 2 == 1, n + i < 0];",
            "[6, 1.0, 0.5, 1, 0, true, true]" },
          { "reg s = 0; reg k; for (k = 0; k < 4; k++) { if (k == 2) s = 'a'; s += k * 1; } r = s;", R"("a23")" },
          { "reg t = 'a'; reg k; for (k = 0; t != 'aaa'; k++) t += 'a'; r = [k, t];", R"([2, "aaa"])" },
          { "reg v = [1]; reg w = 0; w = v + 0;", "'+' is not allowed on the Array type" },
          { "reg d = 1.5; if ((d | 1) == 1) r = 1;", "'|' is not allowed on the Double type" },
          { "reg s = 'ab'; reg k = 0; if (s + 1 == 'ab1') k = 1; while (s - 1 < 2) k++;", "'-' is not allowed on the String type" },
          { "reg x = 1; inline function f() { x = 'b'; return 1; } r = [0, 0]; if ((f() + 0) < x) r[0] = 1; x = 2; if (f() * 1 == x) r[1] = 1;",
            "[1, 0]" },
          { "function f() { var x = 1; var y; var s = 0; for (y = 0; y < 5; y++) if (y % 2 == 0) s += x * 0.5 + y; else s -= 1;"
            "return s; } r = f();",
            "5.5" },
          { "var outer = 10; function g() { var before = outer + 1; var outer = 2; outer *= outer + 1; return [before, outer];"
            "} r = g();",
            "[11, 6]" },
          { "function h() { var s = 'a'; var n = 1; s += n + 1; n = s + n; var m = 2; m = m * 2 + 1; m -= 'x'; return [s, n, m]; }"
            "r = h();",
            "'-' is not allowed on the String type" },
          { "function h() { var s = 'a'; var n = 1; s += n + 1; n = s + n; var m = 2; m = m * 2 + 1; return [s, n, m]; } r = h();",
            R"(["a2", "a21", 5])" },
          { "reg k; r = []; for (k = 0; k < 3; k++) { r.push (k); if (k == 1) k = 'x'; } r.push (k);", R"([0, 1, "x1"])" },
          { "function g() { for (t = 0; c < 3; c += 1) { var c = t; t = c + 1; } return [t, c]; } r = g();", "[3, 3]" },
          { "var c = 10; function g() { for (t = 0; c < 3; c += 1) { var c = t; t = c + 1; } return [t, c]; } r = g();", "[0, 10]" },
          { "var q = 1; function named() { var t = [q]; q += q * 2; q = q + 0.5; return [t, q]; } r = named();", "[[1], 3.5]" } });
}

TEST (Language, BuffersAreChangedInPlace)
{
    // Operators on a buffer write into the left buffer even as bare statements: filling with 2,
    // adding 1, squaring and subtracting 4 leaves 5 in each sample. A copy needs a source at least
    // as long as its destination, so a << b takes the first two samples of b, while b << a fails.
    // Arithmetic between two buffers needs equal sizes. Assigning to the loop variable writes the
    // sample, and storing an infinite value leaves 0.
    expectResults ({ { "a << 2; a + 1; a * a; a - 4; r = [a[0], a[1], a.length];", "[5.0, 5.0, 2]" },
                     { "b[1] = 3; b[2] = 4; a << b; r = a[1];", "3.0" },
                     { "7 >> a; a >> b; r = [b[1], b[2]];", "[7.0, 0.0]" },
                     { "for (s in a) s = 0.5; r = 0; for (s in a) r += s;", "1.0" },
                     { "a[0] = 1 / 0; r = a[0];", "0.0" },
                     { "a + b;", "Buffer size mismatch: 3 vs. 2" },
                     { "b << a;", "second buffer too small: 3" },
                     { "b >> a;", "destination buffer too small: 3" },
                     { "r = a[-1];", "Buffer (size: 2), Max: 0.000, RMS: 0.000 Error: Invalid get sample index: -1" } },
                   "const var a = Buffer.create (2); const var b = Buffer.create (3);");
}

TEST (Language, ADocumentationCommentBelongsToTheFunctionRightBehindIt)
{
    TestScript script;
    ASSERT_EQ (script.run ("/**  Sets the gain.\n */ var f = function () {};\n"
                           "/** Lost. */ /* plain */ var g = function () {};\n"
                           "/* plain /** marked */ var h = function () { /** inside */ };"),
               "");

    for (const auto& [name, expected] : { std::pair ("f", "Sets the gain."), std::pair ("g", ""), std::pair ("h", "marked") })
    {
        auto* function = dynamic_cast<script::FunctionObject*> (script.get (name).getObject());
        // Ends the test before the pointer is used, since the cast gives null when the variable
        // holds some other kind of object.
        ASSERT_NE (function, nullptr) << name;
        EXPECT_EQ (function->getCallableDescription(), expected) << name;
    }
}

// Order of evaluation is fixed here. In a[f()] += 1 the index expression runs twice, once for the
// read and once for the write, so n ends at 2. In a[a = 0] the array is fetched before the index
// replaces the variable, so the answer is still 5. Arguments of Console.print are not evaluated at
// all in this setup, which leaves n at 0.
TEST (Language, VariablesAndMembers)
{
    // Writing past the end fills the gap with undefined, a write to a negative index is dropped,
    // and a read past the end gives null: r[2] = 1 on an empty array followed by r[0] = r[10]
    // shows [null, undefined, 1]. clone() copies nested arrays as well, so a later push to the
    // original does not show. A method found through prototype still gets the object it was called
    // on as this. Inside a namespace, a qualified name that the namespace lacks, like N.g, falls
    // back to the outer one, and root.k reaches past a name that the namespace hides.
    expectResults ({ { "const var a = 1, b = 2; b = 3; r = [a, b];", "[1, 3]" },
                     { "reg x = 5; r = [x++, x, --x, x <<= 2];", "[5, 6, 5, 20]" },
                     { "reg n = 0x7fffffffffffffff, d = 0.5, s = 'a', b = true, t = 0; n++; d++; s += 1; b -= 3; t = n; r = [t < 0, d, s, b];",
                       R"([true, 1.5, "a1", -2])" },
                     { "global g = 2; g += 1; r = Globals.g;", "3" },
                     { "r = []; r[2] = 1; r[-1] = 2; r[0] = r[10];", "[null, undefined, 1]" },
                     { "r = { a: 1 }; r.b = r['a']; r['c' + 1] = r.missing;", R"({"a": 1, "b": 1, "c1": null})" },
                     { "var n = 0; function f() { return n++ * 0; } var a = [1]; a[f()] += 1; r = [n, a];", "[2, [2]]" },
                     { "reg a = [5]; r = a[a = 0];", "5" },
                     { "var a = [], o = { p: [], q: 0.0 }; o.p = a; a.push (1); o.q = 1e-20; r = [o.p, o.q > 0];", "[[1], true]" },
                     { "var base = { f: function () { return this.x; } }; var o = { prototype: base, x: 4 }; r = o.f();", "4" },
                     { "var o = { a: [1] }; r = o.clone(); o.a.push (2);", R"({"a": [1]})" },
                     { "exec ('var made = 4;'); function f() { return eval ('1'); } r = [eval ('made + 1'), f()];", "[5, undefined]" },
                     { "var n = 0; Console.print (n++); r = [n, 'Console', Console.x + 1];", R"([0, "Console", undefined])" },
                     { "x = 1;", "Unqualified assignments are not supported anymore. Use `var` or `const var` or `reg` for definitions" },
                     { "const var c = 1; c = 2;", "Can't assign to this expression!" },
                     { "1 = 2;", "Cannot assign to this expression!" },
                     { "r = { a: 1 }; r.a();", "This expression is not a function!" },
                     { "r = {}; r.b();", "Unknown function 'b'" },
                     { "var a = {}, b = { prototype: a }; a.prototype = b; r = b.f();", "Unknown function 'f'" },
                     { "const var g = 2; namespace N { const var k = 1; inline function f() { return [N.k, N.g]; } } r = N.f();", "[1, 2]" },
                     { "const var k = 1; namespace N { const var k = 2; inline function f() { return [root.k, k]; } } r = N.f();", "[1, 2]" },
                     { "reg : int x = 1; inline function : int f (a : int, b : double) { return a + b; } r = [x, f (x, 2)];", "[1, 3]" } });
}

// Loops over an object read the key but write the value: k = k + '!' turns the member a into "a!".
// When two nested loops use the same iterator name, the outer one wins, hence [1, 1, 2, 2]. The
// iterator stays visible inside a function called from the loop body, as in the map row, which
// gives 10 + 1 and 10 + 2.
TEST (Language, ControlFlow)
{
    // A matched case does not fall into the next case, but without a break the default still runs,
    // so the result is [1, "d"]. Case values are worked out once and kept: three passes through
    // the same switch call f() a single time. Where several labels share one body, the last one is
    // evaluated first, which gives the order 3, 1, 2. The recursive walk has to get its own
    // iterator back after each inner call; the numbers 1 to 6 then sum to 21.
    expectResults (
        { { "r = []; for (i = 0; i < 9; i++) { if (i == 1) continue; if (i == 3) break; r.push (i); }", "[0, 2]" },
          { "r = 0; do { r++; continue; } while (false); while (r < 3) r++;", "3" },
          { "r = 0; function f() { return ++r; } { .dump (f()) .dump (f(), f()) r++; } if (r == 1) .dump (f()); r *= 10;", "20" },
          { "r = { a: 1, b: 2 }; for (k in r) k = k + '!';", R"({"a": "a!", "b": "b!"})" },
          { "r = []; for (x in [1, 2]) for (x in [7, 8]) r.push (x);", "[1, 1, 2, 2]" },
          { "for (x in [10]) r = [1, 2].map (function (y) { return x + y; });", "[11, 12]" },
          { "r = []; switch (1) { case 1: r.push (1); case 2: r.push (2); default: r.push ('d'); }", R"([1, "d"])" },
          { "r = 0; function f() { return ++r; } for (i = 0; i < 3; i++) switch (i) { case f(): break; }", "1" },
          { "r = []; function f (x) { r.push (x); return x; } switch (9) { case f (1): case f (2): case f (3): r.push ('b'); }",
            "[3, 1, 2]" },
          { "function walk (a) { var s = 0; for (x in a) { s += typeof x == 'object' ? walk (x) : x; s += 0 * isDefined (x); }"
            "return s; } r = walk ([1, [2, [3, 4], 5], 6]);",
            "21" },
          { "var a = [1, 2]; for (x in a) { a.pop(); r = x; }", "Loop iterator index invalid. Do not change the array in a for...in loop" },
          { "for (x in 5) r = 1;", "no iterable type" },
          // An "in" outside a loop's head names no iterator.
          { "var t = z in [1]; for (y in [5, 6]) r = y;", "6" } });
}

// Plain functions look names up through their callers, so inner() sees the v of outer(). Loop
// variables belong to the function that runs the loop: j is 2 inside f and undefined outside.
TEST (Language, Functions)
{
    // Missing arguments are undefined and extra ones are ignored. Arguments beyond a fixed count
    // are not even evaluated: of the two n++ that end the long list one runs, so n is 1. An inline
    // function without a return gives null when called directly but undefined when called through
    // a variable. Nested inline calls need separate parameters and locals: f (1) is 1 + 2 = 3, and
    // f (3) is 3 + 4 = 7. A captured value is the one at creation, so the later x = 2 does not
    // show.
    expectResults (
        { { "function f (a, b) { return b; } function g() {} r = [f (1), f (1, 2, 3), g()];", "[undefined, 2, null]" },
          { "function inner() { return v; } function outer() { var v = 7; return inner(); } r = outer();", "7" },
          { "var i = 9; function f() { for (j = 0; j < 2; j++) {} return j; } r = [f(), j];", "[2, undefined]" },
          { "inline function f (x) { local y = x + 1; return x + y; } r = f (f (1));", "7" },
          { "inline function fib (n) { local a = n; if (n > 1) a = fib (n - 1) + fib (n - 2); return a; } r = fib (10);", "55" },
          { "inline function f (a, b, c, d, e, g, h, i, j) { for (k = 0; k < 2; k++) {} return a + j + k; }"
            "var o = { m: f }; r = [f (1, 2, 3, 4, 5, 6, 7, 8, 9), o.m (1, 2, 3, 4, 5, 6, 7, 8, 9)];",
            "[12, 12]" },
          { "inline function f() {} var g = f; r = [f(), g()];", "[null, undefined]" },
          { "inline function f (x) { return x + 1; } var o = { g: f }; var c = o.clone(); r = [c.g (1), f.clone() (2)];",
            "[2, 3]" },
          { "var x = 1; var f = function [x] () { return x; }; x = 2; r = f();", "1" },
          { "var n = 0; function f() {} f (0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, n++, n++); r = n;", "1" },
          { "function f (a) { return a; } // returns a\n r = [JSON.stringify (f), JSON.stringify ({ g: f, h: 1 }).indexOf ('//'), f.clone() (3)];",
            R"(["function f (a) { return a; }", -1, 3])" } });
}

TEST (Language, PlainFunctionsFindTheirVariablesWhereverTheyRunFrom)
{
    // read() meets q in scopes of different layout, since b() declares z first, so a position
    // found in one call must not be taken for granted in the next. A plain call gets its caller's
    // scope as this, which lets set() change v to 7. Evaluating the same function expression again
    // renews the captures of the function already handed out: after make (2), f (1) gives 21
    // instead of 11. A compound assignment reads its left side first, so x += g() is 1 + 5 even
    // though g() sets x to 10, and y must survive grow() adding twenty names to the scope.
    expectResults (
        { { "function fib (n) { if (n < 2) return n; return fib (n - 1) + fib (n - 2); } r = fib (15);", "610" },
          { "function inner() { return [depth, typeof inside]; } function middle() { var inside = 1; return inner(); }"
            "function outer() { var depth = 2; return middle(); } r = [outer(), inner()];",
            R"([[2, "number"], [undefined, "undefined"]])" },
          { "function g() { var a = x; var x = 2; x++; return [a, x]; } function h() { var x = 1; return g(); } r = [h(), h(), x];",
            "[[1, 3], [1, 3], undefined]" },
          { "function read() { return q; } function a() { var q = 1; return read(); } function b() { var z; var q = 'b'; return read(); }"
            "var q = 0.5; r = [a(), b(), a(), read()];",
            R"([1, "b", 1, 0.5])" },
          { "function f() { var s = 'a'; s++; var b = true; b++; var d = 1.5; d += 1; var n = 0x7fffffffffffffff; n++; return [s, b, d, n < 0]; }"
            "r = f();",
            R"(["a1", 2, 2.5, true])" },
          { "function get() { return this.v; } function set() { this.v = 7; } function g() { var v = 5; var before = get(); set();"
            "return [before, v]; } r = g();",
            "[5, 7]" },
          { "var made = []; function make (k) { var n = k * 10; return function [n] (x) { return n + x; }; }"
            "function use() { var f = make (1); var first = f (1); make (2); return [first, f (1)]; } r = use();",
            "[11, 21]" },
          { "var table = [1, 2]; function sum() { var t = table; var s = 0; for (i = 0; i < t.length; i++) s += t[i]; t[5] = s; return s; }"
            "r = [sum(), table.length, sum()];",
            "[3, 6, 6]" },
          { "function g() { x = 10; return 5; } function grow() { for (k = 0; k < 20; k++) this['p' + k] = k; return 1; }"
            "function f() { var x = 1; x += g(); var y = 1; y += grow(); return [x, y, p19]; } r = f();",
            "[6, 2, 19]" },
          { "function count() { var n = 0; for (x in [4, 5]) n += x; var o = { a: 1 }; o.a += n; return o.a; } r = count();", "10" },
          { "function f() { return undefinedName++; } r = f();", "Unqualified assignments are not supported anymore. Use `var` or `const var` or "
                                                                "`reg` for definitions" } });
}

// None of these functions calls anything, so that they keep their variables out of a scope object.
TEST (Language, FunctionsThatCallNothingSeeTheSameVariables)
{
    // Of two parameters with the same name the last one counts, even when its argument is missing:
    // f (1, 2, 3) works with a = 3 and gives (3 + 2) * 2 = 10, while f (1) has a undefined. An
    // assignment above a function's own var goes to the caller's variable, so g() leaves h's x at
    // 5 and returns its own 1 + 2. These rows must agree with functions that do keep a scope
    // object. The last one checks that an error raised two calls down reaches the top unchanged.
    expectResults (
        { { "function f (a, b, a) { var s = a + b; var s = s * 2; return [s, b]; } r = [f (1, 2, 3), f (1), f()];",
            "[[10, 2], [0, undefined], [0, undefined]]" },
          { "function g() { x = 5; var x = 1; x += 2; return x; } function h() { var x = 0; var got = g(); return [got, x]; } r = h();",
            "[3, 5]" },
          { "var late = 0; function g() { var before = late; var late = 1; late++; return [before, late]; } r = [g(), g(), late];",
            "[[0, 2], [0, 2], 0]" },
          { "var o = { v: 1 }; function self() { return this; } function m() { return this.v; } o.f = m; r = [typeof self(), o.f()];",
            R"(["object", 1])" },
          { "function loop() { var n = 0; var t = []; for (i = 0; i < 4; i++) { if (i % 2 == 0) continue; t[i] = i; n += i; }"
            "var w = 0; while (n > 0) { n--; w++; } return [t.length, w, i]; } r = loop();",
            "[4, 4, 4]" },
          { "function keep() { var a = [1]; var o = { a: a }; a.push (2); return o; } r = keep();", R"({"a": [1, 2]})" },
          { "function mix() { var x = 1; x += (x = 5); var t = [1, 2]; t[0] += t.length; var o = { a: [3] }; o.a[0]++; var u; u++;"
            "var s = 'a'; s += 1; var d = 0.5; d *= 3; var f = false; f++; return [x, t, o.a, u, s, d, f]; } r = mix();",
            R"([6, [3, 2], [4], 1, "a1", 1.5, 1])" },
          { "function chain() { var a = []; for (k = 0; k < 100; k++) a = [a]; return 1; } r = chain() + chain();", "2" },
          { "function bad() { var m = 1;\n  return m + missing++; } function mid() { return bad(); } function top() { return mid(); }"
            "r = top();",
            "Unqualified assignments are not supported anymore. Use `var` or `const var` or `reg` for definitions" } });
}

// The interpreter reads an array or an object where it is kept, by a way of its own for each kind of place; each case must
// give the same in every one.
TEST (Language, ElementsAndPropertiesReadTheSameWhereverTheirHolderIsKept)
{
    const auto values = juce::String ("[1, 2.5, 'x', 0x7fffffffffffffff]"), object = juce::String ("{ x: 1, y: 'a' }");
    // The same body is placed behind const var, reg and var at the top level, and behind the
    // locals of plain and inline functions. Two entries differ just by Math.abs (0): that call
    // changes nothing in the result, but a function that calls something keeps its variables in a
    // scope object, so both ways of storing them are covered.
    const juce::String holders[] {
        "const var t = " + values + "; const var o = " + object + "; reg n = 0; function run() { BODY }",
        "reg t = " + values + "; reg o = " + object + "; reg n = 0; function run() { BODY }",
        "var t = " + values + "; var o = " + object + "; var n = 0; function run() { BODY }",
        "function run() { var t = " + values + "; var o = " + object + "; var n = 0; BODY }",
        "function run() { var t = " + values + "; var o = " + object + "; var n = 0; Math.abs (0); BODY }",
        "inline function run() { local t = " + values + "; local o = " + object + "; local n = 0; BODY }",
    };

    // An index is cut towards zero, so 1.7 reads element 1 and -0.5 reads element 0, while a huge
    // index reads null and drops a write. Storing an equal number of another kind still changes
    // the kind: o.y goes from 1 to 1.0. In the row that ends in 5.5, n runs through 3.5, 8.5, 4.5
    // and 5.5, and the missing t[9] counts as 0 in the final factor. Texts such as 'x' and 'a'
    // count as false in a condition, so only the length adds its 4.
    const ScriptCase cases[] {
        { "return [t[0], t[1], t[3], t[4], t[-1], t[1.7], t[-0.5], t['1'], t[true], t[1e10], t.length];",
          R"([1, 2.5, 9223372036854775807, null, null, 2.5, 1, 2.5, 2.5, null, 4])" },
        { "t[6] = 7; t[-1] = 9; t[0.9] = 0; t[1e10] = 1; return [t.length, t[4], t[6], t[0]];", "[7, undefined, 7, 0]" },
        { "t[0] = 'text'; t[1] = [3]; t[1][0] += 1; t[2] = 0.25; t[3]++; t[3] = true; return t;", R"(["text", [4], 0.25, 1])" },
        { "t[0] += t[1]; t[1] *= 2; t[2] += t[2]; return t;", R"([3.5, 5.0, "xx", 9223372036854775807])" },
        { "o.x += 2; o.y += 'b'; o.z = o.x * 0.5; o.w = [o.z]; o.x = 'now'; o.x += o.x; return [o, o.missing];",
          R"([{"x": "nownow", "y": "ab", "z": 1.5, "w": [1.5]}, null])" },
        { "o.x = 0.1 + 0.2; o.y = 1; o.y = 1.0; return [o.x == 0.3, o.y];", "[false, 1.0]" },
        { "o.length = 3; return [o.length, t.length, t[2].length, t[0].length, t[0].x, t[2][0], t.x, o[0]];",
          "[3, 4, 1, undefined, undefined, undefined, undefined, null]" },
        { "n = t[0] + t[1]; n += t[1] * 2; n -= t.length; n += o.x; n *= t[9] + 1;"
          "return [n, t[0] < t.length, o.x < t[1], t[2] + t[0], n + t[9]];",
          R"([5.5, true, true, "x1", 5.5])" },
        { "n = o.y + t[0]; o.a = n; n = 1; n += t[2]; o.b = n; n = t[2]; o.c = n; n = 0; if (t[2]) n = 1; if (t[9]) n += 2;"
          "if (t.length) n += 4; if (o.y) n += 8; return [o.a, o.b, o.c, n];",
          R"(["a1", "1x", "x", 4])" },
        { "t[0].x = 1; return t;", "Cannot assign to this expression!" },
    };

    for (const auto& holder : holders)
    {
        for (const auto& row : cases)
        {
            // A new script for each pairing keeps values changed by one row from reaching the
            // next.
            TestScript script;
            const auto error = script.run (holder.replace ("BODY", row.code));
            // An error from defining run() takes the place of the result, so a failure there shows
            // up as a readable mismatch along with the holder and the body.
            EXPECT_EQ ((error.isEmpty() ? script.show ("run()") : error).toStdString(), row.expected) << holder << "\n" << row.code;
        }
    }
}

TEST (Language, PropertiesOfObjectsOfEveryKind)
{
    // Functions, the Globals object and buffers accept new properties like plain objects do. An
    // object made by a Fix factory has the members of its template and no others, so a is (1 + 2)
    // * 2 = 6 while assigning b is an error.
    expectResults ({ { "var f = function () { return 1; }; f.p = 2; f.p += 1; r = [f.p, f()];", "[3, 1]" },
                     { "Globals.n = 1; Globals.n += 1; var g = Globals; g.n *= 5; r = Globals.n;", "10" },
                     { "const var b = Buffer.create (2); b.x = 1; r = [b.x, b.length];", "[1, 2]" },
                     { "const var F = Fix.factory ({ a: 1 }); var o = F.create(); o.a += 2; o.a = o.a * 2; r = o.a;", "6" },
                     { "const var F = Fix.factory ({ a: 1 }); var o = F.create(); o.b = 1;", "Can't find property b" } });
}

// A text that only its variable holds grows in place; none that shares it may see that.
TEST (Language, ATextBuiltPieceByPieceIsTheVariablesOwn)
{
    const juce::String holders[] {
        "reg s = 'a'; reg t; reg u; function run() { BODY }",
        "var s = 'a'; var t; var u; function run() { BODY }",
        "function run() { var s = 'a'; var t; var u; BODY }",
        "function run() { var s = 'a'; var t; var u; Math.abs (0); BODY }",
        "inline function run() { local s = 'a'; local t; local u; BODY }",
    };

    // Each row takes a copy of the text and then appends to the original. After t = s, growing s
    // must leave t as it was, and s += s must read the old text while writing the new one: two
    // doublings give "aaaa" for t, and a third gives s eight letters. The loop of 300 makes the
    // text long enough that repeated growth matters, and the copy t must not contain the 'y' added
    // afterwards. A variable that starts as a number or a truth value turns into text at the first
    // append.
    const ScriptCase cases[] {
        { "t = s; s += 'b'; u = [s]; s += 1; s += 0.5; s += u[0]; s += undefined; return [s, t, u];",
          R"(["ab10.5abundefined", "a", ["ab"]])" },
        { "s += s; s += s; t = s; s += s; return [s, t, s.length];", R"(["aaaaaaaa", "aaaa", 8])" },
        { "for (i = 0; i < 300; i++) s += 'x'; t = s; s += 'y'; return [s.length, t.length, s.indexOf ('y'), t.indexOf ('y')];",
          "[302, 301, 301, -1]" },
        { "s = 1; s += 'a'; t = true; t += 'a'; u = ''; u += 'b'; return [s, t, u];", R"(["1a", "1a", "b"])" },
    };

    for (const auto& holder : holders)
    {
        for (const auto& row : cases)
        {
            TestScript script;
            const auto error = script.run (holder.replace ("BODY", row.code));
            EXPECT_EQ ((error.isEmpty() ? script.show ("run()") : error).toStdString(), row.expected) << holder << "\n" << row.code;
        }
    }

    // The left text is read before the right side runs, so f() setting s to 'z' is lost and the
    // result is "ab". In the other rows the text is shared with a constant, a property or an array
    // element, and appending through s must leave those at "a".
    expectResults ({ { "var s = 'a'; function f() { s = 'z'; return 'b'; } s += f(); r = s;", R"("ab")" },
                     { "const var c = 'a'; var s = c; s += 'b'; r = [c, s];", R"(["a", "ab"])" },
                     { "var o = { s: 'a' }; var s = o.s; s += 'b'; r = [o.s, s];", R"(["a", "ab"])" },
                     { "var t = ['a']; var s = t[0]; s += 'b'; r = [t, s];", R"([["a"], "ab"])" } });
}

// A callee may change the array or the variable that holds it while an element of it is read or written.
TEST (Language, AnElementIsReadAndWrittenInTheArrayThatTheIndexLeaves)
{
    // For an element the array is fetched first and the index worked out second. Replacing t
    // inside f() therefore reads or writes the old array, which must stay alive until then, and
    // index 2 of [1, 2] gives null. Clearing the same array is seen, so t[1] = 9 fills the gap
    // below it. A property differs: o.x += f() adds 1 + 1 from the old object, but stores the 2 in
    // the object that o holds by then.
    expectResults ({ { "var t = [1, 2]; function f() { t = [5, 6, 7]; return 2; } r = [t[f()], t];", "[null, [5, 6, 7]]" },
                     { "var t = [1, 2]; function f() { t.clear(); return 1; } t[f()] = 9; r = t;", "[undefined, 9]" },
                     { "var t = [1, 2]; function f() { var old = t; t = [0]; return 1; } t[f()] = 9; r = t;", "[0]" },
                     { "var o = { x: 1 }; function f() { o = { x: 10 }; return 1; } o.x += f(); r = o;", R"({"x": 2})" },
                     { "reg t = [1, 2]; inline function f() { t = [3]; return 0; } r = [t[f()], t];", "[1, [3]]" } });
}

TEST (Language, CompileErrors)
{
    // Messages are compared to the letter, so rewording one in the parser means changing its row
    // here. The top level counts as a namespace called root, which is why declaring another one is
    // a duplicate. A for...in loop takes the bare iterator name: with var in front, the head is
    // read as an ordinary for and fails at the missing semicolon. A lock argument has to be a
    // constant that really is a lock, so both a register and the number 5 are refused.
    expectResults ({ { "do r++; while (r)", "Found identifier when expecting '{'" },
                     { "!r;", "Found '!' when expecting a statement" },
                     { "r = ;", "Found ';' when expecting an expression" },
                     { "for (var x in r) {}", "Found ')' when expecting ';'" },
                     { "r = new X();", "new is not supported anymore" },
                     { "const var c = 1; var c;", "Identifier c is already defined as const variable" },
                     { "global g; var g;", "Identifier g is already defined as global variable" },
                     { "const var c = 1; const var c = 2;", "Duplicate const var declaration." },
                     { "const var = 1;", "Expected identifier for const var declaration" },
                     { "function f() { const var c = 1; }", "const var declaration must be on global level" },
                     { "namespace N { function f() { const var c = 1; } }", "Can't declare const var statement inside function body" },
                     { "namespace N { reg a; reg a; }", "N.a: error at definition" },
                     { "namespace N {} namespace N {}", "Duplicate namespace N" },
                     { "namespace N { namespace M {} }", "Nesting of namespaces is not allowed" },
                     { "namespace N {", "Parsing error (open namespace)" },
                     { "namespace Engine {}", "Illegal namespace ID" },
                     { "namespace root {}", "Duplicate namespace root" },
                     { "local x;", "Cannot define local variables outside of inline functions or callbacks." },
                     { "inline function f() { var x; }", "Can't declare var statement in inline function" },
                     { "inline function f() { for (var i = 0; ; ) {} }", "Can't use var initialiser inside inline function" },
                     { "inline function f() { inline function g() {} }", "No nested inline functions allowed." },
                     { "inline function f (a, b) {} f (1);", "Inline function call f: parameter amount mismatch: 1 (Expected: 2)" },
                     { "inline function f (a) { return function () { return a; }; }",
                       "Can't reference inline function parameters in nested function body" },
                     { "inline function f() { local a; return function () { return a; }; }",
                       "Can't reference local variables in nested function body" },
                     { "r = function [r.b] () {};", "Can't capture anonymous expressions" },
                     { "r = function f() {};", "Inline functions definitions cannot have a name" },
                     { "function () {}", "Functions defined at statement-level must have a name" },
                     { "function onControl (a) {}", "Found ')' when expecting identifier" },
                     { "Math.nothing();", "Function / constant not found: Math.nothing" },
                     { "Math.sin (1, 2);", "Too many arguments in API call Math.sin(). Expected: 1" },
                     { "Math.pow (1);", "Call to Math.pow(): argument number mismatch : 1 (Expected : 2)" },
                     { "{ r = 1; .set (r, 2) }", "Scoped block statements must be added at the scope start." },
                     { "{ .jump (1) }", "unknown scope statement type jump" },
                     { "{ .dump() }", "expected expressions" },
                     { "{ .lock (r) }", "The lock must be a lock constant that is known at compile time" },
                     { "{ .lock (5) }", "The lock must be a lock constant that is known at compile time" },
                     { "{ .lock (1); .bypass (r) }", "Scoped block statements must be added at the scope start." },
                     { "r = 1; } r = 2;", "Found '}' when expecting eof" },
                     { "extern \"C\" { reg a; reg a; const var c = { x: 1 }; }", "Found 'extern' when expecting a statement" } });

    juce::String registers;

    // Declares r0 to r32, which is 33 registers. The first 32 fit, and the message has to name the
    // one that did not.
    for (int i = 0; i < 33; ++i)
        registers << "reg r" << i << ";";

    EXPECT_EQ (TestScript().run (registers), "root.r32: error at definition");
    EXPECT_EQ (TestScript().engine->runCode ("inline function f() {}", false).getErrorMessage(), "Error at inline function parsing");
    EXPECT_EQ (TestScript().engine->runCode ("namespace N {}", false).getErrorMessage(), "Error at parsing namespace");

    TestScript both;
    ASSERT_EQ (both.run ("reg v;"), "");
    // Makes v a property of the root object as well as a register. A later var v then clashes with
    // both, and the message has to speak of the register.
    both.engine->getRoot().setProperty ("v", 1);
    EXPECT_EQ (both.run ("var v = 1;"), "Identifier v is already defined as register variable");
}

// A.js and B.js include each other, so the parser has to know a file as included before it reads
// that file's own includes; otherwise the two would go round forever. The count of 1 shows that
// the body of A.js ran once in spite of two includes and the cycle.
TEST (Language, AFileIsIncludedOnce)
{
    TemporaryFolder folder;
    // An absolute path is read from disk, whereas the short names are looked up in
    // externalScripts, so both ways of finding a file are covered.
    const auto path = (folder / "Absolute.js").getFullPathName();
    juce::File (path).replaceWithText ("namespace FromDisk { const var x = 3; }");

    TestScript script;
    script.externalScripts = { { "A.js", "include ('B.js'); const var a = 1; count++;" },
                               { "B.js", "include ('A.js'); const var b = 2;" } };

    EXPECT_EQ (script.run ("var count = 0; include ('A.js'); include ('A.js'); include ('" + path + "'); include ('" + path + "');"), "");
    EXPECT_EQ (script.show ("[a, b, FromDisk.x, count]"), "[1, 2, 3, 1]");
    // Two named scripts and one file on disk make three entries. Stopping here if the count is off
    // keeps the lookup at index 2 within range.
    ASSERT_EQ (script.engine->countIncludedFiles(), 3);
    EXPECT_EQ (script.engine->includedFilePath (2), path);

    script.externalScripts["Bad.js"] = "var = 1;";
    EXPECT_EQ (script.run ("include ('Bad.js');"), "Found '=' when expecting identifier");
    // A file that fails to parse still gets an entry, here at index 3 after the three good ones,
    // and the entry keeps its own error.
    EXPECT_EQ (script.engine->includedFileError (3), "Found '=' when expecting identifier");
    EXPECT_EQ (script.run ("include ('Gone.js');"), "The included file Gone.js can't be found.");
    EXPECT_EQ (script.run ("include ('" + path + "x');"), "The included file " + path + "x can't be found.");
    EXPECT_EQ (script.run ("namespace N { include ('A.js'); }"), "Including files inside namespaces is not supported");
}

TEST (Language, NamespacesThatNothingNamesAreRemoved)
{
    auto numRemoved = 0;
    // A is named just by B, and B just inside a string, which does not count as a use. B has to go
    // first, and A becomes unused through that, so one pass in source order would not be enough. C
    // stays because C.c names it, and its inner braces must not be taken for its end. The
    // semicolon behind A goes with it.
    const auto text =
        script::removeUnusedNamespaces ("namespace A { reg a; }; namespace B { reg b = A.a; } namespace C { {} } C.c; 'B'", numRemoved);

    EXPECT_EQ (text, "namespace C { {} } C.c; 'B'");
    EXPECT_EQ (numRemoved, 2);
}

TEST (Language, WhatWouldExhaustTheStackOrTheMemoryIsAnError)
{
    const auto repeat = [] (const char* text) { return juce::String::repeatedString (text, 100000); };

    // Each source nests, or builds a tree, about 100000 levels deep: brackets, blocks, signs,
    // sums, member chains, if statements, function bodies and scope statements. Long flat chains
    // such as 1+1+1 belong here too, as each operator wraps the tree so far.
    for (const auto& code : { repeat ("("), repeat ("{"), repeat ("- ") + "1", "1" + repeat ("+1"), "a" + repeat (".a"), repeat ("if (1) "),
                              repeat ("a = function () {"), "{" + repeat (".set (Globals.a, 1) ") + "}" })
    {
        const auto error = TestScript().run (code);
        // Either message will do, since it depends on the construct whether the stack or the
        // nesting limit gives out first. What matters is that run() returns with an error.
        EXPECT_TRUE (error == "Stack overflow" || error == "The code is nested too deeply") << code.substring (0, 20) << error;
    }

    // Releasing a chain of 200000 nested values must not recurse once for each level, hence the
    // rows that build one, let go of it and expect 1. Sixty steps of a = [a, a] share their parts,
    // but comparing them pair by pair would take about 2 to the power of 60 steps, so the
    // comparison has to make use of the sharing. Twenty-five doublings give 33554432 characters,
    // which is allowed as text but too many pieces for split(). The sum up to 200 shows that
    // ordinary recursion still fits.
    expectResults ({ { "function f() { f(); } f();", "Stack overflow" },
                     { "inline function f() { f(); } f();", "Stack overflow" },
                     { "var s = 'eval (s)'; eval (s);", "Stack overflow" },
                     { "function f (x) { [1].map (f); } f();", "Stack overflow" },
                     { "inline function sum (n) { return n == 0 ? 0 : n + sum (n - 1); } r = sum (200);", "20100" },
                     { "var a = []; while (1) a = [a];", "The value is nested too deeply" },
                     { "var a = {}; for (i = 0; i < 200000; i++) a = { next: a }; a = 0; r = 1;", "1" },
                     { "var a = [], b = a; for (i = 0; i < 200000; i++) { b[0] = []; b = b[0]; } b = 0; a = 0; r = 1;", "1" },
                     { "var a = [], b = a; for (i = 0; i < 200000; i++) { b.push ({ x: [] }); b = b[0].x; } b = 0; a = 0; r = 1;", "1" },
                     { "global g = []; var b = g; for (i = 0; i < 200000; i++) { b[0] = []; b = b[0]; } r = 1;", "1" },
                     { "var a = [1], b = [1]; for (i = 0; i < 60; i++) { a = [a, a]; b = [b, b]; } r = [a == b, a == [b, 2]];", "[true, false]" },
                     { "var a = []; a[2000000000] = 1;", "The array is too large" },
                     { "var s = 'x'; while (1) s += s;", "The text is too long" },
                     { "var s = 'x'; for (i = 0; i < 25; i++) s += s; r = s.split ('');", "The array is too large" },
                     { "var s = ','; for (i = 0; i < 25; i++) s += s; r = s.split (',');", "The array is too large" } });

    TestScript script;
    // Each array contains itself and the object is its own prototype, so code that follows them
    // without a limit would not come to an end.
    ASSERT_EQ (script.run ("var a = [], b = [], o = {}; a.push (a); b.push (b); o.prototype = o;"), "");

    for (const auto* code : { "a == b", "a.clone()", "trace (o)" })
        EXPECT_EQ (script.show (code), "The value is nested too deeply") << code;

    // Looking up a method through a circular prototype has to stop and report the name as unknown,
    // instead of giving the nesting error.
    EXPECT_EQ (script.show ("o.f()"), "Unknown function 'f'");
    // Breaks the cycles once the checks are done, because reference-counted values that hold
    // themselves are not released on their own.
    script.run ("a.clear(); b.clear(); o.prototype = 0;");
}

TEST (Language, AnInlineFunctionWithManyLocalsRecursesAsDeepAsOthers)
{
    const auto deepestCall = [] (const juce::String& locals)
    {
        // Tries depths 25, 50, 75 and so on, each in a new script, and returns the first one that
        // gives an error. The search has no upper end of its own: it relies on recursion being
        // limited.
        for (auto depth = 25;; depth += 25)
            if (TestScript().run ("inline function f (n) {" + locals + " return n == 0 ? 0 : f (n - 1); } f (" + juce::String (depth) + ");")
                != "")
                return depth;
    };

    // Eight locals may cost some depth, but less than half of it. If the function without locals
    // first fails at 1000, this one has to get past 500.
    EXPECT_GT (deepestCall ("local a = 1; local b; local c; local d; local e; local g; local h; local i;") * 2, deepestCall (""));
}
} // namespace vexa::test
