// Built with JUCE's X declarations (see src/base/CMakeLists.txt).

#include "base/platform/XErrorGuard.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa::test
{
namespace
{
using platform::XErrorGuard;

/** Stands for a host's own handler, or another toolkit's. */
struct Counter
{
    static int count (::Display*, XErrorEvent* error)
    {
        ++errors;
        lastRequest = error->request_code;
        return 0;
    }

    static inline int errors = 0, lastRequest = 0;
};

/** A window that the server has destroyed, as JUCE still knows it when someone else destroys its parent. */
::Window makeDeadWindow()
{
    juce::Component component;
    component.setSize (40, 30);
    component.addToDesktop (0);
    const auto window = (::Window) component.getWindowHandle();
    component.removeFromDesktop();
    juce::X11Symbols::getInstance()->xSync (juce::XWindowSystem::getInstance()->getDisplay(), False);
    return window;
}

/** Makes a request that fails, and waits for its error. The counter tells whether the error got past the guard. */
bool reachesTheHandlerBelow (::Display* display, ::Window deadWindow)
{
    auto* x = juce::X11Symbols::getInstance();
    const auto before = Counter::errors;
    x->xMapWindow (display, deadWindow);
    x->xSync (display, False);
    return Counter::errors > before;
}
} // namespace

TEST (XErrorGuard, IgnoresErrorsOnItsOwnConnectionsAndHandsOnTheOthers)
{
    auto* x = juce::X11Symbols::getInstance();
    const auto window = makeDeadWindow();
    auto* juceDisplay = juce::XWindowSystem::getInstance()->getDisplay();
    auto* otherDisplay = x->xOpenDisplay (nullptr);
    ASSERT_NE (otherDisplay, nullptr);

    const auto hostsOwn = x->xSetErrorHandler (&Counter::count);
    const auto ignoredBefore = XErrorGuard::getNumIgnoredErrors();
    {
        const XErrorGuard guard;
        const XErrorGuard nested;

        EXPECT_FALSE (reachesTheHandlerBelow (juceDisplay, window));
        EXPECT_TRUE (reachesTheHandlerBelow (otherDisplay, window));
        EXPECT_EQ (Counter::lastRequest, 8); // X_MapWindow, as the handler below was told

        XErrorGuard::addConnection (otherDisplay);
        EXPECT_FALSE (reachesTheHandlerBelow (otherDisplay, window));
        XErrorGuard::removeConnection (otherDisplay);
        EXPECT_TRUE (reachesTheHandlerBelow (otherDisplay, window));
    }
    EXPECT_EQ (XErrorGuard::getNumIgnoredErrors() - ignoredBefore, 2);

    // The last guard has put back what it found.
    EXPECT_TRUE (reachesTheHandlerBelow (juceDisplay, window));
    EXPECT_EQ (x->xSetErrorHandler (hostsOwn), &Counter::count);
    x->xCloseDisplay (otherDisplay);
}

TEST (XErrorGuard, AHandlerPutOverItIsLeftInForce)
{
    auto* x = juce::X11Symbols::getInstance();
    const auto window = makeDeadWindow();
    auto* juceDisplay = juce::XWindowSystem::getInstance()->getDisplay();
    const auto original = x->xSetErrorHandler (&Counter::count);
    x->xSetErrorHandler (original);

    std::optional<XErrorGuard> guard (std::in_place);
    const auto guarded = x->xSetErrorHandler (&Counter::count);
    guard.reset();
    EXPECT_TRUE (reachesTheHandlerBelow (juceDisplay, window));

    // The other handler goes again and puts back the one it found: a new guard takes that up, and is not put over itself.
    x->xSetErrorHandler (guarded);
    guard.emplace();
    EXPECT_FALSE (reachesTheHandlerBelow (juceDisplay, window));
    guard.reset();
    EXPECT_EQ (x->xSetErrorHandler (original), original);
}
} // namespace vexa::test
