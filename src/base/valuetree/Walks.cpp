#include "base/valuetree/Walks.h"

namespace vexa::valuetree
{
bool iterateTrees (juce::ValueTree tree, const std::function<bool (juce::ValueTree&)>& predicate, IterationType order)
{
    using enum IterationType;
    const auto parentFirst = order == ParentFirst || order == ParentFirstReverse;
    const auto parentLast = order == ChildrenFirst || order == ChildrenFirstReverse;

    if (parentFirst && predicate (tree))
        return true;

    const auto visit = [&] (juce::ValueTree child)
    { return parentFirst || parentLast ? iterateTrees (child, predicate, order) : predicate (child); };

    if (order == ParentFirstReverse || order == ChildrenFirstReverse || order == DirectChildrenReverse)
    {
        // Each child is fetched when it is reached, so that the predicate may remove the one it is given; past the
        // end of a list that shrank meanwhile this gives an invalid tree.
        for (auto i = tree.getNumChildren(); --i >= 0;)
            if (visit (tree.getChild (i)))
                return true;
    }
    else
    {
        std::vector<juce::ValueTree> children;

        for (const auto& child : tree)
            children.push_back (child);

        for (auto& child : children)
            if (visit (child))
                return true;
    }

    return parentLast && predicate (tree);
}

bool isDescendantOrSelf (const juce::ValueTree& tree, const juce::ValueTree& ancestor)
{
    return tree.isValid() && (tree == ancestor || tree.isAChildOf (ancestor));
}

void setPropertySilently (juce::ValueTree& tree, const juce::Identifier& id, const juce::var& value)
{
    // ValueTree has no silent setter, but the pointer that it hands out is to its own, mutable, storage.
    if (const auto* stored = tree.getPropertyPointer (id))
        *const_cast<juce::var*> (stored) = value;
    else
        tree.setProperty (id, value, nullptr);
}
} // namespace vexa::valuetree
