/*
 * Caches the tags of the presets below a folder. Changing the folder only marks the cache as
 * outdated; rebuildIfNeeded() then reads the files again, and one lock guards all the state.
 */
#include "core/services/presets/PresetTagIndex.h"

#include "core/services/presets/UserPresetFiles.h"

namespace vexa
{
void PresetTagIndex::setTagNames (const juce::StringArray& names)
{
    const std::scoped_lock guard (lock);
    tagNames = names;
}

juce::StringArray PresetTagIndex::getTagNames() const
{
    const std::scoped_lock guard (lock);
    return tagNames;
}

void PresetTagIndex::setRootDirectory (const juce::File& folder)
{
    const std::scoped_lock guard (lock);
    // Or-ed in, so setting the same folder again does not cancel a pending rebuild.
    dirty |= std::exchange (root, folder) != folder;
}

void PresetTagIndex::rebuildIfNeeded (bool force)
{
    const std::scoped_lock guard (lock);

    // The flag is cleared before the force check, so a forced rebuild also settles a pending one.
    if (! std::exchange (dirty, false) && ! force)
        return;

    entries.clear();

    for (const auto& file : findPresetFiles (root))
    {
        auto& entry = entries.emplace_back();
        entry.hash = file.hashCode64();

        for (const auto& tag : readPresetTags (file))
            if (tag.isNotEmpty())
                entry.tags.add (tag);
    }
}

std::vector<PresetTagIndex::Entry> PresetTagIndex::getEntries() const
{
    const std::scoped_lock guard (lock);
    return entries;
}
} // namespace vexa
