#pragma once

#include "core/controller/ControlledObject.h"
#include "core/processors/synths/ModulatorSynthSound.h"
#include "modules/sampler/streaming/StreamingSamplerSound.h"

#include <bitset>

namespace vexa
{
class SampleMap;
class ModulatorSampler;

/** The names of the properties of a mapped sample, as the "sample" trees of a sample map store them. */
namespace SampleIds
{
#define VEXA_SAMPLE_ID(name) inline const juce::Identifier name (#name);
VEXA_SAMPLE_ID (Unused)
VEXA_SAMPLE_ID (ID)
VEXA_SAMPLE_ID (FileName)
VEXA_SAMPLE_ID (Root)
VEXA_SAMPLE_ID (HiKey)
VEXA_SAMPLE_ID (LoKey)
VEXA_SAMPLE_ID (LoVel)
VEXA_SAMPLE_ID (HiVel)
VEXA_SAMPLE_ID (RRGroup)
VEXA_SAMPLE_ID (Volume)
VEXA_SAMPLE_ID (Pan)
VEXA_SAMPLE_ID (Normalized)
VEXA_SAMPLE_ID (NormalizedPeak)
VEXA_SAMPLE_ID (Pitch)
VEXA_SAMPLE_ID (SampleStart)
VEXA_SAMPLE_ID (SampleEnd)
VEXA_SAMPLE_ID (SampleStartMod)
VEXA_SAMPLE_ID (LoopStart)
VEXA_SAMPLE_ID (LoopEnd)
VEXA_SAMPLE_ID (LoopXFade)
VEXA_SAMPLE_ID (LoopEnabled)
VEXA_SAMPLE_ID (LowerVelocityXFade)
VEXA_SAMPLE_ID (UpperVelocityXFade)
VEXA_SAMPLE_ID (SampleState)
VEXA_SAMPLE_ID (Reversed)
VEXA_SAMPLE_ID (GainTable)
VEXA_SAMPLE_ID (PitchTable)
VEXA_SAMPLE_ID (LowPassTable)
VEXA_SAMPLE_ID (NumQuarters)
#undef VEXA_SAMPLE_ID
} // namespace SampleIds

/** One mapped sample of a sampler: note and velocity ranges, a round-robin group and playback properties, with one
    streamed sample for each microphone position.

    Its state is its "sample" tree. Edits go through setSampleProperty(), which clamps them and keeps the range and loop
    consistent; the sample map hands every change of the tree back through updateInternalData(), which updates what the
    voices read on the audio thread.
*/
class ModulatorSamplerSound final : public ModulatorSynthSound, public ControlledObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ModulatorSamplerSound>;

    class EnvelopeTable;

    /** Builds the streamed samples through the map's sound pool and applies the stored properties. */
    ModulatorSamplerSound (SampleMap&, const juce::ValueTree& data, WavocMonolithInfo::Ptr monolith);
    ~ModulatorSamplerSound() override;

    bool appliesToNote (int note) override;
    bool appliesToChannel (int) override { return true; }
    bool appliesToVelocity (int velocity) override;

    //==============================================================================
    juce::var getSampleProperty (const juce::Identifier&) const;
    static juce::var getDefaultPropertyValue (const juce::Identifier&, const StreamingSamplerSound* first);

    /** Clamps into getPropertyLimits() and corrects the range and loop first. Message, script or loading thread. */
    void setSampleProperty (const juce::Identifier&, const juce::var& value, bool useUndo = false);

    /** The interval that setSampleProperty() clamps into; [0, 0] without a streamed sample. */
    juce::Range<int> getPropertyLimits (const juce::Identifier&) const;
    juce::String getPropertyText (const juce::Identifier&) const;

    static bool isStreamingProperty (const juce::Identifier&);

    /** Called by the sample map for every change of the tree. A streaming change runs as a job on the loading thread
        unless allowDeferral is false, for a caller that already is there.
    */
    void updateInternalData (const juce::Identifier&, const juce::var& newValue, bool allowDeferral = true);

    const juce::ValueTree& getData() const noexcept { return data; }

    /** Its index among the map's samples, -1 outside a map. */
    int getSampleIndex() const;

    //==============================================================================
    // What the voices read, for any thread.

    float getGainFactor() const noexcept { return gainFactor; }
    double getPitchFactor() const noexcept { return pitchFactor; }
    float getBalanceGain (bool right) const noexcept { return right ? rightGain : leftGain; }
    float getNormalizationGain() const noexcept { return normalized && normalizationGain >= 0.0f ? normalizationGain.load() : 1.0f; }
    int getRRGroup() const noexcept { return rrGroup; }
    int getRootNote() const noexcept { return rootNote; }
    int getNumMics() const noexcept { return samples.size(); }

    /** 1 outside the crossfade areas at the edges of the velocity range. */
    float getVelocityCrossfadeGain (int velocity) const noexcept;

    /** Half open. */
    juce::Range<int> getKeyRange() const;
    juce::Range<int> getVelocityRange() const;

    /** 2^((HiKey - Root) / 12); 1 without a streamed sample. */
    double getHighestPitchRatio() const;

    /** When the highest pitch ratio exceeds 8 the voices can't stream fast enough, so the samples load whole. */
    void loadEntireSampleIfMaxPitch();

    int setMaxRRGroup (int);

    //==============================================================================
    StreamingSamplerSound* getSampleForMic (int index) const noexcept { return samples[index].get(); }
    const juce::ReferenceCountedArray<StreamingSamplerSound>& getStreamedSamples() const noexcept { return samples; }

    bool isPurged() const noexcept { return purged; }
    void setSoundPurged (bool);
    void setMicPurged (int index, bool);
    bool isMicPurged (int index) const noexcept { return juce::isPositiveAndBelow (index, 8) && purgedMics[(size_t) index]; }

    bool isReversed() const noexcept { return reversed; }
    void setPlayReversed (bool);

    void refreshFileState();
    bool areAllFilesPresent() const noexcept { return allFilesPresent; }

    /** A streamed sample that is not purged and has (or has not) preloaded data. */
    bool hasUnloadedMic() const;
    bool hasLoadedMic() const;

    /** One microphone position from a start offset to the end of the file, with the sound's pitch and pan, normalisation,
        volume and envelopes applied; a looping sound repeats its loop until the buffer lasts at least three seconds at
        the master rate. The playback rate goes to the last argument. Empty without a reader. Not for the audio thread.
    */
    juce::AudioSampleBuffer renderPreview (int mic, int startOffset, double masterSampleRate, double& playbackRate) const;

    /** The caller owns the reader; null without a streamed sample. */
    std::unique_ptr<juce::AudioFormatReader> createReaderForMic (int index) const;

    /** Set by the sampler when it drops all its sounds: queued streaming changes are then ignored. */
    void setRemoved() noexcept { removed = true; }
    bool isRemoved() const noexcept { return removed; }

    /** 0 gain, 1 pitch, 2 low-pass; null while the sound has none of that kind. Any thread. */
    EnvelopeTable* getEnvelopeTable (int kind) const noexcept;

    ModulatorSampler* getSampler() const;
    SampleMap* getSampleMap() const { return map.get(); }

    /** Changes a selection after a regular expression matched against "FileName". "add:" and "sub:" keep the selection
        and add or remove; any other pattern starts a new one. Expressions joined by "&" must all match.
    */
    static void selectSoundsByPattern (const juce::String& pattern, ModulatorSampler&, juce::Array<Ptr>& selection);

    /** The highest round-robin group of the sounds that cover each note and velocity. */
    class RRGroupTable
    {
    public:
        void clear() noexcept { cells.fill (0); }
        void addSound (const ModulatorSamplerSound&) noexcept;

        /** -1 outside 0..127. */
        int getHighestGroup (int note, int velocity) const noexcept;

    private:
        std::array<std::int8_t, 128 * 128> cells {};
    };

private:
    void pushStreamingValue (const juce::Identifier&, int value);
    void updateNormalization (bool shouldNormalize);
    void updateEnvelopeTable (int kind, const juce::String& text);
    int getRangeValue (const juce::Identifier&) const;
    int getFileLength() const;

    juce::WeakReference<SampleMap> map;
    juce::ValueTree data;
    juce::UndoManager* undoManager = nullptr;

    std::atomic<float> normalizationGain { -1.0f };
    std::atomic<bool> normalized { false }, purged { false }, reversed { false }, allFilesPresent { true }, removed { false };
    std::atomic<double> numQuarters { 0.0 };
    std::atomic<int> upperVelocityXFade { 0 }, lowerVelocityXFade { 0 }, rrGroup { 1 }, maxRRGroup { 1 }, rootNote { 0 };
    std::bitset<128> velocities, notes;
    std::atomic<float> gainFactor { 1.0f }, leftGain { 1.0f }, rightGain { 1.0f };
    std::atomic<double> pitchFactor { 1.0 };
    std::bitset<8> purgedMics;
    const bool multiMic;
    juce::ReferenceCountedArray<StreamingSamplerSound> samples;
    bool deferStreamingChanges = true;

    // The voices read the tables through these; one that goes is deleted while the audio is suspended.
    std::array<std::atomic<EnvelopeTable*>, 3> envelopes {};
    std::array<std::unique_ptr<EnvelopeTable>, 3> ownedEnvelopes;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ModulatorSamplerSound)
};
} // namespace vexa
