// Any text must give a result or a script error. Each text runs, is compiled again in a new engine, as a recompile does,
// and runs there once more against the Globals that the first one left. A script can drop a value that holds itself
// while it runs, which is then never freed, so run this with -detect_leaks=0.

#include "base/files/Decoding.h"
#include "scripting/language/support/TestScript.h"

#include <thread>

namespace
{
void runOnce (vexa::test::TestScript& script, const juce::String& text)
{
    juce::WaitableEvent finished;

    std::thread watchdog (
        [&]
        {
            while (! finished.wait (20))
                script.engine->abort();
        });

    script.run (text);
    script.runCallback (1, "two");
    script.engine->refreshDebugInformation();

    finished.signal();
    watchdog.join();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = vexa::decodeUtf8 (data, size);

    if (! text.has_value())
        return 0;

    vexa::test::TestScript script;
    script.externalScripts["Self.js"] = *text;

    runOnce (script, *text);
    script.createEngine();
    runOnce (script, *text);
    return 0;
}
