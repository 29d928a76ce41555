/*
 * Renders one streamed sound into the output block. startNote() turns the pitch set beforehand
 * into a step in source samples per output sample, and renderNextBlock() cuts the block into
 * pieces. For each piece renderPiece() fetches source from the loader and interpolates it straight
 * into the output or, with the stretcher on, into the stretcher's input. voicePosition then moves
 * on by the source used, and the voice resets itself when the loader can't follow or a sound
 * without a loop ends.
 */
#include "modules/sampler/streaming/StreamingSamplerVoice.h"

#include "modules/sampler/streaming/StreamingSamplerSound.h"

namespace vexa
{
namespace
{
/** Room kept free at the end of a work buffer for the interpolation's upper neighbour and rounding. */
constexpr int guardSamples = 4;

// setPitchFactor() and startNote() hold sounds that aren't loaded whole to this step, three
// octaves up, which bounds what the loader has to deliver for a block.
constexpr double maximumStreamingStep = 8.0;
} // namespace

StreamingSamplerVoice::StreamingSamplerVoice (SampleThreadPool* pool) : loader (pool)
{
    setCurrentPlaybackSampleRate (44100.0);
}

StreamingSamplerVoice::~StreamingSamplerVoice() = default;

void StreamingSamplerVoice::ensureCapacity (wavoc::MixedSampleBuffer& buffer, int numSamples, double factor)
{
    if (const auto wanted = juce::roundToInt (numSamples * factor); buffer.getNumSamples() < wanted)
        buffer.setSize (std::max (1, buffer.getNumChannels()), wanted);
}

void StreamingSamplerVoice::prepare (double sampleRate, int blockSize)
{
    // Covers a block at the streaming limit: 1024 samples need 8 * 1024 of source plus the guard,
    // 8196 in all. Blocks up to 512 samples get 4100.
    workSize = std::max (8 * blockSize, 4096) + guardSamples;
    sizeWorkBuffers();

    // A rate of -1 only resizes the work buffers and leaves loader, playback rate and stretcher as
    // they were.
    if (sampleRate != -1.0)
    {
        loader.setMinimumBufferSize (8 * blockSize);
        setCurrentPlaybackSampleRate (sampleRate);

        // One engine for every sound: two channels, at the playback rate, so that no note makes it anew. A mono sound
        // feeds both channels; the sound's own rate is already in the pitch.
        stretcher.prepare (2, sampleRate);
    }
}

void StreamingSamplerVoice::sizeWorkBuffers()
{
    // Shared buffers grow to what the largest of their voices needs.
    if (workSize > 0)
        ensureCapacity (*voiceBuffer, workSize);

    if (workSize > 0 && stretchBuffer->getNumSamples() < 2 * workSize)
        stretchBuffer->setSize (2, 2 * workSize, true);

    if (conversionBuffer.getNumSamples() < workSize)
        conversionBuffer.setSize (2, workSize);
}

void StreamingSamplerVoice::setLoaderBufferSize (int newSize) { loader.setBufferSize (newSize); }

void StreamingSamplerVoice::setWorkBuffers (wavoc::MixedSampleBuffer* sharedVoiceBuffer, juce::AudioBuffer<float>* sharedStretchBuffer)
{
    voiceBuffer = sharedVoiceBuffer != nullptr ? sharedVoiceBuffer : &ownVoiceBuffer;
    stretchBuffer = sharedStretchBuffer != nullptr ? sharedStretchBuffer : &ownStretchBuffer;
    // The new buffers may be smaller than this voice needs. Before prepare() workSize is 0 and
    // nothing grows.
    sizeWorkBuffers();
}

double StreamingSamplerVoice::setPitchFactor (int midiNoteNumber, int rootNote, StreamingSamplerSound* sound, double globalPitchFactor)
{
    auto pitch = globalPitchFactor;

    if (midiNoteNumber != rootNote)
        pitch *= StreamingSamplerSound::getPitchFactor (midiNoteNumber, rootNote);

    // Without a sound the limit applies as well. A pitch of 16 is returned as 16 while the step of
    // a streamed sound becomes 8.
    const auto whole = sound != nullptr && sound->hasEntireSampleLoaded();
    positionStep = whole ? pitch : std::min (pitch, maximumStreamingStep);
    return pitch;
}

//==============================================================================
void StreamingSamplerVoice::startNote (int, float, juce::SynthesiserSound* synthSound, int)
{
    auto* sound = dynamic_cast<StreamingSamplerSound*> (synthSound);

    // canPlaySound() accepts every sound, so one of another type is turned away here.
    if (sound == nullptr)
    {
        resetVoice();
        return;
    }

    // With no known rate the playback rate stands in, which makes the ratio below 1.
    const auto soundRate = sound->getCachedSampleRate() > 0.0 ? sound->getCachedSampleRate() : getSampleRate();

    if (sound->getSampleLength() <= 0)
    {
        resetVoice();
        return;
    }

    loader.start (sound, startOffset);
    voicePosition = startOffset;
    wholeSampleLoaded = sound->hasEntireSampleLoaded();

    // Scales the step that setPitchFactor() left, so that has to be set afresh for each note. A
    // 96000 Hz sound played at 48000 Hz with a step of 8 would reach 16, hence the second limit
    // below.
    positionStep *= soundRate / getSampleRate();

    if (! wholeSampleLoaded)
        positionStep = std::min (positionStep, maximumStreamingStep);

    initialStep = positionStep;
    active = true;

    if (stretcher.isEnabled())
    {
        stretcher.setResampleStage (1.0, nullptr, 0);
        stretcher.reset();
    }
}

void StreamingSamplerVoice::stopNote (float, bool)
{
    // The note ends at once, whatever allowTailOff says. active and the position stay as they are
    // until resetVoice().
    clearCurrentNote();
    loader.reset();
}

void StreamingSamplerVoice::resetVoice()
{
    voicePosition = 0.0;
    positionStep = 0.0;
    active = false;
    loader.reset();
    clearCurrentNote();
}

//==============================================================================
void StreamingSamplerVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    auto* sound = loader.getLoadedSound();

    if (sound == nullptr || numSamples <= 0)
    {
        // An empty block leaves a playing note alone; only a missing sound resets the voice.
        if (sound == nullptr)
            resetVoice();

        return;
    }

    auto* left = output.getWritePointer (0, startSample);
    auto* right = output.getNumChannels() > 1 ? output.getWritePointer (1, startSample) : nullptr;
    const auto stretching = stretcher.isEnabled();

    // A block that needs more source than the work buffers hold is rendered in pieces that fit.
    // A piece never needs more than one loader buffer either, so that it crosses at most one buffer change.
    const auto capacity = (double) (std::min ({ voiceBuffer->getNumSamples(), conversionBuffer.getNumSamples(), loader.getBufferSize(),
                                                stretching ? stretchBuffer->getNumSamples() : std::numeric_limits<int>::max() })
                                    - guardSamples - 1);
    // pitchData is indexed like the output buffer, so it is shifted to the block's first sample.
    const auto* steps = pitchData != nullptr ? pitchData + startSample : nullptr;

    // Also the way out for a voice that wasn't prepared, whose empty buffers give a negative
    // capacity.
    if (capacity < 2.0)
        return;

    for (int done = 0; done < numSamples;)
    {
        int count = 0;
        double need = 0.0;

        if (stretching)
        {
            // With a capacity of 4095 and a ratio of 2, 2048 samples are split into 2047 and 1. At
            // least one sample is taken, so the loop ends, and the lower bound on the ratio
            // prevents a division by 0.
            count = std::max (1, std::min (numSamples - done, (int) (capacity / std::max (stretchRatio, 1.0e-3))));
            need = count * stretchRatio;
        }
        else if (steps != nullptr)
        {
            for (; done + count < numSamples && need + steps[done + count] < capacity; ++count)
                need += steps[done + count];

            // A single step beyond the capacity is still taken, or the loop would never advance.
            if (count == 0)
                need = steps[done + count++];
        }
        else
        {
            count = std::max (1, std::min (numSamples - done, (int) (capacity / std::max (positionStep, 1.0e-6))));
            need = count * positionStep;
        }

        // Within one piece the owner's figure stands, so that its position and the voice's agree.
        if (count == numSamples && ! stretching)
            need = samplesToRead;

        if (! renderPiece (left + done, right != nullptr ? right + done : nullptr, done, count, std::max (0.0, need), steps))
        {
            // The voice ended in this piece. The rest of the block is cleared so that nothing
            // stale is heard.
            if (done + count < numSamples)
            {
                juce::FloatVectorOperations::clear (left + done + count, numSamples - done - count);

                if (right != nullptr)
                    juce::FloatVectorOperations::clear (right + done + count, numSamples - done - count);
            }

            return;
        }

        done += count;
    }
}

bool StreamingSamplerVoice::renderPiece (float* left, float* right, int offset, int count, double need, const float* steps)
{
    auto* sound = loader.getLoadedSound();
    const auto stretching = stretcher.isEnabled();
    const auto start = std::fmod (voicePosition, 1.0);
    // Only the fraction of the position counts here: at 100.75 with a need of 10, the loader is
    // asked for 10.75 samples.
    const auto source = loader.getSourceForBlock (*voiceBuffer, start + need);

    if (stretching)
    {
        const auto blockStep = steps != nullptr ? (double) steps[offset] : positionStep;
        // One transposition holds for the whole piece, taken from its first step: 2 gives +12
        // semitones, 0.5 gives -12. The lower bound keeps the logarithm finite.
        stretcher.setTransposeSemitones (12.0 * std::log2 (std::max (blockStep, 1.0e-6)), tonality);

        const auto numIn = juce::roundToInt (need);
        auto* stretchLeft = stretchBuffer->getWritePointer (0);
        auto* stretchRight = stretchBuffer->getWritePointer (std::min (1, stretchBuffer->getNumChannels() - 1));
        // resample() may stop early when the source runs out; the stretcher would then take in
        // samples of an earlier piece.
        juce::FloatVectorOperations::clear (stretchLeft, numIn + 1);
        juce::FloatVectorOperations::clear (stretchRight, numIn + 1);
        // A step of 1 leaves the pitch to the stretcher.
        resample (*source.buffer, source.startIndex, start, need, stretchLeft, stretchRight, numIn, nullptr, 1.0);

        // The engine has taken its input before it writes, so the right input is free to take an output nobody wants.
        const float* inputs[2] { stretchLeft, sound->isStereo() ? stretchRight : stretchLeft };
        float* outputs[2] { left, right != nullptr ? right : stretchRight };
        stretcher.process (inputs, numIn, outputs, count);

        if (right != nullptr && ! sound->isStereo())
            juce::FloatVectorOperations::copy (right, left, count);
    }
    else
    {
        resample (*source.buffer, source.startIndex, start, need, left, right, count, steps != nullptr ? steps + offset : nullptr,
                  positionStep);
    }

    // Moved by the planned need and not by the float position in resample(), so that rounding
    // doesn't build up from piece to piece.
    voicePosition += need;

    if (! loader.advance (voicePosition))
    {
        juce::FloatVectorOperations::clear (left, count);

        if (right != nullptr)
            juce::FloatVectorOperations::clear (right, count);

        resetVoice();
        return false;
    }

    // Unlike above, the piece already rendered stays in the output.
    if (! sound->loops() && (int) voicePosition >= sound->getSampleLength())
    {
        resetVoice();
        return false;
    }

    return true;
}

int StreamingSamplerVoice::resample (const wavoc::MixedSampleBuffer& source, int startIndex, double start, double need, float* left,
                                     float* right, int numSamples, const float* steps, double step)
{
    auto available = source.getNumSamples() - startIndex;

    // Interpolation takes two neighbouring samples.
    if (available < 2)
        return 0;

    const float* sourceLeft = nullptr;
    const float* sourceRight = nullptr;

    if (source.isFloatingPoint())
    {
        sourceLeft = source.getFloats (0).data() + startIndex;
        sourceRight = source.getFloats (source.getNumChannels() > 1 ? 1 : 0).data() + startIndex;
    }
    else
    {
        // 16-bit sources are made floats at their true level first, as much as this piece reads.
        available = std::min ({ available, (int) std::ceil (start + need) + 2, conversionBuffer.getNumSamples() });
        // A start of 0.75 and a need of 10 convert 13 samples: up to index 10, its neighbour 11
        // and one spare. The floats begin at index 0, so startIndex isn't added again.
        float* destinations[2] { conversionBuffer.getWritePointer (0), conversionBuffer.getWritePointer (1) };
        source.convertToFloat (destinations, 2, startIndex, available);
        sourceLeft = destinations[0];
        sourceRight = destinations[1];
    }

    // Counting from the fraction alone keeps the float precise, however far into the sound the
    // voice is.
    auto position = (float) start;
    int i = 0;

    for (; i < numSamples; ++i)
    {
        const auto index = (int) position;

        // Stops before the upper neighbour would lie past the source; outputs from i on stay
        // untouched.
        if (index + 1 >= available)
            break;

        const auto alpha = position - (float) index;
        // A quarter of the way from 0.0 to 0.8 gives 0.2.
        left[i] = sourceLeft[index] + alpha * (sourceLeft[index + 1] - sourceLeft[index]);

        if (right != nullptr)
            right[i] = sourceRight[index] + alpha * (sourceRight[index + 1] - sourceRight[index]);

        position += steps != nullptr ? steps[i] : (float) step;
    }

    return i;
}
} // namespace vexa
