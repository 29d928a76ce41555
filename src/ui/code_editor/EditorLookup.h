#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vxed
{
class FullEditor;

/** The code editor that a popup inserts into: the component itself, its nearest ancestor or one of its direct
    children that is a full editor; null when there is none. Message thread. */
FullEditor* findTargetEditor (juce::Component*);

/** The text of the target editor's first selection; empty without an editor. */
juce::String getTargetEditorSelection (juce::Component*);

/** Inserts at every selection of the target editor; false, changing nothing, without one. */
bool insertIntoTargetEditor (juce::Component*, const juce::String& text);
} // namespace vxed
