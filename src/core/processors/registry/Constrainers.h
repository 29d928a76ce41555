#pragma once

#include "core/processors/registry/FactoryType.h"

namespace vexa
{
/** For the children of a synthesiser group. */
struct SynthGroupConstrainer final : FactoryType::Constrainer
{
    bool allowType (const juce::Identifier&) const override;
    juce::String getDescription() const override { return "No container modules"; }
};

/** For the effects of a group's child, which is only ever rendered voice by voice. */
struct SynthGroupFXConstrainer final : FactoryType::Constrainer
{
    bool allowType (const juce::Identifier&) const override;
    juce::String getDescription() const override { return "Only Polyphonic FX"; }
};

/** For the chains of a container, which has no voices of its own. */
struct NoMidiInputConstrainer final : FactoryType::Constrainer
{
    bool allowType (const juce::Identifier&) const override;
    juce::String getDescription() const override { return "No voice modulators"; }
};

struct NoGlobalEnvelopeConstrainer final : FactoryType::Constrainer
{
    bool allowType (const juce::Identifier&) const override;
    juce::String getDescription() const override { return "No global envelopes"; }
};
} // namespace vexa
