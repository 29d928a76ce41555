#include "support/TemporaryFolder.h"
#include "support/Xlib.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <dlfcn.h>
#include <iostream>
#include <link.h>

namespace
{
/** Turns a failed JUCE assertion into a failure of the running test. */
class AssertionReporter : public juce::Logger
{
public:
    AssertionReporter() { setCurrentLogger (this); }
    ~AssertionReporter() override { setCurrentLogger (nullptr); }

private:
    void logMessage (const juce::String& message) override
    {
        if (message.startsWith ("JUCE Assertion failure"))
            ADD_FAILURE() << message << "\n" << juce::SystemStats::getStackBacktrace();
        else
            std::cerr << message << std::endl;
    }
};

/** The GL library unloads its driver as JUCE closes the display, and what the driver's globals point to would then count
    as leaked. Keeps whichever driver the tests loaded.
*/
void keepGlDrivers()
{
    juce::StringArray drivers;

    dl_iterate_phdr (
        [] (dl_phdr_info* info, size_t, void* names)
        {
            if (juce::String (info->dlpi_name).endsWith ("_dri.so"))
                static_cast<juce::StringArray*> (names)->add (info->dlpi_name);

            return 0;
        },
        &drivers);

    for (const auto& driver : drivers)
        dlopen (driver.toRawUTF8(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // GLib's slice allocator would hide a GLib object that our code fails to release, so GLib allocates each one by
    // itself. GIO looks for no optional modules (settings, proxies, TLS): no test needs them, and GIO leaks one of the
    // objects that it makes as it lists them. The tests' screen has no session bus: GTK's accessibility bridge would look
    // for one, fail, and leak what it had set up.
    const vexa::test::TemporaryFolder noGioModules;
    setenv ("G_SLICE", "always-malloc", 0);
    setenv ("GIO_MODULE_DIR", noGioModules.get().getFullPathName().toRawUTF8(), 0);
    setenv ("NO_AT_BRIDGE", "1", 0);

    // JUCE unloads these as it shuts down, and what their globals point to would then count as leaked.
    for (auto* library : { "libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXinerama.so.1", "libXrandr.so.2", "libXrender.so.1" })
        dlopen (library, RTLD_NOW | RTLD_NODELETE);

    // The tests share one screen, and a request may name a window that another test's process has just closed: JUCE asks
    // whether the focused window, which may be anyone's, lies within one of its own. The server then answers BadWindow,
    // and Xlib's own handler would end the process, as a host or a JUCE application would not. Other errors still do.
    vexa::test::forgiveWindowsThatHaveGone();

    const vexa::test::TemporaryHome home;
    const juce::ScopedJuceInitialiser_GUI messageThread;
    const AssertionReporter reporter;

    const auto result = RUN_ALL_TESTS();
    keepGlDrivers();
    return result;
}
