#pragma once

#include <juce_core/juce_core.h>

/** What the watch table's source files share. */
namespace vexa::watch_table
{
/** The first menu id of the data-type items; the type's index is added to it. */
constexpr int dataTypeBaseId = 70000;

inline juce::String blanks (int count) { return juce::String::repeatedString (" ", count); }
} // namespace vexa::watch_table
