#pragma once

#include "core/processors/synths/ModulatorSynth.h"

namespace vexa
{
/** A sound generator that holds modules and passes events to them, but plays nothing. */
class SilentSynth final : public ModulatorSynth
{
public:
    static constexpr auto typeId = "SilentSynth";

    SilentSynth (MainController* controller, const juce::String& id, int numVoices) : ModulatorSynth (controller, id, numVoices)
    {
        finaliseModChains();
    }

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A sound generator that makes no sound."; }
    bool synthNeedsEnvelope() const override { return false; }
};
} // namespace vexa
