/*
 * Plays a looped stereo file through a time stretcher or by plain resampling, and can line it up
 * with the host's song position. The syncer turns host callbacks into a file tempo and a position
 * with a changed flag, which process picks up at the start of a block. A jump from the gate
 * travels the same way: seek leaves it in pendingPosition, process moves it to readPosition, and
 * the render methods advance that. Both prepare and setExternalData run configure, since the
 * resampling ratio needs the file's rate and the host's. The data lock is tried, not waited for,
 * so a block that meets a file change is left as it came.
 */
#include "nodes/library/core/StretchPlayer.h"

#include "data/audio/MultiChannelAudioBuffer.h"
#include "dsp/Signal.h"

namespace nodalis::core
{
template <int NumVoices>
void tempo_syncer<NumVoices>::setFile (double numSamples, double sampleRate) noexcept
{
    for (auto& record : records)
    {
        record.length = numSamples;
        // Zeroed before the check, so that without a file both stay 0, which onResync and
        // getEffectiveRatio take as nothing to follow.
        record.lengthInBeats = 0.0;
        record.fileTempo = 0.0;

        if (numSamples <= 0.0 || sampleRate <= 0.0)
            continue;

        const auto duration = numSamples / sampleRate;
        const auto tempo = hostTempo > 0.0 ? hostTempo.load() : 120.0;
        // Three seconds at 120 bpm are 6 beats; log2 gives 2.58, rounded to 3, so the file counts
        // as 8 beats and its tempo becomes 160. The host tempo of this moment decides: a later
        // tempo change leaves the number of beats as it is.
        const auto beats = std::pow (2.0, std::round (std::log2 (duration / (60.0 / tempo))));

        record.lengthInBeats = beats;
        record.fileTempo = 60.0 / (duration / beats);
    }
}

template <int NumVoices>
std::optional<double> tempo_syncer<NumVoices>::takeResyncPosition() noexcept
{
    auto& record = records.get();

    if (! record.changed.exchange (false))
        return {};

    return record.position.load();
}

// At the end of a rendered block process stores the place it reached here. onResync therefore
// compares the host's place with where playback stands, and a request without a new place causes
// no jump.
template <int NumVoices>
void tempo_syncer<NumVoices>::setResyncPosition (double position) noexcept
{
    auto& record = records.get();
    record.position = position;
    record.changed = false;
}

template <int NumVoices>
void tempo_syncer<NumVoices>::requestResync() noexcept
{
    for (auto& record : records)
        record.changed = true;
}

template <int NumVoices>
void tempo_syncer<NumVoices>::onTransportChange (bool isNowPlaying, double position)
{
    playing = isNowPlaying;

    if (isNowPlaying)
        onResync (position);
}

template <int NumVoices>
void tempo_syncer<NumVoices>::onResync (double ppq)
{
    for (auto& record : records)
    {
        const auto beats = record.lengthInBeats.load(), length = record.length.load();

        if (beats <= 0.0 || length <= 0.0)
            continue;

        const auto position = vexa::getSyncedLoopPosition (ppq, beats, length);

        // Compared as floats, so that a difference below their precision does not set off a jump.
        if ((float) position != (float) record.position.load())
        {
            record.position = position;
            record.changed = true;
        }
    }
}

//==============================================================================
template <int NumVoices>
void stretch_player<NumVoices>::createParameters (NodeParameterDataList& list)
{
    const juce::StringArray onOff { "Off", "On" };

    list.add<&stretch_player::setGate> (this, { .name = "Gate", .step = 1, .defaultValue = 1, .valueNames = onOff });
    list.add<&stretch_player::setTimeRatio> (this, { .name = "TimeRatio", .min = 0.5, .max = 2, .centre = 1, .defaultValue = 1 });
    list.add<&stretch_player::setPitch> (this, { .name = "Pitch", .min = -12, .max = 12 });
    list.add<&stretch_player::setEnable> (this, { .name = "Enable", .step = 1, .defaultValue = 1, .valueNames = onOff });
    list.add<&stretch_player::setClockSync> (this, { .name = "ClockSync", .step = 1, .valueNames = onOff });
}

template <int NumVoices>
void stretch_player<NumVoices>::setGate (double value)
{
    const auto on = value > 0.5;

    // Only the step from closed to open seeks; sending 1 again while the gate is open does not
    // restart the file. Closing it clears the flag and leaves the read position alone.
    if (on && ! gateOpen.exchange (true))
        seek (0.0);
    else if (! on)
        gateOpen = false;
}

template <int NumVoices>
void stretch_player<NumVoices>::setPitch (double semitones) noexcept
{
    const auto clamped = std::clamp (semitones, -24.0, 24.0);

    // The stretcher takes it on the audio thread, between two blocks of its own.
    if (pitch.exchange (clamped) != clamped)
        pitchChanged = true;
}

template <int NumVoices>
void stretch_player<NumVoices>::setClockSync (double value) noexcept
{
    syncer.clockSync = value > 0.5;

    if (syncer.clockSync)
        syncer.requestResync();
}

template <int NumVoices>
void stretch_player<NumVoices>::setExternalData (const plyx::ExternalData& data, int slotIndex)
{
    if (auto* file = dynamic_cast<vexa::MultiChannelAudioBuffer*> (data.obj))
        file->setDeactivatedXYZProviders ({ "SampleMap", "SFZ" });

    // Comes before configure, which reads the file's rate from externalData.
    base::setExternalData (data, slotIndex);

    if (! data.isEmpty() && ! data.isXYZ)
    {
        channels = { data.getChannelBlock (0), data.getChannelBlock (1) };
        configure();
        syncer.setFile (data.numSamples, data.sampleRate);
    }
    else
    {
        // Empty spans make process return early and seek store 0. XYZ data ends up here too and is
        // treated like no file.
        channels = {};
        syncer.setFile (0.0, 0.0);
    }

    reset();
}

template <int NumVoices>
void stretch_player<NumVoices>::prepare (const PrepareSpecs& newSpecs)
{
    specs = newSpecs;
    configure();
    registration.registerAt (specs);
}

template <int NumVoices>
void stretch_player<NumVoices>::configure()
{
    const auto fileRate = externalData.sampleRate;

    if (fileRate > 0.0 && specs.numChannels > 0 && specs.blockSize > 0)
    {
        // Set up for two channels at the file's own rate; the resample stage below bridges to the
        // host's rate.
        stretcher.prepare (2, fileRate);
        stretcher.setTransposeSemitones (pitch, 0.17);
    }

    // Until the rates and the block size are known, rateRatio keeps its value, at first 0, with
    // which process renders nothing.
    if (specs.sampleRate <= 0.0 || fileRate == 0.0 || specs.blockSize <= 0)
        return;

    const auto ratio = fileRate / specs.sampleRate;

    // Also for a new block size at the same rate: a block that outgrew the scratch would cross the file's end in silence.
    if (ratio == rateRatio && specs.blockSize == configuredBlockSize)
        return;

    rateRatio = ratio;
    configuredBlockSize = specs.blockSize;
    // A 44100 Hz file at 48000 Hz has a ratio of 0.91875, so a block of 512 needs 470.4 file
    // samples, rounded up to 471. The scratch then holds 1884 samples for each of the two
    // channels.
    const auto n = (size_t) std::ceil (specs.blockSize * ratio);

    // Room for a wrapped read at the largest time ratio: the stretcher may take twice the block and more.
    scratch.assign (4 * n * 2, 0.0f);
    resampleMemory.assign (ratio == 1.0 ? 0 : n * 2, 0.0f);
    stretcher.setResampleStage (ratio, resampleMemory.data(), (int) resampleMemory.size());
}

template <int NumVoices>
void stretch_player<NumVoices>::reset() noexcept
{
    stretcher.reset();
    readPosition = 0.0;
    carry = 0.0;
}

// Floor also brings negative positions round: in a file of 1000 samples, 2500 becomes 500 and -10
// becomes 990. The length itself becomes 0, so the result stays a valid read index.
template <int NumVoices>
double stretch_player<NumVoices>::wrap (double position) const noexcept
{
    const auto length = (double) channels[0].size();
    return length > 0.0 ? position - length * std::floor (position / length) : 0.0;
}

template <int NumVoices>
double stretch_player<NumVoices>::getEffectiveRatio() const noexcept
{
    // A host at 120 bpm and a file at 160 give 0.75, so the file is read more slowly. The result
    // is capped at 2, the largest "TimeRatio", for which the scratch is sized. A file tempo of 0
    // falls back to "TimeRatio".
    if (syncer.clockSync)
        if (const auto fileTempo = syncer.getFileTempo(); fileTempo != 0.0)
            return std::min (2.0, syncer.getHostTempo() / fileTempo);

    return timeRatio;
}

template <int NumVoices>
void stretch_player<NumVoices>::seek (double position)
{
    const vexa::SpinReadWriteLock::ScopedTryReadLock guard (externalData.getDataLock());
    const auto numSamples = (int) channels[0].size();

    // Where the stretcher cannot be primed, the plain position is still left for process, so the
    // jump itself is not lost.
    if (! guard || numSamples == 0 || ! enable || ! stretcher.isEnabled())
    {
        pendingPosition = std::clamp (position, 0.0, (double) numSamples);
        return;
    }

    // The stretcher reads its latency ahead; a short file is fed round its loop.
    const auto ratio = getEffectiveRatio();
    const auto needed = (int) std::ceil (stretcher.getLatency (ratio)) + 1;
    const auto start = (int) std::clamp (position, 0.0, numSamples - 1.0);
    // Declared outside the branch because inputs may point into it until prime has returned.
    std::array<std::vector<float>, 2> looped;
    std::array<const float*, 2> inputs { channels[0].data() + start, channels[1].data() + start };

    if (start + needed > numSamples)
    {
        for (size_t c = 0; c < 2; ++c)
        {
            looped[c].resize ((size_t) needed);

            for (int i = 0; i < needed; ++i)
                looped[c][(size_t) i] = channels[c][(size_t) ((start + i) % numSamples)];

            inputs[c] = looped[c].data();
        }
    }

    // Stored after priming, so process does not take up the new place before the stretcher is
    // ready for it. Wrapped because the added amount can pass the end of the file.
    pendingPosition = wrap (position + stretcher.prime (inputs.data(), ratio));
}

template <int NumVoices>
void stretch_player<NumVoices>::process (const ProcessDataDyn& block) noexcept
{
    if (block.getNumChannels() != 2)
        return;

    const vexa::SpinReadWriteLock::ScopedTryReadLock guard (externalData.getDataLock());

    if (! guard || channels[0].empty() || rateRatio <= 0.0)
        return;

    // -1 stands for no request. The exchange takes a position once, and a later seek can leave a
    // new one.
    if (const auto position = pendingPosition.exchange (-1.0); position >= 0.0)
        readPosition = position;

    bool playing = gateOpen;

    // With the clock sync on, the host's transport decides alone and the gate is ignored.
    if (syncer.clockSync)
    {
        const auto hostPlaying = syncer.isPlaying();

        if (hostPlaying && ! wasHostPlaying)
        {
            // Asked for before takeResyncPosition below, so the jump happens in the very block in
            // which the host starts.
            syncer.requestResync();

            if (enable)
                restartRequested = true;
        }

        wasHostPlaying = hostPlaying;
        playing = hostPlaying;

        if (playing)
            if (const auto position = syncer.takeResyncPosition())
                readPosition = wrap (*position);
    }

    if (! playing)
        return;

    if (pitchChanged.exchange (false) && stretcher.isEnabled())
        stretcher.setTransposeSemitones (pitch, 0.17);

    // Tried again at the next block while a "Gate" primes the stretcher elsewhere: the audio thread does not wait for it.
    if (restartRequested.exchange (false))
    {
        if (stretcher.tryReset())
            readPosition = wrap (readPosition + 4096.0);
        else
            restartRequested = true;
    }

    if (enable && stretcher.isEnabled())
        renderStretched (block);
    else
        renderResampled (block);

    externalData.setDisplayedValue (readPosition);
    syncer.setResyncPosition (readPosition);
}

template <int NumVoices>
void stretch_player<NumVoices>::renderStretched (const ProcessDataDyn& block) noexcept
{
    const auto numSamples = (int) channels[0].size();
    // Counted at the file's rate: 512 output samples at a ratio of 0.91875 make 470.
    const auto numOut = (int) std::nearbyint (block.numSamples * rateRatio);
    const auto wanted = numOut * getEffectiveRatio() + carry;
    auto numIn = (int) std::round (wanted);
    carry = numIn - wanted;

    const auto start = (int) readPosition;
    const auto scratchLength = (int) scratch.size() / 2;

    // With 1000 samples in the file, a start of 900 and 300 to read, the scratch gets 900 to 999
    // and then 0 to 199, and the read position ends at 200.
    if (start + numIn > numSamples && numIn <= scratchLength)
    {
        // The loop crosses the end of the file: read it from the scratch in one piece.
        for (int c = 0; c < 2; ++c)
        {
            auto* target = scratch.data() + c * scratchLength;

            for (int i = 0; i < numIn; ++i)
                target[i] = channels[(size_t) c][(size_t) ((start + i) % numSamples)];
        }

        const std::array<const float*, 2> inputs { scratch.data(), scratch.data() + scratchLength };
        stretcher.process (inputs.data(), numIn, block.channels.data(), block.numSamples);
    }
    else if (start + numIn <= numSamples)
    {
        const std::array<const float*, 2> inputs { channels[0].data() + start, channels[1].data() + start };
        stretcher.process (inputs.data(), numIn, block.channels.data(), block.numSamples);
    }

    readPosition = wrap (readPosition + numIn);
}

// Moves by the rate ratio alone, so time ratio, pitch and host tempo have no effect on this path.
template <int NumVoices>
void stretch_player<NumVoices>::renderResampled (const ProcessDataDyn& block) noexcept
{
    const auto numSamples = (int) channels[0].size();

    for (int i = 0; i < block.numSamples; ++i)
    {
        const auto index = (int) readPosition;

        for (int c = 0; c < 2; ++c)
        {
            const auto& channel = channels[(size_t) c];
            // In C++ the remainder of a negative number is negative, so the length is added before
            // the second one: offset -1 at index 0 of 1000 samples reads 999, and offset 2 at
            // index 998 reads 0.
            const auto at = [&] (int offset) { return channel[(size_t) (((index + offset) % numSamples + numSamples) % numSamples)]; };

            block.channels[(size_t) c][i] =
                rateRatio == 1.0 ? at (0) : vexa::cubicInterpolation (at (-1), at (0), at (1), at (2), (float) (readPosition - index));
        }

        // A file shorter than one step goes round more than once.
        readPosition = wrap (readPosition + rateRatio);
    }
}

template class tempo_syncer<1>;
template class stretch_player<1>;
} // namespace nodalis::core
