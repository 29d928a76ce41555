#pragma once

#include "nodes/library/control/ModeProperty.h"

#include <array>

namespace nodalis::faders
{
/** The crossfader's curves, chosen by the "Mode" property. A name not in the list gives 0 on every output. */
class dynamic : public control::pimpl::mode_property
{
public:
    /** Its editor in the graph, which the graph editor defines. */
    class editor;

    static constexpr std::array<const char*, 9> modeNames { "Switch", "Linear",      "Overlap",   "Squared",  "RMS",
                                                            "Cosine", "Cosine Half", "Harmonics", "Threshold" };

    dynamic() : mode_property (modeNames, 1) {}

    /** The gain of output k of n at the input x, as the fader sends it and its editor draws it. */
    double getFadeValue (int outputIndex, int numOutputs, double input) const noexcept;
};
} // namespace nodalis::faders
