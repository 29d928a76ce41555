#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace host
{
/** Tells when a window on the screen is destroyed, by anyone: the desktop, another program or the plug-in.

    JUCE passes over that event, so a window destroyed from outside would leave the host waiting for a close that
    never comes. This watches on a connection of its own. Message thread only; it calls back there, once.
*/
class NativeWindowWatcher final : private juce::AsyncUpdater
{
public:
    NativeWindowWatcher (void* nativeWindow, std::function<void()> onDestroyed);
    ~NativeWindowWatcher() override;

private:
    void readEvents();
    void handleAsyncUpdate() override;

    const std::function<void()> onDestroyed;
    const unsigned long window;
    void* connection = nullptr;
};
} // namespace host
