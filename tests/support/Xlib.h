#pragma once

namespace vexa::test
{
/** Keeps an error about a window that has gone from ending the process. Other errors go to Xlib's own handler. */
void forgiveWindowsThatHaveGone();

/** Has JUCE take in every event that the display has sent it so far, such as those of a real pointer that another
    program moved.

    JUCE reads the display's events only once its connection has something new to read. A request that waits for its
    answer, as asking where the pointer is does, reads whatever events came in before the answer too, and those then wait
    in Xlib's queue until something more arrives. A real pointer that has stopped sends nothing more, so an empty message
    is sent to the window from a connection of its own, behind everything that the display has done so far.
    The window is the native handle of a JUCE window.
*/
void deliverWindowEvents (void* nativeWindow);
} // namespace vexa::test
