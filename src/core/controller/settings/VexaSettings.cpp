/*
 * Holds the settings in a value tree and supplies what a settings window needs to show them. The
 * constructor loads each category by way of readSettingsFile() and settingsCategoryFromXml(), then
 * adds from the table below whatever the file lacked. That table also feeds the defaults, the
 * options and the help texts, so a setting is described in one place. The functions at the end
 * turn what an audio device reports into short lists to choose from.
 */
#include "core/controller/settings/VexaSettings.h"

#include "base/files/Decoding.h"
#include "base/files/SafeFiles.h"
#include "core/controller/files/ProjectHandler.h"

namespace vexa::VexaSettings
{
namespace
{
struct Setting
{
    // The default's text also fixes the kind of setting: digits alone make it a number, "Yes" or
    // "No" a switch, and anything else text.
    const char *category, *id, *defaultValue, *description;
};

// A category named here must be one of getCategoryIds(), since the constructor looks it up in the
// tree it has built from those. An id must be unique across all categories, because findSetting()
// searches them without being told which one is meant.
constexpr Setting settings[] = {
    { "OtherSettings", "GlobalSamplePath", "", "A folder in which samples are shared between projects." },
    { "OtherSettings", "GlobalScriptPath", "", "The folder that {GLOBAL_SCRIPT_FOLDER} stands for when a script includes a file." },
    { "OtherSettings", "EnableAutosave", "No", "Runs the auto-save timer." },
    { "OtherSettings", "AutosaveInterval", "5", "The minutes between two auto-saves, from 1 to 30." },
    { "OtherSettings", "AudioThreadGuardEnabled", "Yes", "Watches for operations that must not happen on the audio thread." },
    { "OtherSettings", "EnableCallstack", "No", "Adds the call stack to a script's error messages. This slows scripts down." },
    { "OtherSettings", "EnableOptimizations", "No", "Optimises scripts as they are compiled. Changing this recompiles them." },
    { "OtherSettings", "CompileTimeout", "5", "The seconds after which a script that is still compiling is stopped; at least 2." },
    { "OtherSettings", "CodeFontSize", "17", "The font size of the code editors." },
    { "AudioSettings", "Driver", "", "The audio system to use." },
    { "AudioSettings", "Device", "", "The audio interface to play through." },
    { "AudioSettings", "Output", "", "The pair of output channels." },
    { "AudioSettings", "Samplerate", "44100", "The sample rate in Hz." },
    { "AudioSettings", "BufferSize", "512", "The samples in a block. Fewer mean less latency and more load." },
    { "MidiSettings", "MidiInput", "", "The MIDI inputs to listen to." },
    { "MidiSettings", "MidiChannels", "All channels", "The MIDI channels to listen to." },
};

const Setting* describe (const juce::Identifier& id)
{
    const auto* found = std::find_if (std::begin (settings), std::end (settings), [&] (const Setting& s) { return id.toString() == s.id; });
    return found != std::end (settings) ? found : nullptr;
}

bool isYesOrNo (const juce::String& text) { return text == "Yes" || text == "No"; }
// These two categories share one file, and that file may hold a device state instead of a settings
// tree.
bool isDeviceCategory (const juce::Identifier& id) { return id.toString() == "AudioSettings" || id.toString() == "MidiSettings"; }
} // namespace

Data::Data (const ProjectInfo& project)
{
    for (const auto& id : getCategoryIds())
    {
        const auto stored = loadSettingsCategoryFromFile (getSettingsFileForId (project, id), id);
        // The type is checked because the audio and MIDI categories read the same file, whose root
        // can match only one of them. The other starts as an empty tree and gets its defaults
        // below.
        root.appendChild (stored.hasType (id) ? stored : juce::ValueTree (id), nullptr);
    }

    // Only absent settings are added, so a stored value wins over its default.
    for (const auto& setting : settings)
        if (auto category = root.getChildWithName (setting.category); ! category.getChildWithName (setting.id).isValid())
            category.appendChild ({ setting.id, { { "value", getDefaultSetting (setting.id) } } }, nullptr);
}

juce::Array<juce::Identifier> Data::getCategoryIds() { return { "OtherSettings", "AudioSettings", "MidiSettings" }; }

juce::var Data::getDefaultSetting (const juce::Identifier& id)
{
    const auto* setting = describe (id);

    if (setting == nullptr)
        return {};

    const juce::String text (setting->defaultValue);
    // "512" becomes the number 512. The test for empty text is needed because containsOnly() is
    // true for an empty string, which would otherwise turn into 0.
    return text.isNotEmpty() && text.containsOnly ("0123456789") ? juce::var (text.getIntValue()) : juce::var (text);
}

juce::ValueTree Data::findSetting (const juce::Identifier& id) const
{
    for (const auto& category : root)
        if (const auto setting = category.getChildWithName (id); setting.isValid())
            return setting;

    return {};
}

juce::var Data::getSetting (const juce::Identifier& id) const
{
    const auto setting = findSetting (id);
    // An id that is neither in the tree nor in the table gives a void value. A number that came
    // from a file is still text here, as XML attributes are, while a default is an int, so callers
    // should convert the result and not compare its type.
    const auto value = setting.isValid() ? setting["value"] : getDefaultSetting (id);
    return isYesOrNo (value.toString()) ? juce::var (value.toString() == "Yes") : value;
}

void Data::setSetting (const juce::Identifier& id, const juce::var& value)
{
    // A ValueTree is a handle to shared data, so changing this local one changes the tree under
    // the root.
    if (auto setting = findSetting (id); setting.isValid())
        setting.setProperty ("value", value, nullptr);
}

//==============================================================================
juce::String getSettingDisplayName (const juce::Identifier& id)
{
    juce::String name;
    auto followsUpperCase = true;

    for (const auto c : id.toString())
    {
        const auto isUpperCase = juce::CharacterFunctions::isUpperCase (c);

        // A space goes only before a capital that follows a character that is not one:
        // "CodeFontSize" becomes "Code Font Size", while a run of capitals stays together. The
        // flag starts as true to keep a space from the front. The exchange stands first in the
        // condition so that it runs for every character.
        if (! std::exchange (followsUpperCase, isUpperCase) && isUpperCase)
            name += ' ';

        name += c;
    }

    return name;
}

juce::StringArray getSettingOptions (const juce::Identifier& id)
{
    if (id.toString() == "MidiChannels")
        return getMidiChannelNames();

    // The default decides, not the current value, so a switch keeps its two options whatever has
    // been stored for it.
    return isYesOrNo (Data::getDefaultSetting (id).toString()) ? juce::StringArray { "Yes", "No" } : juce::StringArray();
}

juce::String getSettingHelpText (const juce::Identifier& id)
{
    const auto* setting = describe (id);
    return setting != nullptr ? "### " + getSettingDisplayName (id) + "\n" + setting->description + "\n" : juce::String();
}

juce::StringArray getMidiChannelNames()
{
    // "All channels" takes index 0, so that index n is channel n. The text must stay equal to the
    // default of "MidiChannels" in the table.
    juce::StringArray names { "All channels" };

    for (int channel = 1; channel <= 16; ++channel)
        names.add ("Channel " + juce::String (channel));

    return names;
}

//==============================================================================
juce::File getSettingsFileForId (const ProjectInfo& project, const juce::Identifier& category)
{
    if (isDeviceCategory (category))
        return ProjectHandler::getAppDataDirectory (project).getChildFile ("DeviceSettings.xml");

    if (category.toString() == "GeneralSettings")
        return ProjectHandler::getAppDataDirectory (project).getChildFile ("GeneralSettings.xml");

    return {};
}

std::unique_ptr<juce::XmlElement> readSettingsFile (const juce::File& file)
{
    constexpr juce::int64 maxFileSize = 64 * 1024; // bounds how deep the XML parser can be made to recurse
    constexpr juce::juce_wchar byteOrderMark = 0xfeff;
    juce::MemoryBlock content;

    // The size is tested first, so that a file over the limit is not loaded at all.
    if (file.getSize() > maxFileSize || ! file.loadFileAsData (content))
        return nullptr;

    const auto text = decodeUtf8 (content.getData(), content.getSize());
    // After decoding, a byte order mark is a single character, so skipping one is enough. Text
    // that can't be decoded or parsed gives null, just as a missing file does.
    return text ? juce::parseXML (text->substring (text->startsWithChar (byteOrderMark) ? 1 : 0)) : nullptr;
}

juce::Result writeSettingsFile (const juce::File& file, const juce::XmlElement& xml) { return replaceFileWithText (file, xml.toString()); }

std::unique_ptr<juce::XmlElement> settingsCategoryToXml (const juce::ValueTree& category)
{
    // Trees share their data, so removing a child without this copy would remove it from the
    // caller's settings too.
    auto copy = category.createCopy();

    if (copy.hasType ("ProjectSettings"))
        copy.removeChild (copy.getChildWithName ("RedirectSampleFolder"), nullptr);

    return copy.createXml();
}

juce::ValueTree settingsCategoryFromXml (const juce::XmlElement& xml, const juce::Identifier& category)
{
    // DEVICESETUP is the root tag of the state that JUCE's AudioDeviceManager writes. It holds no
    // settings of this kind, so the category comes back empty but valid.
    if (xml.hasTagName ("DEVICESETUP") && isDeviceCategory (category))
        return juce::ValueTree (category);

    return juce::ValueTree::fromXml (xml);
}

juce::ValueTree loadSettingsCategoryFromFile (const juce::File& file, const juce::Identifier& category)
{
    const auto xml = readSettingsFile (file);
    return xml != nullptr ? settingsCategoryFromXml (*xml, category) : juce::ValueTree();
}

//==============================================================================
juce::String getNameForChannelPair (const juce::String& first, const juce::String& second)
{
    // Counts characters, not words: the length of the common beginning up to and including its
    // last space. For "Out 11" and "Out 12" it is 4, which gives "Out 11 + 12". Cutting where the
    // names first differ would leave "Out 11 + 2". Names with nothing in common are kept whole, as
    // in "Left + Right".
    int sharedWords = 0;

    for (int i = 0; i < std::min (first.length(), second.length()); ++i)
    {
        if (juce::CharacterFunctions::toLowerCase (first[i]) != juce::CharacterFunctions::toLowerCase (second[i]))
            break;

        if (juce::CharacterFunctions::isWhitespace (first[i]))
            sharedWords = i + 1;
    }

    return first.trim() + " + " + second.substring (sharedWords).trim();
}

juce::StringArray getChannelPairs (juce::AudioIODevice* device)
{
    const auto names = device != nullptr ? device->getOutputChannelNames() : juce::StringArray();
    juce::StringArray pairs;

    // Entry n stands for channels 2n and 2n + 1, counted from 0. With an odd number of channels
    // the last entry is a single one: three names give two entries.
    for (int i = 0; i < names.size(); i += 2)
        pairs.add (i + 1 < names.size() ? getNameForChannelPair (names[i], names[i + 1]) : names[i].trim());

    return pairs;
}

juce::Array<double> getSampleRates (juce::AudioIODevice* device)
{
    if (device == nullptr)
        return {};

    juce::Array<double> rates { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
    rates.removeValuesNotIn (device->getAvailableSampleRates());
    return rates;
}

juce::Array<int> getBufferSizes (juce::AudioIODevice* device)
{
    if (device == nullptr)
        return {};

    auto sizes = device->getAvailableBufferSizes();
    juce::Array<int> usual { 64, 128, 256, 512, 1024 };
    usual.removeValuesNotIn (sizes);

    // A long list is cut down to the usual sizes, but only if at least three of them are
    // available. A device with the eight sizes 64, 96, 128, 160, 192, 224, 256 and 288 is left
    // with 64, 128 and 256.
    if (sizes.size() > 7 && usual.size() > 2)
        sizes = usual;

    // These come after the cut so that the size in use and the default can be chosen even if they
    // are unusual, such as 480. They are appended at the end, hence the sorting.
    sizes.addIfNotAlreadyThere (device->getCurrentBufferSizeSamples());
    sizes.addIfNotAlreadyThere (device->getDefaultBufferSize());
    sizes.sort();
    return sizes;
}
} // namespace vexa::VexaSettings
