#pragma once

#include "assets/ImpulseRecipes.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace assets
{
constexpr double impulseSampleRate = 44100.0;

/** How a band's tail follows from its level: its gain at a time after the band's onset, given the time that the band
    takes to rise and the time that it takes to fall by 60 dB. */
using TailLaw = double (*) (double time, double swell, double decayTime);

/** A band rises over its swell to its level and only then dies away. So it is loudest as its swell ends, as loud as its
    level there, and a band that dies quickly comes no earlier than the rest: the top arrives with the others and goes
    first, as in a real space. */
double riseThenDecay (double time, double swell, double decayTime);

/** How each band of a response's tail rises and dies away in one channel: the gain that shapes the band's noise, at a
    time from the start of the response. The echoes' growing density and the early reflections come on top of it. */
class TailShape
{
public:
    static constexpr int numBands = 20;

    TailShape (const ImpulseRecipe&, int channel, TailLaw = riseThenDecay);

    /** Bands are half an octave apart, from 31.25 Hz up. */
    static double getFrequency (int band);

    double getGain (int band, double time) const;

    /** When the band has risen to its level. */
    double getSwellEnd (int band) const;

private:
    struct Band
    {
        double onset, swell, level, decayTime, rippleDepth, rippleRate, ripplePhase;
    };

    const TailLaw law;
    std::array<Band, numBands> bands;
};

/** A stereo response without direct sound, the same for the same recipe.

    The engine does not normalise, so the level is set here: with the product's stored settings, the reverb of programme
    material is 12 dB under the dry signal.
*/
juce::AudioBuffer<float> synthesiseImpulse (const ImpulseRecipe&, TailLaw = riseThenDecay);
} // namespace assets
