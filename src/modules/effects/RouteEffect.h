#pragma once

#include "core/processors/effects/MasterEffectProcessor.h"

namespace vexa
{
/** Adds channels of the chain's buffer onto others, along the send connections of its matrix, to build auxiliary paths. */
class RouteEffect final : public MasterEffectProcessor
{
public:
    static constexpr auto typeId = "RouteFX";

    RouteEffect (MainController*, const juce::String& id);

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override
    {
        return "A signal chain tool that allows to duplicate and send the signal to other channels to build AUX signal paths.";
    }

    float getAttribute (int) const override { return 1.0f; }
    void setInternalAttribute (int, float) override {}
    bool hasTail() const override { return false; }

    /** A source channel keeps its signal; its copy is added to the channel that it sends to. */
    void renderWholeBuffer (juce::AudioSampleBuffer&) override;
    void applyEffect (juce::AudioSampleBuffer&, int, int) override {}

    void setSoftBypass (bool, bool) override {}
    bool isFadeOutPending() const override { return false; }
};
} // namespace vexa
