#include "ui/code_editor/ParameterSelection.h"

namespace vxed
{
ParameterSelection::ParameterSelection (juce::CodeDocument& doc, int startIndex, int endIndex)
    : start (doc, startIndex), end (doc, endIndex), initialText (doc.getTextBetween (start, end))
{
    start.setPositionMaintained (true);
    end.setPositionMaintained (true);
}

ParameterSelection::~ParameterSelection()
{
    start.setPositionMaintained (false);
    end.setPositionMaintained (false);
}

Selection ParameterSelection::getSelection() const
{
    return { juce::Point<int> (start.getLineNumber(), start.getIndexInLine()),
             juce::Point<int> (end.getLineNumber(), end.getIndexInLine()) };
}
} // namespace vxed
