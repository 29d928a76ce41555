/*
 * Describes the properties of a mouse event as debug entries, although no event exists at that
 * moment. Names come from mouseEventPropertyNames and types and explanations from a table beside
 * it, joined by index alone. Lookup by name is reduced to lookup by index, so both ways give the
 * same entry.
 */
#include "scripting/language/debug/ManualObjects.h"

#include "base/values/MouseEventProperties.h"
#include "scripting/language/debug/DebugEntries.h"

namespace vexa
{
namespace
{
// Both texts point to literals, so entries can copy from them at any time.
struct PropertyHelp
{
    const char *type, *explanation;
};

/** In the order of mouseEventPropertyNames. */
constexpr PropertyHelp propertyHelp[] { { "int", "The x - position of the mouse click" },
                                        { "int", "the y - position of the mouse click" },
                                        { "int", "the current mouse x - position" },
                                        { "int", "the current mouse y - position" },
                                        { "bool", "true if the mouse is currently clicked" },
                                        { "bool", "true if the mouse is currently double clicked" },
                                        { "bool", "true if the mouse is currently right clicked" },
                                        { "bool", "true if the mouse was released" },
                                        { "bool", "true if the mouse is currently dragged or clicked" },
                                        { "bool", "true if the mouse is currently dragged only (false on clicked)" },
                                        { "int", "the drag x - delta from the start" },
                                        { "int", "the drag y - delta from the start" },
                                        { "bool", "true if the mouse is being dragged inside the component" },
                                        { "bool", "true if the mouse is hovering the component" },
                                        { "int", "the result of the popup menue" },
                                        { "String", "the text of the popup menu" },
                                        { "bool", "true if the shift modifier is pressed" },
                                        { "bool", "true if the cmd modifier is pressed" },
                                        { "bool", "true if the alt modifier is pressed" },
                                        { "bool", "true if the ctrl modifier is pressed" } };

// Catches a property added to one list only. It compares lengths, not order, so two swapped rows
// would still compile and describe the wrong properties.
static_assert (std::size (propertyHelp) == mouseEventPropertyNames.size());
} // namespace

int ManualEventObject::getTypeNumber() const { return DebugInformation::Constant; }
// This count is also the bound that getChildElement() checks, so it must stay the size of the name
// list.
int ManualEventObject::getChildCount() const { return (int) mouseEventPropertyNames.size(); }

DebugInformationBase::Ptr ManualEventObject::getChildElement (int index)
{
    // Null for an index out of range is also how createMemberInfo() reports an unknown name.
    if (! juce::isPositiveAndBelow (index, getChildCount()))
        return {};

    auto* entry = new SettableDebugInfo;
    entry->type = DebugInformation::Constant;
    // The name carries the prefix, so choosing the entry inserts the complete expression, "event."
    // and the property.
    entry->name = entry->codeToInsert = juce::String ("event.") + mouseEventPropertyNames[(size_t) index];
    entry->dataTypeText = propertyHelp[index].type;
    entry->category = "Event Callback property";
    entry->description.append (juce::String ("\n") + propertyHelp[index].explanation, juce::Font (14.0f));
    return entry;
}

DebugInformationBase::Ptr ManualEventObject::createMemberInfo (const juce::Identifier& member)
{
    // The comparison is by text, since one side is a juce::String. For an unknown member the
    // search ends at end(), so the index equals the number of names: with 20 names it is 20, one
    // past the last valid index, and the result is null.
    const auto found = std::find (mouseEventPropertyNames.begin(), mouseEventPropertyNames.end(), member.toString());
    return getChildElement ((int) (found - mouseEventPropertyNames.begin()));
}

void ManualEventObject::listConstantNames (juce::Array<juce::Identifier>& names) const
{
    // These names come without the "event." that the entries have.
    for (const auto* name : mouseEventPropertyNames)
        names.add (name);
}
} // namespace vexa
