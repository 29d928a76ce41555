#pragma once

#include "core/processors/data/ProcessorWithExternalData.h"
#include "core/processors/effects/MonophonicEffectProcessor.h"
#include "core/processors/effects/VoiceEffectProcessor.h"
#include "dsp/filters/HarmonicFilterBank.h"
#include "modules/DeferredAttributes.h"

namespace vexa
{
/** What both harmonic filters share: resonant peaks on the played note and its harmonics, whose gains come from two slider
    packs in decibels and a crossfade between them. The third pack shows the gains in use. The output is mono on both sides.
*/
template <typename EffectBase>
class HarmonicFilterModule : public EffectBase, public SliderPackProcessor
{
public:
    enum Parameters
    {
        NumFilterBands = 0,
        QFactor,
        Crossfade,
        SemiToneTranspose,
        numParameters
    };

    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float value) override;
    bool hasTail() const override { return false; }

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

protected:
    template <typename... Arguments>
    HarmonicFilterModule (int numBanks, MainController*, const juce::String& id, Arguments...);

    /** Retunes a bank to the note, and clears it. */
    void startNote (HarmonicFilterBank&, const VexaEvent&) noexcept;

    /** Filters a slice with the crossfade that the modulation gives; the packs follow it if asked to. */
    void filterSlice (HarmonicFilterBank&, juce::AudioSampleBuffer&, int startSample, int numSamples, bool updateMixPack) noexcept;

    std::vector<HarmonicFilterBank> banks;

private:
    void setCrossfade (float value, juce::NotificationType);

    std::atomic<int> bandSetting { 0 }, semitones { 0 };
    std::atomic<double> q { 12.0 };
    std::atomic<float> crossfade { 0.5f };

    /** The number of bands resizes the slider packs. */
    DeferredAttributes deferred { *this, numParameters };
};

/** Tunes a bank for each voice at its start. */
class HarmonicFilter final : public HarmonicFilterModule<VoiceEffectProcessor>
{
public:
    static constexpr auto typeId = "HarmonicFilter";

    HarmonicFilter (MainController*, const juce::String& id, int numVoices);

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override
    {
        return "A set of tuned hi-resonant peak filters that are set to the root frequency and harmonics of each note";
    }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void startVoice (int voiceIndex, const VexaEvent&) override;
    void applyEffect (int voiceIndex, juce::AudioSampleBuffer&, int startSample, int numSamples) override;
    void renderAllChains (juce::AudioSampleBuffer&, int, int) override {}

private:
    HarmonicFilterBank& getBank (int voiceIndex) noexcept;

    std::atomic<int> lastStartedVoice { -1 };
};

/** Tunes one bank to the last note played. */
class HarmonicMonophonicFilter final : public HarmonicFilterModule<MonophonicEffectProcessor>
{
public:
    static constexpr auto typeId = "HarmonicFilterMono";

    HarmonicMonophonicFilter (MainController*, const juce::String& id);

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override
    {
        return "A set of tuned hi-resonant peak filters that are set to the root frequency and harmonics of the last played note";
    }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void startMonophonicVoice (const VexaEvent&) override;
    void applyEffect (juce::AudioSampleBuffer&, int startSample, int numSamples) override;
};
} // namespace vexa
