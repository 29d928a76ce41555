/*
 * Maps type ids to creator functions and runs the one that fits. FactoryType::createProcessor()
 * passes in the chain's voice count and mode, so the creators have to be added before a chain
 * makes its modules.
 */
#include "core/processors/registry/ModuleRegistry.h"

#include "core/processors/synths/ModulatorSynthChain.h"
#include "core/processors/synths/SendContainer.h"

namespace vexa
{
ModuleRegistry::ModuleRegistry()
{
    add<ModulatorSynthChain> ("SynthChain");
    add<SendContainer> ("SendContainer");
}

void ModuleRegistry::add (const juce::Identifier& type, Creator creator)
{
    // Checked in debug builds only. A type outside the tables would never get an index in a
    // FactoryType.
    jassert (ModuleTypes::find (type) != nullptr);
    creators[type.toString()] = std::move (creator);
}

bool ModuleRegistry::canCreate (const juce::Identifier& type) const { return creators.contains (type.toString()); }

std::unique_ptr<Processor> ModuleRegistry::create (const juce::Identifier& type, const Arguments& arguments) const
{
    const auto found = creators.find (type.toString());
    return found != creators.end() ? found->second (arguments) : nullptr;
}

void ModuleRegistry::setIconSource (IconSource newSource) { iconSource = std::move (newSource); }

juce::Path ModuleRegistry::createIcon (const juce::String& iconName, ModuleSymbol fallback) const
{
    return iconSource != nullptr ? iconSource (iconName) : createModuleSymbol (fallback);
}
} // namespace vexa
