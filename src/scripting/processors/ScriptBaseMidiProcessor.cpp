#include "scripting/processors/ScriptBaseMidiProcessor.h"

#include "core/controller/LockHelpers.h"

namespace vexa
{
ScriptBaseMidiProcessor::ScriptBaseMidiProcessor (MainController* owner, const juce::String& initialId)
    : MidiProcessor (owner, initialId), ProcessorWithScriptingContent (static_cast<Processor&> (*this))
{
}

juce::String ScriptBaseMidiProcessor::getPluginParameterName (int index) const
{
    const auto component = getScriptingContent()->getComponentAt (index);
    return component != nullptr ? component->getScriptObjectProperty (ScriptComponent::pluginParameterName).toString() : juce::String();
}

juce::ValueTree ScriptBaseMidiProcessor::exportScriptContent() const
{
    // Without the script lock: a host that saves must not wait for a script, and the components guard their own values.
    return getScriptingContent()->exportAsValueTree();
}

void ScriptBaseMidiProcessor::restoreScriptContent (const juce::ValueTree& values)
{
    const LockHelpers::ScopedTypeLock lock (getMainController(), LockHelpers::Type::ScriptLock);
    ++numRestores;
    getScriptingContent()->restoreControlValuesFromPreset (values);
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

    const LockHelpers::ScopedTypeLock lock (getMainController(), LockHelpers::Type::ScriptLock);
    restoreContent (state);
}
} // namespace vexa
