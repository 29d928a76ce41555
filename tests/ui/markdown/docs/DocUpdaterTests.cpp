/*
 * Runs the documentation updater against a loopback server and a docs folder, and checks the
 * files, messages and callbacks that it leaves. The fixture starts with a local cache that agrees
 * with its recorded digests and a server that holds other data. An update reads hash.json, fetches
 * the blobs whose digest differs or whose file is gone, and replaces a local file only if the
 * download matches its digest. The same dialog builds the cache from local pages and writes an
 * HTML copy. Runs use a thread while the test pumps messages, and a finished updater deletes
 * itself.
 */
#include "base/async/Prompts.h"
#include "compression/zstd/ZCompressor.h"
#include "support/MessageLoop.h"
#include "support/Painting.h"
#include "support/TimeLimits.h"
#include "ui/markdown/docs/DocUpdater.h"
#include "ui/markdown/docs/DocsFixture.h"
#include "support/LoopbackServer.h"

#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

namespace vexa
{
namespace
{
// Gives a digest as hash.json holds it: SHA-256 in hex, taken of the compressed bytes and not of
// the tree.
juce::String hashOf (const juce::MemoryBlock& data) { return juce::SHA256 (data).toHexString(); }

juce::MemoryBlock compress (const juce::ValueTree& tree)
{
    juce::MemoryBlock data;
    // ASSERT cannot be used in a function that returns a value, so a failure is recorded and the
    // block is returned as it is.
    EXPECT_TRUE (zstd::ZCompressor<>().compressValueTreeToMemoryBlock (tree, data).wasOk());
    return data;
}

// Takes the place of the message boxes and keeps each one as "title: text", so a test can compare
// the exact list of what a user would have seen.
struct Messages final : Prompts
{
    void showMessage (const juce::String& title, const juce::String& text, Severity) override { shown.add (title + ": " + text); }
    juce::StringArray shown;
};

struct Updates final : MarkdownDatabaseHolder::UpdateListener
{
    void updateStarted() override { ++started; }
    void updateFinished (bool ok) override { finished.add (ok); }
    // The atomic counter and the locked array allow the callbacks to arrive on another thread than
    // the one that checks them.
    std::atomic<int> started { 0 };
    juce::Array<bool, juce::CriticalSection> finished;
};

struct UpdaterFixture : testing::Test
{
    UpdaterFixture()
    {
        holder.setBaseUrl (server.getBaseUrl());
        holder.addUpdateListener (&updates);

        juce::ValueTree content ("Item"), page ("Item");
        page.setProperty ("URL", "/served", nullptr);
        page.setProperty ("TocString", "Served page", nullptr);
        page.setProperty ("Content", "# Served", nullptr);
        content.appendChild (page, nullptr);
        serverContent = compress (content);
        serverImages = compress (juce::ValueTree ("Images"));

        oldContent = compress (juce::ValueTree ("Item"));
        // The extra property makes these bytes differ from serverImages. Two plain Images trees
        // would have the same digest, and no image update would ever be due.
        oldImages = compress (juce::ValueTree ("Images").setProperty ("Old", true, nullptr));
        local ("content.dat").replaceWithData (oldContent.getData(), oldContent.getSize());
        local ("images.dat").replaceWithData (oldImages.getData(), oldImages.getSize());
        // The recorded digests agree with the local files, so whether an update is due depends on
        // what the server announces.
        writeLocalHashes (hashOf (oldContent), hashOf (oldImages));

        server.serve ("cache/content.dat", serverContent);
        server.serve ("cache/images.dat", serverImages);
    }

    juce::File local (const juce::String& name) const { return docs.cache / name; }

    void writeLocalHashes (const juce::String& content, const juce::String& images)
    {
        local ("hash.json").replaceWithText ("{ \"content-hash\": \"" + content + "\", \"image-hash\": \"" + images + "\" }");
    }

    // Announces digests without touching the blobs served, so a test can let the two disagree.
    void serveHashes (const juce::String& content, const juce::String& images)
    {
        server.serveText ("cache/hash.json", "{ \"content-hash\": \"" + content + "\", \"image-hash\": \"" + images + "\" }");
    }

    juce::var localHashes() const { return juce::JSON::parse (local ("hash.json").loadFileAsString()); }

    // A missing file leaves the block empty, so it compares as different from the compressed
    // blocks used here.
    bool sameBytes (const juce::String& name, const juce::MemoryBlock& expected) const
    {
        juce::MemoryBlock data;
        local (name).loadFileAsData (data);
        return data == expected;
    }

    /** Runs an update from the server, as OK in the dialog does, until the dialog has gone. */
    void runInteractiveUpdate()
    {
        // A finished updater deletes itself, which sets the SafePointer to null, and that is what
        // the loop waits for. A plain pointer would be left dangling.
        juce::Component::SafePointer<DocUpdater> updater (new DocUpdater (holder, false, false, &messages));
        updater->buttonClicked (updater->getButton ("OK"));
        ASSERT_TRUE (test::pumpUntil ([&] { return updater == nullptr; }));
    }

    test::LoopbackServer server;
    test::DocsFolder docs;
    // Stands after docs, because its initialiser reads the two folders from there.
    test::FolderHolder holder { docs.pages.get(), docs.cache.get() };
    Messages messages;
    Updates updates;
    juce::MemoryBlock serverContent, serverImages, oldContent, oldImages;
};

TEST_F (UpdaterFixture, FetchesNothingWhenTheHashesAgree)
{
    // Equal digests end the run after a single request. That counts as a success, so the listener
    // hears true.
    serveHashes (hashOf (oldContent), hashOf (oldImages));
    runInteractiveUpdate();

    EXPECT_EQ (server.getRequests(), juce::StringArray ({ "/docs/cache/hash.json" }));
    EXPECT_EQ (messages.shown, juce::StringArray ({ "Update finished: Everything is up to date" }));
    EXPECT_EQ (updates.finished, juce::Array<bool> ({ true }));
}

TEST_F (UpdaterFixture, ReplacesOnlyWhatChangedAndRecordsItsHash)
{
    // Only the image digest differs from the recorded one, so images.dat is the one blob that may
    // be requested.
    serveHashes (hashOf (oldContent), hashOf (serverImages));
    runInteractiveUpdate();

    EXPECT_EQ (server.getRequests(), juce::StringArray ({ "/docs/cache/hash.json", "/docs/cache/images.dat" }));
    EXPECT_EQ (messages.shown, juce::StringArray ({ "Update finished: Updated Image blob" }));
    EXPECT_TRUE (sameBytes ("images.dat", serverImages));
    EXPECT_TRUE (sameBytes ("content.dat", oldContent));
    EXPECT_EQ (localHashes()["image-hash"].toString(), hashOf (serverImages));
    // No temp.dat may stay in the cache folder, after a success just as after a corrupt or
    // cancelled download.
    EXPECT_FALSE (local ("temp.dat").exists());
}

TEST_F (UpdaterFixture, AMissingCacheIsFetchedEvenWithEqualHashes)
{
    serveHashes (hashOf (serverContent), hashOf (oldImages));
    // The recorded digests equal the announced ones although content.dat is about to go. Comparing
    // digests alone would call this up to date, so the missing file has to count as well.
    writeLocalHashes (hashOf (serverContent), hashOf (oldImages));
    local ("content.dat").deleteFile();
    // Makes the database read the cache and not the pages, so the served page turning up in it
    // shows that the new file was loaded.
    holder.setForceCacheUse (true);
    runInteractiveUpdate();

    EXPECT_EQ (messages.shown, juce::StringArray ({ "Update finished: Updated Content blob" }));
    EXPECT_TRUE (sameBytes ("content.dat", serverContent));
    ASSERT_EQ (holder.getDatabase().rootItem.children.size(), 1u);
    EXPECT_EQ (holder.getDatabase().rootItem.children[0].tocString, "Served page");
}

TEST_F (UpdaterFixture, ACorruptDownloadLeavesTheCacheAndItsHash)
{
    // The server's file does not match the digest that it announces: a broken or tampered transfer.
    serveHashes (hashOf (serverContent), hashOf (oldImages));
    auto damaged = serverContent;
    // Flips four bits of the middle byte. The length stays the same, so it is the digest that has
    // to give the damage away.
    damaged[(size_t) damaged.getSize() / 2] ^= 0x55;
    server.serve ("cache/content.dat", damaged);
    runInteractiveUpdate();

    EXPECT_EQ (messages.shown, juce::StringArray ({ "Update finished: The Content.dat file is corrupt" }));
    EXPECT_TRUE (sameBytes ("content.dat", oldContent));
    // The old digest has to stay with the old file. If the announced one were recorded here, the
    // next run would take the old content for current and fetch nothing.
    EXPECT_EQ (localHashes()["content-hash"].toString(), hashOf (oldContent));
    EXPECT_EQ (updates.finished, juce::Array<bool> ({ false }));
    EXPECT_FALSE (local ("temp.dat").exists());

    // So the next run tries again, and succeeds once the server is mended.
    server.serve ("cache/content.dat", serverContent);
    messages.shown.clear();
    runInteractiveUpdate();
    EXPECT_EQ (messages.shown, juce::StringArray ({ "Update finished: Updated Content blob" }));
    EXPECT_EQ (localHashes()["content-hash"].toString(), hashOf (serverContent));
}

TEST_F (UpdaterFixture, WithoutAServerNothingIsContacted)
{
    holder.setBaseUrl ({});
    runInteractiveUpdate();

    EXPECT_TRUE (server.getRequests().isEmpty());
    EXPECT_EQ (messages.shown, juce::StringArray ({ "Update finished: Can't connect to server" }));
}

TEST_F (UpdaterFixture, CancelEndsAStalledRequest)
{
    serveHashes (hashOf (serverContent), hashOf (serverImages));
    server.setStalled (true);

    juce::Component::SafePointer<DocUpdater> updater (new DocUpdater (holder, false, false, &messages));
    updater->setNetworkTimeoutMs (test::scaleTimeLimit (1000));
    updater->buttonClicked (updater->getButton ("OK"));
    // Cancel is pressed only once the server has the request, so it meets one that is under way
    // and not one still to be sent.
    ASSERT_TRUE (test::pumpUntil ([&] { return server.getRequests().size() == 1; }));

    updater->buttonClicked (updater->getButton ("Cancel"));
    ASSERT_TRUE (test::pumpUntil ([&] { return updater == nullptr; }));
    server.setStalled (false);

    // A cancelled run closes without a message, but the listener still hears that it has ended,
    // with false.
    EXPECT_TRUE (messages.shown.isEmpty());
    EXPECT_EQ (updates.finished, juce::Array<bool> ({ false }));
    EXPECT_TRUE (sameBytes ("content.dat", oldContent));
    EXPECT_FALSE (local ("temp.dat").exists());
}

TEST_F (UpdaterFixture, QuietlyUpdatesAndReadsTheCacheWhenOnline)
{
    // Only the content digest differs. The requests are therefore hash.json for the probe,
    // hash.json again for the update, and then content.dat alone.
    serveHashes (hashOf (serverContent), hashOf (oldImages));

    // With the first flag set the run begins without a button being pressed, and its outcome goes
    // to the listener and not to the prompts.
    juce::Component::SafePointer<DocUpdater> updater (new DocUpdater (holder, true, false, &messages));
    ASSERT_TRUE (test::pumpUntil ([&] { return updater == nullptr; }));

    // The probe asks the configured server only, for the digests.
    EXPECT_EQ (server.getRequests(), juce::StringArray ({ "/docs/cache/hash.json", "/docs/cache/hash.json", "/docs/cache/content.dat" }));
    EXPECT_EQ (updates.started, 1);
    EXPECT_EQ (updates.finished, juce::Array<bool> ({ true }));
    EXPECT_TRUE (holder.isCacheForced());
    EXPECT_TRUE (messages.shown.isEmpty());
    // The database may be rebuilt only after the updater has gone, so the new page has to be
    // waited for.
    ASSERT_TRUE (test::pumpUntil ([&] { return holder.getDatabase().rootItem.children.size() == 1; }));
    EXPECT_EQ (holder.getDatabase().rootItem.children[0].tocString, "Served page");
}

TEST_F (UpdaterFixture, QuietlyFallsBackToThePagesWhenOffline)
{
    holder.setBaseUrl ({});
    // Switched on beforehand, so that the check below shows the failed run switching it off again.
    holder.setForceCacheUse (true);

    juce::Component::SafePointer<DocUpdater> updater (new DocUpdater (holder, true, true, &messages));
    ASSERT_TRUE (test::pumpUntil ([&] { return updater == nullptr; }));

    EXPECT_EQ (updates.started, 1);
    EXPECT_EQ (updates.finished, juce::Array<bool> ({ false }));
    EXPECT_FALSE (holder.isCacheForced());
    EXPECT_TRUE (messages.shown.isEmpty());
}

TEST_F (UpdaterFixture, BuildsTheLocalCachesFromThePages)
{
    holder.setForceCacheUse (true);
    // The old cache holds a bare root item. While the cache is forced the database is therefore
    // empty, although the docs folder has pages.
    ASSERT_TRUE (holder.getDatabase().rootItem.children.empty());

    juce::Component::SafePointer<DocUpdater> updater (new DocUpdater (holder, false, true, &messages));
    // No action is chosen, so OK does what this dialog has preselected: it builds the cache from
    // the local pages without asking the server.
    updater->buttonClicked (updater->getButton ("OK"));
    ASSERT_TRUE (test::pumpUntil ([&] { return updater == nullptr; }));

    EXPECT_EQ (messages.shown, juce::StringArray ({ "Cache was updated: Press OK to rebuild the indexes" }));
    EXPECT_TRUE (server.getRequests().isEmpty());
    EXPECT_TRUE (holder.isCacheForced());

    // The database now comes from the new cache, which holds the pages and the picture they show.
    ASSERT_TRUE (test::pumpUntil ([&] { return ! holder.getDatabase().rootItem.children.empty(); }));
    EXPECT_EQ (holder.getDatabase().rootItem.children[0].tocString, "Start");
    // Reading the cache folder directly shows that the text and the pictures are in the files, not
    // just the titles that the database lists.
    DatabaseCrawler::Resolver resolver (docs.cache.get());
    EXPECT_TRUE (resolver.getMarkdownFor (DocLink::createWithoutRoot ("/alpha")).contains ("Some text"));
    DatabaseCrawler::Provider provider (docs.cache.get(), nullptr);
    EXPECT_TRUE (provider.createImageFor (DocLink::createWithoutRoot ("/images/dot.png"), 100.0f).isValid());
}

TEST_F (UpdaterFixture, ACacheThatCannotBeWrittenIsReportedAsAFailure)
{
    ASSERT_TRUE (local ("content.dat").deleteFile());
    // A folder now stands where the file should go. The entry inside it matters, as an empty
    // folder could simply be deleted and replaced.
    ASSERT_TRUE (local ("content.dat").getChildFile ("keep").create());

    juce::Component::SafePointer<DocUpdater> updater (new DocUpdater (holder, false, true, &messages));
    updater->buttonClicked (updater->getButton ("OK"));
    ASSERT_TRUE (test::pumpUntil ([&] { return updater == nullptr; }));

    EXPECT_EQ (messages.shown, juce::StringArray ({ "Cache was updated: Press OK to rebuild the indexes", "Update finished: Can't connect to server" }));
    EXPECT_TRUE (local ("content.dat").isDirectory());
}

TEST_F (UpdaterFixture, WritesTheHtmlCopyOnlyWithAUsableBaseAddress)
{
    {
        DatabaseCrawler crawler (holder);
        holder.addContentProcessor (&crawler);
        crawler.buildContentTree();
        crawler.buildImageTree();
        // Each call compresses the tree twice, once for the pointer and once for the size, so it
        // relies on equal input giving equal output. Both blocks live until the call has returned.
        local ("content.dat").replaceWithData (compress (crawler.getContentTree()).getData(), compress (crawler.getContentTree()).getSize());
        local ("images.dat").replaceWithData (compress (crawler.getImageTree()).getData(), compress (crawler.getImageTree()).getSize());
    }

    // The HTML run puts the address in the place of {BASE_URL}, and it stops if the header has no
    // such place.
    docs.write ("template/header.html", "<html><head><base href=\"{BASE_URL}\"/></head><body>");
    docs.write ("template/footer.html", "</body></html>");
    test::TemporaryFolder site;

    juce::Component::SafePointer<DocUpdater> updater (new DocUpdater (holder, false, true, &messages));
    auto* actions = updater->getComboBoxComponent ("action");
    // The folder box is reached by its index among the custom components. If that order changes,
    // the cast gives null and the check below stops the test.
    auto* target = dynamic_cast<juce::FilenameComponent*> (updater->getCustomComponent (1));
    ASSERT_NE (actions, nullptr);
    ASSERT_NE (target, nullptr);
    EXPECT_FALSE (target->isEnabled());
    // The synchronous notification lets the updater react before the next line runs. The folder
    // box can be used for this action but not for the preselected one.
    actions->setSelectedId ((int) DocUpdater::Action::CreateHtml, juce::sendNotificationSync);
    EXPECT_TRUE (target->isEnabled());
    target->setCurrentFile (site.get(), false, juce::dontSendNotification);

    // The address lacks its final slash. The run then ends with a text in the state box, and the
    // dialog stays open for another try.
    updater->getTextEditor ("baseURL")->setText ("https://docs.example.invalid/manual");
    updater->buttonClicked (updater->getButton ("OK"));
    ASSERT_TRUE (test::pumpUntil ([&] { return updater->getTextEditorContents ("state") == "The base URL needs to end with a slash!"; }));
    // The text can appear while the thread is still running, so the next OK has to wait until the
    // thread is gone.
    ASSERT_TRUE (test::pumpUntil ([&] { return updater->getCurrentThread() == nullptr; }));
    ASSERT_NE (updater, nullptr);

    // A header without the place of the address stops as the address did, with the progress back at 0.
    docs.write ("template/header.html", "<html><head></head><body>");
    updater->getTextEditor ("baseURL")->setText ("https://docs.example.invalid/manual/");
    // Gives the run something to reset. If the counter were still at 0, the check for 0.0 below
    // would prove nothing.
    updater->getProgressCounter() = 0.5;
    updater->buttonClicked (updater->getButton ("OK"));
    // The null test has to come first: a run that went through against expectation would have
    // deleted the updater, and the assertion below then reports it.
    ASSERT_TRUE (test::pumpUntil ([&] { return updater == nullptr || updater->getCurrentThread() == nullptr; }));
    ASSERT_NE (updater, nullptr);
    EXPECT_EQ (updater->getTextEditorContents ("state"), "Your header file doesn't contain the {BASE_URL} wildcard");
    EXPECT_EQ (updater->getProgressCounter().load(), 0.0);
    docs.write ("template/header.html", "<html><head><base href=\"{BASE_URL}\"/></head><body>");

    // A page that cannot be written leaves the dialog open and says so.
    (site / "alpha.html").createDirectory();
    updater->getTextEditor ("baseURL")->setText ("https://docs.example.invalid/manual/");
    updater->buttonClicked (updater->getButton ("OK"));
    ASSERT_TRUE (test::pumpUntil ([&] { return updater == nullptr || updater->getCurrentThread() == nullptr; }));
    ASSERT_NE (updater, nullptr);
    EXPECT_TRUE (updater->getTextEditorContents ("state").startsWith ("The HTML copy is incomplete"));
    EXPECT_TRUE (messages.shown.isEmpty());

    (site / "alpha.html").deleteRecursively();
    // The same dialog runs again with the address still in its box. This is the first run that
    // gets through, and only now does the updater go.
    updater->buttonClicked (updater->getButton ("OK"));
    ASSERT_TRUE (test::pumpUntil ([&] { return updater == nullptr; }));

    EXPECT_TRUE ((site / "template/header.html").loadFileAsString().contains ("<base href=\"https://docs.example.invalid/manual/\"/>"));
    EXPECT_TRUE ((site / "alpha.html").loadFileAsString().contains ("Some text"));
    EXPECT_TRUE ((site / "template/scripts/search.json").existsAsFile());
    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (site / "images/dot.png").isValid());
}

TEST_F (UpdaterFixture, ShowsTheActionBoxUnderItsLabel)
{
    // No run is started here, so the updater does not delete itself and the test has to own it.
    const std::unique_ptr<DocUpdater> updater (new DocUpdater (holder, false, true, &messages));
    auto* actions = updater->getComboBoxComponent ("action");
    ASSERT_NE (actions, nullptr);
    EXPECT_TRUE (actions->isVisible());
    EXPECT_EQ (actions->getWidth(), updater->getTextEditor ("baseURL")->getWidth());

    // The label's line, but for the help button at its end, is the background with "Action" written on it. The background
    // changes from one row to the next only, so its first column gives each row.
    const auto picture = test::paintToImage (*updater);
    // The label takes the 14 rows above the box. The last 24 columns are left out of the
    // comparison, because the help button lies there.
    const juce::Rectangle<int> label (actions->getX(), actions->getY() - 14, actions->getWidth() - 24, 14);
    // As large as the painted picture, so the same coordinates serve both.
    juce::Image expected (juce::Image::ARGB, picture.getWidth(), picture.getHeight(), true);

    {
        juce::Graphics g (expected);

        for (int y = label.getY(); y < label.getBottom(); ++y)
        {
            g.setColour (picture.getPixelAt (4, y));
            g.fillRect (label.withY (y).withHeight (1));
        }

        g.setColour (updater->findColour (juce::AlertWindow::textColourId));
        g.setFont (updater->getLookAndFeel().getAlertWindowFont());
        // The text is fitted to the whole width of the box, although its last 24 columns are not
        // compared. A narrower area could shrink or cut the text and so change the pixels that
        // are.
        g.drawFittedText ("Action", label.withWidth (actions->getWidth()), juce::Justification::centredLeft, 1);
    }

    EXPECT_TRUE (test::haveSamePixels (picture.getClippedImage (label), expected.getClippedImage (label)));
    // Two strips without any text would compare as equal too, so more than 20 pixels have to show
    // the text colour.
    EXPECT_GT (test::countPixels (expected, label, updater->findColour (juce::AlertWindow::textColourId)), 20);
}

TEST (DocUpdater, MakesTheBaseAddressOfTheHtmlCopy)
{
    EXPECT_EQ (DocUpdater::getHtmlBaseUrl ({}, juce::File ("/srv/docs/html")), "file:///srv/docs/html/");
    EXPECT_EQ (DocUpdater::getHtmlBaseUrl ("https://docs.example.invalid/", juce::File ("/srv/x")), "https://docs.example.invalid/");

    struct Case
    {
        int result;
        const char* message;
    };

    // Samples of the result codes with their texts. A code that has no text, here 3, gives an
    // empty string.
    for (const auto& c : { Case { 4, "Everything is up to date" }, Case { 7, "Updated Content and Image blob" },
                           Case { 13, "The Image.dat file is corrupt" }, Case { 24, "Operation aborted by user" }, Case { 3, "" } })
        EXPECT_EQ (DocUpdater::getResultMessage (c.result), c.message) << c.result;
}
} // namespace
} // namespace vexa
