#pragma once

#include "core/processors/synths/ModulatorSynth.h"

namespace vexa
{
/** A sound generator that makes no sound: each of its eight chains of time-variant modulators drives the macro control of
    its number, once per block. An empty chain leaves its macro alone.
*/
class MacroModulationSource final : public ModulatorSynth
{
public:
    static constexpr auto typeId = "MacroModulationSource";
    static constexpr int numMacroChains = 8;

    MacroModulationSource (MainController*, const juce::String& id, int numVoices);

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A modulation source for the macro controls"; }

    /** Null for an index out of range. */
    ModulatorChain* getMacroChain (int index) const noexcept { return modChains.getChain (numBasicEntries + index); }

    void renderMonophonicChains (int startSample, int numSamples) override;
    void createDefaultEnvelope() override {}
    bool synthNeedsEnvelope() const override { return false; }

private:
    std::array<float, numMacroChains> sentValues;
};
} // namespace vexa
