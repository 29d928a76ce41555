/*
 * Gives scripts their methods on a module, in groups that each kind of reference registers for
 * itself. The module is held weakly and looked up anew in each call, so a script can keep a
 * reference longer than the module lives. Plain queries and attribute changes run directly on the
 * calling thread, while restoring a state and adding modulators go through ModuleHandler, which
 * may do the work after the call has returned. Calls that yield a modulator wrap it in a new
 * reference.
 */
#include "scripting/objects/ModuleReference.h"

#include "base/valuetree/Conversions.h"
#include "core/controller/KillStateHandler.h"
#include "core/controller/ScriptTaskQueue.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/ProcessorIterator.h"
#include "core/processors/modulators/ModulatorChain.h"
#include "scripting/content/ProcessorWithScriptingContent.h"
#include "scripting/objects/ModuleHandler.h"
#include "scripting/objects/ScriptingModulator.h"
#include "scripting/processors/JavascriptProcessor.h"

namespace vexa::ScriptingObjects
{
namespace
{
/** What the query says of the module, or the empty value of that type if the module is gone. */
template <typename Query>
auto ask (const ModuleReference& reference, Query&& query)
{
    auto* module = reference.getModule();
    // The type of the empty value is read from the query without running it, so the result type
    // must be constructible from nothing: an int gives 0, a bool false, a pointer null.
    return module != nullptr ? query (*module) : decltype (query (*module)) {};
}
} // namespace

juce::String ModuleReference::describeModuleId() const
{
    const auto* processor = getModule();
    // Not through ask, whose empty value would leave the name blank.
    return processor != nullptr ? processor->getId() : "Invalid";
}

ModuleReference::ModuleReference (ScriptHost* owner, Processor* processor, const juce::String& nameWithoutModule)
    : ConstScriptingObject (owner), module (processor)
{
    // The module's id wins over the given name, which serves only when there is no module: "Gain1"
    // with the name "Effect" is called "Gain1", and a null module "Effect". Without a given name
    // no instance name is set here, even if there is a module.
    if (nameWithoutModule.isNotEmpty())
        setInstanceName (processor != nullptr ? processor->getId() : nameWithoutModule);
}

// The constant is added in any case, as an empty object when the module isn't scripted, so that a
// script can look a name up in it without a check. It holds the controls as they are at this call.
void ModuleReference::addScriptParametersConstant()
{
    const juce::DynamicObject::Ptr indexes (new PlainObject());

    // A control without a valid name is left out but still counts: if the second of three has
    // none, the others keep 0 and 2, the numbers that the module knows them by.
    if (const auto* scripted = getModule<ProcessorWithScriptingContent>())
        for (int index = 0; index < scripted->getNumScriptParameters(); ++index)
            if (const auto name = scripted->getScriptParameterId (index); name.isValid())
                indexes->setProperty (name, index);

    addConstant ("ScriptParameters", indexes.get());
}

void ModuleReference::addAttributeConstants()
{
    const auto* processor = getModule();

    // A missing module ends the loop before its first step, so the reference then has no attribute
    // constants.
    for (int index = 0; processor != nullptr && index < processor->getNumAttributes(); ++index)
        if (const auto name = processor->getIdentifierForParameterIndex (index); name.isValid())
            addConstant (name, index);
}

//==============================================================================
void ModuleReference::addAttributeMethods (juce::NotificationType notification)
{
    using Self = ModuleReference;
    // Kept in the object because a script passes setAttribute only an index and a value. An
    // assignment by name ends in setAttribute too and so notifies in the same way.
    attributeNotification = notification;

    addMethod<&Self::setAttribute> ("setAttribute");
    addMethod<&Self::getAttributeIndex> ("getAttributeIndex");
    addMethod ("getAttribute", [] (Self& r, int index) { return ask (r, [&] (Processor& p) { return p.getAttribute (index); }); });
    addMethod ("getNumAttributes", [] (Self& r) { return ask (r, [] (Processor& p) { return p.getNumAttributes(); }); });
    addMethod ("isBypassed", [] (Self& r) { return ask (r, [] (Processor& p) { return p.isBypassed(); }); });

    addMethod ("getAttributeId",
               [] (Self& r, int index) { return ask (r, [&] (Processor& p) { return p.getIdentifierForParameterIndex (index); }); });

    // Notifies in its own fixed way, whatever was chosen for the attributes.
    addMethod ("setBypassed",
               [] (Self& r, bool shouldBeBypassed)
               {
                   if (auto* processor = r.getModule())
                       processor->setBypassed (shouldBeBypassed, juce::sendNotification);
               });
}

// Sets the value at once on the calling thread. The index reaches the module as given, so a caller
// that looked it up by name has to sort out -1 first, as assign does.
void ModuleReference::setAttribute (int index, float value)
{
    if (auto* processor = getModule())
        processor->setAttribute (index, value, attributeNotification);
}

int ModuleReference::getAttributeIndex (const juce::Identifier& name) const
{
    const auto* processor = getModule();
    // An invalid name is answered here and never reaches the module.
    return processor != nullptr && name.isValid() ? processor->getParameterIndexForIdentifier (name) : -1;
}

void ModuleReference::addLevelMethod()
{
    addMethod ("getCurrentLevel",
               [] (ModuleReference& r, bool leftChannel)
               {
                   // Both channels come from one reading; for a missing module that is an empty
                   // one, which gives 0 on either side.
                   const auto levels = ask (r, [] (Processor& p) { return p.getDisplayValues(); });
                   return leftChannel ? levels.outL : levels.outR;
               });
}

//==============================================================================
void ModuleReference::addStateMethods()
{
    using Self = ModuleReference;

    addMethod ("getId", [] (Self& r) { return ask (r, [] (Processor& p) { return p.getId(); }); });
    addMethod ("exportState", [] (Self& r) { return ask (r, [] (Processor& p) { return ProcessorHelpers::getBase64State (&p); }); });
    addMethod<&Self::restoreState> ("restoreState");
}

// Walks from the calling script's processor up to the root and refuses if it meets the module. For
// a script in a synth in a container, all three are refused, while a sibling of the synth can be
// restored. Text that doesn't decode to a valid tree is ignored without an error. The job takes a
// copy of the text and decodes it again, as it may run after this call has returned.
void ModuleReference::restoreState (const juce::String& text)
{
    // Restoring the caller, or what holds it, would delete the engine that this call is running in.
    for (auto* caller = getScriptProcessor<Processor>(); caller != nullptr; caller = caller->getParentProcessor())
        if (caller == getModule())
            return reportSoftError ("A script can't restore the module that it runs in");

    // Every kind restores with the audio held off, not only an effect: a restore rebuilds what the module's processing reads.
    if (ValueTreeConversions::valueTreeFromBase64 (text).isValid())
        changeInSilence ([text] (Processor& processor) { ProcessorHelpers::restoreFromBase64State (&processor, text); });
}

void ModuleReference::addScriptControlMethods()
{
    addMethod ("exportScriptControls",
               [] (ModuleReference& r) { return ask (r, [] (Processor& p) { return ProcessorHelpers::getBase64State (&p, true); }); });

    // Unlike restoreState, this runs at once on the calling thread, and the helper's result is not
    // passed on to the script.
    addMethod ("restoreScriptControls", [] (ModuleReference& r, const juce::String& text)
               { ask (r, [&] (Processor& p) { return ProcessorHelpers::restoreFromBase64State (&p, text, true); }); });
}

bool ModuleReference::changeInSilence (std::function<void (Processor&)> change) const
{
    auto* processor = getModule();
    // False has two meanings: the module is gone and nothing will happen, or the change is queued
    // and still to come. The script host goes along so that the wait is credited to this script's
    // time limit.
    return processor != nullptr && ApiHelpers::ModuleHandler::changeInSilence (*processor, std::move (change), getScriptHost());
}

//==============================================================================
void ModuleReference::addModulatorChainMethods()
{
    addMethod<&ModuleReference::getModulatorChain> ("getModulatorChain");
    addMethod<&ModuleReference::addModulator> ("addModulator");
    // Two script names lead to one function and differ only in the last argument.
    addMethod ("addGlobalModulator", [] (ModuleReference& r, int chainIndex, const juce::var& source, const juce::String& id)
               { return r.addGlobalModulator (chainIndex, source, id, false); });
    addMethod ("addStaticGlobalModulator", [] (ModuleReference& r, int chainIndex, const juce::var& source, const juce::String& id)
               { return r.addGlobalModulator (chainIndex, source, id, true); });
}

juce::var ModuleReference::addGlobalModulator (int chainIndex, const juce::var& source, const juce::String& id, bool isStatic)
{
    // Only a modulator reference is a source; one whose modulator is gone stops the script.
    const auto* reference = dynamic_cast<ScriptingModulator*> (source.getObject());
    // Null for a missing module, for an index without a child and for a child that is no modulator
    // chain, so one check below covers them all.
    auto* chain = ask (*this, [&] (Processor& p) { return dynamic_cast<ModulatorChain*> (p.getChildProcessor (chainIndex)); });

    // A reference to no module, or a chain index that names no modulator chain, adds nothing and gives void.
    if (reference == nullptr || chain == nullptr)
        return {};

    return referTo (ApiHelpers::ModuleHandler::addConnectedGlobalModulator (*chain, reference->getModule(), id, isStatic, getScriptHost()));
}

juce::var ModuleReference::getModulatorChain (int chainIndex) const
{
    const auto* processor = getModule();

    if (processor == nullptr)
        return {};

    auto* child = processor->getChildProcessor (chainIndex);
    // The cast is only a test. A child that is no modulator gives a reference to nothing, whose
    // calls have no effect, whereas a missing parent module gives void above.
    return new ScriptingModulator (getScriptHost(), dynamic_cast<Modulator*> (child) != nullptr ? child : nullptr);
}

juce::var ModuleReference::addModulator (int chainIndex, const juce::String& type, const juce::String& id)
{
    auto* chain = ask (*this, [&] (Processor& p) { return dynamic_cast<ModulatorChain*> (p.getChildProcessor (chainIndex)); });

    if (chain == nullptr)
        return {};

    // Appends at the end. If the chain already has a module of that id, the script gets a
    // reference to that one, whatever the type; a type that the chain can't make stops the script.
    return referTo (ApiHelpers::ModuleHandler::addModule (*chain, type, id, -1, getScriptHost()));
}

// The new reference holds the modulator weakly too, so it doesn't keep alive one that is still
// waiting to join its chain; the queued job does that.
juce::var ModuleReference::referTo (Processor* modulator) const
{
    return modulator != nullptr ? juce::var (new ScriptingModulator (getScriptHost(), modulator)) : juce::var();
}
} // namespace vexa::ScriptingObjects
