#pragma once

#include "ui/markdown/MarkdownParser.h"

namespace vexa
{
class PathFactory;

/** Where a parser finds the pictures of image and icon links. A parser asks its providers in order of priority.

    This base draws a grey "Empty" box, so that a picture that nobody has still takes its place.
*/
class MarkdownParser::ImageProvider
{
public:
    explicit ImageProvider (MarkdownParser* parserToUse) : parser (parserToUse) {}
    virtual ~ImageProvider() = default;

    virtual int getProviderPriority() const { return 0; }

    /** A null image when this provider has none. */
    virtual juce::Image createImageFor (const DocLink&, float width);

    virtual std::unique_ptr<ImageProvider> createCopyFor (MarkdownParser&) const;
    virtual juce::Identifier getTypeId() const { return "EmptyImageProvider"; }

    /** The width that a link's size ("50%", "64px") asks for, at most the width there is. */
    static float applyLinkSize (const DocLink&, float width);

    /** Shrinks a picture wider than the width, keeping its proportions; at least 10 pixels each way. */
    static juce::Image scaleImageToWidth (const juce::Image&, float width);

    static juce::Image renderDrawableToWidth (juce::Drawable*, float width);

protected:
    MarkdownParser* parser;
};

/** Images and SVG files below a folder. */
class MarkdownParser::FileBasedImageProvider final : public MarkdownParser::ImageProvider
{
public:
    FileBasedImageProvider (MarkdownParser* parser, const juce::File& rootFolder) : ImageProvider (parser), root (rootFolder) {}

    int getProviderPriority() const override { return 1; }
    juce::Image createImageFor (const DocLink&, float width) override;
    std::unique_ptr<ImageProvider> createCopyFor (MarkdownParser&) const override;
    juce::Identifier getTypeId() const override { return "FileBasedImageProvider"; }

private:
    const juce::File root;
};

/** Web images, kept in a folder once downloaded. A cache file is named by a hash of the whole address, and only a whole
    download takes its place, so a failed one is tried again next time. Blocks its caller while it downloads.
*/
class MarkdownParser::URLImageProvider final : public MarkdownParser::ImageProvider
{
public:
    URLImageProvider (const juce::File& cacheFolder, MarkdownParser* parser);

    int getProviderPriority() const override { return 3; }
    juce::Image createImageFor (const DocLink&, float width) override;
    std::unique_ptr<ImageProvider> createCopyFor (MarkdownParser&) const override;
    juce::Identifier getTypeId() const override { return "URLImageProvider"; }

    juce::File getCacheFile (const DocLink&) const;

    /** How long a download may stall. */
    static constexpr int timeoutMilliseconds = 5000;

private:
    const juce::File cacheFolder;
};

/** Icons drawn from the shared path factories. */
class MarkdownParser::GlobalPathProvider final : public MarkdownParser::ImageProvider
{
public:
    explicit GlobalPathProvider (MarkdownParser* parser) : ImageProvider (parser) {}

    int getProviderPriority() const override { return 5; }
    juce::Image createImageFor (const DocLink&, float width) override;
    std::unique_ptr<ImageProvider> createCopyFor (MarkdownParser&) const override;
    juce::Identifier getTypeId() const override { return "GlobalPathProvider"; }

    /** The factories are shared by every provider of the process, and asked in order. Any thread. */
    static void addFactory (std::shared_ptr<PathFactory>);
    static void removeFactory (const PathFactory*);
};
} // namespace vexa
