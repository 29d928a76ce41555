#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <mutex>

/** Ready-made listeners, kept as members. Each filters a tree's changes on the changing thread, for one function. */
namespace vexa::valuetree
{
enum class AsyncMode
{
    None = 0,         ///< Not set up.
    Synchronous = 1,  ///< At once, on the thread that changes the tree.
    Asynchronous = 2, ///< Each change, later, on the message thread.
    Coalesced = 3     ///< Later, with one call standing for any number of changes.
};

class Base : protected juce::ValueTree::Listener, private juce::AsyncUpdater
{
protected:
    struct Change
    {
        bool operator== (const Change&) const = default;

        juce::ValueTree tree;
        juce::Identifier id = {};
        bool wasAdded = false;
    };

    enum class Repeats
    {
        merge,         ///< Dropped when the same change is queued anywhere.
        mergeWithLast, ///< Dropped only behind the same change, so that one that undoes it is never lost.
        keep
    };

    /** Leaves the previous tree. */
    void attach (const juce::ValueTree&, AsyncMode);

    /** Delivers now or queues, by the mode. */
    void report (const Change&, Repeats = Repeats::merge);
    void forgetQueuedChanges();

    virtual void deliver (const Change&) = 0;

    juce::ValueTree watchedTree;
    AsyncMode mode = AsyncMode::None;

private:
    void handleAsyncUpdate() final;

    std::mutex lock;
    std::vector<Change> queued;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Base)
};

/** Reports the children that are added to a tree and removed from it. Coalesced, an addition resends them all. */
class ChildListener : public Base
{
public:
    using Callback = std::function<void (juce::ValueTree child, bool wasAdded)>;

    /** Begins by reporting the children that are already there. */
    void setCallback (const juce::ValueTree&, AsyncMode, Callback);
    virtual void sendAddMessageForAllChildren();

protected:
    virtual bool accepts (const juce::ValueTree& parent) const { return parent == watchedTree; }
    void deliver (const Change&) override;

    Callback callback;

private:
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
};

/** The same for every tree of one type, at any depth. */
class RecursiveTypedChildListener final : public ChildListener
{
public:
    /** Call this before setCallback(). */
    void setTypeToWatch (const juce::Identifier& type) { watchedType = type; }

    /** Synchronously, this reports the trees of the watched type themselves. */
    void sendAddMessageForAllChildren() override;

private:
    bool accepts (const juce::ValueTree& parent) const override { return parent.hasType (watchedType); }

    juce::Identifier watchedType;
};

/** Reports changes to some properties of one tree. Coalesced, the id is "Coallescated" and the value is void. */
class PropertyListener final : public Base
{
public:
    using Callback = std::function<void (juce::Identifier, juce::var)>;

    /** Begins by reporting each property's current value. */
    void setCallback (const juce::ValueTree&, const juce::Array<juce::Identifier>& ids, AsyncMode, Callback);
    void sendMessageForAllProperties();

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void reportProperty (const juce::Identifier&);
    void deliver (const Change&) override;

    Callback callback;
    juce::Array<juce::Identifier> watchedIds;
    juce::NamedValueSet lastValues;
};

/** Reports changes to some properties anywhere in a tree. Coalesced, each tree and property is reported once. */
class RecursivePropertyListener final : public Base
{
public:
    using Callback = std::function<void (juce::ValueTree, juce::Identifier)>;

    void setCallback (const juce::ValueTree&, const juce::Array<juce::Identifier>& ids, AsyncMode, Callback);

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void deliver (const Change& change) override { callback (change.tree, change.id); }

    Callback callback;
    juce::Array<juce::Identifier> watchedIds;
};

/** Reports that a tree was removed from its parent. */
class RemoveListener final : public Base
{
public:
    using Callback = std::function<void (juce::ValueTree&)>;

    /** With watchAncestors, an ancestor's removal counts too, except from the root itself.
        A tree that has no parent yet is looked at again on the message thread, so it may be added after this call.
    */
    void setCallback (juce::ValueTree, AsyncMode, bool watchAncestors, Callback);

private:
    void startListening (AsyncMode);
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void deliver (const Change&) override;

    Callback callback;
    juce::ValueTree target;
    bool watchesAncestors = false;
};

/** Reports that a tree was added to a parent or removed from one: a node's tree, say, that moved into another container.
    The callback gets the new parent, which is invalid for a removal; coalesced, any number of moves is one call with the
    parent that the tree has by then.
*/
class ParentListener final : public Base
{
public:
    using Callback = std::function<void (juce::ValueTree newParent)>;

    void setCallback (const juce::ValueTree&, AsyncMode, Callback);

private:
    void valueTreeParentChanged (juce::ValueTree&) override;
    void deliver (const Change&) override;

    Callback callback;
};

/** Asserts that nobody adds, removes or moves a tree's children while they are being walked. */
class IterationProtector final : private juce::ValueTree::Listener
{
public:
    explicit IterationProtector (const juce::ValueTree& walked) : tree (walked) { tree.addListener (this); }

private:
    void check ([[maybe_unused]] const juce::ValueTree& parent) const { jassert (parent != tree); }
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&) override { check (parent); }
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int) override { check (parent); }
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int, int) override { check (parent); }

    juce::ValueTree tree;
};
} // namespace vexa::valuetree
