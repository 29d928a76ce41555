#pragma once

#include "core/processors/data/ProcessorWithExternalData.h"
#include "core/processors/effects/VoiceEffectProcessor.h"
#include "data/WaveformBroadcaster.h"
#include "dsp/LinearRamp.h"
#include "dsp/filters/MultiChannelFilter.h"

#include <juce_dsp/juce_dsp.h>

namespace vexa
{
/** Drives each voice into a transfer function, optionally at four times the rate, with a drive that its modulation chain
    moves per sample, a bias, a fixed level compensation and, where the shaping makes an offset, a DC filter per voice.
*/
class PolyshapeFX final : public VoiceEffectProcessor, public ProcessorWithStaticExternalData, public WaveformBroadcaster
{
public:
    static constexpr auto typeId = "PolyshapeFX";

    enum Parameters
    {
        Drive = 0,
        Mode,
        Oversampling,
        Bias,
        numParameters
    };

    PolyshapeFX (MainController*, const juce::String& id, int numVoices);
    ~PolyshapeFX() override;

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A polyphonic wave shaper."; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float value) override;

    bool hasTail() const override { return false; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void startVoice (int voiceIndex, const VexaEvent&) override;
    void applyEffect (int voiceIndex, juce::AudioSampleBuffer&, int startSample, int numSamples) override;
    void renderAllChains (juce::AudioSampleBuffer&, int, int) override {}

    /** The curve for the drive that the modulation gives now. Message thread. */
    WaveformTable getWaveformTableValues (int displayIndex) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

private:
    using DcFilter = MultiChannelFilter<SimpleOnePoleSubType>;

    /** Lets the display follow the modulation, with no work on the audio thread. */
    struct DisplayRefresher final : juce::Timer
    {
        explicit DisplayRefresher (PolyshapeFX& effect) : owner (effect) { startTimer (50); }
        void timerCallback() override { owner.triggerWaveformUpdate(); }

        PolyshapeFX& owner;
    };

    std::span<const float> getTableValues (int index);
    void processSlice (int voiceIndex, juce::AudioSampleBuffer&, int startSample, int numSamples) noexcept;

    std::atomic<float> drive { 1.0f }, bias { 0.0f };
    std::atomic<int> mode { 1 };
    std::atomic<bool> oversampling { false };

    std::array<LinearRamp<float>, maxNumVoices> driveRamps;
    std::vector<std::unique_ptr<juce::dsp::Oversampling<float>>> oversamplers;

    /** One for each voice, and a spare for voices beyond those. */
    std::vector<std::unique_ptr<DcFilter>> dcFilters;

    std::array<float, 512> displayValues {};
    DisplayRefresher displayRefresher { *this };
};
} // namespace vexa
