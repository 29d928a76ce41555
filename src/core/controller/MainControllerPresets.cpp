/*
 * Replaces the content of the main synth chain with a preset's tree and keeps the scripts in step
 * with it. loadPresetFromValueTree() checks the tree on the caller's thread and defers the work to
 * the sample loading thread, where loadPresetInternal() resets the controller, restores the
 * modules, compiles the scripts and then applies automation and macros. Script strings wait under
 * pendingScriptLock until recompileAllScripts() hands them to the handler; loading a preset
 * discards those still waiting.
 */
#include "base/async/Prompts.h"
#include "core/controller/CustomKeyboardState.h"
#include "core/controller/LockFreeDispatcher.h"
#include "core/controller/ProcessorChangeHandler.h"
#include "core/controller/SampleManager.h"
#include "core/controller/automation/MPEData.h"
#include "core/processors/ProcessorIterator.h"
#include "core/processors/ScopedSoftBypassDisabler.h"
#include "core/processors/synths/ModulatorSynthChain.h"

namespace vexa
{
namespace
{
/** Invalid unless the preset holds a container. */
juce::ValueTree findContainer (const juce::ValueTree& preset)
{
    // A snippet without such a child yields an invalid tree, which the caller reports as a missing
    // container.
    if (preset.hasType ("extended_snippet"))
        return preset.getChildWithName ("Processor");

    return preset.hasType ("Processor") && preset["Type"].toString() == "SynthChain" ? preset : juce::ValueTree();
}

Dispatchable::Status rebuildInterface (Dispatchable* target)
{
    // The downcast holds because the chain is posted as a Processor; posting another kind of
    // Dispatchable with this function would be undefined behaviour.
    auto* chain = static_cast<Processor*> (target);
    auto& controller = *chain->getMainController();

    controller.getSampleManager().setPreloadMessage ("Building UI...");
    chain->sendRebuildMessage (true);
    controller.getSampleManager().setPreloadMessage ("Done...");
    controller.getLockFreeDispatcher().sendPresetLoadMessage (false);
    return Dispatchable::Status::OK;
}
} // namespace

void MainController::loadPresetFromValueTree (const juce::ValueTree& preset)
{
    // An invalid tree is dropped silently; only a valid one without a container brings up the
    // message below.
    if (! preset.isValid())
        return;

    const auto container = findContainer (preset);

    if (! container.isValid())
    {
        getPrompts().showMessage ("No valid container", "This preset is not a container file", Prompts::Severity::Error);
        return;
    }

    // A ValueTree is a handle to shared data, so the loading thread gets a deep copy that later
    // edits to the caller's tree cannot reach.
    const auto load = [this, copy = container.createCopy()] (Processor*)
    {
        loadPresetInternal (copy);
        return SafeFunctionCall::Status::OK;
    };

    getKillStateHandler().deferToThread (getMainSynthChain(), load, TargetThread::SampleLoadingThread);
}

void MainController::loadPresetInternal (const juce::ValueTree& container)
{
    auto& samples = getSampleManager();
    auto& automation = getMidiAutomationHandler();
    auto* chain = getMainSynthChain();

    samples.setPreloadFlag();
    samples.setPreloadMessage ("Closing...");
    resetControllerState();
    samples.setPreloadDeferred (true);

    samples.setPreloadMessage ("Building modules...");
    chain->setId (container.getProperty ("ID", "MainSynthChain"));
    setBuildingModules (true);

    {
        const ScopedSoftBypassDisabler withoutFades (this);
        chain->restoreFromValueTree (container);
    }

    // This is a second pass over the finished tree, so treeRestored() can look up processors that
    // were restored after its own.
    for (auto* processor : ProcessorIterator<> (chain))
        processor->treeRestored();

    setBuildingModules (false);

    samples.setPreloadMessage ("Compiling scripts...");
    // The data is only parked here; loadPendingData() applies it after the scripts have compiled
    // and the buffer specifications are set.
    automation.setPendingData (container.getChildWithName (automation.getPresetStateId()));
    compileAllScripts();

    if (getProcessingSampleRate() > 0.0)
    {
        samples.setPreloadMessage ("Initialising audio...");
        setBufferSpecifications (getHostSampleRate(), getHostBufferSize());
    }

    automation.loadPendingData();
    chain->loadMacrosFromValueTree (container);

    refreshSoftBypassStates();
    getUserPresetModel().initDefaultPresetManager ({});

    for (auto* processor : ProcessorIterator<> (chain))
        processor->connectToRuntimeTargets (true);

    samples.preloadEverything();
    samples.setPreloadMessage ({});
    samples.clearPreloadFlag();

    // The rebuild runs on the message thread, so this method may return before it is done, and its
    // messages appear after the preload flag was cleared.
    if (projectInfo.expansionType == ProjectInfo::ExpansionType::Full)
        getLockFreeDispatcher().postToMessageThread (static_cast<Processor*> (chain), rebuildInterface);

    // The views of the tree hear of the new one at once where they live, later from the loading thread.
    getProcessorChangeHandler().sendChangeMessage (chain, ProcessorChangeHandler::EventType::TreeRebuilt, juce::sendNotificationSync);
}

void MainController::resetControllerState()
{
    // Lives until the method returns, so it also spans the change message at the end.
    const dispatch::ScopedGlobalSuspender suspender (getRootDispatcher());

    getMidiAutomationHandler().getMPEData().clear();
    getMidiAutomationHandler().clear();

    {
        // The audio lock covers the clock alone and is released before the chain is reset.
        const LockHelpers::ScopedTypeLock lock (this, LockHelpers::Type::AudioLock);
        getInternalClock().reset();
    }

    getMainSynthChain()->reset();

    {
        // Strings queued for the old preset must not reach the handler at the next
        // recompileAllScripts().
        const juce::ScopedLock sl (pendingScriptLock);
        pendingScriptStrings.clear();
    }

    clearExternalScriptFiles();
    clearWebViews();
    getKeyboardState().resetColours();
    setCurrentScriptLookAndFeel (nullptr);
    resetBroadcaster.sendMessage (juce::sendNotificationSync);

    setBufferSpecifications (getHostSampleRate(), getHostBufferSize());
    getProcessorChangeHandler().sendChangeMessage (getMainSynthChain(), ProcessorChangeHandler::EventType::ModulesChanged);
}

void MainController::compileAllScripts()
{
    for (auto* processor : ProcessorIterator<> (getMainSynthChain()))
        if (processor->hasScript())
            processor->recompile();
}

void MainController::recompileAllScripts()
{
    // A setting may change while the instance closes.
    if (getMainSynthChain() == nullptr)
        return;

    ProcessorIterator<> processors (getMainSynthChain());
    juce::StringArray pending;
    ScriptStringHandler handler;

    {
        // Strings and handler are taken out under the lock but used after it, so other threads can
        // go on queueing. If two strings wait and the handler adds a third, this pass handles two
        // and the third stays in the member for the next one.
        const juce::ScopedLock sl (pendingScriptLock);
        pending.swapWith (pendingScriptStrings);
        handler = scriptStringHandler;
    }

    if (handler)
        for (const auto& text : pending)
            handler (text);

    for (auto* processor : processors)
        if (processor->hasScript())
            processor->reloadScript();

    getUserPresetModel().initDefaultPresetManager ({});
}

void MainController::addPendingScriptString (const juce::String& text)
{
    const juce::ScopedLock sl (pendingScriptLock);
    pendingScriptStrings.add (text);
}

juce::StringArray MainController::getPendingScriptStrings() const
{
    // The copy is complete before the lock is released, so the caller can walk it while others add
    // strings.
    const juce::ScopedLock sl (pendingScriptLock);
    return pendingScriptStrings;
}

void MainController::setScriptStringHandler (ScriptStringHandler newHandler)
{
    const juce::ScopedLock sl (pendingScriptLock);
    scriptStringHandler = std::move (newHandler);
}

void MainController::refreshSoftBypassStates()
{
    // The root arrives as an argument, so the lambda captures nothing and can run later on the
    // loading thread.
    const auto refresh = [] (Processor* root)
    {
        for (auto* synth : ProcessorIterator<ModulatorSynth> (root))
        {
            synth->updateSoftBypass();
            synth->getEffectChain().resetMasterEffects();
        }

        return SafeFunctionCall::Status::OK;
    };

    getKillStateHandler().deferToThread (getMainSynthChain(), refresh, TargetThread::SampleLoadingThread);
}

void MainController::refreshVoiceLimits()
{
    // Each synth gets its own VoiceLimit attribute back, on the calling thread rather than
    // deferred as in refreshSoftBypassStates().
    for (auto* synth : ProcessorIterator<ModulatorSynth> (getMainSynthChain()))
        synth->setVoiceLimit ((int) synth->getAttribute (ModulatorSynth::VoiceLimit));
}
} // namespace vexa
