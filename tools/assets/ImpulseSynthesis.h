#pragma once

#include "assets/ImpulseRecipes.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace assets
{
constexpr double impulseSampleRate = 44100.0;

/** A stereo response without direct sound, the same for the same recipe.

    The engine does not normalise, so the level is set here: with the product's stored settings, the reverb of programme
    material is 12 dB under the dry signal.
*/
juce::AudioBuffer<float> synthesiseImpulse (const ImpulseRecipe&);
} // namespace assets
