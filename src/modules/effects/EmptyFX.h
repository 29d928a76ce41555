#pragma once

#include "core/processors/effects/MasterEffectProcessor.h"

namespace vexa
{
/** Holds a place in a chain, and leaves the signal alone. A slot effect holds one while it is clear. */
class EmptyFX final : public MasterEffectProcessor
{
public:
    static constexpr auto typeId = "EmptyFX";

    EmptyFX (MainController* controller, const juce::String& id) : MasterEffectProcessor (controller, id) { finaliseModChains(); }

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A simple effect that does nothing."; }

    float getAttribute (int) const override { return 0.0f; }
    void setInternalAttribute (int, float) override {}
    bool hasTail() const override { return false; }
    void applyEffect (juce::AudioSampleBuffer&, int, int) override {}
};
} // namespace vexa
