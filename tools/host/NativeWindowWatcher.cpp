// Built with JUCE's X declarations (see CMakeLists.txt).

#include "host/NativeWindowWatcher.h"

#include "base/platform/XErrorGuard.h"

#if JUCE_WINDOWS
#include <windows.h>

namespace host
{
/** Windows says nothing to a window's onlookers when it goes, so the window is looked at ten times a second. */
struct NativeWindowWatcher::Poll final : juce::Timer
{
    explicit Poll (NativeWindowWatcher& o) : owner (o) { startTimer (100); }

    void timerCallback() override
    {
        if (IsWindow (reinterpret_cast<HWND> (owner.window)) == 0)
        {
            // Stopped first, or each further tick would report the same window again.
            stopTimer();
            owner.triggerAsyncUpdate();
        }
    }

    NativeWindowWatcher& owner;
};

// The poll is the last member, so the window is set before its timer starts.
NativeWindowWatcher::NativeWindowWatcher (void* nativeWindow, std::function<void()> callback)
    : onDestroyed (std::move (callback)), window ((juce::pointer_sized_uint) nativeWindow), poll (std::make_unique<Poll> (*this))
{
}

// An update still pending would otherwise call into a watcher that is gone.
NativeWindowWatcher::~NativeWindowWatcher() { cancelPendingUpdate(); }

void NativeWindowWatcher::readEvents() {}
void NativeWindowWatcher::handleAsyncUpdate() { onDestroyed(); }
} // namespace host

#else

namespace host
{
// Empty, but complete, as the unique_ptr needs to delete it. Here the pointer stays null.
struct NativeWindowWatcher::Poll
{
};

namespace
{
::Display* getDisplay (void* connection) { return static_cast<::Display*> (connection); }
} // namespace

NativeWindowWatcher::NativeWindowWatcher (void* nativeWindow, std::function<void()> callback)
    : onDestroyed (std::move (callback)), window ((juce::pointer_sized_uint) nativeWindow)
{
    // The window may be gone before the watch begins, which makes the requests below fail.
    vexa::platform::ignoreOwnXErrors();
    auto* x = juce::X11Symbols::getInstance();

    // Without a window or a connection there is no watch, and the callback never comes.
    if (window == 0 || (connection = x->xOpenDisplay (nullptr)) == nullptr)
        return;

    vexa::platform::XErrorGuard::addConnection (connection);
    // Events are asked for before the window is looked at, so that it can't go unnoticed in
    // between. If its end is queued while Xlib waits for the attributes, the descriptor may not
    // wake for it, but then the attributes fail as well.
    x->xSelectInput (getDisplay (connection), window, StructureNotifyMask);

    if (XWindowAttributes attributes; x->xGetWindowAttributes (getDisplay (connection), window, &attributes) == 0)
        triggerAsyncUpdate();

    juce::LinuxEventLoop::registerFdCallback (x->xConnectionNumber (getDisplay (connection)), [this] (int) { readEvents(); });
}

NativeWindowWatcher::~NativeWindowWatcher()
{
    cancelPendingUpdate();

    if (connection == nullptr)
        return;

    auto* x = juce::X11Symbols::getInstance();
    // The callback goes while the connection is still open, since its number is asked of the
    // connection. The guard keeps the connection until after the close, which can still bring in
    // errors of earlier requests.
    juce::LinuxEventLoop::unregisterFdCallback (x->xConnectionNumber (getDisplay (connection)));
    x->xCloseDisplay (getDisplay (connection));
    vexa::platform::XErrorGuard::removeConnection (connection);
}

void NativeWindowWatcher::readEvents()
{
    auto* x = juce::X11Symbols::getInstance();

    // Read until nothing is left, because events that Xlib has already taken in don't make the
    // descriptor readable again.
    while (x->xPending (getDisplay (connection)) > 0)
    {
        XEvent event;
        x->xNextEvent (getDisplay (connection), &event);

        // The mask also brings moves, resizes and the like, which are read and dropped.
        if (event.type == DestroyNotify && event.xdestroywindow.window == window)
            triggerAsyncUpdate();
    }
}

// Triggers that come before this runs are merged into one call.
void NativeWindowWatcher::handleAsyncUpdate() { onDestroyed(); }
} // namespace host

#endif
