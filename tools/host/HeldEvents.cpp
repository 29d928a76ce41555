// Built with JUCE's X declarations (see CMakeLists.txt).

#include "host/HeldEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace host
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
::Display* getJuceDisplay()
{
    auto* const system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}
} // namespace

HeldEvents::HeldEvents (void* nativeWindow) : window ((juce::pointer_sized_uint) nativeWindow)
{
    if (auto* const display = getJuceDisplay(); display != nullptr && window != 0)
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        wakeType = (juce::pointer_sized_uint) juce::X11Symbols::getInstance()->xInternAtom (display, "_VEXA_HOST_WAKE", False);
        startTimer (100);
    }
}

bool HeldEvents::wakeIfHeld()
{
    auto* const display = getJuceDisplay();

    if (display == nullptr || wakeType == 0)
        return false;

    auto* x = juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;

    // Only what Xlib holds already: reading the connection here would take its events from under JUCE's own reading.
    if (x->xEventsQueued (display, QueuedAlready) == 0)
        return false;

    // A message of a kind that JUCE does not know, which the server sends back to this connection alone.
    XEvent wake {};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = (::Window) window;
    wake.xclient.message_type = (Atom) wakeType;
    wake.xclient.format = 32;
    x->xSendEvent (display, (::Window) window, False, NoEventMask, &wake);
    x->xFlush (display);
    return true;
}
#else
HeldEvents::HeldEvents (void* nativeWindow) : window ((juce::pointer_sized_uint) nativeWindow) {}

bool HeldEvents::wakeIfHeld() { return false; }
#endif

HeldEvents::~HeldEvents() { stopTimer(); }
} // namespace host
