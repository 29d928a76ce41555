#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace vexa::valuetree
{
enum class IterationType
{
    ParentFirst = 0,
    ParentFirstReverse = 1,
    ChildrenFirst = 2,
    ChildrenFirstReverse = 3,
    DirectChildren = 4,
    DirectChildrenReverse = 5
};

/** Visits trees until the predicate returns true, and says whether it did. The predicate may add and remove children:
    the forward orders walk each child list as it stood when they reached it, the reverse orders fetch each child by
    index when they reach it, which gives an invalid tree past the end of a list that has shrunk. */
bool iterateTrees (juce::ValueTree, const std::function<bool (juce::ValueTree&)>& predicate, IterationType = IterationType::ParentFirst);

bool isDescendantOrSelf (const juce::ValueTree& tree, const juce::ValueTree& ancestor);

/** Replaces a property's value without telling the tree's listeners. Adding a property still tells them. */
void setPropertySilently (juce::ValueTree&, const juce::Identifier&, const juce::var&);
} // namespace vexa::valuetree
