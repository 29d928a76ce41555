#pragma once

#include "scripting/language/fixobj/ObjectReference.h"
#include "scripting/language/objects/WeakCallbackHolder.h"

namespace vexa::fixobj
{
/** The order of a layout's records. Each array holds a copy of its factory's as it was when the array was made. */
struct Comparer
{
    /** Negative, zero or positive. Both records must be compatible with the layout. */
    int compare (ObjectReference& a, ObjectReference& b) const;

    /** Where there are members to go by, they decide. Otherwise the function does, or else equality of all values. */
    std::vector<MemoryLayoutItem> members;
    WeakCallbackHolder function;
};
} // namespace vexa::fixobj
