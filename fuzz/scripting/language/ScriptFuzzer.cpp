// Any text must give a result or a script error. A script can drop a value that holds itself, which is then never freed, so run
// this with -detect_leaks=0.

#include "base/files/Decoding.h"
#include "scripting/language/support/TestScript.h"

#include <thread>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = vexa::decodeUtf8 (data, size);

    if (! text.has_value())
        return 0;

    vexa::test::TestScript script;
    script.externalScripts["Self.js"] = *text;

    juce::WaitableEvent finished;

    std::thread watchdog (
        [&]
        {
            while (! finished.wait (20))
                script.engine->abort();
        });

    script.run (*text);
    script.runCallback (1, "two");
    script.engine->refreshDebugInformation();

    finished.signal();
    watchdog.join();
    return 0;
}
