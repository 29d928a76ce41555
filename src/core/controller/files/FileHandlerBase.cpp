/*
 * Maps each kind of project file to a folder on disk and follows the redirect files that send a
 * folder elsewhere. checkSubDirectories() resolves the kinds one by one and swaps the result into
 * a map, from which getSubDirectory() and isRedirected() then answer, so a redirect changed on
 * disk shows up there only after another check. When a redirect leads nowhere, the user's answer
 * to the prompt updates that map too, under the same lock. Redirect files are read through
 * readLinkFile() and written through writeLinkFile().
 */
#include "core/controller/files/FileHandlerBase.h"

#include "base/async/Prompts.h"
#include "base/files/Decoding.h"
#include "base/files/SafeFiles.h"
#include "base/platform/Platform.h"
#include "core/controller/MainController.h"
#include "core/controller/files/FrontendHandler.h"
#include "pools/PoolCollection.h"

namespace vexa
{
namespace
{
struct FolderKind
{
    const char *name, *wildcard;
};

constexpr auto audioFiles = "*.wav;*.aif;*.aiff;*.wavoc;*.flac;*.WAV;*.AIF;*.AIFF;*.WAVOC;*.FLAC";

// In the order of the SubDirectories enum, because describe() uses the enum value as the index. A
// new kind needs its row at the same position.
constexpr std::array<FolderKind, FileHandlerBase::numSubDirectories> folderKinds { {
    { "AudioFiles/", audioFiles },
    { "Images/", "*.jpg;*.png;*.PNG;*.JPG" },
    { "SampleMaps/", "*.xml" },
    { "MidiFiles/", "*.mid;*.MID" },
    { "UserPresets/", "*.preset" },
    { "Samples/", audioFiles },
    { "Scripts/", "*.js" },
    { "Binaries/", "*.*" },
    { "Presets/", "*.vip" },
    { "XmlPresetBackups/", "*.xml" },
    { "AdditionalSourceCode/", "*.*" },
    { "Documentation/", "*.*" },
    { "DspNetworks", "*.xml" },
} };

FolderKind describe (FileHandlerBase::SubDirectories kind)
{
    // A negative value becomes a huge one in the cast, so this one comparison catches both ends of
    // the range.
    return (size_t) kind < folderKinds.size() ? folderKinds[(size_t) kind] : FolderKind { "", "*.*" };
}
} // namespace

FileHandlerBase::FileHandlerBase (MainController* controller)
    : ControlledObject (controller), pools (std::make_unique<PoolCollection> (controller, *this))
{
}

FileHandlerBase::~FileHandlerBase() = default;

juce::String FileHandlerBase::getSubDirectoryName (SubDirectories kind) { return describe (kind).name; }
juce::String FileHandlerBase::getWildcardForFiles (SubDirectories kind) { return describe (kind).wildcard; }

juce::File FileHandlerBase::getSubDirectory (SubDirectories kind) const
{
    const std::scoped_lock guard (folderLock);
    const auto found = subDirectories.find (kind);
    return found != subDirectories.end() ? found->second.folder : juce::File();
}

bool FileHandlerBase::isRedirected (SubDirectories kind) const
{
    const std::scoped_lock guard (folderLock);
    const auto found = subDirectories.find (kind);
    return found != subDirectories.end() && found->second.isReference;
}

juce::Array<FileHandlerBase::SubDirectories> FileHandlerBase::getSubDirectoryIds() const
{
    juce::Array<SubDirectories> kinds;

    for (int i = 0; i < numSubDirectories; ++i)
        kinds.add ((SubDirectories) i);

    return kinds;
}

void FileHandlerBase::checkSubDirectories()
{
    // Filled without the lock: resolving reads files and can raise a prompt, whose answer takes
    // folderLock itself, and a std::mutex can't be locked twice by one thread. If the root folder
    // is missing, the map stays empty and lookups give an empty file.
    std::map<SubDirectories, FolderEntry> found;

    if (const auto root = getRootFolder(); root.isDirectory())
        for (const auto kind : getSubDirectoryIds())
            found[kind] = { resolveSubDirectory (kind), getLinkFile (root.getChildFile (getSubDirectoryName (kind))).existsAsFile() };

    const std::scoped_lock guard (folderLock);
    // The old entries end up in `found`, which was declared before the guard and is therefore
    // destroyed after the lock is released.
    subDirectories.swap (found);
}

juce::File FileHandlerBase::resolveSubDirectory (SubDirectories kind)
{
    const auto folder = getRootFolder().getChildFile (getSubDirectoryName (kind));

    // A redirect file with neither a full path nor the wildcard in it falls through, and the
    // folder is treated as if it had no redirect.
    if (const auto text = readLinkFile (folder))
    {
        if (isAbsolutePathReference (*text))
        {
            const auto target = toFolder (*text);

            // Also true of the empty file that toFolder() gives for a path from another system, so
            // that case leads to the same question.
            if (! target.exists())
                askForSampleFolder (kind);

            return target;
        }

        if (text->contains ("{GLOBAL_SAMPLE_FOLDER}"))
            return getMainController()->getFrontendHandler().getSampleLocation();
    }

    if (folder.isDirectory())
        return folder;

    return folder.isSymbolicLink() ? folder.getLinkedTarget() : juce::File();
}

void FileHandlerBase::askForSampleFolder (SubDirectories kind)
{
    // The answers may arrive after this handler has been deleted, so both callbacks hold it weakly
    // and check it first.
    const juce::WeakReference<FileHandlerBase> handler (this);

    // The user has just agreed to replace the redirect, so there is no second question. The new redirect is always the
    // sample folder's; the chosen folder is also what the kind that asked uses from now on.
    const auto redirect = [handler, kind] (std::optional<juce::File> chosen)
    {
        if (handler == nullptr || ! chosen)
            return;

        // The file is written before the lock is taken, which keeps disk access out of the locked
        // section. If writing fails, the kind that asked still uses the chosen folder, but only
        // until checkSubDirectories() reads the redirect files again.
        const auto written = writeLinkFile (handler->getRootFolder().getChildFile (getSubDirectoryName (Samples)), *chosen).wasOk();
        const std::scoped_lock guard (handler->folderLock);
        handler->subDirectories[kind] = { *chosen, true };

        if (written)
            handler->subDirectories[Samples] = { *chosen, true };
    };

    const auto choose = [handler, redirect] (bool wantsToChoose)
    {
        if (handler != nullptr && wantsToChoose)
            handler->getMainController()->getPrompts().chooseFile (
                { Prompts::FileRequest::Kind::Folder, "Redirect sample folder to the following location", {}, {} }, redirect);
    };

    getMainController()->getPrompts().askQuestion (
        "Missing Sample Folder", "The sample relocation folder does not exist. Press OK to choose a new location or Cancel to ignore this.",
        Prompts::Severity::Warning, choose);
}

juce::Array<juce::File> FileHandlerBase::getFilesOfSubDirectory (SubDirectories kind) const
{
    const auto folder = getSubDirectory (kind);

    if (! folder.isDirectory())
        return {};

    // With noCycles, a symbolic link that points back to one of its parents can't make the search
    // run forever.
    auto files = folder.findChildFiles (juce::File::findFiles, true, getWildcardForFiles (kind), juce::File::FollowSymlinks::noCycles);
    // The wildcard alone would let through companion files such as `._Kick.wav`, which macOS
    // leaves on foreign volumes. Only the file's own name is tested, not that of its parent
    // folders.
    files.removeIf ([] (const juce::File& file) { return file.getFileName().startsWithChar ('.'); });
    return files;
}

//==============================================================================
void FileHandlerBase::redirectSampleFolder (const juce::File& target)
{
    // Runs when createLinkFile() is done, which can be after a question, so the map is rebuilt
    // from the redirect file as it then stands.
    const auto refresh = [handler = juce::WeakReference<FileHandlerBase> (this)]
    {
        if (handler != nullptr)
            handler->checkSubDirectories();
    };

    createLinkFile (*getMainController(), getRootFolder().getChildFile (getSubDirectoryName (Samples)), target, refresh);
}

void FileHandlerBase::createLinkFile (MainController& controller, const juce::File& folder, const juce::File& target,
                                      std::function<void()> whenDone)
{
    const auto existing = readLinkFile (folder);
    // A missing redirect file is an empty optional, which differs from every string, so a first
    // redirect counts as a change. The same path again does not, and then only `whenDone` is
    // called.
    const auto isChange = existing != target.getFullPathName();

    // Captures by value, because the prompt may call it after createLinkFile() has returned. A
    // refusal arrives as false: the redirect file stays as it is, but `whenDone` still runs.
    const auto finish = [=] (bool shouldChange)
    {
        if (shouldChange && target.isDirectory())
            writeLinkFile (folder, target);
        else if (shouldChange && existing)
            getLinkFile (folder).deleteFile();

        if (whenDone != nullptr)
            whenDone();
    };

    // Only replacing one redirect by another is worth a question. A first redirect, a removal, or
    // a call from a thread without the message lock goes straight ahead.
    if (existing && isChange && target.isDirectory() && juce::MessageManager::existsAndIsLockedByCurrentThread())
        controller.getPrompts().askQuestion ("Already there", "Link redirect file exists. Do you want to replace it?",
                                             Prompts::Severity::Question, finish);
    else
        finish (isChange);
}

juce::File FileHandlerBase::getLinkFile (const juce::File& folder) { return folder.getChildFile (platform::getRedirectFileName()); }

std::optional<juce::String> FileHandlerBase::readLinkFile (const juce::File& folder)
{
    juce::MemoryBlock content;

    if (folder == juce::File() || ! getLinkFile (folder).loadFileAsData (content))
        return {};

    // Text that can't be decoded gives an empty string and not an empty optional, so callers can
    // still tell that a redirect file exists.
    return decodeUtf8 (content.getData(), content.getSize()).value_or (juce::String());
}

juce::Result FileHandlerBase::writeLinkFile (const juce::File& folder, const juce::File& target)
{
    return replaceFileWithText (getLinkFile (folder), target.getFullPathName().removeCharacters ("\r"));
}

juce::File FileHandlerBase::toFolder (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

juce::File FileHandlerBase::getFolderOrRedirect (const juce::File& folder)
{
    // Follows one redirect only: a redirect file inside the target is not looked at.
    const auto target = toFolder (readLinkFile (folder).value_or (juce::String()));
    return target.isDirectory() ? target : folder;
}

juce::String FileHandlerBase::getRelativeSampleReference (const juce::String& reference)
{
    if (juce::File::isAbsolutePath (reference))
        return juce::File (reference).getFileName().replaceCharacter ('\\', '/');

    if (isAbsolutePathReference (reference))
    {
        const auto path = reference.replaceCharacter ('\\', '/');
        // A full path that isn't one on this system loses its first two parts:
        // `D:/Lib/Drums/Kick.wav` has four, and joining from index 2 gives `Drums/Kick.wav`. With
        // two parts or fewer the path stays whole.
        const auto parts = juce::StringArray::fromTokens (path, "/", "");
        return parts.size() > 2 ? parts.joinIntoString ("/", parts.size() - 2) : path;
    }

    // `{PROJECT_FOLDER}Drums/Kick.wav` becomes `Drums/Kick.wav`; a reference without a leading
    // wildcard is returned as it is.
    return reference.startsWithChar ('{') && reference.containsChar ('}') ? reference.fromFirstOccurrenceOf ("}", false, false) : reference;
}
} // namespace vexa
