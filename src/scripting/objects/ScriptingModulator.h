/*
 * Lets a script read and drive a modulator through a module reference that may point to nothing.
 * Level reads go through getCurrentLevel(), which asks objectExists() before it touches the
 * module, so a missing one reads as zero.
 */
#pragma once

#include "scripting/objects/ModuleReference.h"

namespace vexa::ScriptingObjects
{
/** Its intensity is in the unit of its chain: semitones for pitch. */
class ScriptingModulator final : public AssignableModuleReference
{
public:
    ScriptingModulator (ScriptHost*, Processor*);

    juce::Identifier getObjectName() const override { return "Modulator"; }
    juce::String describeName() const override { return describeModuleId(); }
    // Rounded to two decimals: 0.456 shows as "0.46".
    juce::String describeValue() const override { return objectExists() ? juce::String (getCurrentLevel(), 2) : "0.0"; }

    int toIndex (const juce::var& subscript) const override;

private:
    void setIntensity (float);
    float getIntensity() const;
    float getCurrentLevel() const { return objectExists() ? getModule()->getOutputValue() : 0.0f; }
    juce::var asTableProcessor() const;
};
} // namespace vexa::ScriptingObjects
