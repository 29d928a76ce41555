/*
 * Fills the modulator's value array once per block, either by rendering the active network or by
 * letting the script's callback write through a shared buffer object. prepareToPlay() wraps that
 * buffer in the var which calculateBlock() hands to the script, so the script path does nothing
 * until it has run. Events go to the network first and then to the script, whose callbacks run
 * between beginEvent() and endEvent().
 */
#include "scripting/processors/JavascriptTimeVariantModulator.h"

#include "core/processors/synths/ModulatorSynth.h"
#include "scripting/api/Synth.h"
#include "scripting/language/VexaJavascriptEngine.h"
#include "scripting/processors/ScriptVoiceTable.h"

#include <cmath>

namespace vexa
{
JavascriptTimeVariantModulator::JavascriptTimeVariantModulator (MainController* controller, const juce::String& initialId, Mode initialMode)
    : ScriptModule (controller, initialId, initialMode)
{
    // The snippets are added in the order of the Callback enum, whose values serve as callback
    // indices below, so the two lists must change together.
    addSnippet ("onInit");
    addSnippet ("prepareToPlay", "sampleRate samplesPerBlock");
    addSnippet ("processBlock", "buffer");
    addSnippet ("onNoteOn");
    addSnippet ("onNoteOff");
    addSnippet ("onController");
    addSnippet ("onControl", "number value");
    createContent (this, getContentPropertiesForDevice());

    addEditorStates ({ "contentShown", "onInitOpen", "prepareToPlayOpen", "processBlockOpen", "onNoteOnOpen", "onNoteOffOpen",
                       "onControllerOpen", "onControlOpen", "externalPopupShown" });
}

JavascriptTimeVariantModulator::~JavascriptTimeVariantModulator()
{
    // Both calls run in this body because objects, buffer and bufferVar are destroyed only after
    // it.
    cleanupBeforeDeletion();
    releaseContent();
}

void JavascriptTimeVariantModulator::registerApiClasses (VexaJavascriptEngine& engine)
{
    objects.registerApiClasses (engine, *this, *this, ScriptModuleObjects::timeVariantModulator (*this));
}

void JavascriptTimeVariantModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    TimeVariantModulator::prepareToPlay (sampleRate, samplesPerBlock);
    // Until this is set, calculateBlock() finds a void var and leaves the script alone.
    bufferVar = juce::var (buffer.get());

    if (auto* network = getActiveNetwork())
    {
        network->prepareToPlay (sampleRate, samplesPerBlock);
        // One channel, as calculateBlock() renders a single row of values.
        network->setNumChannels (1);
    }

    if (auto* engine = getScriptEngine(); engine != nullptr && engine->isCallbackDefined (prepareToPlayCallback))
    {
        engine->setCallbackArgument (prepareToPlayCallback, 0, sampleRate);
        engine->setCallbackArgument (prepareToPlayCallback, 1, samplesPerBlock);
        runCallback (prepareToPlayCallback);
    }
}

void JavascriptTimeVariantModulator::calculateBlock (int startSample, int numSamples)
{
    if (auto* network = getActiveNetwork())
    {
        auto* values = getCalculatedValues() + startSample;
        // The index -1 selects no voice. The range is cleared first, so a network that renders
        // nothing gives 0.
        ScriptVoiceTable::renderModulation (*network, -1, values, numSamples);

        // Written so that what is not a number becomes 0 too.
        for (int i = 0; i < numSamples; ++i)
            values[i] = values[i] > 0.0f ? (values[i] < 1.0f ? values[i] : 1.0f) : 0.0f;

        return;
    }

    auto* engine = getScriptEngine();

    // Returning here writes nothing, so the range keeps what it held on entry.
    if (engine == nullptr || ! engine->isCallbackDefined (processBlock) || hasFailed() || bufferVar.isVoid())
        return;

    auto* values = getCalculatedValues() + startSample;
    // The script's index 0 is startSample: with startSample 64 and numSamples 32, it sees the
    // values 64 to 95 as 0 to 31.
    buffer->setExternalData (values, numSamples);
    engine->setCallbackArgument (processBlock, 0, bufferVar);
    runCallback (processBlock);

    // A script that keeps the buffer must not reach the block after it has gone.
    buffer->detach();

    // Finite values are not limited, unlike on the network path: 2.5 stays 2.5, while infinity
    // becomes 0.
    for (int i = 0; i < numSamples; ++i)
        if (! std::isfinite (values[i]))
            values[i] = 0.0f;
}

void JavascriptTimeVariantModulator::handleVexaEvent (const VexaEvent& event)
{
    if (auto* network = getActiveNetwork())
    {
        // The network gets a copy of its own, so that the script below still starts from the event
        // as it arrived.
        auto copy = event;
        network->handleEvent (copy);
    }

    if (! objects.beginEvent (event))
        return;

    if (event.isNoteOn())
        runCallback (onNoteOn);
    else if (event.isNoteOff())
        runCallback (onNoteOff);
    else if (event.isController())
        runCallback (onController);

    // Also reached by events that run no callback, since beginEvent() has made them current too.
    objects.endEvent();
}
} // namespace vexa
