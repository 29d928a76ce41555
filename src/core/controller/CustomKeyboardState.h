#pragma once

#include "base/async/SafeChangeBroadcaster.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

namespace vexa
{
/** What the on-screen keyboards play into and show. It sends a change message when a key's colour changes. */
class CustomKeyboardState : public SafeChangeBroadcaster, public juce::MidiKeyboardState
{
public:
    static constexpr int numColouredKeys = 127;

    /** Hears what is injected, on the thread that injects it. Notes that are played reach juce::MidiKeyboardState::Listener. */
    class MessageListener
    {
    public:
        virtual ~MessageListener() = default;
        virtual void handleMessage (const juce::MidiMessage&) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (MessageListener)
    };

    /** Any thread but the audio thread. A key out of range is ignored. */
    void setColourOfKey (int key, juce::Colour);
    juce::Colour getColourOfKey (int key) const noexcept;
    bool hasCustomColour (int key) const noexcept { return getColourOfKey (key) != juce::Colour(); }
    void resetColours();

    void setLowestKey (int key) noexcept { lowestKey = key; }
    int getLowestKey() const noexcept { return lowestKey; }

    /** Adds any message to the pending ones, without pressing a key. Those older than half a second are dropped. */
    void injectMessage (const juce::MidiMessage&);

    /** Oldest first, stamped with the millisecond counter. */
    std::vector<juce::MidiMessage> takeInjectedMessages();

    void addMessageListener (MessageListener* listener) { messageListeners.add (listener); }
    void removeMessageListener (MessageListener* listener) { messageListeners.remove (listener); }

private:
    std::array<std::atomic<juce::uint32>, numColouredKeys> colours {};
    std::atomic<int> lowestKey { 40 };

    std::mutex injectionLock;
    std::vector<juce::MidiMessage> injected;
    WeakListenerList<MessageListener> messageListeners;
};
} // namespace vexa
