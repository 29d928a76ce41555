#pragma once

#include <array>

namespace assets
{
/** What one impulse response is made from. Times are in seconds. */
struct ImpulseRecipe
{
    const char* name;

    /** How long the tail takes to fall by 60 dB, at 125 Hz, 1 kHz and 8 kHz. */
    struct
    {
        double low, mid, high;
    } decay;

    /** Levels at 125 Hz and at 8 kHz, in decibels against 1 kHz. */
    struct
    {
        double low, high;
    } tone;

    double predelay;

    /** The time that the tail takes to rise, and the time that its echoes take to merge into noise. */
    double swell, diffusion;

    /** First reflections off the walls. A level of 1 is about as loud as the tail begins. */
    struct
    {
        int count = 0;
        double span = 0.0, level = 0.0;
    } early = {};

    /** Soft returns that cross from one side to the other and back, at no even pace, each weaker and duller. */
    struct
    {
        int count = 0;
        double span = 0.0, level = 0.0;
    } crossings = {};

    /** Repeats that stand out of the tail, to the left and right in turn. */
    struct
    {
        double interval = 0.0, level = 0.0;
    } echo = {};

    /** A halo over the top: above 2 kHz the tail goes on rising until this time, the higher the longer, and so blooms
        after the rest. No later than the swell, none. */
    double halo = 0.0;

    /** Each band's level sways at about this rate in hertz, out of step with the others. */
    struct
    {
        double rate = 0.0, depth = 0.0;
    } ripple = {};

    /** How much later the highest band arrives than the lowest. */
    double sweep = 0.0;
};

// clang-format off
inline constexpr std::array<ImpulseRecipe, 11> impulseRecipes { {
    // A cathedral of glass: little weight, and a halo that blooms over the top as the air takes the highest of it.
    { .name = "Angelic", .decay = { 2.3, 4.6, 1.85 }, .tone = { -7, -4 }, .predelay = 0.035, .swell = 0.12, .diffusion = 0.06,
      .early = { 8, 0.09, 0.5 }, .halo = 0.7 },

    // The largest: no walls at all, a slow rise and a slow drift.
    { .name = "Astral Nebula", .decay = { 7.6, 7.0, 1.75 }, .tone = { -1, -8 }, .predelay = 0.06, .swell = 0.9, .diffusion = 0.2,
      .halo = 1.2, .ripple = { 0.3, 0.12 } },

    // A warm scoring stage.
    { .name = "Cinematic Love", .decay = { 3.7, 3.0, 1.5 }, .tone = { 2, -7 }, .predelay = 0.028, .swell = 0.07, .diffusion = 0.11,
      .early = { 18, 0.1, 1.0 } },

    // A bright plate, dense from the first moment.
    { .name = "Covered In Light", .decay = { 2.0, 2.6, 2.5 }, .tone = { -4, 0 }, .predelay = 0.012, .swell = 0.012, .diffusion = 0.012 },

    // Outdoors: scattered returns from trunks, and no ceiling to keep the bass in.
    { .name = "Forest Flow", .decay = { 0.9, 1.5, 1.0 }, .tone = { -6, -7 }, .predelay = 0.018, .swell = 0.04, .diffusion = 0.45,
      .early = { 34, 0.3, 0.9 } },

    // Heard through a wall.
    { .name = "Muted Dream", .decay = { 4.4, 3.6, 0.9 }, .tone = { 3, -26 }, .predelay = 0.045, .swell = 0.35, .diffusion = 0.08 },

    // A stone dome that hums on long after the rest has gone.
    { .name = "Ohm Haven", .decay = { 8.0, 5.0, 1.7 }, .tone = { 4, -13 }, .predelay = 0.04, .swell = 0.1, .diffusion = 0.22,
      .early = { 12, 0.16, 1.1 } },

    // Soft returns, at no even pace, that cross from bank to bank, then a long smooth flow.
    { .name = "River Reverie", .decay = { 3.1, 4.0, 1.8 }, .tone = { -3, -2 }, .predelay = 0.025, .swell = 0.05, .diffusion = 0.09,
      .crossings = { 7, 0.5, 2.5 } },

    // A gust that rises from the lows into the highs, and a long, slow wake.
    { .name = "Solar Wind", .decay = { 4.5, 5.2, 1.75 }, .tone = { -5, -4 }, .predelay = 0.02, .swell = 0.45, .diffusion = 0.05,
      .sweep = 0.08 },

    // Short and gentle, trickling down from the top.
    { .name = "Soothing Stream", .decay = { 2.1, 1.9, 0.85 }, .tone = { -3, -9 }, .predelay = 0.015, .swell = 0.06, .diffusion = 0.05 },

    // A long gap, then the far stands answer. Thin below, to stay out of a voice's way.
    { .name = "Stadium Vox", .decay = { 2.6, 3.3, 1.7 }, .tone = { -8, -6 }, .predelay = 0.11, .swell = 0.02, .diffusion = 0.3,
      .early = { 9, 0.3, 1.4 } },
} };
// clang-format on
} // namespace assets
