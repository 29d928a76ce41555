#pragma once

#include "core/processors/modulators/ModulatorChain.h"

namespace vexa
{
/** A modulator chain with the buffers that it renders into: how a module reads its modulation on the audio thread.

    For each range of a block, call renderMonophonicValues() once, and then renderVoiceValues() for each voice. The voice's
    values are then in getReadPointer() or, where that is null, they all equal getConstantValue().
*/
class ModChainEntry
{
public:
    enum class Type
    {
        Normal = 0,
        VoiceStartOnly = 1
    };

    struct ConstructionData
    {
        Processor* parent;
        juce::String id;
        Type type = Type::Normal;
        ModulationMode mode = ModulationMode::GainMode;
    };

    explicit ModChainEntry (const ConstructionData&);

    ModulatorChain* getChain() const noexcept { return chain.get(); }

    /** Blocks may be no longer than this from now on. */
    void prepareToPlay (double sampleRate, int samplesPerBlock);

    void startVoice (int voiceIndex);
    void stopVoice (int voiceIndex);
    void resetVoice (int voiceIndex);
    void handleVexaEvent (const VexaEvent&);

    void renderMonophonicValues (int startSample, int numSamples);
    void renderVoiceValues (int voiceIndex, int startSample, int numSamples);

    /** Both of the above for a module that has one voice, or the neutral value if there is nothing to render. */
    void renderSingleVoice (int startSample, int numSamples);

    /** Flattens monophonic values that hardly move. */
    void simplifyMonophonicValues (int startSample, int numSamples) noexcept;

    /** Replaces voice values that hardly move with a constant. If they do move, the constant becomes 1. */
    void simplifyVoiceValues (int voiceIndex, int startSample, int numSamples) noexcept;

    /** Renders a voice, and simplifies its values if autoSimplifyVoiceValues is set. */
    void renderAndSimplifyVoiceValues (int voiceIndex, int startSample, int numSamples);

    //==============================================================================
    float getValueAt (int sample) const noexcept { return current != nullptr ? current[sample] : constant; }
    float getConstantValue() const noexcept { return constant; }
    const float* getReadPointer (int startSample) const noexcept { return current != nullptr ? current + startSample : nullptr; }
    float* getWritePointer (int startSample) noexcept { return current != nullptr ? current + startSample : nullptr; }

    /** Null if nothing monophonic is active. */
    const float* getMonophonicValues (int startSample) const noexcept;

    /** The first monophonic value of the last block. Any thread. */
    float getMonophonicDisplayValue() const noexcept { return monophonicDisplayValue.load (std::memory_order_relaxed); }

    /** What the voice-start modulators made of the voice that was last started or rendered. */
    float getLastConstantValue() const noexcept { return lastConstant; }

    /** A block that the owner may use until the next rendering. */
    float* getScratchBuffer() noexcept { return scratch.data(); }
    const float* getScratchBuffer() const noexcept { return scratch.data(); }

    void resetToNeutral() noexcept;
    void setDisplayValue (float value) noexcept { chain->setOutputValue (value); }
    void setVoiceStartSnapshot (int voiceIndex, float value) noexcept;
    void setConstantVoiceValue (int voiceIndex, float value) noexcept;
    void applyMonophonicValues (float* values, const float* monophonic, int numSamples) const noexcept;

    //==============================================================================
    // Options that the owner sets before it goes on air.

    bool includeMonophonicValues = true;
    bool autoSimplifyVoiceValues = false;

    /** For an owner that changes the voice values in place: each voice gets its own copy of the monophonic ones. */
    void disableMonoValuesByReference() noexcept { monoValuesByReference = false; }

    /** Called after each polyphonic envelope, with the block that it calculated. */
    std::function<void (int voiceIndex, EnvelopeModulator*, const float* values, int startSample, int numSamples)> envelopeCallback;

private:
    void renderVoiceModulators (int voiceIndex, int startSample, int numSamples, bool withMonophonic);
    void updateDisplay (int startSample, int numSamples);

    const std::unique_ptr<ModulatorChain> chain;
    std::vector<float> voiceValues, monoValues, scratch;
    float* current = nullptr;
    bool monoValuesByReference = true;

    float constant, lastConstant, lastMonoConstant;
    std::atomic<float> monophonicDisplayValue { 1.0f };
    std::array<float, maxNumVoices> lastVoiceValues, voiceStartSnapshot;
};
} // namespace vexa
