/*
 * Keeps the local documentation cache current and exports the documentation as HTML, from a dialog
 * or as a quiet job without input. For the dialog, canStartJob() copies the user's choices into
 * members, run() works from these copies on the background thread, and jobFinished() reports the
 * outcome. The job collects that outcome as flags in one shared result value. Downloads are
 * compared by hash with the server's list and replace a cache file only after passing their
 * checks. Listeners of the holder hear of the start of a quiet update, and of the end of each
 * server update.
 */
#include "ui/markdown/docs/DocUpdater.h"

#include "base/async/Prompts.h"
#include "base/files/SafeFiles.h"
#include "compression/zstd/ZCompressor.h"
#include "ui/markdown/docs/MarkdownDatabaseHolder.h"
#include "ui/markdown/docs/MarkdownHelpButton.h"

#include <juce_cryptography/juce_cryptography.h>

namespace vexa
{
namespace
{
// The selected id of the combo box is cast to Action, so the order of these names has to match the
// values of that enum.
const juce::StringArray actionNames { "Update local cached file", "Update docs from server", "Create local HTML offline docs" };

const juce::String actionHelp = "### Action\n"
                                "There are three actions available here:  \n"
                                "- You can create the cached files from the markdown files on your system\n"
                                "- You can choose to download the cached files from the server.\n"
                                "- You can create an HTML version of your documentation using the supplied templates\n";

// createHtmlFiles() enforces both rules of this text: it stops if the base URL has no slash at its
// end or if the header lacks the wildcard.
const juce::String baseUrlHelp =
    "### BaseURL\n"
    "You can specify a Base URL that will be used in the generated HTML files to resolve relative links.  \n"
    "If you want it to work on your local computer, leave it empty to use the html link to your specified html folder:  \n"
    "`file::///{PATH}/`  \n"
    "otherwise just add your root URL for the online docs, eg.:  \n"
    "`https://docs.example.org/`  \n"
    "> Important: The Base URL **must** end with a slash (`/`), otherwise the links won't work.  \n"
    "Also your template header has to have this wildcard (which will be replaced before creating the HTML files...:  \n"
    "\n"
    "```\n"
    "<base href=\"{BASE_URL}\"/>\n"
    "```\n";
} // namespace

DocUpdater::DocUpdater (MarkdownDatabaseHolder& holderToUpdate, bool isQuiet, bool isEditingAllowed, Prompts* promptsToUse,
                        std::unique_ptr<juce::LookAndFeel> look)
    : DialogWindowWithBackgroundThread ("Update documentation", std::move (look)),
      MarkdownContentProcessor (holderToUpdate),
      quiet (isQuiet),
      editingAllowed (isEditingAllowed),
      holder (holderToUpdate),
      prompts (promptsToUse),
      crawler (holderToUpdate)
{
    installedDatabase = holder.getDatabasePointer().get();
    holder.addContentProcessor (this);
    // Not owned: the crawler is a member of this object, so an owning crawler would delete the
    // window that contains it.
    crawler.setLogger (this, false);

    // A quiet update starts at once and creates none of the input components. The action box and
    // both choosers stay null, which canStartJob() has to check for.
    if (quiet)
    {
        addStatusAndButtons (false);
        runThread();
        return;
    }

    holder.addContentProcessor (&crawler);

    addComboBox ("action", actionNames, "Action");
    actionBox = getComboBoxComponent ("action");
    actionBox->addListener (this);
    // Without editing rights the dialog starts on the download. No notification is sent, so
    // comboBoxChanged() doesn't run for this first choice.
    actionBox->setSelectedId (editingAllowed ? (int) Action::UpdateLocalCache : (int) Action::UpdateFromServer, juce::dontSendNotification);
    MarkdownHelpButton::createAndAttach (*actionBox, actionHelp);

    addTextEditor ("baseURL", {}, "Base URL");
    MarkdownHelpButton::createAndAttach (*getTextEditor ("baseURL"), baseUrlHelp);

    const auto root = holder.getDatabase().getRoot();
    // Both choosers pick folders. The target starts as a sibling of the repository: for a root of
    // /work/docs it is /work/html. It stays disabled until the HTML action is chosen.
    repositoryChooser = std::make_unique<juce::FilenameComponent> ("Markdown Repository", root, false, true, false, juce::String(),
                                                                   juce::String(), "No markdown repository specified");
    repositoryChooser->setSize (400, 32);
    targetChooser =
        std::make_unique<juce::FilenameComponent> ("Target directory", root.getParentDirectory().getChildFile ("html"), true, true, true,
                                                   juce::String(), juce::String(), "Select a HTML target directory");
    targetChooser->setSize (400, 32);
    targetChooser->setEnabled (false);
    addCustomComponent (repositoryChooser.get());
    addCustomComponent (targetChooser.get());

    crawler.setProgressCounter (&getProgressCounter());
    holder.setProgressCounter (&getProgressCounter());
    addStatusAndButtons();
}

DocUpdater::~DocUpdater()
{
    // The job checks for a stop between requests, and no request waits longer than its time-out.
    stopThread();
    // The counter belongs to this window while the holder lives on, so the pointers are cleared
    // before the window goes. This has to follow stopThread(), as a running job could still use or
    // set them.
    holder.setProgressCounter (nullptr);
    crawler.setProgressCounter (nullptr);
    holder.removeContentProcessor (&crawler);
    holder.removeContentProcessor (this);

    // The window lays out its custom components as it dies, and these die first.
    while (getNumCustomComponents() > 0)
        removeCustomComponent (0);
}

// Records the address of the database now in place. The wait in runInteractive() ends when this
// differs from the one it started with.
void DocUpdater::databaseWasRebuild() { installedDatabase = holder.getDatabasePointer().get(); }

// Takes the user's input before the job starts, so that the job reads plain members and never the
// components. Without an action box there is nothing to copy and the job may start as well.
bool DocUpdater::canStartJob()
{
    if (actionBox != nullptr)
    {
        chosenAction = (Action) actionBox->getSelectedId();
        baseUrlText = getTextEditorContents ("baseURL");
        targetFolder = targetChooser->getCurrentFile();
    }

    return true;
}

void DocUpdater::comboBoxChanged (juce::ComboBox*)
{
    if (actionBox->getSelectedId() == (int) Action::CreateHtml)
        targetChooser->setEnabled (true);
}

juce::String DocUpdater::getResultMessage (int value)
{
    // The values are sums of flags: 4 for hashes that were read, 2 for the content file, 1 for the
    // image file and 8 for a failure. A failed image download thus gives 8 + 4 + 1 = 13, and a run
    // that replaced both files gives 4 + 2 + 1 = 7.
    switch (value)
    {
        case 4: return "Everything is up to date";
        case 5: return "Updated Image blob";
        case 6: return "Updated Content blob";
        case 7: return "Updated Content and Image blob";
        case 8: return "Can't connect to server";
        case 13: return "The Image.dat file is corrupt";
        case 14: return "The Content.dat file is corrupt";
        case 24: return "Operation aborted by user";
        default: return {};
    }
}

// Text from the field is returned as typed, with no slash added. An empty field gives a file URL
// for the target: both /srv/html and a Windows path such as C:\html get exactly three slashes
// after "file:", because a leading slash of the path is removed first, and one slash at the end.
juce::String DocUpdater::getHtmlBaseUrl (const juce::String& fieldText, const juce::File& target)
{
    if (fieldText.isNotEmpty())
        return fieldText;

    auto path = target.getFullPathName().replaceCharacter ('\\', '/');

    if (path.startsWithChar ('/'))
        path = path.substring (1);

    return "file:///" + path + (path.endsWithChar ('/') ? "" : "/");
}

// Gives the SHA-256 as lower-case hex, the form the server's hashes are brought to before
// comparing. A file that can't be opened gives an empty string, which downloadCacheFile() never
// accepts as a match.
juce::String DocUpdater::getFileHash (const juce::File& file)
{
    juce::FileInputStream input (file);
    return input.openedOk() ? juce::SHA256 (input).toHexString().toLowerCase() : juce::String();
}

juce::File DocUpdater::getCacheFolder() const { return holder.getCacheFolder(); }

juce::URL DocUpdater::getServerFile (const juce::String& path) const { return holder.getBaseUrl().getChildURL (path); }

// Returns null for an empty URL or one that doesn't start with "http", which also lets "https"
// through. A stream alone doesn't mean success: callers also check that the status is 200.
std::unique_ptr<juce::InputStream> DocUpdater::openStream (const juce::URL& url, int timeoutMs, int* statusCode)
{
    if (url.isEmpty() || ! url.toString (false).startsWith ("http"))
        return nullptr;

    return url.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                      .withConnectionTimeoutMs (timeoutMs)
                                      .withStatusCode (statusCode));
}

//==============================================================================
void DocUpdater::run()
{
    if (quiet)
        runQuiet();
    else
        runInteractive();
}

void DocUpdater::runQuiet()
{
    holder.notifyUpdateListeners (true, false);

    if (isOnline())
    {
        // The constructor returns before setting this counter for a quiet update, so it is set
        // here.
        holder.setProgressCounter (&getProgressCounter());
        updateFromServer();

        // The holder is switched only if its state differs. Users who can't edit end up on the
        // cache files, while editors go back to the markdown sources.
        if (holder.isCacheForced() != ! editingAllowed)
            holder.setForceCacheUse (! editingAllowed);
    }
    else
    {
        if (editingAllowed && holder.isCacheForced())
            holder.setForceCacheUse (false);

        // updateFromServer() reports the end of the update on each of its paths; this branch
        // doesn't call it and has to do so itself.
        holder.notifyUpdateListeners (false, false);
    }
}

void DocUpdater::runInteractive()
{
    switch (chosenAction)
    {
        case Action::UpdateLocalCache:
            showStatusMessage ("Rebuilding index");

            if (holder.isCacheForced())
            {
                // The new database and the crawler's resolvers are put in place on the message thread. The walk waits
                // until the holder has told its listeners, which it does after the last processor has its resolvers.
                const auto previous = holder.getDatabasePointer();
                holder.setForceCacheUse (false);

                // Only addresses are compared. The value is written by databaseWasRebuild() and
                // polled every 10 ms, so a request to stop also ends the wait.
                while (installedDatabase.load() == previous.get() && ! threadShouldExit())
                    getCurrentThread()->wait (10);

                if (threadShouldExit())
                    return;
            }

            showStatusMessage ("Create Content cache");
            crawler.buildContentTree();
            showStatusMessage ("Create Image cache");
            crawler.buildImageTree();

            if (! writeLocalCaches())
                result = failed;

            break;

        case Action::UpdateFromServer: updateFromServer(); break;
        case Action::CreateHtml: createHtmlFiles(); break;
    }
}

bool DocUpdater::isOnline()
{
    int status = 0;
    // Asks for the same small file the update reads first. The time-out is capped at two seconds,
    // so a setting of 5000 becomes 2000 while 1000 stays. The stream is opened before the status
    // is compared, since the call fills it in.
    return openStream (getServerFile ("cache/hash.json"), juce::jmin (networkTimeoutMs, 2000), &status) != nullptr && status == 200;
}

void DocUpdater::finishUpdate (bool succeeded) { holder.notifyUpdateListeners (false, succeeded); }

// Compares the server's hashes with the local hash.json, downloads each cache file that differs or
// is missing, then saves the hashes and rebuilds the database. Every return is preceded by
// finishUpdate(), so that listeners told of a start also hear of the end.
void DocUpdater::updateFromServer()
{
    if (! quiet)
        showStatusMessage ("Fetching hash from server");

    int status = 0;
    juce::String text;

    if (auto stream = openStream (getServerFile ("cache/hash.json"), networkTimeoutMs, &status); stream != nullptr && status == 200)
        text = stream->readEntireStreamAsString();

    // Checked before parsing, as a stop during the request would otherwise look like a failed
    // connection.
    if (threadShouldExit())
    {
        finishUpdate (false);
        result = aborted;
        return;
    }

    const auto serverHashes = juce::JSON::parse (text);

    // An empty text, left by a failed request, ends up here as well as a reply that isn't a JSON
    // object. The result is then the failure flag alone, without the one for hashes read.
    if (! serverHashes.isObject())
    {
        finishUpdate (false);
        result = failed;
        return;
    }

    result = hashesRead;
    const auto folder = getCacheFolder();
    const auto localFile = folder.getChildFile ("hash.json");
    auto localHashes = juce::JSON::parse (localFile.loadFileAsString());

    // On a first run there is no hash.json. The empty object makes every local hash read as an
    // empty string, so any hash from the server counts as new.
    if (! localHashes.isObject())
        localHashes = juce::var (new juce::DynamicObject());

    bool anyReplaced = false;

    for (const auto& [key, name, bit] : { std::tuple { "content-hash", "content.dat", (int) contentReplaced },
                                          std::tuple { "image-hash", "images.dat", (int) imageReplaced } })
    {
        const auto expected = serverHashes[key].toString().toLowerCase();

        // Equal hashes aren't enough: a data file that was deleted while hash.json stayed is
        // fetched again.
        if (expected != localHashes[key].toString().toLowerCase() || ! folder.getChildFile (name).existsAsFile())
        {
            if (downloadCacheFile (name, expected))
            {
                // The local hash moves on only once the new file is in place. After a failed
                // download the old hash stays, and the next update tries again.
                localHashes.getDynamicObject()->setProperty (key, expected);
                anyReplaced = true;
            }

            // Set after a failure too, because the flag also tells which file the failure belongs
            // to.
            result = result | bit;
        }

        if (threadShouldExit())
        {
            // hash.json isn't written on this path, so a file replaced before the stop still has
            // its old hash there and is downloaded again next time.
            finishUpdate (false);
            result = aborted;
            return;
        }
    }

    const auto succeeded = (result & failed) == 0;

    if (auto written = replaceFileWithText (localFile, juce::JSON::toString (localHashes, false, 15).removeCharacters ("\r"));
        written.failed())
        showStatusMessage (written.getErrorMessage());

    if (! quiet)
        showStatusMessage ("Rebuilding indexes");

    // One new file is reason enough to rebuild, even if the other one failed; listeners are still
    // told that the update didn't succeed.
    if (succeeded || anyReplaced)
        holder.rebuildDatabase();

    finishUpdate (succeeded);
}

// Downloads into temp.dat and replaces the real file only after the hash and a trial expansion
// pass, so a broken transfer leaves the old cache file in place. Returns true only if the file was
// replaced; failures are also added to the result.
bool DocUpdater::downloadCacheFile (const juce::String& name, const juce::String& expectedHash)
{
    if (! quiet)
        showStatusMessage ("Downloading " + name);

    const auto folder = getCacheFolder();
    folder.createDirectory();
    const auto temp = folder.getChildFile ("temp.dat");

    int status = 0;
    auto stream = openStream (getServerFile ("cache/" + name), networkTimeoutMs, &status);

    if (stream == nullptr || status != 200)
    {
        result = result | failed;
        return false;
    }

    {
        // This block closes the file before it is hashed, read back or deleted below.
        juce::FileOutputStream output (temp);

        // A FileOutputStream appends to an existing file, so a leftover temp.dat has to be rewound
        // and cut to nothing first.
        if (! output.openedOk() || ! output.setPosition (0) || ! output.truncate().wasOk())
        {
            result = result | failed;
            return false;
        }

        const auto total = stream->getTotalLength();
        juce::int64 written = 0;
        juce::HeapBlock<char> buffer (65536);

        while (! stream->isExhausted())
        {
            if (threadShouldExit())
            {
                // Replaces the flags instead of adding to them, as the check after this block
                // compares for equality.
                result = aborted;
                output.flush();
                break;
            }

            const auto numRead = stream->read (buffer, 65536);

            // A connection that breaks off ends the loop like a complete one; the hash check below
            // tells them apart.
            if (numRead <= 0)
                break;

            output.write (buffer, (size_t) numRead);
            written += numRead;

            // With 65536 of 262144 bytes written this gives 0.25. If the server names no length,
            // the progress stays where it is.
            if (total > 0)
                setProgress ((double) written / (double) total);
        }
    }

    if (result == aborted)
    {
        temp.deleteFile();
        return false;
    }

    if (! quiet)
        showStatusMessage ("Check file integrity");

    juce::ValueTree tree;
    // The checks stop at the first failure, so only data with the expected hash is expanded. A
    // missing hash from the server counts as a failure, not as a reason to skip the check.
    const auto intact = expectedHash.isNotEmpty() && getFileHash (temp) == expectedHash
                        && zstd::ZCompressor<>().expandFileToValueTree (temp, tree).wasOk() && tree.isValid();

    auto replaced = false;

    if (intact)
    {
        juce::MemoryBlock data;
        temp.loadFileAsData (data);
        replaced = replaceFile (folder.getChildFile (name), data).wasOk();
    }

    if (! replaced)
        result = result | failed;

    temp.deleteFile();
    return replaced;
}

bool DocUpdater::writeLocalCaches()
{
    const auto folder = getCacheFolder();
    zstd::ZCompressor<> compressor;
    auto ok = true;

    for (const auto& [tree, name] :
         { std::pair { &crawler.getContentTree(), "content.dat" }, std::pair { &crawler.getImageTree(), "images.dat" } })
    {
        juce::MemoryBlock data;

        // An invalid tree is never written, so an existing cache file isn't replaced by an empty
        // one. A failure with one file doesn't keep the other from being written.
        if (! tree->isValid() || compressor.compressValueTreeToMemoryBlock (*tree, data).failed()
            || replaceFile (folder.getChildFile (name), data).failed())
        {
            showStatusMessage ("Can't write " + folder.getChildFile (name).getFullPathName());
            ok = false;
        }
    }

    return ok;
}

void DocUpdater::createHtmlFiles()
{
    showStatusMessage ("Create local HTML files");
    const auto baseUrl = getHtmlBaseUrl (baseUrlText, targetFolder);

    if (! baseUrl.endsWithChar ('/'))
    {
        showStatusMessage ("The base URL needs to end with a slash!");
        setProgress (0.0);
        signalCancel();
        return;
    }

    const auto source = holder.getDatabasePointer()->getRoot().getChildFile ("template");
    const auto target = targetFolder.getChildFile ("template");
    // The wildcard is replaced in the copy, never in the source template, so a later export with
    // another base URL still finds it.
    source.copyDirectoryTo (target);

    const auto headerFile = target.getChildFile ("header.html");
    const auto header = headerFile.loadFileAsString();

    // A missing header file reads as an empty string and is stopped here too.
    if (! header.contains ("{BASE_URL}"))
    {
        showStatusMessage ("Your header file doesn't contain the {BASE_URL} wildcard");
        setProgress (0.0);
        signalCancel();
        return;
    }

    if (auto written = replaceFileWithText (headerFile, header.replace ("{BASE_URL}", baseUrl).removeCharacters ("\r")); written.failed())
        showStatusMessage (written.getErrorMessage());

    // The pages are exported even if the pictures failed. If both fail, the message below gives
    // the reason for the pictures.
    const auto images = DatabaseCrawler::exportImages (targetFolder, holder, this, &getProgressCounter());
    const auto pages = DatabaseCrawler::exportHtml (targetFolder, holder, this, &getProgressCounter());

    // An incomplete copy keeps the dialog open with the reason, so that another target can be tried.
    if (const auto failure = images.failed() ? images : pages; failure.failed())
    {
        showStatusMessage ("The HTML copy is incomplete: " + failure.getErrorMessage());
        setProgress (0.0);
        signalCancel();
    }
}

void DocUpdater::jobFinished()
{
    if (! quiet && chosenAction == Action::UpdateLocalCache)
    {
        if (prompts != nullptr)
            prompts->showMessage ("Cache was updated", "Press OK to rebuild the indexes", Prompts::Severity::Info);

        // The job turned forced cache use off to build from the markdown files; this turns it on
        // again.
        if (! holder.isCacheForced())
            holder.setForceCacheUse (true);
    }

    // A value of 0 means there is nothing to report. The failure flag alone decides between an
    // error and an information message.
    if (const auto value = result.load(); value != 0 && ! quiet && prompts != nullptr)
        prompts->showMessage ("Update finished", getResultMessage (value),
                              (value & failed) != 0 ? Prompts::Severity::Error : Prompts::Severity::Info);
}
} // namespace vexa
