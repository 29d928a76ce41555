#pragma once

#include "nodes/library/control/ModeProperty.h"

#include <array>

namespace nodalis::duplilogic
{
/** How a clone cable spreads its value over the clones, by its "Mode". A name not in the list sends 0. */
class dynamic : public control::pimpl::mode_property
{
public:
    /** Its editor in the graph, which the graph editor defines. */
    class editor;

    static constexpr std::array<const char*, 9> modeNames { "Spread", "Scale",   "Harmonics", "Random", "Triangle",
                                                            "Fixed",  "Nyquist", "Ducker",    "Toggle" };
    enum Mode
    {
        spread = 0,
        scale,
        harmonics,
        random,
        triangle,
        fixed,
        nyquist,
        ducker,
        toggle
    };

    dynamic() : mode_property (modeNames, spread) {}

    /** The value of clone i of n, for the value x and the gamma g. */
    double getValue (int cloneIndex, int numClones, double x, double gamma) const noexcept;
};
} // namespace nodalis::duplilogic
