/*
 * Finds the text of pages on disk and hands web links to the platform to open. An empty string or
 * false tells the caller that this resolver has nothing for the link. Copies of the folder
 * resolvers take over the root folder and nothing else.
 */
#include "ui/markdown/MarkdownLinkResolvers.h"

#include "base/platform/Platform.h"

namespace vexa
{
std::unique_ptr<MarkdownParser::LinkResolver> MarkdownParser::DefaultLinkResolver::createCopyFor (MarkdownParser& parser) const
{
    return std::make_unique<DefaultLinkResolver> (parser);
}

bool MarkdownParser::DefaultLinkResolver::onLinkClicked (const DocLink& link)
{
    if (link.getType() != DocLink::Type::Web)
        return false;

    platform::openLink (link.toString (DocLink::Format::UrlAndAnchor));
    return true;
}

juce::String MarkdownParser::FileLinkResolver::getMarkdownFor (const DocLink& link)
{
    return link.fileExists (root) ? link.toString (DocLink::Format::FileContent, root) : juce::String();
}

std::unique_ptr<MarkdownParser::LinkResolver> MarkdownParser::FileLinkResolver::createCopyFor (MarkdownParser&) const
{
    return std::make_unique<FileLinkResolver> (root);
}

juce::String MarkdownParser::FolderTocCreator::getMarkdownFor (const DocLink& link)
{
    if (link.getType() != DocLink::Type::Folder)
        return {};

    if (const auto page = link.getFile (DocLink::FileKind::MarkdownFile); page != juce::File() && page.existsAsFile())
        return page.loadFileAsString();

    const auto folder = link.getFile (DocLink::FileKind::Directory);

    // Without this check a missing folder would give a heading over an empty list instead of no
    // page.
    if (! folder.isDirectory())
        return {};

    juce::String text;
    text << "## Content of " << link.getPrettyName() << "  \n";

    auto children = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
    // Sorted, because file systems promise no order for their entries.
    children.sort();

    for (const auto& child : children)
    {
        // Leaves out a readme in any case and with any extension, README.txt as well as readme.md.
        if (child.getFileNameWithoutExtension().toLowerCase() == "readme")
            continue;

        const DocLink childLink (link.getRoot(), child.getRelativePathFrom (root).replaceCharacter ('\\', '/'));
        text << childLink.toString (DocLink::Format::MarkdownReference) << "  \n";
    }

    return text;
}

std::unique_ptr<MarkdownParser::LinkResolver> MarkdownParser::FolderTocCreator::createCopyFor (MarkdownParser&) const
{
    return std::make_unique<FolderTocCreator> (root);
}
} // namespace vexa
