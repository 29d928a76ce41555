#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

namespace wavoc
{
/** All of a reader's audio, or nothing if it fails or claims more than vexa::maxDecodedSize holds. */
std::optional<juce::AudioBuffer<float>> readAllSamples (juce::AudioFormatReader&);

/** Decodes a file in one of JUCE's basic formats, and tells how many times faster than real time that went.
    Throws a juce::String if it cannot.
*/
juce::AudioBuffer<float> loadFile (const juce::File&, double& speed);
} // namespace wavoc
