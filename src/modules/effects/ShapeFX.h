#pragma once

#include "base/threads/SpinLock.h"
#include "core/processors/data/LookupTableProcessor.h"
#include "core/processors/effects/MasterEffectProcessor.h"
#include "data/WaveformBroadcaster.h"
#include "dsp/DelayLine.h"
#include "dsp/LinearRamp.h"
#include "dsp/Smoother.h"
#include "dsp/dynamics/Dynamics.h"

#include <juce_dsp/juce_dsp.h>

namespace vexa
{
/** A stereo waveshaper: filters, gain, bias, an input limiter, a transfer function at up to 16 times the rate, bit reduction,
    a DC block, loudness compensation and a dry/wet mix whose dry path waits for the oversampling.

    Displays read its current transfer curve through the broadcaster, which is refreshed after every change.
*/
class ShapeFX final : public MasterEffectProcessor,
                      public LookupTableProcessor,
                      public WaveformBroadcaster,
                      private ComplexDataUIUpdaterBase::EventListener
{
public:
    static constexpr auto typeId = "ShapeFX";

    enum Parameters
    {
        BiasLeft = 0,
        BiasRight,
        HighPass,
        LowPass,
        Mode,
        Oversampling,
        Gain,
        Reduce,
        Autogain,
        LimitInput,
        Drive,
        Mix,
        BypassFilters,
        numParameters
    };

    ShapeFX (MainController*, const juce::String& id);
    ~ShapeFX() override;

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A general purpose waveshaper effect. "; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float value) override;

    bool hasTail() const override { return false; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void applyEffect (juce::AudioSampleBuffer&, int startSample, int numSamples) override;

    WaveformTable getWaveformTableValues (int displayIndex) override;

    /** The loudness compensation in force: 1 without autogain. */
    float getAutogainValue() const noexcept { return autogainValue; }

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

private:
    using Oversampler = juce::dsp::Oversampling<float>;

    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType, juce::var) override;

    void updateGain();
    void updateMix() noexcept;
    void prepareOversamplers();
    void takeUpOversampling() noexcept;
    void updateFilters();
    void updateDisplay();

    float shape (float x) const noexcept;
    void shapeAndReduce (std::span<float* const> channels, int numSamples) noexcept;

    std::atomic<float> biasLeft { 0.0f }, biasRight { 0.0f }, highPass { 20.0f }, lowPass { 20000.0f }, gain { 1.0f }, reduce { 0.0f },
        drive { 0.0f }, mix { 1.0f };
    std::atomic<int> mode { 1 }, oversamplingFactor { 1 };
    std::atomic<bool> autogain { true }, limitInput { true }, bypassFilters { false };

    std::atomic<float> autogainValue { 1.0f }, saturation { 0.0f };

    /** One for each factor from 2 to 16, made up front: a change of factor on the audio thread only picks another. */
    SpinLock shaperLock;
    std::array<std::unique_ptr<Oversampler>, 4> oversamplers;
    Oversampler* oversampler = nullptr;
    int factorInUse = 1;

    std::array<float, 512> displayValues {};
    float displayNormalisation = 0.0f;

    juce::AudioSampleBuffer dryBuffer { 2, 0 };
    std::array<DelayLine, 2> dryDelays { DelayLine (1024), DelayLine (1024) };

    Smoother gainSmoother, autogainSmoother;
    std::array<LinearRamp<float>, 2> wetRamps { LinearRamp<float> (1.0f), LinearRamp<float> (1.0f) }, dryRamps;
    LinearRamp<float> reduceRamp { 1.0f };
    std::atomic<bool> mixChanged { false }, gainChanged { false };

    /** High pass, low pass and DC block, each for the left and the right channel. */
    std::array<juce::IIRFilter, 2> highPassFilters, lowPassFilters, dcFilters;

    Limiter limiter;
};
} // namespace vexa
