/*
 * Builds the tree of rows from the provider's entries and holds the settings that decide which
 * rows are seen. A row copies kind and name from its entry when it is made, creates its children
 * along with itself, and reads its value text on first demand. The settings know rows by name
 * alone, so they still fit after the rows have been made anew. Setters end by having the table
 * refilter or rebuild its rows, except toggleInList, which leaves that to its caller.
 */
#include "ui/debugging/ScriptWatchTable.h"

#include "ui/debugging/ScriptWatchTableShared.h"

namespace vexa
{
namespace
{
using watch_table::blanks;
using watch_table::dataTypeBaseId;

constexpr int maximumRowDepth = maximumEntryDepth;
constexpr int toggleAllId = 80000;
} // namespace

//==============================================================================
ScriptWatchTable::Info::Info (DebugInformationBase::Ptr entry, Info* parentRow, int rowDepth)
    : entryType (entry->getEntryType()), kindText (entry->getKindText()), name (entry->getNameText()), source (entry), depth (rowDepth),
      parent (parentRow)
{
    if (parentRow != nullptr)
        name = replaceParentPlaceholder (name, parentRow->name);

    // The parent's name comes with its own blanks, hence the trim after the replacement. An entry
    // "x" at depth 2 is keyed by two blanks and "x"; rows with equal name and depth share their
    // settings.
    name = blanks (depth) + name.trim();

    // A row at the limit is kept but gets no children, which ends the recursion.
    if (depth >= maximumRowDepth)
        return;

    const auto numChildren = source->countChildElements();

    for (int i = 0; i < numChildren; ++i)
        if (const auto child = source->getChildElement (i); child != nullptr && child->isShownInWatchTable())
            children.add (new Info (child, this, depth + 1));
}

bool ScriptWatchTable::Info::visit (const Function& function, bool force)
{
    if (function (*this))
        return true;

    if (! force && ! expanded)
        return false;

    for (auto* child : children)
        if (child->visit (function, force))
            return true;

    return false;
}

bool ScriptWatchTable::Info::refreshValue()
{
    if (source == nullptr)
        return false;

    // The first text read, here or in getCachedValueText, becomes the one to compare with. It
    // needs a flag because an empty text can be a real value.
    if (! valueRead)
    {
        valueText = source->getValueText();
        valueRead = true;
    }

    const auto now = source->getValueText();

    if (now == valueText)
        return false;

    // Stored so that a change is reported once: after "1" turns to "2", the next call finds "2" on
    // both sides and returns false.
    valueText = now;
    return true;
}

juce::String ScriptWatchTable::Info::getCachedValueText()
{
    if (! valueRead && source != nullptr)
    {
        valueText = source->getValueText();
        valueRead = true;
    }

    return valueText;
}

//==============================================================================
ScriptWatchTable::ViewSettings::ViewSettings (ScriptWatchTable& table) : owner (table)
{
    // A type's place here is the number compared with a row's entryType, and its name is what gets
    // exported. Reordering would hide the wrong rows; a renamed type would come back hidden from a
    // list saved before.
    static constexpr const char* names[] { "Register", "Variables", "Constant", "InlineFunction", "Globals",
                                           "Callback", "ApiObject", "ExternalFunction", "Namespace" };

    for (int i = 0; i < (int) std::size (names); ++i)
        dataTypes.add ({ i, names[i], true });
}

juce::var ScriptWatchTable::ViewSettings::exportAsVar() const
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("Root", root);

    const auto toArray = [] (const juce::StringArray& names)
    {
        juce::Array<juce::var> values;

        for (const auto& n : names)
            values.add (n);

        return values;
    };

    object->setProperty ("DebugEntries", toArray (loggedEntries));
    object->setProperty ("PinnedEntries", toArray (pinnedEntries));
    object->setProperty ("ExpandedEntries", toArray (expandedEntries));

    juce::StringArray shown;

    for (const auto& type : dataTypes)
        if (type.shown)
            shown.add (type.name);

    object->setProperty ("DataTypes", toArray (shown));
    return object;
}

void ScriptWatchTable::ViewSettings::restoreFromVar (const juce::var& value)
{
    // Cleared first, so that a member the value lacks keeps its default.
    for (auto* l : lists)
        l->clear();

    root = {};
    expandAll = pinnedOnly = false;

    for (auto& type : dataTypes)
        type.shown = true;

    if (value.isObject())
    {
        const auto append = [&value] (const char* member, juce::StringArray& target)
        {
            if (const auto* values = value[member].getArray())
                for (const auto& v : *values)
                    target.add (v.toString());
        };

        append ("DebugEntries", loggedEntries);
        append ("PinnedEntries", pinnedEntries);
        append ("ExpandedEntries", expandedEntries);
        root = value["Root"].toString();

        // Without this array every type stays shown; with it, a type it does not name is hidden,
        // so an empty array hides them all.
        if (const auto* shown = value["DataTypes"].getArray())
            for (auto& type : dataTypes)
                type.shown = shown->contains (type.name);
    }

    owner.rebuildAllRows();
}

void ScriptWatchTable::ViewSettings::clearList (List which)
{
    lists[which]->clear();
    owner.rebuildAllRows();
}

void ScriptWatchTable::ViewSettings::toggleInList (const Info& row, List which)
{
    auto& names = *lists[which];

    if (names.contains (row.name))
        names.removeString (row.name);
    else
        names.add (row.name);
}

bool ScriptWatchTable::ViewSettings::isInList (const Info& row, List which) const { return lists[which]->contains (row.name); }

void ScriptWatchTable::ViewSettings::toggleExpandAll()
{
    expandAll = ! expandAll;
    owner.refilterRows();
}

void ScriptWatchTable::ViewSettings::setPinnedOnly (bool shouldBeOn)
{
    pinnedOnly = shouldBeOn;
    owner.refilterRows();
}

bool ScriptWatchTable::ViewSettings::isDataTypeShown (const Info& row) const
{
    for (const auto& type : dataTypes)
        if (type.typeNumber == row.entryType)
            return type.shown;

    return true;
}

bool ScriptWatchTable::ViewSettings::isInsideRoot (const Info& row) const
{
    if (root.isEmpty())
        return true;

    // Starts at the row itself, so the root row counts as inside; a parent that has gone ends the
    // climb.
    for (auto* walk = &row; walk != nullptr; walk = walk->parent.get())
        if (walk->name == root)
            return true;

    return false;
}

void ScriptWatchTable::ViewSettings::toggleRoot (const Info& row)
{
    root = root == row.name ? juce::String() : row.name;
    owner.refilterRows();
}

void ScriptWatchTable::ViewSettings::addDataTypeItems (juce::PopupMenu& menu) const
{
    bool anyShown = false;

    for (const auto& type : dataTypes)
    {
        menu.addItem (dataTypeBaseId + type.typeNumber, type.name, true, type.shown);
        anyShown = anyShown || type.shown;
    }

    menu.addItem (toggleAllId, "Toggle all", true, anyShown);
}

bool ScriptWatchTable::ViewSettings::handleDataTypeMenuResult (int result)
{
    // Any id from 70000 up is claimed here, so other items of the same menu need lower ones. 70002
    // gives number 2, "Constant".
    if (result < dataTypeBaseId)
        return false;

    // Inverts each type instead of setting them alike: with two of nine hidden, it shows those two
    // and hides the other seven.
    if (result == toggleAllId)
    {
        for (auto& type : dataTypes)
            type.shown = ! type.shown;
    }
    else
    {
        for (auto& type : dataTypes)
        {
            if (type.typeNumber == result - dataTypeBaseId)
            {
                type.shown = ! type.shown;
                break;
            }
        }
    }

    owner.refilterRows();
    return true;
}

} // namespace vexa
