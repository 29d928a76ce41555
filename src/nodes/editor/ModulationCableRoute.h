#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace nodalis
{
class DspNetworkGraph;
class ParameterSlider;

/** The way that a modulation cable takes into a knob of a node lying below the node of its source.

    The plain sagging cable would climb to the knob's plug from below, through the title, the display and the knobs of the
    node that it drives. This one turns to the side low in the source's node, above the audio lines that leave it (or
    below the node where there is no room), runs beside the nodes on its way, comes into the knob's node above the row
    of the knob, goes down between that knob and its neighbour, and reaches the plug at the bottom of the knob from the
    side, between the knob's ring and the letters of its name. Message thread only.
*/
class ModulationCableRoute
{
public:
    /** The route in the canvas's coordinates, from the source's cable end to the knob's; nothing where the knob's node does
        not lie wholly below the source's node or either has none, and the plain cable serves.
    */
    static std::optional<juce::Path> find (DspNetworkGraph&, juce::Component& source, ParameterSlider& target);

    /** The cable that the canvas draws from a modulation output to a knob: the route where there is one, else the plain
        sagging cable.
    */
    static juce::Path getCable (DspNetworkGraph&, juce::Component& source, ParameterSlider& target);

    /** How far the route keeps from the side of a node, and the radius of its bends. */
    static constexpr float sideClearance = 6.0f, bendRadius = 6.0f;
};
} // namespace nodalis
