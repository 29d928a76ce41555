#pragma once

#include "base/async/SafeChangeBroadcaster.h"
#include "base/threads/ThreadTokenQueue.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>

namespace vexa
{
/** What the on-screen keyboards play into and show. It sends a change message when a key's colour changes.

    The notes that are played on it and the messages injected into it wait for the controller, which takes them at the
    start of each block.
*/
class CustomKeyboardState : public SafeChangeBroadcaster, public juce::MidiKeyboardState, private juce::MidiKeyboardState::Listener
{
public:
    static constexpr int numColouredKeys = 127;

    /** How many messages can wait for the next block. More are dropped. */
    static constexpr int pendingCapacity = 256;

    /** With an updater, colour changes reach the listeners on its tick, so that the audio thread may make them too. */
    explicit CustomKeyboardState (PooledUIUpdater* = nullptr);
    ~CustomKeyboardState() override;

    /** Hears what is injected, on the thread that injects it. Notes that are played reach juce::MidiKeyboardState::Listener. */
    class MessageListener
    {
    public:
        virtual ~MessageListener() = default;
        virtual void handleMessage (const juce::MidiMessage&) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (MessageListener)
    };

    /** Any thread; the audio thread only where the state has an updater. A key out of range is ignored, but still
        sends the message. */
    void setColourOfKey (int key, juce::Colour);
    juce::Colour getColourOfKey (int key) const noexcept;
    bool hasCustomColour (int key) const noexcept { return getColourOfKey (key) != juce::Colour(); }
    void resetColours();

    void setLowestKey (int key) noexcept { lowestKey = key; }
    int getLowestKey() const noexcept { return lowestKey; }

    /** Adds any message to the pending ones, without pressing a key. Those older than half a second are dropped. */
    void injectMessage (const juce::MidiMessage&);

    /** Audio thread: hands the waiting messages of up to three bytes to the function, oldest first and at time 0, and forgets them.
        Those older than half a second are dropped. It neither allocates nor waits.
    */
    template <typename Function>
    void takePendingMessages (Function&& function)
    {
        using enum MultithreadedQueueHelpers::ReturnStatus;
        const auto oldest = juce::Time::getMillisecondCounterHiRes() - maxAgeMs;

        pending.callForEveryElementInQueue ([&] (const PendingMessage& message) {
            if (message.timeStamp >= oldest)
                function (juce::MidiMessage (message.bytes.data(), message.size, 0.0));

            return Continue;
        });
    }

    void addMessageListener (MessageListener* listener) { messageListeners.add (listener); }
    void removeMessageListener (MessageListener* listener) { messageListeners.remove (listener); }

private:
    static constexpr double maxAgeMs = 500.0;
    const bool isPooled;

    struct PendingMessage
    {
        std::array<juce::uint8, 3> bytes {};
        int size = 0;
        double timeStamp = 0.0;
    };

    void addPending (const juce::MidiMessage&);

    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override;

    std::array<std::atomic<juce::uint32>, numColouredKeys> colours {};
    std::atomic<int> lowestKey { 40 };

    // Several threads may add, the audio thread among them (a script that plays from the interface), and only the
    // audio thread takes: neither side waits or allocates.
    ThreadTokenQueue<PendingMessage> pending { pendingCapacity };
    WeakListenerList<MessageListener> messageListeners;
};
} // namespace vexa
