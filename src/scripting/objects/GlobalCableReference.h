#pragma once

#include "base/async/PooledUIUpdater.h"
#include "base/threads/SpinLock.h"
#include "base/values/ParameterRange.h"
#include "core/controller/ControlledObject.h"
#include "nodes/graph/routing/GlobalRoutingManager.h"
#include "scripting/language/objects/WeakCallbackHolder.h"

namespace vexa
{
class Processor;
}

namespace vexa::ScriptingObjects
{
using CableTarget = nodalis::routing::GlobalRoutingManager::CableTargetBase;

/** Drives a macro of the master chain with a cable's value, from 0 to 127. Any thread. */
class MacroCableTarget final : public CableTarget, public ControlledObject
{
public:
    MacroCableTarget (MainController*, int macroIndex, bool filterRepetitions);

    int getMacroIndex() const noexcept { return macroIndex; }

    void sendValue (double) override;
    void selectCallback (juce::Component*) override {}
    juce::String getTargetId() const override { return "Macro " + juce::String (macroIndex + 1); }
    juce::Path getTargetIcon() const override;

private:
    const int macroIndex;
    const bool filtersRepetitions;
    std::atomic<float> lastValue { -1.0f };
};

/** Drives an attribute of a module with a cable's value, through a range, ramped over a time if it is given one.

    The ramp has as many steps as its time holds the module's blocks. Each value received moves it one step of 1/N of
    the way that is left and applies where it stood before, so that a source that sends once per block (a node or a
    modulator) is smoothed over about the time. Once the values stop, the pooled updater's ticks take the steps left, as
    many to a tick as a tick holds blocks. Any thread.
*/
class ProcessorParameterTarget final : public CableTarget, public ControlledObject, private PooledUIUpdater::SimpleTimer
{
public:
    ProcessorParameterTarget (Processor&, int parameterIndex, const ParameterRange&, double smoothingMilliseconds);
    ~ProcessorParameterTarget() override;

    const Processor* getProcessor() const noexcept { return processor.get(); }
    int getParameterIndex() const noexcept { return parameterIndex; }

    void sendValue (double) override;
    void selectCallback (juce::Component*) override {}
    juce::String getTargetId() const override;
    juce::Path getTargetIcon() const override;

private:
    void timerCallback() override;
    void apply (double normalised);

    const juce::WeakReference<Processor> processor;
    const int parameterIndex;
    const ParameterRange range;
    int numSteps = 0, stepsPerTick = 1;
    double stepFactor = 0.0;

    SpinLock rampLock; // a few numbers, which the sending thread and the tick step
    double current = 0.0, target = 0.0, delta = 0.0;
    int stepsLeft = 0;
    bool sentSinceTick = false, currentIsApplied = true;
};

/** A script's handle on one cable: it sends into it in a range of its choice, reads it, and hears it through functions.

    Its functions leave the cable with it. The macro and parameter targets that it connects belong to the cable and
    outlive it, so that a reference that is only used for one call connects for good; a later call through any
    reference replaces them. The script methods run on the calling script's thread; the values reach the targets on
    the sending thread.
*/
class GlobalCableReference final : public ConstScriptingObject
{
public:
    using Cable = nodalis::routing::GlobalRoutingManager::Cable;

    GlobalCableReference (ScriptHost*, MainController*, Cable::Ptr);
    ~GlobalCableReference() override;

    juce::Identifier getObjectName() const override { return "GlobalCable"; }

    double getValue() const noexcept;
    double getValueNormalised() const noexcept { return cable != nullptr ? cable->getValue() : 0.0; }
    void setValue (double inputWithinRange);
    void setValueNormalised (double);
    void setRange (double min, double max);
    void setRangeWithSkew (double min, double max, double midPoint);
    void setRangeWithStep (double min, double max, double stepSize);
    void registerCallback (const juce::var& function, const juce::var& synchronous);
    void connectToMacroControl (int macroIndex, bool macroIsTarget, bool filterRepetitions);
    void connectToGlobalModulator (const juce::String& modulatorId, bool addToMod);
    void connectToModuleParameter (const juce::String& processorId, const juce::var& parameterIndexOrId, const juce::var& targetObject);

    /** Read by the callbacks on the sending thread. */
    ParameterRange getRange() const;

private:
    class Callback;
    class DummyTarget;

    void setRangeTo (ParameterRange);

    MainController* const controller;
    const Cable::Ptr cable;

    mutable SpinLock rangeLock;
    ParameterRange range;

    std::vector<std::unique_ptr<Callback>> callbacks;
    std::unique_ptr<DummyTarget> dummyTarget;

    /** What a global modulator container sends this cable's values to: one for the reference, so that it can also
        remove the links that it made.
    */
    juce::var modulatorReceiver;
};
} // namespace vexa::ScriptingObjects
