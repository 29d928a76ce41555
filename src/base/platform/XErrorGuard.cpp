// Built with JUCE's X declarations (see the room's CMakeLists.txt), for the display of JUCE's own connection.

#include "base/platform/XErrorGuard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <mutex>

#if JUCE_LINUX || JUCE_BSD
#include <dlfcn.h>

namespace vexa::platform
{
namespace
{
using ErrorHandler = int (*) (::Display*, XErrorEvent*);

/** The handler is one for the whole process, so what it knows is one for the whole binary.

    Its functions come from a reference to libX11 of its own: JUCE lets go of the library when it shuts down, and the
    handler has to be put back after that, when the last connection has been closed. */
class Chain
{
public:
    static Chain& get()
    {
        static Chain chain;
        return chain;
    }

    void join()
    {
        const std::scoped_lock guard (lock);

        if (users++ > 0 || ! isLoaded())
            return;

        // Still in place from an earlier guard, under a handler put over it since: it is taken up again where it is.
        if (! isInstalled)
            previous = setErrorHandler (&handle);

        isInstalled = true;
        isActive = true;
    }

    void leave()
    {
        const std::scoped_lock guard (lock);

        if (--users > 0 || ! isInstalled)
            return;

        collectPendingErrors();
        isActive = false;

        const auto current = setErrorHandler (previous);

        if (current == &handle)
            isInstalled = false;
        else
            setErrorHandler (current); // someone else's, which may hand errors on to this one
    }

    void setConnection (void* display, bool shouldBeIgnored) noexcept
    {
        for (auto& slot : connections)
        {
            void* expected = shouldBeIgnored ? nullptr : display;

            if (slot.compare_exchange_strong (expected, shouldBeIgnored ? display : nullptr))
                return;
        }

        jassert (! shouldBeIgnored); // more watching connections than there are slots
    }

    int getNumIgnored() const noexcept { return numIgnored; }

private:
    Chain() = default;

    ~Chain()
    {
        if (library != nullptr)
            dlclose (library);
    }

    bool isLoaded()
    {
        if (library == nullptr)
        {
            library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);

            if (library == nullptr)
                return false;

            setErrorHandler = reinterpret_cast<decltype (setErrorHandler)> (dlsym (library, "XSetErrorHandler"));
            sync = reinterpret_cast<decltype (sync)> (dlsym (library, "XSync"));
        }

        return setErrorHandler != nullptr && sync != nullptr;
    }

    static ::Display* getJuceDisplay() noexcept
    {
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    }

    bool isOwn (::Display* display) const noexcept
    {
        if (display == nullptr)
            return false;

        if (display == getJuceDisplay())
            return true;

        for (auto& slot : connections)
            if (slot.load() == display)
                return true;

        return false;
    }

    /** Requests already sent may still fail; their errors are brought in while this handler can take them. Only the
        thread that owns JUCE's connection may use it, and the others are used only by their owners. */
    void collectPendingErrors()
    {
        if (! juce::MessageManager::existsAndIsCurrentThread())
            return;

        if (auto* display = getJuceDisplay())
        {
            const juce::XWindowSystemUtilities::ScopedXLock xLock;
            sync (display, False);
        }
    }

    static int handle (::Display* display, XErrorEvent* error)
    {
        auto& chain = get();

        if (chain.isActive && chain.isOwn (display))
        {
            ++chain.numIgnored;
            return 0;
        }

        const auto next = chain.previous.load();
        return next != nullptr ? next (display, error) : 0;
    }

    std::mutex lock;
    int users = 0;
    bool isInstalled = false;
    std::atomic<bool> isActive { false };
    std::atomic<ErrorHandler> previous { nullptr };
    std::array<std::atomic<void*>, 4> connections {};
    std::atomic<int> numIgnored { 0 };

    void* library = nullptr;
    ErrorHandler (*setErrorHandler) (ErrorHandler) = nullptr;
    int (*sync) (::Display*, int) = nullptr;
};
} // namespace

XErrorGuard::XErrorGuard() { Chain::get().join(); }
XErrorGuard::~XErrorGuard() { Chain::get().leave(); }

void XErrorGuard::addConnection (void* display) noexcept { Chain::get().setConnection (display, true); }
void XErrorGuard::removeConnection (void* display) noexcept { Chain::get().setConnection (display, false); }
int XErrorGuard::getNumIgnoredErrors() noexcept { return Chain::get().getNumIgnored(); }

void ignoreOwnXErrors()
{
    // Made after the chain, so it goes before it when the binary is unloaded.
    static const XErrorGuard guard;
}
} // namespace vexa::platform

#else

namespace vexa::platform
{
XErrorGuard::XErrorGuard() = default;
XErrorGuard::~XErrorGuard() = default;
void XErrorGuard::addConnection (void*) noexcept {}
void XErrorGuard::removeConnection (void*) noexcept {}
int XErrorGuard::getNumIgnoredErrors() noexcept { return 0; }
void ignoreOwnXErrors() {}
} // namespace vexa::platform

#endif
