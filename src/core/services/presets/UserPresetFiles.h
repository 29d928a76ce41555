#pragma once

#include "base/files/SafeFiles.h"

// The stored forms of user presets: the "Preset" tree, its ".preset" file, and the "UserPresets" tree of a whole folder.
namespace vexa
{
class MainController;
class Processor;

/** The first module that is a front interface, or null. */
Processor* findInterfaceScriptProcessor (const MainController&);

/** The current state; invalid if there is no interface. */
juce::ValueTree createUserPreset (MainController&);

namespace PresetHandler
{
/** Keeps the notes and tags of a file that it replaces. On the message thread it asks before it does that, and saves when
    the answer comes. A failure is shown to the user and loses nothing. With notify, the file becomes the current preset.
*/
void saveUserPresetFile (MainController&, const juce::File&, bool notify = true);
} // namespace PresetHandler

/** Invalid if the file is missing or is not XML. */
juce::ValueTree readPresetFile (const juce::File&);
[[nodiscard]] juce::Result writePresetFile (const juce::ValueTree& preset, const juce::File&);

juce::String readPresetNotes (const juce::File&);
juce::StringArray readPresetTags (const juce::File&);
[[nodiscard]] juce::Result writePresetNotes (const juce::File&, const juce::String& notes);
[[nodiscard]] juce::Result writePresetTags (const juce::File&, const juce::StringArray& tags);

/** Removes hidden files, and all that are not ".preset". */
void keepOnlyPresetFiles (juce::Array<juce::File>&);

/** Sorted by path. */
juce::Array<juce::File> findPresetFiles (const juce::File& folder, bool recursive = true);

/** The product's presets, or those of the expansion that has taken its place, and then, if asked, those of each expansion. */
juce::Array<juce::File> findAllUserPresets (MainController&, bool withExpansions = true);

/** Makes the expansion that holds the new preset current, or none if only the old preset was in one. */
void followPresetToExpansion (MainController&, const juce::File& oldPreset, const juce::File& newPreset);

/** Banks, their categories, and the presets at each of the three levels. */
juce::ValueTree collectUserPresets (const juce::File& folder);

/** Invalid if the file is no preset. */
juce::ValueTree createPresetFileNode (const juce::File&);

/** Writes all that it can. A name that would leave the folder is a failure. */
[[nodiscard]] juce::Result extractUserPresets (const juce::ValueTree& collection, const juce::File& folder);
} // namespace vexa
