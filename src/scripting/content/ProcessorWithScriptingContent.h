#pragma once

#include "scripting/content/Content.h"

namespace vexa
{
/** Mixed into a module that has a scripted interface. It makes the components the module's attributes, and routes their values.

    The module's constructor calls createContent(), and its setInternalAttribute() and getAttribute() call setComponentValue()
    and getComponentValue().
*/
class ProcessorWithScriptingContent : public SuspendableTimer::Manager
{
public:
    explicit ProcessorWithScriptingContent (Processor& module) : thisModule (module) {}
    ~ProcessorWithScriptingContent() override;

    Processor& asProcessor() const noexcept { return thisModule; }
    Content* getScriptingContent() const noexcept { return content.get(); }

    /** Sends a value to the host if the component is one of its parameters, and then to the first that the component has of:
        a macro, a module's parameter, an automation slot, a function of its own, a global cable, the control callback.

        Any thread. From the message thread and the audio thread, script code is queued. It runs at once for a caller that
        holds the script lock, and while the host renders offline.
    */
    virtual void controlCallback (ScriptComponent*, const juce::var& value);

    /** The last steps of that alone: the component's own function, or else the control callback. */
    void runScriptCallback (ScriptComponent&, const juce::var& value);

    /** What a change by the user or the host does. A linked component stands for the one that it follows. */
    void setComponentValue (int index, float value);

    /** 1 for an index out of range. */
    float getComponentValue (int index) const;

    /** 0 for an index out of range. */
    float getComponentDefaultValue (int index) const;

    /** These go by the layout while the components have yet to be built. */
    int getNumScriptParameters() const;
    juce::Identifier getScriptParameterId (int index) const;
    int getScriptParameterIndex (const juce::Identifier&) const;

    //==============================================================================
    /** The values are the child "Content" of the module's state. */
    void saveContent (juce::ValueTree& moduleState) const;
    void restoreContent (const juce::ValueTree& moduleState);

    /** The control values alone, for a module's export and restore of its script content: the restore takes the script
        lock, and the controls' callbacks have run by the time that it returns.
    */
    juce::ValueTree exportContentValues() const;
    void restoreContentValues (const juce::ValueTree&);

    /** Installs a layout. While a preset is being loaded, its components wait for Content::rebuildComponents(). */
    void restoreInterfaceData (const juce::ValueTree& contentProperties);

    /** The "Control" tree that restoredContentValues has for a component, or an invalid tree. */
    juce::ValueTree getSavedControl (const juce::Identifier& name) const;

    bool isExecutingCallback() const noexcept { return executingCallback; }

    /** How many callbacks of the script have failed so far: a caller that ran one at once compares it with the count before. */
    int getNumFailedCallbacks() const noexcept { return numFailedCallbacks; }
    void onSuspendStateChange (bool suspended) override;

    //==============================================================================
    /** The engine's callback that takes a component and its value, or -1. */
    virtual int getControlCallbackIndex() const = 0;

    /** Gets the result of a callback that has run at once. That of a queued one goes to the queue. */
    virtual void controlCallbackFinished (const juce::Result&) {}

    /** The script has asked for its interface to be the plug-in's. */
    virtual void markAsFrontInterface() {}

    /** A script object for one of this module's data slots. */
    virtual juce::var createDataReference (plyx::ExternalData::DataType, int /*index*/) { return juce::var::undefined(); }

protected:
    /** Replaces the content. */
    void createContent (ScriptHost*, const juce::ValueTree& contentProperties = {});

    /** For the module's destructor, before the members that the components may reach are gone. */
    void releaseContent();

    /** The values that the next compilation is to restore. */
    juce::ValueTree restoredContentValues { "Content" };
    std::atomic<bool> executingCallback { false };

    /** A callback that was queued before a restore is out of date after it. */
    std::atomic<int> numRestores { 0 };

    std::atomic<int> numFailedCallbacks { 0 };

private:
    friend class JavascriptProcessor;

    juce::Result callScript (ScriptComponent&, const juce::var& value);
    void switchOffRadioGroup (const ScriptComponent&);

    Processor& thisModule;
    Content::Ptr content;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ProcessorWithScriptingContent)
};
} // namespace vexa
