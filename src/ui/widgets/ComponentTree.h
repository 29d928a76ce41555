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

/** Whether it and every ancestor below the top-level component are visible: showing, but without a window. */
inline bool isVisibleUpToTop (const juce::Component& component)
{
    for (auto* c = &component; c->getParentComponent() != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;

    return true;
}

/** Depth first, parents first: true as soon as the predicate accepts a component of that type. */
template <typename Type, typename Predicate>
bool searchComponentTree (juce::Component& root, Predicate&& predicate)
{
    if (auto* typed = dynamic_cast<Type*> (&root); typed != nullptr && predicate (*typed))
        return true;

    for (int i = 0; i < root.getNumChildComponents(); ++i)
        if (searchComponentTree<Type> (*root.getChildComponent (i), predicate))
            return true;

    return false;
}

/** Appends the showing components of that type below the root, each before those inside it. A hidden one is skipped
    with everything inside it.
*/
template <typename Type>
void collectShowingComponents (juce::Array<Type*>& list, juce::Component& root)
{
    for (int i = 0; i < root.getNumChildComponents(); ++i)
    {
        auto* child = root.getChildComponent (i);

        if (auto* typed = dynamic_cast<Type*> (child))
        {
            if (! isVisibleUpToTop (*child))
                continue;

            list.add (typed);
        }

        collectShowingComponents (list, *child);
    }
}

/** The first component of that type below the root, children before their own children; null when there is none. */
template <typename Type>
Type* findDescendant (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (auto* found = dynamic_cast<Type*> (child))
            return found;

        if (auto* found = findDescendant<Type> (*child))
            return found;
    }

    return nullptr;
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
