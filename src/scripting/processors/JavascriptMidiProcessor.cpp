/*
 * Runs a script's callbacks for MIDI events and timers, either directly where the event arrives or
 * deferred on the script thread. In direct mode processVexaEvent calls runScriptCallbacks, which
 * lends the event to the message object, picks a callback by the event's type and writes the
 * result back. In deferred mode a lock-free queue takes the events, and handleAsyncUpdate turns
 * them into tasks that each hold a copy, so the chain does not see what a script does to them. The
 * script must have been compiled once before any event callback runs. The scripted module types
 * are also registered here.
 */
#include "scripting/processors/JavascriptMidiProcessor.h"

#include "core/processors/registry/ModuleRegistry.h"
#include "core/processors/synths/ModulatorSynth.h"
#include "core/services/log/DebugLogger.h"
#include "data/VariantBuffer.h"
#include "nodes/graph/modules/DspFactory.h"
#include "scripting/api/Colours.h"
#include "scripting/api/Console.h"
#include "scripting/api/Date.h"
#include "scripting/api/Engine.h"
#include "scripting/api/FileSystem.h"
#include "scripting/api/Message.h"
#include "modules/sampler/ModulatorSampler.h"
#include "scripting/api/Sampler.h"
#include "scripting/api/ModuleIds.h"
#include "scripting/api/Server.h"
#include "scripting/api/Settings.h"
#include "scripting/api/Threads.h"
#include "scripting/content/ScriptComponentEditBroadcaster.h"
#include "scripting/api/Synth.h"
#include "scripting/language/VexaJavascriptEngine.h"
#include "scripting/objects/ComplexDataReferences.h"
#include "scripting/processors/HardcodedScriptProcessor.h"
#include "scripting/processors/JavascriptEnvelopeModulator.h"
#include "scripting/processors/JavascriptMasterEffect.h"
#include "scripting/processors/JavascriptPolyphonicEffect.h"
#include "scripting/processors/JavascriptSynthesiser.h"
#include "scripting/processors/JavascriptThreadPool.h"
#include "scripting/processors/JavascriptTimeVariantModulator.h"
#include "scripting/processors/JavascriptVoiceStartModulator.h"

namespace vexa
{
void registerScriptProcessors (MainController& controller)
{
    // The returned services are not used: asking for them is what creates them, and both then
    // exist before the first scripted type can be built.
    controller.getService<JavascriptThreadPool>();
    controller.getService<ScriptComponentEditBroadcaster>();
    controller.getModuleRegistry().add<JavascriptMidiProcessor> (JavascriptMidiProcessor::typeId);
    controller.getModuleRegistry().add<JavascriptVoiceStartModulator> (JavascriptVoiceStartModulator::typeId);
    controller.getModuleRegistry().add<JavascriptTimeVariantModulator> (JavascriptTimeVariantModulator::typeId);
    controller.getModuleRegistry().add<JavascriptEnvelopeModulator> (JavascriptEnvelopeModulator::typeId);
    controller.getModuleRegistry().add<JavascriptMasterEffect> (JavascriptMasterEffect::typeId);
    controller.getModuleRegistry().add<JavascriptPolyphonicEffect> (JavascriptPolyphonicEffect::typeId);
    controller.getModuleRegistry().add<JavascriptSynthesiser> (JavascriptSynthesiser::typeId);
    registerHardcodedScriptProcessors (controller);
}

JavascriptMidiProcessor::JavascriptMidiProcessor (MainController* owner, const juce::String& initialId)
    : ScriptBaseMidiProcessor (owner, initialId), JavascriptProcessor (static_cast<ProcessorWithScriptingContent&> (*this))
{
    // The order must match the Callback enum, whose values serve as callback indexes: onNoteOn is
    // 1, and onControl, added last, is 5.
    for (auto* callback : { "onInit", "onNoteOn", "onNoteOff", "onController", "onTimer" })
        addSnippet (callback);

    addSnippet ("onControl", "number value");
    createContent (this, getContentPropertiesForDevice());

    addEditorStates ({ "contentShown", "onInitOpen", "onNoteOnOpen", "onNoteOffOpen", "onControllerOpen", "onTimerOpen", "onControlOpen",
                       "externalPopupShown" });

    setEditorState ("contentShown", true);
    setEditorState ("onInitOpen", true);
}

JavascriptMidiProcessor::~JavascriptMidiProcessor()
{
    // The timer stops first, since a tick during the teardown below would enqueue a callback for
    // an object that is going away.
    stopTimer();
    cleanupBeforeDeletion();
    releaseContent();
}

void JavascriptMidiProcessor::registerApiClasses (VexaJavascriptEngine& engine)
{
    // Each compilation starts with the wish withdrawn, and the script has to ask again through
    // addToFront. The front flag is left alone here; postCompileHook updates it, so a failed
    // compilation keeps the interface in place.
    wantsFront = false;
    // Both objects are made anew for each compilation and kept as members, because
    // runScriptCallbacks hands them every event. The synth object gets the message object so that
    // both work on the same event.
    currentMidiMessage = new ScriptingApi::Message (this, *getMainController());
    synthObject = new ScriptingApi::Synth (this, getOwnerSynth());
    synthObject->setMessage (currentMidiMessage.get());

    engine.addApiClass (new ScriptingApi::ModuleIds (getOwnerSynth()));
    engine.addNativeObject ("Content", getScriptingContent());
    engine.addApiClass (currentMidiMessage);
    engine.addApiClass (new ScriptingApi::Engine (this, *getMainController()));
    engine.addApiClass (new ScriptingApi::Settings (this, *getMainController()));
    engine.addApiClass (new ScriptingApi::FileSystem (this, *getMainController()));
    engine.addApiClass (new ScriptingApi::Threads (this, *getMainController()));
    engine.addApiClass (new ScriptingApi::Date (this));
    engine.addApiClass (new ScriptingApi::Server (this, *getMainController()));
    engine.addApiClass (new ScriptingApi::Console (this));
    engine.addApiClass (new ScriptingApi::Colours());
    engine.addApiClass (synthObject);
    // The cast gives null when the owner is not a sampler, so the Sampler class is registered
    // either way.
    engine.addApiClass (new ScriptingApi::Sampler (this, dynamic_cast<ModulatorSampler*> (getOwnerSynth())));
    engine.addApiClass (new DspFactory::LibraryLoader (this));
    getMainController()->getService<DspLibraryKeepAlive>();
    engine.addNativeObject ("Buffer", new VariantBuffer::Factory());
}

void JavascriptMidiProcessor::addedToChain()
{
    // A processor added on its own compiles at once; while modules are being built as a group,
    // this step is left out.
    if (! getMainController()->isBuildingModules())
        compileScript();
}

juce::var JavascriptMidiProcessor::createDataReference (DataType type, int index)
{
    return ScriptingObjects::createComplexDataReference (this, type, index);
}

juce::ValueTree JavascriptMidiProcessor::exportAsValueTree() const
{
    auto state = ScriptBaseMidiProcessor::exportAsValueTree();
    saveScript (state);
    return state;
}

void JavascriptMidiProcessor::restoreFromValueTree (const juce::ValueTree& state)
{
    restoreScript (state);
    ScriptBaseMidiProcessor::restoreFromValueTree (state);
}

//==============================================================================
void JavascriptMidiProcessor::processVexaEvent (VexaEvent& event)
{
    // Ignored and artificial events are not queued. If the queue refuses an event, the script
    // misses it and no update is triggered. In each case the event goes on down the chain
    // unchanged.
    if (deferred)
    {
        if (! event.isIgnored() && ! event.isArtificial() && deferredExecutioner.events.push (event))
            deferredExecutioner.triggerAsyncUpdate();

        return;
    }

    const DebugLogger::ScopedPerformanceCheck timing (this, LogLocation::ScriptMidiEventCallback);
    runScriptCallbacks (event, true);
}

juce::Result JavascriptMidiProcessor::runScriptCallbacks (VexaEvent& event, bool mayChangeEvent)
{
    auto result = juce::Result::ok();

    // The message and synth objects are both set in registerApiClasses, so this one test covers
    // both. Before the first compilation an event passes untouched.
    if (currentMidiMessage == nullptr)
        return result;

    // Worked out before the callback, because the script may change or ignore the event. The
    // channel of a timer event carries the timer slot: with timer index 2, an event on channel 1
    // belongs to another processor.
    const auto isOwnTimer = event.isTimerEvent() && ! event.isIgnored() && event.getChannel() == getTimerIndex();

    currentMidiMessage->setCurrentEvent (event, mayChangeEvent);
    synthObject->trackEvent (event);

    // At most one callback runs, and another processor's timer event matches no branch.
    // All-notes-off goes through the message object instead of runCallback, so its failure is
    // reported here.
    if (event.isNoteOn())
        result = runCallback (onNoteOn);
    else if (event.isNoteOff())
        result = runCallback (onNoteOff);
    else if (event.isController() || event.isPitchWheel() || event.isAftertouch() || event.isProgramChange())
        result = runCallback (onController);
    else if (isOwnTimer)
        result = runTimerCallback();
    else if (event.isAllNotesOff())
        reportFailure (result = currentMidiMessage->callAllNotesOffCallback());

    // Takes over what the script did to the event. For a deferred callback this writes to the
    // task's own copy, which ends with the task.
    event = currentMidiMessage->finishEvent();
    synthObject->eventFinished();

    // An own timer event is used up here, while those of other processors stay valid for them.
    // This has to follow the assignment above, which would overwrite the mark.
    if (isOwnTimer)
        event.ignoreEvent (true);

    return result;
}

juce::Result JavascriptMidiProcessor::runTimerCallback()
{
    // Timer events and the deferred timer both end up here. A bypassed or failed script yields ok,
    // so a skipped tick does not count as a new failure.
    return ! isBypassed() && ! hasFailed() ? runCallback (onTimer) : juce::Result::ok();
}

//==============================================================================
void JavascriptMidiProcessor::setDeferred (bool shouldBeDeferred)
{
    deferred = shouldBeDeferred;

    // Each mode has its own timer source: this object's timer when deferred, a slot of the synth
    // otherwise. A switch stops the source of the mode being left and starts none, so a running
    // timer does not carry over.
    if (! shouldBeDeferred)
        stopTimer();
    else
    {
        // The slot must be stopped while its index is still known; after the reset to -1 there is
        // nothing left to identify it.
        if (auto* synth = getOwnerSynth())
            synth->stopSynthTimer (getTimerIndex());

        // The free slot may go to another processor meanwhile.
        setTimerIndex (-1);
    }
}

void JavascriptMidiProcessor::enqueue (std::function<juce::Result()> callback)
{
    // The callback has kept its outcome already; the pool only learns whether it failed.
    getThreadPool().enqueueTask (JavascriptThreadPool::Task::Type::HighPriorityCallback, this, std::move (callback));
}

void JavascriptMidiProcessor::timerCallback()
{
    // On the script thread under its lock, as every callback: run here, on the message thread, it would take neither.
    enqueue ([this] { return runTimerCallback(); });
}

void JavascriptMidiProcessor::DeferredExecutioner::handleAsyncUpdate()
{
    // One update may stand for several pushes, so the queue is emptied completely. The event is
    // captured by value because the next pop overwrites the loop variable, and the lambda is
    // mutable because runScriptCallbacks takes a non-const reference. Three waiting notes become
    // three tasks, enqueued in order of arrival.
    for (VexaEvent event; events.pop (event);)
        owner.enqueue ([&processor = owner, event]() mutable { return processor.runScriptCallbacks (event, false); });
}

void JavascriptMidiProcessor::onSuspendStateChange (bool suspended)
{
    ScriptBaseMidiProcessor::onSuspendStateChange (suspended);
    // The updater is a separate object with its own timer, so the suspension has to be passed on
    // to it.
    deferredExecutioner.suspendTimer (suspended);
}
} // namespace vexa
