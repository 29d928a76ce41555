/*
 * Builds the script's handles to an effect module and to a slot whose effect can be exchanged, and
 * the constants for the filter modes. ScriptingEffect mostly picks groups of methods from
 * ModuleReference. ScriptingSlotFX casts its module to HotswappableProcessor on each call and
 * gives an empty or invalid result if that fails. An effect found in a slot is handed out as a new
 * ScriptingEffect that refers to the effect, not to the slot.
 */
#include "scripting/objects/EffectReferences.h"

#include "core/processors/effects/EffectProcessor.h"
#include "core/processors/effects/HotswappableProcessor.h"

namespace vexa::ScriptingObjects
{
ScriptingEffect::FilterModeObject::FilterModeObject (ScriptHost* owner) : ConstScriptingObject (owner)
{
    // The numbers come from the order of the names: LowPass is 0, HighPass 1 and RingMod, the
    // last, 17. A name put in anywhere but at the end would shift the numbers of those after it.
    int mode = 0;

    for (auto* name : { "LowPass", "HighPass", "LowShelf", "HighShelf", "Peak", "ResoLow", "StateVariableLP", "StateVariableHP", "MoogLP",
                        "OnePoleLowPass", "OnePoleHighPass", "StateVariablePeak", "StateVariableNotch", "StateVariableBandPass", "Allpass",
                        "LadderFourPoleLP", "LadderFourPoleHP", "RingMod" })
        addConstant (name, mode++);
}

ScriptingEffect::ScriptingEffect (ScriptHost* owner, Processor* processor) : ModuleReference (owner, processor, "Invalid Effect")
{
    addScriptParametersConstant();
    addAttributeConstants();
    addAttributeMethods();
    addStateMethods();
    addScriptControlMethods();
    addLevelMethod();
    addModulatorChainMethods();
    addMethod<&ScriptingEffect::isSuspended> ("isSuspended");
}

bool ScriptingEffect::isSuspended() const
{
    // A module that isn't an effect, or an effect that doesn't suspend on silence, gives false
    // whatever its current state.
    const auto* effect = getModule<EffectProcessor>();
    return effect != nullptr && effect->isSuspendedOnSilence() && effect->isCurrentlySuspended();
}

//==============================================================================
ScriptingSlotFX::ScriptingSlotFX (ScriptHost* owner, Processor* processor) : ModuleReference (owner, processor, "Invalid Effect")
{
    addScriptParametersConstant();
    addAttributeConstants();

    addMethod<&ScriptingSlotFX::setEffect> ("setEffect");
    addMethod<&ScriptingSlotFX::getCurrentEffect> ("getCurrentEffect");
    addMethod<&ScriptingSlotFX::clear> ("clear");
    addMethod<&ScriptingSlotFX::swap> ("swap");
    addMethod<&ScriptingSlotFX::getModuleList> ("getModuleList");
    addMethod<&ScriptingSlotFX::getParameterProperties> ("getParameterProperties");
    addMethod<&ScriptingSlotFX::getCurrentEffectId> ("getCurrentEffectId");
}

ScriptingEffect* ScriptingSlotFX::setEffect (const juce::String& name)
{
    auto* slot = getModule<HotswappableProcessor>();

    // "undefined" is the text that JUCE's undefined value turns into, so a script variable that
    // was never set leaves the slot as it is.
    if (slot == nullptr || name == "undefined")
        return new ScriptingEffect (getScriptHost(), nullptr);

    // A change that has to wait has no effect to show yet, and the current one is on its way out.
    const auto isDone =
        changeInSilence ([name] (Processor& processor) { dynamic_cast<HotswappableProcessor&> (processor).setEffect (name, false); });

    // The lambda above holds a copy of the name, since it may run after this method has returned.
    // Only if the change is already done is the slot asked for its effect.
    return new ScriptingEffect (getScriptHost(), isDone ? slot->getCurrentEffect() : nullptr);
}

juce::var ScriptingSlotFX::getCurrentEffect() const
{
    auto* slot = getModule<HotswappableProcessor>();
    auto* effect = slot != nullptr ? slot->getCurrentEffect() : nullptr;
    return effect != nullptr ? new ScriptingEffect (getScriptHost(), effect) : nullptr;
}

void ScriptingSlotFX::clear()
{
    if (auto* slot = getModule<HotswappableProcessor>())
        slot->clearEffect();
}

bool ScriptingSlotFX::swap (const juce::var& otherSlot)
{
    // Any value that isn't a ScriptingSlotFX gives false, as does a reference on either side whose
    // module isn't a slot.
    const auto* reference = objectAs<ScriptingSlotFX> (otherSlot);
    auto* other = reference != nullptr ? reference->getModule<HotswappableProcessor>() : nullptr;
    auto* slot = getModule<HotswappableProcessor>();
    return slot != nullptr && other != nullptr && slot->swap (other);
}

juce::var ScriptingSlotFX::getModuleList() const
{
    const auto* slot = getModule<HotswappableProcessor>();
    return slot != nullptr ? slot->getModuleList() : juce::StringArray();
}

juce::var ScriptingSlotFX::getParameterProperties() const
{
    const auto* slot = getModule<HotswappableProcessor>();
    return slot != nullptr ? slot->getParameterProperties() : juce::var();
}

juce::String ScriptingSlotFX::getCurrentEffectId() const
{
    const auto* slot = getModule<HotswappableProcessor>();
    return slot != nullptr ? slot->getCurrentEffectId() : juce::String();
}
} // namespace vexa::ScriptingObjects
