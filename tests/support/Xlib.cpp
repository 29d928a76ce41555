// Xlib's own declarations, kept apart from JUCE's.
#include "support/Xlib.h"

#if defined(__linux__)
#include <X11/Xlib.h>
#include <dlfcn.h>

namespace vexa::test
{
namespace
{
XErrorHandler xlibHandler = nullptr;

int forgive (Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow)
        return 0;

    return xlibHandler != nullptr ? xlibHandler (display, error) : 0;
}

void* openXlib() { return dlopen ("libX11.so.6", RTLD_NOW | RTLD_NODELETE); }

template <typename Function>
Function* find (void* library, const char* name)
{
    return library != nullptr ? reinterpret_cast<Function*> (dlsym (library, name)) : nullptr;
}
} // namespace

void forgiveWindowsThatHaveGone()
{
    if (auto* setHandler = find<XErrorHandler (XErrorHandler)> (openXlib(), "XSetErrorHandler"))
        xlibHandler = setHandler (&forgive);
}

void deliverWindowEvents (void* nativeWindow)
{
    auto* library = openXlib();
    auto* open = find<Display* (const char*)> (library, "XOpenDisplay");
    auto* send = find<Status (Display*, Window, Bool, long, XEvent*)> (library, "XSendEvent");
    auto* sync = find<int (Display*, Bool)> (library, "XSync");
    auto* close = find<int (Display*)> (library, "XCloseDisplay");

    if (open == nullptr || send == nullptr || sync == nullptr || close == nullptr)
        return;

    if (auto* display = open (nullptr))
    {
        // A client message of a type that nobody uses, which JUCE's window passes over.
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = (Window) nativeWindow;
        event.xclient.message_type = None;
        event.xclient.format = 32;
        send (display, (Window) nativeWindow, False, NoEventMask, &event);
        sync (display, False);
        close (display);
    }
}
} // namespace vexa::test

#else

namespace vexa::test
{
void forgiveWindowsThatHaveGone() {}
void deliverWindowEvents (void*) {}
} // namespace vexa::test

#endif
