/*
 * Gives a script access to one record inside a block of words. An ObjectReference and its
 * MemberReferences hold the same element pointer, so a write through a member shows at once in
 * getWords(), copyFrom() and the JSON. The pointers to the block and the layout share ownership,
 * so a member that outlives its record still refers to valid words and a valid item.
 */
#include "scripting/language/fixobj/ObjectReference.h"

#include "scripting/language/debug/DebugEntries.h"

namespace vexa::fixobj
{
using MemberReference = ObjectReference::MemberReference;

ElementPointer allocateWords (size_t numWords)
{
    // The vector zeroes its words. The pointer returned aims at the first word but shares
    // ownership of the whole vector, so the block lives as long as any pointer into it.
    const auto block = std::make_shared<std::vector<Word>> (numWords);
    return { block, block->data() };
}

// A script that reads a member of several values gets this object, and then reaches the values
// through assign() and getAssignedValue().
juce::var MemberReference::read() { return item->numValues == 1 ? item->read (element.get()) : juce::var (this); }

void MemberReference::write (const juce::var& value)
{
    if (item->numValues == 1)
        item->write (element.get(), 0, value);
}

void MemberReference::assign (int index, const juce::var& value)
{
    // An index out of range is ignored: with three values, 0 to 2 are written and 3 does nothing.
    if (juce::isPositiveAndBelow (index, item->numValues))
        item->write (element.get(), index, value);
}

juce::var MemberReference::getAssignedValue (int index) const
{
    return juce::isPositiveAndBelow (index, item->numValues) ? item->read (element.get(), index) : juce::var::undefined();
}

juce::String MemberReference::describeKind() const
{
    static constexpr const char* names[] { "int", "bool", "float" };
    // One float gives "float", four give "float[4]".
    return names[(size_t) item->type] + (item->numValues > 1 ? "[" + juce::String (item->numValues) + "]" : juce::String());
}

DebugInformationBase::Ptr MemberReference::getChildElement (int index) { return createIndexedEntry (*this, index); }

ObjectReference::ObjectReference (Layout::Ptr recordLayout, ElementPointer record)
    : layout (std::move (recordLayout)), element (std::move (record))
{
    resetToDefaults();

    // Members are added in the order of the items, which findMember() and getChildElement() rely
    // on. Each one's item pointer shares in owning the layout.
    for (const auto& item : layout->getItems())
        members.add (new MemberReference ({ layout, &item }, element));
}

MemberReference* ObjectReference::findMember (const juce::Identifier& name) const noexcept
{
    const auto* item = layout->findItem (name);
    // The item lies in the layout's own array, so its distance from the start is the index of the
    // matching member.
    return item != nullptr ? members.getObjectPointer ((int) (item - layout->getItems().data())) : nullptr;
}

bool ObjectReference::copyFrom (const ObjectReference& other) noexcept
{
    if (! layout->isCompatibleWith (*other.layout))
        return false;

    // Compatible layouts have equal sizes, so this record's size serves for both. memmove() also
    // allows a record to be copied onto itself.
    std::memmove (element.get(), other.element.get(), getWords().size_bytes());
    return true;
}

void ObjectReference::resetToDefaults() noexcept { std::copy_n (layout->getDefaults().data(), layout->getNumWords(), element.get()); }

void ObjectReference::writeAsJSON (juce::OutputStream& out, int indentLevel, bool allOnOneLine, int)
{
    const juce::String lineBreak = allOnOneLine ? " " : out.getNewLineString();
    const auto indent = juce::String::repeatedString (" ", allOnOneLine ? 0 : indentLevel);
    out << "{" << lineBreak;

    for (const auto& item : layout->getItems())
    {
        juce::Array<juce::var> values;

        // Booleans are written as the numbers 0 and 1.
        for (int i = 0; i < item.numValues; ++i)
            values.add (item.type == DataType::Boolean ? juce::var ((int) item.read (element.get(), i)) : item.read (element.get(), i));

        // A member of several values is written as their array, which an undefined in its place would lose.
        out << indent << toJson (item.name.toString()) << ": " << toJson (item.numValues > 1 ? juce::var (values) : values[0], true)
            << (&item == &layout->getItems().back() ? "" : ",") << lineBreak;
    }

    out << "}" << lineBreak;
}

DebugInformationBase::Ptr ObjectReference::getChildElement (int index)
{
    auto* member = members.getObjectPointer (index);
    // The array gives null for an index out of range, and that is passed on.
    return member != nullptr ? new DebugableObjectInformation (member, DebugInformation::Constant) : nullptr;
}
} // namespace vexa::fixobj
