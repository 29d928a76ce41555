#pragma once

#include "base/containers/WeakListenerList.h"
#include "ui/markdown/DocLink.h"

namespace vexa
{
/** What a parser and a content processor need of the documentation that they show. The documentation's holder is one.
    Message thread, unless a method says otherwise.
*/
class MarkdownDatabaseSource
{
public:
    /** Told after each rebuild of the documentation. Held weakly. */
    struct DatabaseListener
    {
        virtual ~DatabaseListener() = default;
        virtual void databaseWasRebuild() = 0;

        JUCE_DECLARE_WEAK_REFERENCEABLE (DatabaseListener)
    };

    virtual ~MarkdownDatabaseSource() = default;

    /** The folder against which the link texts of a page are parsed. */
    virtual juce::File getPagesRootFolder() const = 0;

    /** The documentation's own form of a link, given as url and anchor, for export. */
    virtual DocLink getLink (const juce::String& urlAndAnchor) const = 0;

    /** Once each. */
    void addDatabaseListener (DatabaseListener* listener) { databaseListeners.add (listener); }
    void removeDatabaseListener (DatabaseListener* listener) { databaseListeners.remove (listener); }

protected:
    void notifyDatabaseRebuilt()
    {
        databaseListeners.call ([] (DatabaseListener& listener) { listener.databaseWasRebuild(); });
    }

private:
    WeakListenerList<DatabaseListener> databaseListeners;
};
} // namespace vexa
