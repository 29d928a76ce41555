#pragma once

#include "core/processors/synths/ModulatorSynth.h"

namespace vexa
{
/** Plays white noise for each note, the same on both sides. It has no pitch. */
class NoiseSynth final : public ModulatorSynth
{
public:
    static constexpr auto typeId = "Noise";

    NoiseSynth (MainController*, const juce::String& id, int numVoices);

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A white noise generator."; }
};
} // namespace vexa
