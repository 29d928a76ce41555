#include "nodes/runtime/parameter/DynamicParameter.h"

namespace nodalis::parameter
{
using ReadLock = vexa::SpinReadWriteLock::ScopedReadLock;
using WriteLock = vexa::SpinReadWriteLock::ScopedWriteLock;

void dynamic_base::call (double value)
{
    lastValue = value;
    callback (value);
}

ParameterRange dynamic_base::getRange() const noexcept
{
    const ReadLock guard (rangeLock);
    return range;
}

void dynamic_base::updateRange (const juce::ValueTree& tree)
{
    auto newRange = ParameterRange::fromValueTree (tree);
    newRange.updateIdentityFlag();

    const WriteLock guard (rangeLock);
    range = newRange;
}

//==============================================================================
void dynamic_base_holder::call (double value)
{
    setDisplayValue (value);

    if (const ReadLock guard (targetLock); target != nullptr)
        target->call (value);
}

void dynamic_base_holder::setParameter (Ptr newTarget)
{
    // The old target leaves in the argument, so it is deleted after the lock is released.
    const WriteLock guard (targetLock);
    std::swap (target, newTarget);

    if (target != nullptr)
        target->call (getDisplayValue());
}

//==============================================================================
DynamicBypassParameter::~DynamicBypassParameter()
{
    if (auto* context = node.get())
        context->dynamicBypassSource = savedSourceText;
}

void DynamicBypassParameter::call (double value)
{
    setDisplayValue (value);

    if (auto* context = node.get())
        context->setBypassed (! (value >= 0.5 && value <= 1.0));
}
} // namespace nodalis::parameter
