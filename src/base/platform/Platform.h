#pragma once

#include <juce_core/juce_core.h>

/** The only place that asks which system this is. */
namespace vexa::platform
{
/** Where a product keeps its settings and presets. It is not created here. */
juce::File getDataFolder (const juce::String& maker, const juce::String& product);

/** The name of the file that sends a sample folder elsewhere. */
const char* getRedirectFileName() noexcept;

const char* getLibrarySuffix() noexcept;

/** "WIN", "OSX" or "LINUX", as scripts ask for it. */
const char* getSystemName() noexcept;

/** "W", "M" or "L": the letter that begins a machine's system id. */
const char* getSystemLetter() noexcept;

/** The folder below a full expansion's exported web views that this system makes, or null where it makes none. */
const char* getWebViewExportFolder() noexcept;

/** The folder of the operating system itself, whose file identifier tells one machine from another. */
juce::File getSystemFolder();

/** Where a shared library that is installed on its own is looked for: the system folder on Windows. */
juce::File getSharedLibraryFolder();

/** The binary inside a VST3 bundle. */
juce::File getVst3Binary (const juce::File& bundle);

/** What JUCE's VST3 hosting takes for a plug-in bundle: the bundle itself, or on Windows the binary inside it. */
juce::File getVst3ModuleFile (const juce::File& bundle);

/** What a menu calls revealFile(). */
const char* getRevealText() noexcept;

/** Starts a program, found on the search path, and does not wait for it. No shell sees the arguments. */
bool startProgram (const juce::StringArray& programAndArguments);

/** Whether the system runs the file as a program, rather than opening it in another: an executable file, or on Windows
    an ".exe" or ".com". A batch file is not one, as the command interpreter would read its arguments. */
bool isProgram (const juce::File&);

/** Gives a file the right to be run, or takes it away, and tells whether it did. Windows keeps no such right: there nothing
    changes and the answer is false. */
bool setExecutable (const juce::File&, bool shouldBeExecutable);

/** Opens a web or mail address. Anything else is refused. */
bool openLink (const juce::String& address);

/** Opens a file or folder with the program that the user has chosen for it. */
bool openFile (const juce::File&);

/** Shows a file's folder in the file manager. */
bool revealFile (const juce::File&);
} // namespace vexa::platform
