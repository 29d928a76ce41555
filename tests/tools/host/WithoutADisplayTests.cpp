// Both binaries in a host that names no display, as a scanner, a headless workstation or a test host is: they play,
// save and restore as ever, and never look for a display server.

#include "host/HostedPlugin.h"
#include "host/Render.h"
#include "support/Signals.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

namespace host
{
// Run only by the test below it, in a process of its own whose DISPLAY is unset. As a host without a display does: plays,
// saves, changes and restores, and asks for the editor even so.
TEST (WithoutADisplay, DISABLED_AHostPlaysRestoresAndAsksForTheWindow)
{
    ASSERT_EQ (std::getenv ("DISPLAY"), nullptr);
    EXPECT_TRUE (juce::Desktop::getInstance().isHeadless());

    for (const auto format : { Format::vst2, Format::vst3 })
    {
        SCOPED_TRACE (format == Format::vst3 ? "vst3" : "vst2");
        const auto plugin = HostedPlugin::load (format);
        const auto names = plugin->getParameterNames();
        const auto wetIn = names.indexOf ("WetIn");
        ASSERT_GE (wetIn, 0);

        const auto play = [&]
        {
            auto block = vexa::test::makeNoise (2, 512, 3, 0.5f);
            plugin->process (block);
            return block;
        };

        prepareSettled (*plugin, 48000.0, 512);
        plugin->setParameter (wetIn, 0.9f);
        prepareSettled (*plugin, 48000.0, 512);
        const auto saved = plugin->getState();
        const auto heard = play();
        EXPECT_GT (heard.getMagnitude (0, heard.getNumSamples()), 0.01f);

        plugin->setParameter (wetIn, 0.1f);
        plugin->setState (saved);
        EXPECT_NEAR (plugin->getParameter (wetIn), 0.9f, 1.0e-6f);

        // The window can't open, and asking for it changes nothing else.
        plugin->createView().reset();
        prepareSettled (*plugin, 48000.0, 512);
        const auto again = play();
        EXPECT_EQ (vexa::test::getLargestDifference (again, heard), 0.0f);
        EXPECT_TRUE (plugin->getState() == saved);
    }
}

TEST (WithoutADisplay, TheBinariesConnectToNoDisplayServer)
{
    const vexa::test::TemporaryFolder folder;
    const auto trace = folder / "connections";
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);

    // Where the system lets it, in a network and a /tmp/.X11-unix of its own, so that no server could answer at ":0":
    // not by its socket in the abstract namespace, its socket file or TCP. Either way every connect is in the trace.
    // LeakSanitizer, in a sanitized build, can't run under a tracer; what the host does here, other tests do untraced.
    const juce::String script = R"(
        export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
        if unshare --net --mount mount -t tmpfs none /tmp 2>/dev/null; then
            set -- unshare --net --mount sh -c '[ ! -d /tmp/.X11-unix ] || mount -t tmpfs none /tmp/.X11-unix || exit 99
                                                exec "$@"' sh "$@"
        fi
        exec strace -f -q -e trace=connect -e signal=none -o "$0" "$@")";

    juce::ChildProcess host;
    ASSERT_TRUE (host.start (juce::StringArray { "env", "-u", "DISPLAY", "sh", "-c", script, trace.getFullPathName(),
                                                 self.getFullPathName(), "--gtest_also_run_disabled_tests",
                                                 "--gtest_filter=WithoutADisplay.DISABLED_*" }));
    const auto output = host.readAllProcessOutput();
    ASSERT_TRUE (host.waitForProcessToFinish (-1));
    EXPECT_EQ (host.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test.")) << output;

    // The trace is the host's: it ends with its exit.
    const auto lines = juce::StringArray::fromLines (trace.loadFileAsString());
    EXPECT_TRUE (lines.joinIntoString ("\n").contains ("+++ exited with 0 +++")) << lines.joinIntoString ("\n");

    // An X client of ":N" calls the socket "/tmp/.X11-unix/XN", abstract or a file, or TCP port 6000 + N.
    const std::regex toDisplay (R"(connect\(.*(\.X11-unix/X|htons\(60[0-9][0-9]\)))");

    for (const auto& line : lines)
        EXPECT_FALSE (std::regex_search (line.toStdString(), toDisplay)) << line;
}
} // namespace host
