/*
 * Pairs each kind of chain with the families it offers, and with the voice count and modulation
 * mode that its modules are created with. The structs keep no state of their own but hand
 * everything to FactoryType, which reads the controller from the owner, so the owner can't be
 * null.
 */
#pragma once

#include "core/processors/registry/FactoryType.h"

namespace vexa
{
struct ModulatorSynthChainFactoryType final : FactoryType
{
    ModulatorSynthChainFactoryType (int voices, Processor* owner) : FactoryType (owner, { ModuleTypes::Family::soundGenerator }, voices) {}
};

struct EffectProcessorChainFactoryType final : FactoryType
{
    // Without a mode the base class falls back to GainMode.
    EffectProcessorChainFactoryType (int voices, Processor* owner) : FactoryType (owner, { ModuleTypes::Family::effect }, voices) {}
};

struct VoiceStartModulatorFactoryType final : FactoryType
{
    VoiceStartModulatorFactoryType (int voices, ModulationMode chainMode, Processor* owner)
        : FactoryType (owner, { ModuleTypes::Family::voiceStartModulator }, voices, chainMode)
    {
    }
};

struct TimeVariantModulatorFactoryType final : FactoryType
{
    // Takes no voice count, because its modules are always created with one voice.
    TimeVariantModulatorFactoryType (ModulationMode chainMode, Processor* owner)
        : FactoryType (owner, { ModuleTypes::Family::timeVariantModulator }, 1, chainMode)
    {
    }
};

struct EnvelopeModulatorFactoryType final : FactoryType
{
    EnvelopeModulatorFactoryType (int voices, ModulationMode chainMode, Processor* owner)
        : FactoryType (owner, { ModuleTypes::Family::envelope }, voices, chainMode)
    {
    }
};

/** All three kinds of modulator, each in a sub-menu. */
struct ModulatorChainFactoryType final : FactoryType
{
    ModulatorChainFactoryType (int voices, ModulationMode, Processor* owner);

    int fillPopupMenu (juce::PopupMenu&, int startIndex) const override;
};

/** The MIDI processors, and the hard-coded scripts in a sub-menu. */
struct MidiProcessorFactoryType final : FactoryType
{
    // Both defaults of the base class apply here: one voice and GainMode.
    explicit MidiProcessorFactoryType (Processor* owner);

    int fillPopupMenu (juce::PopupMenu&, int startIndex) const override;
};
} // namespace vexa
