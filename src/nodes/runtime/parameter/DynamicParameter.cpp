#include "nodes/runtime/parameter/DynamicParameter.h"

#include <algorithm>
#include <array>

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

void dynamic_base::setRange (const ParameterRange& newRange)
{
    const WriteLock guard (rangeLock);
    range = newRange;
}

//==============================================================================
namespace
{
    /** The holders that are passing a value on, on this thread. Outputs connected in a loop would otherwise send
        each other the value until the stack runs out: a holder that the value reaches a second time lets it go.
    */
    class SendingHolders
    {
    public:
        explicit SendingHolders (const void* h) noexcept : holder (h)
        {
            entered = std::find (stack.begin(), stack.begin() + depth, holder) == stack.begin() + depth && depth < stack.size();

            if (entered)
                stack[depth++] = holder;
        }

        ~SendingHolders()
        {
            if (entered)
                --depth;
        }

        bool isFirstVisit() const noexcept { return entered; }

    private:
        static constexpr size_t maxDepth = 32;
        static thread_local inline std::array<const void*, maxDepth> stack {};
        static thread_local inline size_t depth = 0;

        const void* holder;
        bool entered = false;
    };
} // namespace

void dynamic_base_holder::call (double value)
{
    const SendingHolders sending (this);

    if (! sending.isFirstVisit())
        return;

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

void dynamic_base_holder::storeParameter (Ptr newTarget)
{
    const WriteLock guard (targetLock);
    std::swap (target, newTarget);
}

dynamic_base::Ptr dynamic_base_holder::getParameter() const
{
    const ReadLock guard (const_cast<vexa::SpinReadWriteLock&> (targetLock));
    return target;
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
