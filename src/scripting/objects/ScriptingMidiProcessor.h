/*
 * Declares a script reference to a MIDI processor module, which takes its module handling from the
 * base class and describes itself by module id.
 */
#pragma once

#include "scripting/objects/ModuleReference.h"

namespace vexa::ScriptingObjects
{
class ScriptingMidiProcessor final : public AssignableModuleReference
{
public:
    ScriptingMidiProcessor (ScriptHost* owner, Processor* processor);

    juce::Identifier getObjectName() const override { return "MidiProcessor"; }
    juce::String describeName() const override { return describeModuleId(); }
};
} // namespace vexa::ScriptingObjects
