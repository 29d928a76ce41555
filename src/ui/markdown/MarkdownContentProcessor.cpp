/*
 * Keeps one set of resolvers and providers and gives each parser its own copies, while listening
 * to the holder from construction to destruction.
 */
#include "ui/markdown/MarkdownContentProcessor.h"

namespace vexa
{
MarkdownContentProcessor::MarkdownContentProcessor (MarkdownDatabaseSource& owner) : holder (owner) { holder.addDatabaseListener (this); }

MarkdownContentProcessor::~MarkdownContentProcessor()
{
    // Deregisters first and then invalidates weak references, so that nobody reaches this object
    // while its lists are emptied.
    holder.removeDatabaseListener (this);
    masterReference.clear();
    linkResolvers.clear();
    imageProviders.clear();
}

void MarkdownContentProcessor::clearResolvers()
{
    imageProviders.clear();
    linkResolvers.clear();
}

void MarkdownContentProcessor::addResolversTo (MarkdownParser& parser) const
{
    for (const auto& resolver : linkResolvers)
        parser.setLinkResolver (resolver->createCopyFor (parser));

    for (const auto& provider : imageProviders)
        parser.setImageProvider (provider->createCopyFor (parser));
}
} // namespace vexa
