#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
/** A component inside a script's control that has more to say about a mouse event than where and how it happened.

    A listener that a script attached to the control gets, in its event object, the properties of the nearest such
    component among the one under the mouse and its parents.
*/
class ComponentWithAdditionalMouseProperties
{
public:
    virtual ~ComponentWithAdditionalMouseProperties() = default;

    /** Message thread. The event is as this component's listeners received it. */
    virtual void attachMouseProperties (const juce::MouseEvent&, juce::DynamicObject& eventObject) = 0;
};
} // namespace vexa
