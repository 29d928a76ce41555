#pragma once

#include "base/async/PooledUIUpdater.h"
#include "base/dispatch/SlotSender.h"

/** Carries changes from a plug-in instance's modules and automation slots to whatever watches them.

    A RootObject has SourceManagers, those have Sources, and those have SlotSenders, to which Listeners connect. Each
    level outlives the one below it; listeners come and go freely.
*/
namespace vexa::dispatch
{
class SourceManager;

class RootObject
{
public:
    explicit RootObject (PooledUIUpdater* pooledUpdater) noexcept : updater (pooledUpdater) {}

    /** Pauses or resumes everything that the path matches. A paused queue keeps its changes. */
    void setState (const HashedPath&, State);
    State getState() const noexcept { return state; }

private:
    friend class SourceManager;
    friend class ScopedGlobalSuspender;

    PooledUIUpdater* const updater;
    CallbackList<SourceManager*> managers;
    std::atomic<State> state { State::running };
};

/** Holds all delivery back while the tree is rebuilt. Only the outermost one has an effect. */
class ScopedGlobalSuspender
{
public:
    explicit ScopedGlobalSuspender (RootObject&);
    ~ScopedGlobalSuspender();

private:
    RootObject& root;
    const State previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedGlobalSuspender)
};

/** The sources of one kind. It flushes their asynchronous queues on every pooled tick. */
class SourceManager : private PooledUIUpdater::SimpleTimer
{
public:
    SourceManager (RootObject&, HashedName id);
    ~SourceManager() override;

    RootObject& getRootObject() const noexcept { return root; }
    HashedName getDispatchId() const noexcept { return id; }
    bool matchesPath (const HashedPath& path) const noexcept { return id.matches (path.manager); }

    void setState (const HashedPath&, State);
    void flush (DispatchType);

private:
    friend class Source;

    void timerCallback() final;

    RootObject& root;
    const HashedName id;
    CallbackList<Source*> sources;
};

/** What a source reports on. Listeners cast it to the class that they know. */
struct SourceOwner
{
    virtual ~SourceOwner() = default;
};

class Source
{
public:
    static constexpr int maxNumSenders = 256;

    Source (SourceManager&, SourceOwner*, HashedName id);

    /** Waits for a flush of this source on another thread. */
    ~Source();

    SourceOwner* getOwner() const noexcept { return owner; }
    HashedName getDispatchId() const noexcept { return id; }
    bool matchesPath (const HashedPath& path) const noexcept { return manager.matchesPath (path) && getDispatchId().matches (path.source); }

    int getNumSlotSenders() const noexcept { return numSenders; }

    /** Null for an index out of range, unless the source has one sender for every index. */
    SlotSender* getSlotSender (int index) const noexcept;

    void setState (const HashedPath&, State);
    void flush (DispatchType);

protected:
    void setDispatchId (HashedName newId) noexcept { id = newId; }

    /** Other threads may send and flush meanwhile. */
    void addSlotSender (HashedName senderId, int numSlots);

    /** For a source of one value: its first sender answers for every index. Set before anyone listens. */
    void answerEveryIndexWithTheFirstSender() noexcept { everyIndexIsTheFirst = true; }

private:
    SourceManager& manager;
    SourceOwner* const owner;
    std::atomic<HashedName> id;
    std::atomic<State> state { State::running };
    std::array<std::unique_ptr<SlotSender>, maxNumSenders> senders;
    std::atomic<int> numSenders { 0 };
    bool everyIndexIsTheFirst = false;
};
} // namespace vexa::dispatch
