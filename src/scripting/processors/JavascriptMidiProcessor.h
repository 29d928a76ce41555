#pragma once

#include "base/async/LockfreeAsyncUpdater.h"
#include "base/events/VexaEvent.h"
#include "base/threads/LockfreeQueue.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ScriptBaseMidiProcessor.h"

namespace vexa
{
namespace ScriptingApi
{
class Message;
class Synth;
} // namespace ScriptingApi

/** The MIDI processor that runs a script. The plug-in's interface is one of these. */
class JavascriptMidiProcessor final : public ScriptBaseMidiProcessor, public JavascriptProcessor, public juce::Timer
{
public:
    enum Callback
    {
        onInit = 0,
        onNoteOn,
        onNoteOff,
        onController,
        onTimer,
        onControl
    };

    static constexpr auto typeId = "ScriptProcessor";

    JavascriptMidiProcessor (MainController*, const juce::String& id);
    ~JavascriptMidiProcessor() override;

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "MIDI Processor that allows scripting."; }

    void processVexaEvent (VexaEvent&) override;

    /** Deferred callbacks run on the scripting thread, where they can read an event but not change it. */
    void setDeferred (bool shouldBeDeferred);
    bool isDeferred() const noexcept { return deferred; }

    /** Makes this the plug-in's interface, until a compilation succeeds without asking for that: a script error must not
        take the interface away from the plug-in.
    */
    void addToFront (bool shouldBeFront) noexcept { front = wantsFront = shouldBeFront; }
    bool isFrontInterface() const override { return front; }

    bool hasScript() const override { return true; }
    void recompile() override { compileScript(); }
    void reloadScript() override { isConnectedToExternalFile() ? reloadConnectedFile() : compileScript(); }
    void addedToChain() override;

    void markAsFrontInterface() override { addToFront (true); }
    void controlCallbackFinished (const juce::Result& result) override { reportFailure (result); }
    juce::var createDataReference (DataType, int index) override;
    int getControlCallbackIndex() const override { return onControl; }
    void onSuspendStateChange (bool suspended) override;

    // While a network takes the controls, its parameters are the module's.
    float getAttribute (int index) const override { return getActiveParameterHandler().getParameter (index); }
    void setInternalAttribute (int index, float value) override { getActiveParameterHandler().setParameter (index, value); }
    int getNumParameters() const override { return getActiveParameterHandler().getNumParameters(); }
    juce::Identifier getIdentifierForParameterIndex (int index) const override
    {
        return getActiveParameterHandler().getParameterId (index);
    }
    int getParameterIndexForIdentifier (const juce::Identifier& id) const override { return getActiveParameterHandler().getParameterIndex (id); }

    /** Null until the first compilation. */
    ScriptingApi::Synth* getSynthObject() const noexcept { return synthObject.get(); }

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

private:
    struct DeferredExecutioner final : LockfreeAsyncUpdater
    {
        explicit DeferredExecutioner (JavascriptMidiProcessor& processor) : owner (processor) {}
        void handleAsyncUpdate() override;

        JavascriptMidiProcessor& owner;
        LockfreeQueue<VexaEvent> events { 1023 };
    };

    void registerApiClasses (VexaJavascriptEngine&) override;
    void postCompileHook() override { front = wantsFront.load(); }

    /** The timer of the deferred mode. Otherwise the sound generator sends timer events. */
    void timerCallback() override;

    /** The outcome of the callback that ran, if one did. */
    juce::Result runScriptCallbacks (VexaEvent&, bool mayChangeEvent);
    juce::Result runTimerCallback();
    void enqueue (std::function<juce::Result()>);

    DeferredExecutioner deferredExecutioner { *this };
    juce::ReferenceCountedObjectPtr<ScriptingApi::Message> currentMidiMessage;
    juce::ReferenceCountedObjectPtr<ScriptingApi::Synth> synthObject;
    std::atomic<bool> front { false }, wantsFront { false }, deferred { false };
};

/** Starts the scripting thread, makes the editing state that the interfaces share, and lets chains create the scripted modules. */
void registerScriptProcessors (MainController&);
} // namespace vexa
