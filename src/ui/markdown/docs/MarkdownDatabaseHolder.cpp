/*
 * Builds a new database beside the current one and swaps it in, so readers on other threads keep a
 * complete tree throughout. rebuildDatabase does the slow part on the calling thread;
 * installDatabase then runs on the message thread, gives the registered processors fresh resolvers
 * and sends the notification. The two share the progress counter, half each.
 */
#include "ui/markdown/docs/MarkdownDatabaseHolder.h"

#include "ui/markdown/MarkdownContentProcessor.h"

namespace vexa
{
MarkdownDatabaseHolder::MarkdownDatabaseHolder() : database (std::make_shared<MarkdownDataBase>()) {}

// An install still queued on the message thread then finds its weak reference empty and does
// nothing.
MarkdownDatabaseHolder::~MarkdownDatabaseHolder() { masterReference.clear(); }

// A rebuild on the message thread runs to its end; elsewhere it heeds the exit request of the
// current juce::Thread.
bool MarkdownDatabaseHolder::rebuildShouldStop()
{
    if (auto* manager = juce::MessageManager::getInstanceWithoutCreating(); manager != nullptr && manager->isThisTheMessageThread())
        return false;

    auto* thread = juce::Thread::getCurrentThread();
    return thread != nullptr && thread->threadShouldExit();
}

// The lock covers just the copy of the pointer; the caller's share keeps its database alive across
// a swap.
std::shared_ptr<MarkdownDataBase> MarkdownDatabaseHolder::getDatabasePointer() const
{
    const juce::SpinLock::ScopedLockType lock (databaseLock);
    return database;
}

DocLink MarkdownDatabaseHolder::getLink (const juce::String& urlAndAnchor) const { return getDatabasePointer()->getLink (urlAndAnchor); }

// Off the message thread this returns before the new database is installed. A stopped rebuild
// leaves the old one in place and notifies nobody.
void MarkdownDatabaseHolder::rebuildDatabase()
{
    if (progressCounter != nullptr)
        *progressCounter = 0.0;

    const bool useCache = shouldUseCache();
    auto fresh = std::make_shared<MarkdownDataBase>();
    fresh->setRoot (useCache ? getCacheFolder() : getPagesRootFolder());

    if (rebuildShouldStop())
        return;

    createItemGenerators (*fresh);

    if (rebuildShouldStop())
        return;

    fresh->progressCounter = progressCounter;
    fresh->buildDataBase (useCache, &rebuildShouldStop);
    fresh->progressCounter = nullptr;
    // Fills the lazy list while no other thread can see the database.
    fresh->getFlatList();

    // A stopped build returns normally with a partial tree, which must not be installed.
    if (rebuildShouldStop())
        return;

    if (progressCounter != nullptr)
        *progressCounter = 0.5;

    if (auto* manager = juce::MessageManager::getInstanceWithoutCreating(); manager != nullptr && manager->isThisTheMessageThread())
    {
        installDatabase (std::move (fresh), useCache);
        return;
    }

    juce::MessageManager::callAsync (
        [weakThis = juce::WeakReference<MarkdownDatabaseHolder> (this), fresh, useCache]() mutable
        {
            if (weakThis != nullptr)
                weakThis->installDatabase (std::move (fresh), useCache);
        });
}

void MarkdownDatabaseHolder::installDatabase (std::shared_ptr<MarkdownDataBase> fresh, bool useCache)
{
    {
        const juce::SpinLock::ScopedLockType lock (databaseLock);
        database.swap (fresh);
    }

    // The old database dies here, on the message thread, unless a walk still holds it.
    fresh.reset();

    contentProcessors.removeIf ([] (const auto& entry) { return entry.get() == nullptr; });
    // Iterates over a copy, so a processor can register or remove itself meanwhile.
    const auto processors = contentProcessors;
    // Four processors add 0.125 each, from 0.5 to 1; the lower bound of one avoids dividing by
    // zero.
    const auto step = 0.5 / (double) juce::jmax (1, processors.size());

    for (const auto& entry : processors)
    {
        if (auto* processor = entry.get())
        {
            processor->clearResolvers();

            if (progressCounter != nullptr)
                *progressCounter += step;

            addResolversTo (*processor);
            processor->resolversUpdated();
        }
    }

    cacheFileMissing = useCache && ! database->getRoot().getChildFile ("content.dat").existsAsFile();
    // Comes last, when the processors have their new resolvers.
    notifyDatabaseRebuilt();
}

void MarkdownDatabaseHolder::setForceCacheUse (bool shouldForce)
{
    if (shouldForce == forceCacheUse)
        return;

    forceCacheUse = shouldForce;
    rebuildDatabase();
}

// The processor must not be null. It gets resolvers for the current database at once, without a
// resolversUpdated call.
void MarkdownDatabaseHolder::addContentProcessor (MarkdownContentProcessor* processor)
{
    contentProcessors.add (processor);
    processor->clearResolvers();
    addResolversTo (*processor);
}

void MarkdownDatabaseHolder::removeContentProcessor (MarkdownContentProcessor* processor)
{
    // Entries whose processor has died go too.
    contentProcessors.removeIf ([processor] (const auto& entry) { return entry.get() == processor || entry.get() == nullptr; });
}

void MarkdownDatabaseHolder::notifyUpdateListeners (bool started, bool succeeded)
{
    updateListeners.call (
        [&] (UpdateListener& listener)
        {
            if (started)
                listener.updateStarted();
            else
                listener.updateFinished (succeeded);
        });
}
} // namespace vexa
