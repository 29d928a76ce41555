#pragma once

#include "nodes/runtime/properties/NodeProperty.h"

#include <array>

namespace nodalis::duplilogic
{
/** How a clone cable spreads its value over the clones, by its "Mode". A name not in the list sends 0. */
class dynamic
{
public:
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

    void initialise (NodeContext&);
    void setMode (const juce::Identifier&, const juce::var& value) noexcept;
    int getMode() const noexcept { return mode; }

    /** The value of clone i of n, for the value x and the gamma g. */
    double getValue (int cloneIndex, int numClones, double x, double gamma) const noexcept;

    NodePropertyT<juce::String> modeProperty { "Mode", modeNames[0] };

private:
    std::atomic<int> mode { spread };
};
} // namespace nodalis::duplilogic
