/*
 * Gives scripts control of a modulator's intensity, its table and its link to a global modulator.
 * Methods look up the interface they need on the module at the time of the call, so a module that
 * lacks it gives a neutral result or is left unchanged. Intensities cross the script boundary in
 * script units and are stored in the range of the modulation, with getUnit as the shared factor
 * for both directions.
 */
#include "scripting/objects/ScriptingModulator.h"

#include "core/processors/data/LookupTableProcessor.h"
#include "core/processors/modulators/Modulation.h"
#include "modules/modulators/GlobalModulator.h"
#include "modules/modulators/GlobalModulatorContainer.h"
#include "scripting/objects/DataModuleReferences.h"

namespace vexa::ScriptingObjects
{
namespace
{
// setIntensity divides by this factor and getIntensity multiplies by it, so both must use the same
// one: in pitch mode 6 is stored as 0.5 and read back as 6.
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

    addMethod ("connectToGlobalModulator",
               [] (ScriptingModulator& r, const juce::String& containerId, const juce::String& modulatorId)
               {
                   auto* receiver = r.getModule<GlobalModulator>();
                   // The connection is made first and then checked, so the result is true only if
                   // the call succeeded and the receiver reports itself connected.
                   return receiver != nullptr && receiver->connectToGlobalModulator (containerId + ":" + modulatorId) && receiver->isConnected();
               });

    // The container's id, ":" and the source's, for a connected receiver; else empty.
    addMethod ("getGlobalModulatorId",
               [] (ScriptingModulator& r) -> juce::String
               {
                   const auto* module = r.getModule();

                   if (module == nullptr || ! module->getType().toString().startsWith ("Global"))
                       return {};

                   const auto* receiver = r.getModule<GlobalModulator>();
                   return receiver != nullptr ? GlobalModulator::getItemEntryFor (receiver->getConnectedContainer(), receiver->getOriginalModulator())
                                              : juce::String();
               });
}

int ScriptingModulator::toIndex (const juce::var& subscript) const
{
    // A missing module is reported before the base class resolves the subscript.
    if (objectDeleted())
        raiseScriptError ("Modulator does not exist");

    return AssignableModuleReference::toIndex (subscript);
}

void ScriptingModulator::setIntensity (float intensity)
{
    // An intensity that is no number would pass the clamp and reach the modulation's ramp: the one in force stays.
    if (auto* modulation = getModule<Modulation>(); modulation != nullptr && ! std::isnan (intensity))
    {
        // Gain mode allows 0 to 1, other modes -1 to 1, after the division by the unit. In pitch
        // mode 24 becomes 2, is limited to 1 and reads back as 12; in gain mode -0.5 becomes 0.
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
    // Only an existing module without a table gives an undefined value. A reference whose module
    // is gone passes this test and still gets a table object.
    if (objectExists() && getModule<LookupTableProcessor>() == nullptr)
        return {};

    return new ScriptingTableProcessor (getScriptHost(), getModule());
}
} // namespace vexa::ScriptingObjects
