#pragma once

#include "base/debug/DebugInformation.h"

namespace vexa
{
/** What the entry shows, to find an object that holds itself while walking the children: entries are made anew on each
    call, the values they show are not. Null for a plain value.
*/
const void* getEntryIdentity (DebugInformationBase&);
} // namespace vexa
