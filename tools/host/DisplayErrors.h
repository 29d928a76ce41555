#pragma once

#include <functional>

namespace host
{
/** Puts in the handlers of X errors that JUCE puts in only for a standalone application, which this program is not to
    JUCE, since it starts JUCE by hand: without them Xlib's own end the process at the first error, such as a window's
    request for an atom that only a window manager makes. The plug-in's window and the window watcher put theirs over
    these, and hand on the errors that are not theirs. Call it before anything connects to the display. Nothing happens
    where there is no X. */
void handleDisplayErrors();

/** What to do before the program ends because the server of the display has gone, on whichever thread finds it gone:
    such as saving what the user would otherwise lose. Only the first connection that is lost is reported, and the
    program then ends with exit code 1. */
void setLastCallOnLostDisplay (std::function<void()>);

/** For a command that needs no display: neither this program's JUCE nor the plug-in's connects to one, as the plug-in's
    does as it loads, so that a server that is missing, or that goes away, changes nothing. Call it before the plug-in is
    loaded. */
void keepAwayFromTheDisplay();
} // namespace host
