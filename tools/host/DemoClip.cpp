/*
 * Synthesises a stereo clip of eight seconds at 44.1 kHz by adding short voices into a cleared
 * buffer: plucked notes first, then three noisy hits. One helper places, fades and pans each
 * voice, and the voice itself only maps a time to a sample.
 */
#include "host/Render.h"

#include <numbers>

namespace host
{
namespace
{
constexpr double twoPi = 2.0 * std::numbers::pi;

template <typename Voice>
void addVoice (Clip& clip, double start, double seconds, float pan, Voice&& voice)
{
    // Nothing here clips to the buffer, so a voice must end within it. The last note ends at 7.66
    // s of 8.
    const auto first = (int) (start * clip.sampleRate);
    const auto count = (int) (seconds * clip.sampleRate);

    for (int i = 0; i < count; ++i)
    {
        const auto time = i / clip.sampleRate;
        // Rises over 2 ms and falls over the last 30 ms, against clicks: 0.485 s into a note of
        // 0.5 s the factor is 0.5.
        const auto edges = std::min ({ 1.0, time / 0.002, (seconds - time) / 0.03 });
        const auto sample = (float) (edges * voice (time));
        // Note 57 has a pan of -0.225, which gives gains of 1.225 on the left and 0.775 on the
        // right.
        clip.samples.addSample (0, first + i, sample * (1.0f - pan));
        clip.samples.addSample (1, first + i, sample * (1.0f + pan));
    }
}

double pluck (double frequency, double time)
{
    double sum = 0.0;

    // Higher partials start weaker and die sooner: the first decays at 7.5 per second, the twelfth
    // at 35.
    for (int partial = 1; partial <= 12; ++partial)
        sum += std::sin (twoPi * frequency * partial * time) * std::exp (-time * (5.0 + 2.5 * partial)) / partial;

    return 0.22 * sum;
}
} // namespace

Clip Clip::makeDemo()
{
    struct Note
    {
        double start;
        int number;
    };

    static constexpr Note melody[] { { 0.1, 57 }, { 0.35, 64 }, { 0.6, 69 }, { 0.85, 72 }, { 1.1, 76 },  { 2.6, 53 },  { 2.85, 60 },
                                     { 3.1, 69 }, { 3.35, 72 }, { 3.6, 79 }, { 7.1, 57 },  { 7.12, 64 }, { 7.14, 71 }, { 7.16, 76 } };

    Clip clip { juce::AudioBuffer<float> (2, 8 * 44100), 44100.0 };
    clip.samples.clear();

    for (const auto& note : melody)
        addVoice (clip, note.start, 0.5, (float) (note.number - 66) / 40.0f,
                  [frequency = juce::MidiMessage::getMidiNoteInHertz (note.number)] (double time) { return pluck (frequency, time); });

    // The fixed seed makes the same clip on every run. The hits draw from this one generator in
    // turn, so their order matters too.
    juce::Random noise (1);

    for (const auto start : { 5.1, 5.6, 5.85 })
        addVoice (clip, start, 0.15, 0.0f,
                  [&] (double time)
                  { return 0.3 * (2.0 * noise.nextDouble() - 1.0 + std::sin (twoPi * 190.0 * time)) * std::exp (-35.0 * time); });

    return clip;
}
} // namespace host
