#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

namespace vexa
{
/** The tags of every preset below a folder, so that a search need not read the files. All instances share one; any thread. */
class PresetTagIndex
{
public:
    struct Entry
    {
        juce::int64 hash = 0; ///< Of the file's full path.
        juce::Array<juce::Identifier> tags;
    };

    /** The tags that the product offers. */
    void setTagNames (const juce::StringArray&);
    juce::StringArray getTagNames() const;

    void setRootDirectory (const juce::File&);
    void rebuildIfNeeded (bool force = false);
    std::vector<Entry> getEntries() const;

private:
    mutable std::mutex lock;
    juce::StringArray tagNames;
    juce::File root;
    std::vector<Entry> entries;
    bool dirty = true;
};
} // namespace vexa
