#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
/** Visits the root and then its descendants, depth first, until the function returns true. Returns whether it did. */
template <typename Function>
bool callRecursive (juce::Component& root, Function&& function)
{
    if (function (root))
        return true;

    for (int i = 0; i < root.getNumChildComponents(); ++i)
        if (callRecursive (*root.getChildComponent (i), function))
            return true;

    return false;
}

/** The component itself or its nearest ancestor of that type. */
template <typename Type>
Type* findEnclosing (juce::Component* component)
{
    for (; component != nullptr; component = component->getParentComponent())
        if (auto* found = dynamic_cast<Type*> (component))
            return found;

    return nullptr;
}

/** The component's look-and-feel, if it implements that drawing interface. */
template <typename Methods>
Methods* findLookAndFeelMethods (const juce::Component& component)
{
    return dynamic_cast<Methods*> (&component.getLookAndFeel());
}

/** A look-and-feel that implements drawing interfaces by their defaults. */
template <typename Base, typename... Methods>
struct LookAndFeelWith : Base, Methods...
{
};

/** A component that wants to be shown at one size. */
struct ComponentWithDefinedSize
{
    virtual ~ComponentWithDefinedSize() = default;
    virtual juce::Rectangle<int> getFixedBounds() const = 0;
};
} // namespace vexa
