/*
 * Finds the expansions below the expansion folder, installs new ones from archives and tells which
 * of them a reference belongs to. A refresh scans the folders into a Scan, then exchanges the
 * lists of loaded and unloaded expansions in one go. everFound owns the expansions, while the
 * lists, the current expansion and the callers hold bare pointers. The lock guards lists, key and
 * allowed types for short moments, while refreshLock keeps two scans apart. Changes of the list
 * are flagged and reach the listeners through handleAsyncUpdate.
 */
#include "pools/expansions/ExpansionHandler.h"

#include "base/async/Prompts.h"
#include "base/files/SafeFiles.h"
#include "compression/wavoc/WavocArchiver.h"
#include "core/controller/MainController.h"
#include "core/controller/files/FrontendHandler.h"
#include "pools/PoolCollection.h"
#include "pools/expansions/ScriptEncryptedExpansion.h"

namespace vexa
{
namespace
{
using PoolHelpers::Reference;
using Type = Expansion::Type;

template <typename Predicate>
Expansion* findIn (const std::vector<Expansion*>& expansions, Predicate&& matches)
{
    const auto found =
        std::find_if (expansions.begin(), expansions.end(), [&] (const Expansion* expansion) { return matches (*expansion); });
    return found != expansions.end() ? *found : nullptr;
}

struct ErrorCollector final : wavoc::WavocArchiver::Listener
{
    void logStatus (const juce::String&) override {}
    void logVerbose (const juce::String&) override {}
    void logError (const juce::String& message) override { error = message; }

    // Stands if the extraction fails without logging an error, as when the exit test stopped it.
    // The last logged error replaces it.
    juce::String error = "The installation was cancelled";
};
} // namespace

ExpansionHandler::ExpansionHandler (MainController* controller) : ControlledObject (controller) {}
ExpansionHandler::~ExpansionHandler() { cancelPendingUpdate(); }

bool ExpansionHandler::isEnabled() const noexcept
{
    return getMainController()->getProjectInfo().expansionType != ProjectInfo::ExpansionType::Disabled;
}

juce::File ExpansionHandler::getExpansionFolder() const
{
    const auto folder = getMainController()->getFrontendHandler().getRootFolder().getChildFile ("Expansions");
    folder.createDirectory();
    return FileHandlerBase::getFolderOrRedirect (folder);
}

//==============================================================================
bool ExpansionHandler::refreshExpansions() { return refresh ({}); }

bool ExpansionHandler::refresh (const juce::File& changedFolder)
{
    if (! isEnabled())
        return false;

    Scan scan;
    // Held for the scan, so that two threads can't both make an object for one folder. The other
    // lock stays free, because scanFolder calls methods that take it.
    std::unique_lock refreshing (refreshLock);

    auto folders = getExpansionFolder().findChildFiles (juce::File::findDirectories, false);
    // A fixed order lets the comparison with the old list work, and decides between two new
    // namesakes: the folder that sorts first is loaded.
    folders.sort();

    for (const auto& folder : folders)
        scanFolder (folder, folder == changedFolder, scan);

    const auto hasChanged = scan.loaded != getExpansions();

    {
        const std::scoped_lock guard (lock);
        loaded = scan.loaded;
        unloaded = scan.unloaded;
    }

    // Released before the listeners are called, so that one of them may ask for a refresh itself.
    refreshing.unlock();

    // Looked up by folder, since the object there may be a new one. If the folder no longer holds
    // a loaded expansion, the current one becomes null.
    if (const auto* previous = getCurrentExpansion())
        setCurrentExpansion (getExpansionInFolder (previous->getRootFolder()));

    if (hasChanged)
    {
        listHasChanged = true;
        triggerAsyncUpdate();
    }

    for (const auto& problem : scan.problems)
        sendMessage (problem, false);

    return hasChanged;
}

// Takes over the loaded object if folder and type are as before, which keeps pointers to it and
// its pools in use. Otherwise it makes a new one, initialises it and sorts it into loaded or
// unloaded. A folder without an info file is passed over.
void ExpansionHandler::scanFolder (const juce::File& folder, bool hasChanged, Scan& scan)
{
    const auto type = findType (folder);

    if (! type)
        return;

    const auto isSame = [&] (const Expansion& other)
    { return ! hasChanged && other.getRootFolder() == folder && other.getExpansionType() == type; };

    if (auto* known = findIn (getExpansions(), isSame))
        return scan.loaded.push_back (known);

    auto expansion = type == Type::FileBased ? std::make_unique<Expansion> (getMainController(), folder)
                                             : std::make_unique<ScriptEncryptedExpansion> (getMainController(), folder, *type);
    // Comes before the check for namesakes, which needs the name from the description. Expansions
    // that failed earlier are tried again here at each refresh, for example after
    // setEncryptionKey.
    auto result = expansion->initialise();

    // A namesake counts while its folder still has an info file. After a folder "A" is renamed to
    // "B", the old object for "A" is still in the list, but findType finds nothing there, and "B"
    // can load under the same name.
    const auto isNamesake = [&] (const Expansion& other)
    { return other.getName() == expansion->getName() && other.getRootFolder() != folder && findType (other.getRootFolder()); };

    if (result.wasOk() && (findIn (scan.loaded, isNamesake) != nullptr || findIn (getExpansions(), isNamesake) != nullptr))
        result = juce::Result::fail ("Another expansion has the same name");

    if (result.failed())
    {
        // It is in the unloaded list already, so the old object is kept and the problem isn't
        // reported again.
        if (auto* known = findIn (getUnloadedExpansions(), isSame))
            return scan.unloaded.push_back (known);

        scan.problems.add ("The expansion " + expansion->getName() + " can't be loaded: " + result.getErrorMessage());
    }

    (result.wasOk() ? scan.loaded : scan.unloaded).push_back (expansion.get());
    // Nothing here takes an object out of everFound, so a pointer from an older list stays valid
    // after a refresh or an unload.
    everFound.push_back (std::move (expansion));
}

std::optional<Type> ExpansionHandler::findType (const juce::File& folder) const
{
    const auto readsPacked = getMainController()->getProjectInfo().expansionType != ProjectInfo::ExpansionType::FilesOnly;
    const std::scoped_lock guard (lock);

    // The first match wins: a folder with both expansion_info.xml and info.vxi counts as FileBased
    // if that type is allowed. With FilesOnly the packed types are passed over.
    for (const auto type : { Type::FileBased, Type::Intermediate, Type::Encrypted })
        if ((readsPacked || type == Type::FileBased) && allowedTypes.contains (type)
            && Expansion::getInfoFile (folder, type).existsAsFile())
            return type;

    return {};
}

//==============================================================================
std::vector<Expansion*> ExpansionHandler::getExpansions() const
{
    const std::scoped_lock guard (lock);
    return loaded;
}

std::vector<Expansion*> ExpansionHandler::getUnloadedExpansions() const
{
    const std::scoped_lock guard (lock);
    return unloaded;
}

Expansion* ExpansionHandler::getExpansionFromName (const juce::String& name) const
{
    return findIn (getExpansions(), [&] (const Expansion& expansion) { return expansion.getName() == name; });
}

Expansion* ExpansionHandler::getExpansionInFolder (const juce::File& folder) const
{
    return findIn (getExpansions(), [&] (const Expansion& expansion) { return expansion.getRootFolder() == folder; });
}

Expansion* ExpansionHandler::getExpansionForReference (const juce::String& text) const
{
    // The wildcard includes the closing brace, so "{EXP::Hall 2}a.wav" isn't taken for the
    // expansion "Hall".
    if (text.startsWith (Reference::expansionWildcardStart))
        return findIn (getExpansions(), [&] (const Expansion& expansion) { return text.startsWith (expansion.getWildcard()); });

    // A relative path such as "a.wav" means the project, like the project wildcard. Absolute paths
    // and other wildcards give null, and so does a project reference outside full expansion mode.
    const auto isInProject =
        text.startsWith (Reference::projectWildcard) || ! (text.startsWithChar ('{') || isAbsolutePathReference (text));
    return isInProject ? FullInstrumentExpansion::getCurrentFullExpansion (getMainController()) : nullptr;
}

Expansion* ExpansionHandler::getExpansionForInstallPackage (const juce::File& archive) const
{
    const auto metadata = wavoc::WavocArchiver::readMetadata (archive);

    if (metadata.isObject())
        return getExpansionFromName (metadata["Name"].toString());

    sendMessage ("Can't read metadata of package", false);
    return nullptr;
}

FileHandlerBase& ExpansionHandler::getFileHandlerForReference (const juce::String& text) const
{
    if (auto* expansion = getExpansionForReference (text))
        return *expansion;

    return getMainController()->getFrontendHandler();
}

FileHandlerBase& ExpansionHandler::getCurrentFileHandler() const
{
    if (auto* expansion = getCurrentExpansion())
        return *expansion;

    return getMainController()->getFrontendHandler();
}

PooledImage ExpansionHandler::loadImageReference (const Reference& reference, PoolLoadMode mode) const
{
    return getFileHandlerForReference (reference.getReferenceString()).getPools().getImagePool().loadFromReference (reference, mode);
}

//==============================================================================
void ExpansionHandler::setCurrentExpansion (Expansion* expansion, juce::NotificationType notification)
{
    if (current.exchange (expansion) == expansion || notification == juce::dontSendNotification)
        return;

    if (notification == juce::sendNotificationSync)
        return listeners.call ([&] (Listener& listener) { listener.currentExpansionChanged (expansion); });

    currentHasChanged = true;
    triggerAsyncUpdate();
}

void ExpansionHandler::unloadExpansion (Expansion* expansion)
{
    {
        const std::scoped_lock guard (lock);

        if (std::erase (loaded, expansion) == 0)
            return;

        unloaded.push_back (expansion);
    }

    // Runs after the lock is released, as listeners may be called at once. Off the message thread
    // the call is put off to handleAsyncUpdate.
    if (getCurrentExpansion() == expansion)
        setCurrentExpansion (nullptr,
                             juce::MessageManager::existsAndIsCurrentThread() ? juce::sendNotificationSync : juce::sendNotificationAsync);

    listHasChanged = true;
    triggerAsyncUpdate();
}

bool ExpansionHandler::setCurrentExpansionByName (const juce::String& name)
{
    auto* expansion = name.isEmpty() ? nullptr : getExpansionFromName (name);

    if (expansion == nullptr && (name.isNotEmpty() || getCurrentExpansion() == nullptr))
        return false;

    setCurrentExpansion (expansion);
    return true;
}

void ExpansionHandler::handleAsyncUpdate()
{
    // Clearing the flag before the calls lets a change made by a listener cause another update.
    // Several changes before this point arrive as a single call with the latest expansion.
    if (listHasChanged.exchange (false))
        listeners.call ([this] (Listener& listener) { listener.expansionListChanged (current); });

    if (currentHasChanged.exchange (false))
        listeners.call ([this] (Listener& listener) { listener.currentExpansionChanged (current); });
}

void ExpansionHandler::sendMessage (const juce::String& message, bool isCritical) const
{
    listeners.call ([&] (Listener& listener) { listener.logMessage (message, isCritical); });
}

void ExpansionHandler::setEncryptionKey (const juce::String& key)
{
    {
        const std::scoped_lock guard (lock);
        encryptionKey = key;
    }

    refreshExpansions();
}

juce::String ExpansionHandler::getEncryptionKey() const
{
    const std::scoped_lock guard (lock);
    return encryptionKey;
}

void ExpansionHandler::setAllowedExpansionTypes (const juce::Array<Type>& types)
{
    {
        const std::scoped_lock guard (lock);
        allowedTypes = types;
    }

    refreshExpansions();
}

//==============================================================================
Expansion* ExpansionHandler::createNewExpansion (const juce::File& folder)
{
    const auto refuse = [this] (const juce::String& reason)
    {
        getMainController()->getPrompts().showMessage ("Invalid location", reason, Prompts::Severity::Error);
        return nullptr;
    };

    if (! isEnabled())
        return nullptr;

    if (folder.getParentDirectory() != getExpansionFolder())
        return refuse ("An expansion must be a child folder of the expansion folder");

    // A temporary expansion writes its default description, and an existing info file is left
    // alone. The object that is returned comes from the refresh, and is null if the folder didn't
    // load.
    if (! Expansion::getInfoFile (folder, Type::FileBased).existsAsFile())
        if (const auto result = Expansion (getMainController(), folder).saveInfoFile(); result.failed())
            return refuse (result.getErrorMessage());

    refreshExpansions();
    return getExpansionInFolder (folder);
}

bool ExpansionHandler::installFromArchive (const juce::File& archive, const juce::File& sampleFolder, std::function<bool()> shouldExit)
{
    if (! isEnabled())
        return false;

    const auto name = wavoc::WavocArchiver::readMetadata (archive)["Name"].toString();
    const auto* installed = getExpansionFromName (name);
    // An update goes to the folder where the expansion lies, even if that is named differently. A
    // new one gets a folder of its own name, and the check below insists on a direct child,
    // because a scan looks one level deep.
    const auto folder =
        installed != nullptr ? installed->getRootFolder() : getPathBelow (getExpansionFolder(), name).value_or (juce::File());

    if (folder == juce::File() || folder.getParentDirectory() != getExpansionFolder())
    {
        sendMessage ("Can't read metadata of package", false);
        return false;
    }

    const auto ownSamples = folder.getChildFile (FileHandlerBase::getSubDirectoryName (FileHandlerBase::Samples));
    const auto samples = sampleFolder != juce::File() ? sampleFolder : FileHandlerBase::getFolderOrRedirect (ownSamples);
    listeners.call ([&] (Listener& listener) { listener.expansionInstallStarted (folder, archive, samples); });

    if (const auto result = install (archive, folder, samples, std::move (shouldExit)); result.failed())
    {
        sendMessage (result.getErrorMessage(), false);
        return false;
    }

    // Naming the folder makes the scan replace the object even if its type is the same, since its
    // content on disk has changed.
    refresh (folder);
    auto* expansion = getExpansionInFolder (folder);

    if (const auto* packed = dynamic_cast<ScriptEncryptedExpansion*> (expansion))
        if (const auto result = packed->rebuildUserPresets(); result.failed())
            sendMessage (result.getErrorMessage(), false);

    // The expansion is null here if it was unpacked but didn't load, so listeners have to allow
    // for that.
    listeners.call ([&] (Listener& listener) { listener.expansionInstalled (expansion); });
    return true;
}

juce::Result ExpansionHandler::install (const juce::File& archive, const juce::File& folder, const juce::File& samples,
                                        std::function<bool()> shouldExit)
{
    const auto infoFile = wavoc::WavocArchiver::readHeaderFile (archive);
    const auto type = ScriptEncryptedExpansion::identify (infoFile);

    // A package without a recognised info file is accepted just for a folder that is an expansion
    // already, to which it adds samples.
    if (! type && ! findType (folder))
        return juce::Result::fail ("The package holds no expansion");

    ErrorCollector log;
    installProgress = 0.0;
    std::atomic<double> partProgress { 0.0 };
    std::pair<double, double> reported { 0.0, 0.0 };

    // The archiver looks in at its check points, after it has moved its fractions on: the listeners hear of each change there.
    const auto checkIn = [&, exitTest = std::move (shouldExit)]
    {
        if (const std::pair now { partProgress.load(), installProgress.load() }; now != reported)
        {
            reported = now;
            listeners.call ([&] (Listener& listener) { listener.expansionInstallProgress (now.first, now.second); });
        }

        return exitTest && exitTest();
    };

    if (! wavoc::WavocArchiver (&log, checkIn)
              .extractSampleData ({ .source = archive,
                                    .targetFolder = samples,
                                    .overwriteMode = wavoc::WavocArchiver::OverwriteMode::forceOverwrite,
                                    .supportFullDynamics = installFullDynamics,
                                    .partProgress = &partProgress,
                                    .totalProgress = &installProgress }))
        return juce::Result::fail (log.error);

    installProgress = 1.0;
    const auto ownSamples = folder.getChildFile (FileHandlerBase::getSubDirectoryName (FileHandlerBase::Samples));

    // An old link would still redirect the samples elsewhere, so it goes when they lie in the
    // expansion's own folder. Otherwise the link is written, so that getFolderOrRedirect leads to
    // them later.
    if (samples == ownSamples)
        FileHandlerBase::getLinkFile (ownSamples).deleteFile();
    else if (const auto result = replaceFileWithText (FileHandlerBase::getLinkFile (ownSamples), samples.getFullPathName());
             result.failed())
        return result;

    if (! type)
        return juce::Result::ok();

    // The info file comes last, so that a half-installed expansion is not found.
    const auto result = replaceFile (Expansion::getInfoFile (folder, *type), infoFile);

    if (result.wasOk())
    {
        samples.getChildFile ("header.dat").deleteFile();
        // findType tries Intermediate before Encrypted, so an info.vxi left behind by an update to
        // Encrypted would win over the new info.vxp. It is deleted after the new file is in place,
        // so a failed write leaves the old info file there.
        Expansion::getInfoFile (folder, type == Type::Encrypted ? Type::Intermediate : Type::Encrypted).deleteFile();
    }

    return result;
}
} // namespace vexa
