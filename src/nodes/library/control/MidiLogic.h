#pragma once

#include "base/events/VexaEvent.h"
#include "nodes/library/control/ModeProperty.h"

#include <array>
#include <optional>

namespace nodalis::midi_logic
{
/** Turns a note event into a value from 0 to 1 by its "Mode". A name not in the list keeps the mode. */
class dynamic : public control::pimpl::mode_property
{
public:
    /** Its editor in the graph, which the graph editor defines. */
    class editor;

    static constexpr std::array<const char*, 5> modeNames { "Gate", "Velocity", "NoteNumber", "Frequency", "Random" };

    dynamic() : mode_property (modeNames, 0, Unknown::keepMode) {}

    void initialise (NodeContext&);

    /** Nothing for events that the mode ignores. */
    std::optional<double> getMidiValue (const vexa::VexaEvent&) const noexcept;

    /** Throws unless events reach the node: in a polyphonic network, or inside a "midichain" container. */
    void checkMidiChainParent (bool isPolyphonic) const;

private:
    NodeContext* node = nullptr;
};
} // namespace nodalis::midi_logic
