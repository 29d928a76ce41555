#include "scripting/processors/JavascriptEnvelopeModulator.h"

#include "nodes/graph/network/DspNetwork.h"
#include "scripting/language/VexaJavascriptEngine.h"

namespace vexa
{
JavascriptEnvelopeModulator::JavascriptEnvelopeModulator (MainController* controller, const juce::String& initialId, int numVoices,
                                                          Mode initialMode)
    : ScriptModule (controller, initialId, numVoices, initialMode)
{
    addSnippet ("onInit");
    addSnippet ("onControl", "number value");
    createContent (this, getContentPropertiesForDevice());
    addEditorStates ({ "contentShown", "onInitOpen", "onControlOpen", "externalPopupShown" });
    createStates();
    setVoiceResetter (this);
}

JavascriptEnvelopeModulator::~JavascriptEnvelopeModulator()
{
    cleanupBeforeDeletion();
    releaseContent();
    voices.clear();
}

void JavascriptEnvelopeModulator::registerApiClasses (VexaJavascriptEngine& engine)
{
    objects.registerApiClasses (engine, *this, *this, ScriptModuleObjects::envelopeModulator (*this));
}

void JavascriptEnvelopeModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    EnvelopeModulator::prepareToPlay (sampleRate, samplesPerBlock);

    if (auto* network = getActiveNetwork())
    {
        network->prepareToPlay (sampleRate, samplesPerBlock);
        network->setNumChannels (1);
        setVoiceResetter (this);
    }
}

//==============================================================================
float JavascriptEnvelopeModulator::startVoice (int voiceIndex)
{
    if (! isVoice (voiceIndex))
        return 0.0f;

    auto& state = stateOf (voiceIndex);
    state.playing = true;
    state.noteOffReceived = false;

    if (auto* network = getActiveNetwork())
        voices.startVoice (*network, voiceIndex, lastNoteOn);

    return 0.0f;
}

void JavascriptEnvelopeModulator::stopVoice (int voiceIndex)
{
    if (isVoice (voiceIndex))
        stateOf (voiceIndex).noteOffReceived = true;
}

bool JavascriptEnvelopeModulator::isPlaying (int voiceIndex) const { return isVoice (voiceIndex) && stateOf (voiceIndex).playing; }

void JavascriptEnvelopeModulator::reset (int voiceIndex)
{
    if (! isVoice (voiceIndex))
        return;

    auto& state = stateOf (voiceIndex);
    state.playing = state.noteOffReceived = false;
    voices.removeVoice (voiceIndex);
}

void JavascriptEnvelopeModulator::onVoiceReset (bool allVoices, int voiceIndex)
{
    if (! allVoices)
        return reset (voiceIndex);

    for (int i = 0; i < (int) states.size(); ++i)
        reset (i);
}

int JavascriptEnvelopeModulator::getNumActiveVoices() const
{
    return (int) std::count_if (states.begin(), states.end(),
                                [] (const auto& state) { return static_cast<const ScriptEnvelopeState&> (*state).playing; });
}

void JavascriptEnvelopeModulator::calculateBlock (int startSample, int numSamples)
{
    if (auto* network = getActiveNetwork())
        ScriptVoiceTable::renderModulation (*network, getCurrentVoice(), getCalculatedValues() + startSample, numSamples);
}

void JavascriptEnvelopeModulator::handleVexaEvent (const VexaEvent& event)
{
    // Message sees the event; the envelope's Synth object counts no keys.
    const auto seen = objects.beginEvent (event, false);

    if (event.isNoteOn())
        lastNoteOn = event;

    if (auto* network = getActiveNetwork())
        voices.handleVexaEvent (*network, event);

    if (seen)
        objects.endEvent();

    EnvelopeModulator::handleVexaEvent (event);
}

//==============================================================================
float JavascriptEnvelopeModulator::getAttribute (int index) const
{
    return index < numParameters ? EnvelopeModulator::getAttribute (index) : getNetworkFirstParameterHandler().getParameter (index - numParameters);
}

void JavascriptEnvelopeModulator::setInternalAttribute (int index, float value)
{
    if (index < numParameters)
        EnvelopeModulator::setInternalAttribute (index, value);
    else
        getNetworkFirstParameterHandler().setParameter (index - numParameters, value);
}

float JavascriptEnvelopeModulator::getDefaultValue (int index) const
{
    return index < numParameters ? EnvelopeModulator::getDefaultValue (index) : 0.0f;
}

juce::Identifier JavascriptEnvelopeModulator::getIdentifierForParameterIndex (int index) const
{
    if (index < numParameters)
        return index == Monophonic ? "Monophonic" : "Retrigger";

    return getNetworkFirstParameterHandler().getParameterId (index - numParameters);
}
} // namespace vexa
