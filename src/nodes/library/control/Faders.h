#pragma once

#include "nodes/runtime/properties/NodeProperty.h"

#include <array>

namespace nodalis::faders
{
/** The crossfader's curves, chosen by the "Mode" property. A name not in the list gives 0 on every output. */
class dynamic
{
public:
    static constexpr std::array<const char*, 9> modeNames { "Switch", "Linear",      "Overlap",   "Squared",  "RMS",
                                                            "Cosine", "Cosine Half", "Harmonics", "Threshold" };

    void initialise (NodeContext&);
    void setMode (const juce::Identifier&, const juce::var& value) noexcept;
    int getMode() const noexcept { return mode; }

    /** The gain of output k of n at the input x, as the fader sends it and its editor draws it. */
    double getFadeValue (int outputIndex, int numOutputs, double input) const noexcept;

    NodePropertyT<juce::String> modeProperty { "Mode", modeNames[1] };

private:
    std::atomic<int> mode { 1 };
};
} // namespace nodalis::faders
