#include "support/TemporaryFolder.h"
#include "ui/markdown/MarkdownImageProviders.h"
#include "ui/markdown/MarkdownLinkResolvers.h"
#include "ui/style/PathFactory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace vexa
{
namespace
{
using Provider = MarkdownParser::ImageProvider;

juce::Image makeBitmap (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), juce::Colours::orange);
    return image;
}

TEST (ImageProvider, SizesByTheLink)
{
    struct Case
    {
        const char* link;
        int bitmapWidth;
        float width;
        int expected;
    };

    for (const auto& c :
         { Case { "a.png:50%", 800, 600.0f, 300 }, Case { "a.png:400px", 800, 600.0f, 400 }, Case { "a.png:200px", 800, 150.0f, 150 },
           Case { "a.png", 100, 300.0f, 100 }, Case { "a.png", 100, 50.0f, 50 }, Case { "a.png", 100, 5.0f, 10 },
           Case { "a.png:nan", 800, 600.0f, 600 }, Case { "a.png:nan%", 800, 600.0f, 600 } })
    {
        const auto link = DocLink::createWithoutRoot (c.link);
        const auto image = Provider::scaleImageToWidth (makeBitmap (c.bitmapWidth, 60), Provider::applyLinkSize (link, c.width));
        EXPECT_EQ (image.getWidth(), c.expected) << c.link << " at " << c.width;
    }

    EXPECT_EQ (Provider::scaleImageToWidth (makeBitmap (100, 60), 50.0f).getHeight(), 30);
    EXPECT_FALSE (Provider::scaleImageToWidth (makeBitmap (100, 60), 0.0f).isValid());
}

TEST (ImageProvider, ReadsFilesBelowItsFolder)
{
    test::TemporaryFolder folder;
    MarkdownParser parser ({});
    MarkdownParser::FileBasedImageProvider provider (&parser, folder.get());

    {
        juce::FileOutputStream png (folder / "pic.png");
        juce::PNGImageFormat().writeImageToStream (makeBitmap (120, 40), png);
    }

    (folder / "shape.svg")
        .replaceWithText (R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 10"><rect width="20" height="10"/></svg>)");
    (folder / "fake.svg").replaceWithText ("<html/>");

    EXPECT_EQ (provider.createImageFor (DocLink::createWithoutRoot ("pic.png"), 300.0f).getWidth(), 120);
    EXPECT_EQ (provider.createImageFor (DocLink::createWithoutRoot ("pic.png:50%"), 200.0f).getWidth(), 100);
    EXPECT_EQ (provider.createImageFor (DocLink::createWithoutRoot ("shape.svg"), 100.0f).getBounds(), juce::Rectangle<int> (100, 50));
    EXPECT_FALSE (provider.createImageFor (DocLink::createWithoutRoot ("fake.svg"), 100.0f).isValid());

    // A drawing far taller than wide is drawn no taller than a picture can be, keeping its proportions.
    (folder / "tall.svg")
        .replaceWithText (R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1 100000"><rect width="1" height="100000"/></svg>)");
    const auto tall = provider.createImageFor (DocLink::createWithoutRoot ("tall.svg"), 800.0f);
    ASSERT_TRUE (tall.isValid());
    EXPECT_LE (tall.getHeight(), 8192);
    EXPECT_LE (tall.getWidth(), 1);
    EXPECT_FALSE (provider.createImageFor (DocLink::createWithoutRoot ("missing.png"), 100.0f).isValid());

    // What no provider has becomes the placeholder.
    const auto placeholder = parser.resolveImage (DocLink::createWithoutRoot ("missing.png"), 90.0f);
    EXPECT_EQ (placeholder.getBounds(), juce::Rectangle<int> (90, 40));
}

TEST (ImageProvider, DrawsIconsOfTheSharedFactories)
{
    MarkdownParser parser ({});
    MarkdownParser::GlobalPathProvider provider (&parser);
    const auto icon = DocLink::createWithoutRoot ("/images/icon_sample-start:32px");

    EXPECT_FALSE (provider.createImageFor (icon, 100.0f).isValid());

    const auto factory = std::make_shared<ChainBarPathFactory>();
    MarkdownParser::GlobalPathProvider::addFactory (factory);
    const auto image = provider.createImageFor (icon, 100.0f);
    MarkdownParser::GlobalPathProvider::removeFactory (factory.get());

    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (32, 32));
    EXPECT_FALSE (provider.createImageFor (DocLink::createWithoutRoot ("/images/icon_nothing"), 100.0f).isValid());
}

/** Answers one request after another on loopback: with a picture, or with an error while failing is set. With a gap set,
    the picture goes out in pieces of that many bytes, that far apart; while truncating, only its first half is sent. A
    noisy picture is some kilobytes long. */
class PictureServer
{
public:
    explicit PictureServer (bool noisy = false)
    {
        // A client that gave up must not end the program when the next piece goes out.
        std::signal (SIGPIPE, SIG_IGN);

        auto image = makeBitmap (64, 32);
        juce::Random random (7);

        for (int y = 0; noisy && y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt()).withAlpha (1.0f));

        juce::MemoryOutputStream png (picture, false);
        juce::PNGImageFormat().writeImageToStream (image, png);

        socket.createListener (0, "127.0.0.1");
        thread = std::thread ([this] { serve(); });
    }

    ~PictureServer()
    {
        socket.close();
        thread.join();
    }

    juce::String getAddress (const juce::String& path) const { return "http://127.0.0.1:" + juce::String (socket.getBoundPort()) + path; }

    std::atomic<bool> failing { false };
    std::atomic<int> requests { 0 };
    std::atomic<int> gapMilliseconds { 0 }, pieceSize { 8 };
    std::atomic<bool> truncating { false };

private:
    void serve()
    {
        while (auto connection = std::unique_ptr<juce::StreamingSocket> (socket.waitForNextConnection()))
        {
            char request[4096] {};
            connection->read (request, sizeof (request) - 1, false);
            ++requests;

            juce::MemoryOutputStream reply;

            if (failing)
                reply << "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            else
            {
                reply << "HTTP/1.0 200 OK\r\nContent-Type: image/png\r\nContent-Length: " << (int) picture.getSize()
                      << "\r\nConnection: close\r\n\r\n";

                if (gapMilliseconds == 0)
                    reply.write (picture.getData(), truncating ? picture.getSize() / 2 : picture.getSize());
            }

            connection->write (reply.getData(), (int) reply.getDataSize());

            const auto length = truncating ? picture.getSize() / 2 : picture.getSize();

            if (! failing && gapMilliseconds > 0)
                for (size_t i = 0; i < length; i += (size_t) pieceSize.load())
                {
                    std::this_thread::sleep_for (std::chrono::milliseconds (gapMilliseconds.load()));
                    const auto size = (int) std::min ((size_t) pieceSize.load(), length - i);

                    if (connection->write (static_cast<const char*> (picture.getData()) + i, size) != size)
                        break;
                }
        }
    }

    juce::MemoryBlock picture;
    juce::StreamingSocket socket;
    std::thread thread;
};

TEST (URLImageProvider, KeepsOnlyWholeDownloadsUnderAHashedName)
{
    test::TemporaryFolder folder;
    MarkdownParser parser ({});
    MarkdownParser::URLImageProvider provider (folder / "cache", &parser);
    PictureServer server;

    const auto link = DocLink::createWithoutRoot (server.getAddress ("/../../escape.png"));
    ASSERT_EQ (link.getType(), DocLink::Type::Web);

    server.failing = true;
    EXPECT_FALSE (provider.createImageFor (link, 100.0f).isValid());
    EXPECT_EQ ((folder / "cache").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // The provider and its copies do not ask again for what failed; a new provider does.
    server.failing = false;
    EXPECT_FALSE (provider.createImageFor (link, 100.0f).isValid());
    EXPECT_FALSE (provider.createCopyFor (parser)->createImageFor (link, 100.0f).isValid());
    EXPECT_EQ (server.requests.load(), 1);

    MarkdownParser::URLImageProvider fresh (folder / "cache", &parser);
    EXPECT_EQ (fresh.createImageFor (link, 100.0f).getWidth(), 64);

    const auto cached = provider.getCacheFile (link);
    EXPECT_TRUE (cached.existsAsFile());
    EXPECT_EQ (cached.getParentDirectory(), folder / "cache");
    EXPECT_EQ (cached.getFileExtension(), ".png");
    EXPECT_FALSE (folder.get().getParentDirectory().getChildFile ("escape.png").exists());

    // Served from the cache.
    const auto requests = server.requests.load();
    EXPECT_EQ (provider.createImageFor (link, 32.0f).getWidth(), 32);
    EXPECT_EQ (server.requests.load(), requests);

    // Another address is another file.
    EXPECT_NE (provider.getCacheFile (DocLink::createWithoutRoot (server.getAddress ("/other/escape.png"))), cached);
}

TEST (URLImageProvider, KeepsNoDownloadThatWasCutShortOrTookTooLong)
{
    test::TemporaryFolder folder;
    MarkdownParser parser ({});
    PictureServer server (true);
    const auto link = DocLink::createWithoutRoot (server.getAddress ("/picture.png"));
    const auto cacheFiles = [&] { return (folder / "cache").getNumberOfChildFiles (juce::File::findFiles); };

    // The connection ends halfway through the picture, at once or after some pieces.
    server.truncating = true;

    for (const auto gap : { 0, 10 })
    {
        server.gapMilliseconds = gap;
        server.pieceSize = 512;
        EXPECT_FALSE (MarkdownParser::URLImageProvider (folder / "cache", &parser).createImageFor (link, 100.0f).isValid()) << gap;
        EXPECT_EQ (cacheFiles(), 0) << gap;
    }

    server.truncating = false;

    // No piece is late by the timeout, and the server is faster than a stalled one, but the whole takes seconds.
    server.gapMilliseconds = 10;
    server.pieceSize = 8;
    MarkdownParser::URLImageProvider slow (folder / "cache", &parser);
    slow.setTimeout (300);
    EXPECT_FALSE (slow.createImageFor (link, 100.0f).isValid());
    EXPECT_EQ (cacheFiles(), 0);

    server.gapMilliseconds = 0;
    EXPECT_EQ (MarkdownParser::URLImageProvider (folder / "cache", &parser).createImageFor (link, 100.0f).getWidth(), 64);
    EXPECT_EQ (cacheFiles(), 1);
}

TEST (FolderTocCreator, ListsAFolderWithoutAPage)
{
    test::TemporaryFolder folder;
    const auto root = folder.get();
    (folder / "guide/c").createDirectory();

    for (const auto* name : { "b.md", "a.md" })
        (folder / "guide").getChildFile (name).replaceWithText ("text");

    MarkdownParser::FolderTocCreator toc (root);
    const DocLink guide (root, "guide");
    ASSERT_EQ (guide.getType(), DocLink::Type::Folder);

    EXPECT_EQ (toc.getMarkdownFor (guide), "## Content of Guide  \n[A](/guide/a)  \n[B](/guide/b)  \n[C](/guide/c)  \n");
    EXPECT_EQ (toc.getMarkdownFor (DocLink (root, "guide/a")), "");

    (folder / "guide/Readme.md").replaceWithText ("# The guide");
    EXPECT_EQ (toc.getMarkdownFor (DocLink (root, "guide")), "# The guide");
}

TEST (LinkResolvers, LeaveAPageForAWebLink)
{
    MarkdownParser parser ("page");
    parser.parse();

    struct Catching final : MarkdownParser::LinkResolver
    {
        juce::String getMarkdownFor (const DocLink&) override { return {}; }
        std::unique_ptr<LinkResolver> createCopyFor (MarkdownParser&) const override { return {}; }
        juce::Identifier getTypeId() const override { return "Catching"; }
        int getResolverPriority() const override { return 4; }
        bool onLinkClicked (const DocLink& link) override { return link.getType() == DocLink::Type::Web; }
    };

    parser.setLinkResolver (std::make_unique<Catching>());
    parser.gotoLink (DocLink::createWithoutRoot ("https://example.com"));
    EXPECT_EQ (parser.getCurrentText(), "page");
    EXPECT_FALSE (parser.getLastLink().isValid());

    parser.gotoLink (DocLink::createWithoutRoot ("elsewhere"));
    EXPECT_EQ (parser.getCurrentText(), "Can't resolve link /elsewhere");

    // An anchor alone stays on the page: only the anchor of the last link changes.
    EXPECT_TRUE (parser.gotoLink (DocLink::createWithoutRoot ("#part")));
    EXPECT_EQ (parser.getCurrentText(), "Can't resolve link /elsewhere");
    EXPECT_EQ (parser.getLastLink().toString (DocLink::Format::UrlAndAnchor), "/elsewhere#part");
}
} // namespace
} // namespace vexa
