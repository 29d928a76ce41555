#pragma once

#include "core/processors/synths/ModulatorSynth.h"

namespace vexa
{
/** A sound generator that makes no sound: each of its eight chains of time-variant modulators drives the macro control of
    its number. An empty chain leaves its macro alone.

    A macro calls whatever it controls, so the audio thread only leaves the value of each block here; the macros are set
    from it on the message thread, at the next tick of the interface's timer.
*/
class MacroModulationSource final : public ModulatorSynth
{
public:
    static constexpr auto typeId = "MacroModulationSource";
    static constexpr int numMacroChains = 8;

    MacroModulationSource (MainController*, const juce::String& id, int numVoices);
    ~MacroModulationSource() override;

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A modulation source for the macro controls"; }

    /** Null for an index out of range. */
    ModulatorChain* getMacroChain (int index) const noexcept { return modChains.getChain (numBasicEntries + index); }

    void renderMonophonicChains (int startSample, int numSamples) override;
    void createDefaultEnvelope() override {}
    bool synthNeedsEnvelope() const override { return false; }

private:
    struct MacroSetter final : PooledUIUpdater::SimpleTimer
    {
        MacroSetter (MacroModulationSource& source);
        void timerCallback() override;

        MacroModulationSource& owner;
    };

    std::array<float, numMacroChains> sentValues;
    std::array<std::atomic<float>, numMacroChains> valuesToSet {};
    std::atomic<std::uint32_t> macrosToSet { 0 };
    MacroSetter setter { *this };
};
} // namespace vexa
