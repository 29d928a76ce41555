#pragma once

#include "core/processors/data/ProcessorWithExternalData.h"
#include "scripting/api/Console.h"
#include "scripting/api/Engine.h"
#include "scripting/api/Message.h"
#include "scripting/api/Sampler.h"
#include "scripting/api/Synth.h"
#include "scripting/language/ScriptHost.h"
#include "scripting/processors/ScriptBaseMidiProcessor.h"

namespace vexa
{
/** A MIDI processor written natively against the objects that a script uses. Its interface is built through the
    content's own calls, so that it saves, restores and shows like a script processor's, and its controls are its
    parameters. Each kind overrides the callbacks that it needs; an error text thrown by any of them is dropped.
*/
class HardcodedScriptProcessor : public ScriptBaseMidiProcessor, public ScriptHost, public ProcessorWithDynamicExternalData
{
public:
    HardcodedScriptProcessor (MainController*, const juce::String& id);
    ~HardcodedScriptProcessor() override;

    /** Binds Synth and Sampler to the new owner. */
    void setOwnerSynth (ModulatorSynth*) override;

    void processVexaEvent (VexaEvent&) override;

    /** Replaces the script path: a control's change goes to onControl() alone, on the message thread for a change that
        the audio thread makes.
    */
    void controlCallback (ScriptComponent*, const juce::var& value) override;
    int getControlCallbackIndex() const override { return -1; }
    juce::String getDescription() const override { return "Built-in MIDI processor"; }

    /** Builds the interface again (reusing what exists), restores the values and replays each control. */
    void restoreFromValueTree (const juce::ValueTree&) override;

    ScriptingApi::Synth* getSynthObject() const noexcept { return Synth.get(); }

    /** Tables and slider packs that the interface registers on this processor. */
    juce::var createDataReference (plyx::ExternalData::DataType, int index) override;

    // There is no script engine: tasks run where they are asked for.
    VexaJavascriptEngine* getScriptEngine() override { return nullptr; }
    void enqueueCallback (Task task, Priority) override { task(); }

protected:
    virtual void onInit() {}
    virtual void onNoteOn() {}
    virtual void onNoteOff() {}
    virtual void onController() {}
    virtual void onTimer (int /*offsetInBuffer*/) {}
    virtual void onControl (ScriptComponent*, const juce::var& /*value*/) {}
    virtual void onAllNotesOff() {}

    /** The event under work, which the callbacks may change. */
    VexaEvent& getEvent() noexcept;

    /** A control's value as a whole number: what isn't a finite number is 0, and the rest is held far enough inside
        the range of int that the callbacks' arithmetic on it can't overflow. */
    static int toWholeNumber (const juce::var& value) noexcept;

    Content& content() const noexcept { return *getScriptingContent(); }

    /** The value of the named control, 0 if there is none. */
    double getControlValue (const juce::Identifier& name) const;

    template <typename Type>
    Type* add (const juce::Identifier& name, int x, int y)
    {
        return content().addComponent<Type> (name, x, y);
    }

    juce::ReferenceCountedObjectPtr<ScriptingApi::Message> Message;
    juce::ReferenceCountedObjectPtr<ScriptingApi::Synth> Synth;
    juce::ReferenceCountedObjectPtr<ScriptingApi::Console> Console;
    juce::ReferenceCountedObjectPtr<ScriptingApi::Engine> Engine;
    juce::ReferenceCountedObjectPtr<ScriptingApi::Sampler> Sampler;

private:
    void dispatch (VexaEvent&);

    VexaEvent emptyEvent;
};

/** Registers the creators of the built-in kinds in the controller's module registry. */
void registerHardcodedScriptProcessors (MainController&);
} // namespace vexa
