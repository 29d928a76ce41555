/*
 * Asks the script for a value whenever a voice starts, stores it, and then lets the base class
 * start the voice with it. Note-offs and controllers come through handleVexaEvent() instead, where
 * the callbacks run between beginEvent() and endEvent(). A note-on runs no callback there, but
 * beginEvent() still reports it to the Synth object.
 */
#include "scripting/processors/JavascriptVoiceStartModulator.h"

#include "core/processors/synths/ModulatorSynth.h"
#include "scripting/api/Synth.h"
#include "scripting/language/VexaJavascriptEngine.h"

#include <cmath>

namespace vexa
{
JavascriptVoiceStartModulator::JavascriptVoiceStartModulator (MainController* controller, const juce::String& initialId, int numVoices,
                                                              Mode initialMode)
    : ScriptModule (controller, initialId, numVoices, initialMode)
{
    addSnippet ("onInit");
    addSnippet ("onVoiceStart", "voiceIndex");
    addSnippet ("onVoiceStop", "voiceIndex");
    addSnippet ("onController");
    addSnippet ("onControl", "number value");
    createContent (this, getContentPropertiesForDevice());

    addEditorStates ({ "contentShown", "onInitOpen", "onVoiceStartOpen", "onVoiceStopOpen", "onControllerOpen", "onControlOpen",
                       "externalPopupShown" });
}

JavascriptVoiceStartModulator::~JavascriptVoiceStartModulator()
{
    cleanupBeforeDeletion();
    releaseContent();
}

void JavascriptVoiceStartModulator::registerApiClasses (VexaJavascriptEngine& engine)
{
    objects.registerApiClasses (engine, *this, *this, ScriptModuleObjects::voiceStartModulator (*this));
}

// Each component of the content counts as one parameter; without content there are none.
int JavascriptVoiceStartModulator::getNumParameters() const
{
    const auto* content = getScriptingContent();
    return content != nullptr ? content->getNumComponents() : 0;
}

float JavascriptVoiceStartModulator::startVoice (int voiceIndex)
{
    auto* engine = getScriptEngine();

    if (engine != nullptr && engine->isCallbackDefined (onVoiceStart))
    {
        // The Synth object is null until registerApiClasses() has run, and it may have no owner
        // synth. The callback runs in both cases, only without the reset below.
        auto* owner = objects.getSynth() != nullptr ? objects.getSynth()->getOwnerSynth() : nullptr;

        if (owner != nullptr && voiceIndex < owner->getNumVoices())
        {
            // Gain and pitch go to 1 before the script runs. Done afterwards, this would overwrite
            // what the callback has set for the voice.
            owner->setVoiceGainValue (voiceIndex, 1.0f);
            owner->setVoicePitchValue (voiceIndex, 1.0);
        }

        engine->setCallbackArgument (onVoiceStart, 0, voiceIndex);
        auto result = juce::Result::ok();
        // The engine is called directly because the returned value is needed. The result is passed
        // on by hand for the same reason.
        const auto value = engine->runCallback (onVoiceStart, &result);
        setLastResult (result);
        // A value that is not finite would stay in the voice's gain or pitch: it counts as 0, like nothing returned.
        const auto number = value.isUndefined() || value.isVoid() ? 0.0f : (float) (double) value;
        // No range is enforced here: a returned 0.25 is stored as 0.25 and 3 as 3, while NaN is
        // stored as 0.
        setUnsavedValue (std::isfinite (number) ? number : 0.0f);
    }

    // This has to follow setUnsavedValue(), or the voice would start with the value of the voice
    // before it.
    return VoiceStartModulator::startVoice (voiceIndex);
}

void JavascriptVoiceStartModulator::handleVexaEvent (const VexaEvent& event)
{
    // The script works on a copy: what it changes reaches no other module.
    if (! objects.beginEvent (event))
        return;

    if (event.isNoteOff())
    {
        if (auto* engine = getScriptEngine(); engine != nullptr && engine->isCallbackDefined (onVoiceStop))
            engine->setCallbackArgument (onVoiceStop, 0, 0);

        runCallback (onVoiceStop);
    }
    else if (event.isController())
        runCallback (onController);

    objects.endEvent();
}
} // namespace vexa
