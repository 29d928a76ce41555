/*
 * Registers the names under which scripts reach a broadcaster, and the two engine calls that
 * create a broadcaster or a modulation matrix. Many names are bound straight to a member function;
 * the others go through small lambdas that fix an argument, store a flag or read the bypass state.
 */
#include "scripting/api/Engine.h"
#include "scripting/broadcaster/ScriptBroadcaster.h"
#include "scripting/broadcaster/ScriptModulationMatrix.h"

namespace vexa::ScriptingObjects
{
// Scripts find the methods by these strings, so changing one breaks the scripts that use it, while
// the member behind it can be renamed freely.
void ScriptBroadcaster::addMethods()
{
    using Self = ScriptBroadcaster;

    addMethod<&Self::addListener> ("addListener");
    addMethod<&Self::addDelayedListener> ("addDelayedListener");
    addMethod<&Self::addComponentPropertyListener> ("addComponentPropertyListener");
    addMethod<&Self::addComponentValueListener> ("addComponentValueListener");
    addMethod<&Self::addComponentRefreshListener> ("addComponentRefreshListener");
    addMethod<&Self::removeListener> ("removeListener");
    addMethod<&Self::removeSource> ("removeSource");
    addMethod<&Self::removeAllListeners> ("removeAllListeners");
    addMethod<&Self::removeAllSources> ("removeAllSources");
    addMethod<&Self::reset> ("reset");
    // The three plain send methods share sendMessageInternal(): this one lets the script choose,
    // and the other two fix isSync to false or true.
    addMethod ("sendMessage", [] (Self& b, const juce::var& args, bool isSync) { b.sendMessageInternal (args, isSync); });
    addMethod<&Self::sendMessageWithDelay> ("sendMessageWithDelay");
    addMethod ("sendAsyncMessage", [] (Self& b, const juce::var& args) { b.sendMessageInternal (args, false); });
    addMethod ("sendSyncMessage", [] (Self& b, const juce::var& args) { b.sendMessageInternal (args, true); });
    addMethod<&Self::attachToComponentProperties> ("attachToComponentProperties");
    addMethod<&Self::attachToComponentMouseEvents> ("attachToComponentMouseEvents");
    addMethod<&Self::attachToComponentValue> ("attachToComponentValue");
    addMethod<&Self::attachToComponentVisibility> ("attachToComponentVisibility");
    addMethod<&Self::attachToRoutingMatrix> ("attachToRoutingMatrix");
    addMethod<&Self::attachToModuleParameter> ("attachToModuleParameter");
    addMethod<&Self::attachToRadioGroup> ("attachToRadioGroup");
    addMethod<&Self::attachToComplexData> ("attachToComplexData");
    addMethod<&Self::attachToEqEvents> ("attachToEqEvents");
    addMethod<&Self::attachToContextMenu> ("attachToContextMenu");
    addMethod<&Self::attachToOtherBroadcaster> ("attachToOtherBroadcaster");
    addMethod<&Self::attachToProcessingSpecs> ("attachToProcessingSpecs");
    addMethod<&Self::callWithDelay> ("callWithDelay");
    // The flag setters only store the value. They send and resend nothing, so a change shows when
    // the flag is next read.
    addMethod ("setReplaceThisReference", [] (Self& b, bool shouldReplace) { b.replaceThisReference = shouldReplace; });
    addMethod ("setEnableQueue", [] (Self& b, bool shouldUseQueue) { b.queueEnabled = shouldUseQueue; });
    // A synchronous callback of the TransportHandler takes inline functions only, and so refuses a
    // broadcaster even in this mode.
    addMethod ("setRealtimeMode", [] (Self& b, bool enableRealTimeMode) { b.realtimeMode = enableRealTimeMode; });
    addMethod<&Self::resendLastMessage> ("resendLastMessage");
    addMethod<&Self::setBypassed> ("setBypassed");
    addMethod ("isBypassed", [] (Self& b) { return b.isBypassed(); });
    addMethod<&Self::refreshContextMenuState> ("refreshContextMenuState");
    addMethod ("setSendMessageForUndefinedArgs", [] (Self& b, bool shouldSend) { b.sendMessageForUndefinedArgs = shouldSend; });
    addMethod ("setForceSynchronousExecution", [] (Self& b, bool shouldBeSync) { b.forceSynchronousExecution = shouldBeSync; });
}
} // namespace vexa::ScriptingObjects

namespace vexa::ScriptingApi
{
// Adds to the engine's own list of methods the calls that need the broadcaster classes.
void Engine::addBroadcasterMethods()
{
    using namespace ScriptingObjects;

    // Makes a new object at each call, and the lambda keeps no pointer to it: it is handed over to
    // whoever receives the result.
    addMethod ("createBroadcaster", [] (Engine& engine, const juce::var& defaultValues)
               { return new ScriptBroadcaster (engine.getScriptHost(), defaultValues); });

    // Unlike a broadcaster, the matrix is also given the engine's controller.
    addMethod ("createModulationMatrix", [] (Engine& engine, const juce::String& containerId)
               { return new ScriptModulationMatrix (engine.getScriptHost(), engine.controller, containerId); });
}
} // namespace vexa::ScriptingApi
