#pragma once

#include "scripting/language/objects/ApiClass.h"

namespace vexa
{
class Processor;
}

namespace vexa::ScriptingApi
{
/** The script object "ModuleIds": a constant for each type of module that the chains of a sound generator allow. */
class ModuleIds final : public ApiClass
{
public:
    /** Without a sound generator there are none. */
    explicit ModuleIds (const Processor* synth);

    juce::Identifier getObjectName() const override { return "ModuleIds"; }
};
} // namespace vexa::ScriptingApi
