/*
 * Gives debug entries an identity by the address of what they show, and uses it to stop a walk
 * through nested entries at cycles and at a depth limit.
 */
#include "ui/debugging/EntryIdentity.h"

#include "scripting/language/debug/DebugEntries.h"

namespace vexa
{
const void* getEntryIdentity (DebugInformationBase& entry)
{
    if (auto* information = dynamic_cast<DebugInformation*> (&entry))
    {
        const auto value = information->getValueCopy();

        if (auto* array = value.getArray())
            return array;

        if (auto* object = value.getObject())
            return object;
    }

    return entry.getLiveObject();
}

bool enterEntryChildren (DebugInformationBase& entry, juce::Array<const void*>& path, int maximumDepth)
{
    if (! entry.isOfferedForCompletion() || path.size() >= maximumDepth)
        return false;

    const auto* identity = getEntryIdentity (entry);

    if (identity != nullptr && path.contains (identity))
        return false;

    // A null identity is added too, so that the path's size still counts the depth and the caller
    // can take one off after every success.
    path.add (identity);
    return true;
}
} // namespace vexa
