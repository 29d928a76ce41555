#include "base/files/Decoding.h"
#include "core/controller/files/ProjectHandler.h"
#include "core/controller/settings/AudioProcessorDriver.h"
#include "core/processors/ProcessorIterator.h"
#include "core/processors/ScopedSoftBypassDisabler.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "core/services/presets/UserPresetHandler.h"
#include "frontend/FrontendProcessor.h"
#include "frontend/ScriptedControlAudioParameter.h"
#include "pools/expansions/ExpansionHandler.h"

namespace vexa
{
namespace
{
/** Made once, as every restore looks for each of them. */
namespace keys
{
const juce::Identifier root ("ControlData"), interfaceData ("InterfaceData"), expansion ("CurrentExpansion"),
    channels ("MidiChannelFilterData"), program ("Program"), tempo ("HostTempo"), userPreset ("UserPreset"), version ("Version");
}

constexpr double followHostTempo = -1.0, maxTempo = 1000.0;

/** The preset that a stored state says was loaded. A later save without a name writes to it, and one with a name
    beside it, so a state from elsewhere may only name a preset file in the user presets or the expansions.
*/
juce::File findStoredPreset (MainController& controller, const juce::String& path)
{
    if (! juce::File::isAbsolutePath (path))
        return {};

    const juce::File file (path);
    const auto inside = file.isAChildOf (ProjectHandler::getUserPresetDirectory (controller.getProjectInfo()))
                        || file.isAChildOf (controller.getExpansionHandler().getExpansionFolder());

    return inside && file.hasFileExtension (".preset") ? file : juce::File();
}
} // namespace

void FrontendProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    // A restore that has yet to be carried out gives the host's own bytes, with what the host set since.
    if (auto pending = restorer.getPendingState())
    {
        std::vector<ScriptedControlAudioParameter*> setSince;

        for (auto* parameter : getParameters())
            if (auto* scripted = dynamic_cast<ScriptedControlAudioParameter*> (parameter); scripted && scripted->wasSetWhileRestoring())
                setSince.push_back (scripted);

        if (setSince.empty())
        {
            destination = std::move (*pending);
            return;
        }

        const auto state = readValueTree (*pending);
        auto controls = state.getChildWithName (keys::interfaceData);

        for (auto* parameter : setSince)
            parameter->writeValueSetDuringRestore (controls);

        destination = writeValueTree (state);
        return;
    }

    const std::scoped_lock guard (stateLock);
    destination = writeValueTree (exportState());
}

void FrontendProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    // A host holds its audio while this runs, so it only reads and checks the bytes, and tells the host parameters their
    // new values: the restorer's thread does the rest, and a fixed number of samples on the state is heard. The reader
    // keeps the names of the states it has read, and two of the host's threads may restore at once, so it reads under a
    // lock of its own, which the restorer's thread never takes.
    juce::ValueTree state;
    {
        const std::scoped_lock guard (readerLock);
        state = stateReader.read (data, (size_t) sizeInBytes);
    }

    if (! state.hasType (keys::root) || ! state.getChildWithName (keys::interfaceData).isValid())
        return;

    const auto controls = state.getChildWithName (keys::interfaceData);

    for (auto* parameter : getParameters())
        if (auto* scripted = dynamic_cast<ScriptedControlAudioParameter*> (parameter))
            scripted->showRestoredValue (controls);

    restorer.post (state, juce::MemoryBlock (data, (size_t) sizeInBytes));
}

void FrontendProcessor::applyRestoredState (const juce::ValueTree& state)
{
    const std::scoped_lock guard (stateLock);
    restoreState (state);

    // As a workstation's preset change or undo does this while it plays, the effects play on: what the state changes in
    // them glides or crossfades, as it would from their controls. Only held notes end.
    controller.allNotesOff();

    // What the host set while the restore waited comes after it, and is heard with it.
    takeValuesSetDuringRestore();
}

void FrontendProcessor::takeValuesSetDuringRestore()
{
    for (auto* parameter : getParameters())
        if (auto* scripted = dynamic_cast<ScriptedControlAudioParameter*> (parameter))
            scripted->takeValueSetDuringRestore();
}

juce::ValueTree FrontendProcessor::exportState()
{
    auto& presets = controller.getUserPresetHandler();
    auto& chain = *controller.getMainSynthChain();
    const auto* expansion = controller.getExpansionHandler().getCurrentExpansion();

    juce::ValueTree state (keys::root, { { keys::expansion, expansion != nullptr ? expansion->getName() : juce::String() },
                                         { keys::channels, chain.getChannelFilter().exportData() },
                                         { keys::program, getCurrentProgram() },
                                         { keys::tempo, controller.getSettingManager().globalBPM.load() },
                                         { keys::userPreset, presets.getCurrentlyLoadedFile().getFullPathName() },
                                         { keys::version, controller.getProjectInfo().version } });

    auto controls = state.getOrCreateChildWithName (keys::interfaceData, nullptr);

    for (auto* processor : ProcessorIterator<> (&chain))
        if (processor->isFrontInterface() && ! presets.isUsingCustomDataModel())
            controls.appendChild (processor->exportScriptContent().setProperty ("Processor", processor->getId(), nullptr), nullptr);

    for (auto* manager : { "Modules", "MidiAutomation", "CustomJSON", "MPEData" })
        presets.saveStateManagers (state, manager);

    return state;
}

void FrontendProcessor::restoreState (const juce::ValueTree& stored)
{
    auto& presets = controller.getUserPresetHandler();

    const MainController::UserPresetHandler::ScopedInternalPresetLoadSetter internalLoad (presets);
    const MainController::ScopedHostEchoDisabler withoutEcho (controller);
    const ScopedSoftBypassDisabler withoutFades (&controller);

    presets.setCurrentlyLoadedFile (findStoredPreset (controller, stored[keys::userPreset].toString()));

    const auto state = presets.preprocess (stored);
    const double tempo = state[keys::tempo];

    controller.getExpansionHandler().setCurrentExpansionByName (state[keys::expansion]);
    controller.getMainSynthChain()->getChannelFilter().restoreFromData (state.getProperty (keys::channels, 1));
    controller.getSettingManager().globalBPM = tempo > 0.0 && tempo <= maxTempo ? tempo : followHostTempo;
    setCurrentProgram (state[keys::program]);

    presets.restoreInterfaces (state, state.getChildWithName (keys::interfaceData));
    presets.restoreStateManagers (state, PresetStateIds::midiAutomation);
    presets.restoreStateManagers (state, PresetStateIds::mpeData);
    presets.postPresetLoad();
}
} // namespace vexa
