#pragma once

#include "base/async/PooledUIUpdater.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nodalis
{
class ModulationSourceNode;
class NodeBase;

/** The strip "Drag to modulation target" in the node of a modulation source: dragging it onto a knob connects the
    node's output there. Displays of sources derive from it and draw their own things.
*/
class ModulationSourceBaseComponent : public juce::Component, public vexa::PooledUIUpdater::SimpleTimer
{
public:
    explicit ModulationSourceBaseComponent (vexa::PooledUIUpdater*);
    ~ModulationSourceBaseComponent() override;

    /** The node of the enclosing node component, if it is a modulation source. */
    ModulationSourceNode* getSourceNode() const;

    /** The image of a dragged modulation cable: 28 pixels a side at the main display's scale; the drag icon fills it
        if asked for. Every handle that connects outputs to knobs uses it.
    */
    static juce::Image createDragImage (bool withIcon);

    /** The drag image with its icon, hot spot (14, 14). */
    static juce::MouseCursor createMouseCursor();

    void drawDragArea (juce::Graphics&, juce::Rectangle<float> area, juce::Colour, juce::String text = {});

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    void timerCallback() override {}

    /** The description that a drop hands to the knob: the node's "ID" and "Automated". */
    juce::var createDragDescription() const;

protected:
    juce::Path dragPath, unnormalisedPath;

private:
    mutable juce::WeakReference<NodeBase> sourceNode;
};
} // namespace nodalis
