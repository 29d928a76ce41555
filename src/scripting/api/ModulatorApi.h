#pragma once

#include "scripting/language/objects/ApiClass.h"

namespace vexa
{
class Modulation;
}

namespace vexa::ScriptingApi
{
/** The script object "Modulator", by which a scripted modulator reaches its own intensity and bypass state. */
class ModulatorApi final : public ApiClass
{
public:
    explicit ModulatorApi (Modulation& owner);

    juce::Identifier getObjectName() const override { return "Modulator"; }

private:
    Modulation& modulation;
};
} // namespace vexa::ScriptingApi
