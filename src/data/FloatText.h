#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <span>

// The text form of tables, slider packs and script buffers: little-endian floats in JUCE's own base-64.
namespace vexa
{
juce::String encodeFloats (std::span<const float>);

/** Nothing for a damaged text. Bytes after the last whole float are ignored. */
std::optional<std::vector<float>> decodeFloats (const juce::String&);
} // namespace vexa
