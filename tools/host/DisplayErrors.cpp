// Built with JUCE's X declarations (see CMakeLists.txt).

#include "host/DisplayErrors.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

namespace host
{
namespace
{
int ignoreError (::Display*, XErrorEvent*) { return 0; }

/** Xlib ends the process once this returns. */
int reportLostConnection (::Display*)
{
    constexpr char message[] = "halvane-host: the connection to the display was lost\n";
    [[maybe_unused]] const auto written = write (STDERR_FILENO, message, sizeof (message) - 1);
    return 0;
}
} // namespace

void handleDisplayErrors()
{
    // The library is the process's one copy, which stays loaded as long as the process does.
    auto* const library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
        return;

    const auto initThreads = reinterpret_cast<int (*)()> (dlsym (library, "XInitThreads"));
    const auto setErrorHandler = reinterpret_cast<XErrorHandler (*) (XErrorHandler)> (dlsym (library, "XSetErrorHandler"));
    const auto setIOErrorHandler = reinterpret_cast<XIOErrorHandler (*) (XIOErrorHandler)> (dlsym (library, "XSetIOErrorHandler"));

    // As JUCE does for an application, Xlib is made safe for threads before the first connection is opened.
    if (initThreads != nullptr)
        initThreads();

    if (setErrorHandler != nullptr)
        setErrorHandler (&ignoreError);

    if (setIOErrorHandler != nullptr)
        setIOErrorHandler (&reportLostConnection);
}

void keepAwayFromTheDisplay()
{
    // JUCE takes an unset name for the display ":0"; Xlib refuses this one before it connects to anything.
    setenv ("DISPLAY", "none", 1);
}
} // namespace host

#else

namespace host
{
void handleDisplayErrors() {}
void keepAwayFromTheDisplay() {}
} // namespace host

#endif
