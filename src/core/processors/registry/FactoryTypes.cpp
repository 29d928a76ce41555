/*
 * Builds the menus of the two chains that put families in sub-menus. Each helper returns the next
 * free id, which the next family starts from.
 */
#include "core/processors/registry/FactoryTypes.h"

namespace vexa
{
using ModuleTypes::Family;

ModulatorChainFactoryType::ModulatorChainFactoryType (int voices, ModulationMode chainMode, Processor* owner)
    : FactoryType (owner, { Family::voiceStartModulator, Family::timeVariantModulator, Family::envelope }, voices, chainMode)
{
}

int ModulatorChainFactoryType::fillPopupMenu (juce::PopupMenu& menu, int startIndex) const
{
    // With nothing refused and a startIndex of 1, the eight voice start types get 1 to 8, the
    // seven time variant types 9 to 15, and the envelopes start at 16.
    auto nextId = addSubMenu (menu, "VoiceStart", Family::voiceStartModulator, startIndex);
    nextId = addSubMenu (menu, "TimeVariant", Family::timeVariantModulator, nextId);
    return addSubMenu (menu, "Envelopes", Family::envelope, nextId);
}

MidiProcessorFactoryType::MidiProcessorFactoryType (Processor* owner)
    : FactoryType (owner, { Family::midiProcessor, Family::hardcodedScript })
{
}

int MidiProcessorFactoryType::fillPopupMenu (juce::PopupMenu& menu, int startIndex) const
{
    const auto nextId = addMenuItems (menu, Family::midiProcessor, startIndex, false);
    return addSubMenu (menu, "Hardcoded Scripts", Family::hardcodedScript, nextId);
}
} // namespace vexa
