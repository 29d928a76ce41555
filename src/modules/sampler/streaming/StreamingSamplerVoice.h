#pragma once

#include "dsp/stretch/time_stretcher.h"
#include "modules/sampler/streaming/SampleLoader.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vexa
{
class StreamingSamplerSound;

/** Plays one streamed sound at any pitch, by linear interpolation, or through a time stretcher so that speed and pitch
    change apart. The sampler's voice owns it, sets its pitch, start offset and stretch ratio, and hands it the work
    buffers that its sampler shares between voices.

    Everything but the buffer sizes runs on the audio thread, which it never lets allocate or wait: a long block is
    rendered in pieces that fit the work buffers.
*/
class StreamingSamplerVoice : public juce::SynthesiserVoice
{
public:
    explicit StreamingSamplerVoice (SampleThreadPool*);
    ~StreamingSamplerVoice() override;

    bool canPlaySound (juce::SynthesiserSound*) override { return true; }
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>&, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    /** Before startNote(). Returns the pitch before the streaming limit of 8. */
    double setPitchFactor (int midiNoteNumber, int rootNote, StreamingSamplerSound*, double globalPitchFactor);
    void setSampleStartOffset (int offset) noexcept { startOffset = offset; }

    /** Shared buffers of the owner; they have to outlive the voice's rendering. Null keeps the voice's own. */
    void setWorkBuffers (wavoc::MixedSampleBuffer* voiceBuffer, juce::AudioBuffer<float>* stretchBuffer);
    wavoc::MixedSampleBuffer& getVoiceBuffer() noexcept { return *voiceBuffer; }

    StreamingSamplerSound* getLoadedSound() const noexcept { return loader.getLoadedSound(); }
    SampleLoader& getLoader() noexcept { return loader; }
    const SampleLoader& getLoader() const noexcept { return loader; }

    /** Message thread. Sizes the loader and the voice's work buffers for the block size. A voice renders nothing
        before it was prepared.
    */
    void prepare (double sampleRate, int blockSize);
    void setLoaderBufferSize (int);

    void resetVoice();
    bool isActive() const noexcept { return active; }

    //==============================================================================
    /** Set by the owner before each block: how far the position moves in it, and optionally a step for each output sample. */
    void setSamplesToRead (double numSamples) noexcept { samplesToRead = numSamples; }
    void setPitchData (const float* steps) noexcept { pitchData = steps; }
    void setPositionStep (double step) noexcept { positionStep = step; }

    double getVoicePosition() const noexcept { return voicePosition; }
    double getPositionStep() const noexcept { return positionStep; }
    double getInitialStep() const noexcept { return initialStep; }

    //==============================================================================
    time_stretcher& getTimeStretcher() noexcept { return stretcher; }
    void setStretchRatio (double ratio) noexcept { stretchRatio = ratio; }
    void setTonality (double newTonality) noexcept { tonality = newTonality; }

    /** Grows a buffer to the samples times the factor, keeping its channels. Message thread. */
    static void ensureCapacity (wavoc::MixedSampleBuffer&, int numSamples, double factor = 1.0);

private:
    void sizeWorkBuffers();

    /** One piece of a block; false when the voice has ended. */
    bool renderPiece (float* left, float* right, int outputOffset, int numSamples, double numSourceSamples, const float* blockSteps);

    /** Resamples from the source into the outputs; returns the samples written. */
    int resample (const wavoc::MixedSampleBuffer&, int startIndex, double start, double numSourceSamples, float* left, float* right,
                  int numSamples, const float* steps, double step);

    bool active = false;
    double tonality = 0.0, samplesToRead = 0.0;

    int workSize = 0;
    wavoc::MixedSampleBuffer ownVoiceBuffer { true, 2, 0 };
    wavoc::MixedSampleBuffer* voiceBuffer = &ownVoiceBuffer;
    juce::AudioBuffer<float> ownStretchBuffer;
    juce::AudioBuffer<float>* stretchBuffer = &ownStretchBuffer;

    /** Floats made from 16-bit sources, one piece at a time. */
    juce::AudioBuffer<float> conversionBuffer;

    time_stretcher stretcher { false };
    double stretchRatio = 1.0;
    const float* pitchData = nullptr;
    double voicePosition = 0.0, positionStep = 0.0, initialStep = 1.0;
    int startOffset = 0;
    bool wholeSampleLoaded = false;

    SampleLoader loader;
};
} // namespace vexa
