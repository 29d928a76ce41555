#pragma once

#include <juce_core/juce_core.h>

// var releases the arrays and objects inside an array by recursion, so a chain of them that is long enough overflows the stack
// when its head goes. These take such chains apart in a loop wherever the interpreter lets go of a value.
namespace vexa
{
/** Empties the slot. */
void releaseInLoop (juce::var& slot);

/** Empties the values of the set, but keeps their names. */
void releaseInLoop (juce::NamedValueSet&);

/** Stores the value, and then lets go of the old one. */
void replaceValue (juce::var& slot, juce::var newValue);

/** How many values share these elements, or 0 where that can't be told. */
int countArrayHolders (const juce::Array<juce::var>&) noexcept;
} // namespace vexa
