#pragma once

#include "base/threads/SpinLock.h"
#include "core/controller/automation/MacroControlBroadcaster.h"

namespace vexa
{
/** Marks a control that can be connected to a macro or a MIDI controller. */
class Learnable
{
public:
    virtual ~Learnable() = default;
};

/** Stands for one attribute of a module, and follows which macro drives it. Controls add what they show of that. */
class MacroControlledObject : public MacroControlBroadcaster::MacroConnectionListener, public Learnable
{
public:
    /** One change of an attribute, for an undo manager. */
    class UndoableControlEvent final : public juce::UndoableAction
    {
    public:
        UndoableControlEvent (Processor*, int attributeIndex, float oldValue, float newValue);

        bool perform() override { return apply (after); }
        bool undo() override { return apply (before); }

    private:
        bool apply (float value) const;

        const juce::WeakReference<Processor> target;
        const int attribute;
        const float before, after;
    };

    ~MacroControlledObject() override;

    virtual void setup (Processor*, int parameterIndex, const juce::String& name);

    /** Makes it stand for that custom automation slot instead; an empty id goes back to the attribute. The id is
        swapped under a lock, as a macro's change may read it on another thread meanwhile. */
    void setCustomAutomationId (const juce::String&);

    /** A copy, as the id may be swapped meanwhile. Any thread. */
    juce::String getCustomAutomationId() const;

    /** Null before setup(), and once the module is gone. */
    Processor* getConnectedProcessor() const noexcept { return connectedProcessor.get(); }
    int getParameter() const noexcept { return connectedParameter; }
    const juce::String& getParameterName() const noexcept { return parameterName; }

    /** -1 while no macro drives it, and once the module is gone. */
    int getMacroIndex() const noexcept { return connectedProcessor != nullptr ? drivingMacro.load() : -1; }

    virtual void addToMacroController (int macroIndex) { drivingMacro = macroIndex; }
    virtual void removeFromMacroController() { drivingMacro = -1; }

    /** Shows the attribute's current value. */
    virtual void updateValue (juce::NotificationType) = 0;

    void macroConnectionChanged (int macroIndex, Processor*, int parameterIndex, bool wasAdded) override;

private:
    MacroControlBroadcaster* findMacros() const;
    void refreshMacroIndex();

    juce::WeakReference<Processor> connectedProcessor;
    int connectedParameter = -1;
    std::atomic<int> drivingMacro { -1 };
    juce::String parameterName;

    mutable SpinLock idLock; // only to swap or copy the id
    juce::String customAutomationId;
};
} // namespace vexa
