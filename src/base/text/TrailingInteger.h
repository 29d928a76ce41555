#pragma once

#include <juce_core/juce_core.h>

namespace vexa
{
/** The digits at the very end of a text, negated after a "-"; 0 when it does not end in a digit. More than an int
    holds gives the nearest end of its range, where JUCE's own reading overflows. */
int getTrailingInteger (const juce::String&) noexcept;
} // namespace vexa
