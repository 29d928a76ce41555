#pragma once

#include "core/processors/synths/ModulatorSynth.h"

namespace vexa
{
/** A sound generator without voices, which holds the effects that send effects feed. */
class SendContainer final : public ModulatorSynth
{
public:
    SendContainer (MainController*, const juce::String& id);

    juce::Identifier getType() const override { return "SendContainer"; }
    juce::String getDescription() const override { return "A container for send effects."; }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (SendContainer)
};
} // namespace vexa
