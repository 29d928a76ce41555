#include "scripting/objects/ScriptFile.h"

#include "base/platform/Platform.h"
#include "core/controller/files/FileHandlerBase.h"
#include "pools/PoolReference.h"
#include "scripting/processors/JavascriptProcessor.h"

#include <sys/stat.h>

namespace vexa::ScriptingObjects
{
namespace
{
using File = ScriptFile;

/** The words of a command line, as a program would be given them: white space parts them, and double quotes keep
    what they enclose in one word and are dropped. Every other character, a single quote or a backslash among them,
    is kept as it is. */
juce::StringArray splitParameters (const juce::String& parameters)
{
    juce::StringArray words;
    juce::String word;
    bool inWord = false, quoted = false;

    for (auto next = parameters.getCharPointer(); ! next.isEmpty();)
    {
        const auto c = next.getAndAdvance();

        if (c == '"')
        {
            quoted = ! quoted;
            inWord = true;
        }
        else if (! quoted && juce::CharacterFunctions::isWhitespace (c))
        {
            if (inWord)
                words.add (std::exchange (word, {}));

            inWord = false;
        }
        else
        {
            word << c;
            inWord = true;
        }
    }

    if (inWord)
        words.add (word);

    return words;
}

/** Both through the script's value: a file object stays alive while a method of another one holds it. */
std::optional<juce::File> otherFile (const juce::var& value)
{
    if (const auto* file = ScriptFile::fromVar (value))
        return file->getFile();

    return std::nullopt;
}
} // namespace

ScriptFile::ScriptFile (ScriptHost* owner, const juce::File& path) : ConstScriptingObject (owner), location (path)
{
    addConstant ("FullPath", (int) Format::FullPath);
    addConstant ("NoExtension", (int) Format::NoExtension);
    addConstant ("Extension", (int) Format::Extension);
    addConstant ("Filename", (int) Format::Filename);

    addPathMethods();
    addFileSystemMethods();
    addContentMethods();
    addMediaMethods();
    addZipMethods();
}

juce::String ScriptFile::pathFromFileArgument (const juce::var& value)
{
    if (value.isString())
        return value.toString();

    if (const auto* file = fromVar (value))
        return file->location.getFullPathName();

    return {};
}

ScriptFile* ScriptFile::fromVar (const juce::var& value) noexcept { return objectAs<ScriptFile> (value); }

ScriptFile* ScriptFile::makeFile (const juce::File& path) const { return new ScriptFile (getScriptHost(), path); }

MainController* ScriptFile::getMainController() const noexcept
{
    auto* processor = getScriptProcessor<JavascriptProcessor>();
    return processor != nullptr ? &processor->getScriptController() : nullptr;
}

juce::String ScriptFile::toString (int format) const
{
    switch ((Format) format)
    {
        case Format::FullPath: return location.getFullPathName();
        case Format::NoExtension: return location.getFileNameWithoutExtension();
        case Format::Extension: return location.getFileExtension();
        case Format::Filename: return location.getFileName();
    }

    return {};
}

void ScriptFile::addPathMethods()
{
    addMethod ("getParentDirectory", [] (File& f) { return f.makeFile (f.location.getParentDirectory()); });
    addMethod ("getChildFile", [] (File& f, const juce::String& name) { return f.makeFile (f.location.getChildFile (name)); });
    addMethod<&File::toString> ("toString");

    // Paths compare as the system's file names do: without regard to case on Windows and macOS, and with it where two
    // names that differ only in case are two files.
    addMethod ("isChildOf",
               [] (File& f, const juce::var& other, bool checkSubdirectories)
               {
                   const auto folder = otherFile (other);

                   if (! folder)
                       return false;

                   return checkSubdirectories ? f.location.isAChildOf (*folder) : f.location.getParentDirectory() == *folder;
               });

    addMethod ("isSameFileAs",
               [] (File& f, const juce::var& other)
               {
                   const auto path = otherFile (other);
                   return path && *path == f.location;
               });

    addMethod ("getNonExistentSibling", [] (File& f) { return f.makeFile (f.location.getNonexistentSibling (false)); });
    addMethod<&File::toReferenceString> ("toReferenceString");

    addMethod ("getRelativePathFrom",
               [] (File& f, const juce::var& other)
               {
                   const auto from = otherFile (other);
                   return from ? f.location.getRelativePathFrom (*from).replaceCharacter ('\\', '/') : juce::String();
               });

    addMethod<&File::getRedirectedFolder> ("getRedirectedFolder");
}

void ScriptFile::addFileSystemMethods()
{
    addMethod ("createDirectory",
               [] (File& f, const juce::String& name)
               {
                   const auto folder = f.location.getChildFile (name);

                   if (! folder.isDirectory())
                       folder.createDirectory();

                   return f.makeFile (folder);
               });

    addMethod ("getSize", [] (File& f) { return f.location.getSize(); });
    addMethod ("isFile", [] (File& f) { return f.location.existsAsFile(); });
    addMethod ("isDirectory", [] (File& f) { return f.location.isDirectory(); });
    addMethod ("getBytesFreeOnVolume", [] (File& f) { return f.location.getBytesFreeOnVolume(); });

    addMethod ("setExecutePermission", [] (File& f, bool executable) { return platform::setExecutable (f.location, executable); });

    addMethod<&File::startAsProcess> ("startAsProcess");

    addMethod ("deleteFileOrDirectory", [] (File& f)
               { return f.location.getFullPathName().isNotEmpty() && f.location.exists() && f.location.deleteRecursively (false); });

    // Only a file that is marked read-only refuses: a path that does not exist can be written as far as this answer goes,
    // and the mark is read as such, whoever the user is.
    addMethod ("hasWriteAccess",
               [] (File& f)
               {
                   struct stat info;
                   return ! f.location.existsAsFile() || stat (f.location.getFullPathName().toRawUTF8(), &info) != 0
                          || (info.st_mode & 0222) != 0;
               });

    addMethod<&File::rename> ("rename");

    addMethod ("move",
               [] (File& f, const juce::var& target)
               {
                   const auto path = otherFile (target);
                   return path && f.location.moveFileTo (*path);
               });

    addMethod ("copy",
               [] (File& f, const juce::var& target)
               {
                   const auto path = otherFile (target);
                   return path && f.location.copyFileTo (*path);
               });

    addMethod ("show", [] (File& f) { f.onDoubleClick(); });

    addMethod ("setReadOnly", [] (File& f, bool readOnly, bool recursively) { f.location.setReadOnly (readOnly, recursively); });
}

void ScriptFile::onDoubleClick()
{
    juce::MessageManager::callAsync ([path = location] { platform::revealFile (path); });
}

bool ScriptFile::startAsProcess (const juce::String& parameters) const
{
    if (location.getFullPathName().isEmpty() || ! location.exists())
        return false;

    // A program is started with the parameters as its arguments; anything else opens in the program chosen for it.
    // Neither goes through a shell, so nothing in the name or the parameters is run as a command.
    if (platform::isProgram (location))
    {
        auto command = splitParameters (parameters);
        command.insert (0, location.getFullPathName());
        return platform::startProgram (command);
    }

    return platform::openFile (location);
}

bool ScriptFile::rename (const juce::String& newName) const
{
    const auto target = location.getParentDirectory().getChildFile (newName).withFileExtension (location.getFileExtension());
    return location.moveFileTo (target);
}

juce::String ScriptFile::toReferenceString (const juce::String& folderType) const
{
    const auto name = folderType.endsWith ("/") ? folderType : folderType + "/";

    for (int kind = 0; kind < FileHandlerBase::numSubDirectories; ++kind)
    {
        if (FileHandlerBase::getSubDirectoryName ((FileHandlerBase::SubDirectories) kind) == name)
        {
            auto* controller = getMainController();

            if (controller == nullptr)
                return {};

            return PoolHelpers::Reference (controller, location, (FileHandlerBase::SubDirectories) kind).getReferenceString();
        }
    }

    return {};
}

juce::var ScriptFile::getRedirectedFolder() const
{
    if (location.isDirectory())
        if (const auto target = FileHandlerBase::getFolderOrRedirect (location); target != location)
            return makeFile (target);

    return const_cast<ScriptFile*> (this);
}
} // namespace vexa::ScriptingObjects
