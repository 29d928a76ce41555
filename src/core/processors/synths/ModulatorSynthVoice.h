#pragma once

#include "base/events/VexaEvent.h"

namespace vexa
{
class ModulatorSynth;

/** The size of a render buffer prepared for a block size: on the desktop it only grows, and a mobile plug-in, short of
    memory, follows the block size either way. A block size of 0 or less leaves it.
*/
int getPreparedBufferSize (int currentSize, int blockSize) noexcept;

/** One voice of a sound generator. A subclass renders the sound; this adds the event's gain and pitch, their fades and the
    kill fade, and ends the voice once its envelopes and effect tails have. Audio thread only.
*/
class ModulatorSynthVoice : public juce::SynthesiserVoice
{
public:
    /** Its index is the number of voices that the owner has so far, so add each voice before creating the next. */
    explicit ModulatorSynthVoice (ModulatorSynth* owner);

    /** Fills the range of voiceBuffer, and applies the gain modulation and the owner's voice effects to it. */
    virtual void calculateBlock (int startSample, int numSamples) = 0;
    virtual void prepareToPlay (double sampleRate, int samplesPerBlock);

    /** Stops rendering, but stays among the owner's active voices. */
    virtual void deactivate();

    /** Ends the voice now. */
    virtual void resetVoice();

    /** Ends the voice if nothing keeps it sounding. */
    virtual void checkRelease();

    bool canPlaySound (juce::SynthesiserSound* sound) override { return sound != nullptr; }

    /** An override calls this first, and then sets uptimeDelta. */
    void startNote (int noteNumber, float velocity, juce::SynthesiserSound*, int pitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}

    using juce::SynthesiserVoice::renderNextBlock;
    void renderNextBlock (juce::AudioSampleBuffer&, int startSample, int numSamples) override;

    //==============================================================================
    ModulatorSynth* getOwnerSynth() const noexcept { return &owner; }
    int getVoiceIndex() const noexcept { return voiceIndex; }
    bool isInactive() const noexcept { return ! isActive; }
    bool hasReceivedNoteOff() const noexcept { return noteOffReceived; }
    const float* getVoiceValues (int channel, int sample) const noexcept { return voiceBuffer.getReadPointer (channel, sample); }

    void initFromEvent (const VexaEvent&) noexcept;
    const VexaEvent& getCurrentEvent() const noexcept { return currentEvent; }
    int getTransposeAmount() const noexcept { return currentEvent.getTransposeAmount(); }
    void addToEventStartOffset (int delta) noexcept;

    /** The controller's uptime at the note-on. The oldest voice is stolen first. */
    double getStartUptime() const noexcept { return startUptime; }
    void setStartUptime (double seconds) noexcept { startUptime = seconds; }

    /** Fades the voice out, and then resets it. */
    void killVoice() noexcept { killThisVoice = true; }
    bool isBeingKilled() const noexcept { return killThisVoice; }

    /** The gain of one sample of the kill fade. Any thread. */
    void setKillFadeFactor (float factor) noexcept { killFadeFactor = factor; }

    void setVolumeFade (double seconds, float targetGain) noexcept;
    void setPitchFade (double seconds, double targetFactor) noexcept;
    bool isPitchFadeActive() const noexcept { return pitchRamp.isSmoothing(); }

    /** Sets uptimeDelta to what startNote() made it, times the event's pitch unless that is fading. */
    double getUptimeDeltaWithEventPitch() noexcept;
    double getUptimeDelta() const noexcept { return uptimeDelta; }
    void applyPitchFactor (double factor) noexcept { uptimeDelta *= factor; }
    void saveBaseUptimeDelta() noexcept { baseUptimeDelta = uptimeDelta; }

    // Each of these works on a range of voiceBuffer.
    void applyGainModulation (int startSample, int numSamples) noexcept;
    void applyEventVolume (int startSample, int numSamples) noexcept;
    void applyEventVolumeRamp (int startSample, int numSamples) noexcept;
    void applyKillFade (int startSample, int numSamples) noexcept;

    void applyPitchRampToValues (float* values, int numSamples) noexcept;

    /** Set by scripts, from any thread, for subclasses to read. */
    std::atomic<float> scriptGainValue { 1.0f }, scriptPitchValue { 1.0f };

protected:
    bool hasKillFadeEnded() const noexcept { return killThisVoice && std::abs (killFadeLevel) <= 0.001f; }

    juce::AudioSampleBuffer voiceBuffer { 2, 0 };

    /** The playback position, and how far it moves for each sample. */
    double voiceUptime = 0.0, uptimeDelta = 0.0;

    double eventPitchFactor = 1.0;
    float eventGain = 1.0f;
    bool noteOffReceived = false;

private:
    template <typename NextGain>
    void applyGainPerSample (int startSample, int numSamples, NextGain) noexcept;

    ModulatorSynth& owner;
    const int voiceIndex;

    VexaEvent currentEvent;
    double baseUptimeDelta = 0.0, startUptime = std::numeric_limits<double>::max();
    bool isActive = false, killThisVoice = false;

    float killFadeLevel = 1.0f;
    std::atomic<float> killFadeFactor { 0.5f };

    juce::SmoothedValue<float> gainRamp { 1.0f };
    juce::SmoothedValue<double> pitchRamp { 1.0 };
    int pitchRampLength = 0;
};
} // namespace vexa
