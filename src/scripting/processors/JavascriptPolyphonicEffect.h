#pragma once

#include "core/processors/effects/VoiceEffectProcessor.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ScriptVoiceTable.h"

namespace vexa
{
/** Processes each voice of its synth through its polyphonic network; the script serves its interface. A voice stays alive
    through it until the network ends it.
*/
class JavascriptPolyphonicEffect final : public VoiceEffectProcessor,
                                         public ProcessorWithScriptingContent,
                                         public JavascriptProcessor,
                                         public plyx::Types::VoiceResetter
{
public:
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
    void stopVoice (int) override {}
    void reset (int voiceIndex) override;

    void onVoiceReset (bool allVoices, int voiceIndex) override;
    int getNumActiveVoices() const override { return voices.size(); }

    int getControlCallbackIndex() const override { return onControl; }
    void controlCallbackFinished (const juce::Result& result) override { reportFailure (result); }
    bool hasScript() const override { return true; }
    void recompile() override { compileScript(); }

    float getAttribute (int index) const override { return getActiveParameterHandler().getParameter (index); }
    void setInternalAttribute (int index, float value) override { getActiveParameterHandler().setParameter (index, value); }
    int getNumParameters() const override { return getActiveParameterHandler().getNumParameters(); }
    juce::Identifier getIdentifierForParameterIndex (int index) const override { return getActiveParameterHandler().getParameterId (index); }
    int getParameterIndexForIdentifier (const juce::Identifier& id) const override { return getActiveParameterHandler().getParameterIndex (id); }

    juce::ValueTree exportScriptContent() const override { return exportContentValues(); }
    void restoreScriptContent (const juce::ValueTree& values) override { restoreContentValues (values); }
    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

private:
    void registerApiClasses (VexaJavascriptEngine&) override;
    void postCompileHook() override;

    ScriptVoiceTable voices;
    double lastSampleRate = 0.0;
    int lastBlockSize = 0;
};
} // namespace vexa
