// Xlib's own declarations, kept apart from JUCE's.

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
} // namespace

void forgiveWindowsThatHaveGone()
{
    auto* library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_NODELETE);

    if (library == nullptr)
        return;

    if (auto* setHandler = reinterpret_cast<XErrorHandler (*) (XErrorHandler)> (dlsym (library, "XSetErrorHandler")))
        xlibHandler = setHandler (&forgive);
}
} // namespace vexa::test

#else

namespace vexa::test
{
void forgiveWindowsThatHaveGone() {}
} // namespace vexa::test

#endif
