/*
 * Hosts a PresetBrowser inside a floating tile and translates between the tile's stored properties
 * and the browser's Options. The constructor registers the properties with their defaults and
 * creates the browser. fromDynamicObject reads a stored object into options and hands them on, and
 * toDynamicObject writes options back out, so options is the state both directions share. The
 * constructor passes no options itself, so the browser first gets them from whichever of
 * fromDynamicObject or resized runs first.
 */
#include "ui/panels/presets/PresetBrowserPanel.h"

#include "ui/controls/GlobalLookAndFeel.h"
#include "ui/tiles/FloatingTile.h"

namespace vexa
{
namespace
{
// Wraps the numbers in a juce::var that holds an array, the form fromDynamicObject tests for with
// isArray. Whole numbers become doubles on the way, so { 0, 0, 0, 0 } is stored as four values of
// 0.0.
juce::var listOf (std::initializer_list<double> values)
{
    juce::Array<juce::var> list;

    for (auto value : values)
        list.add (value);

    return list;
}
} // namespace

PresetBrowserPanel::PresetBrowserPanel (FloatingTile* parent) : FloatingTileContent (parent)
{
    // registerProperty takes a name but no index, so these calls have to keep the order of
    // SpecialPanelIds: reading and writing look a property up by its enum value. A property added
    // in the middle of one list needs the same place in the other.
    registerProperty ("ShowFolderButton", true);
    registerProperty ("ShowSaveButton", true);
    registerProperty ("ShowNotes", true);
    registerProperty ("ShowEditButtons", true);
    registerProperty ("ShowFavoriteIcon", true);
    registerProperty ("ShowExpansionsAsColumn", false);
    registerProperty ("NumColumns", 3);
    registerProperty ("ColumnWidthRatio", listOf ({ 1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0 }));
    registerProperty ("EditButtonOffset", 10);
    registerProperty ("ListAreaOffset", listOf ({ 0, 0, 0, 0 }));
    registerProperty ("ShowAddButton", true);
    registerProperty ("ShowRenameButton", true);
    registerProperty ("ShowDeleteButton", true);
    registerProperty ("ButtonsInsideBorder", false);
    registerProperty ("ColumnRowPadding", listOf ({ 0, 0, 0, 0 }));
    registerProperty ("SearchBarBounds", juce::Array<juce::var>());
    registerProperty ("SaveButtonBounds", juce::Array<juce::var>());
    registerProperty ("MoreButtonBounds", juce::Array<juce::var>());
    registerProperty ("FavoriteButtonBounds", juce::Array<juce::var>());

    setDefaultPanelColour (PanelColour::bgColour, juce::Colour (0xf7000000));
    setDefaultPanelColour (PanelColour::textColour, juce::Colours::white);
    setDefaultPanelColour (PanelColour::itemColour1, juce::Colour (0xff90ffb1));

    auto& controller = *getMainController();
    browser = std::make_unique<PresetBrowser> (controller, 810, 500);

    // A scripted look draws the browser the script's way; the plain window look draws none of it.
    if (auto scripted = createScriptLookAndFeel (controller))
    {
        // setLookAndFeel doesn't take ownership, so the panel keeps the object alive for as long
        // as the browser uses it.
        lookAndFeel = std::move (scripted);
        browser->setLookAndFeel (lookAndFeel.get());
    }

    addAndMakeVisible (*browser);
}

PresetBrowserPanel::~PresetBrowserPanel()
{
    // The browser goes before the look-and-feel it may still point to.
    browser.reset();
    lookAndFeel.reset();
}

void PresetBrowserPanel::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);

    const auto flag = [&] (int index) { return (bool) getPropertyWithDefault (object, index); };
    // An entry that isn't an array leaves the target as it was; an empty array does replace it.
    const auto list = [&] (int index, juce::Array<juce::var>& target) {
        if (const auto value = getPropertyWithDefault (object, index); value.isArray())
            target = *value.getArray();
    };

    options.showFolderButton = flag (ShowFolderButton);
    options.showSaveButton = flag (ShowSaveButton);
    options.showNotesLabel = flag (ShowNotes);
    options.showEditButtons = flag (ShowEditButtons);
    options.showFavoriteIcons = flag (ShowFavoriteIcon);
    options.showExpansions = flag (ShowExpansionsAsColumn);
    options.numColumns = getPropertyWithDefault (object, NumColumns);
    options.editButtonOffset = getPropertyWithDefault (object, EditButtonOffset);
    options.showAddButton = flag (ShowAddButton);
    options.showRenameButton = flag (ShowRenameButton);
    options.showDeleteButton = flag (ShowDeleteButton);
    options.buttonsInsideBorder = flag (ButtonsInsideBorder);
    list (ColumnWidthRatio, options.columnWidthRatios);
    list (ListAreaOffset, options.listAreaOffset);
    list (ColumnRowPadding, options.columnRowPadding);
    list (SearchBarBounds, options.searchBarBounds);
    list (SaveButtonBounds, options.saveButtonBounds);
    list (MoreButtonBounds, options.moreButtonBounds);
    list (FavoriteButtonBounds, options.favoriteButtonBounds);

    // Fetched after the base class has read the object, and passed on in one setOptions call
    // together with everything above.
    options.highlightColour = findPanelColour (PanelColour::itemColour1);
    options.backgroundColour = findPanelColour (PanelColour::bgColour);
    options.textColour = findPanelColour (PanelColour::textColour);
    options.font = getFont();
    browser->setOptions (options);
}

juce::var PresetBrowserPanel::toDynamicObject() const
{
    auto object = FloatingTileContent::toDynamicObject();
    // Stores a value under the enum index that fromDynamicObject reads it from, so a new option
    // needs a line in both methods.
    const auto set = [&] (int index, const juce::var& value) { storePropertyInObject (object, index, value); };

    set (ShowSaveButton, options.showSaveButton);
    set (ShowExpansionsAsColumn, options.showExpansions);
    set (ShowFolderButton, options.showFolderButton);
    set (ShowNotes, options.showNotesLabel);
    set (ShowEditButtons, options.showEditButtons);
    set (EditButtonOffset, options.editButtonOffset);
    set (ShowAddButton, options.showAddButton);
    set (ShowRenameButton, options.showRenameButton);
    set (ShowDeleteButton, options.showDeleteButton);
    set (ShowFavoriteIcon, options.showFavoriteIcons);
    set (ButtonsInsideBorder, options.buttonsInsideBorder);
    set (NumColumns, options.numColumns);
    set (ColumnWidthRatio, options.columnWidthRatios);
    set (ListAreaOffset, options.listAreaOffset);
    set (ColumnRowPadding, options.columnRowPadding);
    set (SearchBarBounds, options.searchBarBounds);
    set (MoreButtonBounds, options.moreButtonBounds);
    set (SaveButtonBounds, options.saveButtonBounds);
    set (FavoriteButtonBounds, options.favoriteButtonBounds);
    return object;
}

void PresetBrowserPanel::resized()
{
    browser->setBounds (getLocalBounds());
    browser->setOptions (options);
}
} // namespace vexa
