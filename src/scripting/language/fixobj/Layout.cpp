/*
 * Turns a prototype's properties into a packed table of members, and reads, writes and compares
 * the values of an element through that table. The constructor visits the properties in order, and
 * addItem() places each at the end of the defaults so far, then grows the defaults and fills them
 * through the new item. Elements carry no type information, so their words only make sense
 * together with the layout.
 */
#include "scripting/language/fixobj/Layout.h"

#include "base/files/Decoding.h"
#include "scripting/language/values/ScriptValues.h"

#include <bit>

namespace vexa::fixobj
{
juce::var MemoryLayoutItem::read (const Word* element, int valueIndex) const noexcept
{
    const auto word = element[offset + valueIndex];
    return type == DataType::Integer   ? juce::var ((int) word)
           : type == DataType::Boolean ? juce::var (word != 0)
                                       : juce::var (std::bit_cast<float> (word));
}

void MemoryLayoutItem::write (Word* element, int valueIndex, const juce::var& value) const noexcept
{
    // An integer passes through int, so -1 is stored as 0xFFFFFFFF and read() returns -1 again. A
    // float keeps its bit pattern: 1.0 becomes 0x3F800000.
    element[offset + valueIndex] = type == DataType::Integer   ? (Word) (int) value
                                   : type == DataType::Boolean ? (Word) (bool) value
                                                               : std::bit_cast<Word> ((float) value);
}

int MemoryLayoutItem::compare (const Word* a, const Word* b) const noexcept
{
    // The first pair that differs decides: {1, 5} against {1, 3} gives 1. A double holds every
    // 32-bit int and float exactly, so nothing is rounded here.
    for (int i = 0; i < numValues; ++i)
        if (const double left = read (a, i), right = read (b, i); left < right || left > right)
            return left < right ? -1 : 1;

    return 0;
}

Layout::Layout (const juce::var& prototype)
{
    if (auto* object = prototype.getDynamicObject())
        for (const auto& property : object->getProperties())
            addItem (property.name, property.value);

    // A refused member has left its own message, which must stay. This one is for a prototype that
    // is no object or has no properties.
    if (items.empty() && errorText.isEmpty())
        errorText = "No data";
}

void Layout::addItem (const juce::Identifier& name, const juce::var& defaultValue)
{
    const auto* first = &defaultValue;

    for (int depth = 0; first->size() > 0 && depth < maxNestingDepth; ++depth)
        first = &(*first)[0];

    if (! isNumber (*first))
    {
        const auto isTextOrObject = defaultValue.isString() || defaultValue.getObject() != nullptr;
        errorText = isTextOrObject ? "illegal type" : "illegal data type: \"" + first->toString() + "\"";
        return;
    }

    const auto type = first->isDouble() ? DataType::Float : first->isBool() ? DataType::Boolean : DataType::Integer;
    // The next offset is the number of words so far: { a: 1, b: [0.5, 0.5], c: 2 } gives the
    // offsets 0, 1 and 3, and four words in all.
    const MemoryLayoutItem item { name, type, (int) defaults.size(), std::max (1, defaultValue.size()) };

    checkArraySize (item.offset + item.numValues);
    items.push_back (item);
    defaults.resize (defaults.size() + (size_t) item.numValues);

    for (int i = 0; i < item.numValues; ++i)
        item.write (defaults.data(), i, defaultValue.isArray() ? defaultValue[i] : defaultValue);
}

const MemoryLayoutItem* Layout::findItem (const juce::Identifier& name) const noexcept
{
    const auto found = std::find_if (items.begin(), items.end(), [&] (const auto& item) { return item.name == name; });
    return found != items.end() ? &*found : nullptr;
}

bool Layout::isCompatibleWith (const Layout& other) const noexcept
{
    // Offsets need no check, as they follow from the value counts of the members before.
    const auto isSame = [] (const auto& a, const auto& b) { return a.name == b.name && a.type == b.type && a.numValues == b.numValues; };
    return this == &other || std::equal (items.begin(), items.end(), other.items.begin(), other.items.end(), isSame);
}
} // namespace vexa::fixobj
