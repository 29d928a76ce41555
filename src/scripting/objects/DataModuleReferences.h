#pragma once

#include "scripting/objects/ModuleReference.h"

// References to modules by the kind of data that they hold.
namespace vexa::ScriptingObjects
{
/** Its file methods work on the module's first audio slot. A file is loaded on the calling thread. */
class ScriptingAudioSampleProcessor final : public ModuleReference
{
public:
    ScriptingAudioSampleProcessor (ScriptHost*, Processor*);

    juce::Identifier getObjectName() const override { return "AudioSampleProcessor"; }
};

class ScriptingTableProcessor final : public ModuleReference
{
public:
    ScriptingTableProcessor (ScriptHost*, Processor*);

    juce::Identifier getObjectName() const override { return "TableProcessor"; }
};

class ScriptSliderPackProcessor final : public ModuleReference
{
public:
    ScriptSliderPackProcessor (ScriptHost*, Processor*);

    juce::Identifier getObjectName() const override { return "SliderPackProcessor"; }
};
} // namespace vexa::ScriptingObjects
