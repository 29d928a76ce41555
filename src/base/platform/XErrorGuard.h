#pragma once

/** Keeps an X error on one of this binary's own connections to the display from ending the process.

    Xlib has one error handler for the whole process, and its default one prints the error and calls exit(). JUCE
    replaces it only in a standalone application, so a plug-in's window, and a host that starts JUCE by hand, live under
    the default: a window that the server destroyed behind our back (a host destroying the parent of the editor before
    it detaches it) makes the next request on it end the host, with every project it holds.

    While a guard lives, errors on JUCE's connection in this binary, and on those added here, are counted and ignored.
    Errors on any other connection go on to the handler that was in force before, so the host's own handling, and the
    error traps of other toolkits, go on working. A binary with a window keeps one for as long as it is loaded
    (`ignoreOwnXErrors`): errors can come back until the connection is closed, which is after the last editor is gone.

    On other systems it does nothing.
*/
namespace vexa::platform
{
class XErrorGuard
{
public:
    /** Any thread. Guards nest: the last one to go puts back the handler that the first replaced, after collecting the
        errors still on their way when it is on the thread that owns JUCE's connection. If another handler has been put
        over this one meanwhile, this one stays under it and only passes errors on. */
    XErrorGuard();
    ~XErrorGuard();

    XErrorGuard (const XErrorGuard&) = delete;
    XErrorGuard& operator= (const XErrorGuard&) = delete;

    /** A further connection of this binary's own, as one that only watches a window. Remove it once it is closed. */
    static void addConnection (void* display) noexcept;
    static void removeConnection (void* display) noexcept;

    /** The errors ignored in this binary so far. Any thread. */
    static int getNumIgnoredErrors() noexcept;
};

/** Guards this binary's connections from now until it is unloaded. Call it before opening a window. Any thread. */
void ignoreOwnXErrors();
} // namespace vexa::platform
