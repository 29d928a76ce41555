#pragma once

#include "core/processors/data/AudioSampleProcessor.h"
#include "core/processors/effects/MasterEffectProcessor.h"
#include "dsp/convolution/ConvolutionEffectBase.h"
#include "modules/DeferredAttributes.h"

namespace vexa
{
/** Convolves the chain's signal with the impulse response in its audio file. */
class ConvolutionEffect final : public MasterEffectProcessor,
                                public AudioSampleProcessor,
                                private ComplexDataUIUpdaterBase::EventListener,
                                public ConvolutionEffectBase
{
public:
    static constexpr auto typeId = "Convolution";

    enum Parameters
    {
        DryGain = 0,
        WetGain,
        Latency,
        ImpulseLength,
        ProcessInput,
        UseBackgroundThread,
        Predelay,
        HiCut,
        Damping,
        FFTType,
        numParameters
    };

    ConvolutionEffect (MainController*, const juce::String& id);
    ~ConvolutionEffect() override;

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A convolution reverb effect."; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float value) override;

    bool hasTail() const override { return true; }
    /** Never: the chain would pass a quiet input on as it is, whatever the gains, and cut the tail under its threshold.
        The engine rests by itself once nothing of its impulse is left at any level, which saves the convolvers' work. */
    bool isSuspendedOnSilence() const override { return false; }
    void voicesKilled() override { resetBase(); }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void applyEffect (juce::AudioSampleBuffer&, int startSample, int numSamples) override;

    Impulse getImpulse() const override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

private:
    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType, juce::var) override;

    std::atomic<int> latency { 0 };

    /** What rebuilds the convolvers, or starts their thread. */
    DeferredAttributes deferred { *this, numParameters };
};
} // namespace vexa
