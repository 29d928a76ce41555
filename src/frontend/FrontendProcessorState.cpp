#include "base/files/Decoding.h"
#include "base/files/ValueTreeReader.h"
#include "core/controller/files/ProjectHandler.h"
#include "core/controller/settings/AudioProcessorDriver.h"
#include "core/processors/ProcessorIterator.h"
#include "core/processors/ScopedSoftBypassDisabler.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "core/services/presets/UserPresetHandler.h"
#include "frontend/FrontendProcessor.h"
#include "frontend/ScriptedControlAudioParameter.h"
#include "pools/expansions/ExpansionHandler.h"

#include <span>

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

/** What the host's call learns of a state from its bytes alone: whether it is a saved state, and the values that it
    gives the controls of the host parameters, by their ids, as far as it holds them. */
class SavedControls final : public ValueTreeReader::Visitor
{
public:
    /** The values go to a buffer of one slot for each id, which the caller owns, so that the host's call allocates nothing. */
    SavedControls (std::string_view interfaceProcessor, const std::vector<std::string>& ids, std::span<float> buffer)
        : interfaceId (interfaceProcessor), controlIds (ids), values (buffer)
    {
        std::ranges::fill (values, std::numeric_limits<float>::quiet_NaN());
    }

    bool isSavedState() const noexcept { return isState && hasControls; }

    /** NaN where the state holds no value for the control. */
    float getValue (size_t slot) const noexcept { return slot < values.size() ? values[slot] : std::numeric_limits<float>::quiet_NaN(); }

    void beginTree (std::string_view type, int depth) noexcept
    {
        current = depth;
        slot.reset();

        if (depth == 0)
            isState = type == "ControlData";
        else if (depth == 1)
            hasControls = hasControls || (inControls = type == "InterfaceData");
        else if (depth == 2)
            isInterface = false;
    }

    void property (std::string_view name, const ValueTreeReader::Scanned& value)
    {
        if (! inControls)
            return;

        if (current == 2 && name == "Processor")
            isInterface = value.isText && value.text == interfaceId;
        else if (current == 3 && isInterface && name == "id" && value.isText)
            slot = findSlot (value.text);
        else if (current == 3 && slot && name == "value")
            values[*slot] = value.isNumber ? (float) value.number
                          : value.isText   ? juce::String::fromUTF8 (value.text.data(), (int) value.text.size()).getFloatValue()
                                           : std::numeric_limits<float>::quiet_NaN();
    }

    void endTree (std::string_view, int depth) noexcept
    {
        current = depth - 1;
        slot.reset();

        if (depth == 1)
            inControls = false;
    }

private:
    std::optional<size_t> findSlot (std::string_view id) const noexcept
    {
        for (size_t i = 0; i < std::min (controlIds.size(), values.size()); ++i)
            if (controlIds[i] == id)
                return i;

        return {};
    }

    const std::string_view interfaceId;
    const std::vector<std::string>& controlIds;
    const std::span<float> values;
    std::optional<size_t> slot;
    int current = -1;
    bool isState = false, hasControls = false, inControls = false, isInterface = false;
};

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
        auto& [restore, bytes] = *pending;
        std::vector<ScriptedControlAudioParameter*> setSince;

        for (auto* parameter : scriptedParameters)
            if (parameter->wasSetWhileRestoring (restore))
                setSince.push_back (parameter);

        if (setSince.empty())
        {
            destination = std::move (bytes);
            return;
        }

        const auto state = readValueTree (bytes);
        auto controls = state.getChildWithName (keys::interfaceData);

        for (auto* parameter : setSince)
            parameter->writeValueSetDuringRestore (controls);

        destination = writeValueTree (state);
        return;
    }

    // What the host set while the last restore waited was handed over with it.
    const std::scoped_lock guard (stateLock);
    destination = writeValueTree (exportState());
}

void FrontendProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    // A host holds its audio while this runs, so it only checks the bytes, building nothing, and tells the host
    // parameters their new values: the restorer's thread reads and restores the state, and a fixed number of samples on
    // it is heard. A state that the reader would not read is refused here, with nothing changed.
    SavedControls saved (interfaceId, parameterControlIds, restoredValues != nullptr ? std::span (restoredValues->scanned) : std::span<float>());

    if (! ValueTreeReader::scan (data, (size_t) sizeInBytes, saved) || ! saved.isSavedState())
        return;

    // What the host set before this call is in the state it was set in; this restore comes after it.
    if (restoredValues != nullptr)
        for (size_t slot = 0; slot < restoredValues->saved.size(); ++slot)
            restoredValues->saved[slot] = saved.getValue (slot);

    restorer.post (data, (size_t) sizeInBytes);
}

void FrontendProcessor::applyRestoredState (const juce::MemoryBlock& bytes)
{
    // The reader keeps the names of the states it has read, so that one of a shape read before asks no global pool.
    const std::scoped_lock guard (stateLock);
    const auto state = stateReader.read (bytes);

    if (! state.isValid())
        return;

    restoreState (state);

    // As a workstation's preset change or undo does this while it plays, the effects play on: what the state changes in
    // them glides or crossfades, as it would from their controls. Only held notes end.
    controller.allNotesOff();
}

void FrontendProcessor::takeValuesSetDuringRestore (std::uint64_t restore)
{
    for (auto* parameter : scriptedParameters)
        parameter->takeValueSetDuringRestore (restore);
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
