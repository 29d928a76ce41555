/*
 * Gives scripts access to known folders, file searches, file dialogs, a system id and RSA on text.
 * The constructor registers the location constants and the methods; a script hands a constant back
 * as a number, which getFile() turns into a folder. Files go out to the script as ScriptFile
 * objects made by makeFile(), or as a void value where there is none. All of it answers at once
 * except browse(), which returns before the dialog opens and reports the choice through a script
 * function.
 */
#include "scripting/api/FileSystem.h"

#include "base/async/Prompts.h"
#include "base/files/Decoding.h"
#include "base/platform/Platform.h"
#include "core/controller/MainController.h"
#include "core/controller/files/FrontendHandler.h"
#include "core/controller/files/ProjectHandler.h"
#include "pools/PoolReference.h"
#include "pools/expansions/ExpansionHandler.h"
#include "scripting/language/objects/WeakCallbackHolder.h"
#include "scripting/objects/ScriptFile.h"
#include "scripting/processors/JavascriptProcessor.h"

#include <juce_cryptography/juce_cryptography.h>

namespace vexa::ScriptingApi
{
namespace
{
using ScriptingObjects::ScriptFile;
using Kind = Prompts::FileRequest::Kind;

// The names that scripts see, each with the value that getFile() switches on. A new location needs
// an entry here as well as a case there.
constexpr std::pair<const char*, FileSystem::Location> locations[] = { { "Samples", FileSystem::Location::Samples },
                                                                       { "Expansions", FileSystem::Location::Expansions },
                                                                       { "AudioFiles", FileSystem::Location::AudioFiles },
                                                                       { "UserPresets", FileSystem::Location::UserPresets },
                                                                       { "AppData", FileSystem::Location::AppData },
                                                                       { "UserHome", FileSystem::Location::UserHome },
                                                                       { "Documents", FileSystem::Location::Documents },
                                                                       { "Desktop", FileSystem::Location::Desktop },
                                                                       { "Downloads", FileSystem::Location::Downloads },
                                                                       { "Applications", FileSystem::Location::Applications },
                                                                       { "Temp", FileSystem::Location::Temp } };

/** The salt of the system id. Changing it changes every id. */
constexpr auto systemIdSalt = "vx7Qs2";

// The id is the system prefix followed by the first nine hexadecimal digits of the hash, in upper
// case. The prefix is hashed too, and the order of the joined parts, the cut and the case all
// shape the id: a change to one of them gives existing machines new ids.
juce::String makeSystemId (const juce::String& machineFact)
{
    const juce::String prefix (platform::getSystemLetter());
    const auto text = machineFact + systemIdSalt + prefix;
    return prefix + juce::MD5 (text.toUTF8()).toHexString().substring (0, 9).toUpperCase();
}

/** Nothing for a key that is not two hexadecimal numbers with a comma between. */
std::optional<juce::RSAKey> makeKey (const juce::String& key)
{
    // Checked first because the RSAKey constructor expects a comma and asserts in debug builds
    // without one.
    if (! key.containsChar (','))
        return std::nullopt;

    juce::RSAKey rsaKey (key);
    return rsaKey.isValid() ? std::optional (rsaKey) : std::nullopt;
}
} // namespace

FileSystem::FileSystem (ScriptHost* owner, MainController& mainController) : ScriptingObject (owner), controller (mainController)
{
    for (const auto& [name, location] : locations)
        addConstant (name, (int) location);

    addFolderMethods();
    addOtherMethods();
}

// The var takes a counted reference to the new object, so nobody has to delete it.
juce::var FileSystem::makeFile (const juce::File& file) const { return new ScriptFile (getScriptHost(), file); }

// The number comes from a script and may match no location; the switch then falls through to an
// empty File. The folder isn't checked for existence here, so callers that need a real one must
// test it, as the getFolder method does.
juce::File FileSystem::getFile (int location) const
{
    using Special = juce::File::SpecialLocationType;
    const auto special = [] (Special type) { return juce::File::getSpecialLocation (type); };

    switch ((Location) location)
    {
        case Location::Samples:
            // In this mode the samples belong to the current expansion, not to the project. While
            // no expansion is current there is no such folder, and the result is an empty File.
            if (FullInstrumentExpansion::isFullExpansionMode (&controller))
            {
                auto* expansion = FullInstrumentExpansion::getCurrentFullExpansion (&controller);
                return expansion != nullptr ? expansion->getSubDirectory (FileHandlerBase::Samples) : juce::File();
            }

            return controller.getFrontendHandler().getSubDirectory (FileHandlerBase::Samples);

        case Location::Expansions: return controller.getExpansionHandler().getExpansionFolder();
        case Location::AudioFiles: return controller.getFrontendHandler().getAppDataAudioFilesFolder();
        case Location::UserPresets: return ProjectHandler::getUserPresetDirectory (controller.getProjectInfo());
        case Location::AppData: return ProjectHandler::getAppDataDirectory (controller.getProjectInfo());
        case Location::UserHome: return special (Special::userHomeDirectory);
        case Location::Documents: return special (Special::userDocumentsDirectory);
        case Location::Desktop: return special (Special::userDesktopDirectory);
        // JUCE has no special location for downloads, so the folder is looked for by name in the
        // user's home.
        case Location::Downloads: return special (Special::userHomeDirectory).getChildFile ("Downloads");
        case Location::Applications: return special (Special::globalApplicationsDirectory);
        case Location::Temp: return special (Special::tempDirectory);
    }

    return {};
}

// Takes either a location constant or a ScriptFile. Anything else, such as a plain string, gives
// an empty File.
juce::File FileSystem::getStartFolder (const juce::var& value) const
{
    if (isInteger (value))
        return getFile (ApiHelpers::toSafeInt (value));

    if (const auto* file = ScriptFile::fromVar (value))
        return file->getFile();

    return {};
}

void FileSystem::addFolderMethods()
{
    addMethod ("getFolder",
               [] (FileSystem& fs, int location)
               {
                   // Only an existing directory is handed out. This also catches the empty File
                   // that getFile() returns for an unknown location.
                   const auto folder = fs.getFile (location);
                   return folder.isDirectory() ? fs.makeFile (folder) : juce::var();
               });

    addMethod<&FileSystem::findFiles> ("findFiles");
    addMethod<&FileSystem::getSystemId> ("getSystemId");
    addMethod (
        "descriptionOfSizeInBytes", [] (juce::int64 bytes) { return juce::File::descriptionOfSizeInBytes (bytes); }, Purity::Pure);

    addMethod ("browse",
               [] (FileSystem& fs, const juce::var& start, bool forSaving, const juce::String& wildcard, const juce::var& callback)
               { fs.browse (start, (int) (forSaving ? Kind::Save : Kind::Open), wildcard, callback); });

    addMethod ("browseForDirectory", [] (FileSystem& fs, const juce::var& start, const juce::var& callback)
               { fs.browse (start, (int) Kind::Folder, {}, callback); });

    // A relative path gives a void value, because juce::File is meant to be built from absolute
    // paths only.
    addMethod ("fromAbsolutePath", [] (FileSystem& fs, const juce::String& path)
               { return juce::File::isAbsolutePath (path) ? fs.makeFile (juce::File (path)) : juce::var(); });

    addMethod<&FileSystem::fromReferenceString> ("fromReferenceString");
    addMethod ("getBytesFreeOnVolume",
               [] (FileSystem& fs, const juce::var& location) { return fs.getStartFolder (location).getBytesFreeOnVolume(); });
}

void FileSystem::addOtherMethods()
{
    addMethod<&FileSystem::encryptWithRSA> ("encryptWithRSA");
    addMethod<&FileSystem::decryptWithRSA> ("decryptWithRSA");

    addMethod ("findFileSystemRoots",
               [] (FileSystem& fs)
               {
                   juce::Array<juce::File> roots;
                   juce::File::findFileSystemRoots (roots);
                   juce::Array<juce::var> files;

                   for (const auto& root : roots)
                       files.add (fs.makeFile (root));

                   return juce::var (files);
               });

    addMethod ("loadExampleAssets", [] {});
}

// Returns an array in every case, empty when the value is no ScriptFile or its file is no
// directory, so a script can loop over the result without a test.
juce::var FileSystem::findFiles (const juce::var& folder, const juce::String& wildcard, bool recursive) const
{
    juce::Array<juce::var> found;
    const auto* parent = ScriptFile::fromVar (folder);

    if (parent == nullptr || ! parent->getFile().isDirectory())
        return found;

    // Directories are listed along with files. The name test is still needed next to the
    // hidden-file flag: a .DS_Store that macOS left on a copied folder isn't marked as hidden on
    // Windows.
    for (const auto& file :
         parent->getFile().findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, recursive, wildcard))
        if (file.getFileName() != ".DS_Store")
            found.add (makeFile (file));

    return found;
}

// Two sources in a fixed order: the file identifier of the system folder, then a network address.
// The order is part of the id, since the same machine gets a different one from each source.
juce::String FileSystem::getSystemId()
{
    // An identifier of 0 means that the file system gave none.
    if (const auto fact = platform::getSystemFolder().getFileIdentifier(); fact != 0)
        return makeSystemId (juce::String (fact));

    // Returns in its first pass, so only the first address counts. With no address at all the loop
    // is skipped and the id is empty.
    for (const auto& address : juce::MACAddress::getAllAddresses())
        return makeSystemId (address.toString ("-"));

    return {};
}

// Resolves a reference text to a ScriptFile, with the location type telling which subdirectory a
// relative reference belongs to. Invalid and embedded references have no file to give and return a
// void value.
juce::var FileSystem::fromReferenceString (const juce::String& text, const juce::var& locationType) const
{
    // Stands for no subdirectory. It keeps this value when the location type is refused below, and
    // the reference is still made with it.
    auto kind = FileHandlerBase::numSubDirectories;

    if (! isInteger (locationType))
        reportSoftError ("You need to pass in a constant from FileSystem (eg. FileSystem.AudioFiles) as locationType)");
    else
    {
        // Only these three locations are accepted. The others, such as Desktop, are reported by
        // their constant's name.
        switch (const auto value = ApiHelpers::toSafeInt (locationType); (Location) value)
        {
            case Location::AudioFiles: kind = FileHandlerBase::AudioFiles; break;
            case Location::Samples: kind = FileHandlerBase::Samples; break;
            case Location::UserPresets: kind = FileHandlerBase::UserPresets; break;
            default: reportSoftError ("\"" + getConstantName (value).toString() + "\" is not a valid locationType"); break;
        }
    }

    const PoolHelpers::Reference reference (&controller, text, kind);

    switch (reference.getMode())
    {
        case PoolHelpers::Reference::Mode::Invalid:
        case PoolHelpers::Reference::Mode::EmbeddedResource: return {};

        // An "{AUDIO_FILES}" reference is in this mode too, and gives the file that it resolves to.
        case PoolHelpers::Reference::Mode::AbsolutePath:
            // With no resolved file, the text itself must serve as the path, which works only if
            // it is absolute.
            if (reference.getFile() == juce::File() && ! juce::File::isAbsolutePath (text))
                return {};

            // The resolved file goes first, so a wildcard reference leads to its target and not to
            // a file named after the text.
            return makeFile (reference.getFile() != juce::File() ? reference.getFile() : juce::File (text));

        case PoolHelpers::Reference::Mode::ExpansionPath:
        case PoolHelpers::Reference::Mode::ProjectPath: return makeFile (reference.getFile());
    }

    return {};
}

// Runs on the caller's thread and only prepares the request; the dialog opens later on the message
// thread.
void FileSystem::browse (const juce::var& startFolder, int kind, const juce::String& wildcard, const juce::var& callback) const
{
    // Made here and then copied into both lambdas, so that the function is still at hand when the
    // dialog closes, long after this call has returned.
    WeakCallbackHolder holder (getScriptHost(), nullptr, callback, 1);
    holder.setHighPriority();
    holder.holdCallableStrongly();

    Prompts::FileRequest request;
    request.kind = (Kind) kind;
    request.title = request.kind == Kind::Folder ? "Browse for directory" : request.kind == Kind::Save ? "Save file" : "Open file";
    request.wildcard = wildcard;
    // An unusable start value gives an empty File here, not an error.
    request.start = getStartFolder (startFolder);

    // The script may be gone before the message thread gets to the request, or while the dialog is
    // open. A weak reference turns null then, and it is tested at both points.
    juce::WeakReference<ScriptHost> host (getScriptHost());

    juce::MessageManager::callAsync (
        [host, request, holder]
        {
            // The cast of a null pointer is null, so the one test below covers a deleted host as
            // well as a host of another type.
            auto* processor = dynamic_cast<JavascriptProcessor*> (host.get());

            if (processor == nullptr)
                return;

            // A cancel gives nothing, and calls nothing.
            processor->getScriptController().getPrompts().chooseFile (request,
                                                                      [host, holder] (std::optional<juce::File> chosen)
                                                                      {
                                                                          // The second test of the host: the new ScriptFile
                                                                          // needs it, and time has passed while the user was
                                                                          // choosing.
                                                                          if (chosen && host != nullptr)
                                                                              holder.callWithOneArg (new ScriptFile (host.get(), *chosen));
                                                                      });
        });
}

// Treats the UTF-8 bytes of the text as one large number, applies the key to it and returns the
// result in hexadecimal. An unusable key gives "0", not an empty string.
juce::String FileSystem::encryptWithRSA (const juce::String& data, const juce::String& key)
{
    const auto rsaKey = makeKey (key);

    if (! rsaKey)
        return "0";

    juce::BigInteger value;
    juce::MemoryBlock bytes (data.toRawUTF8(), data.getNumBytesAsUTF8());
    // The first byte becomes the lowest one: "AB" is read as 0x4241. decryptWithRSA() relies on
    // the same order when it turns the number back into bytes.
    value.loadFromMemoryBlock (bytes);
    rsaKey->applyToValue (value);
    return value.toString (16);
}

// Undoes encryptWithRSA() when given the other key of the pair. An unusable key gives an empty
// string.
juce::String FileSystem::decryptWithRSA (const juce::String& data, const juce::String& key)
{
    const auto rsaKey = makeKey (key);

    if (! rsaKey)
        return {};

    juce::BigInteger value;
    value.parseString (data, 16);
    rsaKey->applyToValue (value);

    const auto bytes = value.toMemoryBlock();
    // Only as many bytes as the number needs, rounded up, so that no zero bytes trail the text.
    // For 0x4241 the highest bit is 14, and (14 + 8) / 8 gives 2. A value of zero has the highest
    // bit -1, which gives 7 / 8, so no bytes.
    const auto length = std::min ((size_t) (value.getHighestBit() + 8) / 8, bytes.getSize());
    // A key that doesn't match usually leaves bytes that are not valid UTF-8; these give an empty
    // string.
    return decodeUtf8 (bytes.getData(), length).value_or (juce::String());
}
} // namespace vexa::ScriptingApi
