#pragma once

#include "scripting/language/values/Value.h"

namespace vexa::script
{
/** The variables of one call of a plain function whose code can't show its scope to anyone: nothing that it runs calls a
    function, so no callee looks them up by name and no one is handed them as "this". They live here, on the caller's stack,
    each at the place that the function's names were given when it was parsed, instead of in a scope object. A place holds
    no variable until the function declares one there; until then the name means what it means in the callers' scopes.
*/
class LocalVariables
{
public:
    static constexpr int capacity = 32;

    /** At most capacity. */
    explicit LocalVariables (int numPlaces) noexcept;
    ~LocalVariables();

    bool isDeclared (int index) const noexcept { return declared[index]; }

    /** Null where nothing was declared yet. */
    Value* find (int index) noexcept { return declared[index] ? values + index : nullptr; }

    /** As a declaration in a scope object: the variable is made, or the one there takes the value. */
    void declare (int index, const Value&);

    /** What a scope object of the function would hold now, with the names of the places, for the debugger. */
    juce::DynamicObject::Ptr toObject (const juce::Array<juce::Identifier>& names) const;

private:
    const int size;
    bool declared[capacity];

    union
    {
        Value values[capacity];
    };

    JUCE_DECLARE_NON_COPYABLE (LocalVariables)
};
} // namespace vexa::script
