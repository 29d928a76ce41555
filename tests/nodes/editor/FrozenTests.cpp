/*
 * Tests how the editor shows and switches a network between its interpreted nodes and a compiled
 * counterpart. A project with a library factory supplies that counterpart, and the controller, the
 * holder and the network pass it on in this order. The export button, the root's freeze button and
 * flipFrozenState() all act on the same frozen state, so the tests switch it at one place and read
 * it at another. With nodes selected, the state of the first node's inner network counts instead.
 */
#include "nodes/editor/ContainerComponent.h"
#include "nodes/editor/EditorFixture.h"
#include "nodes/graph/compiled/ProjectNodeHolder.h"
#include "nodes/runtime/factory/StaticLibraryHostFactory.h"
#include "support/Painting.h"

namespace vexa::test
{
using namespace nodalis;

namespace
{
// The same id as the networks below carry; the compiled node is matched to a network by it, which
// hasCompiledNode() confirms.
constexpr char compiledId[] = "net";

/** The compiled counterpart of the network "net": it leaves the signal alone. */
struct CompiledNet : VexaDspBase
{
    static constexpr NodeTraits traits { .id = compiledId };

    void createParameters (NodeParameterDataList&) {}
    void process (const ProcessDataDyn&) noexcept {}
};

ProjectInfo makeProjectWithCompiledNet()
{
    // The node is registered before the factory is moved into the project; after the move this
    // pointer is empty.
    auto factory = std::make_shared<dll::StaticLibraryHostFactory>();
    factory->registerNode<CompiledNet>();

    auto project = makeTestProject();
    project.networkFactory = std::move (factory);
    return project;
}

/** The fixture's network, with a compiled node of its id. */
struct Frozen : ::testing::Test
{
    Frozen()
    {
        registerNodeComponents();
        network =
            new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net", { makeNode ("core.gain", "gain1") })), false);
        network->setEnableUndoManager (true);
        // A network with a compiled counterpart can start out frozen, as the inner network in the
        // last test does, so the fixture sets the interpreted state explicitly.
        network->setUseFrozenNode (false);
        window = std::make_unique<DspNetworkGraph::WrapperWithMenuBar> (std::make_unique<DspNetworkGraph> (network.get()));
        window->setSize (800, 600);
        pumpPending();
    }

    ~Frozen() override
    {
        // The editor goes first, and what it left on the message thread runs while the network
        // still exists.
        window.reset();
        pumpPending();
    }

    DspNetworkGraph& graph() const { return *window->getGraph(); }
    // The cast to a reference throws if the root is missing its node component type, so a caller
    // never gets a null.
    NodeComponent& root() const { return dynamic_cast<NodeComponent&> (*graph().getRootComponent()); }

    // The order of these members matters: the holder takes the controller and the network takes
    // the holder, and they are destroyed in reverse.
    TestController controller { makeProjectWithCompiledNet() };
    NetworkHolderEffect holder { &controller };
    DspNetwork::Ptr network;
    std::unique_ptr<DspNetworkGraph::WrapperWithMenuBar> window;
};
} // namespace

TEST_F (Frozen, ACompiledNodePutsExportSecondInTheBarAndItSwitchesTheNetwork)
{
    ASSERT_TRUE (network->hasCompiledNode());

    auto& items = window->getActionButtons();
    ASSERT_EQ (items.size(), 25);
    EXPECT_EQ (items[0]->getName(), "debug");
    EXPECT_EQ (items[1]->getName(), "export");

    auto& exportButton = dynamic_cast<DspNetworkGraph::ActionButton&> (*items[1]);
    EXPECT_EQ (exportButton.getTooltip(), "Export the node and all references PLYX files as snippet");
    EXPECT_TRUE (exportButton.isUsable());
    EXPECT_FALSE (exportButton.isOn());

    Mouse (exportButton).click ({ 12.0f, 12.0f });
    EXPECT_TRUE (network->isFrozen());
    EXPECT_TRUE (exportButton.isOn());

    // The root's own freeze button shows the state and switches it back.
    root().getHeader().updateFreezeButton();
    auto& freeze = root().getHeader().getFreezeButton();
    EXPECT_TRUE (freeze.isVisible());
    EXPECT_TRUE (freeze.getToggleState());
    // triggerClick() only posts the click, so the network switches back in a later turn of the
    // message loop, unlike after the synthetic mouse click above.
    freeze.triggerClick();
    ASSERT_TRUE (pumpUntil ([this] { return ! network->isFrozen(); }));
}

TEST_F (Frozen, AFrozenNetworkShowsTheOverlayAndNoCables)
{
    auto macro = juce::ValueTree (
        "Parameter", { { "ID", "Drive" }, { "MinValue", 0.0 }, { "MaxValue", 1.0 } },
        { juce::ValueTree ("Connections", {}, { juce::ValueTree ("Connection", { { "NodeId", "gain1" }, { "ParameterId", "Gain" } }) }) });
    network->getRootNode()->getParameterTree().addChild (macro, -1, nullptr);
    network->getRootNode()->getValueTree().setProperty ("ShowParameters", true, nullptr);
    // The canvas takes up the new macro later; both pictures must be painted with its knob in
    // place to be comparable.
    ASSERT_TRUE (pumpUntil ([this] { return dynamic_cast<ContainerComponent&> (root()).getParameterComponent().getKnobs().size() == 1; }));

    const auto white = [] (const juce::Image& image) { return countPixels (image, image.getBounds(), juce::Colours::white, 10); };
    const auto interpreted = paintToImage (graph());

    network->setUseFrozenNode (true);
    graph().repaint();
    const auto frozen = paintToImage (graph());
    savePicture (frozen, "FrozenNetwork");

    // Only the comparison counts: both pictures show the same canvas, so less white means that
    // something bright, such as a cable, is gone or covered.
    EXPECT_LT (white (frozen), white (interpreted));
    EXPECT_GT (countPixels (frozen, frozen.getBounds(), juce::Colour (0xee171717).withAlpha (1.0f), 12), 1000);
}
TEST_F (Frozen, WithASelectionExportFollowsAndSwitchesTheNetworkOfTheFirstSelectedNode)
{
    network->getRootNode()->getValueTree().getChildWithName ("Nodes").addChild (makeNode ("core.gain", "gain2"), -1, nullptr);
    auto* gain1 = network->getNodeWithId ("gain1");
    auto* gain2 = network->getNodeWithId ("gain2");
    ASSERT_NE (gain2, nullptr);

    auto& exportButton = dynamic_cast<DspNetworkGraph::ActionButton&> (*window->getActionButtons()[1]);
    // A missing property reads as false, so a node that was never switched counts as not frozen.
    const auto frozen = [] (NodeBase* n) { return (bool) n->getValueTree()["Frozen"]; };

    // A selected node without a network inside has nothing to switch, and the own network is left alone.
    network->getSelection().addToSelection (gain1);
    EXPECT_FALSE (exportButton.isUsable());
    EXPECT_FALSE (exportButton.isOn());
    // The action reports true even though nothing is switched here.
    EXPECT_TRUE (DspNetworkGraph::Actions::flipFrozenState (graph()));
    EXPECT_FALSE (frozen (gain1));
    EXPECT_FALSE (network->isFrozen());

    // The node runs its inner network's compiled counterpart from the start.
    DspNetwork::Ptr inner (new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net")), false));
    // The inner network is called "net" too, so it finds the same compiled counterpart.
    ASSERT_TRUE (inner->hasCompiledNode());
    gain1->setEmbeddedNetwork (inner.get());
    network->getSelection().addToSelection (gain2);
    ASSERT_TRUE (inner->isFrozen());
    EXPECT_TRUE (exportButton.isUsable());
    EXPECT_TRUE (exportButton.isOn());

    // Every selected node takes the negation of the first one's inner state.
    for (auto expected : { false, true })
    {
        // First turn: the inner network is frozen, so everything selected becomes false. Second
        // turn: it is not, so everything becomes true. gain2 has no inner network and still
        // follows gain1, which was selected first.
        EXPECT_TRUE (DspNetworkGraph::Actions::flipFrozenState (graph()));
        EXPECT_EQ (frozen (gain1), expected);
        EXPECT_EQ (frozen (gain2), expected);
        EXPECT_EQ (inner->isFrozen(), expected);
        EXPECT_EQ (exportButton.isOn(), expected);
        EXPECT_FALSE (network->isFrozen());
    }

    // Undone while the inner network is alive: it is a local that ends with this test, before the
    // fixture's network does.
    network->getSelection().deselectAll();
    gain1->setEmbeddedNetwork (nullptr);
}
} // namespace vexa::test
