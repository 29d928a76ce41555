#pragma once

#include "ui/markdown/docs/DatabaseCrawler.h"
#include "ui/widgets/dialogs/DialogWindowWithBackgroundThread.h"

namespace vexa
{
class MarkdownDatabaseHolder;
class Prompts;

/** Brings a documentation up to date: fetches the cache files from the documentation server when they have changed,
    builds them from the local pages, or writes a static HTML copy.

    The server is the holder's base address, a setting; nothing else is contacted. It serves "cache/hash.json", an object
    whose "content-hash" and "image-hash" are the SHA-256 digests (lower-case hexadecimal) of "cache/content.dat" and
    "cache/images.dat". A download replaces its cache file only once its digest matches and it expands to a tree, and the
    local "hash.json" records a digest only once its file is in place. Every request has a finite time-out.

    Made with `new`; the dialog deletes itself. The work runs on the dialog's thread.
*/
class DocUpdater final : public DialogWindowWithBackgroundThread,
                         public MarkdownContentProcessor,
                         public DatabaseCrawler::Logger,
                         public juce::ComboBox::Listener
{
public:
    enum class Action
    {
        UpdateLocalCache = 1,
        UpdateFromServer = 2,
        CreateHtml = 3
    };

    /** Bits of the result of an update from the server. */
    enum ResultBits
    {
        imageReplaced = 1,
        contentReplaced = 2,
        hashesRead = 4,
        failed = 8,
        aborted = 24
    };

    /** The quiet form starts at once and asks nothing. Messages go to the prompts, when there are any. Without a look the
        dialog takes the plain alert look. */
    DocUpdater (MarkdownDatabaseHolder&, bool quiet, bool editingAllowed, Prompts* = nullptr, std::unique_ptr<juce::LookAndFeel> = {});
    ~DocUpdater() override;

    void run() override;
    void jobFinished() override;
    /** Reads the choices here, on the message thread, for the job. */
    bool canStartJob() override;

    void logMessage (const juce::String& message) override { showStatusMessage (message); }

    /** Message thread, once every processor of the holder, the crawler among them, has its new resolvers. */
    void databaseWasRebuild() override;
    void comboBoxChanged (juce::ComboBox*) override;

    int getResult() const noexcept { return result; }
    bool isQuiet() const noexcept { return quiet; }
    static juce::String getResultMessage (int result);

    /** The base address for the HTML copy: the field's text, or the target folder as a file address. */
    static juce::String getHtmlBaseUrl (const juce::String& fieldText, const juce::File& target);

    /** Lower-case hexadecimal. */
    static juce::String getFileHash (const juce::File&);

    /** For a test's own server. */
    void setNetworkTimeoutMs (int milliseconds) noexcept { networkTimeoutMs = milliseconds; }

    static constexpr int defaultNetworkTimeoutMs = 5000;

private:
    void runQuiet();
    void runInteractive();
    bool isOnline();
    void updateFromServer();
    bool downloadCacheFile (const juce::String& name, const juce::String& expectedHash);
    bool writeLocalCaches();
    void createHtmlFiles();
    std::unique_ptr<juce::InputStream> openStream (const juce::URL&, int timeoutMs, int* statusCode = nullptr);
    void finishUpdate (bool succeeded);

    juce::File getCacheFolder() const;
    juce::URL getServerFile (const juce::String& path) const;

    const bool quiet, editingAllowed;
    MarkdownDatabaseHolder& holder;
    Prompts* prompts;
    DatabaseCrawler crawler;
    std::atomic<int> result { 0 };
    std::atomic<const MarkdownDataBase*> installedDatabase { nullptr };
    int networkTimeoutMs = defaultNetworkTimeoutMs;

    juce::ComboBox* actionBox = nullptr; // the dialog's own, under its label
    std::unique_ptr<juce::FilenameComponent> repositoryChooser, targetChooser;
    Action chosenAction = Action::UpdateFromServer;
    juce::String baseUrlText;
    juce::File targetFolder;
};
} // namespace vexa
