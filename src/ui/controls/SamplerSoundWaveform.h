#pragma once

#include "base/valuetree/Listeners.h"
#include "modules/sampler/ModulatorSampler.h"
#include "ui/widgets/audio/AudioDisplayComponent.h"

namespace vexa
{
/** The waveform of one sound of a sampler, with its played range, sample-start range, loop and loop crossfade laid
    over it, and a marker where the playing voice started inside the sample-start range. Message thread only.
*/
class SamplerSoundWaveform final : public AudioDisplayComponent, private juce::Timer, private Processor::DeleteListener
{
public:
    enum AreaIndex
    {
        PlayArea = 0,
        SampleStartArea,
        LoopArea,
        LoopCrossfadeArea,
        numAreas
    };

    enum ColourIds
    {
        backgroundColour = 0
    };

    /** Length in samples, sample rate and the format of getTimeText(): 0 samples, 1 milliseconds, 2 min:sec:ms. */
    struct TimeProperties
    {
        double numSamples = 0.0, sampleRate = 0.0;
        int format = 2;
    };

    explicit SamplerSoundWaveform (ModulatorSampler*);
    ~SamplerSoundWaveform() override;

    /** Always shows the sound's first microphone position; the index is kept for callers that name one. */
    void setSoundToDisplay (const ModulatorSamplerSound* sound, int micIndex = 0);
    const ModulatorSamplerSound* getCurrentSound() const noexcept { return sound.get(); }

    void updateRanges (SampleArea* areaToSkip = nullptr) override;
    double getSampleRate() const override;
    float getNormalisationGain() const override;

    /** The time of a position from 0 to 1 of the shown sample; empty without a sample rate. */
    juce::String getTimeText (double normalisedPosition) const;
    TimeProperties& getTimeProperties() noexcept { return timeProperties; }

    /** From 0 to 1 inside the sample-start area, or -1 when no voice shows one. */
    void setSampleStartPosition (double position) noexcept { sampleStartPosition = position; }
    double getSampleStartPosition() const noexcept { return sampleStartPosition; }
    float getCrossfadeGamma() const noexcept { return crossfadeGamma; }
    float getThumbnailGain() const noexcept { return thumbnailGain; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override { repaint(); }

private:
    void timerCallback() override;
    void processorDeleted (Processor*) override { stopTimer(); }
    void updateChildEditorList (bool) override {}

    void setPlayPosition (double);
    void updateGain();
    juce::var property (const juce::Identifier&) const;
    juce::Range<int> limits (const juce::Identifier&) const;

    bool previewPlaying = false;
    juce::WeakReference<Processor> sampler;
    ModulatorSamplerSound::Ptr sound;
    int numSamples = 0;
    double sampleStartPosition = -1.0, playPosition = 0.0;
    float crossfadeGamma = 1.0f, thumbnailGain = 1.0f;
    valuetree::PropertyListener crossfadeGammaListener;
    TimeProperties timeProperties;
};
} // namespace vexa
