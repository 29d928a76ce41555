#pragma once

#include "ui/markdown/DocLink.h"

namespace vexa
{
/** What a parser needs of the documentation that it shows a page of. The documentation's holder is one. */
class MarkdownDatabaseSource
{
public:
    virtual ~MarkdownDatabaseSource() = default;

    /** The folder against which the link texts of a page are parsed. */
    virtual juce::File getPagesRootFolder() const = 0;

    /** The documentation's own form of a link, given as url and anchor, for export. */
    virtual DocLink getLink (const juce::String& urlAndAnchor) const = 0;
};
} // namespace vexa
