#pragma once

#include "base/async/LambdaBroadcaster.h"
#include "base/threads/SpinReadWriteLock.h"
#include "nodes/runtime/parameter/DynamicParameter.h"

#include <vector>

namespace nodalis::wrap
{
/** The part of a clone container that control nodes driving each clone bind to: the number of active clones, told to
    its listeners, the lookup of a target's twin in every clone, and a broadcast whenever the clones change.
*/
class clone_manager
{
public:
    /** Told the active clone count whenever it changes, on the thread that changes it. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void numClonesChanged (int newNumClones) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    virtual ~clone_manager() = default;

    /** For the thread that edits the network. Weakly held. */
    void addNumClonesListener (Listener*);
    void removeNumClonesListener (Listener*);

    /** 1 until the container sets it. Any thread. */
    int getNumClones() const noexcept { return numClones.load(); }

    /** Stores the active count and tells every listener, unless it is unchanged. The thread that sets the count. */
    void setNumClones (int newNumClones);

    /** For a target inside the container: the target at the same place in every clone, in clone order; clones
        without one are skipped. Empty for a target outside the container, and for one outside its first clone, which
        the container records as an error. For the thread that edits the network.
    */
    virtual std::vector<parameter::dynamic_base::Ptr> getCloneTargets (const parameter::dynamic_base& targetInFirstClone) = 0;

    /** Sent, synchronously with the clone container, after clones were added or removed. */
    vexa::LambdaBroadcaster<NodeContext*>& getCloneChangeBroadcaster() noexcept { return cloneChangeBroadcaster; }

private:
    std::atomic<int> numClones { 1 };
    vexa::SpinReadWriteLock listenerLock;
    std::vector<juce::WeakReference<Listener>> listeners;
    vexa::LambdaBroadcaster<NodeContext*> cloneChangeBroadcaster;

    JUCE_DECLARE_WEAK_REFERENCEABLE (clone_manager)
};
} // namespace nodalis::wrap
