#include "scripting/processors/JavascriptMidiProcessor.h"

#include "core/processors/registry/ModuleRegistry.h"
#include "core/processors/synths/ModulatorSynth.h"
#include "core/services/log/DebugLogger.h"
#include "data/VariantBuffer.h"
#include "scripting/api/Colours.h"
#include "scripting/api/Console.h"
#include "scripting/api/Engine.h"
#include "scripting/api/Message.h"
#include "scripting/api/ModuleIds.h"
#include "scripting/api/Synth.h"
#include "scripting/language/VexaJavascriptEngine.h"
#include "scripting/objects/ComplexDataReferences.h"
#include "scripting/processors/JavascriptThreadPool.h"

namespace vexa
{
void registerScriptProcessors (MainController& controller)
{
    controller.getService<JavascriptThreadPool>();
    controller.getModuleRegistry().add<JavascriptMidiProcessor> (JavascriptMidiProcessor::typeId);
}

JavascriptMidiProcessor::JavascriptMidiProcessor (MainController* owner, const juce::String& initialId)
    : ScriptBaseMidiProcessor (owner, initialId), JavascriptProcessor (static_cast<ProcessorWithScriptingContent&> (*this))
{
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
    stopTimer();
    cleanupBeforeDeletion();
    releaseContent();
}

void JavascriptMidiProcessor::registerApiClasses (VexaJavascriptEngine& engine)
{
    wantsFront = false;
    currentMidiMessage = new ScriptingApi::Message (this, *getMainController());
    synthObject = new ScriptingApi::Synth (this, getOwnerSynth());

    engine.addApiClass (new ScriptingApi::ModuleIds (getOwnerSynth()));
    engine.addNativeObject ("Content", getScriptingContent());
    engine.addApiClass (currentMidiMessage);
    engine.addApiClass (new ScriptingApi::Engine (this, *getMainController()));
    engine.addApiClass (new ScriptingApi::Console (this));
    engine.addApiClass (new ScriptingApi::Colours());
    engine.addApiClass (synthObject);
    engine.addNativeObject ("Buffer", new VariantBuffer::Factory());
}

void JavascriptMidiProcessor::addedToChain()
{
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
    if (deferred)
    {
        if (! event.isIgnored() && ! event.isArtificial() && deferredExecutioner.events.push (event))
            deferredExecutioner.triggerAsyncUpdate();

        return;
    }

    const DebugLogger::ScopedPerformanceCheck timing (this, LogLocation::ScriptMidiEventCallback);
    runScriptCallbacks (event, true);
}

void JavascriptMidiProcessor::runScriptCallbacks (VexaEvent& event, bool mayChangeEvent)
{
    if (currentMidiMessage == nullptr)
        return;

    const auto isOwnTimer = event.isTimerEvent() && ! event.isIgnored() && event.getChannel() == getTimerIndex();

    currentMidiMessage->setCurrentEvent (event, mayChangeEvent);
    synthObject->trackEvent (event);

    if (event.isNoteOn())
        runCallback (onNoteOn);
    else if (event.isNoteOff())
        runCallback (onNoteOff);
    else if (event.isController() || event.isPitchWheel() || event.isAftertouch() || event.isProgramChange())
        runCallback (onController);
    else if (isOwnTimer)
        runTimerCallback();
    else if (event.isAllNotesOff())
        if (const auto result = currentMidiMessage->callAllNotesOffCallback(); result.failed())
            setLastResult (result);

    event = currentMidiMessage->finishEvent();

    if (isOwnTimer)
        event.ignoreEvent (true);
}

void JavascriptMidiProcessor::runTimerCallback()
{
    if (! isBypassed() && ! hasFailed())
        runCallback (onTimer);
}

//==============================================================================
void JavascriptMidiProcessor::setDeferred (bool shouldBeDeferred)
{
    deferred = shouldBeDeferred;

    if (! shouldBeDeferred)
        stopTimer();
    else if (auto* synth = getOwnerSynth())
        synth->stopSynthTimer (getTimerIndex());
}

void JavascriptMidiProcessor::enqueue (std::function<void()> callback)
{
    getThreadPool().enqueueTask (JavascriptThreadPool::Task::Type::HighPriorityCallback, this,
                                 [this, job = std::move (callback)]
                                 {
                                     job();
                                     return hasFailed() ? juce::Result::fail (getLastErrorMessage()) : juce::Result::ok();
                                 });
}

void JavascriptMidiProcessor::timerCallback()
{
    enqueue ([this] { runTimerCallback(); });
}

void JavascriptMidiProcessor::DeferredExecutioner::handleAsyncUpdate()
{
    for (VexaEvent event; events.pop (event);)
        owner.enqueue ([&processor = owner, event]() mutable { processor.runScriptCallbacks (event, false); });
}

void JavascriptMidiProcessor::onSuspendStateChange (bool suspended)
{
    ScriptBaseMidiProcessor::onSuspendStateChange (suspended);
    deferredExecutioner.suspendTimer (suspended);
}
} // namespace vexa
