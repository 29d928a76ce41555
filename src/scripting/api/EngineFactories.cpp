/*
 * Registers the Engine methods through which a script gets helper objects: storage, timers,
 * background tasks, FFTs, handlers, DSP networks and neural networks. Most registrations build a
 * new object for the engine's script host on each call, some adding the controller or one of its
 * services. DSP networks differ: they belong to a module that is a Holder, so two free functions
 * find that holder first and ask it for the network. When that lookup fails, the script gets an
 * undefined value, not an exception.
 */
#include "core/controller/MainController.h"
#include "dsp/neural/NeuralNetwork.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "nodes/graph/network/DspNetwork.h"
#include "scripting/api/Engine.h"
#include "scripting/api/TransportHandler.h"
#include "scripting/language/fixobj/Factory.h"
#include "scripting/language/values/ScriptValues.h"
#include "core/controller/automation/MidiControllerAutomationHandler.h"
#include "scripting/objects/GlobalRoutingManagerReference.h"
#include "scripting/objects/ScriptBackgroundTask.h"
#include "scripting/objects/ScriptFFT.h"
#include "scripting/objects/ScriptNeuralNetwork.h"
#include "scripting/objects/ScriptThreadSafeStorage.h"
#include "scripting/objects/ScriptedMacroHandler.h"
#include "scripting/objects/ScriptedMidiAutomationHandler.h"
#include "scripting/objects/TimerObject.h"

namespace vexa::ScriptingApi
{
namespace
{
using namespace ScriptingObjects;
using Holder = nodalis::DspNetwork::Holder;

// The var takes a counted reference, so the network stays alive at least as long as a script keeps
// the value.
juce::var asScriptValue (nodalis::DspNetwork* network) { return static_cast<juce::ReferenceCountedObject*> (network); }

juce::var createDspNetwork (Engine& engine, const juce::String& id)
{
    auto* holder = engine.getScriptProcessor<Holder>();
    // The same script processor is needed under two types: as the Holder that is asked, and as the
    // Processor passed to it.
    auto* processor = engine.getScriptProcessor<Processor>();

    if (holder == nullptr || processor == nullptr)
    {
        engine.reportSoftError ("Not available on this script processor");
        return {};
    }

    return asScriptValue (holder->getOrCreate (*processor, id));
}

/** Every module of that id that holds networks is asked in tree order; the first that knows the network gives it. */
juce::var getDspNetworkReference (Engine& engine, const juce::String& moduleId, const juce::String& networkId)
{
    // The holders are gathered before any is asked, so the tree walk is over when getOrCreate
    // runs. The references are weak because a module may be deleted in between.
    juce::Array<juce::WeakReference<Processor>> holders;

    for (auto* processor : ProcessorIterator<> (engine.controller.getMainSynthChain()))
        if (dynamic_cast<Holder*> (processor) != nullptr)
            holders.add (processor);

    for (auto& processor : holders)
    {
        // A deleted module leaves a null reference, and the cast of null is null, so the test
        // below also stops getId from being called on it.
        auto* holder = dynamic_cast<Holder*> (processor.get());

        if (holder == nullptr || processor->getId() != moduleId)
            continue;

        // The list is checked first, so getOrCreate is reached only for an id the holder already
        // lists; a mistyped id ends in the message below.
        if (holder->getIdList().contains (networkId))
            return asScriptValue (holder->getOrCreate (*processor, networkId));

        // The loop goes on after this message, so a later module with the same id can still give
        // the network.
        engine.reportSoftError ("Can't find DSP network with given ID");
    }

    return {};
}
} // namespace

void Engine::addFactoryMethods()
{
    addMethod ("createThreadSafeStorage", [] (Engine& engine) { return new ScriptThreadSafeStorage (engine.getScriptHost()); });
    addMethod ("createTimerObject", [] (Engine& engine) { return new TimerObject (engine.getScriptHost(), &engine.controller); });
    addMethod ("createBackgroundTask",
               [] (Engine& engine, const juce::String& name)
               { return new ScriptBackgroundTask (engine.getScriptHost(), &engine.controller, name); });
    addMethod ("createTransportHandler", [] (Engine& engine) { return new TransportHandler (engine.getScriptHost(), &engine.controller); });
    addMethod ("createFFT", [] (Engine& engine) { return new ScriptFFT (engine.getScriptHost()); });
    addMethod ("createMacroHandler", [] (Engine& engine) { return new ScriptedMacroHandler (engine.getScriptHost(), &engine.controller); });
    addMethod ("createMidiAutomationHandler",
               [] (Engine& engine)
               { return new ScriptedMidiAutomationHandler (engine.getScriptHost(), engine.controller.getMidiAutomationHandler()); });
    addMethod ("createFixObjectFactory",
               [] (Engine& engine, const juce::var& layout) { return new fixobj::Factory (engine.getScriptHost(), layout); });
    addMethod<&createDspNetwork> ("createDspNetwork");
    addMethod<&getDspNetworkReference> ("getDspNetworkReference");
    addMethod ("getGlobalRoutingManager",
               [] (Engine& engine) { return new GlobalRoutingManagerReference (engine.getScriptHost(), &engine.controller); });
    addMethod ("createNeuralNetwork",
               [] (Engine& engine, const juce::String& id)
               {
                   // The network comes from a service of the controller, not of this engine, so
                   // engines that share the controller ask the same holder.
                   auto network = engine.controller.getService<NeuralNetwork::Holder>().getOrCreate (toIdentifier (id));
                   return new ScriptNeuralNetwork (engine.getScriptHost(), network);
               });
    // Callable, but it gives an undefined value, so a script must test the result before using it.
    addMethod ("getLorisManager", [] { return juce::var(); });
}
} // namespace vexa::ScriptingApi
