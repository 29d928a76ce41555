#pragma once

#include "base/debug/DebugInformation.h"

namespace vexa
{
/** What the entry shows, to find an object that holds itself while walking the children: entries are made anew on each
    call, the values they show are not. Null for a plain value.
*/
const void* getEntryIdentity (DebugInformationBase&);

/** Whether a walk may go on to the entry's children: it offers them for completion, the path is not at the depth limit,
    and the entry shows nothing that is already on the path. If so, it is put on the path, and the caller takes it off
    after the children.
*/
bool enterEntryChildren (DebugInformationBase&, juce::Array<const void*>& path, int maximumDepth);
} // namespace vexa
