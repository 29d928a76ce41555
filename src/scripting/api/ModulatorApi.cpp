#include "scripting/api/ModulatorApi.h"

#include "core/processors/Processor.h"
#include "core/processors/modulators/Modulation.h"

namespace vexa::ScriptingApi
{
ModulatorApi::ModulatorApi (Modulation& owner) : modulation (owner)
{
    // Neither checks the value or the state: the modulator does what it does with them.
    addMethod ("setIntensity", [] (ModulatorApi& api, float intensity) { api.modulation.setIntensity (intensity); });
    addMethod ("setBypassed", [] (ModulatorApi& api, bool shouldBeBypassed)
               { api.modulation.getProcessor()->setBypassed (shouldBeBypassed, juce::dontSendNotification); });
}
} // namespace vexa::ScriptingApi
