#pragma once

#include <juce_events/juce_events.h>

namespace host
{
/** Sees that the events of this program's connection to the display are handled even when Xlib has read them already.

    JUCE reads its connection's events when the connection has something to read, but every request that waits for an
    answer, such as a sync or a paint's wait for the server, reads as far as the answer, and Xlib keeps any event that
    came before it in a queue of its own. An event held that way is handled only once another one comes: on a window
    that has nothing more to draw, a window manager's request to close it could wait for ever. While this lives, an
    event so held is followed, ten times a second, by one that JUCE passes over, so that JUCE wakes and reads both.
    Message thread only. Nothing happens where there is no X. */
class HeldEvents final : private juce::Timer
{
public:
    /** The window of this program's own that the waking event is sent to. */
    explicit HeldEvents (void* nativeWindow);
    ~HeldEvents() override;

    /** Sends the waking event now if an event is held. True if one was. */
    bool wakeIfHeld();

private:
    void timerCallback() override { wakeIfHeld(); }

    const juce::pointer_sized_uint window;
    juce::pointer_sized_uint wakeType = 0;
};
} // namespace host
