#pragma once

#include "base/threads/SampleThreadPool.h"
#include "compression/wavoc/VexaLosslessAudioFormat.h"
#include "modules/sampler/streaming/StreamingSamplerSound.h"
#include "modules/sampler/streaming/StreamingSamplerSoundPool.h"
#include "modules/sampler/streaming/StreamingSamplerVoice.h"
#include "support/AllocationGuard.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <thread>

namespace vexa::test
{
/** A value that no other sample of the file has, so that a sample out of place shows. */
inline float signalAt (int channel, int index)
{
    const auto value = (float) (index % 30011) / 30011.0f - 0.5f;
    return channel == 0 ? value : -value;
}

/** Writes the signal as a stereo file of that format. */
inline juce::File writeSignal (juce::AudioFormat& format, const juce::File& file, int length, double sampleRate, int bitsPerSample)
{
    juce::AudioBuffer<float> data (2, length);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < length; ++i)
            data.setSample (channel, i, signalAt (channel, i));

    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (file.createOutputStream().release(), sampleRate, 2, bitsPerSample, {}, 0));
    writer->writeFromAudioSampleBuffer (data, 0, length);
    return file;
}

/** Writes a stereo 32-bit float WAV file, which reads back exactly. */
inline juce::File writeSignalFile (const juce::File& file, int length, double sampleRate = 44100.0)
{
    juce::WavAudioFormat format;
    return writeSignal (format, file, length, sampleRate, 32);
}

/** A 16-bit monolith that holds the signal as its one sample. */
inline juce::File writeMonolith (const juce::File& file, int length)
{
    wavoc::VexaLosslessAudioFormat format;
    return writeSignal (format, file, length, 44100.0, 16);
}

/** Holds the sample thread until it is released, so that jobs wait behind it. */
struct Blocker final : SampleThreadPool::Job
{
    Blocker() : Job ("Blocker") {}

    Result runJob() override
    {
        started = true;

        while (! released)
            std::this_thread::yield();

        return Result::Finished;
    }

    std::atomic<bool> started { false }, released { false };
};

struct StreamingFixture : ::testing::Test
{
    StreamingSamplerSound::Ptr makeSound (int length, int preloadSize, const juce::String& name = "signal.wav")
    {
        StreamingSamplerSound::Ptr sound = new StreamingSamplerSound (writeSignalFile (folder / name, length).getFullPathName(), &soundPool);
        sound->getFileAccess().refreshMissing();
        sound->applyPreloadSize (preloadSize, true);
        return sound;
    }

    /** Waits for the sample thread to finish what the voice asked of it, as a real audio callback would by the next block. */
    void waitForRefill (StreamingSamplerVoice& voice)
    {
        while (voice.getLoader().isBusy())
            std::this_thread::yield();
    }

    /** Returns once every job queued so far has run: the thread takes them in order. */
    void drainSampleThread()
    {
        struct Fence final : SampleThreadPool::Job
        {
            Fence() : Job ("Fence") {}
            Result runJob() override
            {
                reached = true;
                return Result::Finished;
            }
            std::atomic<bool> reached { false };
        } fence;

        threadPool.addJob (&fence);

        while (! fence.reached)
            std::this_thread::yield();
    }

    /** Plays a note to its end (or the limit) in blocks of changing size; returns the left and right channels. */
    std::array<std::vector<float>, 2> play (StreamingSamplerVoice& voice, StreamingSamplerSound& sound, int note, int root, int limit)
    {
        constexpr int blockSizes[] = { 512, 333, 1024, 17, 700 };
        voice.prepare (44100.0, 1024);
        voice.setPitchFactor (note, root, &sound, 1.0);
        voice.startNote (note, 1.0f, &sound, 8192);
        waitForRefill (voice);

        std::array<std::vector<float>, 2> result;
        juce::AudioBuffer<float> block (2, 1024);

        for (int i = 0; voice.isActive() && (int) result[0].size() < limit; ++i)
        {
            const auto size = blockSizes[i % 5];
            block.clear();
            {
                const AllocationGuard audioThread;
                const StreamingSamplerSound::FileAccess::ReadCounter fileReads;
                voice.setSamplesToRead (size * voice.getPositionStep());
                voice.renderNextBlock (block, 0, size);
                EXPECT_EQ (fileReads.getNumReads(), 0) << "the audio thread read the file";
            }

            for (int channel = 0; channel < 2; ++channel)
                result[(size_t) channel].insert (result[(size_t) channel].end(), block.getReadPointer (channel), block.getReadPointer (channel) + size);

            waitForRefill (voice);
        }

        drainSampleThread();
        return result;
    }

    TemporaryFolder folder;
    SampleThreadPool threadPool;
    StreamingSamplerSoundPool soundPool;
};
} // namespace vexa::test
