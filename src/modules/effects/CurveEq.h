#pragma once

#include "base/async/LambdaBroadcaster.h"
#include "base/threads/SpinReadWriteLock.h"
#include "core/processors/data/ProcessorWithExternalData.h"
#include "core/processors/effects/MasterEffectProcessor.h"
#include "dsp/filters/MultiChannelFilter.h"

namespace vexa
{
/** A parametric equaliser with as many bands as are added, in series, and a spectrum of its output.

    Attribute index = band x 5 + band parameter. Bands are added and removed on the message thread; the audio thread skips a
    block while that happens.
*/
class CurveEq final : public MasterEffectProcessor, public ProcessorWithSingleStaticExternalData
{
public:
    static constexpr auto typeId = "CurveEq";

    enum BandParameter
    {
        Gain = 0,
        Freq,
        Q,
        Enabled,
        Type,
        BandOffset
    };

    /** The types of a band, as its "Type" attribute numbers them. */
    enum class FilterType
    {
        LowPass = 0,
        HighPass,
        LowShelf,
        HighShelf,
        Peak
    };

    CurveEq (MainController*, const juce::String& id);
    ~CurveEq() override;

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A parametric EQ with a variable amount of filter bands."; }

    int getNumParameters() const override;
    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float value) override;

    /** A peak band, with its gain in decibels, at the index or, for -1, after the others. */
    void addFilterBand (double frequency, double gainDecibels, int index = -1);

    /** -1 removes the last band. */
    void removeFilterBand (int index);
    int getNumFilterBands() const;

    /** What a display draws of a band; nothing for an index out of range. Message thread. */
    FilterDisplayCoefficients getBandCoefficients (int index) const;

    void enableSpectrumAnalyser (bool shouldBeEnabled);

    /** Tells editors of "BandAdded", "BandRemoved" and "FFTEnabled", with the band's index or the flag. */
    LambdaBroadcaster<juce::String, juce::var>& getEventBroadcaster() noexcept { return eventBroadcaster; }

    bool hasTail() const override { return false; }
    bool isSuspendedOnSilence() const override { return true; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void applyEffect (juce::AudioSampleBuffer&, int startSample, int numSamples) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

private:
    struct Band
    {
        Band (double sampleRate, double frequency, double gain);

        MultiChannelFilter<StaticBiquadSubType> filter;
        std::atomic<bool> enabled { true };
    };

    using BandList = std::vector<std::unique_ptr<Band>>;

    /** Puts a new list in place, and deletes the old one after the lock. */
    void replaceBands (BandList);
    void bandsChanged();

    mutable SpinReadWriteLock bandLock;
    BandList bands;
    double lastSampleRate = 44100.0;
    LambdaBroadcaster<juce::String, juce::var> eventBroadcaster;
};
} // namespace vexa
