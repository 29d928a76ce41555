#pragma once

#include "scripting/language/syntax/Statement.h"

namespace vexa::script
{
/** Rewrites syntax trees once a text has run. */
class OptimizationPass
{
public:
    virtual ~OptimizationPass() = default;

    virtual juce::String getName() const = 0;

    /** The node that should stand in the child's place, or null to keep the child. */
    virtual Statement::Ptr createReplacement (const Statement& parent, const Statement& child) = 0;

    /** Offers every node below this one, parents first, and returns how many replacements took their child's place: one
        that the parent refuses is dropped and not counted. The tree may be null.
    */
    int executePass (Statement* tree)
    {
        auto count = 0;

        for (int i = 0; tree != nullptr && i < tree->getNumChildren(); ++i)
            if (auto replacement = createReplacement (*tree, *tree->childAt (i)))
                if (tree->replaceChild (replacement, tree->childAt (i)))
                    ++count;

        for (int i = 0; tree != nullptr && i < tree->getNumChildren(); ++i)
            count += executePass (tree->childAt (i));

        return count;
    }
};
} // namespace vexa::script
