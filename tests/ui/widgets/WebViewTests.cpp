/*
 * Checks what a web view is served and what its page can call, first by asking WebViewData for
 * resources directly and then with a real browser in a window. A fixture gives each test a
 * temporary folder, a data object and a list of the errors it reports. The browser tests bind
 * their callbacks and scripts before the WebViewWrapper is built, then pump messages until the
 * page has reported back.
 */
#include "support/TemporaryFolder.h"
#include "ui/widgets/WidgetTesting.h"
#include "ui/widgets/web/WebViewWrapper.h"

namespace vexa
{
namespace
{
struct WebView : testing::Test
{
    WebView()
    {
        data->setErrorFunction ([this] (const juce::String& error) { errors.add (error); });
    }

    // A missing resource gives an empty string, so tests that expect one also look at the errors.
    juce::String get (const juce::String& path) const { return data->lookupResource (path).data.toString(); }

    // create() also makes the folders above the file and leaves an existing file alone, so the
    // same call writes and overwrites.
    void write (const char* path, const juce::String& text) const
    {
        (folder / path).create();
        (folder / path).replaceWithText (text);
    }

    const test::TemporaryFolder folder;
    const WebViewData::Ptr data = new WebViewData();
    juce::StringArray errors;
};

TEST_F (WebView, ServesOnlyFilesBelowTheRoot)
{
    // Lies beside the root, so a path that got out of it would return this text and not an empty
    // string.
    write ("x", "secret");
    write ("site/index.html", "page");
    write ("site/code/app.js", "code");
    // The folder of the index file becomes the root.
    data->setIndexFile (folder / "site/index.html");

    EXPECT_EQ (get ("/"), "page");
    // What follows the question mark is not part of the file name.
    EXPECT_EQ (get ("/code/app.js?v=3"), "code");
    EXPECT_EQ (data->lookupResource ("/code/app.js").mimeType, "text/javascript");
    EXPECT_TRUE (errors.isEmpty());

    // Ways out by dots, by dots after a real folder, by a backslash and by a full path; the last
    // one is a folder, which has no content to serve.
    for (const auto& path : juce::StringArray { "/../x", "/code/../../x", "/..\\x", "/" + (folder / "x").getFullPathName(), "/code" })
    {
        EXPECT_EQ (get (path), "") << path;
        EXPECT_EQ (errors.strings.getLast(), "WebView Resource for " + path + " not found");
    }

    // The page was served before, so the cache still answers with the old text until it is
    // switched off.
    write ("site/index.html", "changed");
    EXPECT_EQ (get ("/"), "page");
    data->setCacheEnabled (false);
    EXPECT_EQ (get ("/"), "changed");
}

TEST_F (WebView, FilesAreTypedByTheirExtensionAndANewRootForgetsTheOldOnes)
{
    for (const auto* name : { "logo.png", "photo.jpg", "anim.gif", "icon.svg", "README" })
        write ((juce::String ("site/") + name).toRawUTF8(), name);

    write ("other/logo.png", "other");
    data->setRootDirectory (folder / "site");

    // An extension without a type of its own is put after "text/", and without an extension
    // nothing follows.
    const std::pair<const char*, const char*> types[] = {
        { "/logo.png", "image/png" }, { "/photo.jpg", "image/jpg" }, { "/anim.gif", "image/gif" }, { "/icon.svg", "text/svg" }, { "/README", "text/" }
    };

    for (const auto& [path, type] : types)
        EXPECT_EQ (data->lookupResource (path).mimeType, type) << path;

    // Setting the same root again keeps the cache, so the old text is still served.
    write ("site/logo.png", "changed");
    data->setRootDirectory (folder / "site");
    EXPECT_EQ (get ("/logo.png"), "logo.png");

    data->setRootDirectory (folder / "other");
    EXPECT_EQ (get ("/logo.png"), "other");
    // Served from the first root before, so the empty answer shows that its cache went with it.
    EXPECT_EQ (get ("/photo.jpg"), "");
}

TEST_F (WebView, AFileThatCannotBeReadWholeIsMissing)
{
    // A file of the process table says it is empty, but it is not: reading it gives more than its length.
    const juce::File status ("/proc/self/status");

    if (! status.existsAsFile())
        GTEST_SKIP() << "no process table";

    // A link keeps the odd length of the original; a copy would be an ordinary file with a true
    // one.
    ASSERT_TRUE (status.createSymbolicLink (folder / "status", true));
    data->setRootDirectory (folder.get());

    EXPECT_EQ (data->lookupResource ("/status").data.getSize(), 0u);
    EXPECT_EQ (errors.strings.getLast(), "WebView Resource for /status not found");
}

TEST_F (WebView, EmbeddedResourcesFindTheirFolderBelowTheBaseFolder)
{
    (folder / "pages").createDirectory();

    // Base folder, relative path and expected root. Without a path the base itself is the root; a
    // path that leaves the base, or a base that is missing or empty, gives none.
    const std::tuple<juce::File, const char*, juce::File> cases[] = {
        { folder.get(), "pages", folder / "pages" },
        { folder.get(), nullptr, folder.get() },
        { folder.get(), "../elsewhere", juce::File() },
        { folder / "missing", "pages", juce::File() },
        { juce::File(), "pages", juce::File() },
    };

    for (const auto& [base, relativePath, root] : cases)
    {
        juce::ValueTree resources ("WebViewResources");

        if (relativePath != nullptr)
            resources.setProperty ("RelativePath", relativePath, nullptr);

        const WebViewData::Ptr restored = new WebViewData (base);
        restored->restoreResources (resources);
        EXPECT_EQ (restored->getRootDirectory(), root) << base.getFullPathName() << " " << relativePath;
        EXPECT_EQ (restored->getResourceMode(), WebViewData::ResourceMode::Embedded);
    }
}

TEST_F (WebView, AnEmbeddedPageCallsABoundFunction)
{
    const auto entry = [] (const char* path, const char* type, const juce::String& text)
    {
        return juce::ValueTree (
            "Resource",
            { { "path", path }, { "mime-type", type }, { "data", juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()) } });
    };

    // The space in the script's name reaches the lookup encoded and has to be decoded. The slash
    // in the fetch is encoded because a browser would fold a plain /../x to /x before asking.
    data->restoreResources ({ "WebViewResources",
                              { { "IndexFile", "/index.html" } },
                              { entry ("/index.html", "text/html", "<body><script src='my app.js'></script></body>"),
                                entry ("/my app.js", "text/javascript", R"(
                                    function echo(value) { report(value); }
                                    async function start() {
                                        const outside = await (await fetch('/..%2fx')).text();
                                        report(await add(2, 3), outside, document.body.style.zoom);
                                    })") } });

    // Neither takes the embedded files away.
    data->setRootDirectory (folder.get());
    data->setCacheEnabled (false);

    juce::StringArray reports;
    data->bindCallback ("add", [] (const juce::var& args) { return (int) args[0] + (int) args[1]; });
    data->bindCallback ("report", [&] (const juce::var& args) { return reports.add (juce::JSON::toString (args, true)), juce::var(); });
    data->evaluate ("boot", "report('replaced');");
    // Script names ignore case, so this replaces the script above; otherwise 'replaced' would be
    // the first report.
    data->evaluate ("BOOT", "start();");

    WebViewWrapper view (data);
    view.setSize (200, 100);
    test::showInWindow (view);

    ASSERT_TRUE (test::pumpUntil ([&] { return reports.size() == 1; }));
    EXPECT_EQ (reports[0], R"([5, "", "1"])");
    EXPECT_TRUE (errors.contains ("WebView Resource for /../x not found"));

    // The text would end the call and start another if it were pasted into the script unescaped.
    // It has to arrive as one string.
    data->callFunction ("echo", "a\"); report(\"b");
    ASSERT_TRUE (test::pumpUntil ([&] { return reports.size() >= 2; }));
    EXPECT_EQ (reports[1], R"(["a\"); report(\"b"])");
}
TEST_F (WebView, AResetWithoutTheCacheForgetsTheFunctionsAndTheScripts)
{
    data->setRootDirectory (folder.get());
    write ("index.html", "<body>page</body>");

    juce::StringArray reports;
    const auto report = [&] (const juce::var& args) { return reports.add (juce::JSON::toString (args, true)), juce::var(); };
    data->bindCallback ("add", [] (const juce::var& args) { return (int) args[0] + (int) args[1]; });
    data->bindCallback ("report", report);
    // Would report first if it survived the reset.
    data->evaluate ("old", "report('old');");

    data->setCacheEnabled (false);
    data->reset();
    // The reset dropped this callback as well, and the page needs it to answer.
    data->bindCallback ("report", report);
    data->evaluate ("new", "report(typeof add);");

    WebViewWrapper view (data);
    view.setSize (200, 100);
    test::showInWindow (view);

    ASSERT_TRUE (test::pumpUntil ([&] { return ! reports.isEmpty(); }));
    EXPECT_EQ (reports[0], R"(["undefined"])");
}

// Has no expectations of its own: it passes if every browser can be taken away at any stage of its
// placement. The waits run from 0 to 5 milliseconds.
TEST_F (WebView, ABrowserMayBeReplacedWhileItsWindowIsStillBeingPlaced)
{
    data->setRootDirectory (folder.get());
    write ("index.html", "<body>page</body>");

    WebViewWrapper view (data);
    view.setSize (200, 100);
    test::showInWindow (view);

    // Each new browser is embedded and placed by posted calls: the one before goes at a different point of that.
    for (int ms = 0; ms < 30; ++ms)
    {
        view.refresh();
        // The width alternates because setting the same size again would trigger no new placement.
        view.setSize (200 + ms % 2, 100);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (ms % 6);
    }

    // Lets the calls still posted run while the view exists.
    test::pumpPending();
}
} // namespace
} // namespace vexa
