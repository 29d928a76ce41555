#pragma once

#include "ui/markdown/MarkdownParser.h"

namespace vexa
{
/** Where a parser finds the pages that links name. A parser asks its resolvers in order of priority. */
class MarkdownParser::LinkResolver
{
public:
    virtual ~LinkResolver() = default;

    /** Empty when this resolver has no page for the link. */
    virtual juce::String getMarkdownFor (const DocLink&) = 0;

    /** The same kind and settings, for another parser. */
    virtual std::unique_ptr<LinkResolver> createCopyFor (MarkdownParser&) const = 0;

    virtual juce::Identifier getTypeId() const = 0;
    virtual int getResolverPriority() const = 0;

    /** Completes a link's target for export. */
    virtual DocLink resolveLinkTarget (const DocLink& link) { return link; }

    /** A text that the resolver adds beside its pages; none by default. */
    virtual juce::String getAdditionalText() { return {}; }

    /** True when it has handled the click itself, so the page stays. */
    virtual bool onLinkClicked (const DocLink&) { return false; }

    /** The file that holds the page of the link, for editing it; none unless the resolver reads pages from files. */
    virtual juce::File getFileToEdit (const DocLink&) { return {}; }
};

/** Opens web links in the browser. */
class MarkdownParser::DefaultLinkResolver final : public MarkdownParser::LinkResolver
{
public:
    explicit DefaultLinkResolver (MarkdownParser&) {}

    /** For a content processor's list: each parser it serves gets a copy bound to itself. */
    DefaultLinkResolver() = default;

    juce::String getMarkdownFor (const DocLink&) override { return {}; }
    std::unique_ptr<LinkResolver> createCopyFor (MarkdownParser&) const override;
    juce::Identifier getTypeId() const override { return "DefaultLinkResolver"; }
    int getResolverPriority() const override { return 0; }
    bool onLinkClicked (const DocLink&) override;
};

/** Pages below a folder. */
class MarkdownParser::FileLinkResolver final : public MarkdownParser::LinkResolver
{
public:
    explicit FileLinkResolver (const juce::File& rootFolder) : root (rootFolder) {}

    juce::String getMarkdownFor (const DocLink&) override;
    std::unique_ptr<LinkResolver> createCopyFor (MarkdownParser&) const override;
    juce::Identifier getTypeId() const override { return "FileLinkResolver"; }
    int getResolverPriority() const override { return 1; }

private:
    const juce::File root;
};

/** A folder's page, or else a list of what the folder holds. */
class MarkdownParser::FolderTocCreator final : public MarkdownParser::LinkResolver
{
public:
    explicit FolderTocCreator (const juce::File& rootFolder) : root (rootFolder) {}

    juce::String getMarkdownFor (const DocLink&) override;
    std::unique_ptr<LinkResolver> createCopyFor (MarkdownParser&) const override;
    juce::Identifier getTypeId() const override { return "FolderTocCreator"; }
    int getResolverPriority() const override { return 1; }

private:
    const juce::File root;
};
} // namespace vexa
