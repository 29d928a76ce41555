#pragma once

#include "scripting/language/objects/ScriptingObject.h"

namespace vexa
{
class MainController;
}

namespace vexa::ScriptingApi
{
/** The script object "FileSystem": well-known folders, file objects from paths and pool references, searches, file
    choosers, a machine id and RSA texts. Every file it gives is a file object of the calling script. Thread of the
    calling script; the choosers ask on the message thread and answer on the scripting thread.
*/
class FileSystem final : public ScriptingObject, public ApiClass
{
public:
    /** Scripts use the numbers. */
    enum class Location
    {
        AudioFiles = 0,
        Expansions = 1,
        Samples = 2,
        UserPresets = 3,
        AppData = 4,
        UserHome = 5,
        Documents = 6,
        Desktop = 7,
        Downloads = 8,
        Applications = 9,
        Temp = 10
    };

    FileSystem (ScriptHost*, MainController&);

    juce::Identifier getObjectName() const override { return juce::Identifier ("FileSystem"); }

    /** The empty file for a value that names no location. The folder need not exist. */
    juce::File getFile (int location) const;

    /** "L" and nine hexadecimal digits, the same on every call on this machine. */
    static juce::String getSystemId();

    static juce::String encryptWithRSA (const juce::String& data, const juce::String& key);
    static juce::String decryptWithRSA (const juce::String& data, const juce::String& key);

    MainController& controller;

private:
    void addFolderMethods();
    void addOtherMethods();

    juce::var makeFile (const juce::File&) const;
    juce::File getStartFolder (const juce::var&) const;
    juce::var findFiles (const juce::var& folder, const juce::String& wildcard, bool recursive) const;
    juce::var fromReferenceString (const juce::String& reference, const juce::var& locationType) const;
    void browse (const juce::var& startFolder, int kind, const juce::String& wildcard, const juce::var& callback) const;
};
} // namespace vexa::ScriptingApi
