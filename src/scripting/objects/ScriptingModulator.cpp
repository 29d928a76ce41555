#include "scripting/objects/ScriptingModulator.h"

#include "core/processors/data/LookupTableProcessor.h"
#include "core/processors/modulators/Modulation.h"
#include "scripting/objects/DataModuleReferences.h"

namespace vexa::ScriptingObjects
{
namespace
{
float getUnit (const Modulation& modulation) noexcept { return modulation.getMode() == ModulationMode::PitchMode ? 12.0f : 1.0f; }
} // namespace

ScriptingModulator::ScriptingModulator (ScriptHost* owner, Processor* processor)
    : AssignableModuleReference (owner, processor, "Invalid Modulator")
{
    addScriptParametersConstant();
    addAttributeConstants();
    addAttributeMethods();
    addStateMethods();
    addScriptControlMethods();
    addModulatorChainMethods();

    addMethod ("getType", [] (ScriptingModulator& r) { return r.objectExists() ? r.getModule()->getType() : juce::Identifier(); });
    addMethod<&ScriptingModulator::setIntensity> ("setIntensity");
    addMethod<&ScriptingModulator::getIntensity> ("getIntensity");
    addMethod<&ScriptingModulator::getCurrentLevel> ("getCurrentLevel");
    addMethod<&ScriptingModulator::asTableProcessor> ("asTableProcessor");
}

int ScriptingModulator::toIndex (const juce::var& subscript) const
{
    if (objectDeleted())
        raiseScriptError ("Modulator does not exist");

    return AssignableModuleReference::toIndex (subscript);
}

void ScriptingModulator::setIntensity (float intensity)
{
    if (auto* modulation = getModule<Modulation>(); modulation != nullptr && ! std::isnan (intensity))
    {
        const auto lowest = modulation->getMode() == ModulationMode::GainMode ? 0.0f : -1.0f;
        modulation->setIntensity (std::clamp (intensity / getUnit (*modulation), lowest, 1.0f));
    }
}

float ScriptingModulator::getIntensity() const
{
    const auto* modulation = getModule<Modulation>();
    return modulation != nullptr ? modulation->getIntensity() * getUnit (*modulation) : 0.0f;
}

juce::var ScriptingModulator::asTableProcessor() const
{
    if (objectExists() && getModule<LookupTableProcessor>() == nullptr)
        return {};

    return new ScriptingTableProcessor (getScriptHost(), getModule());
}
} // namespace vexa::ScriptingObjects
