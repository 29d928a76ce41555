/*
 * Declares a voice effect that follows each voice from startVoice through renderVoice to its end
 * by reset or by the network's onVoiceReset. The voice table is the state that these methods
 * share, and its size is the number of active voices. The hooks for whole buffers are empty, since
 * the sound is processed voice by voice.
 */
#pragma once

#include "core/processors/effects/VoiceEffectProcessor.h"
#include "scripting/processors/ScriptModule.h"
#include "scripting/processors/ScriptVoiceTable.h"

namespace vexa
{
/** Processes each voice of its synth through its polyphonic network; the script serves its interface. A voice stays alive
    through it until the network ends it.
*/
class JavascriptPolyphonicEffect final : public ScriptModule<VoiceEffectProcessor>, public plyx::Types::VoiceResetter
{
public:
    // The values serve as callback indexes, so they must keep the order in which the constructor
    // adds the snippets.
    enum Callback
    {
        onInit = 0,
        onControl
    };

    static constexpr auto typeId = "PolyScriptFX";

    JavascriptPolyphonicEffect (MainController*, const juce::String& id, int numVoices);
    ~JavascriptPolyphonicEffect() override;

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A polyphonic scriptable audio effect."; }
    bool isPolyphonic() const override { return true; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    bool hasTail() const override;
    bool isSuspendedOnSilence() const override;
    void handleVexaEvent (const VexaEvent&) override;

    void renderAllChains (juce::AudioSampleBuffer&, int, int) override {}
    void preRenderCallback (int, int) override {}
    void renderVoice (int voiceIndex, juce::AudioSampleBuffer&, int startSample, int numSamples) override;
    void applyEffect (int, juce::AudioSampleBuffer&, int, int) override {}
    void startVoice (int voiceIndex, const VexaEvent&) override;
    // A stopped voice keeps its place in the table and can ring out; the note-off itself reaches
    // the network through handleVexaEvent.
    void stopVoice (int) override {}
    void reset (int voiceIndex) override;

    void onVoiceReset (bool allVoices, int voiceIndex) override;
    int getNumActiveVoices() const override { return voices.size(); }

    int getControlCallbackIndex() const override { return onControl; }


private:
    void registerApiClasses (VexaJavascriptEngine&) override;

    ScriptVoiceTable voices;
};
} // namespace vexa
