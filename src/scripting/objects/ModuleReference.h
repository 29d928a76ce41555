#pragma once

#include "core/processors/Processor.h"
#include "scripting/language/objects/ObjectInterfaces.h"
#include "scripting/language/objects/ScriptingObject.h"

namespace vexa::ScriptingObjects
{
/** What a script holds of a module. Once the module is gone, setters do nothing and getters give 0, false, -1 or "".

    The methods that several kinds share are here, in groups, and each kind adds the groups that it has.
*/
class ModuleReference : public ConstScriptingObject
{
public:
    /** Null if the module is gone or on its way out, or is no such thing. */
    template <typename Type = Processor>
    Type* getModule() const noexcept
    {
        auto* processor = module.get();
        return processor != nullptr && ! processor->isWaitingForDeletion() ? dynamic_cast<Type*> (processor) : nullptr;
    }

    bool objectExists() const override { return getModule() != nullptr; }
    bool objectDeleted() const override { return getModule() == nullptr; }

    void setAttribute (int index, float value);

protected:
    /** The watch table's name of a reference: the module's id, or "Invalid" once it has gone. */
    juce::String describeModuleId() const;

    ModuleReference (ScriptHost*, Processor*, const juce::String& nameWithoutModule = {});

    /** "ScriptParameters": the index of each control of a scripted module, by its name. */
    void addScriptParametersConstant();
    void addAttributeConstants();

    /** With the bypass methods. */
    void addAttributeMethods (juce::NotificationType = juce::sendNotificationAsync);

    /** getId, exportState and restoreState. */
    void addStateMethods();
    void addScriptControlMethods();
    void addLevelMethod();
    void addModulatorChainMethods();

    /** Runs the change while no audio is rendered and no script is halfway through it. That is now on a thread that runs
        scripts under the script lock, unless the change rebuilds a script processor, which may be the one that is running
        (also by way of another script's callback). Otherwise the scripting thread runs it after its current task.

        True if the change has been made.
    */
    bool changeInSilence (std::function<void (Processor&)>) const;

    /** -1 if there is no such attribute. */
    int getAttributeIndex (const juce::Identifier&) const;

private:
    void restoreState (const juce::String&);
    juce::var getModulatorChain (int chainIndex) const;
    juce::var addModulator (int chainIndex, const juce::String& type, const juce::String& id);
    juce::var addGlobalModulator (int chainIndex, const juce::var& source, const juce::String& id, bool isStatic);

    /** A new reference to the modulator, or void for none. */
    juce::var referTo (Processor* modulator) const;

    const juce::WeakReference<Processor> module;
    juce::NotificationType attributeNotification = juce::sendNotificationAsync;
};

/** One whose attributes can be set by name, as in reference["Gain"] = 0.5. */
class AssignableModuleReference : public ModuleReference, public AssignableObject
{
public:
    int toIndex (const juce::var& subscript) const override { return getAttributeIndex (toIdentifier (subscript.toString())); }
    juce::var getAssignedValue (int) const override { return 1.0; }

    void assign (int index, const juce::var& value) override
    {
        // An unknown name gives -1, which a script processor would take for one of its own controls.
        if (index >= 0)
            setAttribute (index, (float) value);
    }

protected:
    using ModuleReference::ModuleReference;
};
} // namespace vexa::ScriptingObjects
