#pragma once

#include "nodes/graph/node/NodeBase.h"

#include <map>

namespace vexa
{
class MarkdownDatabaseSource;
}

namespace nodalis
{
class HelpManager;

/** Where each node of a canvas goes, and how large it is: its knobs, its extra component, its help box and its error.
    The canvas owns one; it keeps a help manager and the measured extra component of each node it has been asked about.
    Message thread.
*/
class NodeLayout
{
public:
    explicit NodeLayout (vexa::MarkdownDatabaseSource* database = nullptr);
    ~NodeLayout();

    /** The node's rectangle in the canvas for that top-left corner, with everything below it laid out. */
    juce::Rectangle<int> getBoundsAt (NodeBase&, juce::Point<int> topLeft);

    /** The knobs in columns by their number (7 gives 4), under the extra component. */
    juce::Rectangle<int> getPositionInCanvas (NodeBase&, juce::Point<int> topLeft);
    juce::Rectangle<int> createRectangleForParameterSliders (NodeBase&, int numColumns);
    static int getNumColumns (int numParameters) noexcept;

    /** A container: its children in a column or a row, under its header and parameter row. */
    juce::Rectangle<int> computeLayoutBounds (NodeBase& container, bool vertical, juce::Point<int> topLeft);

    /** Folded, with help and with an error. */
    juce::Rectangle<int> getBoundsToDisplay (NodeBase&, juce::Rectangle<int>);
    juce::Rectangle<int> getBoundsWithoutHelp (NodeBase&, juce::Rectangle<int>);

    /** The extra component's width and height + 10, measured once for each node until invalidated. */
    juce::Rectangle<int> getExtraComponentBounds (NodeBase&);
    void invalidateExtraComponentBounds (NodeBase&);

    HelpManager& getHelpManager (NodeBase&);

    /** The serial containers lay out in a column while their "IsVertical" is set. */
    static bool isVertical (NodeBase&);

private:
    struct Entry
    {
        NodeBase::WeakPtr node;
        std::unique_ptr<HelpManager> help;
        juce::Rectangle<int> extraBounds { 0, 0, -1, -1 };
    };

    Entry& getEntry (NodeBase&);

    vexa::MarkdownDatabaseSource* database;
    std::map<const NodeBase*, Entry> entries;
};
} // namespace nodalis
