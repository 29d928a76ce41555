#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nodalis
{
class NodeBase;
class Parameter;

/** One output of a node that has several, which the canvas draws cables from: an output of a parameter list, or a
    switch target. The component is what a user drags onto a knob.
*/
class MultiOutputDragSource
{
public:
    virtual ~MultiOutputDragSource() = default;

    /** The node whose output it is; null once it has gone. */
    virtual NodeBase* getOwnerNode() const = 0;
    virtual int getOutputIndex() const = 0;
    virtual int getNumOutputs() const = 0;

    /** Whether this output drives the parameter. */
    virtual bool matchesParameter (const Parameter&) const = 0;

    /** The component that this is. */
    virtual juce::Component& asComponent() = 0;

    /** The cable's colour for an output out of so many: fully opaque, black when there are none. */
    static juce::Colour getFadeColour (int index, int numOutputs);

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (MultiOutputDragSource)
};
} // namespace nodalis
