#pragma once

#include "core/processors/Processor.h"

namespace vexa
{
/** Mixed into a Processor that holds a list of modules: a handler changes the list, and a factory says what may be in it. */
class Chain
{
public:
    /** Owns a chain's modules. Its changes take the locks, so they are not for the audio thread. */
    class Handler
    {
    public:
        class Listener
        {
        public:
            enum class EventType
            {
                ProcessorAdded = 0,
                ProcessorDeleted = 1,
                ProcessorStateChanged = 2,
                Cleared = 3
            };

            virtual ~Listener() = default;

            /** Deleting and clearing are announced beforehand. A state change arrives on the thread that made it. */
            virtual void processorChanged (EventType, Processor*) = 0;

        private:
            JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
        };

        virtual ~Handler() = default;

        /** Inserts before the sibling, or else at the end. A module that doesn't belong here is deleted, and null is returned. */
        virtual Processor* add (std::unique_ptr<Processor>, Processor* siblingToInsertBefore = nullptr) = 0;

        /** Takes a module out, off air. Null if it isn't in this chain. */
        virtual std::unique_ptr<Processor> release (Processor*) = 0;

        /** Null for an index out of range. */
        virtual Processor* getProcessor (int index) const = 0;
        virtual int getNumProcessors() const = 0;
        virtual void moveProcessor (Processor*, int /*delta*/) {}

        /** Takes a module out now. It is deleted here on the message thread if no script runs, and otherwise there once
            none does, as a module leaving the tree by the controller is.
        */
        void remove (Processor*);

        /** Deletes every module on the calling thread, the last one first. The chain owns them: emptied without deleting
            them, it would leak them. */
        virtual void clear();

        /** Empties the chain now, and leaves the deleting to the controller. The given module goes off air first. */
        void clearAsync (Processor* parentToDisable = nullptr);

        void addListener (Listener* listener) { listeners.add (listener); }
        void removeListener (Listener* listener) { listeners.remove (listener); }

        /** These hear of a modulator chain's changes once they are complete. */
        void addPostEventListener (Listener* listener) { postEventListeners.add (listener); }
        void removePostEventListener (Listener* listener) { postEventListeners.remove (listener); }

    protected:
        using EventType = Listener::EventType;

        void notifyListeners (EventType, Processor*);
        void notifyPostEventListeners (EventType, Processor*);

        /** For the chain's destructor: deletes the modules without telling the chain's listeners, who may be half destroyed. */
        void deleteAllSilently();

    private:
        void deleteAll();

        WeakListenerList<Listener> listeners, postEventListeners;
        std::atomic<bool> isDeletingAll { false };
    };

    virtual ~Chain() = default;

    virtual Handler* getHandler() = 0;
    const Handler* getHandler() const { return const_cast<Chain*> (this)->getHandler(); }

    FactoryType* getFactoryType() const noexcept { return factoryType.get(); }
    void setFactoryType (std::unique_ptr<FactoryType> newFactoryType) { factoryType = std::move (newFactoryType); }

    /** Replaces the modules with new ones of the types and ids in a "ChildProcessors" tree.
        False if an entry couldn't be created; the modules before it stay.
    */
    bool restoreChain (const juce::ValueTree& childProcessors);

private:
    std::unique_ptr<FactoryType> factoryType;
};
} // namespace vexa
