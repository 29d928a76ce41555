/*
 * Free functions that take the Synth as their first argument and that addBuildingMethods binds to
 * script names. Most of the work starts from getOwnerSynth, asked anew at each call because the
 * owner can be null or disappear. Modules are added and removed through ModuleHandler, and the
 * script receives a reference object to hand back for removal. Bad arguments are usually reported
 * as soft errors, while a missing owner often just gives a neutral result.
 */
#include "core/controller/MainController.h"
#include "core/processors/ProcessorIterator.h"
#include "core/processors/effects/EffectProcessorChain.h"
#include "core/processors/modulators/Modulation.h"
#include "core/processors/modulators/ModulatorChain.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "scripting/api/Synth.h"
#include "scripting/objects/EffectReferences.h"
#include "scripting/objects/ModuleHandler.h"
#include "scripting/objects/ScriptBuilder.h"
#include "scripting/objects/ScriptingModulator.h"

// The rows that change the owner synth: its attributes, its modulators' attributes, the macros, and the modules it holds.
namespace vexa::ScriptingApi
{
namespace
{
/** Chain type 1 is the gain chain, 2 the pitch chain. */
ModulatorChain* getModulatorChain (const Synth& synth, int chainType)
{
    auto* owner = synth.getOwnerSynth();

    // Checked before the owner is used, so a wrong type is reported even when there is no owner. A
    // null result thus means either a reported error or a missing owner.
    if (chainType != 1 && chainType != 2)
    {
        synth.reportSoftError ("No valid chainType - 1= GainModulation, 2=PitchModulation");
        return nullptr;
    }

    return owner == nullptr ? nullptr : chainType == 1 ? &owner->getGainChain() : &owner->getPitchChain();
}

int getNumChildSynths (Synth& synth)
{
    // The cast also fails for a null owner, so that case is reported and gives -1 too.
    if (const auto* chain = dynamic_cast<Chain*> (synth.getOwnerSynth()))
        return chain->getHandler()->getNumProcessors();

    return synth.reportSoftError ("getNumChildSynths() can only be called on Chains!"), -1;
}

void setAttribute (Synth& synth, int index, double value)
{
    if (auto* owner = synth.getOwnerSynth())
        owner->setAttribute (index, (float) value, juce::sendNotificationSync);
}

double getAttribute (Synth& synth, int index)
{
    const auto* owner = synth.getOwnerSynth();
    // The -1 for a missing owner looks the same as an attribute whose value is -1.
    return owner != nullptr ? owner->getAttribute (index) : -1.0;
}

/** -12 is the intensity, in semitones on the pitch chain, and -13 the bypass. */
void setModulatorAttribute (Synth& synth, int chainType, int modulatorIndex, int attributeIndex, double value)
{
    // Stands before the chain lookup, so without an owner even a wrong chain type goes unreported
    // here.
    if (synth.getOwnerSynth() == nullptr)
        return;

    auto* chain = getModulatorChain (synth, chainType);

    if (chain == nullptr)
        return;

    auto* modulator = chain->getHandler()->getProcessor (modulatorIndex);

    if (modulator == nullptr)
        return synth.reportSoftError (juce::String ("No Modulator found in ") + (chainType == 1 ? "GainModulation" : "PitchModulation")
                                      + " at index " + juce::String (modulatorIndex));

    // These two indices are caught before the rest goes to setAttribute. Bypass is on for exactly
    // 1.0, and any other value switches it off.
    constexpr int intensity = -12, bypass = -13;

    if (attributeIndex == intensity)
    {
        // On the pitch chain semitones become a frequency ratio, 2 to the power of value / 12: 12
        // gives 2.0, -12 gives 0.5, 7 gives about 1.498, and 24 is clamped to 2.0. On the gain
        // chain the value is passed on unclamped. A module that is no Modulation is left alone
        // without a message.
        if (auto* modulation = dynamic_cast<Modulation*> (modulator))
            modulation->setIntensity ((float) (chainType == 2 ? std::clamp (std::exp2 (value / 12.0), 0.5, 2.0) : value));
    }
    else if (attributeIndex == bypass)
        modulator->setBypassed (value == 1.0);
    else
        modulator->setAttribute (attributeIndex, (float) value, juce::dontSendNotification);
}

void setMacroControl (Synth& synth, int macroNumber, double value)
{
    // A null owner fails the cast as well and gets the same message.
    auto* chain = dynamic_cast<ModulatorSynthChain*> (synth.getOwnerSynth());

    if (chain == nullptr)
        return synth.reportSoftError ("setMacroControl() can only be called on ModulatorSynthChains");

    if (macroNumber < 1 || macroNumber > 8)
        return synth.reportSoftError ("macroIndex must be between 1 and 8!");

    // Scripts count macros from 1 and the chain from 0, so macro 8 is entry 7.
    if (auto* macro = chain->getMacroControlData (macroNumber - 1))
        macro->setValue ((float) value);

    // Follows the assignment, so that whoever reacts to the message finds the new value.
    chain->sendMacroChangeMessage();
}

void setUseUniformVoiceHandler (Synth& synth, const juce::String& containerId, bool shouldUse)
{
    const auto* script = synth.getScriptProcessor<Processor>();

    if (script == nullptr)
        return;

    // The search starts at the main chain and not at the owner, so the container may lie anywhere
    // in the tree, also outside the synth that holds the script.
    auto* master = script->getMainController()->getMainSynthChain();

    for (ProcessorIterator<ModulatorSynthChain> it (master); auto* container = it.getNext();)
    {
        // The first container with this ID ends the search; reaching the end of the loop means
        // none was found.
        if (container->getId() == containerId)
            return container->setUseUniformVoiceHandler (shouldUse, nullptr);
    }

    synth.reportSoftError ("Can't find Container with ID " + containerId);
}

juce::var addModulator (Synth& synth, int chainType, const juce::String& type, const juce::String& id)
{
    auto* chain = getModulatorChain (synth, chainType);

    // The reason, if it was a wrong type, has been reported by getModulatorChain, so the script
    // just gets undefined.
    if (chain == nullptr)
        return {};

    // The script can't choose a position: -1 goes where addEffect passes its index.
    return new ScriptingObjects::ScriptingModulator (synth.getScriptHost(), ApiHelpers::ModuleHandler::addModule (*chain, type, id, -1, synth.getScriptHost()));
}

juce::var addEffect (Synth& synth, const juce::String& type, const juce::String& id, int index)
{
    auto* owner = synth.getOwnerSynth();

    if (owner == nullptr)
        return {};

    return new ScriptingObjects::ScriptingEffect (synth.getScriptHost(), ApiHelpers::ModuleHandler::addModule (owner->getEffectChain(), type, id, index, synth.getScriptHost()));
}
/** True for a reference of the kind, also one whose module is gone. */
template <typename Reference>
bool removeModule (Synth&, const juce::var& reference)
{
    // The cast decides the kind: an effect given to removeModulator, or a value that holds no
    // object, gives false and removes nothing.
    auto* object = dynamic_cast<Reference*> (reference.getObject());

    if (object == nullptr)
        return false;

    // The module may have been removed before, so a second call with the same reference does
    // nothing and still succeeds.
    if (auto* module = object->getModule())
        ApiHelpers::ModuleHandler::removeModule (*module);

    return true;
}
} // namespace

void Synth::addBuildingMethods()
{
    addMethod<&getNumChildSynths> ("getNumChildSynths");
    addMethod<&setAttribute> ("setAttribute");
    addMethod<&getAttribute> ("getAttribute");
    addMethod<&setModulatorAttribute> ("setModulatorAttribute");
    addMethod<&setMacroControl> ("setMacroControl");
    addMethod<&setUseUniformVoiceHandler> ("setUseUniformVoiceHandler");
    addMethod<&addModulator> ("addModulator");
    addMethod<&addEffect> ("addEffect");
    addMethod<&removeModule<ScriptingObjects::ScriptingModulator>> ("removeModulator");
    addMethod<&removeModule<ScriptingObjects::ScriptingEffect>> ("removeEffect");

    addMethod ("createBuilder",
               [] (Synth& synth) -> juce::var
               {
                   // The builder needs the main controller, which is reached through the script's
                   // processor and not the owner synth. Without a processor the result is
                   // undefined.
                   const auto* script = synth.getScriptProcessor<Processor>();
                   return script != nullptr ? juce::var (new ScriptingObjects::ScriptBuilder (synth.getScriptHost(), *script->getMainController()))
                                            : juce::var();
               });
}
} // namespace vexa::ScriptingApi
