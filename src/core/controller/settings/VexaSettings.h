#pragma once

#include "core/controller/ProjectInfo.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>

/** The settings that the settings windows show, and their files. */
namespace vexa::VexaSettings
{
/** A tree with a child for each category, and in that a child with a "value" for each setting. */
class Data
{
public:
    /** Reads each category from its file, and fills in the defaults. */
    explicit Data (const ProjectInfo&);

    /** "Yes" and "No" come back as booleans. */
    juce::var getSetting (const juce::Identifier&) const;

    /** Message thread. Ignores an id that no category has. */
    void setSetting (const juce::Identifier&, const juce::var& value);

    static juce::var getDefaultSetting (const juce::Identifier&);
    static juce::Array<juce::Identifier> getCategoryIds();

    juce::ValueTree getRoot() const { return root; }

private:
    juce::ValueTree findSetting (const juce::Identifier&) const;

    juce::ValueTree root { "SettingRoot" };
};

/** "MidiInput" becomes "Midi Input". */
juce::String getSettingDisplayName (const juce::Identifier&);

/** Empty for free text. */
juce::StringArray getSettingOptions (const juce::Identifier&);

/** Markdown. Empty for a setting that has no description. */
juce::String getSettingHelpText (const juce::Identifier&);
juce::StringArray getMidiChannelNames();

//==============================================================================
/** An empty file for a category that is not stored. */
juce::File getSettingsFileForId (const ProjectInfo&, const juce::Identifier& category);

/** Null if the file is missing or damaged. */
std::unique_ptr<juce::XmlElement> readSettingsFile (const juce::File&);
juce::Result writeSettingsFile (const juce::File&, const juce::XmlElement&);

/** Null for an invalid tree. */
std::unique_ptr<juce::XmlElement> settingsCategoryToXml (const juce::ValueTree& category);
juce::ValueTree settingsCategoryFromXml (const juce::XmlElement&, const juce::Identifier& category);
juce::ValueTree loadSettingsCategoryFromFile (const juce::File&, const juce::Identifier& category);

//==============================================================================
/** What to offer for a device. Without one the lists are empty. */
juce::StringArray getChannelPairs (juce::AudioIODevice*);
juce::Array<double> getSampleRates (juce::AudioIODevice*);
juce::Array<int> getBufferSizes (juce::AudioIODevice*);

/** "Out 1" and "Out 2" make "Out 1 + 2". */
juce::String getNameForChannelPair (const juce::String& first, const juce::String& second);
} // namespace vexa::VexaSettings
