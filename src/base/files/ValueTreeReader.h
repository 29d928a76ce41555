#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <string>
#include <string_view>
#include <unordered_map>

namespace vexa
{
/** Reads what ValueTree::writeToStream() writes, checking each item as it builds it, straight from the bytes, and builds
    the same tree as ValueTree::readFromData() where that reads the whole safely. Truncated or damaged data, a count that
    claims more than is left, a name or text that is not UTF-8, an unknown marker or nesting deeper than maxNestingDepth
    gives an invalid tree; trailing bytes are ignored.

    It keeps the identifiers of the names it has met, so that a state of a shape it has read before takes no name from
    JUCE's global pool, whose lock and search are most of what a small tree costs to read. One thread at a time.
*/
class ValueTreeReader
{
public:
    juce::ValueTree read (const void* data, size_t size);
    juce::ValueTree read (const juce::MemoryBlock&);

    /** A value as the scan meets it: a number (a bool is 0 or 1), a text, or neither (void, binary or an array). */
    struct Scanned
    {
        Scanned() = default;
        Scanned (double n) noexcept : number (n), isNumber (true) {}
        Scanned (int n) noexcept : Scanned ((double) n) {}
        Scanned (std::string_view t) noexcept : text (t), isText (true) {}

        double number = 0.0;
        std::string_view text;
        bool isNumber = false, isText = false;
    };

    /** What the scan meets, item by item, in the order of the bytes; a tree's properties come between its begin and end. */
    struct Visitor
    {
        virtual ~Visitor() = default;
        virtual void beginTree (std::string_view type, int depth) = 0;
        virtual void property (std::string_view name, const Scanned&) = 0;
        virtual void endTree (std::string_view, int) {}
    };

    /** Whether read() would give a valid tree, found without building it: nothing is allocated, and the names go to no
        pool. Any thread, as it touches nothing of the reader's. */
    bool scan (const void* data, size_t size, Visitor&);

    /** The names whose identifiers are kept. Past maxKnownNames, or for a name longer than maxKnownNameBytes, the global
        pool is asked each time, so that data from outside cannot make the table grow without end. */
    size_t getNumKnownNames() const noexcept { return knownNames.size(); }

    static constexpr size_t maxKnownNames = 512, maxKnownNameBytes = 128;

private:
    class Cursor;

    juce::Identifier getIdentifier (std::string_view name);

    struct NameHash
    {
        using is_transparent = void;
        size_t operator() (std::string_view name) const noexcept { return std::hash<std::string_view>() (name); }
    };

    std::unordered_map<std::string, juce::Identifier, NameHash, std::equal_to<>> knownNames;
};
} // namespace vexa
