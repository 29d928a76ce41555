#pragma once

#include "base/events/VexaEvent.h"

#include <juce_core/juce_core.h>

namespace vexa
{
class JavascriptProcessor;
class Modulation;
class Processor;
class ScriptHost;
class VexaJavascriptEngine;

namespace ScriptingApi
{
class Message;
class Synth;
} // namespace ScriptingApi

/** What the script modulators share: the objects that their scripts see, and the event that those objects point at. */
class ScriptModulatorObjects
{
public:
    ScriptModulatorObjects();
    ~ScriptModulatorObjects();

    /** Message, Engine, Console, Modulator and Synth, bound to the synth above the module; "Buffer" too if asked. */
    void registerApiClasses (VexaJavascriptEngine&, ScriptHost&, Processor& module, Modulation&, bool withBufferFactory);

    /** Message points at a copy of the event, which the script may change, and Synth counts its keys. False before a compilation. */
    bool beginEvent (const VexaEvent&) noexcept;
    void endEvent() noexcept;

    ScriptingApi::Synth* getSynth() const noexcept { return synth.get(); }

private:
    juce::ReferenceCountedObjectPtr<ScriptingApi::Message> message;
    juce::ReferenceCountedObjectPtr<ScriptingApi::Synth> synth;
};
} // namespace vexa
