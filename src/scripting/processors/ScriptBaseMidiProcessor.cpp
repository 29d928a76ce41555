/*
 * Looks up component names by parameter index, and saves and restores the processor's state
 * together with its content. Both directions handle the base's state first and the content second.
 */
#include "scripting/processors/ScriptBaseMidiProcessor.h"

#include "core/controller/LockHelpers.h"

namespace vexa
{
// MidiProcessor is the first base, so it is already constructed when the content's base receives
// it as a Processor.
ScriptBaseMidiProcessor::ScriptBaseMidiProcessor (MainController* owner, const juce::String& initialId)
    : MidiProcessor (owner, initialId), ProcessorWithScriptingContent (static_cast<Processor&> (*this))
{
}

juce::String ScriptBaseMidiProcessor::getPluginParameterName (int index) const
{
    const auto component = getScriptingContent()->getComponentAt (index);
    return component != nullptr ? component->getScriptObjectProperty (ScriptComponent::pluginParameterName).toString() : juce::String();
}

juce::Identifier ScriptBaseMidiProcessor::getScriptComponentId (int index) const
{
    // A missing content and an index without a component both give a null identifier.
    const auto component = getScriptingContent() != nullptr ? getScriptingContent()->getComponentAt (index) : nullptr;
    return component != nullptr ? component->getName() : juce::Identifier();
}

juce::ValueTree ScriptBaseMidiProcessor::exportAsValueTree() const
{
    auto state = MidiProcessor::exportAsValueTree();
    saveContent (state);
    return state;
}

void ScriptBaseMidiProcessor::restoreFromValueTree (const juce::ValueTree& state)
{
    MidiProcessor::restoreFromValueTree (state);

    // Taken after the base has restored itself and held until the return, so the content changes
    // under the script lock.
    const LockHelpers::ScopedTypeLock lock (getMainController(), LockHelpers::Type::ScriptLock);
    restoreContent (state);
}
} // namespace vexa
