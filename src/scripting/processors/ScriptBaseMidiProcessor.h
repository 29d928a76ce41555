/*
 * Binds the numbered attributes of a MIDI processor to script components, so that values, defaults
 * and identifiers are all looked up in the content. The full state travels through
 * exportAsValueTree() and restoreFromValueTree(), the component values alone through
 * exportScriptContent() and restoreScriptContent().
 */
#pragma once

#include "core/processors/midi/MidiProcessor.h"
#include "scripting/content/ProcessorWithScriptingContent.h"

namespace vexa
{
/** A MIDI processor whose attributes are the controls of its content. */
class ScriptBaseMidiProcessor : public MidiProcessor, public ProcessorWithScriptingContent
{
public:
    ScriptBaseMidiProcessor (MainController*, const juce::String& id);

    float getAttribute (int index) const override { return getComponentValue (index); }
    // The value goes straight to the component; this class keeps no copy that would have to be
    // held in step.
    void setInternalAttribute (int index, float value) override { setComponentValue (index, value); }
    float getDefaultValue (int index) const override { return getComponentDefaultValue (index); }

    int getNumParameters() const override { return getNumScriptParameters(); }
    juce::Identifier getIdentifierForParameterIndex (int index) const override { return getScriptParameterId (index); }
    int getParameterIndexForIdentifier (const juce::Identifier& name) const override { return getScriptParameterIndex (name); }
    // Empty if no component has this index.
    juce::String getPluginParameterName (int index) const override;
    juce::Identifier getScriptComponentId (int index) const override;

    /** The controls' callbacks have run by the time that a restore returns. */
    juce::ValueTree exportScriptContent() const override { return exportContentValues(); }
    void restoreScriptContent (const juce::ValueTree& values) override { restoreContentValues (values); }

    // One tree holds the base's state and the content, and restoreFromValueTree() expects both in
    // it.
    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;
};
} // namespace vexa
