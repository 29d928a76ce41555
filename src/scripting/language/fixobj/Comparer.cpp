/*
 * Ranks two records by the first rule that applies: the listed members, then the script's
 * function, then equality of all words.
 */
#include "scripting/language/fixobj/Comparer.h"

namespace vexa::fixobj
{
int Comparer::compare (ObjectReference& a, ObjectReference& b) const
{
    const auto left = a.getWords(), right = b.getWords();

    for (const auto& member : members)
        if (const auto order = member.compare (left.data(), right.data()); order != 0)
            return order;

    if (! members.empty())
        return 0;

    if (function)
    {
        const juce::var arguments[] { &a, &b };
        juce::var order (0);
        function.callSynchronously (arguments, 2, &order);
        return order;
    }

    if (&a.getLayout() == &b.getLayout() && std::equal (left.begin(), left.end(), right.begin()))
        return 0;

    // Unequal records rank by the addresses of their reference objects, which is consistent but
    // says nothing of their values.
    return std::less<>() (&b, &a) ? 1 : -1;
}
} // namespace vexa::fixobj
