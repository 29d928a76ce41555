/*
 * Computes how much room nodes take on the canvas, from the node tree and not from the components
 * on display. getBoundsAt is the recursive way in: containers add up their children through
 * computeLayoutBounds, other nodes are measured by getPositionInCanvas, and getBoundsToDisplay
 * applies folding, help and errors. An entry per node keeps its help manager and the measured size
 * of its extra component, which stays as it was until invalidateExtraComponentBounds is called.
 * Extra components and tabs are built for a moment just to read their size, so their makers must
 * set it in advance.
 */
#include "nodes/editor/NodeLayout.h"

#include "nodes/editor/HelpManager.h"
#include "nodes/editor/NodeComponentTable.h"
#include "nodes/graph/containers/CloneNode.h"
#include "nodes/graph/network/DspNetwork.h"
#include "nodes/graph/node/InterpretedNode.h"

namespace nodalis
{
NodeLayout::NodeLayout (vexa::MarkdownDatabaseSource* source) : database (source) {}

NodeLayout::~NodeLayout() = default;

NodeLayout::Entry& NodeLayout::getEntry (NodeBase& node)
{
    auto& entry = entries[&node];

    // Another node may live where a deleted one did.
    if (entry.node.get() != &node)
    {
        entry.node = &node;
        entry.help = std::make_unique<HelpManager> (node.getValueTree(), database);
        // A height of -1 means not measured yet. Zero can't mean that, as it is the valid result
        // for a node without an extra component.
        entry.extraBounds = { 0, 0, -1, -1 };
    }

    return entry;
}

HelpManager& NodeLayout::getHelpManager (NodeBase& node) { return *getEntry (node).help; }

bool NodeLayout::isVertical (NodeBase& node)
{
    if (dynamic_cast<SerialNode*> (&node) == nullptr)
        return false;

    return (bool) node.getValueTree().getProperty ("IsVertical", true);
}

juce::Rectangle<int> NodeLayout::getBoundsAt (NodeBase& node, juce::Point<int> topLeft)
{
    // Folding is applied last, so a folded container still has its shown children measured before
    // its size is cut to 128 by 24.
    if (dynamic_cast<NodeContainer*> (&node) != nullptr)
        return getBoundsToDisplay (node, computeLayoutBounds (node, isVertical (node), topLeft));

    return getPositionInCanvas (node, topLeft);
}

// The order of the tests matters. Zero must be caught before the remainders, as 0 % 5 is 0 too,
// and 20 gives 5 columns because five is tried before four. 7 gives 4 (rows of 4 and 3), 6 gives
// 3, and what is left goes by parity: 11 gives 5, 14 gives 2.
int NodeLayout::getNumColumns (int n) noexcept
{
    if (n == 7)
        return 4;

    if (n == 0)
        return 0;

    if (n % 5 == 0)
        return 5;

    if (n % 4 == 0)
        return 4;

    if (n % 3 == 0)
        return 3;

    if (n == 1)
        return 1;

    return n % 2 != 0 ? 5 : 2;
}

juce::Rectangle<int> NodeLayout::getPositionInCanvas (NodeBase& node, juce::Point<int> topLeft)
{
    if (const auto row = NodeComponentTable::findRow (node.getValueTree()["FactoryPath"].toString()); row && row->boxSize != juce::Point<int>())
        return getBoundsToDisplay (node, { topLeft.x, topLeft.y, row->boxSize.x, row->boxSize.y });

    // Only a wrapper lays its knobs out; any other node that names no box of its own gets the smallest one.
    if (dynamic_cast<WrapperNode*> (&node) == nullptr)
        return { topLeft.x + 10, topLeft.y + 10, 108, 28 };

    // Only the size is taken over; the rectangle's own origin of -10, -10 is dropped.
    const auto r = createRectangleForParameterSliders (node, getNumColumns (node.getNumParameters()));
    return { topLeft.x, topLeft.y, r.getWidth(), r.getHeight() };
}

// Each row of knobs is 66 high and each column 100 wide, with a margin of 10 on every side. Seven
// parameters in 4 columns take 2 rows: 24 + 132 + 20 = 176 high and 400 + 20 = 420 wide, with no
// extra component, network bar, folding, help or error. Zero columns are handled apart, which also
// avoids a division by zero.
juce::Rectangle<int> NodeLayout::createRectangleForParameterSliders (NodeBase& node, int numColumns)
{
    const auto extra = getExtraComponentBounds (node);
    const auto n = node.getNumParameters();

    // A node that wraps a network shows the bar of that network under its header.
    auto h = (node.getEmbeddedNetwork() != nullptr ? 48 : 24) + extra.getHeight();
    auto w = 0;

    if (numColumns == 0)
        w = extra.getWidth() > 0 ? extra.getWidth() : 256;
    else
    {
        const auto rows = (int) std::ceil ((double) n / (double) numColumns);
        h += rows * 66;
        w = 100 * (n < numColumns ? n : numColumns);
    }

    w = std::max (w, extra.getWidth());
    return getBoundsToDisplay (node, { -10, -10, std::max (0, w + 20), std::max (0, h + 20) });
}

juce::Rectangle<int> NodeLayout::getExtraComponentBounds (NodeBase& node)
{
    auto& entry = getEntry (node);

    // Building the component is the costly part, so its size is kept, including the empty one of a
    // node that has none.
    if (entry.extraBounds.getHeight() == -1)
    {
        if (auto extra = NodeComponentTable::createExtraComponent (node))
            entry.extraBounds = { 0, 0, extra->getWidth(), extra->getHeight() + 10 };
        else
            entry.extraBounds = {};
    }

    return entry.extraBounds;
}

void NodeLayout::invalidateExtraComponentBounds (NodeBase& node) { getEntry (node).extraBounds = { 0, 0, -1, -1 }; }

// The order of the steps matters. Help and errors enlarge a folded box as well: with help of 200
// by 300 it becomes 328 by 300, and with an error but no help 128 by 150. The position is kept
// throughout.
juce::Rectangle<int> NodeLayout::getBoundsToDisplay (NodeBase& node, juce::Rectangle<int> r)
{
    if ((bool) node.getValueTree()["Folded"])
        r = r.withSize (128, 24);

    const auto help = getHelpManager (node).getHelpSize();

    if (help.getWidth() > 0.0f && getHelpManager (node).hasRenderer())
    {
        r.setWidth (r.getWidth() + (int) help.getWidth());
        r.setHeight (std::max (r.getHeight(), (int) help.getHeight()));
    }

    if (auto* network = node.getRootNetwork(); network != nullptr && network->getErrorList().getErrorMessage (&node).isNotEmpty())
        r.setHeight (std::max (r.getHeight(), 150));

    return r;
}

// Takes the help's width off again, so 328 by 300 from the folded example becomes 128 by 24. An
// unfolded node keeps its full height, even where the help or an error raised it.
juce::Rectangle<int> NodeLayout::getBoundsWithoutHelp (NodeBase& node, juce::Rectangle<int> r)
{
    const auto help = getHelpManager (node).getHelpSize();

    if (help.getWidth() > 0.0f && getHelpManager (node).hasRenderer())
        r.setWidth (std::max (0, r.getWidth() - (int) help.getWidth()));

    if ((bool) node.getValueTree()["Folded"])
        r.setHeight (24);

    return r;
}

juce::Rectangle<int> NodeLayout::computeLayoutBounds (NodeBase& node, bool vertical, juce::Point<int> topLeft)
{
    auto* container = dynamic_cast<NodeContainer*> (&node);

    if (container == nullptr)
        return getPositionInCanvas (node, topLeft);

    auto tabWidth = 0;

    if (auto tab = NodeComponentTable::createParameterTab (node))
        tabWidth = tab->getWidth();

    // Leaves room for the tab and 100 for each parameter, even while the parameter row is hidden,
    // so showing it changes the height and not this minimum.
    auto minWidth = std::max (128, tabWidth + 100 * node.getNumParameters());
    minWidth = std::max (minWidth, juce::Font (14.0f).getStringWidth (node.getId()) + 96);

    const auto headerHeight = (bool) node.getValueTree()["ShowParameters"] ? 144 : 58;

    auto* clone = dynamic_cast<CloneNode*> (&node);
    auto hiddenClones = false;

    std::vector<NodeBase*> shown;
    int cloneIndex = 0;

    for (auto* child : container->getChildren())
    {
        // The index counts hidden children too, as isShowingClone is asked by position among all
        // children.
        if (clone != nullptr && ! clone->isShowingClone (cloneIndex++))
        {
            hiddenClones = true;
            continue;
        }

        shown.push_back (child);
    }

    const auto hasCloneControls = clone != nullptr && (hiddenClones || node.getValueTree().hasProperty ("DisplayedClones"));
    int width = 0, height = 0;

    if (vertical)
    {
        auto y = 10;
        auto widest = 0;
        height = headerHeight;

        for (auto* child : shown)
        {
            // Just the size of b counts in this branch. Children of 120 by 110 and 420 by 176
            // under a 58 header give 58 + 120 + 186 + 24 = 388 high and 420 + 20 = 440 wide, if
            // minWidth is smaller.
            const auto b = getBoundsAt (*child, { 10, y });
            y += b.getHeight();
            widest = std::max (widest, b.getWidth());
            height += b.getHeight() + 10;
        }

        width = std::max (minWidth, widest) + 20;
        height += 24;

        if (hasCloneControls)
            height += 128;
    }
    else
    {
        auto x = 10;
        auto bottom = headerHeight;

        for (auto* child : shown)
        {
            // The same two children side by side give x = 10 + 130 + 430 = 570 as the width and 58
            // + 176 + 34 = 268 as the height. The bottom edge is compared, not the height, because
            // a child's box may start below the given point.
            const auto b = getBoundsAt (*child, { x, headerHeight });
            x += b.getWidth() + 10;
            bottom = std::max (bottom, b.getBottom());
        }

        width = std::max (minWidth, x);
        height = std::max (headerHeight, bottom) + 34;

        // The clone controls extend the box along the direction of the children: to the right
        // here, downwards in a vertical container.
        if (hasCloneControls)
            width += 128;
    }

    return { topLeft.x, topLeft.y, width, height };
}
} // namespace nodalis
