#pragma once

#include "base/threads/SpinReadWriteLock.h"
#include "data/ComplexDataUIUpdaterBase.h"

#include <juce_data_structures/juce_data_structures.h>

namespace vexa
{
/** What modules, nodes, scripts and editors share: a table, slider pack, audio file, filter response or ring buffer. */
class ComplexDataUIBase : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ComplexDataUIBase>;

    /** Defined with the editors. */
    class EditorBase;

    class SourceListener
    {
    public:
        virtual ~SourceListener() = default;
        virtual void sourceHasChanged (ComplexDataUIBase* oldSource, ComplexDataUIBase* newSource) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (SourceListener)
    };

    /** Kept by the owner of a data slot, to tell others when the slot points at another object. */
    class SourceWatcher
    {
    public:
        void addSourceListener (SourceListener* listener) { listeners.add (listener); }
        void removeSourceListener (SourceListener* listener) { listeners.remove (listener); }

        void setNewSource (ComplexDataUIBase* newSource);
        ComplexDataUIBase* getCurrentSource() const noexcept { return currentSource; }

    private:
        WeakListenerList<SourceListener> listeners;
        juce::WeakReference<ComplexDataUIBase> currentSource;
    };

    /** The form in which presets store the content. */
    virtual juce::String toBase64String() const = 0;
    virtual bool fromBase64String (const juce::String&) = 0;

    /** Held for writing while the content is replaced. The audio thread reads under a ScopedTryReadLock. */
    SpinReadWriteLock& getDataLock() const noexcept { return dataLock; }
    ComplexDataUIUpdaterBase& getUpdater() const noexcept { return internalUpdater; }

    void setGlobalUIUpdater (PooledUIUpdater* updater) { internalUpdater.setUpdater (updater); }

    /** Tells the editors where the audio thread is reading. */
    void sendDisplayIndexMessage (float position) { internalUpdater.sendDisplayIndexMessage (position); }

    void setUndoManager (juce::UndoManager* manager) noexcept { undoManager = manager; }
    juce::UndoManager* getUndoManager (bool useUndoManager = true) const noexcept { return useUndoManager ? undoManager.load() : nullptr; }

private:
    mutable SpinReadWriteLock dataLock;
    mutable ComplexDataUIUpdaterBase internalUpdater;
    std::atomic<juce::UndoManager*> undoManager { nullptr };

    JUCE_DECLARE_WEAK_REFERENCEABLE (ComplexDataUIBase)
};
} // namespace vexa
