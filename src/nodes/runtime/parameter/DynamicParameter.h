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
    void setRange (const ParameterRange&);

private:
    const ParameterCallback callback {};
    std::atomic<double> lastValue { 0.0 };

    mutable vexa::SpinReadWriteLock rangeLock;
    ParameterRange range;

    JUCE_DECLARE_WEAK_REFERENCEABLE (dynamic_base)
};

/** The sending end: the output of a node, which may be connected to another target while it runs. */
class dynamic_base_holder : public dynamic_base
{
public:
    void call (double value) override;

    /** Gives the new target the last value. Null disconnects. Not for the audio thread. */
    void setParameter (Ptr newTarget);

    /** What a network calls with the node whose output this is. A holder that needs to know where the node stands,
        such as a clone holder, looks there; this one does not.
    */
    virtual void setParameter (NodeContext* /*sourceNode*/, dynamic_base::Ptr newTarget) { setParameter (std::move (newTarget)); }

    /** The connected target, or null. For the thread that connects it. */
    dynamic_base::Ptr getParameter() const;

protected:
    /** Holds the new target, or none, and sends it nothing. Not for the audio thread. */
    void storeParameter (Ptr newTarget);

    vexa::SpinReadWriteLock targetLock;

private:
    dynamic_base::Ptr target;
};

/** Forwards a value to several targets, in the order of their connections. Any thread may call it, but only the
    thread that edits the network adds targets, before the chain is installed.

    With Scaled, a value is taken as lying in the chain's own range (the source's), and each target gets its position
    moved into the target's range, unless the target takes its modulation unnormalised.
*/
class dynamic_chain_base : public dynamic_base
{
public:
    void addTarget (Ptr target, bool isUnnormalised) { targets.push_back ({ std::move (target), isUnnormalised }); }
    int getNumTargets() const noexcept { return (int) targets.size(); }
    Ptr getTarget (int index) const { return targets[(size_t) index].target; }
    bool isTargetUnnormalised (int index) const { return targets[(size_t) index].isUnnormalised; }

    /** An empty chain of the same kind and range, to be filled with other targets. */
    virtual juce::ReferenceCountedObjectPtr<dynamic_chain_base> createEmptyCopy() const = 0;

protected:
    struct Target
    {
        Ptr target;
        bool isUnnormalised = false;
    };

    std::vector<Target> targets;
};

template <int Scaled>
class dynamic_chain final : public dynamic_chain_base
{
public:
    juce::ReferenceCountedObjectPtr<dynamic_chain_base> createEmptyCopy() const override
    {
        auto copy = juce::ReferenceCountedObjectPtr<dynamic_chain_base> (new dynamic_chain());
        copy->setRange (getRange());
        return copy;
    }

    void call (double value) override
    {
        setDisplayValue (value);

        if constexpr (Scaled != 0)
        {
            const auto position = getRange().toNormalised (value);

            for (const auto& [target, isUnnormalised] : targets)
                target->call (isUnnormalised ? value : target->getRange().fromNormalised (position));
        }
        else
        {
            for (const auto& entry : targets)
                entry.target->call (value);
        }
    }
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
