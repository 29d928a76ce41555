#pragma once

#include "ui/markdown/MarkdownDatabaseSource.h"
#include "ui/markdown/MarkdownImageProviders.h"
#include "ui/markdown/MarkdownLinkResolvers.h"

namespace vexa
{
/** Shows or processes the pages of a documentation with resolvers and providers of its own, which the documentation's
    holder fills and refills after each rebuild. The holder must outlive it. Message thread.
*/
class MarkdownContentProcessor : public MarkdownDatabaseSource::DatabaseListener
{
public:
    explicit MarkdownContentProcessor (MarkdownDatabaseSource& holder);
    ~MarkdownContentProcessor() override;

    void databaseWasRebuild() override {}

    /** The holder has cleared and refilled the lists. */
    virtual void resolversUpdated() {}

    /** Where a link leads when it is shown. */
    virtual DocLink getLinkToShow (const DocLink& link) { return link; }

    void clearResolvers();

    /** Copies of every resolver and provider, in order, for a parser of this processor's. */
    void addResolversTo (MarkdownParser&) const;

    MarkdownDatabaseSource& getHolder() const noexcept { return holder; }

    /** In the order in which they are handed to parsers. */
    std::vector<std::unique_ptr<MarkdownParser::ImageProvider>> imageProviders;
    std::vector<std::unique_ptr<MarkdownParser::LinkResolver>> linkResolvers;

private:
    MarkdownDatabaseSource& holder;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MarkdownContentProcessor)
};
} // namespace vexa
