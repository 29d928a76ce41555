#pragma once

#include <juce_core/juce_core.h>

namespace nodalis
{
/** The part of a node whose logic may come from a source of the expression language in place of its built-in modes.
    The type names what such a source is written for; the text is the source that the part brings with it.
*/
class OptionalPlyxSource
{
public:
    virtual ~OptionalPlyxSource() = default;

    virtual juce::Identifier getTypeId() const = 0;
    virtual juce::String getSourceText() const = 0;
};
} // namespace nodalis
