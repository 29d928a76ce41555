#pragma once

#include <juce_graphics/juce_graphics.h>

#include <span>

namespace vexa
{
/** A row of an icon table: SVG path data on a grid of 24 by 24. */
struct IconDrawing
{
    juce::Path toPath() const;

    const char* name;
    const char* lines;       ///< Stroked two units wide, with round ends.
    const char* shapes = ""; ///< Filled. Where they overlap a line they must run clockwise.
};

std::span<const IconDrawing> getIconDrawings() noexcept;

/** A path to be filled. Empty for a name that is not in the table. */
juce::Path createIcon (juce::StringRef name);
} // namespace vexa
