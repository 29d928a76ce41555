#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
/** Makes a menu from a flat list of texts, in which:

    - "Group::Item" lies in a sub-menu, at any depth;
    - "**" marks a header, "___" a separator, and "~~" a disabled item;
    - a "|" at the end starts a new column;
    - "%SKIP%" uses up an id.

    Ids count from 1 in the order of the menu, where a sub-menu stands at the place of its first text. The ticked positions are
    ids less one.
*/
juce::PopupMenu buildSubmenuPopupMenu (const juce::StringArray& texts, const juce::Array<int>& tickedPositions,
                                       juce::LookAndFeel* = nullptr);

/** A combo box that can arrange its items in that way. */
class SubmenuComboBox : public juce::ComboBox
{
public:
    using ComboBox::ComboBox;

    /** Turning it off brings back the flat list. */
    void setUseCustomPopup (bool);
    bool isUsingCustomPopup() const noexcept { return useCustomPopup; }

    /** Call this after changing the items. */
    void rebuildPopupMenu();

    /** Ticks the sub-menu that holds the selected item. Done before the menu is shown. */
    void refreshTickState();

    void showPopup() override;

    /** Refreshes the ticks on the message thread: at once when triggered there, else later, unless the box has gone. */
    class Updater
    {
    public:
        explicit Updater (SubmenuComboBox& box) : owner (box) {}

        void triggerRefresh();

    private:
        SubmenuComboBox& owner;

        JUCE_DECLARE_WEAK_REFERENCEABLE (Updater)
    };

    Updater& getUpdater() noexcept { return updater; }

protected:
    virtual juce::PopupMenu createPopupMenu (const juce::StringArray& texts);

private:
    void replaceMenu (const juce::PopupMenu&);
    bool hasArrangedMenu() const;

    juce::PopupMenu flatMenu;
    juce::StringArray arrangedTexts;
    bool useCustomPopup = false;
    Updater updater { *this };
};

/** For choosing among many things of a kind. From eight items on, all but the first, "Disconnect", are sorted, and those
    with a "/" are grouped by what precedes it. An item's id stays its position in the list plus one.
*/
class IndexComboBox final : public SubmenuComboBox
{
public:
    IndexComboBox() { setUseCustomPopup (true); }

private:
    juce::PopupMenu createPopupMenu (const juce::StringArray& texts) override;
};
} // namespace vexa
