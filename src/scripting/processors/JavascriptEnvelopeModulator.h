#pragma once

#include "core/processors/modulators/EnvelopeModulator.h"
#include "scripting/processors/ScriptModule.h"
#include "scripting/processors/ScriptModuleObjects.h"
#include "scripting/processors/ScriptVoiceTable.h"

namespace vexa
{
/** A polyphonic envelope whose signal comes from its network alone; the script serves its interface. A voice plays from
    its start until the network ends it through the voice resetter, or the synth resets it: a note-off alone never ends it.
*/
class JavascriptEnvelopeModulator final : public ScriptModule<EnvelopeModulator>, public plyx::Types::VoiceResetter
{
public:
    enum Callback
    {
        onInit = 0,
        onControl
    };

    static constexpr auto typeId = "ScriptEnvelopeModulator";

    JavascriptEnvelopeModulator (MainController*, const juce::String& id, int numVoices, Mode);
    ~JavascriptEnvelopeModulator() override;

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "Creates a scriptable polyphonic modulation signal."; }
    bool isPolyphonic() const override { return true; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    float startVoice (int voiceIndex) override;
    void stopVoice (int voiceIndex) override;
    bool isPlaying (int voiceIndex) const override;
    void reset (int voiceIndex) override;
    void calculateBlock (int startSample, int numSamples) override;
    void handleVexaEvent (const VexaEvent&) override;

    // The network ends voices through these.
    void onVoiceReset (bool allVoices, int voiceIndex) override;
    int getNumActiveVoices() const override;

    int getControlCallbackIndex() const override { return onControl; }

    /** "Monophonic" and "Retrigger" come first; the network's or the interface's attributes follow. */
    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float value) override;
    float getDefaultValue (int index) const override;
    juce::Identifier getIdentifierForParameterIndex (int index) const override;
    int getNumAttributes() const override { return getActiveParameterHandler().getNumParameters() + numParameters; }

    /** These two report the routed handler's own index and count, without the envelope's two attributes. */
    int getParameterIndexForIdentifier (const juce::Identifier& id) const override
    {
        return getNetworkFirstParameterHandler().getParameterIndex (id);
    }
    int getNumParameters() const override { return getNetworkFirstParameterHandler().getNumParameters(); }


private:
    struct ScriptEnvelopeState : ModulatorState
    {
        using ModulatorState::ModulatorState;

        bool playing = false, noteOffReceived = false;
    };

    std::unique_ptr<ModulatorState> createSubclassedState (int voiceIndex) const override
    {
        return std::make_unique<ScriptEnvelopeState> (voiceIndex);
    }

    ScriptEnvelopeState& stateOf (int voiceIndex) const { return static_cast<ScriptEnvelopeState&> (*states[(size_t) voiceIndex]); }
    bool isVoice (int voiceIndex) const noexcept { return juce::isPositiveAndBelow (voiceIndex, (int) states.size()); }

    void registerApiClasses (VexaJavascriptEngine&) override;

    ScriptModuleObjects objects;
    ScriptVoiceTable voices;
    VexaEvent lastNoteOn;
};
} // namespace vexa
