/*
 * Turns button and node names into juce::Path outlines for the node editor. NodeComponentFactory
 * and the network bar's Factory each fill the inherited ids in their constructor and answer
 * createPath by comparing names: the first normalises the name and looks it up in nodeIcons, the
 * second compares it as given. Both return an empty path for a name they don't know.
 * DspNetworkPathFactory does no lookup of its own here and hands its name pairs to its base class.
 */
#include "nodes/editor/NodeComponentFactory.h"

#include "base/text/LinkNames.h"
#include "nodes/editor/NodeComponent.h"
#include "ui/style/Icons.h"

namespace nodalis
{
namespace
{
// Pairs a name, in the form that normaliseLinkPath gives, with the name passed to createIcon. Both
// members point at string literals, so nothing here has to be freed.
struct NodeIcon
{
    const char* id;
    const char* icon;
};

// In the order in which names are tested; "branch" shares its outline with "on".
constexpr NodeIcon nodeIcons[] = {
    { "on", "node-on" },
    { "fold", "node-fold" },
    { "delete", "node-delete" },
    { "move", "node-move" },
    { "goto", "node-goto" },
    { "parameter", "node-parameter" },
    { "split", "node-split" },
    { "freeze", "node-freeze" },
    { "chain", "node-chain" },
    { "branch", "node-on" },
    { "multi", "node-multi" },
    { "modchain", "node-modchain" },
    { "midichain", "node-midichain" },
    { "oversample2x", "node-oversample2x" },
    { "oversample4x", "node-oversample4x" },
    { "oversample8x", "node-oversample8x" },
    { "clipboard", "node-clipboard" },
    { "newnode", "node-new" },
    { "oldnode", "node-old" },
    { "clone", "node-clone" },
};
} // namespace

NodeComponentFactory::NodeComponentFactory()
{
    for (const auto& icon : nodeIcons)
        ids.add (icon.id);
}

// Adds up outlines instead of returning at the first match. The ids in nodeIcons are distinct, and
// none starts with "fix" or contains "frame", so a table name gives one icon, while a name that
// meets both of the last two tests gets both outlines in one path.
juce::Path NodeComponentFactory::createPath (const juce::String& name) const
{
    const auto n = vexa::normaliseLinkPath (name);
    juce::Path path;

    for (const auto& icon : nodeIcons)
        if (n == icon.id)
            path.addPath (vexa::createIcon (icon.icon));

    if (n.startsWith ("fix"))
        path.addPath (vexa::createIcon ("node-fix"));

    if (n.contains ("frame"))
        path.addPath (vexa::createIcon ("node-frame"));

    return path;
}

juce::Array<vexa::PathFactory::Description> NodeComponentFactory::getDescriptions() const
{
    juce::Array<Description> list;

    // Written out apart from nodeIcons: "freeze", "branch" and "clone" can be drawn by createPath
    // but are not listed here. A new table entry shows up in this list only when its id is added
    // here too.
    for (const auto* id : { "on", "fold", "delete", "move", "goto", "parameter", "split", "chain", "multi", "modchain", "midichain",
                            "oversample2x", "oversample4x", "oversample8x", "newnode", "oldnode", "clipboard" })
        list.add ({ id, id });

    return list;
}

NodeComponent::EmbeddedNetworkBar::Factory::Factory() { ids.addArray ({ "freeze", "goto", "warning" }); }

// "Freeze" with a capital finds nothing and yields the empty path at the end. "goto" draws
// "network-goto" here, where NodeComponentFactory draws "node-goto" for the same name, so the two
// factories are not interchangeable.
juce::Path NodeComponent::EmbeddedNetworkBar::Factory::createPath (const juce::String& name) const
{
    if (name == "freeze")
        return vexa::createIcon ("node-freeze");

    if (name == "goto")
        return vexa::createIcon ("network-goto");

    if (name == "warning")
        return vexa::createIcon ("warning");

    return {};
}

// clang-format off
DspNetworkPathFactory::DspNetworkPathFactory()
    : vexa::IconPathFactory ({}, { { "swap-orientation", "node-swap-orientation" }, { "probe", "node-probe" }, { "pin", "plug" },
                                   { "drag", "drag" }, { "unnormalised", "node-unnormalised" }, { "refuse", "node-refuse" },
                                   { "range", "node-range" }, { "unscaled", "node-unscaled" }, { "warning", "warning" },
                                   { "add", "add" }, { "duplicate", "node-duplicate" }, { "hide", "eye" },
                                   { "delete", "node-delete" }, { "clones", "node-clones" },
                                   // The bar of the editor
                                   { "debug", "network-debug" }, { "export", "network-export" }, { "zoom", "network-zoom" },
                                   { "foldunselected", "node-fold" }, { "error", "warning" }, { "cable", "network-cables" },
                                   { "signal", "network-signal" }, { "parameters", "node-parameter" }, { "wrap", "network-wrap" },
                                   { "colour", "network-colour" }, { "profile", "network-profile" }, { "undo", "network-undo" },
                                   { "redo", "network-redo" }, { "save", "network-save" }, { "eject", "network-eject" },
                                   { "properties", "network-list" }, { "fold", "node-fold" }, { "deselect", "cross" },
                                   { "copy", "node-clipboard" }, { "bypass", "network-bypass" }, { "goto", "node-goto" } })
{
}
// clang-format on
} // namespace nodalis
