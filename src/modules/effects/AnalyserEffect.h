#pragma once

#include "core/processors/data/ProcessorWithExternalData.h"
#include "core/processors/effects/MasterEffectProcessor.h"
#include "modules/DeferredAttributes.h"

namespace vexa
{
/** Leaves the signal alone, and writes it into a display buffer for a goniometer, an oscilloscope or a spectrum. */
class AnalyserEffect final : public MasterEffectProcessor, public ProcessorWithSingleStaticExternalData
{
public:
    static constexpr auto typeId = "Analyser";

    enum Parameters
    {
        PreviewType = 0,
        BufferSize,
        numParameters
    };

    /** The values of "PreviewType" that give the display buffer the drawing of a kind of view; the others leave it as it is. */
    enum PreviewTypes
    {
        GoniometerPreview = 2,
        OscilloscopePreview,
        SpectrumPreview
    };

    /** The samples of each channel that a new analyser keeps, so that it shows something before it is set up. */
    static constexpr int defaultBufferSize = 8192;

    AnalyserEffect (MainController*, const juce::String& id);

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A audio analysis module"; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float value) override;

    bool hasTail() const override { return false; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void applyEffect (juce::AudioSampleBuffer&, int startSample, int numSamples) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

private:
    std::atomic<int> previewType { 0 }, bufferSize { defaultBufferSize };
    DeferredAttributes deferred { *this, numParameters };
};
} // namespace vexa
