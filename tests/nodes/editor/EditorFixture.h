#pragma once

#include "core/support/TestController.h"
#include "nodes/editor/DspNetworkGraph.h"
#include "nodes/editor/DspNetworkGraphWindow.h"
#include "nodes/editor/NodeComponentTable.h"
#include "nodes/graph/NetworkHolder.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace vexa::test
{
/** A network with undo, and an editor window around a canvas for it. */
struct EditorFixture : ::testing::Test
{
    EditorFixture() { nodalis::registerNodeComponents(); }

    ~EditorFixture() override
    {
        window.reset();
        pumpPending();
        network = nullptr;
    }

    /** Builds the network from the root's tree. */
    nodalis::DspNetwork& build (const juce::ValueTree& root)
    {
        network = new nodalis::DspNetwork (holder, makeNetwork ("net", root), false);
        network->setEnableUndoManager (true);
        return *network;
    }

    nodalis::DspNetworkGraph& openEditor()
    {
        window =
            std::make_unique<nodalis::DspNetworkGraph::WrapperWithMenuBar> (std::make_unique<nodalis::DspNetworkGraph> (network.get()));
        window->setSize (1200, 800);
        pumpPending();
        return *getGraph();
    }

    nodalis::DspNetworkGraph* getGraph() const { return window != nullptr ? window->getGraph() : nullptr; }
    nodalis::NodeBase* node (const juce::String& id) const { return network->getNodeWithId (id); }

    TestController controller;
    NetworkHolderEffect holder { &controller };
    nodalis::DspNetwork::Ptr network;
    std::unique_ptr<nodalis::DspNetworkGraph::WrapperWithMenuBar> window;
};
} // namespace vexa::test
