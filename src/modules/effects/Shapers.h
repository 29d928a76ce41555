#pragma once

#include <juce_core/juce_core.h>

#include <span>

/*  The transfer functions of the two waveshapers, numbered as their "Mode" attribute. Of the 34 slots each shaper fills
    some; the others, and every number outside the slots, pass the signal through.
*/
namespace vexa::shapers
{
enum Mode
{
    Linear = 1,
    Atan = 2,
    Tanh = 3,
    Sin = 4,
    Asinh = 5,
    Saturate = 6,
    Square = 7,
    SquareRoot = 8,
    TanCos = 9,
    Chebichev1 = 10,
    Chebichev2 = 11,
    Chebichev3 = 12,
    Curve = 32,
    AsymetricalCurve = 33
};

constexpr int numSlots = 34;

/** Which of the two shapers; they fill different slots, and read their curve tables differently. */
enum class Family
{
    master,
    voice
};

/** What some functions need beyond the sample. */
struct Context
{
    /** The 512 values of a curve table, for the two curve modes. */
    std::span<const float> table;

    /** k' of the saturation, at least 0. */
    float saturation = 0.0f;
};

bool isAvailable (Family, int mode) noexcept;

/** The names by slot, "unused" for an empty one. */
juce::StringArray getModeNames (Family);

float shapeValue (Family, int mode, float x, const Context&) noexcept;

/** In place. */
void shapeBlock (Family, int mode, std::span<float* const> channels, int numSamples, const Context&) noexcept;
} // namespace vexa::shapers
