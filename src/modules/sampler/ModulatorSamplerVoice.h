#pragma once

#include "core/processors/synths/ModulatorSynthVoice.h"
#include "dsp/filters/MultiChannelFilter.h"
#include "modules/sampler/streaming/StreamingSamplerVoice.h"

namespace vexa
{
class ModulatorSampler;
class ModulatorSamplerSound;

/** Plays one sampler sound for one note: a streaming voice for each microphone position reads and resamples the sample,
    and this voice adds the sound's volume, balance, normalisation, velocity crossfade and group gain, then the synth's
    gain modulation and voice effects. Each microphone position plays into a stereo pair of its own, at its level.

    Audio thread, but for prepareToPlay(), the settings and the loader sizes, which the sampler changes on the loading
    thread while the audio is suspended.
*/
class ModulatorSamplerVoice : public ModulatorSynthVoice
{
public:
    ModulatorSamplerVoice (ModulatorSampler*, int numMicPositions = 1);
    ~ModulatorSamplerVoice() override;

    void startNote (int noteNumber, float velocity, juce::SynthesiserSound*, int pitchWheel) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void calculateBlock (int startSample, int numSamples) override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void resetVoice() override;
    void checkRelease() override;

    void setNonRealtime (bool isNonRealtime);
    void setLoaderBufferSize (int);

    /** The share of the time that the loaders of all microphone positions spent reading since the last call. */
    float getDiskUsage() noexcept;

    /** What the streaming buffers of all microphone positions take: four times a buffer's length for each. */
    int getMemoryUsage() const noexcept;

    /** The stretcher is on unless the mode is "Disabled". */
    void setTimestretchOptions (int mode, const juce::Identifier& engine, double tonality);
    void setTimestretchRatio (double) noexcept;

    /** With lazy loading, a voice of a sound without preloaded data waits silently while this job loads it. */
    void setPlayFromPurge (bool shouldLoadLazily);
    bool isWaitingForData() const noexcept { return pendingStart && loadedNote.load() != waitingNote.load(); }

    ModulatorSamplerSound* getCurrentSamplerSound() const noexcept { return currentSound; }
    int getNumMicPositions() const noexcept { return (int) streamingVoices.size(); }
    StreamingSamplerVoice& getStreamingVoice (int mic) noexcept { return *streamingVoices[(size_t) mic]; }

private:
    struct PlayFromPurger final : SampleThreadPool::Job
    {
        explicit PlayFromPurger (ModulatorSamplerVoice& owner) : Job ("Play from purge"), voice (owner) {}
        ~PlayFromPurger() override { detach(); }

        /** Audio thread. */
        void start (ModulatorSamplerSound&);
        Result runJob() override;

        ModulatorSamplerVoice& voice;

        /** The sound of the latest note that waits, set before that note's number is raised. */
        std::atomic<ModulatorSamplerSound*> sound { nullptr };

        /** A stop request is answered once, by running again later; it stays set until the job is recycled. */
        std::atomic<bool> stopAnswered { false };
    };

    /** Starts the streaming voices of the current sound. Returns the step of the first that started, or 0 if none could,
        and sets the offset that they start at.
    */
    double startStreaming (int& offset);
    bool renderMic (int mic, juce::AudioSampleBuffer& target, int startSample, int numSamples, const float* steps, double totalStep);

    ModulatorSampler& sampler;
    std::vector<std::unique_ptr<StreamingSamplerVoice>> streamingVoices;
    ModulatorSamplerSound* currentSound = nullptr;
    float velocityGain = 1.0f;

    /** From the sampler's note start: 0 to 1 is a share of the sound's start modulation, -n an offset of n samples. */
    float sampleStartValue = 0.0f;
    int startNoteNumber = 0, startPitchWheel = 0;
    float startVelocity = 0.0f;
    std::atomic<bool> pendingStart { false }, nonRealtime { false };

    /** Numbers the notes that wait for their data, and names the latest one whose data the job has loaded. Only the
        audio thread starts the streaming voices, once the two agree; a reset raises the first, so that a job still
        loading for an ended note starts nothing.
    */
    std::atomic<std::uint32_t> waitingNote { 0 }, loadedNote { 0 };
    std::unique_ptr<PlayFromPurger> purger;

    /** The stages of the low-pass envelope; the sampler's order says how many run. */
    std::array<MultiChannelFilter<SimpleOnePoleSubType>, 5> lowPassStages;
    std::vector<float> stepBuffer;
};

/** The voice of a sampler with several microphone positions. */
class MultiMicModulatorSamplerVoice final : public ModulatorSamplerVoice
{
public:
    MultiMicModulatorSamplerVoice (ModulatorSampler* owner, int numMicPositions) : ModulatorSamplerVoice (owner, numMicPositions) {}
};
} // namespace vexa
