// The same work on three interpreters. VexaScript runs it twice: in its fast style (registers, constants, inline functions)
// and as plain JavaScript, written exactly as the other two interpreters run it.

#include "scripting/language/VexaJavascriptEngine.h"

#include <benchmark/benchmark.h>
#include <duktape.h>

namespace
{
struct Workload
{
    /** The body of a function that returns a checksum. It has i, j, sum, s, the array "table", the object "o" and the
        function mix (a, b).
    */
    const char* body;
    // Compared exactly, which works because the sums hold only whole and half numbers, and a
    // double holds these without rounding.
    double checksum;
};

// The 50 even values of j sum to 2450 and each adds i * 0.5, so a row gives 2450 + 25 * i. Over
// 100 rows that is 245000 + 123750.
constexpr Workload loops { "sum = 0; for (i = 0; i < 100; i++) for (j = 0; j < 100; j++) if (j % 2 == 0) sum += i * 0.5 + j; return sum;",
                           368750.0 };
// The values of i sum to 49995000, and those of abs (3 - i) to 49965012: 3 + 2 + 1 + 0, then 1 to
// 9996.
constexpr Workload calls { "sum = 0; for (i = 0; i < 10000; i++) sum += mix (i, Math.abs (3 - i)); return sum;", 99960012.0 };
// The table outlives a run but stays 500 long, as each run writes the same slots again. 0 to 499
// sum to 124750, taken ten times.
constexpr Workload arrays { "sum = 0; for (i = 0; i < 10; i++) { for (j = 0; j < 500; j++) table[j] = j;"
                            "for (j = 0; j < table.length; j++) sum += table[j]; } return sum;",
                            1247500.0 };
// o outlives a run, so o.x has to start again at 0. The additions give 1000, and the ten joined
// strings of 100 letters another 1000.
constexpr Workload objects { "o.x = 0; for (i = 0; i < 10; i++) { s = \"\"; for (j = 0; j < 100; j++) { o.x += o.y; s += \"a\"; }"
                             "table[i] = s; } return o.x + table.join (\"\").length;",
                             2000.0 };

// The array and the object are made once, outside work, so a run does not pay for creating them.
juce::String inJavascript (const Workload& workload)
{
    return juce::String ("function mix (a, b) { return a + b; } var shared = []; var point = { x: 0, y: 1 };"
                         "function work() { var i; var j; var sum; var s; var table = shared; var o = point;")
           + workload.body + "}";
}

void measure (benchmark::State& state, const Workload& workload, auto&& run)
{
    for (auto _ : state)
        if (const auto result = run(); result != workload.checksum)
            return state.SkipWithError (("Wrong result: " + juce::String (result)).toRawUTF8());
}

void vexaScript (benchmark::State& state, const Workload& workload)
{
    vexa::VexaJavascriptEngine engine (nullptr);
    engine.runCode (juce::String ("reg i; reg j; reg sum; reg s; const var table = []; const var o = { x: 0, y: 1 };"
                                  "inline function mix (a, b) { return a + b; } inline function work() {")
                    + workload.body + "}");

    // Looked up once, so that the timed loop holds the call alone. The plain variant hands over
    // the text "work()" on each pass instead.
    const auto work = engine.findInlineFunction ("work");
    measure (state, workload, [&] { return (double) engine.callInlineFunction (work, {}); });
}

void vexaScriptPlain (benchmark::State& state, const Workload& workload)
{
    vexa::VexaJavascriptEngine engine (nullptr);
    engine.runCode (inJavascript (workload));
    measure (state, workload, [&] { return (double) engine.evaluate ("work()"); });
}

void duktape (benchmark::State& state, const Workload& workload)
{
    const std::unique_ptr<duk_context, decltype (&duk_destroy_heap)> context (duk_create_heap_default(), duk_destroy_heap);
    duk_eval_string_noresult (context.get(), inJavascript (workload).toRawUTF8());

    measure (state, workload,
             [&]
             {
                 // The call replaces the pushed function with its result, and the pop leaves the
                 // stack as it was; without it the stack would grow by one value a pass. A result
                 // that is no number reads as NaN, which differs from every checksum and so ends
                 // the run with an error.
                 duk_get_global_string (context.get(), "work");
                 duk_call (context.get(), 0);
                 const auto result = duk_get_number (context.get(), -1);
                 duk_pop (context.get());
                 return result;
             });
}

void juceEngine (benchmark::State& state, const Workload& workload)
{
    juce::JavascriptEngine engine;
    engine.execute (inJavascript (workload));
    measure (state, workload, [&] { return (double) engine.callFunction ("work", { {}, nullptr, 0 }); });
}

// The argument serves twice, as the name of the case and as the Workload passed on, so loops gives
// vexaScript/loops. The last line has no semicolon because the place of use adds it.
#define VEXA_INTERPRETER_BENCHMARKS(body)                                                                                              \
    BENCHMARK_CAPTURE (vexaScript, body, body);                                                                                        \
    BENCHMARK_CAPTURE (vexaScriptPlain, body, body);                                                                                   \
    BENCHMARK_CAPTURE (duktape, body, body);                                                                                           \
    BENCHMARK_CAPTURE (juceEngine, body, body)

VEXA_INTERPRETER_BENCHMARKS (loops);
VEXA_INTERPRETER_BENCHMARKS (calls);
VEXA_INTERPRETER_BENCHMARKS (arrays);
VEXA_INTERPRETER_BENCHMARKS (objects);
} // namespace
