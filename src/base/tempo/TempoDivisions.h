#pragma once

#include <juce_core/juce_core.h>

/** The 19 note values from "1/1" to "1/64T". An index out of range is a quarter note, and a tempo of 0 is 120 BPM. */
namespace vexa::TempoDivisions
{
constexpr int numDivisions = 19, quarterNote = 5;

/** The length in quarter notes. */
float getFactor (int index) noexcept;

const char* getName (int index) noexcept;
juce::StringArray getNames();
int getIndexForName (const juce::String&) noexcept;
int getNearestIndexForTime (double bpm, double milliseconds) noexcept;

float getMilliseconds (double bpm, int index) noexcept;
float getHertz (double bpm, int index) noexcept;
double getSamples (double bpm, double sampleRate, int index) noexcept;
double getSamples (double bpm, double sampleRate, double quarterNotes) noexcept;
} // namespace vexa::TempoDivisions
