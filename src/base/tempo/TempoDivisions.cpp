/*
 * Turns a note value and a tempo into seconds, milliseconds, hertz or samples, all through
 * getSeconds(), which replaces a tempo of 0 so that nothing divides by it. Indices refer to one
 * constant table, whose order is also that of getNames().
 */
#include "base/tempo/TempoDivisions.h"

namespace vexa::TempoDivisions
{
namespace
{
// From "1/2" down, each note value comes as dotted (1.5 times), plain and triplet (two thirds).
struct Division
{
    const char* name;
    float quarterNotes;
};

// clang-format off
constexpr Division divisions[numDivisions] {
                          { "1/1", 4.0f },
    { "1/2D", 3.0f },     { "1/2", 2.0f },     { "1/2T", 4.0f / 3 },
    { "1/4D", 1.5f },     { "1/4", 1.0f },     { "1/4T", 2.0f / 3 },
    { "1/8D", 0.75f },    { "1/8", 0.5f },     { "1/8T", 1.0f / 3 },
    { "1/16D", 0.375f },  { "1/16", 0.25f },   { "1/16T", 1.0f / 6 },
    { "1/32D", 0.1875f }, { "1/32", 0.125f },  { "1/32T", 1.0f / 12 },
    { "1/64D", 0.09375f }, { "1/64", 0.0625f }, { "1/64T", 1.0f / 24 },
};
// clang-format on

double getSeconds (double bpm, double quarterNotes) noexcept { return 60.0 / (bpm == 0.0 ? 120.0 : bpm) * quarterNotes; }
} // namespace

float getFactor (int index) noexcept
{
    return divisions[juce::isPositiveAndBelow (index, numDivisions) ? index : quarterNote].quarterNotes;
}

const char* getName (int index) noexcept { return juce::isPositiveAndBelow (index, numDivisions) ? divisions[index].name : "Invalid"; }

juce::StringArray getNames()
{
    juce::StringArray names;

    for (const auto& division : divisions)
        names.add (division.name);

    return names;
}

// The match is exact, including case; an unknown name gives the quarter note.
int getIndexForName (const juce::String& name) noexcept
{
    for (int index = 0; index < numDivisions; ++index)
        if (name == divisions[index].name)
            return index;

    return quarterNote;
}

int getNearestIndexForTime (double bpm, double milliseconds) noexcept
{
    auto nearest = quarterNote;
    auto smallestDistance = 200000.0f;

    // The strict comparison keeps the longer note on a tie. At 120 BPM, 240 ms is nearest to "1/8"
    // with 250 ms, index 8. A time 200000 ms or more from every length stays a quarter note.
    for (int index = 0; index < numDivisions; ++index)
        if (const auto distance = std::abs (getMilliseconds (bpm, index) - (float) milliseconds); distance < smallestDistance)
        {
            nearest = index;
            smallestDistance = distance;
        }

    return nearest;
}

float getMilliseconds (double bpm, int index) noexcept { return (float) (getSeconds (bpm, getFactor (index)) * 1000.0); }

// Steps per second: "1/16" at 120 BPM lasts 0.125 s, which is 8 Hz.
float getHertz (double bpm, int index) noexcept { return (float) (1.0 / getSeconds (bpm, getFactor (index))); }

double getSamples (double bpm, double sampleRate, int index) noexcept { return getSamples (bpm, sampleRate, (double) getFactor (index)); }

double getSamples (double bpm, double sampleRate, double quarterNotes) noexcept { return getSeconds (bpm, quarterNotes) * sampleRate; }
} // namespace vexa::TempoDivisions
