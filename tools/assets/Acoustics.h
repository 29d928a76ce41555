#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace assets
{
/** The octaves that a response is judged in, by their middle frequencies. */
inline constexpr std::array<double, 7> octaves { 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0 };

/** What an acoustician reads off a stereo response. Times are in seconds, levels in decibels. */
struct Acoustics
{
    /** The first sample louder than a thousandth of the peak. */
    double firstArrival = 0.0;

    /** Each octave's decay from -5 to -35 dB of the energy still to come (Schroeder's backward integral), doubled. */
    std::array<double, octaves.size()> decayTime {};

    /** How long after the first arrival each octave comes within 20 dB of its own loudest moment. */
    std::array<double, octaves.size()> onset {};

    /** Each octave's energy per hertz against that of the 1 kHz octave: pink noise reads 0 in every one. */
    std::array<double, octaves.size()> level {};

    /** The correlation of left and right in each octave, from 100 ms after the first arrival. */
    std::array<double, octaves.size()> tailCorrelation {};

    /** The largest autocorrelation of the detrended envelope of the tail, from 300 ms after the first arrival, past the
        first reflections, until it has all but died away, at lags from 60 to 600 ms. Each octave's is taken apart and
        the seven are averaged lag by lag: a train of repeats reads high, a diffuse decay about 0.1.
    */
    double repeat = 0.0;

    /** The largest share, in any octave, of the detrended envelope's fluctuation that lies between 3 and 6 Hz, over the
        same part of the tail: a tremolo reads high, a diffuse decay about 0.1.
    */
    double sway = 0.0;

    /** How far the finely resolved spectrum of the tail stands above its neighbourhood at its highest, in decibels. */
    double ringing = 0.0;

    /** When the whole response is loudest, after the first arrival, over 10 ms. */
    double peakTime = 0.0;

    /** The share of the response's whole energy above 20 kHz, where nobody hears it and the air of a space takes the
        most: a response that has much there hisses as it begins, and its highs pass for louder on a meter than by ear. */
    double shareAbove20kHz = 0.0;

    /** The response's whole energy for pink noise, in decibels: each octave's energy weighed by the inverse of its
        middle frequency. Only differences between responses mean anything. */
    double pinkLoudness = 0.0;
};

Acoustics measureAcoustics (const juce::AudioBuffer<float>&, double sampleRate);

/** What a space that a musician keeps must not do, each with its figure: empty for a response without a fault. The
    plate alone may hold its highs longer than its middle and longer than the air of a hall lets them last, as a plate
    does. */
std::vector<juce::String> describeFaults (const Acoustics&, bool isPlate);

/** On how many of seven measures two responses differ clearly: decay at 125 Hz, 1 kHz and 8 kHz, balance at 125 Hz and
    8 kHz, first arrival and the time of the peak. */
int countDifferences (const Acoustics&, const Acoustics&);
} // namespace assets
