/*
 * Turns image links into pictures: from files found against a root folder, from web addresses by
 * way of a folder of downloads, and from the icon paths of registered factories. The base class
 * draws a grey placeholder. Bitmaps go through JUCE's image cache and are only ever scaled down,
 * while SVG drawings are rendered at the width asked for. Copies for another parser take over the
 * settings; web copies also share the addresses that failed, and icon providers share one list of
 * factories, both behind a lock.
 */
#include "ui/markdown/MarkdownImageProviders.h"

#include "ui/style/Fonts.h"
#include "ui/style/PathFactory.h"

#include <juce_cryptography/juce_cryptography.h>

#include <mutex>

namespace vexa
{
namespace
{
/** The longest side of a picture drawn here: a page's link or drawing must not ask for gigabytes. */
constexpr float maximumImageSide = 8192.0f;

struct SharedFactories
{
    std::mutex lock;
    std::vector<std::shared_ptr<PathFactory>> factories;
};

// Created on first use, which C++ makes safe across threads, so factories may be added during
// static initialisation.
SharedFactories& getSharedFactories()
{
    static SharedFactories shared;
    return shared;
}

// The key is a hash of the path, not of the content: a file replaced under the same name can still
// show its old picture while that is cached. A failed load is not stored, so the next call tries
// again.
juce::Image loadCached (const juce::File& file)
{
    const auto hash = file.hashCode64();

    if (auto image = juce::ImageCache::getFromHashCode (hash); image.isValid())
        return image;

    auto image = juce::ImageFileFormat::loadFrom (file);

    if (image.isValid())
        juce::ImageCache::addImageToCache (image, hash);

    return image;
}
} // namespace

//==============================================================================
float MarkdownParser::ImageProvider::applyLinkSize (const DocLink& link, float width)
{
    if (link.getExtraString().isEmpty())
        return width;

    // A positive size is in pixels and a negative one a share of the width, never more than the
    // width itself. At a width of 800, 300 gives 300, -0.5 gives 400 and 1200 gives 800.
    const auto size = (float) parseLinkSize (link.getExtraString());

    // One that reads as no number ("nan") is no size, rather than the smallest picture.
    if (std::isnan (size))
        return width;

    return std::min (size > 0.0f ? size : width * -size, width);
}

juce::Image MarkdownParser::ImageProvider::scaleImageToWidth (const juce::Image& image, float width)
{
    if (width == 0.0f)
        return {};

    // A picture of 1600 x 900 at a width of 800 has the ratio 2 and becomes 800 x 450. A narrower
    // one is returned unscaled. The lower limit of 10 keeps a very flat picture from shrinking to
    // no height.
    if (image.isValid() && image.getWidth() >= (int) width)
    {
        const auto ratio = (float) image.getWidth() / width;
        return image.rescaled (std::max (10, (int) width), std::max (10, (int) ((float) image.getHeight() / ratio)));
    }

    return image;
}

juce::Image MarkdownParser::ImageProvider::renderDrawableToWidth (juce::Drawable* drawable, float width)
{
    if (drawable == nullptr)
        return {};

    auto w = std::min (std::max (10.0f, width), maximumImageSide);
    const auto bounds = drawable->getOutlineAsPath().getBounds();

    // An outline without area has no proportions to keep, and a zero width would be a divisor
    // below.
    if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        return {};

    auto h = w * (bounds.getHeight() / bounds.getWidth());

    // Both sides shrink together to keep the proportions: an outline of 100 x 2000 at a width of
    // 800 would be 16000 high, so it becomes 409.6 x 8192.
    if (h > maximumImageSide)
    {
        w *= maximumImageSide / h;
        h = maximumImageSide;
    }

    juce::Image image (juce::Image::ARGB, std::max (1, (int) w), std::max (1, (int) h), true);
    juce::Graphics g (image);
    drawable->drawWithin (g, { 0.0f, 0.0f, w, h }, juce::RectanglePlacement::centred, 1.0f);
    return image;
}

juce::Image MarkdownParser::ImageProvider::createImageFor (const DocLink&, float width)
{
    if (width <= 0.0f)
        return {};

    // The picture is at least one pixel wide, as a width below 1 truncates to 0 here.
    const auto w = (int) std::min (width, maximumImageSide);
    juce::Image image (juce::Image::ARGB, std::max (1, w), 40, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff808080));
    g.setColour (juce::Colours::black);
    g.drawRect (0, 0, w, 40, 1);
    g.setFont (fonts::bold (14.0f));
    g.drawText ("Empty", 0, 0, w, 40, juce::Justification::centred, true);
    return image;
}

// A subclass must override this to carry over its kind and its settings; otherwise its copy would
// only draw placeholders.
std::unique_ptr<MarkdownParser::ImageProvider> MarkdownParser::ImageProvider::createCopyFor (MarkdownParser& newParser) const
{
    return std::make_unique<ImageProvider> (&newParser);
}

//==============================================================================
juce::Image MarkdownParser::FileBasedImageProvider::createImageFor (const DocLink& link, float width)
{
    width = applyLinkSize (link, width);

    if (! link.fileExists (root))
        return {};

    const auto file = link.getImageFile (root);

    // Drawings are parsed and rendered on each call, since the cache holds only bitmaps. They may
    // grow beyond their own size, which bitmaps do not.
    if (link.getType() == DocLink::Type::SvgImage)
    {
        const auto xml = juce::XmlDocument::parse (file);

        if (xml == nullptr || ! xml->hasTagName ("svg"))
            return {};

        const auto drawable = juce::Drawable::createFromSVG (*xml);
        return renderDrawableToWidth (drawable.get(), width);
    }

    return scaleImageToWidth (loadCached (file), width);
}

std::unique_ptr<MarkdownParser::ImageProvider> MarkdownParser::FileBasedImageProvider::createCopyFor (MarkdownParser& newParser) const
{
    return std::make_unique<FileBasedImageProvider> (&newParser, root);
}

//==============================================================================
MarkdownParser::URLImageProvider::URLImageProvider (const juce::File& folder, MarkdownParser* parserToUse)
    : ImageProvider (parserToUse), cacheFolder (folder)
{
    if (! cacheFolder.isDirectory())
        cacheFolder.createDirectory();
}

juce::File MarkdownParser::URLImageProvider::getCacheFile (const DocLink& link) const
{
    // The whole address is hashed, so two addresses that differ only in their query get separate
    // files, and none of its characters can form a path. The extension is kept if it has only
    // letters, digits and dots, up to 8 characters with the dot: ".jpeg" stays, ".png?x" is
    // dropped.
    const auto address = link.toString (DocLink::Format::UrlAndAnchor);
    const auto extension = juce::File::createFileWithoutCheckingPath (link.toString (DocLink::Format::LastUrlPart)).getFileExtension();
    const auto safeExtension = extension.containsOnly (".abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")
                                   ? extension.substring (0, 8)
                                   : juce::String();
    return cacheFolder.getChildFile (juce::SHA256 (address.toUTF8()).toHexString() + safeExtension);
}

// Blocks the caller until the transfer ends or fails. The target appears only after a complete
// download, so an existing cache file can be taken as whole.
bool MarkdownParser::URLImageProvider::download (const juce::String& address, const juce::File& target) const
{
    // The clock starts before the connection is made: with a limit of 5000 ms, a connection that
    // takes 3000 leaves 2000 for the data.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const juce::URL url (address);
    auto stream = url.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                             .withConnectionTimeoutMs (timeoutMilliseconds)
                                             .withNumRedirectsToFollow (3));

    if (stream == nullptr)
        return false;

    // Null for a stream that does not come from a web request, which has no status to check.
    auto* http = dynamic_cast<juce::WebInputStream*> (stream.get());

    if (http != nullptr && http->getStatusCode() != 200)
        return false;

    // Deletes its file when it goes out of scope, so the early returns below leave nothing behind.
    juce::TemporaryFile temporary (target);

    {
        juce::FileOutputStream output (temporary.getFile());

        if (! output.openedOk())
            return false;

        // A read waits until its buffer is full or the transfer ends, and the connection only gives up on a server that
        // sends nearly nothing. Small reads and a check between them bound the whole download, which a server that keeps
        // sending slowly would otherwise hold up for as long as it likes.
        char buffer[256];
        juce::int64 total = 0;

        for (;;)
        {
            if (juce::Time::getMillisecondCounterHiRes() - started > (double) timeoutMilliseconds)
                return false;

            const auto numRead = stream->read (buffer, (int) sizeof (buffer));

            // Zero or less means the end or a failure; the checks after the loop tell them apart.
            if (numRead <= 0)
                break;

            if (! output.write (buffer, (size_t) numRead))
                return false;

            total += numRead;
        }

        // A transfer that broke off also reads as exhausted: without these checks a cut-short picture was kept for good.
        if (total == 0 || ! stream->isExhausted() || (http != nullptr && http->isError())
            || (stream->getTotalLength() >= 0 && total != stream->getTotalLength()))
            return false;

        // The stream buffers its writes, so a full disk may show up only here. The status has to
        // be read after the flush.
        output.flush();

        if (output.getStatus().failed())
            return false;
    }

    // The output was closed at the end of the scope above, as some platforms refuse to replace or
    // move an open file.
    return temporary.overwriteTargetFileWithTemporary();
}

juce::Image MarkdownParser::URLImageProvider::createImageFor (const DocLink& link, float width)
{
    if (link.getType() != DocLink::Type::Web)
        return {};

    const auto file = getCacheFile (link);

    // A file already in the folder is used without asking the server again.
    if (! file.existsAsFile())
    {
        const auto address = link.toString (DocLink::Format::UrlAndAnchor);

        {
            // The lock covers only the look-up, not the download, so a slow server does not hold
            // up other threads. Two of them may fetch the same address at once, each into its own
            // temporary file.
            const std::scoped_lock guard (failures->lock);

            if (failures->addresses.count (address) > 0)
                return {};
        }

        if (! download (address, file))
        {
            const std::scoped_lock guard (failures->lock);
            // A failed address is not tried again as long as this set lives, which spares every
            // later layout the wait.
            failures->addresses.insert (address);
            return {};
        }
    }

    return scaleImageToWidth (loadCached (file), width);
}

std::unique_ptr<MarkdownParser::ImageProvider> MarkdownParser::URLImageProvider::createCopyFor (MarkdownParser& newParser) const
{
    auto copy = std::make_unique<URLImageProvider> (cacheFolder, &newParser);
    copy->timeoutMilliseconds = timeoutMilliseconds;
    // Shared, not duplicated: what failed for one parser is not tried again for the next.
    copy->failures = failures;
    return copy;
}

//==============================================================================
void MarkdownParser::GlobalPathProvider::addFactory (std::shared_ptr<PathFactory> factory)
{
    auto& shared = getSharedFactories();
    const std::scoped_lock guard (shared.lock);
    // The list shares ownership, so a factory stays usable until it is removed, even if its
    // creator has let go of it.
    shared.factories.push_back (std::move (factory));
}

void MarkdownParser::GlobalPathProvider::removeFactory (const PathFactory* factory)
{
    auto& shared = getSharedFactories();
    const std::scoped_lock guard (shared.lock);
    // Removes every entry of this factory. If the list was its last owner, it is destroyed with
    // the lock held, so its destructor must not add or remove factories.
    std::erase_if (shared.factories, [factory] (const auto& entry) { return entry.get() == factory; });
}

juce::Image MarkdownParser::GlobalPathProvider::createImageFor (const DocLink& link, float width)
{
    if (link.getType() != DocLink::Type::Icon)
        return {};

    const auto name = link.toString (DocLink::Format::IconId);
    // Icons are square, and at least 10 pixels a side even where the link asks for less.
    const auto size = std::max (10.0f, applyLinkSize (link, width));

    juce::Path path;

    {
        auto& shared = getSharedFactories();
        const std::scoped_lock guard (shared.lock);

        // The first factory with a path for the name wins, so earlier registrations come first.
        // The lock is held during createPath(), which therefore must not add or remove factories;
        // the drawing below works on its own path without the lock.
        for (const auto& factory : shared.factories)
            if (path = factory->createPath (name); ! path.getBounds().isEmpty())
                break;
    }

    if (path.getBounds().isEmpty() || ! PathFactory::canScalePathToArea (path, { size, size }))
        return {};

    PathFactory::scalePath (path, { size, size });
    juce::Image image (juce::Image::ARGB, (int) size, (int) size, true);
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xff424242));
    g.fillPath (path);
    return image;
}

std::unique_ptr<MarkdownParser::ImageProvider> MarkdownParser::GlobalPathProvider::createCopyFor (MarkdownParser& newParser) const
{
    return std::make_unique<GlobalPathProvider> (&newParser);
}
} // namespace vexa
