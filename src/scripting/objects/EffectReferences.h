#pragma once

#include "scripting/objects/ModuleReference.h"

namespace vexa::ScriptingObjects
{
class ScriptingEffect final : public ModuleReference
{
public:
    /** The numbers of the filters' modes. */
    class FilterModeObject final : public ConstScriptingObject
    {
    public:
        explicit FilterModeObject (ScriptHost*);

        juce::Identifier getObjectName() const override { return "FilterModes"; }
        bool objectExists() const override { return true; }
    };

    ScriptingEffect (ScriptHost*, Processor*);

    juce::Identifier getObjectName() const override { return "Effect"; }
    juce::String describeName() const override { return describeModuleId(); }

private:
    bool isSuspended() const;
};

/** It stands for the slot, whichever effect is in that. */
class ScriptingSlotFX final : public ModuleReference
{
public:
    ScriptingSlotFX (ScriptHost*, Processor*);

    juce::Identifier getObjectName() const override { return "SlotFX"; }
    juce::String describeName() const override { return describeModuleId(); }

private:
    /** The new effect, or an invalid reference if the slot changes only later: called from any thread but the scripting and
        the loading thread, or for a slot that holds a script processor, the change is the scripting thread's, made between
        its tasks, so that the audio thread makes and frees no effect and no effect or engine goes while a script runs in it.
    */
    ScriptingEffect* setEffect (const juce::String& name);
    juce::var getCurrentEffect() const;
    void clear();
    bool swap (const juce::var& otherSlot);
    juce::var getModuleList() const;
    juce::var getParameterProperties() const;
    juce::String getCurrentEffectId() const;
};
} // namespace vexa::ScriptingObjects
