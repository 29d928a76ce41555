/*
 * Turns the running state into a "Preset" tree and moves such trees to and from XML files, singly
 * or as a whole folder. Saving goes from createUserPreset through saveNow to writePresetFile;
 * notes and tags are root properties, changed by reading the file, setting one property and
 * writing it all back. collectUserPresets nests directory and file nodes into one tree, and
 * extractUserPresets walks such a tree back to disk. The current file and the state managers
 * belong to the controller's preset handler, which is told after a save.
 */
#include "core/services/presets/UserPresetFiles.h"

#include "core/controller/automation/MacroManager.h"
#include "core/controller/files/ProjectHandler.h"
#include "core/processors/ProcessorIterator.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "core/services/PresetHandler.h"
#include "core/services/presets/UserPresetHandler.h"
#include "pools/expansions/ExpansionHandler.h"

namespace vexa
{
namespace
{
const juce::Identifier notesId ("Notes"), tagsId ("Tags"), fileNameId ("FileName"), isDirectoryId ("isDirectory");

// The name is tested as well as the hidden flag, because a leading dot hides a file on macOS and
// Linux but not on Windows.
bool isPresetFile (const juce::File& file)
{
    return file.hasFileExtension (".preset") && ! file.isHidden() && ! file.getFileName().startsWithChar ('.');
}

juce::Result setPresetAttribute (const juce::File& file, const juce::Identifier& id, const juce::String& text)
{
    // An unreadable file is reported and left as it is, since there is no tree to put the property
    // in.
    auto preset = readPresetFile (file);
    return preset.isValid() ? writePresetFile (preset.setProperty (id, text, nullptr), file)
                            : juce::Result::fail ("Can't read " + file.getFullPathName());
}

void addRequiredExpansions (MainController& controller, juce::ValueTree& preset)
{
    // Each name ends with a semicolon, so required expansions A and B give "A;B;". Without any,
    // the property is left out.
    juce::String names;

    for (const auto* expansion : controller.getExpansionHandler().getExpansions())
        if (expansion->isRequired())
            names << expansion->getName() << ";";

    if (names.isNotEmpty())
        preset.setProperty ("RequiredExpansions", names, nullptr);
}

void saveNow (MainController& controller, const juce::File& file, bool notify)
{
    auto preset = createUserPreset (controller);

    // Without a front interface there is no state to store, so an existing file stays untouched.
    if (! preset.isValid())
        return;

    // Must be read before the write below replaces the file. A missing file gives an invalid tree,
    // whose properties are void, so nothing is copied.
    const auto previous = readPresetFile (file);

    for (const auto& id : { notesId, tagsId })
        if (previous[id].toString().isNotEmpty())
            preset.setProperty (id, previous[id], nullptr);

    if (const auto result = writePresetFile (preset, file); result.failed())
        return PresetHandler::showMessageWindow (controller, "The preset was not saved", result.getErrorMessage(),
                                                 PresetHandler::IconType::Error);

    auto& handler = controller.getUserPresetHandler();

    if (notify)
    {
        // Set before the save is announced, since the handler looks up the current file at the
        // moment it calls its listeners.
        handler.setCurrentlyLoadedFile (file);
        handler.sendRebuildMessage();
    }

    handler.postPresetSave();
}

// Takes the first level name for its own sub-folders and passes the rest on: with Bank and
// Category, Pads/Soft/Warm.preset becomes Bank "Pads", Category "Soft", file "Warm". Presets in
// still deeper folders are not collected.
void collectInto (juce::ValueTree& node, const juce::File& folder, std::span<const char* const> levelsBelow)
{
    // With no level names left there is no search for sub-folders, which ends the recursion and
    // keeps front() from being called on an empty span.
    auto subFolders = levelsBelow.empty() ? juce::Array<juce::File>() : folder.findChildFiles (juce::File::findDirectories, false);
    subFolders.sort();

    for (const auto& subFolder : subFolders)
    {
        juce::ValueTree child (levelsBelow.front(), { { fileNameId, subFolder.getFileName() }, { isDirectoryId, true } });
        collectInto (child, subFolder, levelsBelow.subspan (1));
        node.appendChild (child, nullptr);
    }

    // Files come after the folders of the same level. An unreadable one gives an invalid node,
    // which appendChild ignores.
    for (const auto& file : findPresetFiles (folder, false))
        node.appendChild (createPresetFileNode (file), nullptr);
}

juce::Result extractNode (const juce::ValueTree& node, const juce::File& folder)
{
    const bool isDirectory = node[isDirectoryId];
    const auto name = node[fileNameId].toString();

    if (isDirectory && name.isEmpty())
        return juce::Result::ok();

    // Puts back the extension that createPresetFileNode cut off: a file node "Warm" goes to
    // Warm.preset, a directory node "Pads" to Pads.
    const auto target = getPathBelow (folder, isDirectory ? name : name + ".preset");

    if (! target)
        return juce::Result::fail (name + " lies outside the preset folder");

    // A directory recurses through extractUserPresets, which creates it before its content; a file
    // node carries its preset as first child.
    return isDirectory ? extractUserPresets (node, *target) : writePresetFile (node.getChild (0), *target);
}
} // namespace

Processor* findInterfaceScriptProcessor (const MainController& controller)
{
    for (auto* processor : ProcessorIterator<> (controller.getMainSynthChain()))
        if (processor->isFrontInterface())
            return processor;

    return nullptr;
}

juce::ValueTree createUserPreset (MainController& controller)
{
    const auto* interface = findInterfaceScriptProcessor (controller);

    if (interface == nullptr)
        return {};

    const auto& handler = controller.getUserPresetHandler();
    juce::ValueTree preset ("Preset", { { "Version", controller.getProjectInfo().version } });
    addRequiredExpansions (controller, preset);

    // Appended before the other states, because the handler's getDefaultValue looks for the
    // controls in child 0. The "Processor" property is what restoreInterfaces matches against a
    // module's id.
    if (handler.isUsingCustomDataModel())
        handler.saveStateManagers (preset, PresetStateIds::customJson);
    else if (auto controls = interface->exportScriptContent(); controls.isValid())
        preset.appendChild (controls.setProperty ("Processor", interface->getId(), nullptr), nullptr);

    for (const auto* id : { "Modules", "MidiAutomation", "MPEData" })
        handler.saveStateManagers (preset, id);

    if (controller.getMacroManager().areMacrosEnabledOnFrontend())
        controller.getMainSynthChain()->saveMacrosToValueTree (preset);

    // Takes the managers that have no pass of their own, so a newly registered kind is stored
    // without a change here.
    handler.saveStateManagers (preset, PresetStateIds::additionalStates);
    return preset;
}

void PresetHandler::saveUserPresetFile (MainController& controller, const juce::File& file, bool notify)
{
    // A new file needs no question, and off the message thread none is asked, so there an existing
    // file is replaced at once.
    if (! file.existsAsFile() || ! juce::MessageManager::existsAndIsCurrentThread())
        return saveNow (controller, file, notify);

    showYesNoWindow (controller, "Confirm overwrite", "Do you want to overwrite the preset (Press cancel to create a new user preset?",
                     IconType::Question,
                     [alive = juce::WeakReference (&controller), file, notify] (bool yes)
                     {
                         if (yes && alive != nullptr)
                             saveNow (*alive, file, notify);
                     });
}

juce::ValueTree readPresetFile (const juce::File& file)
{
    // The root's type is not checked: any well-formed XML can give a valid tree, so a caller that
    // needs a preset must test for "Preset" itself.
    const auto xml = file.existsAsFile() ? juce::parseXML (file) : nullptr;
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

juce::Result writePresetFile (const juce::ValueTree& preset, const juce::File& file)
{
    juce::XmlElement::TextFormat format;
    // JUCE would otherwise end each line with a carriage return and a line feed.
    format.newLineChars = "\n";
    return replaceFileWithText (file, preset.toXmlString (format));
}

juce::String readPresetNotes (const juce::File& file) { return readPresetFile (file)[notesId]; }

juce::StringArray readPresetTags (const juce::File& file)
{
    // "pad;warm" gives two tags; a missing or empty property gives none.
    return juce::StringArray::fromTokens (readPresetFile (file)[tagsId].toString(), ";", "");
}

juce::Result writePresetNotes (const juce::File& file, const juce::String& notes) { return setPresetAttribute (file, notesId, notes); }

juce::Result writePresetTags (const juce::File& file, const juce::StringArray& tags)
{
    // The separator can't be part of a tag: a single tag "a;b" is read back as "a" and "b".
    return setPresetAttribute (file, tagsId, tags.joinIntoString (";"));
}

void keepOnlyPresetFiles (juce::Array<juce::File>& files)
{
    files.removeIf ([] (const juce::File& file) { return ! isPresetFile (file); });
}

juce::Array<juce::File> findPresetFiles (const juce::File& folder, bool recursive)
{
    auto files = folder.isDirectory() ? folder.findChildFiles (juce::File::findFiles, recursive, "*", juce::File::FollowSymlinks::noCycles)
                                      : juce::Array<juce::File>();
    keepOnlyPresetFiles (files);
    // The file system promises no order, and stepping through presets by index needs the same one
    // each time.
    files.sort();
    return files;
}

juce::Array<juce::File> findAllUserPresets (MainController& controller, bool withExpansions)
{
    const auto* replacement = FullInstrumentExpansion::getCurrentFullExpansion (&controller);
    auto files = findPresetFiles (replacement != nullptr ? replacement->getSubDirectory (FileHandlerBase::UserPresets)
                                                         : ProjectHandler::getUserPresetDirectory (controller.getProjectInfo()));

    if (! withExpansions)
        return files;

    // Skips the expansion whose presets already stand in for the product's, or they would be
    // listed twice. Paths are sorted within each folder's block, not across the whole list.
    for (const auto* expansion : controller.getExpansionHandler().getExpansions())
        if (expansion != replacement)
            files.addArray (findPresetFiles (expansion->getSubDirectory (FileHandlerBase::UserPresets)));

    return files;
}

void followPresetToExpansion (MainController& controller, const juce::File& oldPreset, const juce::File& newPreset)
{
    auto& handler = controller.getExpansionHandler();

    if (! handler.isEnabled())
        return;

    for (auto* expansion : handler.getExpansions())
        if (newPreset.isAChildOf (expansion->getRootFolder()))
            return handler.setCurrentExpansion (expansion);

    // If both presets lie outside the expansion folder, the current expansion stays as it is.
    if (const auto folder = handler.getExpansionFolder(); oldPreset.isAChildOf (folder) && ! newPreset.isAChildOf (folder))
        handler.setCurrentExpansion (nullptr);
}

juce::ValueTree collectUserPresets (const juce::File& folder)
{
    juce::ValueTree collection ("UserPresets");
    collectInto (collection, folder, std::array { "Bank", "Category" });
    return collection;
}

juce::ValueTree createPresetFileNode (const juce::File& file)
{
    const auto preset = isPresetFile (file) ? readPresetFile (file) : juce::ValueTree();

    if (! preset.isValid())
        return {};

    return { "PresetFile", { { fileNameId, file.getFileNameWithoutExtension() }, { isDirectoryId, false } }, { preset } };
}

juce::Result extractUserPresets (const juce::ValueTree& collection, const juce::File& folder)
{
    auto outcome = folder.createDirectory();

    // The extraction sits in the initialiser, so it runs for each node even after a failure; the
    // condition only decides whether its result is kept. The outcome is thus the first failure,
    // counting that of creating the folder.
    for (const auto& node : collection)
        if (const auto result = extractNode (node, folder); outcome.wasOk())
            outcome = result;

    return outcome;
}
} // namespace vexa
