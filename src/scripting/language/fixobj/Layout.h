#pragma once

#include <juce_core/juce_core.h>

#include <span>

/** Records of numbers in flat memory, which a script can fill, copy, search and sort without allocating.
    They take no locks, and are for the thread that runs the script.
*/
namespace vexa::fixobj
{
/** Every value takes one. */
using Word = std::uint32_t;

enum class DataType
{
    Integer = 0,
    Boolean = 1,
    Float = 2
};

struct MemoryLayoutItem
{
    juce::var read (const Word* element, int valueIndex = 0) const noexcept;
    void write (Word* element, int valueIndex, const juce::var& value) const noexcept;

    /** Value by value: negative, zero or positive. */
    int compare (const Word* a, const Word* b) const noexcept;

    juce::Identifier name;
    DataType type;

    /** In words. */
    int offset, numValues;
};

/** The members of a record, packed in the order of the properties of a prototype. */
class Layout
{
public:
    using Ptr = std::shared_ptr<const Layout>;

    explicit Layout (const juce::var& prototype);

    /** Empty if the prototype gave a layout. */
    juce::String getErrorText() const { return errorText; }

    std::span<const MemoryLayoutItem> getItems() const noexcept { return items; }
    const MemoryLayoutItem* findItem (const juce::Identifier&) const noexcept;

    /** An element with the prototype's values. */
    std::span<const Word> getDefaults() const noexcept { return defaults; }
    size_t getNumWords() const noexcept { return defaults.size(); }

    /** Whether an element of the other layout has the same members in the same places. */
    bool isCompatibleWith (const Layout&) const noexcept;

private:
    void addItem (const juce::Identifier&, const juce::var& defaultValue);

    std::vector<MemoryLayoutItem> items;
    std::vector<Word> defaults;
    juce::String errorText;
};
} // namespace vexa::fixobj
