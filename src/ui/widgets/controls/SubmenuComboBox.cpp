/*
 * Arranges flat lists of item texts into nested menus, and swaps such a menu in for the one a
 * combo box holds. buildSubmenuPopupMenu() gathers grouped texts in a tree of SubmenuEntry, from
 * which MenuBuilder makes the items and hands out ids. SubmenuComboBox keeps the flat menu as the
 * source for later arrangements, and compares texts to learn whether the items have changed since.
 * IndexComboBox brings its own sorting and grouping.
 */
#include "ui/widgets/controls/SubmenuComboBox.h"

#include "base/async/SafeAsyncCall.h"

#include <list>
#include <numeric>

namespace vexa
{
namespace
{
constexpr auto pathSeparator = "::";

struct SubmenuEntry
{
    // Goes down one level per separator: "A::B" finds or adds "A" here, then "B" inside it.
    SubmenuEntry& getOrCreate (const juce::String& path)
    {
        const auto first = path.upToFirstOccurrenceOf (pathSeparator, false, false);
        const auto rest = path.fromFirstOccurrenceOf (pathSeparator, false, false);
        auto child = std::find_if (children.begin(), children.end(), [&] (const auto& entry) { return entry.name == first; });

        if (child == children.end())
            child = children.insert (child, { first, {}, {} });

        return rest.isEmpty() ? *child : child->getOrCreate (rest);
    }

    juce::String name;
    juce::StringArray items;
    std::list<SubmenuEntry> children;
};

struct MenuBuilder
{
    /** Returns whether the item is ticked. */
    bool addItem (juce::PopupMenu& menu, const juce::String& text)
    {
        // A skip uses up an id, headers and separators do not: "**Head**", "One", "%SKIP%", "Two"
        // give One the id 1 and Two the id 3.
        if (text == "%SKIP%")
            ++nextId;
        else if (text.contains ("**"))
            menu.addSectionHeader (text.removeCharacters ("*"));
        else if (text.contains ("___"))
            menu.addSeparator();
        else
            return addChoice (menu, text);

        return false;
    }

    bool addChoice (juce::PopupMenu& menu, const juce::String& text)
    {
        const auto isTicked = ticked.contains (nextId - 1);
        // "~~Off|" becomes a disabled "Off", and the next item starts a new column.
        menu.addItem (nextId++, text.removeCharacters ("~|"), ! text.contains ("~~"), isTicked);

        if (text.endsWithChar ('|'))
            menu.addColumnBreak();

        return isTicked;
    }

    /** Empties the entry, so that it is added only once. */
    void addSubmenu (juce::PopupMenu& parent, SubmenuEntry& entry)
    {
        if (entry.items.isEmpty() && entry.children.empty())
            return;

        juce::PopupMenu menu;
        auto isTicked = false;

        // The entry's own items get their ids before those of deeper sub-menus, whatever their
        // order in the list.
        for (const auto& text : std::exchange (entry.items, {}))
            isTicked |= addItem (menu, text);

        for (auto& child : std::exchange (entry.children, {}))
            addSubmenu (menu, child);

        parent.addSubMenu (entry.name, std::move (menu), true, nullptr, isTicked);
    }

    const juce::Array<int>& ticked;
    int nextId = 1;
};

juce::StringArray getItemTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;

    // A sub-menu's own name is no item, and a separator stays one: either would come back as an item to pick.
    for (juce::PopupMenu::MenuItemIterator i (menu, true); i.next();)
        if (const auto& item = i.getItem(); ! item.isSectionHeader && item.subMenu == nullptr)
            texts.add (item.isSeparator ? "___" : item.text);

    return texts;
}

bool containsId (const juce::PopupMenu& menu, int id)
{
    for (juce::PopupMenu::MenuItemIterator i (menu, true); i.next();)
        if (i.getItem().itemID == id)
            return true;

    return false;
}
} // namespace

juce::PopupMenu buildSubmenuPopupMenu (const juce::StringArray& texts, const juce::Array<int>& tickedPositions, juce::LookAndFeel* laf)
{
    SubmenuEntry root;

    // Groups are collected in full before anything is numbered, so "A::x", "b", "A::y" give x, y
    // and b the ids 1, 2 and 3. "Group::" and "::Item" are filed nowhere and take no id.
    for (const auto& text : texts)
        if (const auto split = text.lastIndexOf (pathSeparator); split > 0 && ! text.endsWith (pathSeparator))
            root.getOrCreate (text.substring (0, split)).items.add (text.substring (split + 2));

    MenuBuilder builder { tickedPositions };
    juce::PopupMenu menu;
    menu.setLookAndFeel (laf);

    for (const auto& text : texts)
    {
        if (text.contains (pathSeparator))
            builder.addSubmenu (menu, root.getOrCreate (text.upToFirstOccurrenceOf (pathSeparator, false, false)));
        else
            builder.addItem (menu, text);
    }

    return menu;
}

void SubmenuComboBox::setUseCustomPopup (bool shouldUseIt)
{
    if (std::exchange (useCustomPopup, shouldUseIt) == shouldUseIt)
        return;

    if (useCustomPopup)
        rebuildPopupMenu();
    else if (hasArrangedMenu())
        replaceMenu (flatMenu);
}

// Tells whether the menu is still the one that rebuildPopupMenu() put in, by comparing its texts
// with those recorded right after the arranging.
bool SubmenuComboBox::hasArrangedMenu() const { return ! arrangedTexts.isEmpty() && getItemTexts (*getRootMenu()) == arrangedTexts; }

void SubmenuComboBox::rebuildPopupMenu()
{
    if (! useCustomPopup)
        return;

    // An arranged menu has lost its markers, so it is no source for the next one.
    if (! hasArrangedMenu())
        flatMenu = *getRootMenu();

    replaceMenu (createPopupMenu (getItemTexts (flatMenu)));
    // replaceMenu() clears this record, so it is taken afterwards.
    arrangedTexts = getItemTexts (*getRootMenu());
    refreshTickState();
}

void SubmenuComboBox::replaceMenu (const juce::PopupMenu& menu)
{
    // Read before the swap, since getSelectedId() looks the item up in the current menu. Selecting
    // it again also updates the shown text, for example from "A::x" to "x".
    const auto selectedId = getSelectedId();
    *getRootMenu() = menu;
    arrangedTexts.clear();

    if (selectedId != 0)
        setSelectedId (selectedId, juce::dontSendNotification);
}

juce::PopupMenu SubmenuComboBox::createPopupMenu (const juce::StringArray& texts) { return buildSubmenuPopupMenu (texts, {}); }

void SubmenuComboBox::refreshTickState()
{
    const auto selectedId = getSelectedId();

    for (juce::PopupMenu::MenuItemIterator i (*getRootMenu()); i.next();)
        if (auto& item = i.getItem(); item.subMenu != nullptr)
            item.isTicked = selectedId != 0 && containsId (*item.subMenu, selectedId);
}

void SubmenuComboBox::Updater::triggerRefresh()
{
    SafeAsyncCall::call (*this, [] (Updater& u) { u.owner.refreshTickState(); });
}

void SubmenuComboBox::showPopup()
{
    // The base class shows a copy of the menu, so the ticks have to be set first.
    refreshTickState();
    ComboBox::showPopup();
}

juce::PopupMenu IndexComboBox::createPopupMenu (const juce::StringArray& texts)
{
    const auto isLong = texts.size() >= 8;
    std::vector<int> order ((size_t) texts.size());
    std::iota (order.begin(), order.end(), 0);

    // The order holds list positions, so sorting it leaves the ids alone. A long list has at least
    // eight entries, so begin() + 1 is within range.
    if (isLong)
        std::stable_sort (order.begin() + 1, order.end(), [&] (int a, int b) { return texts[a].compareNatural (texts[b]) < 0; });

    juce::PopupMenu menu;
    std::map<juce::String, juce::PopupMenu> groups;

    for (const auto i : order)
    {
        // In a long list, "Osc/Gain" at position 5 becomes "Gain" with id 6 in the group "Osc". A
        // text that begins with "/" stays an ordinary item.
        if (const auto split = texts[i].indexOfChar ('/'); isLong && split > 0)
            groups[texts[i].substring (0, split)].addItem (i + 1, texts[i].substring (split + 1));
        else
            menu.addItem (i + 1, texts[i]);
    }

    for (const auto& [name, group] : groups)
        menu.addSubMenu (name, group);

    return menu;
}
} // namespace vexa
