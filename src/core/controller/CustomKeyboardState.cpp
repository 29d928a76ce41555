#include "core/controller/CustomKeyboardState.h"

namespace vexa
{
void CustomKeyboardState::setColourOfKey (int key, juce::Colour colour)
{
    if (juce::isPositiveAndBelow (key, numColouredKeys))
        colours[(size_t) key] = colour.getARGB();

    sendChangeMessage();
}

juce::Colour CustomKeyboardState::getColourOfKey (int key) const noexcept
{
    return juce::isPositiveAndBelow (key, numColouredKeys) ? juce::Colour (colours[(size_t) key].load()) : juce::Colour();
}

void CustomKeyboardState::resetColours()
{
    std::fill (colours.begin(), colours.end(), 0u);
    sendChangeMessage();
}

void CustomKeyboardState::injectMessage (const juce::MidiMessage& message)
{
    constexpr double maxAgeMs = 500.0;

    {
        const std::scoped_lock guard (injectionLock);
        const auto now = juce::Time::getMillisecondCounterHiRes();
        std::erase_if (injected, [now] (const auto& old) { return old.getTimeStamp() < now - maxAgeMs; });
        injected.push_back (message.withTimeStamp (now));
    }

    messageListeners.call ([&] (MessageListener& listener) { listener.handleMessage (message); });
}

std::vector<juce::MidiMessage> CustomKeyboardState::takeInjectedMessages()
{
    const std::scoped_lock guard (injectionLock);
    return std::exchange (injected, {});
}
} // namespace vexa
