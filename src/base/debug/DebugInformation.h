#pragma once

#include "base/debug/DebugableObjectBase.h"

namespace vexa
{
/** One thing that a script can see: a row of the watch table, or of the autocomplete.

    By default the texts and flags are the described object's, and the children are the live object's. Both are asked
    for on every call, so an entry may outlive them.
*/
class DebugInformationBase : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<DebugInformationBase>;

    virtual const DebugableObjectBase* getDescribedObject() const { return nullptr; }
    virtual DebugableObjectBase* getLiveObject() { return nullptr; }

    virtual int getEntryType() const;
    virtual int countChildElements() const;
    virtual Ptr getChildElement (int index);

    /** May hold "%PARENT%"; see replaceParentPlaceholder(). */
    virtual juce::String getNameText() const;
    virtual juce::String getKindText() const;
    virtual juce::String getDataTypeText() const { return "unknown"; }
    virtual juce::String getValueText() const;
    virtual juce::String getAuxiliaryText() const;
    virtual juce::AttributedString getRichDescription() const;

    /** The script expression that reaches the value. It finds the entry again after a recompile. */
    virtual juce::String getCodeExpression() const { return {}; }
    virtual DebugableObjectBase::Location getSourceLocation() const;

    virtual bool isShownInWatchTable() const;
    virtual bool isOfferedForCompletion() const;
};

/** An entry that says whatever its owner sets. */
struct SettableDebugInfo final : DebugInformationBase
{
    int getEntryType() const override { return type; }
    juce::String getNameText() const override { return name; }
    juce::String getKindText() const override { return kindText; }
    juce::String getDataTypeText() const override { return dataTypeText; }
    juce::String getValueText() const override { return valueText; }
    juce::String getAuxiliaryText() const override { return category; }
    juce::AttributedString getRichDescription() const override { return description; }
    juce::String getCodeExpression() const override { return codeToInsert; }
    bool isShownInWatchTable() const override { return watchable; }
    bool isOfferedForCompletion() const override { return autocompleteable; }

    int type = 0;
    juce::String name, kindText, dataTypeText, valueText, category, codeToInsert;
    juce::AttributedString description;
    bool watchable = true, autocompleteable = true;
};

/** The entry of an object that it holds weakly. */
class ObjectDebugInformation : public DebugInformationBase
{
public:
    /** With a negative type the object's own is used. */
    ObjectDebugInformation (DebugableObjectBase* described, int entryType) : object (described), type (entryType) {}

    const DebugableObjectBase* getDescribedObject() const override { return object; }
    DebugableObjectBase* getLiveObject() override { return object; }
    int getEntryType() const override { return type >= 0 ? type : DebugInformationBase::getEntryType(); }
    juce::String getCodeExpression() const override { return object != nullptr ? object->getExpressionName().toString() : juce::String(); }

private:
    const juce::WeakReference<DebugableObjectBase> object;
    const int type;
};

class ObjectDebugInformationWithCustomName final : public ObjectDebugInformation
{
public:
    ObjectDebugInformationWithCustomName (DebugableObjectBase* described, int entryType, juce::String customName)
        : ObjectDebugInformation (described, entryType), name (std::move (customName))
    {
    }

    juce::String getNameText() const override { return name; }

private:
    const juce::String name;
};

/** Objects that exist only to be shown, and so belong to their entry. */
struct ManualDebugObject
{
    class Holder final : public ObjectDebugInformation
    {
    public:
        explicit Holder (std::unique_ptr<DebugableObjectBase> described)
            : ObjectDebugInformation (described.get(), -1), owned (std::move (described))
        {
        }

    private:
        const std::unique_ptr<DebugableObjectBase> owned;
    };
};

/** The parent's text, followed by what comes after the last "%PARENT%". A text without one stays as it is. */
juce::String replaceParentPlaceholder (const juce::String& text, const juce::String& parentText);

/** How far below a top-level entry the views go. The watch table shows rows down to this depth, and a viewer opened from
    any of them is found again after a recompile.
*/
inline constexpr int maximumEntryDepth = 10;

/** The first entry at or below this one, depth first, with that code expression.
    A script object can hold itself, so the search gives up below maximumEntryDepth and after a limit of entries.
*/
DebugInformationBase::Ptr searchEntry (const DebugInformationBase::Ptr&, const juce::String& expression);
} // namespace vexa
