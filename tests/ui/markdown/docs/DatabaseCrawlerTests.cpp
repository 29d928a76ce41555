/*
 * Checks the path of the documentation from markdown pages to compressed cache files and on to a
 * written HTML site. A crawler registered with a holder walks the database into a content tree and
 * an image tree. Compressed as content.dat and images.dat, these serve the resolver and the
 * provider and are what the static exports read. Tests that need unusual cache data build the
 * trees by hand instead of crawling. Outcomes are read from the files written, the lines that a
 * logger collects and the result returned, since one failed page does not stop the rest of an
 * export.
 */
#include "compression/zstd/ZCompressor.h"
#include "ui/markdown/docs/DatabaseCrawler.h"
#include "ui/markdown/docs/DocsFixture.h"

#include <gtest/gtest.h>

namespace vexa
{
namespace
{
struct Lines final : public DatabaseCrawler::Logger
{
    void logMessage (const juce::String& line) override { lines.add (line); }
    juce::StringArray lines;
};

// Stores a tree in the compressed form that the cache readers load. A failed ASSERT returns from
// this helper only, so the calling test runs on with the failure recorded.
void writeCache (const juce::ValueTree& tree, const juce::File& file)
{
    ASSERT_TRUE (zstd::ZCompressor<>().compressValueTreeToFile (tree, file).wasOk());
}

// Builds one cached item, with the URL doubling as its title. The type is stored as a plain int,
// which is why a test can overwrite it with a number outside the enum.
juce::ValueTree page (const juce::String& url, const juce::String& content, DocLink::Type type = DocLink::Type::Page)
{
    juce::ValueTree item ("Item");
    item.setProperty ("URL", url, nullptr);
    item.setProperty ("LinkType", (int) type, nullptr);
    item.setProperty ("TocString", url, nullptr);
    item.setProperty ("Content", content, nullptr);
    return item;
}

// The picture is found by its full URL. Unlike with pages, an anchor is part of the key.
juce::ValueTree image (const juce::String& url, const juce::MemoryBlock& data)
{
    juce::ValueTree entry ("Image");
    entry.setProperty ("URL", url, nullptr);
    entry.setProperty ("Data", data, nullptr);
    return entry;
}

juce::MemoryBlock svgBytes()
{
    const juce::String svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\"><rect width=\"20\" height=\"10\" fill=\"red\"/></svg>";
    // The size leaves out the terminating null, so the block holds just the text of the SVG.
    return { svg.toRawUTF8(), svg.getNumBytesAsUTF8() };
}

TEST (DocumentationCache, ReadersServeTheFileOfTheirOwnFolderAndSeeItReplaced)
{
    test::TemporaryFolder first, second;
    juce::ValueTree root ("Item");
    root.appendChild (page ("/intro", "# First"), nullptr);
    // The items with an anchor or a colon in their URL are there to be passed over: "/intro#part"
    // must give the text of "/intro", and "/extra:more" gives none even though its URL matches
    // exactly.
    root.appendChild (page ("/intro#part", "never this"), nullptr);
    root.appendChild (page ("/extra:more", "nor this"), nullptr);
    writeCache (root, first / "content.dat");

    juce::ValueTree other ("Item");
    other.appendChild (page ("/intro", "# Second", DocLink::Type::Folder), nullptr);
    writeCache (other, second / "content.dat");

    // Both readers exist at once and are asked for the same URL, so a tree shared between the
    // folders would show up as the wrong text.
    DatabaseCrawler::Resolver a (first.get()), b (second.get());
    EXPECT_EQ (a.getMarkdownFor (DocLink::createWithoutRoot ("/intro#part")), "# First");
    EXPECT_EQ (b.getMarkdownFor (DocLink::createWithoutRoot ("/intro")), "# Second");
    // The stored type comes back with the link, here a Folder, whereas a URL that is not in the
    // tree gives PageOrFolder.
    EXPECT_EQ (b.resolveLinkTarget (DocLink::createWithoutRoot ("/intro#x")).getType(), DocLink::Type::Folder);
    EXPECT_EQ (a.getMarkdownFor (DocLink::createWithoutRoot ("/extra:more")), "");
    EXPECT_EQ (a.resolveLinkTarget (DocLink::createWithoutRoot ("/unknown")).getType(), DocLink::Type::PageOrFolder);

    // An update replaces the file: the next reader has the new text while the old one keeps its tree.
    root.getChild (0).setProperty ("Content", "# Updated at length", nullptr);
    writeCache (root, first / "content.dat");
    DatabaseCrawler::Resolver c (first.get());
    EXPECT_EQ (c.getMarkdownFor (DocLink::createWithoutRoot ("/intro")), "# Updated at length");
    EXPECT_EQ (a.getMarkdownFor (DocLink::createWithoutRoot ("/intro")), "# First");

    (second / "content.dat").replaceWithText ("damaged");
    // A file that does not decompress gives a reader that finds no text; creating it does not
    // fail.
    DatabaseCrawler::Resolver damaged (second.get());
    EXPECT_EQ (damaged.getMarkdownFor (DocLink::createWithoutRoot ("/intro")), "");
}

TEST (DocumentationCache, ProviderDrawsStoredPictures)
{
    test::TemporaryFolder cache;
    juce::Image bitmap (juce::Image::ARGB, 40, 20, true);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (bitmap, png);

    juce::ValueTree images ("Images");
    images.appendChild (image ("/images/pic.svg", svgBytes()), nullptr);
    images.appendChild (image ("/images/dot.png#a", png.getMemoryBlock()), nullptr);
    writeCache (images, cache / "images.dat");

    DatabaseCrawler::Provider provider (cache.get(), nullptr);
    const auto svg = DocLink::createWithoutRoot ("/images/pic.svg");
    // The drawing is 20 units wide. Asked for a width of 5 it comes out at 10, and asked for 0 it
    // gives no image at all.
    EXPECT_EQ (provider.createImageFor (svg, 5.0f).getWidth(), 10);
    EXPECT_FALSE (provider.createImageFor (svg, 0.0f).isValid());
    // The bitmap is 40 wide and is not enlarged to the 100 asked for. The key includes the anchor,
    // so "#b" finds nothing although "#a" is stored.
    EXPECT_EQ (provider.createImageFor (DocLink::createWithoutRoot ("/images/dot.png#a"), 100.0f).getWidth(), 40);
    EXPECT_FALSE (provider.createImageFor (DocLink::createWithoutRoot ("/images/dot.png#b"), 100.0f).isValid());
}

TEST (DocumentationCache, ProviderLooksBelowAStoredPictureThatIsNoXml)
{
    test::TemporaryFolder cache;
    const juce::String broken = "not <xml";

    juce::ValueTree images ("Images");
    auto damaged = image ("/images/pic.svg", { broken.toRawUTF8(), broken.getNumBytesAsUTF8() });
    // A second entry with the same URL lies below the damaged one. Bytes that do not parse as XML
    // let the search go on to it, and it is then drawn at the width of 30.
    damaged.appendChild (image ("/images/pic.svg", svgBytes()), nullptr);
    images.appendChild (damaged, nullptr);

    // This text parses as XML but has no svg root. It ends the search as a match that draws
    // nothing, so the good drawing below it is not reached.
    const juce::String note = "<note/>";
    auto notAPicture = image ("/images/note.svg", { note.toRawUTF8(), note.getNumBytesAsUTF8() });
    notAPicture.appendChild (image ("/images/note.svg", svgBytes()), nullptr);
    images.appendChild (notAPicture, nullptr);
    writeCache (images, cache / "images.dat");

    DatabaseCrawler::Provider provider (cache.get(), nullptr);
    EXPECT_EQ (provider.createImageFor (DocLink::createWithoutRoot ("/images/pic.svg"), 30.0f).getWidth(), 30);
    EXPECT_FALSE (provider.createImageFor (DocLink::createWithoutRoot ("/images/note.svg"), 30.0f).isValid())
        << "XML that draws nothing ends the search";
}

TEST (DatabaseCrawler, GathersPagesAndPicturesOnce)
{
    test::DocsFolder docs;
    test::FolderHolder holder (docs.pages.get(), docs.cache.get());
    Lines log;
    DatabaseCrawler crawler (holder);
    crawler.setLogger (&log, false);
    holder.addContentProcessor (&crawler);

    crawler.buildContentTree();
    const auto content = crawler.getContentTree();
    const auto start = content.getChild (0);
    EXPECT_TRUE (start["Content"].toString().contains ("# Start"));
    EXPECT_EQ (start["FilePath"].toString(), "Readme.md");

    // A heading becomes a child item with a link of its own. The text and the file path are stored
    // once, on the page that holds the heading.
    const auto section = start.getChild (0);
    EXPECT_TRUE (section["URL"].toString().contains ("#setup"));
    EXPECT_FALSE (section.hasProperty ("Content"));
    EXPECT_FALSE (section.hasProperty ("FilePath"));
    EXPECT_TRUE (log.lines.contains ("Resolved URLs: " + juce::String (crawler.getNumResolved())));

    // The second call finds the tree in place and does not walk again, which the empty log shows.
    log.lines.clear();
    crawler.buildContentTree();
    EXPECT_TRUE (log.lines.isEmpty());

    crawler.buildImageTree();
    // The pages show a single picture. It is stored under its URL, with bytes that still decode as
    // an image.
    ASSERT_EQ (crawler.getImageTree().getNumChildren(), 1);
    EXPECT_EQ (crawler.getImageTree().getChild (0)["URL"].toString(), "/images/dot.png");
    const auto* data = crawler.getImageTree().getChild (0)["Data"].getBinaryData();
    ASSERT_NE (data, nullptr);
    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (data->getData(), data->getSize()).isValid());
}

TEST (DatabaseCrawler, ExportsPagesAndIndexesFromTheCache)
{
    test::DocsFolder docs;
    test::FolderHolder holder (docs.pages.get(), docs.cache.get());

    {
        // The crawler lives just for this block. The exports below are given the holder and work
        // from the cache files written here, not from these trees.
        DatabaseCrawler crawler (holder);
        holder.addContentProcessor (&crawler);
        crawler.buildContentTree();
        crawler.buildImageTree();
        writeCache (crawler.getContentTree(), docs.cache / "content.dat");
        writeCache (crawler.getImageTree(), docs.cache / "images.dat");
    }

    // The export frames each page with the header and footer from the template folder of the
    // target itself, so they have to be in place before it runs.
    test::TemporaryFolder site;
    (site / "template/header.html").create();
    (site / "template/header.html").replaceWithText ("<html><body>");
    (site / "template/footer.html").replaceWithText ("</body></html>");

    Lines log;
    ASSERT_TRUE (DatabaseCrawler::exportHtml (site.get(), holder, &log, nullptr).wasOk()) << log.lines.joinIntoString ("\n");
    ASSERT_TRUE (DatabaseCrawler::exportImages (site.get(), holder, &log, nullptr).wasOk()) << log.lines.joinIntoString ("\n");

    // In spite of its name toc.json is a script that assigns rootDb, so it is checked as text,
    // while search.json has to parse as JSON.
    const auto toc = (site / "template/scripts/toc.json").loadFileAsString();
    EXPECT_TRUE (toc.startsWith ("var rootDb = "));
    EXPECT_TRUE (toc.endsWith (";\n"));
    EXPECT_TRUE (toc.contains ("\"Colour\""));
    const auto search = juce::JSON::parse ((site / "template/scripts/search.json").loadFileAsString());
    ASSERT_TRUE (search.isArray());
    EXPECT_TRUE (juce::JSON::toString (search).contains ("Start: Alpha"));

    const auto alpha = (site / "alpha.html").loadFileAsString();
    EXPECT_TRUE (alpha.startsWith ("<html><body>"));
    EXPECT_TRUE (alpha.contains ("Some text"));
    EXPECT_TRUE (alpha.endsWith ("</body></html>"));
    EXPECT_TRUE ((site / "guide/page-1.html").existsAsFile());
    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (site / "images/dot.png").isValid());

    // Each page ends with the content footer while the database asks for one.
    EXPECT_TRUE (alpha.contains ("<div class=\"content-footer\">")) << alpha;
    // The flag takes effect at the next export, which overwrites the pages of the first one. The
    // text of the page must survive while the footer goes.
    holder.getDatabase().appendFooter = false;
    ASSERT_TRUE (DatabaseCrawler::exportHtml (site.get(), holder, &log, nullptr).wasOk()) << log.lines.joinIntoString ("\n");
    const auto plain = (site / "alpha.html").loadFileAsString();
    EXPECT_TRUE (plain.contains ("Some text"));
    EXPECT_FALSE (plain.contains ("content-footer")) << plain;
}

TEST (DatabaseCrawler, RefusesTargetsOutsideTheSite)
{
    // Cache files come from a server: their links may try to leave the folder that the site is written to.
    test::TemporaryFolder outside;
    test::DocsFolder docs;
    // The site is a subfolder here, so a path that climbs one step too far lands in a folder that
    // the test can inspect.
    const auto site = outside / "site";
    site.createDirectory();

    juce::Image bitmap (juce::Image::ARGB, 4, 4, true);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (bitmap, png);

    juce::ValueTree root ("Item");
    root.appendChild (page ("/../escaped", "# Out\n\n![a](/../escaped.png)\n\n![b](/images/../../escaped.svg)"), nullptr);
    root.appendChild (page ("/inside", "# In"), nullptr);
    writeCache (root, docs.cache / "content.dat");

    // Gives the URL as a DocLink makes it of the raw text. Storing the pictures under it lets the
    // lookup find them, so the test meets the refusal and not just a missing picture.
    const auto key = [&] (const char* text) { return DocLink (docs.pages.get(), text).toString (DocLink::Format::UrlAndAnchor); };
    juce::ValueTree images ("Images");
    images.appendChild (image (key ("/../escaped.png"), png.getMemoryBlock()), nullptr);
    images.appendChild (image (key ("/images/../../escaped.svg"), svgBytes()), nullptr);
    writeCache (images, docs.cache / "images.dat");

    test::FolderHolder holder (docs.pages.get(), docs.cache.get());
    Lines log;
    // The page that points outside fails the result as a whole, yet the page after it is still
    // written.
    EXPECT_TRUE (DatabaseCrawler::exportHtml (site, holder, &log, nullptr).failed());
    EXPECT_TRUE (site.getChildFile ("inside.html").existsAsFile());
    EXPECT_TRUE (DatabaseCrawler::exportImages (site, holder, &log, nullptr).failed()) << log.lines.joinIntoString ("\n");
    // Counts the log lines that contain a text. One page and two pictures lead out of the site,
    // the second picture by way of /images/../../, which climbs back over the folder that it
    // enters. Each has to be refused exactly once.
    const auto refused = [&] (const char* what)
    { return std::count_if (log.lines.begin(), log.lines.end(), [what] (const auto& line) { return line.contains (what); }); };
    EXPECT_EQ (refused ("refused to write the page"), 1) << log.lines.joinIntoString ("\n");
    EXPECT_EQ (refused ("refused to write the image"), 2) << log.lines.joinIntoString ("\n");

    // The search is not recursive: it sees files that lie beside the site folder, not those inside
    // it.
    EXPECT_EQ (outside.get().findChildFiles (juce::File::findFiles, false).size(), 0) << log.lines.joinIntoString ("\n");
}

TEST (DatabaseCrawler, SaysWhatItFindsAndWritesLineByLine)
{
    test::DocsFolder docs;
    // Besides a dead link the page shows an SVG and a JPEG picture, since the two kinds are
    // treated differently when they are written.
    docs.write ("gamma.md",
                "---\nkeywords: Gamma\nsummary: G\n---\n# Gamma\n\n[gone](/nowhere)\n\n![v](/images/vec.svg)\n\n![p](/images/photo.jpg)");
    test::FolderHolder holder (docs.pages.get(), docs.cache.get());
    test::TemporaryFolder site;
    (site / "images/vec.svg").create();

    Lines log;
    DatabaseCrawler crawler (holder);
    crawler.setLogger (&log, false);
    holder.addContentProcessor (&crawler);
    crawler.buildContentTree();
    crawler.buildImageTree();
    // The dead link is logged as an ERROR and still leaves the result Ok.
    EXPECT_TRUE (crawler.writeHtmlFiles (site.get()).wasOk());
    EXPECT_TRUE (crawler.writeImageFiles (site.get()).wasOk());

    const auto path = [&site] (const char* name) { return (site / name).getFullPathName(); };
    // The pictures are listed in this order on both walks, once for buildImageTree and again for
    // writeImageFiles. Only a file that is really written gets a "Writing image file" line, so
    // vec.svg has none.
    const juce::StringArray walk { "Writing image /images/dot.png", "Writing image /images/vec.svg", "Writing image /images/photo.jpg" };
    juce::StringArray expected { "Can't resolve URL /images", "Resolved URLs: 7", "unresolved URLs: 1" };
    expected.addArray (walk);
    expected.add ("Create HTML files");
    expected.add ("ERROR: " + path ("gamma.html") + " : Can't resolve link `/nowhere`");
    expected.addArray (walk);
    expected.add ("Writing image file " + path ("images/dot.png"));
    expected.add ("Writing image file " + path ("images/photo.jpg"));
    EXPECT_EQ (log.lines.joinIntoString ("\n"), expected.joinIntoString ("\n"));

    // An SVG picture that is not there locally takes away the one of its name; any other is written as PNG data.
    EXPECT_FALSE ((site / "images/vec.svg").exists());
    juce::MemoryBlock photo;
    ASSERT_TRUE ((site / "images/photo.jpg").loadFileAsData (photo));
    EXPECT_TRUE (juce::PNGImageFormat().canUnderstand (*std::make_unique<juce::MemoryInputStream> (photo, false)));
}

TEST (DatabaseCrawler, AWalkAskedToStopLeavesItsTreesAsFarAsTheyGot)
{
    test::DocsFolder docs;
    test::FolderHolder holder (docs.pages.get(), docs.cache.get());
    Lines log;
    DatabaseCrawler crawler (holder);
    crawler.setLogger (&log, false);
    holder.addContentProcessor (&crawler);

    struct Walk final : juce::Thread
    {
        explicit Walk (DatabaseCrawler& c) : juce::Thread ("walk"), crawler (c) {}

        void run() override
        {
            // The thread raises its own exit flag before the walk starts. The stop is thus in
            // force from the first check on, and the outcome does not depend on timing.
            signalThreadShouldExit();
            crawler.buildContentTree();
            crawler.buildImageTree();
        }

        DatabaseCrawler& crawler;
    } walk (crawler);

    ASSERT_TRUE (walk.startThread());
    // A timeout of -1 waits without limit. Until the thread has ended it alone uses the crawler
    // and the log, so the checks below need no lock.
    ASSERT_TRUE (walk.waitForThreadToExit (-1));

    // The tree is valid although no text was filled in, so validity does not tell a complete walk
    // from a stopped one. The closing counts are logged even then, both as 0.
    EXPECT_TRUE (crawler.getContentTree().isValid());
    EXPECT_FALSE (crawler.getContentTree().getChild (0).hasProperty ("Content"));
    EXPECT_EQ (crawler.getImageTree().getNumChildren(), 0);
    EXPECT_EQ (log.lines, juce::StringArray ({ "Resolved URLs: 0", "unresolved URLs: 0" }));
}

TEST (DatabaseCrawler, ACacheFileThatExpandsToNoTreeLeavesNone)
{
    test::DocsFolder docs;
    test::FolderHolder holder (docs.pages.get(), docs.cache.get());
    Lines log;
    DatabaseCrawler crawler (holder);
    crawler.setLogger (&log, false);
    holder.addContentProcessor (&crawler);
    crawler.buildContentTree();
    // The starting point for both cases below: the content tree has been built, the image tree has
    // not.
    ASSERT_TRUE (crawler.getContentTree().isValid());
    ASSERT_FALSE (crawler.getImageTree().isValid());

    // Bytes that are no compressed frame at all leave the tree as it was.
    test::TemporaryFolder cache;
    (cache / "content.dat").replaceWithText ("no frame");
    crawler.loadCacheFiles (cache.get());
    EXPECT_TRUE (crawler.getContentTree().isValid());

    // A good frame around bytes that are no tree leaves no tree.
    ASSERT_TRUE (zstd::ZCompressor<>().compressStringToFile ("no tree in here", cache / "content.dat").wasOk());
    // The same call that kept the tree a moment ago now drops it. After loading, a caller has to
    // check the tree again and cannot count on the earlier content.
    crawler.loadCacheFiles (cache.get());
    EXPECT_FALSE (crawler.getContentTree().isValid());
}

TEST (DatabaseCrawler, WritesAnSvgPictureAsItsBytesStand)
{
    test::DocsFolder docs;
    docs.write ("vectors.md", "---\nkeywords: Vectors\n---\n# Vectors\n\n![v](/images/vec.svg)\n\n![w](/images/odd.svg)");
    docs.write ("images/vec.svg", svgBytes().toString());
    // A prefixed root is as good an SVG document as any.
    docs.write ("images/odd.svg", "<?xml version=\"1.0\"?>\n<svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>\n");
    test::FolderHolder holder (docs.pages.get(), docs.cache.get());
    test::TemporaryFolder site;

    Lines log;
    DatabaseCrawler crawler (holder);
    crawler.setLogger (&log, false);
    holder.addContentProcessor (&crawler);
    crawler.buildContentTree();
    // The pictures are gathered by this call itself, so no buildImageTree comes before it.
    ASSERT_TRUE (crawler.writeImageFiles (site.get()).wasOk()) << log.lines.joinIntoString ("\n");

    for (const auto* name : { "images/vec.svg", "images/odd.svg" })
    {
        juce::MemoryBlock written, original;
        ASSERT_TRUE ((site / name).loadFileAsData (written)) << name;
        ASSERT_TRUE ((docs.pages / name).loadFileAsData (original));
        // Comparing whole files shows that an SVG is not parsed and written anew: even the XML
        // declaration and the last line break have to stay.
        EXPECT_EQ (written, original) << name;
    }
}

TEST (DatabaseCrawler, AWriteThatFailsIsLoggedAndFailsTheExport)
{
    test::DocsFolder docs;
    juce::ValueTree root ("Item");
    root.appendChild (page ("/fine", "# Fine"), nullptr);
    root.appendChild (page ("/blocked/page", "# Blocked"), nullptr);
    writeCache (root, docs.cache / "content.dat");
    test::FolderHolder holder (docs.pages.get(), docs.cache.get());

    // Files stand where the index files and a page's folder should go.
    test::TemporaryFolder site;
    (site / "template").replaceWithText ("a file");
    (site / "blocked").replaceWithText ("a file");

    Lines log;
    EXPECT_TRUE (DatabaseCrawler::exportHtml (site.get(), holder, &log, nullptr).failed());
    const auto logged = log.lines.joinIntoString ("\n");

    // A file named template rules out the folder template/scripts, so both index files fail, and
    // the file named blocked does the same to blocked/page.html. Each error line has to name the
    // full path ahead of its reason.
    for (const auto* path : { "template/scripts/toc.json", "template/scripts/search.json", "blocked/page.html" })
        EXPECT_TRUE (logged.contains ("ERROR: " + (site / path).getFullPathName() + " : ")) << path << "\n" << logged;

    EXPECT_TRUE ((site / "fine.html").existsAsFile()) << "the walk goes on with the next page";
}

TEST (DatabaseCrawler, ALinkTypeOutOfRangeInTheCacheWritesNoPageOutsideTheSite)
{
    test::DocsFolder docs;
    juce::ValueTree root ("Item");
    auto high = page ("/high", "# High"), low = page ("/low", "# Low");
    high.setProperty ("LinkType", 1000, nullptr);
    low.setProperty ("LinkType", -7, nullptr);
    root.appendChild (high, nullptr);
    root.appendChild (low, nullptr);
    writeCache (root, docs.cache / "content.dat");
    test::FolderHolder holder (docs.pages.get(), docs.cache.get());

    test::TemporaryFolder site;
    Lines log;
    // Neither type counts as an error: the result is Ok although one of the two pages is left out.
    EXPECT_TRUE (DatabaseCrawler::exportHtml (site.get(), holder, &log, nullptr).wasOk()) << log.lines.joinIntoString ("\n");

    // A type past the last gives the page no extension of its own; one below the first makes its item invalid.
    EXPECT_TRUE ((site / "high").existsAsFile());
    EXPECT_FALSE ((site / "low").exists());
    // The count covers the top folder only, so the index files under template are not in it.
    EXPECT_EQ (site.get().findChildFiles (juce::File::findFiles, false).size(), 1);
}

TEST (DatabaseCrawler, ExportWithoutCacheWritesOnlyTheIndexes)
{
    test::DocsFolder docs;
    test::FolderHolder holder (docs.pages.get(), docs.cache.get());
    test::TemporaryFolder site;

    // The logger may be null. Without content.dat there are no pages to write, which is no
    // failure, and the two index files are written all the same.
    EXPECT_TRUE (DatabaseCrawler::exportHtml (site.get(), holder, nullptr, nullptr).wasOk());
    EXPECT_TRUE ((site / "template/scripts/toc.json").existsAsFile());
    EXPECT_TRUE ((site / "template/scripts/search.json").existsAsFile());
    EXPECT_EQ (site.get().findChildFiles (juce::File::findFiles, true, "*.html").size(), 0);
}
} // namespace
} // namespace vexa
