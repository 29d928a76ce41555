/*
 * Plays one pooled audio file for each note, stepping through it at a fractional speed and
 * interpolating between neighbouring samples. The speed starts from a shared playback ratio,
 * worked out again when the file, output rate, tempo or sync mode changes; a voice combines it
 * with its note's transposition at the start. The ratio and settings are atomics that voices read
 * without a lock, while the file's samples are read under a try lock.
 */
#include "modules/synths/AudioLooper.h"

#include "core/controller/MainController.h"
#include "dsp/Signal.h"
#include "modules/synths/PitchedVoice.h"

namespace vexa
{
namespace
{
struct LooperVoice final : ModulatorSynthVoice
{
    using ModulatorSynthVoice::ModulatorSynthVoice;

    AudioLooper& getLooper() const noexcept { return *static_cast<AudioLooper*> (getOwnerSynth()); }

    void startNote (int noteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheel) override
    {
        // The base call comes first, so that the step and position set below are the ones that
        // stand.
        ModulatorSynthVoice::startNote (noteNumber, velocity, sound, pitchWheel);
        auto& looper = getLooper();
        const auto& event = getCurrentEvent();
        // With root 64, no transposition and a ratio of 1, note 76 is 12 semitones up and gets a
        // step of 2, an octave higher.
        const auto semitones = looper.isPitchTracking() ? event.getNoteNumber() + event.getTransposeAmount() - looper.getRootNote() : 0;

        uptimeDelta = looper.getPlaybackRatio() * std::exp2 (semitones / 12.0);
        voiceUptime = event.getStartOffset();
    }

    void calculateBlock (int startSample, int numSamples) override
    {
        auto& looper = getLooper();
        auto& file = looper.getBuffer();
        // A try lock, because rendering must not wait for a thread that is changing the file. If
        // it fails, the block is silent and the position does not advance.
        const SpinReadWriteLock::ScopedTryReadLock guard (&file.getDataLock());
        const auto& samples = file.getBuffer();
        const auto length = samples.getNumSamples();

        if (! guard || length == 0 || samples.getNumChannels() == 0)
        {
            voiceBuffer.clear (startSample, numSamples);
            return;
        }

        const auto loop = file.getLoopRange (true);
        const auto looping = looper.isLooping() && ! loop.isEmpty();
        // A loop that reaches past the file is cut to its length, which keeps the indexes below
        // inside the buffer.
        const auto loopEnd = looping ? std::min (loop.getEnd(), length) : length;
        const auto* pitch = looper.getPitchValues();

        for (int i = startSample; i < startSample + numSamples; ++i)
        {
            // Keeps the overshoot, so the loop doesn't drift: in a loop from 1000 to 5000,
            // position 5003.5 becomes 1003.5. The fmod also covers a step longer than the loop.
            if (looping && voiceUptime >= loopEnd)
                voiceUptime = loop.getStart() + std::fmod (voiceUptime - loop.getStart(), (double) (loopEnd - loop.getStart()));

            const auto index = (int) voiceUptime;
            const auto alpha = (float) (voiceUptime - index);

            for (int channel = 0; channel < 2; ++channel)
            {
                float value = 0.0f;

                // Past the end of a file that doesn't loop, the value stays 0.
                if (index < loopEnd)
                {
                    const auto* source = samples.getReadPointer (std::min (channel, samples.getNumChannels() - 1));
                    // The last sample of a loop blends into its first one, which avoids a jump at
                    // the seam. Without a loop the last sample is its own neighbour.
                    const auto next = index + 1 < loopEnd ? index + 1 : (looping ? loop.getStart() : index);
                    value = source[index] + alpha * (source[next] - source[index]);
                }

                voiceBuffer.setSample (channel, i, value);
            }

            voiceUptime += uptimeDelta * (pitch != nullptr ? (double) pitch[i] : 1.0);
        }

        applyGainModulation (startSample, numSamples);
        looper.getEffectChain().renderVoice (getVoiceIndex(), voiceBuffer, startSample, numSamples);
    }
};
} // namespace

// Both callbacks lead to a new ratio, since a loaded or edited file can have another rate or loop
// length.
struct AudioLooper::Refresher final : MultiChannelAudioBuffer::Listener
{
    explicit Refresher (AudioLooper& l) : looper (l) {}

    void bufferWasLoaded() override { looper.refreshPlayback(); }
    void bufferWasModified() override { looper.refreshPlayback(); }

    AudioLooper& looper;
};

AudioLooper::AudioLooper (MainController* controller, const juce::String& initialId, int numVoices)
    : ModulatorSynth (controller, initialId, numVoices), AudioSampleProcessor (controller), refresher (std::make_unique<Refresher> (*this))
{
    addParameterIds ({ "SyncMode", "LoopEnabled", "PitchTracking", "RootNote" });

    for (int i = 0; i < numVoices; ++i)
        addVoice (new LooperVoice (this));

    addSound (new ModulatorSynthSound);
    finaliseModChains();
    getBuffer().addListener (refresher.get());
}

AudioLooper::~AudioLooper()
{
    // The buffer must let go of the refresher before the member is destroyed, or it would keep a
    // dangling listener.
    getBuffer().removeListener (refresher.get());
    getMainController()->removeTempoListener (this);
}

float AudioLooper::getAttribute (int index) const
{
    switch (index)
    {
        case SyncMode: return (float) syncMode;
        case LoopEnabled: return loopEnabled ? 1.0f : 0.0f;
        case PitchTracking: return pitchTracking ? 1.0f : 0.0f;
        case RootNote: return (float) rootNote;
        default: return ModulatorSynth::getAttribute (index);
    }
}

float AudioLooper::getDefaultValue (int index) const
{
    switch (index)
    {
        case SyncMode: return (float) Sync::FreeRunning;
        case LoopEnabled: return 1.0f;
        case PitchTracking: return 0.0f;
        case RootNote: return 64.0f;
        default: return ModulatorSynth::getDefaultValue (index);
    }
}

void AudioLooper::setInternalAttribute (int index, float value)
{
    switch (index)
    {
        case SyncMode:
            // If the change is deferred, the mode stays as it is for now; setSyncMode() must not
            // run on the audio thread.
            if (! deferred.defer (index, value))
                setSyncMode (attributeToInt (value));

            return;
        case LoopEnabled: loopEnabled = value > 0.5f; return;
        case PitchTracking: pitchTracking = value > 0.5f; return;
        case RootNote: rootNote = std::clamp (attributeToInt (value), 0, 127); return;
        default: return ModulatorSynth::setInternalAttribute (index, value);
    }
}

juce::ValueTree AudioLooper::exportAsValueTree() const
{
    auto tree = ModulatorSynth::exportAsValueTree();

    for (auto index : { SyncMode, LoopEnabled, PitchTracking, RootNote })
        saveAttribute (tree, index);

    saveAudioSampleState (tree);
    return tree;
}

void AudioLooper::restoreFromValueTree (const juce::ValueTree& tree)
{
    ModulatorSynth::restoreFromValueTree (tree);
    restoreAudioSampleState (tree);

    for (auto index : { SyncMode, LoopEnabled, PitchTracking, RootNote })
        loadAttribute (tree, index, getDefaultValue (index));
}

void AudioLooper::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    ModulatorSynth::prepareToPlay (sampleRate, samplesPerBlock);
    // Applies the unchanged mode again to reach refreshPlayback(), which needs the new output rate
    // and so must follow the base call.
    setSyncMode (syncMode);
}

void AudioLooper::tempoChanged (double newBpm)
{
    // The tempo is a divisor in refreshPlayback(), so zero, negative or NaN values become 120.
    bpm = newBpm > 0.0 ? newBpm : 120.0;
    refreshPlayback();
}

void AudioLooper::setSyncMode (int newMode)
{
    syncMode = newMode == (int) Sync::QuarterNotes ? newMode : (int) Sync::FreeRunning;
    const auto shouldListen = syncMode == (int) Sync::QuarterNotes;

    // The exchange registers or removes the listener only on a real change, so setting the same
    // mode twice doesn't add it twice.
    if (listensToTempo.exchange (shouldListen) != shouldListen)
    {
        if (shouldListen)
            getMainController()->addTempoListener (this);
        else
            getMainController()->removeTempoListener (this);
    }

    refreshPlayback();
}

void AudioLooper::refreshPlayback() noexcept
{
    auto& file = getBuffer();
    const auto fileRate = file.getSampleRate();
    const auto sampleRate = getSampleRate();

    // Without both rates there is no ratio to work out, and the last one stays.
    if (fileRate <= 0.0 || sampleRate <= 0.0)
        return;

    auto ratio = fileRate / sampleRate;

    if (syncMode == (int) Sync::QuarterNotes)
    {
        const auto loop = file.getLoopRange (true);
        const auto length = loop.isEmpty() ? file.getCurrentRange().getLength() : loop.getLength();
        const auto samplesPerQuarter = 60.0 / bpm * fileRate;
        // At 120 bpm and 48000 Hz for file and output, a quarter is 24000 samples. A loop of
        // 100000 is 4.17 quarters, rounded to 4, so the ratio is 100000 / 96000, about 1.04. The
        // minimum of 1 keeps a very short loop from giving 0 quarters and a division by zero.
        const auto quarters = std::max (1.0, std::round (length / samplesPerQuarter));

        // The loop, played at this speed, lasts exactly that many quarters at the output rate.
        ratio = length / (quarters * 60.0 / bpm * sampleRate);
    }

    playbackRatio = ratio;
}
} // namespace vexa
