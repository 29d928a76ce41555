/*
 * Gathers played notes and injected messages in one queue for the audio thread, and keeps the
 * colours of the keys. The object is its own keyboard listener, so a key press comes back through
 * handleNoteOn() or handleNoteOff() and joins the queue there.
 */
#include "core/controller/CustomKeyboardState.h"

namespace vexa
{
CustomKeyboardState::CustomKeyboardState (PooledUIUpdater* updater) : isPooled (updater != nullptr)
{
    enablePooledUpdate (updater);
    addListener (this);
}

CustomKeyboardState::~CustomKeyboardState() { removeListener (this); }

void CustomKeyboardState::setColourOfKey (int key, juce::Colour colour)
{
    if (juce::isPositiveAndBelow (key, numColouredKeys))
        colours[(size_t) key] = colour.getARGB();

    if (isPooled)
        sendPooledChangeMessage();
    else
        sendChangeMessage();
}

juce::Colour CustomKeyboardState::getColourOfKey (int key) const noexcept
{
    return juce::isPositiveAndBelow (key, numColouredKeys) ? juce::Colour (colours[(size_t) key].load()) : juce::Colour();
}

void CustomKeyboardState::resetColours()
{
    // Zero is the value of a default juce::Colour, so hasCustomColour() then returns false.
    std::fill (colours.begin(), colours.end(), 0u);
    sendChangeMessage();
}

void CustomKeyboardState::injectMessage (const juce::MidiMessage& message)
{
    addPending (message);
    messageListeners.call ([&] (MessageListener& listener) { listener.handleMessage (message); });
}

void CustomKeyboardState::addPending (const juce::MidiMessage& message)
{
    // An entry has room for three bytes. Longer messages, such as most sysex, and empty ones
    // aren't queued, but injectMessage() still passes them to its listeners.
    if (message.getRawDataSize() > 3 || message.getRawDataSize() == 0)
        return;

    PendingMessage entry;
    std::copy_n (message.getRawData(), message.getRawDataSize(), entry.bytes.begin());
    entry.size = message.getRawDataSize();
    // The same clock as in takePendingMessages(), which judges the age by it.
    entry.timeStamp = juce::Time::getMillisecondCounterHiRes();

    // A full queue drops the message: the block that empties it is late anyway.
    pending.tryPush (std::move (entry));
}

void CustomKeyboardState::handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    addPending (juce::MidiMessage::noteOn (channel, note, velocity));
}

void CustomKeyboardState::handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    addPending (juce::MidiMessage::noteOff (channel, note, velocity));
}
} // namespace vexa
