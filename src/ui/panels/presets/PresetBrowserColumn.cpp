/*
 * Shows one list of the browser with a row of edit buttons below it. The column keeps the files,
 * their display names and the highlighted row, but decides nothing itself: a click on a row or a
 * button goes to the browser together with the column's kind. New contents come in through
 * setEntries() and setSelectedRow(), and each row is then painted from them with the browser's
 * look and feel.
 */
#include "ui/panels/presets/PresetBrowser.h"

#include "ui/style/PathFactory.h"

namespace vexa
{
namespace
{
constexpr int buttonHeight = 28;
} // namespace

PresetBrowserColumn::PresetBrowserColumn (PresetBrowser& owner, PresetBrowser::ColumnKind columnKind, int index)
    : browser (owner), kind (columnKind), columnIndex (index)
{
    // The plural also serves paint(), which shows "No Banks" for an empty column. An added "s"
    // would misspell "Category".
    setName (kind == PresetBrowser::ColumnKind::Categories ? juce::String ("Categories") : PresetBrowser::getKindName (kind) + "s");
    list.setModel (this);
    list.setRowHeight (30);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setOutlineThickness (0);
    addAndMakeVisible (list);
}

// Names run parallel to the files. A row without an expansion name takes its file name, so
// "Lead.preset" reads "Lead". The selected row is left as it was, so a caller whose rows have
// moved must set it again.
void PresetBrowserColumn::setEntries (const juce::Array<juce::File>& files, const juce::StringArray& expansionNames)
{
    entries = files;
    names.clear();

    for (int i = 0; i < files.size(); ++i)
        names.add (i < expansionNames.size() ? expansionNames[i] : files[i].getFileNameWithoutExtension());

    // The update handles a changed number of rows; the repaint is for the same number with other
    // names.
    list.updateContent();
    list.repaint();
}

juce::StringArray PresetBrowserColumn::getNames() const { return names; }

// Painting goes by this row, not by the list's own selection, which a click changes by itself. A
// row from 0 up is also scrolled into view.
void PresetBrowserColumn::setSelectedRow (int row)
{
    selectedRow = row;

    if (row >= 0)
        list.selectRow (row, false, true);
    else
        list.deselectAllRows();

    list.repaint();
}

juce::Button* PresetBrowserColumn::getEditButton (const juce::String& name) const
{
    for (const auto& button : editButtons)
        if (button->getName() == name)
            return button.get();

    return nullptr;
}

void PresetBrowserColumn::setEditButtons (bool add, bool rename, bool remove, int offset, bool insideBorder)
{
    // This destroys the old buttons, so it must not be called from within the onClick of one of
    // them.
    editButtons.clear();
    buttonOffset = offset;
    buttonsInside = insideBorder;

    if (kind == PresetBrowser::ColumnKind::Expansions)
        return;

    const auto addButton = [this] (const char* name, std::function<void()> action) {
        auto& button = *editButtons.emplace_back (std::make_unique<juce::TextButton> (name));
        button.setName (name);
        button.onClick = std::move (action);
        addAndMakeVisible (button);
    };

    if (add)
        addButton ("Add", [this] { browser.addItem (kind); });

    if (rename)
        addButton ("Rename", [this] { browser.renameItem (kind); });

    if (remove)
        addButton ("Delete", [this] { browser.deleteItem (kind); });

    resized();
}

void PresetBrowserColumn::paint (juce::Graphics& g)
{
    const auto emptyText = entries.isEmpty() ? juce::String ("No ") + getName() : juce::String();
    browser.getPresetBrowserLookAndFeel().drawPresetBrowserColumnBackground (g, columnIndex, list.getBounds(), emptyText);
}

void PresetBrowserColumn::resized()
{
    auto area = getLocalBounds();

    if (! editButtons.empty())
    {
        // Outside the border, an offset of 10 takes 38 pixels from the bottom and leaves the upper
        // 10 as a gap; inside, just the 28 of the buttons go.
        auto buttons = buttonsInside ? area.removeFromBottom (buttonHeight) : area.removeFromBottom (buttonHeight + buttonOffset).withTrimmedTop (buttonOffset);
        const auto width = buttons.getWidth() / (int) editButtons.size();

        for (auto& button : editButtons)
            button->setBounds (buttons.removeFromLeft (width).reduced (1, 0));
    }

    list.setBounds (area);
}

void PresetBrowserColumn::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    // A ListBox may ask for rows past the end of the entries.
    if (! juce::isPositiveAndBelow (row, entries.size()))
        return;

    auto& look = browser.getPresetBrowserLookAndFeel();
    // The rows are child components of the list, so the mouse test has to include children.
    const auto hover = list.getRowContainingPosition (list.getMouseXYRelative().x, list.getMouseXYRelative().y) == row
                       && list.isMouseOver (true);
    look.drawPresetBrowserListItem (g, columnIndex, row, names[row], { 0, 0, width, height }, row == selectedRow, false, hover);

    if (kind == PresetBrowser::ColumnKind::Presets && browser.getOptions().showFavoriteIcons)
    {
        const auto on = browser.isFavorite (entries[row]);
        g.setColour (look.highlightColour.withAlpha (on ? 1.0f : 0.4f));
        // The icon sits in a square as wide as the row is high: a row of 30 gives 16 by 16 pixels
        // at (7, 7).
        fillPathWithin (g, look.createPresetBrowserIcons (on ? "favorite_on" : "favorite_off"),
                        juce::Rectangle<int> (0, 0, height, height).reduced (7).toFloat());
    }
}

void PresetBrowserColumn::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    // The whole square that holds the icon toggles the favourite, under the same conditions as it
    // is painted. Returning here keeps that click from loading the preset.
    if (kind == PresetBrowser::ColumnKind::Presets && browser.getOptions().showFavoriteIcons && e.x < list.getRowHeight()
        && juce::isPositiveAndBelow (row, entries.size()))
    {
        browser.setFavorite (entries[row], ! browser.isFavorite (entries[row]));
        return;
    }

    browser.selectRow (kind, row);
}
} // namespace vexa
