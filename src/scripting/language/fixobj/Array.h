#pragma once

#include "scripting/language/fixobj/Comparer.h"

namespace vexa::fixobj
{
/** A fixed number of records in one block. Sorting reorders the record objects, and leaves their memory where it is. */
class Array : public ConstScriptingObject, public AssignableObject, public ObjectWithJSONConverter
{
public:
    Array (ScriptHost*, Layout::Ptr, std::shared_ptr<const Comparer>, int numElements);

    /** The number of elements in use. */
    virtual int size() const noexcept { return getCapacity(); }
    int getCapacity() const noexcept { return (int) elements.size(); }
    const Layout& getLayout() const noexcept { return *layout; }

    /** The factory hands each of its arrays its order whenever that changes. */
    void setComparer (std::shared_ptr<const Comparer> order) noexcept { comparer = std::move (order); }

    /** Resets every element to the defaults. */
    virtual void clear() noexcept;

    /** Among the elements in use. -1 if none is equal, or the value is no record of this layout. */
    int indexOf (const juce::var& object) const;

    /** Any value but a record resets the elements. */
    void fill (const juce::var& object);

    /** One member of every element, into a buffer or an array. */
    bool copy (const juce::Identifier& memberName, const juce::var& target) const;
    void sort();

    /** The whole block, spare slots included, in the order of the memory: sorting leaves that as it is. */
    juce::String toBase64() const;
    bool fromBase64 (const juce::String&);

    void assign (int index, const juce::var& object) override;
    juce::var getAssignedValue (int index) const override;
    void writeAsJSON (juce::OutputStream&, int indentLevel, bool allOnOneLine, int maximumDecimalPlaces) override;

    juce::Identifier getObjectName() const override { return "FixObjectArray"; }
    int getChildCount() const override { return getCapacity(); }
    DebugInformationBase::Ptr getChildElement (int index) override;

protected:
    /** Null for a value that is no record of this layout. */
    ObjectReference* asRecord (const juce::var&) const noexcept;

    std::vector<ObjectReference::Ptr> elements;

private:
    size_t getBlockSize() const noexcept { return elements.size() * layout->getNumWords() * sizeof (Word); }

    const Layout::Ptr layout;
    std::shared_ptr<const Comparer> comparer;
    const ElementPointer block;
};

/** A set of distinct records, in no particular order. Its last slot is a spare: one of n slots takes n - 1 records. */
class Stack final : public Array
{
public:
    /** The debugger's table of the records; the views' room defines it. */
    class Viewer;

    Stack (ScriptHost*, Layout::Ptr, std::shared_ptr<const Comparer>, int numElements);

    int size() const noexcept override { return position; }
    bool isEmpty() const noexcept { return position == 0; }

    /** False if it is full, or holds an equal record already. */
    bool insert (const juce::var& object);

    /** Replaces the equal record, or adds this one. An empty stack may use its spare slot for that. A value that is no
        record takes a slot as it is, and leaves the slot's memory alone.
    */
    bool set (const juce::var& object);

    /** The last element moves into the gap. */
    bool removeElement (int index) noexcept;
    bool remove (const juce::var& object) { return removeElement (indexOf (object)); }

    void clear() noexcept override;
    void clearQuick() noexcept { position = 0; }

    juce::Identifier getObjectName() const override { return "FixObjectStack"; }

private:
    bool append (const juce::var& object, int limit) noexcept;

    int position = 0;
};
} // namespace vexa::fixobj
