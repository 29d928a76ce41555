#pragma once

#include "core/processors/Processor.h"
#include "core/processors/modulators/Modulation.h"
#include "scripting/language/objects/ApiClass.h"

namespace vexa::ScriptingApi
{
/** The script object "Modulator", by which a scripted modulator reaches itself. */
class ModulatorApi final : public ApiClass
{
public:
    explicit ModulatorApi (Modulation& owner) : modulation (owner)
    {
        addMethod ("setIntensity", [] (ModulatorApi& api, float intensity) { api.modulation.setIntensity (intensity); });
        addMethod ("setBypassed", [] (ModulatorApi& api, bool bypassed) { api.modulation.getProcessor()->setBypassed (bypassed); });
    }

    juce::Identifier getObjectName() const override { return "Modulator"; }

private:
    Modulation& modulation;
};
} // namespace vexa::ScriptingApi
