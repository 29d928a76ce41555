/*
 * Captures the text between the maintained ends, which the base class sets up first.
 */
#include "ui/code_editor/ParameterSelection.h"

namespace vxed
{
ParameterSelection::ParameterSelection (juce::CodeDocument& doc, int startIndex, int endIndex)
    : MaintainedRange (doc, startIndex, endIndex), initialText (doc.getTextBetween (start, end))
{
}
} // namespace vxed
