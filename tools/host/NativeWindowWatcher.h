#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace host
{
/** Tells when a window on the screen is destroyed, by anyone: the desktop, another program or the plug-in.

    JUCE passes over that event, so a window destroyed from outside would leave the host waiting for a close that
    never comes. On X this watches on a connection of its own. Message thread only; it calls back there, once.
*/
class NativeWindowWatcher final : private juce::AsyncUpdater
{
public:
    NativeWindowWatcher (void* nativeWindow, std::function<void()> onDestroyed);
    ~NativeWindowWatcher() override;

private:
    void readEvents();
    void handleAsyncUpdate() override;

    struct Poll;

    const std::function<void()> onDestroyed;
    const juce::pointer_sized_uint window;
    void* connection = nullptr;
    std::unique_ptr<Poll> poll;
};
} // namespace host
