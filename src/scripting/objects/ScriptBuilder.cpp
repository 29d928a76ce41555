/*
 * Lets a script build and rebuild the module tree by passing integer build indexes around instead
 * of objects. The constructor, create and getExisting append weak references to one list, and the
 * other calls that take an index resolve it through getModule, which answers null for a bad index
 * or a module that has gone. A new module is also recorded with its chain, since a later call may
 * ask for it before it sits in the tree. Removals collect their modules first and then hand them
 * over one by one, and flush announces the result from the master chain.
 */
#include "scripting/objects/ScriptBuilder.h"

#include "base/dispatch/Source.h"
#include "core/controller/KillStateHandler.h"
#include "core/controller/MainController.h"
#include "core/controller/ProcessorChangeHandler.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/midi/MidiProcessor.h"
#include "core/processors/registry/FactoryType.h"
#include "core/processors/registry/ModuleRegistry.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "modules/midi/MidiPlayer.h"
#include "modules/sampler/ModulatorSampler.h"
#include "scripting/api/Sampler.h"
#include "scripting/language/VexaJavascriptEngine.h"
#include "scripting/objects/DataModuleReferences.h"
#include "scripting/objects/EffectReferences.h"
#include "scripting/objects/ModuleHandler.h"
#include "scripting/objects/ScriptedMidiPlayer.h"
#include "scripting/objects/ScriptingMidiProcessor.h"
#include "scripting/objects/ScriptingModulator.h"
#include "scripting/objects/SynthReferences.h"
#include "scripting/processors/JavascriptProcessor.h"

namespace vexa::ScriptingObjects
{
namespace
{
// Maps each type name without its spaces to the full name, so that a script can write it after a
// dot: "Some Type" would be found as SomeType. Being listed does not mean that create accepts the
// type, as create also asks allowType and the registry.
juce::var listTypes (const Chain& chain)
{
    juce::DynamicObject::Ptr types (new juce::DynamicObject());

    // Every type the factory offers, whatever narrows it.
    for (const auto& entry : chain.getFactoryType()->getTypeNames())
        types->setProperty (entry.type.toString().removeCharacters (" "), entry.type.toString());

    return types.get();
}

// The order matters: get switches on the position in this array, so "MidiProcessor" is case 0 and
// "SlotFX" is case 10. A name that is inserted or moved needs its case changed with it.
constexpr std::array<const char*, 11> interfaceTypes { "MidiProcessor", "Modulator",  "ChildSynth",    "Effect",      "AudioSampleProcessor", "SliderPackProcessor",
                                                       "TableProcessor", "Sampler", "MidiPlayer", "RoutingMatrix", "SlotFX" };

template <typename Type>
bool isA (Processor& p)
{
    return dynamic_cast<Type*> (&p) != nullptr;
}

/** Collected first: a removal may take effect at once and shift the chain's list. */
void removeAll (const juce::Array<juce::WeakReference<Processor>>& leaving)
{
    // Removing one module can end another in the list, so each reference is resolved just before
    // its use and a dead one is skipped.
    for (const auto& module : leaving)
        if (auto* alive = module.get())
            ApiHelpers::ModuleHandler::removeModule (*alive);
}

// With -1 the module itself must be a chain, otherwise the child at the index must be one.
// Anything else gives null, which the callers have to test.
Chain* findChain (Processor& module, int chainIndex)
{
    return dynamic_cast<Chain*> (chainIndex == -1 ? &module : module.getChildProcessor (chainIndex));
}
} // namespace

ScriptBuilder::ScriptBuilder (ScriptHost* host, MainController& mainController) : ConstScriptingObject (host), controller (mainController)
{
    auto* master = controller.getMainSynthChain();
    // Must be the first entry, because scripts name the master chain as build index 0.
    modules.add (master);

    addConstant ("MidiProcessors", listTypes (master->getMidiProcessorChain()));
    addConstant ("Modulators", listTypes (master->getGainChain()));
    // The master is itself the chain that holds the sound generators, so it is passed directly.
    addConstant ("SoundGenerators", listTypes (*master));
    addConstant ("Effects", listTypes (master->getEffectChain()));

    juce::DynamicObject::Ptr names (new juce::DynamicObject());

    for (const auto* name : interfaceTypes)
        names->setProperty (name, name);

    addConstant ("InterfaceTypes", names.get());

    // These numbers go to findChain unchanged. Gain and GlobalMod are both 1: which chain that
    // means depends on the module they are used with.
    juce::DynamicObject::Ptr chains (new juce::DynamicObject());
    chains->setProperty ("Direct", -1);
    chains->setProperty ("Midi", 0);
    chains->setProperty ("Gain", 1);
    chains->setProperty ("Pitch", 2);
    chains->setProperty ("FX", 3);
    chains->setProperty ("GlobalMod", 1);
    addConstant ("ChainIndexes", chains.get());

    using Self = ScriptBuilder;
    addMethod<&Self::clear> ("clear");
    addMethod<&Self::create> ("create");
    addMethod<&Self::get> ("get");
    addMethod<&Self::getExisting> ("getExisting");
    addMethod<&Self::setAttributes> ("setAttributes");
    addMethod<&Self::flush> ("flush");
    addMethod<&Self::clearChildren> ("clearChildren");
    addMethod<&Self::connectToScript> ("connectToScript");
}

ScriptBuilder::~ScriptBuilder() = default;

// The range test also catches the -1 of a failed create, so a script may pass that result on and
// the next call does nothing.
Processor* ScriptBuilder::getModule (int buildIndex) const
{
    return juce::isPositiveAndBelow (buildIndex, modules.size()) ? modules.getReference (buildIndex).get() : nullptr;
}

// Takes null and duplicates as they come: a null still uses up an index, and one module may be
// listed under several.
int ScriptBuilder::append (Processor* module)
{
    modules.add (module);
    return modules.size() - 1;
}

// Returns the new build index, or -1 on failure. An id that is already found below the parent wins
// over creation, without comparing type or chain: calling this twice with the same id on a fresh
// builder gives 1 and then 2, both for one module.
int ScriptBuilder::create (const juce::var& type, const juce::var& id, int rootBuildIndex, int chainIndex)
{
    const auto* script = getScriptProcessor<JavascriptProcessor>();

    if (script == nullptr || ! script->isCreationWindowOpen())
        return -1;

    auto* parent = getModule (rootBuildIndex);

    if (parent == nullptr)
        return -1;

    if (auto* existing = ProcessorHelpers::findProcessorWithId (parent, id.toString()))
        return append (existing);

    // The search above follows the tree, so it can miss a module that still waits for its
    // insertion.
    if (auto* existing = findCreated (*parent, id.toString()))
        return append (existing);

    auto* chain = findChain (*parent, chainIndex);
    const auto typeId = toIdentifier (type.toString());

    // A type that no room has registered would stop the script: like every misuse here, it only fails.
    if (chain == nullptr || ! typeId.isValid() || ! chain->getFactoryType()->allowType (typeId)
        || ! controller.getModuleRegistry().canCreate (typeId))
        return -1;

    auto* module = ApiHelpers::ModuleHandler::addModule (*chain, typeId.toString(), id.toString(), -1, getScriptHost(),
                                                         ApiHelpers::ModuleHandler::Setup::asNewInTree);
    // The chain is kept beside the module because findCreated needs a way upwards while the module
    // has no parent.
    created.push_back ({ module, dynamic_cast<Processor*> (chain) });
    return append (module);
}

// Climbs from each recorded module with this id until it meets the parent. If synth A waits for
// the master and effect B waits for a chain of A, the way from B leads over its recorded chain to
// A, and from A over its own recorded chain to the master. A match that lies elsewhere does not
// end the search.
Processor* ScriptBuilder::findCreated (const Processor& parent, const juce::String& id) const
{
    // Above a module that waits for its insertion lies the chain it was made for.
    const auto above = [this] (const Processor& module) -> const Processor*
    {
        // The real parent comes first, so the record counts only until the module is inserted.
        if (auto* inTree = module.getParentProcessor())
            return inTree;

        const auto entry = std::find_if (created.begin(), created.end(), [&] (const auto& c) { return c.module.get() == &module; });
        return entry != created.end() ? entry->chain.get() : nullptr;
    };

    for (const auto& entry : created)
        if (auto* module = entry.module.get(); module != nullptr && module->getId() == id)
            for (const auto* step = (const Processor*) module; step != nullptr; step = above (*step))
                if (step == &parent)
                    return module;

    return nullptr;
}

juce::var ScriptBuilder::get (int buildIndex, const juce::String& interfaceType) const
{
    auto* module = getModule (buildIndex);

    if (module == nullptr)
        return juce::var::undefined();

    auto* host = getScriptHost();
    const auto* found = std::find (interfaceTypes.begin(), interfaceTypes.end(), interfaceType);

    // An unknown name leaves found at the end, which makes the difference 11 and leads to the
    // default case.
    switch (found - interfaceTypes.begin())
    {
        case 0: return isA<MidiProcessor> (*module) ? juce::var (new ScriptingMidiProcessor (host, module)) : juce::var::undefined();
        case 1: return isA<Modulator> (*module) ? juce::var (new ScriptingModulator (host, module)) : juce::var::undefined();
        case 2: return isA<ModulatorSynth> (*module) ? juce::var (new ScriptingSynth (host, module)) : juce::var::undefined();
        case 3: return isA<EffectProcessor> (*module) ? juce::var (new ScriptingEffect (host, module)) : juce::var::undefined();
        case 4: return new ScriptingAudioSampleProcessor (host, module);
        // Slider packs and tables share this test: it asks whether the module can hold external
        // data, not whether it has a slider pack or a table.
        case 5: return isA<plyx::ExternalDataHolder> (*module) ? juce::var (new ScriptSliderPackProcessor (host, module)) : juce::var::undefined();
        case 6: return isA<plyx::ExternalDataHolder> (*module) ? juce::var (new ScriptingTableProcessor (host, module)) : juce::var::undefined();
        case 7:
            return isA<ModulatorSampler> (*module) ? juce::var (new ScriptingApi::Sampler (host, static_cast<ModulatorSampler*> (module)))
                                                   : juce::var::undefined();
        case 8: return isA<MidiPlayer> (*module) ? juce::var (new ScriptedMidiPlayer (host, module)) : juce::var::undefined();
        case 9: return new ScriptRoutingMatrix (host, module);
        case 10: return isA<EffectProcessor> (*module) ? juce::var (new ScriptingSlotFX (host, module)) : juce::var::undefined();
        default: return juce::var::undefined();
    }
}

// Looks through the list first, so asking again for a listed module gives the same index and finds
// modules that still wait for insertion.
int ScriptBuilder::getExisting (const juce::String& processorId)
{
    for (int index = 0; index < modules.size(); ++index)
        if (auto* module = getModule (index); module != nullptr && module->getId() == processorId)
            return index;

    // An unknown id appends null rather than returning -1: with three entries the result is 3, and
    // get with that index gives undefined.
    return append (ProcessorHelpers::findProcessorWithId (controller.getMainSynthChain(), processorId));
}

void ScriptBuilder::setAttributes (int buildIndex, const juce::var& attributeValues)
{
    auto* module = getModule (buildIndex);
    auto* values = attributeValues.getDynamicObject();

    if (module == nullptr || values == nullptr)
        return;

    for (const auto& property : values->getProperties())
    {
        // An unknown name ends the list: what follows it is not applied.
        const auto index = module->getParameterIndexForIdentifier (property.name);

        // Attributes set before the unknown name stay set.
        if (index == -1)
            return;

        const auto value = (float) (double) property.value;
        // Zero, subnormal numbers, infinity and NaN are not normal, so they all arrive as 0.
        module->setInternalAttribute (index, std::isnormal (value) ? value : 0.0f);
    }
}

void ScriptBuilder::clear()
{
    if (controller.getKillStateHandler().getCurrentThread() == TargetThread::SampleLoadingThread)
        return;

    // Holds until the method returns, so the removals below also run while the dispatcher is
    // suspended.
    const dispatch::ScopedGlobalSuspender suspender (controller.getRootDispatcher());
    auto* master = controller.getMainSynthChain();
    controller.getProcessorChangeHandler().sendChangeMessage (master, MainController::ProcessorChangeHandler::EventType::TreeRebuilt);

    // The wait of half a second is kept, and does not count against the script's time.
    constexpr int waitMilliseconds = 500;
    juce::Thread::sleep (waitMilliseconds);

    if (auto* engine = getScriptHost() != nullptr ? getScriptHost()->getScriptEngine() : nullptr)
        engine->extendTimeLimit (waitMilliseconds);

    // The module that runs this script is left out of the removal from the internal chains.
    const auto* self = getScriptProcessor<Processor>();
    // Covers the indexes 0 to 3, which ChainIndexes calls Midi, Gain, Pitch and FX.
    constexpr int numInternalChains = 4;
    juce::Array<juce::WeakReference<Processor>> leaving;

    for (int chainIndex = 0; chainIndex < numInternalChains; ++chainIndex)
        if (auto* chain = findChain (*master, chainIndex))
            for (int i = 0; i < chain->getHandler()->getNumProcessors(); ++i)
                if (auto* module = chain->getHandler()->getProcessor (i); module != self)
                    leaving.add (module);

    // The master's direct children, which findChain would reach with -1.
    for (int i = 0; i < master->getHandler()->getNumProcessors(); ++i)
        leaving.add (master->getHandler()->getProcessor (i));

    // The builder's own list is not emptied, so index 0 still means the master and later modules
    // get higher numbers.
    removeAll (leaving);
}

// Empties a single chain without the pause and the message of clear. An index of -1 removes the
// direct children of a module that is itself a chain.
void ScriptBuilder::clearChildren (int buildIndex, int chainIndex)
{
    auto* module = getModule (buildIndex);
    auto* chain = module != nullptr ? findChain (*module, chainIndex) : nullptr;

    if (chain == nullptr)
        return;

    juce::Array<juce::WeakReference<Processor>> leaving;

    for (int i = 0; i < chain->getHandler()->getNumProcessors(); ++i)
        leaving.add (chain->getHandler()->getProcessor (i));

    removeAll (leaving);
}

void ScriptBuilder::connectToScript (int buildIndex, const juce::String& relativePath)
{
    // The cast gives null both for a missing module and for one that is not a script processor.
    if (auto* script = dynamic_cast<JavascriptProcessor*> (getModule (buildIndex)))
        script->setConnectedFile (relativePath, true);
}

// Neither create nor clearChildren sends these messages itself, so one call after a batch of
// changes covers them all.
void ScriptBuilder::flush()
{
    auto* master = controller.getMainSynthChain();
    master->sendRebuildMessage();
    controller.getProcessorChangeHandler().sendChangeMessage (master, MainController::ProcessorChangeHandler::EventType::ModulesChanged);
}
} // namespace vexa::ScriptingObjects
