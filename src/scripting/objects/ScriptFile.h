#pragma once

#include "scripting/content/ContentSeams.h"
#include "scripting/language/objects/ScriptingObject.h"

namespace vexa
{
class MainController;
}

namespace vexa::ScriptingObjects
{
/** A script's handle on one path. It stands for the path, not for an open file: the path may not exist, and it stays
    the same when the file is renamed, moved or deleted. Used on the thread of the script that calls it.

    The methods are bound by subject: paths and the file system (ScriptFilePaths.cpp), contents (ScriptFileContent.cpp)
    and zip archives (ScriptFileZip.cpp).
*/
class ScriptFile final : public ConstScriptingObject, public ObjectWithFile
{
public:
    class PartUpdater;

    /** The forms of toString(). Scripts use the numbers. */
    enum class Format
    {
        FullPath = 0,
        NoExtension = 1,
        Extension = 2,
        Filename = 3
    };

    ScriptFile (ScriptHost*, const juce::File&);

    juce::Identifier getObjectName() const override { return "File"; }
    juce::String describeValue() const override { return location.getFullPathName(); }

    /** Shows the file in its folder, as `show` does. */
    void onDoubleClick() override;

    /** The one reading of a file argument: a text is the path itself, a file object gives its full path, and anything
        else the empty path. The caller decides what a path that is not absolute means.
    */
    static juce::String pathFromFileArgument (const juce::var&);

    /** Null unless the value is a file object. */
    static ScriptFile* fromVar (const juce::var&) noexcept;

    /** A new object for another path, for the same script. */
    ScriptFile* makeFile (const juce::File&) const;

    /** What the interface's components read of a file object, such as a screenshot's folder or a web view's index. */
    juce::File getFile() const override { return location; }

    /** What toString() gives: "" for a form that is not listed. */
    juce::String toString (int format) const;

    /** Null once the script's processor has gone. */
    MainController* getMainController() const noexcept;

private:
    void addPathMethods();
    void addFileSystemMethods();
    void addContentMethods();
    void addMediaMethods();
    void addZipMethods();

    bool startAsProcess (const juce::String& parameters) const;
    bool rename (const juce::String& newName) const;
    juce::String toReferenceString (const juce::String& folderType) const;
    juce::var getRedirectedFolder() const;

    /** Text goes out as UTF-8 with "\n" line ends, and replaces the old file only once it is whole. */
    bool writeText (const juce::String&) const;
    bool writeEncryptedObject (const juce::var& data, const juce::String& key) const;
    juce::var loadEncryptedObject (const juce::String& key) const;
    bool writeAsXmlFile (const juce::var& data, const juce::String& tagName) const;
    juce::var loadFromXmlFile() const;
    juce::String getHash() const;

    bool writeAudioFile (const juce::var& channels, double sampleRate, int bitDepth) const;
    juce::var loadAsAudioFile() const;
    juce::var loadAudioMetadata() const;
    juce::var loadMidiMetadata() const;
    juce::var loadAsMidiFile (int trackIndex) const;
    bool writeMidiFile (const juce::var& events, const juce::var& metadata) const;

    void extractZipFile (const juce::var& targetDirectory, bool overwriteFiles, const juce::var& callback);

    const juce::File location;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptFile)
};
} // namespace vexa::ScriptingObjects
