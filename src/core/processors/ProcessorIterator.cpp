#include "core/processors/ProcessorIterator.h"

#include "core/controller/LockHelpers.h"

namespace vexa
{
namespace
{
void addRecursive (std::vector<juce::WeakReference<Processor>>& processors, Processor* processor)
{
    if (processor == nullptr)
        return;

    processors.emplace_back (processor);

    for (int i = 0; i < processor->getNumChildProcessors(); ++i)
        addRecursive (processors, processor->getChildProcessor (i));
}
} // namespace

std::vector<juce::WeakReference<Processor>> takeTreeSnapshot (const Processor* root, bool useLock)
{
    // Enough for a small tree at once, as a state restore walks it several times.
    std::vector<juce::WeakReference<Processor>> processors;
    processors.reserve (32);

    if (auto* first = const_cast<Processor*> (root))
    {
        const LockHelpers::ScopedTypeLock lock (first->getMainController(), LockHelpers::Type::IteratorLock, useLock);
        addRecursive (processors, first);
    }

    return processors;
}
} // namespace vexa
