#pragma once

#include "base/events/VexaEvent.h"

#include <juce_core/juce_core.h>

namespace vexa
{
class Modulation;
class Processor;
class ScriptHost;
class VexaJavascriptEngine;

namespace ScriptingApi
{
class Message;
class Synth;
} // namespace ScriptingApi

/** What the script modules share: the objects that their scripts see, and the event that those objects point at. */
class ScriptModuleObjects
{
public:
    /** Which objects a kind of module registers. */
    struct Kind
    {
        /** Message, ModulatorApi and Synth, for a modulator. */
        Modulation* modulation = nullptr;

        /** Settings, FileSystem and Threads. */
        bool withFilesAndThreads = false;

        /** "Libraries" and the "Buffer" factory. */
        bool withLibrariesAndBuffer = false;
    };

    static constexpr Kind voiceStartModulator (Modulation& m) { return { &m, false, false }; }
    static constexpr Kind timeVariantModulator (Modulation& m) { return { &m, false, true }; }
    static constexpr Kind envelopeModulator (Modulation& m) { return { &m, true, true }; }
    static constexpr Kind effectOrSynthesiser() { return { nullptr, true, true }; }

    ScriptModuleObjects();
    ~ScriptModuleObjects();

    /** "Content" first, then the kind's objects in the order that scripts find them, bound to the synth above the module. */
    void registerApiClasses (VexaJavascriptEngine&, ScriptHost&, Processor& module, Kind);

    /** Message points at a copy of the event, which the script may change but which goes no further, and Synth counts
        its keys unless the kind leaves that out. False before a compilation, or for a module without a Message object.
    */
    bool beginEvent (const VexaEvent&, bool countKeys = true) noexcept;
    void endEvent() noexcept;

    ScriptingApi::Synth* getSynth() const noexcept { return synth.get(); }

private:
    juce::ReferenceCountedObjectPtr<ScriptingApi::Message> message;
    juce::ReferenceCountedObjectPtr<ScriptingApi::Synth> synth;
};
} // namespace vexa
