/*
 * Lets scripts list, read, change and install expansions through two kinds of object. A reference
 * stands for one expansion and looks it up again among the loaded ones at each use, so a script
 * may keep it after the expansion has been unloaded. The handler object makes these references and
 * listens to the core expansion handler, whose events it passes on to three script functions. Each
 * function is copied under callbackLock and called after the lock is released. While an
 * installation is reported, a separate listener gathers its state and sends it through the handler
 * object.
 */
#include "scripting/objects/ScriptExpansionHandler.h"

#include "base/files/SafeFiles.h"
#include "base/values/Json.h"
#include "core/controller/MainController.h"
#include "modules/sampler/ModulatorSamplerSoundPool.h"
#include "pools/PoolCollection.h"
#include "pools/expansions/ScriptEncryptedExpansion.h"
#include "scripting/objects/ScriptFile.h"

namespace vexa::ScriptingObjects
{
namespace
{
using Reference = ScriptExpansionReference;
using Kind = FileHandlerBase::SubDirectories;

/** The files of an expansion that scripts may read and write. */
constexpr auto dataFolder = FileHandlerBase::AdditionalSourceCode;
} // namespace

// Every method asks getExpansion first. Once the expansion is gone, those that return something
// answer with undefined, -1, an empty text or false, and the others do nothing.
ScriptExpansionReference::ScriptExpansionReference (ScriptHost* owner, MainController& mainController, Expansion& target)
    : ConstScriptingObject (owner), controller (mainController), expansion (&target)
{
    addMethod ("getSampleMapList", [] (Reference& r) { return r.getFileList (FileHandlerBase::SampleMaps); });
    addMethod ("getImageList", [] (Reference& r) { return r.getFileList (FileHandlerBase::Images); });
    addMethod ("getAudioFileList", [] (Reference& r) { return r.getFileList (FileHandlerBase::AudioFiles); });
    addMethod ("getMidiFileList", [] (Reference& r) { return r.getFileList (FileHandlerBase::MidiFiles); });
    // The entries begin with the expansion's wildcard, whereas loadDataFile and writeDataFile take
    // a path relative to this folder.
    addMethod ("getDataFileList", [] (Reference& r) { return r.getFileList (dataFolder); });
    addMethod ("getUserPresetList", [] (Reference& r) { return r.getFileList (FileHandlerBase::UserPresets); });

    addMethod ("getProperties",
               [] (Reference& r)
               {
                   auto* e = r.getExpansion();
                   // Handed out as a clone, because a script could otherwise change the
                   // expansion's own property object through the one it receives.
                   return e != nullptr ? cloneValue (e->getPropertyObject()) : juce::var::undefined();
               });

    addMethod<&Reference::loadDataFile> ("loadDataFile");
    addMethod<&Reference::writeDataFile> ("writeDataFile");

    addMethod ("getRootFolder",
               [] (Reference& r)
               {
                   auto* e = r.getExpansion();
                   return e != nullptr ? juce::var (new ScriptFile (r.getScriptHost(), e->getRootFolder())) : juce::var::undefined();
               });

    addMethod ("getSampleFolder",
               [] (Reference& r)
               {
                   auto* e = r.getExpansion();
                   return e != nullptr ? juce::var (new ScriptFile (r.getScriptHost(), e->getSubDirectory (FileHandlerBase::Samples)))
                                       : juce::var::undefined();
               });

    addMethod ("getExpansionType",
               [] (Reference& r)
               {
                   auto* e = r.getExpansion();
                   return e != nullptr ? (int) e->getExpansionType() : -1;
               });

    addMethod ("getWildcardReference",
               [] (Reference& r, const juce::String& path)
               {
                   auto* e = r.getExpansion();
                   // The path is appended as it stands; whether such a file exists is not checked.
                   return e != nullptr ? e->getWildcard() + path : juce::String();
               });

    addMethod ("rebuildUserPresets",
               [] (Reference& r)
               {
                   // The cast gives null both for an expansion that is gone and for one of another
                   // class, so a single test covers the two. The type is checked as well, since an
                   // object of this class need not be of type Encrypted.
                   auto* encrypted = dynamic_cast<ScriptEncryptedExpansion*> (r.getExpansion());
                   return encrypted != nullptr && encrypted->getExpansionType() == Expansion::Type::Encrypted
                          && encrypted->rebuildUserPresets().wasOk();
               });

    addMethod ("setAllowDuplicateSamples",
               [] (Reference& r, bool allow)
               {
                   // Made here if no sampler has asked for it yet, so that a flag set in onInit is there when one does.
                   if (auto* e = r.getExpansion())
                       e->getPools().getSoundPool<ModulatorSamplerSoundPool>().setAllowDuplicateSamples (allow);
               });

    addMethod ("setSampleFolder",
               [] (Reference& r, const juce::var& folder)
               {
                   auto* e = r.getExpansion();
                   const auto* file = ScriptFile::fromVar (folder);

                   // The folder must already exist. A value that is not a file object, or a path
                   // to a plain file, returns false before any link is written.
                   if (e == nullptr || file == nullptr || ! file->getFile().isDirectory())
                       return false;

                   // The link comes first, so that it is already in place when the subdirectories
                   // are checked.
                   FileHandlerBase::createLinkFile (r.controller, e->getSubDirectory (FileHandlerBase::Samples), file->getFile());
                   e->checkSubDirectories();
                   return true;
               });

    addMethod ("unloadExpansion",
               [] (Reference& r)
               {
                   if (auto* e = r.getExpansion())
                       r.controller.getExpansionHandler().unloadExpansion (e);
               });
}

// Gives the expansion only while the core handler lists it as loaded. The stored pointer is merely
// compared with the list and is not followed, and the result is meant for immediate use: callers
// fetch it anew in each method instead of keeping it.
Expansion* ScriptExpansionReference::getExpansion() const
{
    auto* target = expansion.get();

    for (auto* loaded : controller.getExpansionHandler().getExpansions())
        if (loaded == target)
            return target;

    return nullptr;
}

juce::var ScriptExpansionReference::getFileList (Kind kind) const
{
    auto* e = getExpansion();

    // Undefined tells the script that the expansion is gone; an expansion without such files gives
    // an empty array instead.
    if (e == nullptr)
        return juce::var::undefined();

    juce::Array<juce::var> references;
    const auto folder = e->getSubDirectory (kind);

    // A file "Knobs\a.png" below the folder becomes the wildcard followed by "Knobs/a.png", so
    // that references read the same on every platform.
    for (const auto& file : e->getFilesOfSubDirectory (kind))
        references.add (e->getWildcard() + file.getRelativePathFrom (folder).replaceCharacter ('\\', '/'));

    return references;
}

juce::var ScriptExpansionReference::loadDataFile (const juce::String& relativePath) const
{
    auto* e = getExpansion();
    const auto file = e != nullptr ? getPathBelow (e->getSubDirectory (dataFolder), relativePath) : std::nullopt;

    // Three cases end here alike: the expansion is gone, the path would leave the data folder, or
    // there is no such file. The empty optional has to be tested before it is followed.
    if (! file || ! file->existsAsFile())
        return juce::var::undefined();

    return parseJson (file->loadFileAsString());
}

/** Without the expansion, or with a path that would leave its data folder, nothing is written. */
bool ScriptExpansionReference::writeDataFile (const juce::String& relativePath, const juce::var& data) const
{
    auto* e = getExpansion();
    const auto file = e != nullptr ? getPathBelow (e->getSubDirectory (dataFolder), relativePath) : std::nullopt;

    // The optional is tested first, so nothing is converted or written without a valid path.
    // Carriage returns are removed, which turns "\r\n" into "\n" and keeps the line ends the same
    // on every platform.
    return file && replaceFileWithText (*file, toJson (data).removeCharacters ("\r")).wasOk();
}

//==============================================================================
/** What the install callback is told of one installation: "Status" 0 as it starts, 1 each time the extraction moves on
    and 2 once it is installed, with "Progress" (of the current archive file), "TotalProgress" (of the whole archive),
    "SourceFile" and "TargetFolder". It stops listening as it goes.
*/
class ScriptExpansionHandler::InstallState final : private ExpansionHandler::Listener
{
public:
    InstallState (ScriptExpansionHandler& owner, const juce::File& folder, const juce::File& archive)
        : handler (owner), state (new juce::DynamicObject())
    {
        state->setProperty ("Status", 0);
        state->setProperty ("Progress", 0.0);
        state->setProperty ("TotalProgress", 0.0);
        state->setProperty ("SourceFile", archive.getFullPathName());
        state->setProperty ("TargetFolder", folder.getFullPathName());
        // Listening starts once all the properties are set, so a progress event finds a complete
        // object.
        handler.handler.addListener (this);
        // Every report carries a clone. The next event changes this same object, and a call still
        // waiting in the queue would otherwise show the later values.
        handler.reportInstall (cloneValue (state.get()));
    }

    ~InstallState() override { handler.handler.removeListener (this); }

private:
    void expansionInstallProgress (double partProgress, double totalProgress) override
    {
        state->setProperty ("Status", 1);
        state->setProperty ("Progress", partProgress);
        state->setProperty ("TotalProgress", totalProgress);
        handler.reportInstall (cloneValue (state.get()));
    }

    void expansionInstalled (Expansion*) override
    {
        // Both progress values are set to 1.0 here, so the last report shows a full bar even if
        // the extraction's final step stopped short of it. The object stays registered afterwards,
        // until another installation starts or the handler object goes.
        state->setProperty ("Status", 2);
        state->setProperty ("Progress", 1.0);
        state->setProperty ("TotalProgress", 1.0);
        handler.reportInstall (cloneValue (state.get()));
    }

    ScriptExpansionHandler& handler;
    juce::DynamicObject::Ptr state;
};

ScriptExpansionHandler::ScriptExpansionHandler (ScriptHost* owner, MainController& mainController)
    : ConstScriptingObject (owner), controller (mainController), handler (mainController.getExpansionHandler())
{
    using Self = ScriptExpansionHandler;

    // These are the numbers that getExpansionType returns and setAllowedExpansionTypes takes.
    addConstant ("FileBased", (int) Expansion::Type::FileBased);
    addConstant ("Intermediate", (int) Expansion::Type::Intermediate);
    addConstant ("Encrypted", (int) Expansion::Type::Encrypted);

    addMethod ("setErrorFunction",
               [] (Self& h, const juce::var& f)
               {
                   h.setCallback (h.errorFunction, f, "onError");
                   h.hasErrorFunction = true;
               });

    addMethod ("setErrorMessage", [] (Self& h, const juce::String& text) { h.handler.sendMessage (text, false); });
    addMethod<&Self::getExpansionList> ("getExpansionList");
    // A null result becomes undefined in makeReference, here and for the current expansion.
    addMethod ("getExpansion", [] (Self& h, const juce::String& name) { return h.makeReference (h.handler.getExpansionFromName (name)); });
    addMethod ("getCurrentExpansion", [] (Self& h) { return h.makeReference (h.handler.getCurrentExpansion()); });
    addMethod<&Self::setCurrentExpansion> ("setCurrentExpansion");

    addMethod ("setExpansionCallback",
               [] (Self& h, const juce::var& f)
               {
                   h.setCallback (h.expansionCallback, f, "onExpansionLoad");
                   h.hasExpansionCallback = true;
               });

    addMethod ("setInstallCallback", [] (Self& h, const juce::var& f) { h.setCallback (h.installCallback, f, "onExpansionInstall"); });
    addMethod ("setInstallFullDynamics", [] (Self& h, bool full) { h.handler.setInstallFullDynamics (full); });
    addMethod ("refreshExpansions", [] (Self& h) { return h.handler.refreshExpansions(); });

    addMethod ("getExpansionForInstallPackage",
               [] (Self& h, const juce::var& package)
               {
                   // The handler itself tells when a package has no metadata to read.
                   const auto* file = ScriptFile::fromVar (package);
                   return file != nullptr ? h.makeReference (h.handler.getExpansionForInstallPackage (file->getFile()))
                                          : juce::var::undefined();
               });

    addMethod ("installExpansionFromPackage",
               [] (Self& h, const juce::var& package, const juce::var& sampleFolder)
               {
                   const auto* archive = ScriptFile::fromVar (package);
                   const auto* samples = ScriptFile::fromVar (sampleFolder);
                   // The package is required, and without it nothing is installed. The sample
                   // folder is optional: anything but a file object is passed on as an empty
                   // juce::File.
                   return archive != nullptr
                          && h.handler.installFromArchive (archive->getFile(), samples != nullptr ? samples->getFile() : juce::File());
               });

    addMethod ("setAllowedExpansionTypes",
               [] (Self& h, const juce::var& types)
               {
                   juce::Array<Expansion::Type> allowed;

                   // Values outside 0 to 2 are left out before the cast to the enum, so [0, 2, 5]
                   // allows the types 0 and 2. An argument that is not an array reaches the
                   // handler as an empty list.
                   if (const auto* list = types.getArray())
                       for (const auto& type : *list)
                           if (const auto value = ApiHelpers::toSafeInt (type); juce::isPositiveAndNotGreaterThan (value, 2))
                               allowed.add ((Expansion::Type) value);

                   h.handler.setAllowedExpansionTypes (allowed);
               });

    // Registered last, when the constants and methods are in place, because events may arrive from
    // here on.
    handler.addListener (this);
}

ScriptExpansionHandler::~ScriptExpansionHandler()
{
    // Removed first, so that no further start of an installation can create a new state after the
    // reset. The reset is done here explicitly, while the members are still whole: the state's
    // destructor reaches the core handler through this object.
    handler.removeListener (this);
    installState.reset();
}

void ScriptExpansionHandler::expansionInstallStarted (const juce::File& folder, const juce::File& archive, const juce::File&)
{
    // The old state has to go before the new one is made. With the assignment alone, it would
    // still be listening while the new one registers and sends its first report.
    installState.reset();
    installState = std::make_unique<InstallState> (*this, folder, archive);
}

// Called by InstallState with a clone that nobody changes afterwards. Without an install function
// the report is dropped.
void ScriptExpansionHandler::reportInstall (const juce::var& state)
{
    // The queued call finds out whether the function still lives: a compilation may be ending its engine meanwhile.
    if (const auto callback = copyCallback (installCallback); callback.wasMadeWithFunction())
        callback.callWithOneArg (state);
}

WeakCallbackHolder ScriptExpansionHandler::copyCallback (const WeakCallbackHolder& holder) const
{
    // Called outside the lock: a call from the message thread may run at once under the script lock, which a script that
    // sets a function holds while it waits for this lock.
    const std::scoped_lock guard (callbackLock);
    // The copy is complete before the guard releases the lock, since a return value is built
    // before local objects are destroyed.
    return holder;
}

// Each call makes a new object, so two references to the same expansion are different objects to
// the script, although both lead to the same expansion.
juce::var ScriptExpansionHandler::makeReference (Expansion* expansion) const
{
    return expansion != nullptr ? juce::var (new ScriptExpansionReference (getScriptHost(), controller, *expansion))
                                : juce::var::undefined();
}

juce::var ScriptExpansionHandler::getExpansionList() const
{
    // The array is a snapshot: expansions loaded later do not appear in it, and entries for
    // unloaded ones stay but answer as gone.
    juce::Array<juce::var> references;

    for (auto* expansion : handler.getExpansions())
        references.add (makeReference (expansion));

    return references;
}

// Takes a name or a reference. A reference is first resolved to its loaded expansion and then goes
// the same way by name; one whose expansion is gone, or any other kind of value, gives false and
// leaves the current expansion as it is.
bool ScriptExpansionHandler::setCurrentExpansion (const juce::var& nameOrReference)
{
    if (nameOrReference.isString())
        return handler.setCurrentExpansionByName (nameOrReference.toString());

    if (auto* reference = objectAs<ScriptExpansionReference> (nameOrReference))
        if (auto* expansion = reference->getExpansion())
            return handler.setCurrentExpansionByName (expansion->getName());

    return false;
}

void ScriptExpansionHandler::setCallback (WeakCallbackHolder& holder, const juce::var& function, const juce::Identifier& name)
{
    // Anything that cannot be called leaves the earlier function in place, so passing undefined
    // does not remove it.
    if (! isCallableObject (function))
        return;

    // Prepared in a local holder and only assigned under the lock. This keeps the lock short, and
    // copyCallback sees either the old function or the finished new one.
    WeakCallbackHolder made (getScriptHost(), this, function, 1);
    made.holdCallableStrongly();
    made.registerCallSource (this, name);

    const std::scoped_lock guard (callbackLock);
    holder = made;
}

// A null expansion reaches the function as undefined, so the script has to expect a call without a
// reference.
void ScriptExpansionHandler::currentExpansionChanged (Expansion* expansion)
{
    // The queued call finds out whether the function still lives: this comes on the message thread, while a compilation
    // may be ending its engine on the scripting thread.
    if (const auto callback = copyCallback (expansionCallback); callback.wasMadeWithFunction())
        callback.callWithOneArg (makeReference (expansion));
}

// The script gets the text alone; whether the message was critical is not passed on.
void ScriptExpansionHandler::logMessage (const juce::String& text, bool /*isCritical*/)
{
    // As for the expansion callback, whether the function still lives is for the queued call to find out.
    if (const auto callback = copyCallback (errorFunction); callback.wasMadeWithFunction())
        callback.callWithString (text);
}
} // namespace vexa::ScriptingObjects
