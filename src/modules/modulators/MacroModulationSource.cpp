/*
 * On the audio thread, the first value of each macro chain is compared with the one last passed
 * on, and a change is put into an atomic slot with a bit that marks its macro. The timer callback
 * later collects the marked slots and sets those macros. Changes that come between two ticks
 * merge, so a macro then gets only the newest value.
 */
#include "modules/modulators/MacroModulationSource.h"

#include "core/controller/MainController.h"
#include "core/controller/automation/MacroControlBroadcaster.h"
#include "core/controller/automation/MacroManager.h"
#include "core/processors/registry/FactoryTypes.h"

namespace vexa
{
MacroModulationSource::MacroModulationSource (MainController* controller, const juce::String& initialId, int numVoices)
    : ModulatorSynth (controller, initialId, numVoices)
{
    // Starting at -1 makes even a first value of 0 count as a change.
    sentValues.fill (-1.0f);

    for (int i = 0; i < numMacroChains; ++i)
    {
        auto& entry = modChains.add ({ this, "Macro " + juce::String (i + 1), ModChainEntry::Type::Normal, ModulationMode::GainMode });
        entry.getChain()->setFactoryType (std::make_unique<TimeVariantModulatorFactoryType> (ModulationMode::GainMode, entry.getChain()));
    }

    finaliseModChains();
    setter.startOrStop (true);
}

MacroModulationSource::~MacroModulationSource() { setter.startOrStop (false); }

MacroModulationSource::MacroSetter::MacroSetter (MacroModulationSource& source)
    : SimpleTimer (source.getMainController()->getGlobalUIUpdater(), false), owner (source)
{
}

void MacroModulationSource::MacroSetter::timerCallback()
{
    auto* macros = owner.getMainController()->getMacroManager().getMacroChain();
    // Reading and clearing in one step means that a bit set from here on is kept for the next
    // tick.
    const auto indexes = owner.macrosToSet.exchange (0);

    for (int i = 0; i < numMacroChains && macros != nullptr; ++i)
        if ((indexes & (1u << i)) != 0)
            macros->setMacroControl (i, owner.valuesToSet[(size_t) i] * MacroControlBroadcaster::maxMacroValue);
}

void MacroModulationSource::renderMonophonicChains (int startSample, int numSamples)
{
    ModulatorSynth::renderMonophonicChains (startSample, numSamples);

    // Only the part of a block that starts at sample 0 counts, so a block rendered in several
    // parts passes on one value for each macro at most.
    if (startSample != 0)
        return;

    for (int i = 0; i < numMacroChains; ++i)
    {
        const auto& entry = modChains[numBasicEntries + i];
        const auto* values = entry.getMonophonicValues (startSample);

        if (values == nullptr)
            continue;

        // A macro tells all its targets, so it is only told of a change.
        if (const auto value = values[0]; std::abs (value - sentValues[(size_t) i]) > 1.0e-4f)
        {
            sentValues[(size_t) i] = value;
            valuesToSet[(size_t) i] = value;
            // Set after the value is stored, so a tick that sees the bit reads this value or a
            // newer one. The fourth macro, i = 3, has bit 8.
            macrosToSet |= 1u << i;
        }
    }
}
} // namespace vexa
