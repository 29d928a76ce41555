#pragma once

#include "core/support/TestController.h"
#include "nodes/editor/DspNetworkGraph.h"
#include "nodes/editor/DspNetworkGraphActions.h"
#include "nodes/editor/DspNetworkGraphWindow.h"
#include "nodes/editor/NodeComponentTable.h"
#include "nodes/graph/NetworkHolder.h"
#include "support/MessageLoop.h"
#include "support/SyntheticInput.h"
#include "ui/widgets/layout/TopLevelWindowWithKeyMappings.h"

#include <gtest/gtest.h>

namespace vexa::test
{
/** A window that gives the editor its keys, as a window that shows it does. */
struct EditorWindow : juce::Component, TopLevelWindowWithKeyMappings
{
    explicit EditorWindow (std::unique_ptr<juce::Component> editor) : content (std::move (editor))
    {
        nodalis::addNetworkEditorShortcuts (*this);
        addAndMakeVisible (*content);
        setSize (1200, 800);
    }

    void resized() override { content->setBounds (getLocalBounds()); }

    std::unique_ptr<juce::Component> content;
};

/** A network with undo, and an editor window around a canvas for it. */
struct EditorFixture : ::testing::Test
{
    EditorFixture() { nodalis::registerNodeComponents(); }

    ~EditorFixture() override
    {
        window.reset();
        host.reset();
        pumpPending();
        network = nullptr;
    }

    /** Builds the network from the root's tree. */
    nodalis::DspNetwork& build (const juce::ValueTree& root)
    {
        network = new nodalis::DspNetwork (holder, makeNetwork ("net", root), false);
        network->setEnableUndoManager (true);

        // The network starts telling of its selection once the message thread has its first turn.
        pumpPending();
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

    /** The editor in a window of its own, on the screen, with the keys of the editor. */
    nodalis::DspNetworkGraph& showEditor()
    {
        openEditor();
        host = std::make_unique<EditorWindow> (std::move (window));
        showInWindow (*host);
        getGraph()->grabKeyboardFocus();
        pumpPending();
        return *getGraph();
    }

    nodalis::DspNetworkGraph::WrapperWithMenuBar& getWindow() const
    {
        return window != nullptr ? *window : dynamic_cast<nodalis::DspNetworkGraph::WrapperWithMenuBar&> (*host->content);
    }

    /** A key through the window's peer, to whatever has the focus. */
    bool press (int keyCode, juce::ModifierKeys mods = {}, juce::juce_wchar character = 0)
    {
        return host->getPeer()->handleKeyPress (juce::KeyPress (keyCode, mods, character));
    }

    void type (const juce::String& text)
    {
        for (auto c : text)
            press ((int) c, {}, c);
    }

    /** The component of a node, or null. */
    nodalis::NodeComponent* componentOf (const juce::String& id) const
    {
        return nodalis::DspNetworkGraph::Actions::findNodeComponent (*getGraph(), node (id));
    }

    juce::UndoManager& undo() const { return *network->getUndoManager (true); }

    nodalis::DspNetworkGraph* getGraph() const { return window != nullptr || host != nullptr ? getWindow().getGraph() : nullptr; }
    nodalis::NodeBase* node (const juce::String& id) const { return network->getNodeWithId (id); }

    TestController controller;
    NetworkHolderEffect holder { &controller };
    nodalis::DspNetwork::Ptr network;
    std::unique_ptr<nodalis::DspNetworkGraph::WrapperWithMenuBar> window;
    std::unique_ptr<EditorWindow> host;
};
} // namespace vexa::test
