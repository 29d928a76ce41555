/*
 * Turns a file into sound by stepping a position for each voice and reading the samples between
 * two neighbours, looped as the voice's note says. Parameter setters don't touch a voice's
 * position or speed. They leave atomic requests, which the next render that gets the data lock
 * takes over and clears. The position counts output samples, and a shared ratio of file rate to
 * output rate converts it on every read. Blocks and frames go through one render, so both follow
 * the same order: lock, requests, empty file, mode.
 */
#include "nodes/library/core/FilePlayer.h"

#include "data/audio/MultiChannelAudioBuffer.h"

namespace nodalis::core
{
template <int NumVoices>
void file_player<NumVoices>::createParameters (NodeParameterDataList& list)
{
    list.add<&file_player::setPlaybackMode> (
        this, { .name = "PlaybackMode", .max = 2, .step = 1, .valueNames = { "Static", "Signal in", "MIDI" } });
    list.add<&file_player::setGate> (this, { .name = "Gate", .step = 1, .defaultValue = 1 });
    list.add<&file_player::setRootFrequency> (this, { .name = "RootFrequency", .min = 20, .max = 2000, .defaultValue = 440 });
    list.add<&file_player::setFreqRatio> (this, { .name = "FreqRatio", .max = 2, .step = 0.01, .defaultValue = 1 });
}

// The mode is stored before the requests, so a voice that sees its request also sees the new mode.
template <int NumVoices>
void file_player<NumVoices>::setPlaybackMode (double value) noexcept
{
    mode = (PlaybackMode) std::clamp ((int) value, 0, 2);

    for (auto& voice : voices)
        voice.restartRequest = true;
}

// Between two renders the last write wins: a 0 followed by a 1 reaches the voice as one fresh
// start.
template <int NumVoices>
void file_player<NumVoices>::setGate (double value) noexcept
{
    for (auto& voice : voices)
        voice.gateRequest = value > 0.5 ? 1 : 0;
}

template <int NumVoices>
void file_player<NumVoices>::setFreqRatio (double ratio) noexcept
{
    for (auto& voice : voices)
        voice.ratio = ratio;
}

template <int NumVoices>
void file_player<NumVoices>::setExternalData (const plyx::ExternalData& data, int slotIndex)
{
    // The base comes first, because the rate ratio and the restart below read the data that it
    // stores.
    base::setExternalData (data, slotIndex);

    // The old notes point into samples that may go with the old view, so every voice drops them here. In "MIDI" mode
    // the audio thread, which keeps the notes, plays each voice's note again on the new file; the others start at once.
    for (auto& voice : voices)
    {
        voice.play.channels = {};
        voice.position = 0.0;
        voice.delta = 0.0;
        voice.noteRequest = mode == PlaybackMode::Midi;
    }

    updateRateRatio();
    restart();
}

template <int NumVoices>
void file_player<NumVoices>::updateRateRatio() noexcept
{
    // Either rate may come first, so both callers try, and the ratio waits until both are known. A
    // file of 44100 Hz at an output of 48000 Hz gives 0.91875, so 48000 output samples cover 44100
    // file samples.
    if (sampleRate > 0.0 && externalData.sampleRate > 0.0)
        rateRatio = externalData.sampleRate / sampleRate;
}

template <int NumVoices>
void file_player<NumVoices>::prepare (const PrepareSpecs& specs)
{
    sampleRate = specs.sampleRate;
    updateRateRatio();
    voices.prepare (specs);
    restart();
}

template <int NumVoices>
void file_player<NumVoices>::restart() noexcept
{
    for (auto& voice : voices)
        restart (voice);
}

template <int NumVoices>
void file_player<NumVoices>::restart (Voice& voice) noexcept
{
    if (mode == PlaybackMode::Midi)
        return;

    // The modes without notes look up their samples with this fixed note. If none is found, delta
    // keeps its value, which is 0 after a new file, so the voice stays still.
    vexa::VexaEvent note (vexa::VexaEvent::Type::NoteOn, 64, 1, 1);

    if (vexa::MultiChannelAudioBuffer::findXYZSample (externalData, voice.play, note))
        voice.delta = std::pow (2.0, (voice.play.noteNumber - voice.play.rootNote) / 12.0);

    voice.position = 0.0;
}

template <int NumVoices>
void file_player<NumVoices>::startNote (Voice& voice, const vexa::VexaEvent& event) noexcept
{
    // Kept so that render can play the note again once a new file has cleared the samples.
    voice.lastNote = event;
    voice.hasNote = true;

    // Twelve semitones above the sample's root give a delta of 2. With no mapped sample the
    // frequency decides: 880 Hz over a root of 440 Hz is also 2. The root's setter keeps it at 20
    // or more, so the division is sound.
    if (vexa::MultiChannelAudioBuffer::findXYZSample (externalData, voice.play, event))
        voice.delta = std::pow (2.0, (voice.play.noteNumber - voice.play.rootNote) / 12.0);
    else
        voice.delta = event.getFrequency() / rootFrequency;

    voice.position = 0.0;
}

template <int NumVoices>
void file_player<NumVoices>::handleVexaEvent (vexa::VexaEvent& event) noexcept
{
    if (mode != PlaybackMode::Midi || ! event.isNoteOn())
        return;

    startNote (voices.get(), event);
}

/** A place past the loop, in file samples, taken back into it before it becomes a whole number, which could not hold the
    places that hours of playback reach. The same sample and fraction as the loop would give.
*/
static double foldIntoLoop (double x, int start, int length) noexcept
{
    // With a start of 100 and a length of 50, 175.5 becomes 100 + 25.5 = 125.5. Places before the
    // loop's end stay as they are, so a lead-in plays once.
    if (x < (double) start + length)
        return x;

    return std::isfinite (x) ? start + std::fmod (x - start, (double) length) : (double) start;
}

template <int NumVoices>
std::array<float, 2> file_player<NumVoices>::read (const vexa::NotePlayData& play, double x) noexcept
{
    std::array<float, 2> out {};

    for (size_t c = 0; c < 2; ++c)
    {
        const auto samples = play.channels[c];

        if (samples.empty())
            continue;

        const auto n = (int) samples.size();
        const auto start = std::clamp (play.loopRange.getStart(), 0, n - 1);
        const auto end = std::clamp (std::max (play.loopRange.getEnd(), start), 0, n);
        // An empty loop range repeats over the whole length of the file.
        const auto length = end - start > 0 ? end - start : std::max (n, 1);

        const auto wrap = [&] (int index)
        {
            if (index < start)
                return std::clamp (index, 0, n - 1);

            auto offset = (index - start) % length;
            return std::clamp (start + (offset < 0 ? offset + length : offset), 0, n - 1);
        };

        const auto place = foldIntoLoop (x, start, length);
        const auto i = (int) place;
        // Both neighbours wrap separately. At 149.5 in a loop from 100 to 150, sample 149 blends
        // with sample 100, which joins the loop's ends without a step.
        const auto a = samples[(size_t) wrap (i)], b = samples[(size_t) wrap (i + 1)];
        out[c] = a + (b - a) * (float) (place - i);
    }

    return out;
}

template <int NumVoices>
double file_player<NumVoices>::getLoopedPosition (const Voice& voice) const noexcept
{
    const auto n = (int) voice.play.channels[0].size();
    const auto start = voice.play.loopRange.getStart();
    const auto length = voice.play.loopRange.getLength() > 0 ? voice.play.loopRange.getLength() : std::max (n, 1);
    const auto i = (int) foldIntoLoop (voice.position * rateRatio, start, length);
    return i < start ? i : start + (i - start) % length;
}

template <int NumVoices>
template <typename Channels>
void file_player<NumVoices>::render (const Channels& channels, int numChannels, int numSamples) noexcept
{
    // Only tried, so the audio thread never waits for a load. Requests are taken after this point,
    // so a skipped block leaves them for the next one.
    const vexa::SpinReadWriteLock::ScopedTryReadLock guard (externalData.getDataLock());

    if (! guard || numChannels < 1 || numChannels > 2 || numSamples == 0)
        return;

    auto& voice = voices.get();

    if (voice.restartRequest.exchange (false))
        restart (voice);

    if (voice.noteRequest.exchange (false) && voice.hasNote && mode == PlaybackMode::Midi)
        startNote (voice, voice.lastNote);

    if (const auto gate = voice.gateRequest.exchange (-1); gate >= 0)
    {
        // Taken last, so it replaces the delta that a restart or note has just set. A 0 stops the
        // voice where it is, and a 1 plays from the start at a delta of 1.
        voice.delta = gate;

        if (gate == 1)
            voice.position = 0.0;
    }

    // Frames report once in 1024: the count passing 1023 starts it again from 0.
    const auto frameMode = numSamples == 1;
    const auto report = ! frameMode || ++frameCounter > 1023;

    if (report)
        frameCounter = 0;

    const auto currentMode = mode.load();
    const auto hasAudio = ! externalData.isEmpty() && ! voice.play.channels[0].empty();

    if (! hasAudio)
    {
        // Here the input is a place in the file and not sound, so it must not pass through. The
        // other modes add to the signal and can leave it alone.
        if (currentMode == PlaybackMode::SignalIn)
            for (int c = 0; c < numChannels; ++c)
                std::fill_n (channels (c), numSamples, 0.0f);

        return;
    }

    if (currentMode == PlaybackMode::SignalIn)
    {
        const auto n = (int) voice.play.channels[0].size();

        if (report)
            externalData.setDisplayedValue (std::clamp (channels (0)[0], 0.0f, 1.0f) * (float) n);

        for (int i = 0; i < numSamples; ++i)
        {
            // Read before the channels are written, since channel 0 is both input and output.
            const auto v = (double) channels (0)[i];
            std::array<float, 2> out {};

            for (size_t c = 0; c < 2; ++c)
            {
                const auto samples = voice.play.channels[c];
                const auto size = (int) samples.size();

                if (size == 0)
                    continue;

                // With 1000 samples, 0.5 reads sample 500. An input of 1 gives index 1000, and
                // both neighbours clamp to 999, so the last sample holds; inputs below 0 hold the
                // first in the same way.
                const auto x = v * size;
                const auto index = (int) std::floor (x);
                const auto a = samples[(size_t) std::clamp (index, 0, size - 1)], b = samples[(size_t) std::clamp (index + 1, 0, size - 1)];
                out[c] = a + (b - a) * (float) (x - index);
            }

            for (int c = 0; c < numChannels; ++c)
                channels (c)[i] = out[(size_t) c];
        }

        return;
    }

    if (report)
        externalData.setDisplayedValue (getLoopedPosition (voice));

    // Comes after the report, so a stopped voice still shows its place while the signal passes
    // unchanged.
    if (voice.delta == 0.0)
        return;

    const auto step = voice.delta * voice.ratio;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto out = read (voice.play, voice.position * rateRatio);
        voice.position += step;

        for (int c = 0; c < numChannels; ++c)
            channels (c)[i] += out[(size_t) c];
    }
}

template <int NumVoices>
void file_player<NumVoices>::process (const ProcessDataDyn& block) noexcept
{
    render ([&] (int c) { return block.channels[(size_t) c]; }, block.getNumChannels(), block.numSamples);
}

template <int NumVoices>
void file_player<NumVoices>::processFrame (Frame frame) noexcept
{
    render ([&] (int c) { return &frame[(size_t) c]; }, (int) frame.size(), 1);
}

// The members are defined in this source, and the header declares these two instances extern, so
// another voice count would not link.
template class file_player<1>;
template class file_player<numPolyphonicVoices>;
} // namespace nodalis::core
