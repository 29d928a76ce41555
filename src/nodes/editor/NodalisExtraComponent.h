#pragma once

#include "base/async/PooledUIUpdater.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nodalis
{
/** The base of a node editor: a component on the pooled timer with a weak reference to the object that it shows. */
template <typename ObjectType>
class NodalisExtraComponent : public juce::Component, public vexa::PooledUIUpdater::SimpleTimer
{
public:
    NodalisExtraComponent (ObjectType* object, vexa::PooledUIUpdater* updater) : SimpleTimer (updater), weakObject (object) {}

    ObjectType* getObject() const { return weakObject.get(); }

    /** Node editors take their node's colour on every tick. */
    void timerCallback() override { setColour (0xff123532, findNodeColour()); }

protected:
    /** The colour of the enclosing node component's header, or grey. */
    juce::Colour findNodeColour() const;

private:
    juce::WeakReference<ObjectType> weakObject;
};

/** The colour of the node component around a component, or the fallback where there is none or it is transparent. */
juce::Colour findNodeColourOf (const juce::Component&, juce::Colour fallback = juce::Colour (0xffaaaaaa));

/** As findNodeColourOf(), but a colour with no alpha at all, whatever its red, green and blue, also gives the fallback:
    curves and meters drawn in it would not be seen.
*/
juce::Colour findVisibleNodeColourOf (const juce::Component&, juce::Colour fallback);

class NodeBase;

/** The node of the node component around a component, or null outside one. */
NodeBase* findEnclosingNodeOf (const juce::Component&);

template <typename ObjectType>
juce::Colour NodalisExtraComponent<ObjectType>::findNodeColour() const
{
    return findNodeColourOf (*this);
}
} // namespace nodalis
