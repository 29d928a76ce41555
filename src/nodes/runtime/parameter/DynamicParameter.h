#pragma once

#include "base/threads/SpinReadWriteLock.h"
#include "nodes/runtime/NodeContext.h"
#include "nodes/runtime/parameter/NodeParameterData.h"

namespace nodalis::parameter
{
/** The receiving end of a connection that is made at run time. Any thread may call it. */
class dynamic_base : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<dynamic_base>;

    dynamic_base() = default;
    explicit dynamic_base (ParameterCallback setter) noexcept : callback (setter) {}

    /** Passes the value on as it is. Converting it into the range is the caller's business. */
    virtual void call (double value);

    /** The last value. */
    double getDisplayValue() const noexcept { return lastValue; }
    void setDisplayValue (double value) noexcept { lastValue = value; }

    ParameterRange getRange() const noexcept;

    /** Reads the range of a "Parameter" tree. */
    void updateRange (const juce::ValueTree&);

private:
    const ParameterCallback callback {};
    std::atomic<double> lastValue { 0.0 };

    mutable vexa::SpinReadWriteLock rangeLock;
    ParameterRange range;

    JUCE_DECLARE_WEAK_REFERENCEABLE (dynamic_base)
};

/** The sending end: the output of a node, which may be connected to another target while it runs. */
class dynamic_base_holder final : public dynamic_base
{
public:
    void call (double value) override;

    /** Gives the new target the last value. Null disconnects. Not for the audio thread. */
    void setParameter (Ptr newTarget);

private:
    vexa::SpinReadWriteLock targetLock;
    Ptr target;
};

/** Lets a node run while its values lie in 0.5 to 1, and bypasses it otherwise. */
class DynamicBypassParameter final : public dynamic_base
{
public:
    explicit DynamicBypassParameter (NodeContext& nodeToSwitch) : node (&nodeToSwitch), savedSourceText (nodeToSwitch.dynamicBypassSource)
    {
    }

    /** Gives the node back the name of what drove its bypass before. */
    ~DynamicBypassParameter() override;

    void call (double value) override;

private:
    const juce::WeakReference<NodeContext> node;
    const juce::String savedSourceText;
};
} // namespace nodalis::parameter
