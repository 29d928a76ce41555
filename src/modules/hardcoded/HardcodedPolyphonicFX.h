/*
 * Declares the voice effect that runs a compiled network with separate state for each voice. It is
 * both the host of the network and the receiver of its voice resets, so the network itself can end
 * a voice. The voice table carries that decision from the reset callback to the rendering.
 */
#pragma once

#include "core/processors/effects/VoiceEffectProcessor.h"
#include "modules/hardcoded/HardcodedSwappableEffect.h"
#include "nodes/runtime/voices/VoiceDataTable.h"

namespace vexa
{
/** Runs the polyphonic form of a compiled network on each voice, and keeps the voice alive until the network ends it. */
class HardcodedPolyphonicFX final : public plyx::Types::VoiceResetter,
                                    public HardcodedModule<VoiceEffectProcessor>,
                                    public RoutableProcessor
{
public:
    static constexpr auto typeId = "HardcodedPolyphonicFX";

    HardcodedPolyphonicFX (MainController*, const juce::String& id, int numVoices);

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A polyphonic hardcoded FX."; }

    // Limits the block size to maxBlockSize before the module and its network are prepared.
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

    bool hasTail() const override;
    bool isSuspendedOnSilence() const override;

    void startVoice (int voiceIndex, const VexaEvent&) override;
    void reset (int voiceIndex) override;
    void handleVexaEvent (const VexaEvent&) override;

    // Empty because the network has already done its work on each voice, and nothing is left to do
    // on the sum.
    void renderAllChains (juce::AudioSampleBuffer&, int, int) override {}

    /** In one piece, since there is no modulation to follow. */
    void renderVoice (int voiceIndex, juce::AudioSampleBuffer&, int startSample, int numSamples) override;
    void applyEffect (int voiceIndex, juce::AudioSampleBuffer&, int startSample, int numSamples) override;

    // Called through the VoiceResetter interface that the network's poly handler is given. The
    // index counts only if allVoices is false.
    void onVoiceReset (bool allVoices, int voiceIndex) override;
    int getNumActiveVoices() const override { return voices.size(); }

private:
    static constexpr int maxBlockSize = 1024;

    // The voices that the network has not ended yet. A voice missing here has no tail, whatever
    // the network still computes.
    plyx::Types::VoiceDataTable voices;
};
} // namespace vexa
