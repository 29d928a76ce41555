#pragma once

#include "core/processors/modulators/VoiceStartModulator.h"
#include "scripting/processors/ScriptModule.h"
#include "scripting/processors/ScriptModuleObjects.h"

namespace vexa
{
/** A voice-start modulator whose value for each voice is what the script's "onVoiceStart" returns. It uses no network. */
class JavascriptVoiceStartModulator final : public ScriptModule<VoiceStartModulator>
{
public:
    enum Callback
    {
        onInit = 0,
        onVoiceStart,
        onVoiceStop,
        onController,
        onControl
    };

    static constexpr auto typeId = "ScriptVoiceStartModulator";

    JavascriptVoiceStartModulator (MainController*, const juce::String& id, int numVoices, Mode);
    ~JavascriptVoiceStartModulator() override;

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "Creates a scriptable modulation value at the start of the voice."; }

    /** Runs "onVoiceStart" for the voice; without it the voice gets the value left from before. */
    float startVoice (int voiceIndex) override;

    /** Note-offs run "onVoiceStop" with 0, controllers "onController"; no value is made at a note-on. */
    void handleVexaEvent (const VexaEvent&) override;
    float calculateVoiceStartValue (const VexaEvent&) override { return 0.0f; }

    int getControlCallbackIndex() const override { return onControl; }

    float getAttribute (int index) const override { return getComponentValue (index); }
    void setInternalAttribute (int index, float value) override { setComponentValue (index, value); }
    float getDefaultValue (int index) const override { return getComponentDefaultValue (index); }
    int getNumParameters() const override;
    juce::Identifier getIdentifierForParameterIndex (int index) const override { return getScriptParameterId (index); }
    int getParameterIndexForIdentifier (const juce::Identifier& name) const override { return getScriptParameterIndex (name); }


private:
    void registerApiClasses (VexaJavascriptEngine&) override;

    /** It has no preparation for a new script to receive. */
    void postCompileHook() override {}

    ScriptModuleObjects objects;
};
} // namespace vexa
