// Built with JUCE's X declarations (see tools/host/CMakeLists.txt). GoogleTest comes before their macros.

#include <gtest/gtest.h>

#include "assets/Layout.h"
#include "base/files/Decoding.h"
#include "base/platform/XErrorGuard.h"
#include "host/HeldEvents.h"
#include "host/NativeWindowWatcher.h"
#include "host/Render.h"
#include "host/Window.h"
#include "support/MessageLoop.h"
#include "support/SyntheticInput.h"
#include "support/TemporaryFolder.h"
#include "tools/host/ProgramUnderTest.h"

#include <csignal>
#include <cstring>
#include <mutex>

namespace host
{
namespace
{
/** Writes down a gesture on the first parameter as "(0)". */
struct Recorder final : HostedPlugin::Listener
{
    void gestureChanged (int, bool began) override { add (began ? "(" : ")"); }
    void parameterChanged (int index, float) override { add (juce::String (index)); }

    void add (const juce::String& event)
    {
        const std::scoped_lock guard (lock);
        events += event;
    }

    juce::String get()
    {
        const std::scoped_lock guard (lock);
        return events;
    }

    std::mutex lock;
    juce::String events;
};

/** Moves the display's own pointer, so the events reach the binary as a user's do. */
bool dragUpwards (juce::Point<int> from)
{
    juce::ChildProcess pointer;

    return pointer.start ("xdotool mousemove " + juce::String (from.x) + " " + juce::String (from.y)
                          + " mousedown 1 mousemove_relative -- 0 -10 mousemove_relative -- 0 -20 mouseup 1")
           && vexa::test::pumpUntil ([&] { return ! pointer.isRunning(); });
}

/** A connection of the test's own, as another program has: a window manager, a workstation or xdotool. A window that
    goes while it is asked about makes a request fail, which is no fault. */
class OtherProgram
{
public:
    OtherProgram() : display (open()) { vexa::platform::XErrorGuard::addConnection (display); }

    ~OtherProgram()
    {
        x().xCloseDisplay (display);
        vexa::platform::XErrorGuard::removeConnection (display);
    }

    /** Whether a plug-in has put its window somewhere below this one. */
    bool holdsEmbeddedWindow (void* window) const
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        if (x().xQueryTree (display, (::Window) window, &root, &parent, &children, &count) == 0)
            return false;

        bool found = false;

        for (unsigned int i = 0; i < count && ! found; ++i)
            found = isEmbedded (children[i]) || holdsEmbeddedWindow ((void*) children[i]);

        if (children != nullptr)
            x().xFree (children);

        return found;
    }

    /** A window that shows with this name, anywhere below the given one, or 0. */
    ::Window findShownWindow (const char* name, ::Window parent = 0) const
    {
        parent = parent != 0 ? parent : x().xDefaultRootWindow (display);
        ::Window root = 0, ignored = 0, *children = nullptr, found = 0;
        unsigned int count = 0;

        if (x().xQueryTree (display, parent, &root, &ignored, &children, &count) == 0)
            return 0;

        for (unsigned int i = 0; i < count && found == 0; ++i)
        {
            Atom type = 0;
            int format = 0;
            unsigned long length = 0, remaining = 0;
            unsigned char* title = nullptr;
            XWindowAttributes attributes {};
            x().xGetWindowProperty (display, children[i], XA_WM_NAME, 0, 64, False, AnyPropertyType, &type, &format, &length, &remaining,
                                    &title);

            if (title != nullptr)
            {
                if (length == std::strlen (name) && std::memcmp (title, name, length) == 0
                    && x().xGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
                    found = children[i];

                x().xFree (title);
            }

            if (found == 0)
                found = findShownWindow (name, children[i]);
        }

        if (children != nullptr)
            x().xFree (children);

        return found;
    }

    bool knowsAtom (const char* name) const { return x().xInternAtom (display, name, True) != None; }

    /** As a window manager does when the user closes a window: the window is asked to close. */
    void askToClose (::Window window)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = x().xInternAtom (display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) x().xInternAtom (display, "WM_DELETE_WINDOW", False);
        event.xclient.data.l[1] = CurrentTime;
        x().xSendEvent (display, window, False, NoEventMask, &event);
        x().xSync (display, False);
    }

    /** As `xdotool windowclose` does: the window and all below it go at once, without asking anyone. */
    void destroy (void* window)
    {
        x().xDestroyWindow (display, (::Window) window);
        x().xSync (display, False);
    }

private:
    static juce::X11Symbols& x() { return *juce::X11Symbols::getInstance(); }

    static ::Display* open()
    {
        juce::XWindowSystem::getInstance(); // JUCE loads the library as it opens its own connection
        return x().xOpenDisplay (nullptr);
    }

    bool isEmbedded (::Window window) const
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        const auto info = x().xInternAtom (display, "_XEMBED_INFO", False);
        x().xGetWindowProperty (display, window, info, 0, 2, False, AnyPropertyType, &type, &format, &count, &remaining, &data);

        if (data != nullptr)
            x().xFree (data);

        return type != 0;
    }

    const vexa::platform::XErrorGuard guard;
    ::Display* const display;
};
} // namespace

TEST (HostWindow, ThePlugInOutlivesTheDestructionOfItsParentWindow)
{
    for (const auto format : { Format::vst3, Format::vst2 })
    {
        auto plugin = HostedPlugin::load (format);
        prepareSettled (*plugin, 44100.0, 512);

        juce::Component parent;
        auto view = plugin->createView();
        parent.setSize (view->getWidth(), view->getHeight());
        parent.addAndMakeVisible (*view);
        vexa::test::showInWindow (parent);

        OtherProgram other;
        const auto window = parent.getWindowHandle();
        ASSERT_TRUE (vexa::test::pumpUntil ([&] { return other.holdsEmbeddedWindow (window); }));

        bool destroyed = false;
        const NativeWindowWatcher watcher (window, [&] { destroyed = true; });
        other.destroy (window);
        ASSERT_TRUE (vexa::test::pumpUntil ([&] { return destroyed; }));
        vexa::test::pumpPending();

        view.reset();
        vexa::test::pumpPending();
        EXPECT_FALSE (plugin->getState().isEmpty());

        plugin.reset();
        vexa::test::pumpPending();
    }
}

// The dispatch loop stays stopped once the session ends, so this runs in a process of its own.
TEST (HostWindow, AWindowDestroyedFromOutsideEndsTheSessionAsACloseDoes)
{
    /** Destroys the host's window once the plug-in has shown itself in it. */
    struct Destroyer final : juce::Timer
    {
        void timerCallback() override
        {
            if (++ticks > 6000)
            {
                timedOut = true;
                juce::MessageManager::getInstance()->stopDispatchLoop();
            }

            for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows() && ! done; ++i)
                if (auto* window = juce::TopLevelWindow::getTopLevelWindow (i)->getWindowHandle(); other.holdsEmbeddedWindow (window))
                {
                    other.destroy (window);
                    done = true;
                }
        }

        OtherProgram other;
        int ticks = 0;
        bool done = false, timedOut = false;
    };

    const auto plugin = HostedPlugin::load (Format::vst3);
    Destroyer destroyer;
    destroyer.startTimer (10);
    showWindow (*plugin, std::nullopt);

    EXPECT_TRUE (destroyer.done);
    EXPECT_FALSE (destroyer.timedOut);
    EXPECT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 0);
    EXPECT_FALSE (plugin->getState().isEmpty());
}

TEST (HostWindow, ARequestToCloseThatXlibHasReadAlreadyClosesTheWindow)
{
    struct AskedWindow final : juce::DocumentWindow
    {
        AskedWindow() : DocumentWindow ("A window asked to close", juce::Colours::black, closeButton)
        {
            setUsingNativeTitleBar (true);
            centreWithSize (200, 100);
            setVisible (true);
        }

        void paint (juce::Graphics& g) override
        {
            DocumentWindow::paint (g);
            painted = true;
        }

        /** Drawn, with the server done with the drawing, so that nothing more comes to the connection of itself. */
        bool isSettled()
        {
            return painted && juce::XWindowSystem::getInstance()->getNumPaintsPendingForWindow ((::Window) getWindowHandle()) == 0;
        }

        void closeButtonPressed() override { closed = true; }

        bool painted = false, closed = false;
    };

    OtherProgram other;

    // Only a window manager makes the atoms that its request to close a window names.
    if (! other.knowsAtom ("WM_PROTOCOLS"))
        GTEST_SKIP();

    AskedWindow window;
    ::Window shown = 0;
    ASSERT_TRUE (vexa::test::pumpUntil ([&] { return (shown = other.findShownWindow ("A window asked to close")) != 0; }));
    ASSERT_TRUE (vexa::test::pumpUntil ([&] { return window.isSettled(); }));
    vexa::test::pumpPending();

    const HeldEvents heldEvents (window.getWindowHandle());
    other.askToClose (shown);

    // As a paint's wait for the server does, JUCE's connection reads as far as an answer, and the request with it.
    auto* const display = juce::XWindowSystem::getInstance()->getDisplay();
    juce::X11Symbols::getInstance()->xSync (display, False);
    ASSERT_GT (juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready), 0);

    EXPECT_TRUE (vexa::test::pumpUntil ([&] { return window.closed; }));
}

TEST (HostWindow, TheProgramShowsTheWindowAndEndsWellHoweverItIsClosed)
{
    enum class Close
    {
        asAWindowManagerDoes,
        byDestroyingTheWindow,
        byAskingTheProgramToStop
    };

    const vexa::test::TemporaryFolder folder;
    OtherProgram other;

    // The program loads the plug-in and its editor before it shows, and lets them go before it ends: some seconds of
    // work each in a sanitized build, which a machine busy with many tests at once can stretch to minutes.
    constexpr int programLimitMs = 5 * 60 * 1000;

    for (const auto close : { Close::asAWindowManagerDoes, Close::byDestroyingTheWindow, Close::byAskingTheProgramToStop })
    {
        // Only a window manager makes the atoms that its request to close a window names.
        if (close == Close::asAWindowManagerDoes && ! other.knowsAtom ("WM_PROTOCOLS"))
            continue;

        SCOPED_TRACE ((int) close);
        const auto state = folder / ("closed " + juce::String ((int) close));
        ProgramUnderTest program;
        ASSERT_TRUE (program.start ({ "open", "--save-state", state.getFullPathName() }));
        auto& host = program.process;
        ::Window window = 0;
        ASSERT_TRUE (vexa::test::pumpUntil ([&] { return (window = other.findShownWindow ("ZT Halvane v1")) != 0 || ! host.isRunning(); },
                                            programLimitMs));
        ASSERT_NE (window, 0u);

        if (close == Close::asAWindowManagerDoes)
            other.askToClose (window);
        else if (close == Close::byDestroyingTheWindow)
            other.destroy ((void*) window);
        else if (host.isRunning())
            program.signal (SIGTERM);

        ASSERT_TRUE (vexa::test::pumpUntil ([&] { return ! host.isRunning(); }, programLimitMs));
        EXPECT_EQ (host.getExitCode(), 0u);
        EXPECT_EQ (host.readAllProcessOutput(), "");

        juce::MemoryBlock saved;
        EXPECT_TRUE (state.loadFileAsData (saved) && vexa::readValueTree (saved).hasType ("ControlData"));
    }
}

TEST (HostWindow, AKnobMovesTheHostsParameterInsideAGesture)
{
    for (const auto format : { Format::vst3, Format::vst2 })
    {
        Recorder recorder;
        const auto plugin = HostedPlugin::load (format);
        prepareSettled (*plugin, 44100.0, 512);
        plugin->setListener (&recorder);

        const auto view = plugin->createView();
        vexa::test::showInWindow (*view);

        // Only the binary knows when its window takes input, so the drag is repeated until it has an effect.
        const auto knob = assets::layout::knobs[0].getBox().toRectangle().getCentre();

        for (int attempt = 0; attempt < 2000 && recorder.get().isEmpty(); ++attempt)
            ASSERT_TRUE (dragUpwards (view->localPointToGlobal (knob)));

        ASSERT_TRUE (vexa::test::pumpUntil ([&] { return recorder.get().endsWith (")"); }));
        EXPECT_TRUE (recorder.get().startsWith ("(0)")) << recorder.get();
        EXPECT_GT (plugin->getParameter (0), 0.32f);
        EXPECT_EQ (view->getLocalBounds(), juce::Rectangle (770, 350));
    }
}
} // namespace host
