// Streamed voices with the real loading thread, paced like an audio callback: "ns_per_voice" is the audio thread's time
// for one block of one voice, and "underruns" counts the voices that a late refill ended.

#include "base/threads/SampleThreadPool.h"
#include "modules/sampler/streaming/StreamingSamplerSound.h"
#include "modules/sampler/streaming/StreamingSamplerSoundPool.h"
#include "modules/sampler/streaming/StreamingSamplerVoice.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace
{
using namespace vexa;

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512, fileLength = 441000, numFiles = 8;

/** Files of ten seconds, each looped over most of its length, so that every voice streams all the time. */
struct Library
{
    Library()
    {
        folder.createDirectory();
        juce::AudioBuffer<float> data (2, fileLength);
        // The fixed seed gives the same noise in every run, and one generator for all files makes
        // them differ.
        juce::Random random (1);

        for (int file = 0; file < numFiles; ++file)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < fileLength; ++i)
                    data.setSample (channel, i, random.nextFloat() - 0.5f);

            const auto target = folder.getChildFile ("voice" + juce::String (file) + ".wav");
            juce::WavAudioFormat format;
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (target.createOutputStream().release(), sampleRate, 2, 24, {}, 0));
            writer->writeFromAudioSampleBuffer (data, 0, fileLength);
            // Destroying the writer completes the header and closes the file, which must come
            // before the sound opens it.
            writer.reset();

            StreamingSamplerSound::Ptr sound = new StreamingSamplerSound (target.getFullPathName(), &soundPool);
            sound->getFileAccess().refreshMissing();
            sound->applyPreloadSize (8192, true);
            sound->setLoopStart (1000);
            sound->setLoopEnd (fileLength - 1000);
            sound->setCrossfadeLength (2000);
            sound->setLoopEnabled (true);
            sounds.push_back (sound);
        }
    }

    ~Library()
    {
        // The sounds are released before their files are deleted, as some systems refuse to delete
        // an open file.
        sounds.clear();
        folder.deleteRecursively();
    }

    // The random name keeps two runs at the same time out of each other's folder.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vexa-bench-" + juce::Uuid().toString());
    StreamingSamplerSoundPool soundPool;
    std::vector<StreamingSamplerSound::Ptr> sounds;
};

void streamVoices (benchmark::State& state)
{
    // Static, so that the files are written once and serve every voice count. The thread pool is
    // new for each run and declared before the voices, which hold a pointer to it and so must go
    // first.
    static Library library;
    SampleThreadPool threadPool;

    const auto numVoices = (int) state.range (0);
    std::vector<std::unique_ptr<StreamingSamplerVoice>> voices;

    for (int i = 0; i < numVoices; ++i)
    {
        auto& voice = *voices.emplace_back (std::make_unique<StreamingSamplerVoice> (&threadPool));
        auto& sound = *library.sounds[(size_t) (i % numFiles)];
        voice.prepare (sampleRate, blockSize);
        // Staggered starts keep voices on the same file from reading in step: voice 5 starts at
        // 4985 % 4096 = 889. The offset stays below the 8192 samples preloaded.
        voice.setSampleStartOffset ((i * 997) % 4096);

        // A spread of pitches, none above the streaming limit.
        const auto note = 60 + (i % 13) - 6;
        // The notes run from 54 to 66 and then repeat, so voice 0 plays 54, voice 12 plays 66 and
        // voice 13 plays 54 again.
        voice.setPitchFactor (note, 60, &sound, 1.0);
        voice.startNote (note, 1.0f, &sound, 8192);
    }

    juce::AudioBuffer<float> output (2, blockSize);
    const auto blockTime = std::chrono::duration<double> (blockSize / sampleRate);
    auto deadline = std::chrono::steady_clock::now();
    double renderSeconds = 0.0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();

        for (auto& voice : voices)
        {
            output.clear();
            // A block uses more of the file the larger the step: at a step of 1.25 it asks for 640
            // samples. This must be set before rendering.
            voice->setSamplesToRead (blockSize * voice->getPositionStep());
            voice->renderNextBlock (output, 0, blockSize);
        }

        const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        // Only the rendering is reported, not the sleep below.
        state.SetIterationTime (elapsed);
        renderSeconds += elapsed;
        benchmark::DoNotOptimize (output.getReadPointer (0));

        // The deadline moves on from the last deadline, not from now, so delays do not add up.
        // After a late block the sleep returns at once and the loop catches up. A block lasts
        // about 11.6 ms.
        deadline += std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockTime);
        std::this_thread::sleep_until (deadline);
    }

    int underruns = 0;

    for (auto& voice : voices)
    {
        // The loops never let a voice finish by itself, so an inactive one has been cut off. This
        // is read before the reset, which would hide it.
        underruns += voice->isActive() ? 0 : 1;
        voice->resetVoice();
    }

    state.counters["ns_per_voice"] = renderSeconds * 1.0e9 / (double) state.iterations() / numVoices;
    state.counters["underruns"] = underruns;
}

// The voice count doubles from 1 to 256. The iterations are fixed because each takes real time:
// 300 blocks last about 3.5 s.
BENCHMARK (streamVoices)->RangeMultiplier (2)->Range (1, 256)->Iterations (300)->UseManualTime()->Unit (benchmark::kMicrosecond);
} // namespace

