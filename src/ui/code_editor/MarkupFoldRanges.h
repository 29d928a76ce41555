#pragma once

#include "ui/code_editor/FoldableLineRange.h"

namespace vxed
{
/** Every element of tag markup that spans lines becomes a range inside that of its enclosing element.
    Unbalanced markup yields fewer ranges, never an error. Any thread; it reads the whole document. */
FoldableLineRange::List buildXmlFoldRanges (const juce::CodeDocument&);

/** Headings of levels 1 to 3 open sections that nest by level; fenced blocks are ranges of their own. */
FoldableLineRange::List buildMarkdownFoldRanges (const juce::CodeDocument&);
} // namespace vxed
