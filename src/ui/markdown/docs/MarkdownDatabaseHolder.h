#pragma once

#include "ui/markdown/MarkdownDatabaseSource.h"
#include "ui/markdown/docs/MarkdownDataBase.h"

#include <juce_events/juce_events.h>

namespace vexa
{
class MarkdownContentProcessor;

/** Owns a documentation's database and keeps the resolvers of its viewers and exporters in step with it.

    A concrete holder names the folders and supplies the generators and resolvers. A rebuild may run on a worker thread:
    it builds a new database aside, and the new one takes the old one's place on the message thread, where the
    processors get their resolvers again and the listeners are told. Readers on the message thread therefore never see
    a database that changes under them; a worker that walks the database holds on to it with getDatabasePointer().
*/
class MarkdownDatabaseHolder : public MarkdownDatabaseSource
{
public:
    /** Told when an update of the documentation from elsewhere begins and ends. Held weakly. */
    struct UpdateListener
    {
        virtual ~UpdateListener() = default;
        virtual void updateStarted() {}
        virtual void updateFinished (bool /*succeeded*/) {}

        JUCE_DECLARE_WEAK_REFERENCEABLE (UpdateListener)
    };

    MarkdownDatabaseHolder();
    ~MarkdownDatabaseHolder() override;

    /** The address of the online documentation, a setting; empty unless set. */
    virtual juce::URL getBaseUrl() const { return baseUrl; }
    void setBaseUrl (const juce::URL& newUrl) { baseUrl = newUrl; }

    /** The start page of the discussion forum, a setting; empty unless set. */
    const juce::String& getDiscussionBaseUrl() const noexcept { return discussionBaseUrl; }
    void setDiscussionBaseUrl (const juce::String& address) { discussionBaseUrl = address; }

    /** The author written into a placeholder page that an editor creates for a missing page, a setting; empty unless set. */
    const juce::String& getDefaultPageAuthor() const noexcept { return defaultPageAuthor; }
    void setDefaultPageAuthor (const juce::String& author) { defaultPageAuthor = author; }

    /** Gives a processor this documentation's resolvers and providers. */
    virtual void addResolversTo (MarkdownContentProcessor&) = 0;

    /** Puts this documentation's generators into a database that is being built. */
    virtual void createItemGenerators (MarkdownDataBase&) = 0;

    /** The folder of "content.dat" and "images.dat". */
    virtual juce::File getCacheFolder() const = 0;

    virtual bool shouldUseCache() const { return forceCacheUse || ! hasPagesRootFolder(); }
    bool hasPagesRootFolder() const { return getPagesRootFolder().isDirectory(); }

    /** Any thread. Returns when the new database is in place, or, on a worker thread, once it is handed over. */
    void rebuildDatabase();

    /** Rebuilds if the value changes. */
    void setForceCacheUse (bool shouldForce);
    bool isCacheForced() const noexcept { return forceCacheUse; }

    /** Set by a rebuild from the cache that found no "content.dat". */
    bool isCacheFileMissing() const noexcept { return cacheFileMissing; }

    /** Receives 0 to 1 during a rebuild; null for none. The double must outlive the rebuilds. */
    void setProgressCounter (std::atomic<double>* counter) noexcept { progressCounter = counter; }

    /** Gives the processor its resolvers now and after each rebuild. Message thread. */
    void addContentProcessor (MarkdownContentProcessor*);
    void removeContentProcessor (MarkdownContentProcessor*);

    void addUpdateListener (UpdateListener* listener) { updateListeners.add (listener); }
    void removeUpdateListener (UpdateListener* listener) { updateListeners.remove (listener); }
    void notifyUpdateListeners (bool started, bool succeeded);

    /** Message thread. */
    MarkdownDataBase& getDatabase() const noexcept { return *database; }

    /** Keeps the current database alive for a walk on another thread. */
    std::shared_ptr<MarkdownDataBase> getDatabasePointer() const;

    DocLink getLink (const juce::String& urlAndAnchor) const override;

    /** True on a worker thread that has been asked to stop; never on the message thread. */
    static bool rebuildShouldStop();

private:
    void installDatabase (std::shared_ptr<MarkdownDataBase>, bool useCache);

    std::shared_ptr<MarkdownDataBase> database;
    mutable juce::SpinLock databaseLock;
    bool cacheFileMissing = false;
    std::atomic<double>* progressCounter = nullptr;
    WeakListenerList<UpdateListener> updateListeners;
    juce::Array<juce::WeakReference<MarkdownContentProcessor>> contentProcessors;
    bool forceCacheUse = true;
    juce::URL baseUrl;
    juce::String discussionBaseUrl;
    juce::String defaultPageAuthor;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MarkdownDatabaseHolder)
    JUCE_DECLARE_NON_COPYABLE (MarkdownDatabaseHolder)
};
} // namespace vexa
