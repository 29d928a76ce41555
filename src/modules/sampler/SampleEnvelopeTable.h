#pragma once

#include "base/threads/SpinReadWriteLock.h"
#include "data/Table.h"
#include "modules/sampler/ModulatorSamplerSound.h"

namespace vexa
{
/** A curve that shapes a sound over the length of its sample: its gain, its pitch within a semitone, or the cutoff of a
    low-pass filter. The curve is stored as text in the sound's property of its kind, and turned into one value for
    every 32 samples of the file, which the voices read.

    Edits and rebuilds run on the message thread; the voices read on the audio thread and never wait.
*/
class ModulatorSamplerSound::EnvelopeTable final : private ComplexDataUIUpdaterBase::EventListener, private juce::Timer
{
public:
    enum class Kind
    {
        Gain = 0,
        Pitch = 1,
        LowPass = 2
    };

    static constexpr int samplesPerValue = 32;

    /** A waveform that shows the sound under the curve. It is given a new reader of the first microphone position after
        each rebuild, so that it draws again. Message thread.
    */
    class Display
    {
    public:
        virtual ~Display() = default;
        virtual void setReader (std::unique_ptr<juce::AudioFormatReader>) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Display)
    };

    EnvelopeTable (ModulatorSamplerSound&, Kind, const juce::String& text);
    ~EnvelopeTable() override;

    /** Audio thread. The value at a playback position counted from the sample start, folded into the loop of a looping
        sample; 1 while the values are being rebuilt.
    */
    float getValueAt (double position) const noexcept;

    /** Applies the envelope to a buffer whose first sample lies startOffset samples into the file, as a preview plays
        it: a gain multiplies it, a pitch replaces it with one that plays it at the envelope's rates, and a low-pass
        filters it at the sampler's rate through one stage of the voices' filter. Not for the audio thread.
    */
    void applyToBuffer (juce::AudioSampleBuffer&, int startOffset) const;

    void rebuildLookup();

    /** Held weakly; null lets it go. */
    void setDisplay (Display* newDisplay) { display = newDisplay; }
    int getNumValues() const noexcept { return (int) lookup.size(); }
    Kind getKind() const noexcept { return kind; }
    SampleLookupTable& getTable() noexcept { return table; }

    /** The value of a table position of 0 to 1: a gain factor, a rate ratio, or a cutoff in Hz. */
    static float convert (Kind, float tableValue) noexcept;
    static juce::String getValueText (Kind, float tableValue);
    static const juce::Identifier& getPropertyId (Kind) noexcept;

private:
    void applyGainToBuffer (juce::AudioSampleBuffer&, int startOffset) const;
    void applyPitchToBuffer (juce::AudioSampleBuffer&, int startOffset) const;

    /** The cutoffs count in steps of 32 samples from the start of the buffer, not of the file. */
    void applyLowPassToBuffer (juce::AudioSampleBuffer&, double sampleRate) const;

    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType, juce::var) override;
    void timerCallback() override;
    float getValue (int index) const noexcept { return lookup[(size_t) std::clamp (index, 0, (int) lookup.size() - 1)]; }

    ModulatorSamplerSound& sound;
    const Kind kind;
    SampleLookupTable table;
    std::vector<float> lookup;
    juce::Range<int> sampleRange;
    mutable SpinReadWriteLock lock;
    juce::WeakReference<Display> display;
};
} // namespace vexa
