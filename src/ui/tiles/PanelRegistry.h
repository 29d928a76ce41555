#pragma once

#include "ui/tiles/FloatingTileContent.h"

#include <map>
#include <span>

namespace vexa
{
/** Makes panels by their type id. A service of the controller.

    The ids, their order and their menu numbers are fixed. The layout's own panels are known from the start; the rooms
    above add the others before the first tile is made.
*/
class PanelRegistry
{
public:
    enum class Group
    {
        Layout,
        Tools,
        Interface, ///< What a scripted interface may embed.
        Other
    };

    struct Type
    {
        Group group;
        int menuNumber;
        const char* id;
        const char* icon = "";
    };

    using Creator = std::function<std::unique_ptr<FloatingTileContent> (FloatingTile*)>;

    PanelRegistry();

    /** The id must be one of getTypes(). */
    void add (const juce::String& id, Creator);

    template <typename Panel>
    void add (const juce::String& id)
    {
        add (id, [] (FloatingTile* parent) { return std::make_unique<Panel> (parent); });
    }

    /** An id that has no creator, or lies outside the given group, makes the first type: a spacer, or the group's first. */
    std::unique_ptr<FloatingTileContent> create (const juce::String& id, FloatingTile* parent, std::optional<Group> = {}) const;

    /** The types that can be made, with their menu numbers as item ids. */
    juce::PopupMenu createMenu (int tickedNumber) const;

    /** The static functions are for any thread. */
    static std::span<const Type> getTypes() noexcept;
    static juce::StringArray getTypeIds (std::optional<Group> = {});
    static const Type* findType (int menuNumber) noexcept;

    /** That of the empty panel for null, and 0 for a panel of an unknown type. */
    static int getMenuNumber (const FloatingTileContent*);

    /** Empty if the type has none. */
    static juce::Path getIcon (int menuNumber);

private:
    std::map<juce::String, Creator> creators;
};
} // namespace vexa
