// Built with JUCE's X declarations (see CMakeLists.txt).

#include "host/DisplayErrors.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>

namespace host
{
namespace
{
int ignoreError (::Display*, XErrorEvent*) { return 0; }

void writeError (std::string_view text) { [[maybe_unused]] const auto written = write (STDERR_FILENO, text.data(), text.size()); }

std::function<void()> lastCall;
std::mutex lostConnection; // taken by the first thread that finds its connection lost, and never given back
thread_local bool isReporting = false;

/** Every connection of the process goes with the server, each to come here on the thread that uses it. Xlib would end
    the process once this returns, through handlers that use the lost connections again, so this ends it itself, once. */
int reportLostConnection (::Display*)
{
    // Another connection, lost while the last call is made.
    if (std::exchange (isReporting, true))
        std::_Exit (1);

    lostConnection.lock();
    writeError ("halvane-host: the connection to the display was lost\n");

    if (lastCall != nullptr)
    {
        try
        {
            lastCall();
        }
        catch (const std::exception& failure)
        {
            writeError ("halvane-host: " + std::string (failure.what()) + "\n");
        }
    }

    std::_Exit (1);
}
} // namespace

void setLastCallOnLostDisplay (std::function<void()> call)
{
    // Once a connection is lost, this waits for the end that its report makes.
    const std::scoped_lock lock (lostConnection);
    lastCall = std::move (call);
}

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
void setLastCallOnLostDisplay (std::function<void()>) {}
void keepAwayFromTheDisplay() {}
} // namespace host

#endif
