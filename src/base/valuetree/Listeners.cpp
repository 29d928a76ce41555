/*
 * Turns tree notifications into changes that reach a callback at once or later from an
 * asynchronous update. The listeners filter what the tree sends and pass it to report() in Base,
 * which drops, delivers or queues it according to the mode; deliver() then calls the callback. A
 * new callback is stored before the listener attaches to the tree, since a first report may follow
 * immediately. The queue is guarded by a lock, which is not held while callbacks run.
 */
#include "base/valuetree/Listeners.h"

#include "base/valuetree/Walks.h"

namespace vexa::valuetree
{
void Base::attach (const juce::ValueTree& tree, AsyncMode newMode)
{
    // Leaves the old tree before dropping its queued changes, so that it cannot add another one
    // after the queue is cleared.
    watchedTree.removeListener (this);
    forgetQueuedChanges();

    watchedTree = tree;
    mode = newMode;
    watchedTree.addListener (this);
}

void Base::report (const Change& change, Repeats repeats)
{
    if (mode == AsyncMode::None)
        return;

    if (mode == AsyncMode::Synchronous)
        return deliver (change);

    const std::scoped_lock guard (lock);

    const auto isQueued = [&]
    {
        // merge searches the whole queue, mergeWithLast only its end. Adding, removing and adding
        // one child again therefore keeps three entries under mergeWithLast, and the last one
        // tells the final state.
        switch (repeats)
        {
            case Repeats::merge: return std::find (queued.begin(), queued.end(), change) != queued.end();
            case Repeats::mergeWithLast: return ! queued.empty() && queued.back() == change;
            case Repeats::keep: break;
        }

        return false;
    };

    if (! isQueued())
        queued.push_back (change);

    triggerAsyncUpdate();
}

void Base::forgetQueuedChanges()
{
    const std::scoped_lock guard (lock);
    queued.clear();
}

void Base::handleAsyncUpdate()
{
    std::unique_lock guard (lock);
    // The queue is left empty, so what the callbacks cause to be reported waits for a further
    // update and does not disturb this loop.
    const auto changes = std::exchange (queued, {});

    // Let go before the callbacks, so that one that waits for a thread that is changing the tree cannot deadlock.
    guard.unlock();

    // A callback may delete this listener. The changes are in a local list, so the loop can still
    // run to its end without touching it.
    const juce::WeakReference<Base> self (this);

    for (const auto& change : changes)
        if (self != nullptr)
            deliver (change);
}

//==============================================================================
void ChildListener::setCallback (const juce::ValueTree& tree, AsyncMode newMode, Callback newCallback)
{
    callback = std::move (newCallback);
    attach (tree, callback ? newMode : AsyncMode::None);
    // The callback learns of the children already there in the same way as of later ones.
    sendAddMessageForAllChildren();
}

void ChildListener::sendAddMessageForAllChildren()
{
    // The pass below covers all present children, so additions still waiting would be reported
    // twice.
    forgetQueuedChanges();

    // The asynchronous mode queues the children present now. Otherwise the watched tree is
    // reported in their place, and deliver() goes through the children it has at that time.
    if (mode == AsyncMode::Asynchronous)
        for (const auto& child : watchedTree)
            report ({ .tree = child, .wasAdded = true });
    else
        report ({ .tree = watchedTree, .wasAdded = true });
}

void ChildListener::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    // A child that comes back after its removal is reported again, so that the owner ends with the children the tree has.
    // Each addition in the coalesced mode queues a pass over all children of its own.
    if (! accepts (parent))
        return;

    if (mode == AsyncMode::Coalesced)
        report ({ .tree = watchedTree, .wasAdded = true }, Repeats::keep);
    else
        report ({ .tree = child, .wasAdded = true }, Repeats::mergeWithLast);
}

void ChildListener::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (accepts (parent))
        report ({ .tree = child, .wasAdded = false }, Repeats::mergeWithLast);
}

void ChildListener::deliver (const Change& change)
{
    if (change.tree != watchedTree)
        return callback (change.tree, change.wasAdded);

    // The watched tree stands for all of its children.
    iterateTrees (
        watchedTree,
        [this] (juce::ValueTree& child)
        {
            callback (child, true);
            return false;
        },
        IterationType::DirectChildren);
}

void RecursiveTypedChildListener::sendAddMessageForAllChildren()
{
    // In this mode the base class would report the watched tree, which deliver() expands to direct
    // children only. The walk below goes deeper and calls the callback itself. The callback is set
    // by then, since setCallback() chooses None without one.
    if (mode != AsyncMode::Synchronous)
        return ChildListener::sendAddMessageForAllChildren();

    iterateTrees (watchedTree,
                  [this] (juce::ValueTree& tree)
                  {
                      if (tree.hasType (watchedType))
                          callback (tree, true);

                      return false;
                  });
}

//==============================================================================
void PropertyListener::setCallback (const juce::ValueTree& tree, const juce::Array<juce::Identifier>& ids, AsyncMode newMode,
                                    Callback newCallback)
{
    callback = std::move (newCallback);
    watchedIds = ids;
    // Values remembered from the previous tree would hide a first change to the same value in the
    // new one.
    lastValues.clear();
    attach (tree, callback ? newMode : AsyncMode::None);
    sendMessageForAllProperties();
}

void PropertyListener::sendMessageForAllProperties()
{
    forgetQueuedChanges();

    for (const auto& id : watchedIds)
        reportProperty (id);
}

void PropertyListener::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    // Changes in trees further down arrive here too.
    if (tree != watchedTree || ! watchedIds.contains (id))
        return;

    // Compared with the property's own last value: with one value for all, y set to what x last took would be lost.
    if (lastValues.set (id, tree[id]) || ! tree.hasProperty (id))
        reportProperty (id);
}

void PropertyListener::reportProperty (const juce::Identifier& id)
{
    static const juce::Identifier anyProperty ("Coallescated");
    // Coalesced changes carry one common id instead of their own, so that they compare equal. The
    // callback then receives that id and cannot tell which property changed.
    report ({ watchedTree, mode == AsyncMode::Coalesced ? anyProperty : id });
}

// A change holds no value. It is read on delivery, so a property set to 1 and then to 2 before an
// asynchronous update gives 2.
void PropertyListener::deliver (const Change& change) { callback (change.id, change.tree[change.id]); }

//==============================================================================
void RecursivePropertyListener::setCallback (const juce::ValueTree& tree, const juce::Array<juce::Identifier>& ids, AsyncMode newMode,
                                             Callback newCallback)
{
    callback = std::move (newCallback);
    watchedIds = ids;
    attach (tree, callback ? newMode : AsyncMode::None);
}

void RecursivePropertyListener::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    // Changes below the watched tree count as well, so the tree concerned goes into the change.
    // Coalesced, each pair of tree and id waits in the queue once; otherwise every change is kept.
    if (watchedIds.contains (id))
        report ({ tree, id }, mode == AsyncMode::Coalesced ? Repeats::merge : Repeats::keep);
}

//==============================================================================
void RemoveListener::setCallback (juce::ValueTree tree, AsyncMode newMode, bool watchAncestors, Callback newCallback)
{
    // Detaches first, because listening to the new tree may begin only later, and the old one must
    // not reach the new callback until then.
    attach ({}, AsyncMode::None);
    callback = std::move (newCallback);
    target = tree;
    watchesAncestors = watchAncestors;

    if (tree.getParent().isValid())
        return startListening (newMode);

    // A tree without a parent has nobody to report its removal. Waiting for the message loop gives
    // the caller time to add it somewhere.
    juce::MessageManager::callAsync (
        [self = juce::WeakReference<Base> (this), tree, newMode]
        {
            // By now the listener may be deleted, or setCallback() may have given it another tree,
            // whose own call then starts the listening.
            if (auto* listener = static_cast<RemoveListener*> (self.get()); listener != nullptr && listener->target == tree)
                listener->startListening (newMode);
        });
}

void RemoveListener::startListening (AsyncMode newMode)
{
    // A removal is announced by the parent and the trees above it, not by the removed tree, so the
    // listener goes there. Any mode but the asynchronous one becomes synchronous.
    attach (watchesAncestors ? target.getRoot() : target.getParent(),
            newMode == AsyncMode::Asynchronous ? newMode : AsyncMode::Synchronous);
}

void RemoveListener::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    const auto isAccepted =
        watchesAncestors ? isDescendantOrSelf (target, child) && parent.isAChildOf (watchedTree) : child == target && parent == watchedTree;

    // Synchronously the callback gets the tree that was taken out, which may be an ancestor of the
    // target. Asynchronously it gets the target itself.
    if (isAccepted)
        report ({ mode == AsyncMode::Asynchronous ? target : child });
}

void RemoveListener::deliver (const Change& change)
{
    // setCallback() attaches here even without a callback, so it is tested on delivery.
    if (auto removed = change.tree; callback)
        callback (removed);
}

//==============================================================================
void ParentListener::setCallback (const juce::ValueTree& tree, AsyncMode newMode, Callback newCallback)
{
    callback = std::move (newCallback);
    attach (tree, callback ? newMode : AsyncMode::None);
}

void ParentListener::valueTreeParentChanged (juce::ValueTree& tree)
{
    if (tree != watchedTree)
        return;

    // Coalesced, the parent is looked up on delivery, so only the latest one counts. Otherwise the
    // parent of the moment is queued: a move from one tree to another reports the invalid parent
    // in between as well.
    if (mode == AsyncMode::Coalesced)
        report ({ .tree = watchedTree });
    else
        report ({ .tree = tree.getParent() }, Repeats::keep);
}

void ParentListener::deliver (const Change& change)
{
    if (callback)
        callback (mode == AsyncMode::Coalesced ? watchedTree.getParent() : change.tree);
}
} // namespace vexa::valuetree
