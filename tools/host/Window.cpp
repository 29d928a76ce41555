#include "host/Window.h"

#include "host/Failure.h"
#include "host/HeldEvents.h"
#include "host/NativeWindowWatcher.h"
#include "wav/StopRequests.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <iostream>

namespace host
{
namespace
{
class PluginWindow final : public juce::DocumentWindow
{
public:
    explicit PluginWindow (HostedPlugin& plugin) : DocumentWindow (plugin.getIdentity().name, juce::Colours::black, closeButton)
    {
        setUsingNativeTitleBar (true);
        setContentOwned (plugin.createView().release(), true);
        centreWithSize (getWidth(), getHeight());
        setVisible (true);
    }

    void closeButtonPressed() override { juce::MessageManager::getInstance()->stopDispatchLoop(); }

    // A window destroyed from outside reads as having no size, until the watcher ends the session: the plug-in's
    // window keeps the size it has.
    void resized() override
    {
        if (! getLocalBounds().isEmpty())
            DocumentWindow::resized();
    }
};

/** Ends the session as a close does when the program is asked to stop. */
class StopWatcher final : private juce::Timer
{
public:
    StopWatcher() { startTimer (100); }

private:
    void timerCallback() override
    {
        if (wav::StopRequests::wasRequested())
        {
            stopTimer();
            juce::MessageManager::getInstance()->stopDispatchLoop();
        }
    }

    const wav::StopRequests requests;
};

/** Plays a clip round and round through the plug-in, on the default output device. */
class LoopPlayer final : private juce::AudioSource
{
public:
    LoopPlayer (HostedPlugin& hosted, Clip clip) : plugin (hosted), clipRate (clip.sampleRate), loop (clip.samples, true, true)
    {
        player.setSource (this);
        devices.initialiseWithDefaultDevices (0, 2);

        if (devices.getCurrentAudioDevice() == nullptr)
            std::cerr << "There is no audio device, so the window is silent.\n";

        devices.addAudioCallback (&player);
    }

    ~LoopPlayer() override
    {
        devices.removeAudioCallback (&player);
        player.setSource (nullptr);
    }

private:
    void prepareToPlay (int blockSize, double sampleRate) override
    {
        resampler.setResamplingRatio (clipRate / sampleRate);
        resampler.prepareToPlay (blockSize, sampleRate);
        plugin.prepare (sampleRate, blockSize, false);
    }

    void releaseResources() override { plugin.release(); }

    void getNextAudioBlock (const juce::AudioSourceChannelInfo& block) override
    {
        resampler.getNextAudioBlock (block);

        if (block.buffer->getNumChannels() == 2)
            plugin.process (*block.buffer);
    }

    HostedPlugin& plugin;
    const double clipRate;
    juce::MemoryAudioSource loop;
    juce::ResamplingAudioSource resampler { &loop, false, 2 };
    juce::AudioSourcePlayer player;
    juce::AudioDeviceManager devices;
};
} // namespace

void showWindow (HostedPlugin& plugin, const std::optional<Clip>& clip)
{
    if (juce::Desktop::getInstance().isHeadless())
        throw Failure ("there is no display to open the window on");

    // Before the window shows, so that no request to stop can come before it is heard.
    const StopWatcher stopWatcher;
    prepareSettled (plugin, 44100.0, 512);
    std::optional<LoopPlayer> player;

    if (clip)
        player.emplace (plugin, *clip);

    const PluginWindow window (plugin);

    // A window destroyed from outside ends the session as a close does: the editor is released and the state saved.
    const NativeWindowWatcher watcher (window.getWindowHandle(), [] { juce::MessageManager::getInstance()->stopDispatchLoop(); });

    // A window manager's request to close the window may come as the window is drawn, and be read with the drawing's
    // answers.
    const HeldEvents heldEvents (window.getWindowHandle());
    juce::MessageManager::getInstance()->runDispatchLoop();
}
} // namespace host
