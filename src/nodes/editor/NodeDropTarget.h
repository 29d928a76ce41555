#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nodalis
{
class NodeComponent;

/** A component that takes node components dragged over the canvas: a container. */
class NodeDropTarget
{
public:
    virtual ~NodeDropTarget() = default;

    /** A point in the target's coordinates. (0, 0) hides the marker. */
    virtual void showDropMarker (juce::Point<int>) = 0;

    /** The dragged component leaves the target, which shows a placeholder in its place. */
    virtual void takeOutDraggedNode (NodeComponent*) = 0;

    /** Moves or copies the dragged node to where the marker stands. */
    virtual void dropNode (NodeComponent*, bool copyNode) = 0;
    virtual void hideDropMarker() = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (NodeDropTarget)
};
} // namespace nodalis
