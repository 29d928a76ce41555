#pragma once

#include "core/processors/modulators/EnvelopeModulator.h"
#include "nodes/runtime/voices/PolyHandler.h"

namespace vexa
{
/** An envelope that keeps every voice at full gain until a node network says that the voice has ended.

    In the gain chain of a sound generator that runs a polyphonic network, it lets an envelope node inside the network
    decide when a voice stops: the note-off does nothing here, and the network's reset ends the voice.
*/
class NodalisVoiceKiller final : public EnvelopeModulator, public plyx::Types::VoiceResetter
{
public:
    static constexpr auto typeId = "NodalisVoiceKiller";

    NodalisVoiceKiller (MainController*, const juce::String& id, int numVoices);

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "kills the voices from a nodalis envelope's gate output"; }

    float getAttribute (int) const override { return 0.0f; }
    float getDefaultValue (int) const override { return 0.0f; }
    void setInternalAttribute (int, float) override {}
    void handleVexaEvent (const VexaEvent&) override {}

    float startVoice (int voiceIndex) override;
    void stopVoice (int) override {}
    bool isPlaying (int voiceIndex) const override;
    void reset (int voiceIndex) override;
    void calculateBlock (int startSample, int numSamples) override;

    /** Audio thread, from the network. */
    void onVoiceReset (bool allVoices, int voiceIndex) override;
    int getNumActiveVoices() const override;

    /** Whether the delayed look for the sound generator that owns it has found one. */
    bool isRegisteredWithSynth() const noexcept { return registeredWithSynth; }

private:
    struct State final : ModulatorState
    {
        using ModulatorState::ModulatorState;
        std::atomic<bool> active { false };
    };

    std::unique_ptr<ModulatorState> createSubclassedState (int voiceIndex) const override { return std::make_unique<State> (voiceIndex); }
    void registerWithSynth();

    bool registeredWithSynth = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (NodalisVoiceKiller)
};
} // namespace vexa
