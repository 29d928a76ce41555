#pragma once

#include "ui/code_editor/Selection.h"

namespace vxed
{
/** A tab stop over one argument of an inserted call. Its ends are maintained positions, so it follows the text
    typed into it. Message thread only. */
struct ParameterSelection : public juce::ReferenceCountedObject, public MaintainedRange
{
    using Ptr = juce::ReferenceCountedObjectPtr<ParameterSelection>;
    using List = juce::ReferenceCountedArray<ParameterSelection>;

    /** Between two character indices of the code document. */
    ParameterSelection (juce::CodeDocument&, int startIndex, int endIndex);

    /** The argument's text when the stop was made, shown as its tooltip. */
    juce::String initialText;

    /** Where painting drew it, in component coordinates. */
    juce::Path area;
};
} // namespace vxed
