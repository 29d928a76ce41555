#pragma once

#include "base/debug/DebugInformation.h"
#include "scripting/language/fixobj/Layout.h"
#include "scripting/language/objects/ObjectInterfaces.h"
#include "base/values/Json.h"

namespace vexa::fixobj
{
/** Points at an element, and shares in owning the block that it lies in. */
using ElementPointer = std::shared_ptr<Word>;

/** One record, as a script sees it. */
class ObjectReference final : public juce::ReferenceCountedObject, public DebugableObjectBase, public ObjectWithJSONConverter
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ObjectReference>;

    /** One member of a record. A script only gets hold of one that has several values, to subscript it. */
    class MemberReference final : public juce::ReferenceCountedObject, public AssignableObject, public DebugableObjectBase
    {
    public:
        MemberReference (std::shared_ptr<const MemoryLayoutItem> member, ElementPointer record)
            : item (std::move (member)), element (std::move (record))
        {
        }

        /** A member with several values reads as itself, and cannot be written as a whole. */
        juce::var read();
        void write (const juce::var&);

        void assign (int index, const juce::var&) override;
        juce::var getAssignedValue (int index) const override;

        juce::Identifier getObjectName() const override { return "FixObjectMember"; }
        juce::String describeName() const override { return "%PARENT%." + item->name.toString(); }
        juce::String describeKind() const override;
        juce::String describeValue() const override
        {
            return item->numValues == 1 ? item->read (element.get()).toString() : juce::String();
        }
        int getChildCount() const override { return item->numValues > 1 ? item->numValues : 0; }
        DebugInformationBase::Ptr getChildElement (int index) override;

    private:
        const std::shared_ptr<const MemoryLayoutItem> item;
        const ElementPointer element;
    };

    /** Writes the defaults into the element. */
    ObjectReference (Layout::Ptr, ElementPointer);

    /** Null if there is none. */
    MemberReference* findMember (const juce::Identifier&) const noexcept;

    /** False, and nothing is copied, for a record of another layout. */
    bool copyFrom (const ObjectReference&) noexcept;
    void resetToDefaults() noexcept;

    const Layout& getLayout() const noexcept { return *layout; }
    std::span<Word> getWords() const noexcept { return { element.get(), layout->getNumWords() }; }

    void writeAsJSON (juce::OutputStream&, int indentLevel, bool allOnOneLine, int maximumDecimalPlaces) override;

    juce::Identifier getObjectName() const override { return "FixObject"; }
    int getChildCount() const override { return members.size(); }
    DebugInformationBase::Ptr getChildElement (int index) override;

private:
    const Layout::Ptr layout;
    const ElementPointer element;
    juce::ReferenceCountedArray<MemberReference> members;
};

/** A block of that many words, zeroed. */
ElementPointer allocateWords (size_t numWords);
} // namespace vexa::fixobj
