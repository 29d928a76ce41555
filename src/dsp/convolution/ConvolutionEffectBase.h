#pragma once

#include "base/tempo/TempoListener.h"
#include "dsp/DelayLine.h"
#include "dsp/convolution/MultithreadedConvolver.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <mutex>

namespace vexa
{
/** The convolution reverb under the convolution node and the convolution effect.

    The output is dry gain x input + 0.5 x wet gain x convolution. A new impulse is prepared on the thread that asks for it,
    and left where the audio thread picks it up at its next block; that crossfades over 20 ms, and hands the old convolvers
    to the background thread to delete. So a change costs the audio thread no lock, no allocation and no block.

    Any thread may call the setters. prepareBase() and resetBase() must not overlap processBase().
*/
class ConvolutionEffectBase : public NonRealtimeProcessor, private juce::AsyncUpdater
{
public:
    struct Impulse
    {
        juce::AudioBuffer<float> samples;
        double sampleRate = 0.0;
    };

    ConvolutionEffectBase();
    ~ConvolutionEffectBase() override;

    /** A copy of the part of the owner's audio file that is in use; an empty one leaves the wet signal silent. */
    virtual Impulse getImpulse() const = 0;

    /** Loads the impulse, which is in force from the first sample. */
    void prepareBase (double newSampleRate, int newBlockSize);

    /** Silences the tail, and ends every ramp and crossfade. */
    void resetBase() noexcept;

    /** In place. Channels beyond the second are left alone. */
    void processBase (std::span<float* const> channels, int numSamples) noexcept;

    /** Reloads the impulse: at once on this thread, or later on the message thread. Does nothing until prepared. */
    void requestUpdate (juce::NotificationType);

    /** Fades the wet signal in or out over 60 ms. While it is off, nothing is convolved. Turning it on restarts the
        input from silence, even when it was turned off only since the last block.
    */
    void enableProcessing (bool shouldProcess) noexcept
    {
        if (processInput.exchange (shouldProcess) != shouldProcess && shouldProcess)
            reopened = true;
    }

    /** Linear gains; at first the dry one is 0 and the wet one 1. */
    void setDryGain (float gain) noexcept { dryRamp.target = gain; }
    void setWetGain (float gain) noexcept { wetRamp.target = gain; }

    /** The level that the impulse fades towards, as a linear gain. */
    void setDamping (float gain);
    void setHiCut (double hertz);

    /** Limited to 4095 samples. */
    void setPredelay (float milliseconds) noexcept;

    /** Every type is served by the same transform; the number is kept for the presets that store it. */
    void setFFTType (int type);

    /** Moves the work on the tail off the audio thread, except while the host renders offline. */
    void setUseBackgroundThread (bool shouldUse);
    void nonRealtimeModeChanged (bool isNonRealtime) override { nonRealtime = isNonRealtime; }

    bool isProcessingEnabled() const noexcept { return processInput; }
    bool usesBackgroundThread() const noexcept { return useBackgroundThread; }
    float getDryGain() const noexcept { return dryRamp.target; }
    float getWetGain() const noexcept { return wetRamp.target; }
    float getDamping() const noexcept { return damping; }
    double getHiCut() const noexcept { return hiCut; }
    float getPredelay() const noexcept { return predelayMs; }
    int getFFTType() const noexcept { return fftType; }

    /** How long the output goes on after the input ends, with the impulse that was loaded last. */
    int getTailLengthSamples() const noexcept;

private:
    using Channels = std::span<float* const>;
    struct ConvolverPair;
    using PairPtr = juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject>;

    /** Follows its target by a hundredth of the distance each sample. */
    struct GainRamp
    {
        void apply (Channels, int numSamples) noexcept;

        std::atomic<float> target;
        float current = 0.0f;
    };

    void handleAsyncUpdate() override { reloadInternal(); }
    void reloadInternal();
    PairPtr makeConvolvers();

    void adoptPendingConvolvers() noexcept;
    void followGate() noexcept;
    void processChunk (Channels, int numSamples) noexcept;
    void convolve (const PairPtr&, size_t channel, std::span<const float> input, std::span<float> output) noexcept;
    void renderWet (size_t channel, std::span<const float> input) noexcept;
    void mixThroughGate (Channels, int numSamples) noexcept;
    void mixThroughPredelay (Channels, int numSamples) noexcept;

    std::atomic<bool> processInput { true }, reopened { false }, useBackgroundThread { false }, nonRealtime { false };
    std::atomic<float> damping { 1.0f }, predelayMs { 0.0f };
    std::atomic<double> hiCut { 20000.0 }, sampleRate { 0.0 };
    std::atomic<int> fftType { 5 }, impulseLength { 0 };
    GainRamp dryRamp { 0.0f }, wetRamp { 1.0f };

    std::mutex reloadLock;
    int blockSize = 0;

    SpinLock pendingLock; // which the audio thread only tries
    PairPtr pending;

    // The audio thread's own.
    PairPtr current, fading;
    std::array<std::vector<float>, 2> wet;
    std::vector<float> scratch;
    std::array<DelayLine, 2> predelays { DelayLine (4096), DelayLine (4096) };
    int crossfadeLength = 0, crossfadePosition = 0, gateLength = 0, gatePosition = 0;
    bool gateIsOpen = true, restartPending = false;

    MultithreadedConvolver::BackgroundThread backgroundThread;
};
} // namespace vexa
