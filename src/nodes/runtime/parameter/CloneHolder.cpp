/*
 * Spreads the values of one control node over the clones of a container. Connecting stores the
 * target in the first clone, finds the enclosing clone manager and listens to it, and each change
 * of the clones rebuilds one target per clone. Senders use callEachClone(), which keeps a value
 * before it tries targetLock, so a rebuild can send it again. The lock guards only the target
 * list; the kept values are atomics.
 */
#include "nodes/runtime/parameter/CloneHolder.h"

#include "nodes/runtime/NodeErrorList.h"

namespace nodalis::parameter
{
namespace
{
    wrap::clone_manager* findEnclosingCloneManager (NodeContext& node)
    {
        // The search starts at the parent, so a manager of the node itself doesn't count, and with
        // nested containers the innermost one wins.
        for (auto* parent = node.getParentContext(); parent != nullptr; parent = parent->getParentContext())
            if (auto* manager = parent->getCloneManager())
                return manager;

        return nullptr;
    }
} // namespace

clone_holder::clone_holder() = default;

clone_holder::~clone_holder() { disconnectFromCloneParent(); }

void clone_holder::disconnectFromCloneParent()
{
    // The reference is weak: if the manager has been deleted, there is nothing left to leave.
    if (auto* manager = cloneParent.get())
    {
        manager->getCloneChangeBroadcaster().removeListener (this);
        manager->removeNumClonesListener (this);
    }

    cloneParent = nullptr;
}

void clone_holder::setParameter (NodeContext* targetNode, dynamic_base::Ptr newTarget)
{
    // A chain of one is replaced by its target, since rebuildCloneTargets() builds chains only for
    // two targets or more.
    if (auto* chain = dynamic_cast<dynamic_chain_base*> (newTarget.get()); chain != nullptr && chain->getNumTargets() == 1)
        newTarget = chain->getTarget (0);

    // Each clone gets its own last value once the targets are rebuilt; the held target itself is sent nothing.
    storeParameter (newTarget);
    disconnectFromCloneParent();

    if (targetNode == nullptr || newTarget == nullptr)
    {
        // A removed connection drives no clone: the targets of the old one go with it.
        const vexa::SpinReadWriteLock::ScopedWriteLock guard (targetLock);
        cloneTargets.clear();
        return;
    }

    auto* manager = findEnclosingCloneManager (*targetNode);

    if (manager == nullptr)
    {
        targetNode->getErrorList().recordError (*targetNode, { ErrorCode::CloneMismatch }, "Can't connect clone source to uncloned node");
        // This runs the disconnecting branch above, which also clears the target that was stored
        // already.
        setParameter (nullptr, nullptr);
        return;
    }

    cloneParent = manager;
    rebuildCloneTargets (*manager);
    manager->getCloneChangeBroadcaster().addListener (*this, [] (clone_holder& h, NodeContext*)
                                                      {
                                                          // The manager is fetched again through the weak
                                                          // reference, not captured, so a late call finds null
                                                          // instead of a dead object.
                                                          if (auto* m = h.cloneParent.get())
                                                              h.rebuildCloneTargets (*m);
                                                      },
                                                      false);
    manager->addNumClonesListener (this);
    numClonesChanged (manager->getNumClones());
}

void clone_holder::rebuildCloneTargets (wrap::clone_manager& manager)
{
    std::vector<dynamic_base::Ptr> newTargets;
    const auto held = getParameter();

    if (auto* chain = dynamic_cast<dynamic_chain_base*> (held.get()); chain != nullptr && chain->getNumTargets() > 1)
    {
        // One chain is made for each clone. With 2 targets and 3 clones, target 0 yields 3 twins
        // and so 3 chains, and target 1 then adds its twin to each. Chain 2 ends up with both
        // targets of clone 2.
        std::vector<juce::ReferenceCountedObjectPtr<dynamic_chain_base>> chains;

        for (int g = 0; g < chain->getNumTargets(); ++g)
        {
            const auto twins = manager.getCloneTargets (*chain->getTarget (g));

            if (g == 0)
                for (size_t i = 0; i < twins.size(); ++i)
                    chains.push_back (chain->createEmptyCopy());

            // The first target sets the number of chains; surplus twins of a later one are
            // ignored.
            for (size_t i = 0; i < std::min (twins.size(), chains.size()); ++i)
                chains[i]->addTarget (twins[i], chain->isTargetUnnormalised (g));
        }

        for (auto& c : chains)
            newTargets.emplace_back (c.get());
    }
    else if (held != nullptr)
    {
        newTargets = manager.getCloneTargets (*held);
    }

    {
        const vexa::SpinReadWriteLock::ScopedWriteLock guard (targetLock);
        // The old targets leave with newTargets at the end of the function, after the lock is
        // released.
        std::swap (cloneTargets, newTargets);
    }

    // The count is the highest index sent so far plus one. If only clone 3 was sent a value,
    // clones 0 to 2 get 0 here.
    for (int i = 0; i < numLastValues.load(); ++i)
        callEachClone (i, lastValues[(size_t) i].load(), normalisedInput.load());
}

void clone_holder::callEachClone (int cloneIndex, double value, bool scaled) noexcept
{
    if (! juce::isPositiveAndBelow (cloneIndex, maxNumClones))
        return;

    auto targetValue = value;
    lastValues[(size_t) cloneIndex] = value;
    normalisedInput = scaled;

    // Raises the count to cloneIndex + 1 and never lowers it. A failed exchange reloads n: going
    // from 2 to 6 for index 5, the loop ends at once if another thread has made it 8.
    for (auto n = numLastValues.load(); n <= cloneIndex && ! numLastValues.compare_exchange_weak (n, cloneIndex + 1);)
        ;

    if (const vexa::SpinReadWriteLock::ScopedTryReadLock guard (&targetLock); guard)
    {
        if ((size_t) cloneIndex < cloneTargets.size())
        {
            auto& target = *cloneTargets[(size_t) cloneIndex];

            // In a linear range from 0 to 10, a value of 0.5 is sent as 5. The kept value stays
            // 0.5, so a later rebuild scales it anew.
            if (scaled)
                targetValue = target.getRange().fromNormalised (value);

            target.call (targetValue);
        }
    }
}

int clone_holder::getNumCloneTargets() const
{
    const vexa::SpinReadWriteLock::ScopedReadLock guard (const_cast<vexa::SpinReadWriteLock&> (targetLock));
    return (int) cloneTargets.size();
}

void clone_holder::numClonesChanged (int newNumClones)
{
    if (onNumClonesChanged != nullptr)
        onNumClonesChanged (newNumClones);
}
} // namespace nodalis::parameter
