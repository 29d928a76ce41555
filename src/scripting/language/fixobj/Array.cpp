/*
 * Implements a fixed number of records that lie one after another in a single block of words, and
 * a stack that counts how many of them are in use. Records are views into that block: writing the
 * block changes what they show, and storing a value copies its content instead of keeping the
 * object. Equality and order come from a comparer, while the layout decides which records are
 * accepted. The stack keeps its used records in front, below position, and adds and removes by
 * moving that mark.
 */
#include "scripting/language/fixobj/Array.h"

#include "base/files/Decoding.h"
#include "data/VariantBuffer.h"
#include "scripting/language/debug/DebugEntries.h"
#include "scripting/language/values/Sorting.h"

namespace vexa::fixobj
{
Array::Array (ScriptHost* owner, Layout::Ptr recordLayout, std::shared_ptr<const Comparer> order, int numElements)
    : ConstScriptingObject (owner),
      layout (std::move (recordLayout)),
      comparer (std::move (order)),
      block (allocateWords ((size_t) numElements * layout->getNumWords()))
{
    // Each record gets the block along with the address of its own words. With 3 words per record,
    // element 2 starts at word 6.
    for (size_t i = 0; i < (size_t) numElements; ++i)
        elements.emplace_back (new ObjectReference (layout, { block, block.get() + i * layout->getNumWords() }));

    // This is the fixed capacity, whereas the method "size" answers what size() returns at the
    // time of the call.
    addConstant ("length", numElements);
    addMethod<&Array::indexOf> ("indexOf");
    addMethod ("contains", [] (Array& array, const juce::var& object) { return array.indexOf (object) >= 0; });
    addMethod<&Array::fill> ("fill");
    addMethod<&Array::clear> ("clear");
    addMethod<&Array::copy> ("copy");
    addMethod<&Array::size> ("size");
    addMethod<&Array::sort> ("sort");
    addMethod<&Array::toBase64> ("toBase64");
    addMethod<&Array::fromBase64> ("fromBase64");
}

// Null for anything that is not a record, and for a record whose layout does not fit, so callers
// need just one test.
ObjectReference* Array::asRecord (const juce::var& value) const noexcept
{
    auto* record = objectAs<ObjectReference> (value);
    return record != nullptr && layout->isCompatibleWith (record->getLayout()) ? record : nullptr;
}

void Array::clear() noexcept
{
    for (const auto& element : elements)
        element->resetToDefaults();
}

int Array::indexOf (const juce::var& object) const
{
    // A compare function may give the factory another order meanwhile; this one lasts the search.
    const auto order = comparer;

    if (auto* record = asRecord (object))
        for (int i = 0; i < size(); ++i)
            if (order->compare (*elements[(size_t) i], *record) == 0)
                return i;

    return -1;
}

void Array::fill (const juce::var& object)
{
    const auto* record = objectAs<ObjectReference> (object);

    // Anything but a record resets the elements. The qualified call stays with this class's
    // version, so filling a stack leaves its position alone.
    if (record == nullptr)
        return Array::clear();

    for (const auto& element : elements)
        element->copyFrom (*record);
}

bool Array::copy (const juce::Identifier& memberName, const juce::var& target) const
{
    const auto* item = layout->findItem (memberName);
    auto* buffer = VariantBuffer::fromVar (target);
    auto* array = target.getArray();

    // The array must be long enough before getReference() is used below. It only grows: with a
    // capacity of 4, an array of 6 keeps its last two elements.
    if (array != nullptr && array->size() < getCapacity())
        array->resize (getCapacity());

    for (int i = 0; i < getCapacity(); ++i)
    {
        // An unknown member writes undefined to each slot, and the result is still true, as that
        // depends on the target alone.
        const auto value = item != nullptr ? item->read (elements[(size_t) i]->getWords().data()) : juce::var::undefined();

        if (buffer != nullptr)
            buffer->setSample (i, value);
        else if (array != nullptr)
            array->getReference (i) = value;
    }

    return buffer != nullptr || array != nullptr;
}

// Reorders the pointers to the records, not their words, so a record that a script already holds
// keeps its content.
void Array::sort()
{
    sortInBounds (elements.begin(), elements.begin() + size(),
                  [order = comparer] (const auto& a, const auto& b) { return order->compare (*a, *b) < 0; });
}

juce::String Array::toBase64() const { return juce::MemoryBlock (block.get(), getBlockSize()).toBase64Encoding(); }

bool Array::fromBase64 (const juce::String& text)
{
    const auto bytes = decodeBase64 (text);

    // The size must match exactly. Otherwise nothing is written and the old content stays.
    if (! bytes.has_value() || bytes->getSize() != getBlockSize())
        return false;

    // The records look into this block, so they show the new content at once. An empty block is
    // skipped, as memcpy needs valid pointers even for 0 bytes.
    if (getBlockSize() > 0)
        std::memcpy (block.get(), bytes->getData(), getBlockSize());

    return true;
}

void Array::assign (int index, const juce::var& object)
{
    // An unsuitable value or an index out of range is ignored without a report to the caller.
    if (const auto* record = asRecord (object); record != nullptr && juce::isPositiveAndBelow (index, getCapacity()))
        elements[(size_t) index]->copyFrom (*record);
}

juce::var Array::getAssignedValue (int index) const
{
    // Hands out the record itself, not a copy, so a change made through it changes the array.
    return juce::isPositiveAndBelow (index, getCapacity()) ? juce::var (elements[(size_t) index].get()) : juce::var::undefined();
}

void Array::writeAsJSON (juce::OutputStream& out, int indentLevel, bool allOnOneLine, int maximumDecimalPlaces)
{
    const juce::String lineBreak = allOnOneLine ? " " : out.getNewLineString();
    const auto indent = juce::String::repeatedString (" ", allOnOneLine ? 0 : indentLevel);
    out << indent << "[" << lineBreak;

    for (int i = 0; i < size(); ++i)
    {
        out << (i > 0 ? "," : "");
        elements[(size_t) i]->writeAsJSON (out, indentLevel + 1, allOnOneLine, maximumDecimalPlaces);
    }

    out << indent << "]" << lineBreak;
}

DebugInformationBase::Ptr Array::getChildElement (int index) { return createIndexedEntry (*this, index); }

Stack::Stack (ScriptHost* owner, Layout::Ptr recordLayout, std::shared_ptr<const Comparer> order, int numElements)
    : Array (owner, std::move (recordLayout), std::move (order), numElements)
{
    addMethod<&Stack::insert> ("insert");
    // Whether it took the value is for native callers: a script learns nothing from "set".
    addMethod ("set", [] (Stack& stack, const juce::var& value) { stack.set (value); });
    addMethod<&Stack::remove> ("remove");
    addMethod<&Stack::removeElement> ("removeElement");
    addMethod<&Stack::isEmpty> ("isEmpty");
    addMethod<&Stack::clearQuick> ("clearQuick");
}

bool Stack::append (const juce::var& object, int limit) noexcept
{
    // Position rises only after the limit was checked, so it never passes the limit given. With
    // position 3, a limit of 4 accepts and a limit of 3 refuses.
    const auto* record = asRecord (object);

    // A record of another layout is refused; any other value takes the slot as it is.
    if (position >= limit || (record == nullptr && objectAs<ObjectReference> (object) != nullptr))
        return false;

    if (record != nullptr)
        elements[(size_t) position]->copyFrom (*record);

    ++position;
    return true;
}

// Also refuses a record that compares equal to one already held, where set() would overwrite it.
bool Stack::insert (const juce::var& object)
{
    // Full one short of the capacity, as set is: writing the last slot without counting it would answer true for a lost value.
    return asRecord (object) != nullptr && indexOf (object) < 0 && append (object, getCapacity() - 1);
}

bool Stack::set (const juce::var& object)
{
    const auto index = indexOf (object);

    // With a capacity of 4, a fourth distinct record is refused, as position 3 meets the limit 3.
    // The case for an empty stack lets a capacity of 1 hold one record, where the limit would
    // otherwise be 0.
    if (index < 0)
        return append (object, isEmpty() ? getCapacity() : getCapacity() - 1);

    // This cannot be refused: indexOf() found the index only because the value is a fitting
    // record.
    assign (index, object);
    return true;
}

bool Stack::removeElement (int index) noexcept
{
    if (! juce::isPositiveAndBelow (index, position))
        return false;

    // The last record fills the gap, so the order is not kept: removing index 1 from a, b, c, d
    // leaves a, d, c. Contents move, not pointers, so a script that holds the last record sees
    // defaults afterwards.
    auto& last = *elements[(size_t) --position];
    elements[(size_t) index]->copyFrom (last);
    last.resetToDefaults();
    return true;
}

void Stack::clear() noexcept
{
    // Resets the unused slots as well, since append() can count a slot without writing to it.
    Array::clear();
    position = 0;
}
} // namespace vexa::fixobj
