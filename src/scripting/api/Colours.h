#pragma once

#include "scripting/language/objects/ApiClass.h"

namespace vexa::ScriptingApi
{
/** The script object "Colours". Its constants are unsigned ARGB values, and its results signed ones; both read back alike. */
class Colours final : public ApiClass
{
public:
    Colours();

    juce::Identifier getObjectName() const override { return "Colours"; }
};
} // namespace vexa::ScriptingApi
