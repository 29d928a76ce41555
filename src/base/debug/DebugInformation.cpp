/*
 * Answers for an entry by asking its object anew on each call, with a substitute when there is
 * none, and searches entry trees by code expression. Texts and flags come from the described
 * object and children from the live one.
 */
#include "base/debug/DebugInformation.h"

namespace vexa
{
namespace
{
// The substitute's type is kept out of deduction, so Answer comes from the member function alone
// and a literal such as "undefined" converts to juce::String.
template <typename Answer>
Answer ask (const DebugableObjectBase* object, Answer (DebugableObjectBase::*question)() const, std::type_identity_t<Answer> otherwise = {})
{
    return object != nullptr ? (object->*question)() : otherwise;
}

// The depth is counted per branch, but entriesLeft is shared by the whole recursion. Once it
// reaches zero, every caller's loop ends too, as its next decrement goes below zero.
DebugInformationBase::Ptr search (const DebugInformationBase::Ptr& entry, const juce::String& expression, int depthLeft, int& entriesLeft)
{
    if (entry == nullptr || entry->getCodeExpression() == expression)
        return entry;

    for (int i = 0; depthLeft > 0 && i < entry->countChildElements() && --entriesLeft > 0; ++i)
        if (auto found = search (entry->getChildElement (i), expression, depthLeft - 1, entriesLeft))
            return found;

    return {};
}
} // namespace

using Object = DebugableObjectBase;

int DebugInformationBase::getEntryType() const { return ask (getDescribedObject(), &Object::getTypeNumber); }
// An object without a list of children answers -1, which becomes 0 here so that callers can use
// the count as a loop bound.
int DebugInformationBase::countChildElements() const { return std::max (0, ask (getDescribedObject(), &Object::getChildCount)); }
juce::String DebugInformationBase::getNameText() const { return ask (getDescribedObject(), &Object::describeName, "undefined"); }
juce::String DebugInformationBase::getKindText() const { return ask (getDescribedObject(), &Object::describeKind, "undefined"); }
juce::String DebugInformationBase::getValueText() const { return ask (getDescribedObject(), &Object::describeValue, "empty"); }
juce::String DebugInformationBase::getAuxiliaryText() const { return ask (getDescribedObject(), &Object::describeAuxiliary); }
juce::AttributedString DebugInformationBase::getRichDescription() const { return ask (getDescribedObject(), &Object::describeInDetail); }
Object::Location DebugInformationBase::getSourceLocation() const { return ask (getDescribedObject(), &Object::locate); }
bool DebugInformationBase::isShownInWatchTable() const { return ask (getDescribedObject(), &Object::showsInWatchTable, true); }
bool DebugInformationBase::isOfferedForCompletion() const { return ask (getDescribedObject(), &Object::offersCompletion, true); }

DebugInformationBase::Ptr DebugInformationBase::getChildElement (int index)
{
    auto* object = getLiveObject();
    return object != nullptr ? object->getChildElement (index) : nullptr;
}

juce::String replaceParentPlaceholder (const juce::String& text, const juce::String& parentText)
{
    // The test is needed because fromLastOccurrenceOf() returns the whole text when nothing is
    // found. With parent "Knob", "%PARENT%.gain" becomes "Knob.gain"; anything before the last
    // placeholder is dropped.
    return text.contains ("%PARENT%") ? parentText + text.fromLastOccurrenceOf ("%PARENT%", false, false) : text;
}

DebugInformationBase::Ptr searchEntry (const DebugInformationBase::Ptr& entry, const juce::String& expression)
{
    // Counts the starting entry: at most 99999 descendants follow it, and each top-level search
    // starts afresh.
    auto entriesLeft = 100000;
    return search (entry, expression, maximumEntryDepth, entriesLeft);
}
} // namespace vexa
