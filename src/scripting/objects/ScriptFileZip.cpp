/*
 * Unpacks a zip archive for a script on the sample loading thread. The script's call only settles
 * the target folder and queues a job, which then walks the entries in archive order, writes each
 * one and stops at the first error or cancellation. Progress goes back as cloned status objects
 * passed to the script's function, and also to the sample manager. While a very large entry is
 * copied, a timer reports in between, reading counters that the loading thread updates; it must be
 * gone before the entry is added to the total.
 */
#include "base/files/SafeFiles.h"
#include "core/controller/KillStateHandler.h"
#include "core/controller/MainController.h"
#include "core/controller/SampleManager.h"
#include "core/processors/Processor.h"
#include "scripting/language/objects/WeakCallbackHolder.h"
#include "scripting/objects/PartUpdater.h"

namespace vexa::ScriptingObjects
{
// The timer starts in the body, after the function is stored, so that even the first tick has
// something to call.
ScriptFile::PartUpdater::PartUpdater (std::function<void()> function) : update (std::move (function)) { startTimer (intervalMilliseconds); }

// Taking the lock waits for an update that is still running. The function refers to local
// variables of ZipExtraction::run, which may go away once this destructor is through.
ScriptFile::PartUpdater::~PartUpdater()
{
    const juce::ScopedLock guard (lock);
    stopTimer();
}

void ScriptFile::PartUpdater::timerCallback()
{
    const juce::ScopedLock guard (lock);
    update();
}

namespace
{
constexpr juce::int64 largeEntrySize = 209715200;
constexpr int maxEntriesReportedOneByOne = 500;
constexpr int copyBlockSize = 32768;

/** Unpacks an archive on the loading thread, and tells a script how far it has come. Every name from the archive is
    checked before a byte is written for it, so that nothing lands outside the target folder.
*/
class ZipExtraction
{
public:
    ZipExtraction (ScriptFile& archiveFile, juce::File folder, bool overwrite, const juce::var& function)
        : file (&archiveFile), target (std::move (folder)), overwriteFiles (overwrite), callbackFunction (function)
    {
    }

    void run()
    {
        juce::ZipFile archive (file->getFile());
        auto master = makeStatus();

        WeakCallbackHolder callback (file->getScriptHost(), file.get(), callbackFunction, 1);
        callback.holdCallableStrongly();

        // Whether the function and its engine still live is for the queued call to find out: this runs on the loading
        // thread and the message thread, while a compilation may end the engine on the scripting thread.
        const auto report = [&callback] (const juce::var& status)
        {
            if (callback.wasMadeWithFunction())
                callback.callWithOneArg (status);
        };

        // A var shares its object, so the script gets a clone; otherwise the change of Status from
        // 0 to 1 on the next line could show up in this first report. Later clones of the master
        // start with 1.
        report (cloneValue (master));
        master.getDynamicObject()->setProperty ("Status", 1);

        const auto numEntries = archive.getNumEntries();
        // With 500 entries or more, small entries pass without a report of their own. The script
        // then hears of the start, of entries above largeEntrySize, of a failure and of the end.
        const auto reportsEachEntry = numEntries < maxEntriesReportedOneByOne;

        for (int i = 0; i < numEntries; ++i)
            totalBytes += archive.getEntry (i)->uncompressedSize;

        for (int i = 0; i < numEntries; ++i)
        {
            // Looked at only between entries. A thread that is told to stop leaves without the
            // closing report.
            if (juce::Thread::currentThreadShouldExit())
                return;

            const auto& entry = *archive.getEntry (i);
            setPreloadProgress ((double) i / numEntries);

            auto status = cloneValue (master);
            status.getDynamicObject()->setProperty ("Progress", (double) i / numEntries);
            status.getDynamicObject()->setProperty ("TotalBytesWritten", bytesWritten.load());
            status.getDynamicObject()->setProperty ("CurrentFile", entry.filename);

            std::unique_ptr<ScriptFile::PartUpdater> updater;
            // Reset before the timer starts, or its first tick could count the fraction left by an
            // earlier large entry.
            currentFraction = 0.0;

            if (entry.uncompressedSize <= largeEntrySize)
            {
                if (reportsEachEntry)
                    report (status);
            }
            else
            {
                updater = std::make_unique<ScriptFile::PartUpdater> (
                    [this, &report, status, size = entry.uncompressedSize]
                    {
                        // Counts bytes and not entries: with 200000000 of 800000000 bytes done and
                        // an entry of 400000000 half copied, this gives 0.5. The lower bound of 1
                        // avoids a division by zero.
                        const auto progress =
                            (bytesWritten + size * currentFraction.load()) / (double) std::max<juce::int64> (1, totalBytes);
                        setPreloadProgress (progress);

                        auto copy = cloneValue (status);
                        copy.getDynamicObject()->setProperty ("Progress", progress);
                        report (copy);
                    });
            }

            const auto error = extractEntry (archive, i);
            // The timer ends before the entry's size is added. A tick between the two steps would
            // count the entry twice, once in bytesWritten and once through currentFraction.
            // Entries skipped because they exist are added as well.
            updater.reset();
            bytesWritten += entry.uncompressedSize;

            if (error.isNotEmpty() || (bool) status.getProperty ("Cancel", false))
            {
                status.getDynamicObject()->setProperty ("Error", error.isNotEmpty() ? error : juce::String ("User abort"));
                report (status);
                break;
            }
        }

        // Sent after an error or a cancellation too. It is cloned from the master, so its Error is
        // empty; a script learns of a failure from the report before this one.
        auto last = cloneValue (master);
        last.getDynamicObject()->setProperty ("Status", 2);
        last.getDynamicObject()->setProperty ("Progress", 1.0);
        last.getDynamicObject()->setProperty ("TotalBytesWritten", bytesWritten.load());
        last.getDynamicObject()->setProperty ("CurrentFile", "");
        report (last);
    }

private:
    juce::var makeStatus() const
    {
        auto status = new juce::DynamicObject();
        status->setProperty ("Status", 0);
        status->setProperty ("Progress", 0.0);
        status->setProperty ("TotalBytesWritten", 0);
        status->setProperty ("Cancel", false);
        status->setProperty ("Target", target.getFullPathName());
        status->setProperty ("CurrentFile", "");
        status->setProperty ("Error", "");
        return status;
    }

    void setPreloadProgress (double progress) const
    {
        if (auto* controller = file->getMainController())
            controller->getSampleManager().setPreloadProgress (progress);
    }

    /** The error, or "" for an entry that is done. */
    juce::String extractEntry (juce::ZipFile& archive, int index)
    {
        const auto& entry = *archive.getEntry (index);

        if (target == juce::File())
            return "Failed to create target folder: " + target.getFullPathName();

        const auto output = getPathBelow (target, entry.filename);

        if (! output)
            return "The entry " + entry.filename + " would leave the target folder";

        if (entry.filename.endsWithChar ('/') || entry.filename.endsWithChar ('\\'))
            return output->createDirectory().getErrorMessage();

        // Opened before the existing file is deleted, so an entry that can't be read costs the
        // user nothing.
        const std::unique_ptr<juce::InputStream> input (archive.createStreamForEntry (index));

        if (input == nullptr)
            return "Failed to open the zip file for reading";

        // An existing file that may not be overwritten counts as done, and the extraction goes on.
        // Otherwise it is deleted first, because a FileOutputStream opens an existing file at its
        // end and would append to it.
        if (output->exists())
        {
            if (! overwriteFiles)
                return {};

            if (! output->deleteRecursively())
                return "Failed to write to target file: " + output->getFullPathName();
        }

        if (! output->getParentDirectory().createDirectory())
            return "Failed to create target folder: " + output->getParentDirectory().getFullPathName();

        if (entry.isSymbolicLink)
            return createLink (*output, input->readEntireStreamAsString());

        if (auto error = copy (*input, *output); error.isNotEmpty())
            return error;

        output->setCreationTime (entry.fileTime);
        output->setLastModificationTime (entry.fileTime);
        output->setLastAccessTime (entry.fileTime);
        return {};
    }

    juce::String createLink (const juce::File& link, const juce::String& linkTarget) const
    {
        // A relative link is resolved from the folder that holds it. For a link in the subfolder
        // "a", "../c" lies in the target folder and is accepted, while "../../c" is refused. The
        // link itself is created with the text as stored, so it stays relative.
        const auto resolved = link.getParentDirectory().getChildFile (linkTarget);

        if (! resolved.isAChildOf (target))
            return "The link " + link.getFullPathName() + " would leave the target folder";

        if (! juce::File::createSymbolicLink (link, linkTarget, false))
            return "Failed to create symbolic link: " + link.getFullPathName();

        return {};
    }

    juce::String copy (juce::InputStream& input, const juce::File& output)
    {
        juce::FileOutputStream out (output, 16384);

        if (! out.openedOk())
            return "Failed to write to target file: " + output.getFullPathName();

        const auto length = input.getTotalLength();

        if (length > largeEntrySize - 1)
        {
            juce::HeapBlock<char> buffer (copyBlockSize);
            juce::int64 copied = 0;

            for (int read; (read = input.read (buffer, copyBlockSize)) > 0;)
            {
                // Set before the block just read is counted, so the fraction trails the copy by up
                // to 32768 bytes.
                currentFraction = std::min (1.0, (double) copied / (double) length);

                if (! out.write (buffer, (size_t) read))
                    break;

                copied += read;
            }
        }
        else
            out.writeFromInputStream (input, -1);

        out.flush();
        return out.getStatus().wasOk() ? juce::String() : "Failed to write to target file: " + output.getFullPathName();
    }

    // Keeps the script's file object alive while the job waits and runs, even if the script has
    // dropped it by then.
    const juce::ReferenceCountedObjectPtr<ScriptFile> file;
    const juce::File target;
    const bool overwriteFiles;
    const juce::var callbackFunction;

    // Needs no atomic, unlike the two below: the sum is complete before the first timer starts,
    // while those change as the timer reads them.
    juce::int64 totalBytes = 0;
    std::atomic<juce::int64> bytesWritten { 0 };
    std::atomic<double> currentFraction { 0.0 };
};
} // namespace

void ScriptFile::addZipMethods()
{
    addMethod ("getNumZippedItems",
               [] (ScriptFile& f) { return f.location.existsAsFile() ? juce::ZipFile (f.location).getNumEntries() : 0; });

    addMethod<&ScriptFile::extractZipFile> ("extractZipFile");
}

void ScriptFile::extractZipFile (const juce::var& targetDirectory, bool overwriteFiles, const juce::var& callback)
{
    // A target that is neither a file object nor a full path is no folder at all: every entry fails, and nothing is written.
    auto target = juce::File();

    if (targetDirectory.isString() && juce::File::isAbsolutePath (targetDirectory.toString()))
        target = juce::File (targetDirectory.toString());
    else if (const auto* folder = fromVar (targetDirectory))
        target = folder->location;

    auto* controller = getMainController();
    auto* processor = getScriptProcessor<Processor>();

    if (controller == nullptr || processor == nullptr)
        return;

    // Shared, because the queued function must be copyable and the job, with its atomic members,
    // is not.
    auto job = std::make_shared<ZipExtraction> (*this, target, overwriteFiles, callback);

    controller->getKillStateHandler().deferToThread (
        processor,
        [job] (Processor*)
        {
            job->run();
            // The same answer for each outcome: errors in the archive reach the script through its
            // callback and not through this status.
            return SafeFunctionCall::Status::OK;
        },
        TargetThread::SampleLoadingThread);
}
} // namespace vexa::ScriptingObjects
