// The same work on three interpreters, each in its fastest style: registers and inline functions here, function locals there.

#include "scripting/language/VexaJavascriptEngine.h"

#include <benchmark/benchmark.h>
#include <duktape.h>

namespace
{
struct Workload
{
    /** The body of a function that returns a checksum. It has i, j, sum, the array "table", and the function mix (a, b). */
    const char* body;
    double checksum;
};

constexpr Workload loops { "sum = 0; for (i = 0; i < 100; i++) for (j = 0; j < 100; j++) if (j % 2 == 0) sum += i * 0.5 + j; return sum;",
                           368750.0 };
constexpr Workload calls { "sum = 0; for (i = 0; i < 10000; i++) sum += mix (i, Math.abs (3 - i)); return sum;", 99960012.0 };
constexpr Workload arrays { "sum = 0; for (i = 0; i < 10; i++) { for (j = 0; j < 500; j++) table[j] = j;"
                            "for (j = 0; j < table.length; j++) sum += table[j]; } return sum;",
                            1247500.0 };

juce::String inJavascript (const Workload& workload)
{
    return juce::String (
               "function mix (a, b) { return a + b; } var shared = []; function work() { var i; var j; var sum; var table = shared;")
           + workload.body + "}";
}

void measure (benchmark::State& state, const Workload& workload, auto&& run)
{
    for (auto _ : state)
        if (run() != workload.checksum)
            return state.SkipWithError ("Wrong result");
}

void vexaScript (benchmark::State& state, const Workload& workload)
{
    vexa::VexaJavascriptEngine engine (nullptr);
    engine.runCode (
        juce::String ("reg i; reg j; reg sum; const var table = []; inline function mix (a, b) { return a + b; } inline function work() {")
        + workload.body + "}");

    const auto work = engine.findInlineFunction ("work");
    measure (state, workload, [&] { return (double) engine.callInlineFunction (work, {}); });
}

void duktape (benchmark::State& state, const Workload& workload)
{
    const std::unique_ptr<duk_context, decltype (&duk_destroy_heap)> context (duk_create_heap_default(), duk_destroy_heap);
    duk_eval_string_noresult (context.get(), inJavascript (workload).toRawUTF8());

    measure (state, workload,
             [&]
             {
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

BENCHMARK_CAPTURE (vexaScript, loops, loops);
BENCHMARK_CAPTURE (duktape, loops, loops);
BENCHMARK_CAPTURE (juceEngine, loops, loops);
BENCHMARK_CAPTURE (vexaScript, calls, calls);
BENCHMARK_CAPTURE (duktape, calls, calls);
BENCHMARK_CAPTURE (juceEngine, calls, calls);
BENCHMARK_CAPTURE (vexaScript, arrays, arrays);
BENCHMARK_CAPTURE (duktape, arrays, arrays);
BENCHMARK_CAPTURE (juceEngine, arrays, arrays);
} // namespace
