/*
 * Registers the Engine methods for user presets and expansions: loading, saving, stepping,
 * listing, tagging, and choosing modules whose state is stored along with a preset. Script
 * arguments are turned into files or module ids and checked here; the work itself is then passed
 * to the controller's preset or expansion handler. Names from scripts are resolved against a
 * folder and may not leave it, while absolute paths and file objects are taken as given. Failures
 * are reported as soft errors and the method returns without acting.
 */
#include "base/files/SafeFiles.h"
#include "core/controller/KillStateHandler.h"
#include "core/controller/files/ProjectHandler.h"
#include "core/processors/Chain.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "core/services/presets/UserPresetFiles.h"
#include "core/services/presets/UserPresetHandler.h"
#include "pools/expansions/ExpansionHandler.h"
#include "scripting/api/Engine.h"
#include "scripting/objects/ScriptExpansionHandler.h"
#include "scripting/objects/ScriptFile.h"
#include "scripting/objects/ScriptUserPresetHandler.h"

namespace vexa::ScriptingApi
{
namespace
{
using ScriptingObjects::ScriptFile;

juce::File getPresetFolder (Engine& engine) { return ProjectHandler::getUserPresetDirectory (engine.controller.getProjectInfo()); }

void loadUserPreset (Engine& engine, const juce::var& presetOrFile)
{
    const auto path = ScriptFile::pathFromFileArgument (presetOrFile);
    auto file = juce::File();

    if (juce::File::isAbsolutePath (path))
        file = juce::File (path);
    else if (const auto below = getPathBelow (getPresetFolder (engine), path))
        file = below->hasFileExtension (".preset") ? *below : below->withFileExtension (".preset");

    const auto state = engine.controller.getKillStateHandler().getState();

    // Loading is refused before the system is initialised and while it is suspended or shutting
    // down, whatever file was asked for.
    if (state == MainController::KillStateHandler::State::Uninitialised
        || engine.controller.getKillStateHandler().isInSuspendedOrShutdownState())
        return engine.reportSoftError ("Do not load user presets at startup.");

    // The empty file of a refused path doesn't exist either, so it ends here as well.
    if (! file.existsAsFile())
        return engine.reportSoftError ("User preset " + file.getFullPathName() + " doesn't exist");

    engine.controller.getUserPresetHandler().loadUserPresetFile (file);
}

/** A name that would leave the presets folder is refused; a file object names its file itself. */
void saveUserPreset (Engine& engine, const juce::var& nameOrFile)
{
    auto& presets = engine.controller.getUserPresetHandler();

    if (const auto* file = ScriptFile::fromVar (nameOrFile))
        return PresetHandler::saveUserPresetFile (engine.controller, file->getFile());

    const auto name = nameOrFile.toString();
    // A new preset goes next to the loaded one if that still exists on disk, otherwise into the
    // presets folder. The folder is worked out here only for the check below; savePreset gets just
    // the name.
    const auto folder =
        presets.getCurrentlyLoadedFile().existsAsFile() ? presets.getCurrentlyLoadedFile().getParentDirectory() : getPresetFolder (engine);

    // An empty name skips the check and is passed on as it is, leaving the choice to savePreset.
    if (name.isNotEmpty() && ! getPathBelow (folder, name + ".preset"))
        return engine.reportSoftError ("The preset name " + name + " leaves the presets folder");

    presets.savePreset (name);
}

// Searches subfolders too and gives names relative to the presets folder, without extension and
// with forward slashes on every platform, a form loadUserPreset accepts again.
juce::var getUserPresetList (Engine& engine)
{
    const auto folder = getPresetFolder (engine);
    juce::Array<juce::var> names;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*.preset"))
    {
        const auto relative = file.getRelativePathFrom (folder);
        // The last occurrence is cut, so "a.preset.preset" is listed as "a.preset". If the exact
        // text isn't found the name is kept whole.
        const auto cut = relative.lastIndexOf (".preset");
        names.add ((cut >= 0 ? relative.substring (0, cut) : relative).replaceCharacter ('\\', '/'));
    }

    return names;
}

// Looks for a Chain at any depth below the module, depth first, and stops at the first. The module
// itself isn't tested, only its descendants; null children are skipped.
bool hasChildChains (const Processor& module)
{
    for (int i = 0; i < module.getNumChildProcessors(); ++i)
        if (auto* child = module.getChildProcessor (i);
            child != nullptr && (dynamic_cast<Chain*> (child) != nullptr || hasChildChains (*child)))
            return true;

    return false;
}

// Takes either a module id as a string or an object with an "ID" property. Only a module that
// exists and has no chains below it is added.
void addModuleStateToUserPreset (Engine& engine, const juce::var& idOrDescription)
{
    auto& modules = engine.controller.getUserPresetHandler().getModuleStateManager();
    juce::String id;

    if (idOrDescription.isString())
    {
        id = idOrDescription.toString();

        // An empty string isn't an error: it removes all modules registered so far.
        if (id.isEmpty())
            return modules.clear();
    }
    else
    {
        // A value without that property, such as a number, gives an empty id.
        id = idOrDescription.getProperty ("ID", "").toString();

        if (id.isEmpty())
            engine.reportSoftError ("Invalid ID");
    }

    // An empty id is never searched for, so it can't match a module by accident.
    auto* module = id.isNotEmpty() ? ProcessorHelpers::findProcessorWithId (engine.controller.getMainSynthChain(), id) : nullptr;

    if (module == nullptr)
        return engine.reportSoftError ("Can't find processor " + id);

    if (hasChildChains (*module))
        return engine.reportSoftError ("Can't store modules with child modules");

    // The whole argument is passed on, not just the id, so an object's other properties reach the
    // state manager.
    modules.addModule ({ idOrDescription, *module });
}
} // namespace

void Engine::addPresetMethods()
{
    using namespace ScriptingObjects;

    addMethod<&loadUserPreset> ("loadUserPreset");
    addMethod<&saveUserPreset> ("saveUserPreset");
    // The first argument of stepUserPreset is the direction, true for next; the script's flag is
    // handed through as the second.
    addMethod ("loadNextUserPreset",
               [] (Engine& engine, bool stay) { engine.controller.getUserPresetHandler().stepUserPreset (true, stay); });
    addMethod ("loadPreviousUserPreset",
               [] (Engine& engine, bool stay) { engine.controller.getUserPresetHandler().stepUserPreset (false, stay); });
    addMethod<&getUserPresetList> ("getUserPresetList");

    addMethod ("getCurrentUserPresetName", [] (Engine& engine)
               { return engine.controller.getUserPresetHandler().getCurrentlyLoadedFile().getFileNameWithoutExtension(); });

    addMethod ("isUserPresetReadOnly", [] (const juce::var&) { return false; });

    addMethod ("setUserPresetTagList",
               [] (Engine& engine, const juce::var& tags)
               {
                   // Anything but an array is ignored and the present tags stay; an empty array
                   // sets an empty list.
                   if (const auto* list = tags.getArray())
                   {
                       juce::StringArray names;

                       for (const auto& tag : *list)
                           names.add (tag.toString());

                       engine.controller.getUserPresetHandler().getTagIndex().setTagNames (names);
                   }
               });

    addMethod<&addModuleStateToUserPreset> ("addModuleStateToUserPreset");
    addMethod ("createUserPresetHandler",
               [] (Engine& engine) { return new ScriptUserPresetHandler (engine.getScriptHost(), engine.controller); });
    addMethod ("createExpansionHandler",
               [] (Engine& engine) { return new ScriptExpansionHandler (engine.getScriptHost(), engine.controller); });

    // The handler is a temporary used only to build the list, so a script can read the expansions
    // without creating and keeping a handler itself.
    addMethod ("getExpansionList",
               [] (Engine& engine) { return ScriptExpansionHandler (engine.getScriptHost(), engine.controller).getExpansionList(); });

    // The handler's result goes back to the script, which can check it.
    addMethod ("setCurrentExpansion", [] (Engine& engine, const juce::String& name)
               { return engine.controller.getExpansionHandler().setCurrentExpansionByName (name); });
}
} // namespace vexa::ScriptingApi
