#pragma once

#include "base/events/VexaEvent.h"
#include "nodes/runtime/properties/NodeProperty.h"

#include <array>
#include <optional>

namespace nodalis::midi_logic
{
/** Turns a note event into a value from 0 to 1 by its "Mode". A name not in the list keeps the mode. */
class dynamic
{
public:
    static constexpr std::array<const char*, 5> modeNames { "Gate", "Velocity", "NoteNumber", "Frequency", "Random" };

    void initialise (NodeContext&);
    void setMode (const juce::Identifier&, const juce::var& value) noexcept;
    int getMode() const noexcept { return mode; }

    /** Nothing for events that the mode ignores. */
    std::optional<double> getMidiValue (const vexa::VexaEvent&) const noexcept;

    /** Throws unless events reach the node: in a polyphonic network, or inside a "midichain" container. */
    void checkMidiChainParent (bool isPolyphonic) const;

    NodePropertyT<juce::String> modeProperty { "Mode", modeNames[0] };

private:
    NodeContext* node = nullptr;
    std::atomic<int> mode { 0 };
};
} // namespace nodalis::midi_logic
