/*
 * Lets a script find other modules by id, kind or pattern, and hands them back as newly made
 * reference objects. The lookups walk the processors below the script's owner synth, or below the
 * main synth chain where the whole tree is meant, and keep those that pass a test of their kind.
 * Several are limited to onInit, while the script's creation window is open; later they skip the
 * walk and give an empty result. The shared finders report a missing module themselves, so the
 * registered methods only choose the reference type and the test.
 */
#include "base/text/Regex.h"
#include "core/controller/MainController.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/effects/HotswappableProcessor.h"
#include "core/processors/midi/MidiProcessor.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "modules/sampler/ModulatorSampler.h"
#include "scripting/api/Sampler.h"
#include "scripting/api/Synth.h"
#include "scripting/objects/DataModuleReferences.h"
#include "scripting/objects/EffectReferences.h"
#include "core/processors/data/ProcessorWithExternalData.h"
#include "scripting/objects/ScriptDisplayBufferSource.h"
#include "scripting/objects/ScriptedMidiPlayer.h"
#include "scripting/objects/ScriptingMidiProcessor.h"
#include "scripting/objects/ScriptingModulator.h"
#include "scripting/objects/SynthReferences.h"
#include "scripting/processors/JavascriptProcessor.h"

// A lookup that fails never stops the script. It gives a reference to nothing, whose methods do nothing.
namespace vexa::ScriptingApi
{
namespace
{
using namespace ScriptingObjects;
using Test = bool (*) (Processor&);

// Accepts derived types too. Its signature matches Test, so an instance of it can be handed to the
// finders as a plain function pointer.
template <typename Type>
bool isA (Processor& processor)
{
    return dynamic_cast<Type*> (&processor) != nullptr;
}

// Being able to hold external data is not enough: a module with no audio file slot is passed over.
bool hasAudioFile (Processor& processor)
{
    const auto* holder = dynamic_cast<plyx::ExternalDataHolder*> (&processor);
    return holder != nullptr && holder->getNumDataObjects (plyx::ExternalData::DataType::AudioFile) > 0;
}

// Both are needed, since the reference is to an effect whose content can be exchanged; being
// exchangeable alone does not make a module an effect.
bool isSlot (Processor& processor) { return isA<HotswappableProcessor> (processor) && isA<EffectProcessor> (processor); }

// False as well when the script's processor is not a JavaScript one, so the limited lookups then
// find nothing.
bool isInOnInit (const Synth& synth)
{
    const auto* script = synth.getScriptProcessor<JavascriptProcessor>();
    return script != nullptr && script->isCreationWindowOpen();
}

Processor* getRoot (const Synth& synth)
{
    const auto* script = synth.getScriptProcessor<JavascriptProcessor>();
    return script != nullptr ? script->getScriptController().getMainSynthChain() : nullptr;
}

// Id and kind are tested together, so a module with the right id but the wrong kind is passed over
// and a later one can still match. The report is the same whether the id or the kind was missing.
Processor* find (const Synth& synth, const juce::String& id, Test test)
{
    for (auto* processor : ProcessorIterator<> (synth.getOwnerSynth()))
        if (processor->getId() == id && test (*processor))
            return processor;

    synth.reportSoftError (id + " was not found. ");
    return nullptr;
}

template <typename Reference>
Reference* findInOnInit (const Synth& synth, const juce::String& id, Test test, const char* callName)
{
    // Reporting does not end the call: a reference is still made below, around null. The walk is
    // skipped then, so no second report says that the module was not found.
    if (! isInOnInit (synth))
        synth.reportCallOutsideCallback (callName, "onInit");

    return new Reference (synth.getScriptHost(), isInOnInit (synth) ? find (synth, id, test) : nullptr);
}

// Gives an array in the order of the walk. If nothing matches it is empty, and nothing is
// reported.
template <typename Reference, typename Module>
juce::var findAll (const Synth& synth, const Processor* root, const juce::String& pattern)
{
    juce::Array<juce::var> references;

    for (auto* processor : ProcessorIterator<> (root))
        if (isA<Module> (*processor) && regexSearch (pattern, processor->getId()))
            references.add (new Reference (synth.getScriptHost(), processor));

    return references;
}

ScriptingMidiProcessor* getMidiProcessor (Synth& synth, const juce::String& id)
{
    if (const auto* self = synth.getScriptProcessor<Processor>(); self != nullptr && self->getId() == id)
        synth.reportSoftError ("You can't get a reference to yourself!");

    return findInOnInit<ScriptingMidiProcessor> (synth, id, isA<MidiProcessor>, "getMidiProcessor()");
}

/** The first module of the whole tree with the id, if it is of the kind; otherwise a reference to nothing. */
template <typename Reference, typename Module>
Reference* findInTree (const Synth& synth, const juce::String& id, const char* notOfTheKind)
{
    // Starts at the main synth chain and not at the owner, so it also reaches modules outside the
    // script's own synth. Only this one module is considered, while find would go on to another
    // with the same id.
    auto* processor = ProcessorHelpers::findProcessorWithId (getRoot (synth), id);

    if (processor == nullptr)
        synth.reportSoftError (id + " was not found");

    // A module of another kind is dropped to null, so the reference never wraps one that it could
    // not use.
    if (processor == nullptr || ! isA<Module> (*processor))
    {
        synth.reportSoftError (id + notOfTheKind);
        processor = nullptr;
    }

    return new Reference (synth.getScriptHost(), processor);
}

/** A module of the id without display buffers is reported, and the walk goes on. */
ScriptDisplayBufferSource* getDisplayBufferSource (Synth& synth, const juce::String& id)
{
    if (! isInOnInit (synth))
    {
        synth.reportCallOutsideCallback ("getDisplayBufferSource()", "onInit");
        return new ScriptDisplayBufferSource (synth.getScriptHost(), nullptr);
    }

    for (auto* processor : ProcessorIterator<> (synth.getOwnerSynth()))
    {
        // The reference needs the holder interface, so the cast is kept and not just tested. A
        // module without the interface is skipped without a report.
        auto* holder = dynamic_cast<ProcessorWithExternalData*> (processor);

        if (holder == nullptr || processor->getId() != id)
            continue;

        // With two modules of the same id, the first without display buffers and the second with
        // one, the second is returned after one report about the first.
        if (holder->getNumDataObjects (plyx::ExternalData::DataType::DisplayBuffer) > 0)
            return new ScriptDisplayBufferSource (synth.getScriptHost(), holder);

        synth.reportSoftError ("No display buffer available");
    }

    synth.reportSoftError (id + " was not found. ");
    return new ScriptDisplayBufferSource (synth.getScriptHost(), nullptr);
}

ScriptingSynth* getChildSynthByIndex (Synth& synth, int index)
{
    if (! isInOnInit (synth))
        synth.reportCallOutsideCallback ("getChildSynth()", "onInit");

    return ScriptingSynth::createForChild (synth.getScriptHost(), synth.getOwnerSynth(), index);
}

juce::var getIdList (Synth& synth, const juce::String& moduleName)
{
    // Outside onInit the script gets an undefined value, not an empty array, and no report.
    if (! isInOnInit (synth))
        return {};

    juce::Array<juce::var> ids;

    // The name compared is that of the module, while the list collects ids. The script's own
    // processor is left out even if its name matches.
    for (auto* processor : ProcessorIterator<> (synth.getOwnerSynth()))
        if (processor != synth.getScriptProcessor<Processor>() && processor->getName() == moduleName)
            ids.add (processor->getId());

    return ids;
}

int getModulatorIndex (Synth& synth, int chainType, const juce::String& id)
{
    auto* owner = synth.getOwnerSynth();

    // The type is used below as the index of a child processor, so anything but the gain and pitch
    // chains has to be turned away first.
    if (owner == nullptr || (chainType != ModulatorSynth::GainModulation && chainType != ModulatorSynth::PitchModulation))
    {
        synth.reportSoftError ("No valid chainType - 1= GainModulation, 2=PitchModulation");
        return -1;
    }

    auto* chain = owner->getChildProcessor (chainType);
    // A cast to a reference throws on a mismatch where one to a pointer would give null. The test
    // above ensures that the child is one of the two modulation chains.
    const auto& modulators = *dynamic_cast<Chain&> (*chain).getHandler();

    // The result is a position in the chain, counted from 0: the third modulator gives 2. It holds
    // only as long as the modulators before it stay the same.
    for (int index = 0; index < modulators.getNumProcessors(); ++index)
        if (modulators.getProcessor (index)->getId() == id)
            return index;

    synth.reportSoftError ("Modulator " + id + " was not found in " + chain->getId());
    return -1;
}
} // namespace

void Synth::addLookupMethods()
{
    using Id = const juce::String&;
    using Holder = plyx::ExternalDataHolder;

    // Not limited to onInit, so it walks the modules whenever it is called.
    addMethod ("getAudioSampleProcessor",
               [] (Synth& s, Id id) { return new ScriptingAudioSampleProcessor (s.getScriptHost(), find (s, id, hasAudioFile)); });

    addMethod ("getModulator", [] (Synth& s, Id id) { return findInOnInit<ScriptingModulator> (s, id, isA<Modulator>, "getModulator()"); });
    addMethod ("getEffect", [] (Synth& s, Id id) { return findInOnInit<ScriptingEffect> (s, id, isA<EffectProcessor>, "getEffect()"); });
    addMethod ("getSlotFX", [] (Synth& s, Id id) { return findInOnInit<ScriptingSlotFX> (s, id, isSlot, "getSlotFX()"); });

    addMethod ("getSampler",
               [] (Synth& s, Id id)
               {
                   // Written out here and not through findInOnInit, because this reference is
                   // built from a sampler pointer and not from a general processor.
                   if (! isInOnInit (s))
                       s.reportCallOutsideCallback ("getSampler()", "onInit");

                   // The static cast relies on the test handed to find, which lets only samplers
                   // through; null stays null.
                   auto* found = isInOnInit (s) ? find (s, id, isA<ModulatorSampler>) : nullptr;
                   return new Sampler (s.getScriptHost(), static_cast<ModulatorSampler*> (found));
               });

    addMethod ("getChildSynth",
               [] (Synth& s, Id id) { return findInOnInit<ScriptingSynth> (s, id, isA<ModulatorSynth>, "getChildSynth()"); });

    addMethod ("getTableProcessor",
               [] (Synth& s, Id id) { return findInOnInit<ScriptingTableProcessor> (s, id, isA<Holder>, "getScriptingTableProcessor()"); });

    // Tests only for the interface, not for an actual slider pack, so a module that holds other
    // data also passes.
    addMethod ("getSliderPackProcessor",
               [] (Synth& s, Id id) { return findInOnInit<ScriptSliderPackProcessor> (s, id, isA<Holder>, "getSliderPackProcessor()"); });

    // Searches below the owner synth, and outside onInit gives an undefined value without a
    // report.
    addMethod ("getAllEffects", [] (Synth& s, Id pattern)
               { return isInOnInit (s) ? findAll<ScriptingEffect, EffectProcessor> (s, s.getOwnerSynth(), pattern) : juce::var(); });

    // Works at any time and from the main synth chain, so it also returns modulators of other
    // synths.
    addMethod ("getAllModulators", [] (Synth& s, Id pattern) { return findAll<ScriptingModulator, Modulator> (s, getRoot (s), pattern); });

    addMethod<&getMidiProcessor> ("getMidiProcessor");
    // The text is put right behind the id in the report, hence the space at its start.
    addMethod ("getRoutingMatrix", [] (Synth& s, Id id)
               { return findInTree<ScriptRoutingMatrix, RoutableProcessor> (s, id, " does not have a routing matrix"); });
    addMethod ("getMidiPlayer", [] (Synth& s, Id id) { return findInTree<ScriptedMidiPlayer, MidiPlayer> (s, id, " is not a MIDI Player"); });
    addMethod<&getDisplayBufferSource> ("getDisplayBufferSource");
    addMethod<&getChildSynthByIndex> ("getChildSynthByIndex");
    addMethod<&getIdList> ("getIdList");
    addMethod<&getModulatorIndex> ("getModulatorIndex");
}
} // namespace vexa::ScriptingApi
