#pragma once

#include "base/containers/WeakListenerList.h"
#include "pools/PoolReference.h"

#include <juce_events/juce_events.h>

namespace vexa
{
/** The resources of one kind that the product, or one expansion, has in memory. Any thread but the audio thread may use a pool. */
class PoolBase : public ControlledObject
{
public:
    using Reference = PoolHelpers::Reference;

    /** See PoolDataProvider.h. */
    class DataProvider;

    /** A reload is reported at once, on the thread that asked for it. Of the other events the message thread gets the latest. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void poolEntryAdded() {}
        virtual void poolEntryRemoved() {}
        virtual void poolEntryChanged (const Reference&) {}
        virtual void poolEntryReloaded (const Reference&) {}

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    enum class EventType
    {
        Added = 0,
        Removed,
        Changed,
        Reloaded
    };

    PoolBase (MainController*, FileHandlerBase&, Reference::Kind);
    ~PoolBase() override;

    virtual int getNumLoadedEntries() const = 0;

    /** These two are empty for an index out of range. */
    virtual Reference getEntryReference (int index) const = 0;
    virtual juce::StringArray getEntryTextColumns (int index) const = 0;

    /** Void if the entry is not loaded. */
    virtual juce::var getEntryMetadata (const Reference&) const = 0;

    /** In the form that it has in a pool file. False if the entry is not loaded. */
    virtual bool writeEntryToStream (juce::OutputStream&, const Reference&) const = 0;

    virtual void clearEntries() = 0;
    virtual juce::Identifier getPoolTypeId() const { return FileHandlerBase::getSubDirectoryName (kind); }

    /** What is loaded, and then what else is embedded. */
    juce::Array<Reference> collectReferences() const;

    Reference::Kind getKind() const noexcept { return kind; }
    FileHandlerBase& getFileHandler() const noexcept { return fileHandler; }
    DataProvider& getDataProvider() const noexcept { return *dataProvider; }

    /** Only before the pool is used. */
    void setDataProvider (std::unique_ptr<DataProvider>);

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** Anything but sendNotificationAsync delivers at once. */
    void notifyPoolChange (EventType, juce::NotificationType = juce::sendNotificationAsync, const Reference& = {});

protected:
    /** Drops the asynchronous events of a bulk change, and sends one in their place. */
    class ScopedNotificationSuspender
    {
    public:
        ScopedNotificationSuspender (PoolBase&, EventType summary) noexcept;
        ~ScopedNotificationSuspender();

    private:
        PoolBase& pool;
        const EventType summary;
    };

    void logProblem (const juce::String&) const;

private:
    struct Notifier;

    void deliver (EventType, const Reference&) const;

    FileHandlerBase& fileHandler;
    const Reference::Kind kind;
    std::unique_ptr<DataProvider> dataProvider;
    WeakListenerList<Listener> listeners;
    std::atomic<int> numSuspensions { 0 };
    const std::unique_ptr<Notifier> notifier;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PoolBase)
};
} // namespace vexa
