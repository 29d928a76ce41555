#pragma once

#include "ui/markdown/MarkdownParser.h"

#include <mutex>
#include <set>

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
    download takes its place. An address that failed is not asked again by this provider or its copies, so that a dead
    server does not hold up every layout of its page; a new provider tries it again. Blocks its caller while it downloads.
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

    /** How long a download may take from its start; one read that stalls may add as much again before it is noticed. */
    static constexpr int defaultTimeoutMilliseconds = 5000;
    void setTimeout (int milliseconds) noexcept { timeoutMilliseconds = milliseconds; }

private:
    bool download (const juce::String& address, const juce::File& target) const;

    struct Failures
    {
        std::mutex lock;
        std::set<juce::String> addresses;
    };

    const juce::File cacheFolder;
    int timeoutMilliseconds = defaultTimeoutMilliseconds;
    std::shared_ptr<Failures> failures = std::make_shared<Failures>();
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
