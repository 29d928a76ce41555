#pragma once

#include "base/async/PooledUIUpdater.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nodalis
{
class DspNetworkGraph;
class NodeBase;
class NodeComponent;

/** What each node type shows on the canvas, keyed by factory path ("core.gain"): a component of its own, the extra
    component above its knobs, and for a container the tab of its parameter row. A type without a row gets the
    defaults: a container layout for containers, knobs for the rest; above them the editor of its data slot where it
    has one, and the strip that a modulation source's output is dragged from for sources.

    Rows are added by registerNodeComponents() and by the editors of later rooms. Any thread may read.
*/
class NodeComponentTable
{
public:
    using ComponentMaker = std::function<std::unique_ptr<NodeComponent> (DspNetworkGraph&, NodeBase&)>;

    /** Made from the hosted object (at the node's recorded position) with the controller's updater. */
    using ExtraComponentMaker = std::function<std::unique_ptr<juce::Component> (NodeBase&, vexa::PooledUIUpdater*)>;
    using TabMaker = std::function<std::unique_ptr<juce::Component> (NodeBase&)>;

    struct Row
    {
        juce::String factoryPath;
        ComponentMaker component;
        ExtraComponentMaker extraComponent;
        TabMaker parameterTab;

        /** The oversampling containers with a fixed factor show no tab at all. */
        bool hasParameterTab = true;

        /** The size of the node's box on the canvas where its type fixes one; otherwise its knobs and editor decide. */
        juce::Point<int> boxSize {};
    };

    /** Replaces a row of the same path. */
    static void addRow (Row);
    static std::optional<Row> findRow (const juce::String& factoryPath);

    static std::unique_ptr<NodeComponent> createComponent (DspNetworkGraph&, NodeBase&);
    static std::unique_ptr<juce::Component> createExtraComponent (NodeBase&);

    /** The left tab of a container's parameter row: the macro toolbar unless the row says otherwise. */
    static std::unique_ptr<juce::Component> createParameterTab (NodeBase& container);

    static juce::StringArray getRegisteredPaths();
};

/** The rows of this room. Once is enough; later calls change nothing. */
void registerNodeComponents();
} // namespace nodalis
