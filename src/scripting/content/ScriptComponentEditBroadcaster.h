#pragma once

#include "scripting/content/ScriptComponent.h"

namespace vexa
{
/** Shows the selected components of one module. */
class ScriptComponentEditListener
{
public:
    explicit ScriptComponentEditListener (Processor* module) : shownModule (module) {}
    virtual ~ScriptComponentEditListener() = default;

    virtual void scriptComponentSelectionChanged() = 0;
    virtual void scriptComponentPropertyChanged (ScriptComponent*, const juce::Identifier& property, const juce::var& value) = 0;

    const juce::WeakReference<Processor> shownModule;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptComponentEditListener)
};

/** A service of the controller: the components that are being edited, and the one that waits to learn a parameter.

    Message thread, except that any thread may clear the selection.
*/
class ScriptComponentEditBroadcaster
{
public:
    /** What a module's parameter says about itself to complete a learn. */
    struct LearnData
    {
        juce::String processorId, parameterId, text, mode;
        float value = 0.0f;
        double min = 0.0, max = 1.0, step = 0.0, skew = 1.0;
        juce::StringArray items;
    };

    void addListener (ScriptComponentEditListener* listener) { listeners.add (listener); }
    void removeListener (ScriptComponentEditListener* listener) { listeners.remove (listener); }

    ScriptComponent::List getSelection() const;
    bool isCurrentProcessor (const Processor* module) const { return currentProcessor.get() == module; }

    /** A selected parent stands for its children. */
    void addToSelection (ScriptComponent*);
    void setSelection (ScriptComponent*);
    void setSelectionList (const ScriptComponent::List&);
    void clearSelection (bool notify = true);

    void sendSelectionChangeMessage();
    void sendPropertyChangeMessage (const juce::Identifier& property, const juce::var& value);

    void setScriptComponentProperty (ScriptComponent&, const juce::Identifier& property, const juce::var& value, bool notify = true);

    /** One undoable change of all selected components. */
    void setPropertyOfSelection (const juce::Identifier& property, const juce::var& value, bool notify = true);

    /** Replaces the nodes of the selected components with an array's descriptions, undoably. */
    void applyComponentDescriptions (const juce::var&);

    juce::UndoManager& getUndoManager() noexcept { return undoManager; }

    void startLearn (ScriptComponent*);
    void applyLearnData (const LearnData&);
    void endLearn();
    ScriptComponent* getLearnTarget() const noexcept { return learnTarget; }
    LambdaBroadcaster<juce::WeakReference<ScriptComponent>>& getLearnBroadcaster() noexcept { return learnBroadcaster; }

private:
    class PropertyChange;

    void replaceSelection (ScriptComponent::List);

    mutable std::mutex selectionLock;
    ScriptComponent::List selection;
    Guarded<juce::WeakReference<Processor>> currentProcessor;
    WeakListenerList<ScriptComponentEditListener> listeners;
    juce::UndoManager undoManager;

    juce::WeakReference<ScriptComponent> learnTarget;
    LambdaBroadcaster<juce::WeakReference<ScriptComponent>> learnBroadcaster;
};
} // namespace vexa
