/*
 * Holds a fixed table of panel types and a set of creators, and makes panels, menus and icons from
 * them. A type can be made or offered in the menu only if its id is in the table and also has a
 * creator. The menu number links a menu item to its row, and the id links a row to a panel's
 * getPanelTypeId(). Lookups that find nothing give a fallback panel, null, 0 or an empty path.
 */
#include "ui/tiles/PanelRegistry.h"

#include "ui/style/Icons.h"
#include "ui/tiles/containers/FloatingTabComponent.h"
#include "ui/tiles/containers/ResizableTileContainer.h"
#include "ui/tiles/panels/EmptyComponent.h"
#include "ui/tiles/panels/SpacerPanel.h"
#include "ui/tiles/panels/VisibilityToggleBar.h"

namespace vexa
{
namespace
{
using Group = PanelRegistry::Group;

// Rows of one group must stay together, as createMenu() puts a separator wherever the group
// changes. The order within a group also decides which panel create() falls back to. Menu numbers
// must be unique, and not 0, which getMenuNumber() returns for an unknown panel and JUCE for a
// dismissed menu.
constexpr PanelRegistry::Type types[] = {
    { Group::Layout, 2, "Spacer", "stretch" },
    { Group::Layout, 3, "VisibilityToggleBar", "eye" },
    { Group::Layout, 5, "HorizontalTile", "columns" },
    { Group::Layout, 6, "VerticalTile", "rows" },
    { Group::Layout, 7, "Tabs", "tabs" },
    { Group::Tools, 8, "Note", "info" },
    { Group::Tools, 33, "RLottieDevPanel", "loop" },
    { Group::Tools, 43, "ExpansionEditBar", "plug" },
    { Group::Tools, 48, "ImagePool", "rows" },
    { Group::Tools, 52, "MidiFilePool", "midi" },
    { Group::Tools, 49, "AudioFilePool", "audiofile" },
    { Group::Tools, 51, "SampleMapPool", "rows" },
    { Group::Interface, 1, "Empty" },
    { Group::Interface, 15, "PresetBrowser", "star-outline" },
    { Group::Interface, 62, "AboutPagePanel", "info" },
    { Group::Interface, 12, "Keyboard", "columns" },
    { Group::Interface, 53, "PerformanceLabel", "cpu" },
    { Group::Interface, 13, "MidiOverlayPanel", "midi" },
    { Group::Interface, 54, "ActivityLed", "midi" },
    { Group::Interface, 58, "CustomSettings", "speaker" },
    { Group::Interface, 60, "MidiSources", "midi" },
    { Group::Interface, 61, "MidiChannelList", "midi" },
    { Group::Interface, 59, "TooltipPanel", "question" },
    { Group::Interface, 11, "MidiLearnPanel", "midi" },
    { Group::Interface, 14, "FrontendMacroPanel", "knob-pointer" },
    { Group::Interface, 29, "Plotter", "time-variant-modulator" },
    { Group::Interface, 30, "AudioAnalyser", "fft" },
    { Group::Interface, 64, "Waveform", "pitch" },
    { Group::Interface, 69, "FilterDisplay", "filter" },
    { Group::Interface, 70, "DraggableFilterPanel", "filter" },
    { Group::Interface, 71, "WavetableWaterfall", "displaybuffer" },
    { Group::Interface, 72, "MPEPanel", "polyphonic-effects" },
    { Group::Interface, 65, "AHDSRGraph", "envelope" },
    { Group::Interface, 68, "MarkdownPanel", "info" },
    { Group::Interface, 55, "MatrixPeakMeter", "gain" },
    { Group::Other, 26, "InterfacePanel", "script" },
    { Group::Other, 63, "SampleMapBrowser", "search" },
    { Group::Other, 16, "GlobalConnector", "plug" },
    { Group::Other, 27, "TableEditor", "table" },
    { Group::Other, 28, "SliderPackEditor", "sliderpack" },
};
} // namespace

// Gives creators to the layout types and the empty panel. The other rows stay out of the menu
// until add() is called for them.
PanelRegistry::PanelRegistry()
{
    add<SpacerPanel> (SpacerPanel::typeId);
    add<VisibilityToggleBar> (VisibilityToggleBar::typeId);
    add<HorizontalTile> (HorizontalTile::typeId);
    add<VerticalTile> (VerticalTile::typeId);
    add<FloatingTabComponent> (FloatingTabComponent::typeId);
    add<EmptyComponent> (EmptyComponent::typeId);
}

void PanelRegistry::add (const juce::String& id, Creator creator)
{
    // Without a row in the table, create() would never choose the creator. The check is made in
    // debug builds only. Adding an id again replaces its creator.
    jassert (getTypeIds().contains (id));
    creators[id] = std::move (creator);
}

std::unique_ptr<FloatingTileContent> PanelRegistry::create (const juce::String& id, FloatingTile* parent, std::optional<Group> group) const
{
    // Without a group, the ids of the whole table are allowed.
    const auto ids = getTypeIds (group);

    if (ids.contains (id) && creators.contains (id))
        return creators.at (id) (parent);

    // An id that is unknown, has no creator or belongs to another group gives the first type
    // allowed that can be made. Asking for "Tabs" within Group::Tools thus gives the first tool
    // with a creator, and an empty panel if there is none.
    for (const auto& fallback : ids)
        if (creators.contains (fallback))
            return creators.at (fallback) (parent);

    return std::make_unique<EmptyComponent> (parent);
}

juce::PopupMenu PanelRegistry::createMenu (int tickedNumber) const
{
    juce::PopupMenu menu;
    // Starts with the group of the first row, so that no separator comes before the layout types.
    auto group = Group::Layout;

    for (const auto& type : types)
    {
        if (! creators.contains (type.id))
            continue;

        // exchange() stores the row's group and returns the one before. As rows without a creator
        // are skipped above, a group with nothing to show adds no separator: going from Layout
        // straight to Interface gives just one.
        if (std::exchange (group, type.group) != type.group)
            menu.addSeparator();

        // The menu's result is the row's menu number, which findType() turns back into the type.
        auto item = juce::PopupMenu::Item (type.id).setID (type.menuNumber).setTicked (type.menuNumber == tickedNumber);

        // A type whose icon is an empty path gets an item without an image.
        if (const auto path = getIcon (type.menuNumber); ! path.isEmpty())
        {
            auto icon = std::make_unique<juce::DrawablePath>();
            icon->setPath (path);
            icon->setFill (juce::Colours::white);
            item.image = std::move (icon);
        }

        menu.addItem (std::move (item));
    }

    return menu;
}

// Covers the whole table, including types that have no creator. The span stays valid, as the table
// lives as long as the program.
std::span<const PanelRegistry::Type> PanelRegistry::getTypes() noexcept { return types; }

juce::StringArray PanelRegistry::getTypeIds (std::optional<Group> group)
{
    juce::StringArray ids;

    // Without a group, value_or() compares the row's group with itself, so every row passes. The
    // ids keep the order of the table, which create() needs for its fallback.
    for (const auto& type : types)
        if (type.group == group.value_or (type.group))
            ids.add (type.id);

    return ids;
}

// The pointer leads into the static table, so the caller may keep it but must not delete it. A
// number without a row, such as 0, gives null.
const PanelRegistry::Type* PanelRegistry::findType (int menuNumber) noexcept
{
    for (const auto& type : types)
        if (type.menuNumber == menuNumber)
            return &type;

    return nullptr;
}

// No panel counts as an empty one. A panel whose id is not in the table gives 0, for which
// findType() returns null and getIcon() an empty path.
int PanelRegistry::getMenuNumber (const FloatingTileContent* panel)
{
    const auto id = panel != nullptr ? panel->getPanelTypeId().toString() : EmptyComponent::typeId;

    for (const auto& type : types)
        if (id == type.id)
            return type.menuNumber;

    return 0;
}

juce::Path PanelRegistry::getIcon (int menuNumber)
{
    const auto* type = findType (menuNumber);
    return type != nullptr ? createIcon (type->icon) : juce::Path();
}
} // namespace vexa
