#pragma once

#include "scripting/language/fixobj/ObjectReference.h"
#include "scripting/language/objects/WeakCallbackHolder.h"

namespace vexa::fixobj
{
/** The order of a layout's records. A factory shares it with its arrays, which may outlive the factory. */
struct Comparer
{
    /** Negative, zero or positive. Both records must be compatible with the layout. */
    int compare (ObjectReference& a, ObjectReference& b) const;

    /** Where there are members to go by, they decide. Otherwise the function does, or else equality of all values. */
    std::vector<MemoryLayoutItem> members;
    WeakCallbackHolder function;
};
} // namespace vexa::fixobj
