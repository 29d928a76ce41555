/*
 * Plays mouse drags on the canvas: a modulation strip or macro knob dropped on a target makes a
 * connection, and a dragged header moves or copies its node. Each drag goes down on the source,
 * moves far enough to start, continues over the target and is released there. The drop is carried
 * out later, so the tests wait for the tree to change and then look their components up again.
 * They check the tree, the refusal state and the undo steps. The last test creates knobs directly
 * and follows their edit mode from one to the next.
 */
#include "nodes/editor/ContainerComponent.h"
#include "nodes/editor/EditorFixture.h"
#include "nodes/editor/MacroParameterSlider.h"
#include "nodes/editor/ModulationSourceBaseComponent.h"
#include "nodes/editor/ParameterSlider.h"
#include "nodes/editor/routing/DynamicCableEditor.h"
#include "support/Painting.h"
#include "ui/widgets/ComponentTree.h"

namespace vexa::test
{
using namespace nodalis;

namespace
{
struct Drags : EditorFixture
{
    // The root's children are pma 0, gain1 1 and other 2; the tests that move a node count on this
    // order. Tests that need another network call build again before they open the editor.
    Drags()
    {
        build (makeNode ("container.chain", "net",
                         { makeNode ("control.pma", "pma"), makeNode ("core.gain", "gain1"),
                           makeNode ("container.chain", "other", { makeNode ("core.gain", "inside") }) }));
    }

    // Searches the components on screen at the time of the call and gives null if none fits. A
    // change of the network can replace them, so callers fetch the knob again after it instead of
    // keeping the pointer.
    ParameterSlider* knob (const juce::String& nodeId, const juce::String& parameterId) const
    {
        juce::Array<ParameterSlider*> knobs;
        collectShowingComponents (knobs, *getGraph());

        for (auto* k : knobs)
            if (k->getNode() == node (nodeId) && k->getName() == parameterId)
                return k;

        return nullptr;
    }

    // Gives the first strip found, which is enough for networks with a single modulation source.
    ModulationSourceBaseComponent* strip() const
    {
        juce::Array<ModulationSourceBaseComponent*> strips;
        collectShowingComponents (strips, *getGraph());
        return strips.isEmpty() ? nullptr : strips.getFirst();
    }

    static juce::Point<float> centreOf (juce::Component& c) { return c.getLocalBounds().getCentre().toFloat(); }

    /** Drags from one component to another in steps, as a hand does. */
    void dragFromTo (juce::Component& from, juce::Component& to, juce::ModifierKeys mods = {})
    {
        // The button stays down when this function returns. That lets a caller check whether the
        // target refuses the drag, and then release over it with a last drag and up.
        WindowMouse mouse (from, mods);
        const auto start = centreOf (from);
        mouse.down (start);

        // Ten steps of 3 pixels move the mouse 30 pixels from the start, so that the press becomes
        // a drag before the target is reached.
        for (int i = 1; i <= 10; ++i)
            mouse.drag (start + juce::Point<float> ((float) i * 3.0f, 0.0f));

        // A second mouse is made for the target because positions are given relative to its
        // component. It is not pressed again, since it carries on the same gesture.
        WindowMouse target (to, mods);
        const auto end = centreOf (to);

        for (int i = 0; i < 5; ++i)
        {
            // The position shifts by a pixel each time so that every step is a real movement, and
            // the pending messages run in between to let the target react.
            target.drag (end + juce::Point<float> ((float) i, 0.0f));
            pumpPending();
        }
    }

    // The parameter must exist, as its pointer is used directly. A tree without the property reads
    // as not automated.
    bool isAutomated (const juce::String& nodeId, const juce::String& parameterId) const
    {
        return (bool) node (nodeId)->findParameterById (parameterId)->getTreeWithValue()["Automated"];
    }

    // Belongs to "pma" only; a test with another source has to read its own list.
    juce::ValueTree targets() const { return node ("pma")->getValueTree().getChildWithName ("ModulationTargets"); }
};
} // namespace

TEST_F (Drags, AModulationStripDroppedOnAKnobConnectsItAndADoubleClickDropsTheConnection)
{
    auto& graph = showEditor();
    undo().beginNewTransaction();

    auto* gain = knob ("gain1", "Gain");
    ASSERT_NE (strip(), nullptr);
    ASSERT_NE (gain, nullptr);

    // The picture before the drop is needed because the graph may already contain pixels of the
    // cable's colour. Only the increase is checked below.
    const auto before = paintToImage (graph);
    dragFromTo (*strip(), *gain);
    // The closing step of the gesture: one more movement over the knob, then the release that
    // makes the drop.
    WindowMouse (*gain).drag (centreOf (*gain)).up();
    ASSERT_TRUE (pumpUntil ([&] { return isAutomated ("gain1", "Gain"); }));

    EXPECT_EQ (targets().getNumChildren(), 1);
    EXPECT_EQ (targets().getChild (0)["NodeId"].toString(), "gain1");
    // A connected knob is disabled, since its value now comes from the source. The lookup is
    // repeated on each try, and null is allowed for while the component is being replaced.
    ASSERT_TRUE (pumpUntil ([&] { return knob ("gain1", "Gain") != nullptr && ! knob ("gain1", "Gain")->isEnabled(); }));

    // The cable in the colour of modulation runs from the strip to the knob.
    const auto after = paintToImage (graph);
    EXPECT_GT (countPixels (after, after.getBounds(), juce::Colour (0xffbe952c), 24),
               countPixels (before, before.getBounds(), juce::Colour (0xffbe952c), 24) + 20);

    // Splits connecting and disconnecting into two steps. The first undo below therefore restores
    // the connection and the second removes it again.
    undo().beginNewTransaction();
    gain = knob ("gain1", "Gain");
    // Two clicks in quick succession at the same spot make the double-click, and it works although
    // the knob is disabled.
    WindowMouse (*gain).click (centreOf (*gain)).click (centreOf (*gain));
    ASSERT_TRUE (pumpUntil ([&] { return ! isAutomated ("gain1", "Gain"); }));
    EXPECT_EQ (targets().getNumChildren(), 0);

    EXPECT_TRUE (undo().undo());
    EXPECT_EQ (targets().getNumChildren(), 1);
    EXPECT_TRUE (undo().undo());
    EXPECT_EQ (targets().getNumChildren(), 0);
}

TEST_F (Drags, AKnobOfTheSourcesOwnNodeRefusesTheDrop)
{
    showEditor();
    auto* own = knob ("pma", "Value");
    ASSERT_NE (own, nullptr);

    dragFromTo (*strip(), *own);
    // Has to be read while the button is still down, as it describes the drag that hovers over the
    // knob.
    EXPECT_TRUE (own->isDragRefused());

    // Releasing over a refusing knob must leave no trace, neither a target in the source nor the
    // mark on the parameter.
    WindowMouse (*own).drag (centreOf (*own)).up();
    pumpPending();
    EXPECT_EQ (targets().getNumChildren(), 0);
    EXPECT_FALSE (isAutomated ("pma", "Value"));
}

TEST_F (Drags, AClonesCableConnectsOnlyToTheFirstClone)
{
    auto clone = makeNode ("container.clone", "clones",
                           { makeNode ("container.chain", "c1", { makeNode ("core.gain", "g1") }),
                             makeNode ("container.chain", "c2", { makeNode ("core.gain", "g2") }) });
    // Replaces the fixture's network. "g1" and "g2" stand at the same place in the first and
    // second clone, so the two differ only in which clone holds them.
    build (makeNode ("container.chain", "net", { makeNode ("control.clone_cable", "cc"), makeNode ("core.gain", "plain"), clone }));
    showEditor();
    ASSERT_NE (strip(), nullptr);
    // Reads the list of "cc", because the fixture's own helper looks at "pma", which this network
    // does not have.
    const auto cableTargets = [&] { return node ("cc")->getValueTree().getChildWithName ("ModulationTargets").getNumChildren(); };

    // Outside the clone container, and in the second clone, the knob refuses the cable.
    for (const auto* id : { "plain", "g2" })
    {
        auto* target = knob (id, "Gain");
        ASSERT_NE (target, nullptr) << id;
        dragFromTo (*strip(), *target);
        EXPECT_TRUE (target->isDragRefused()) << id;
        WindowMouse (*target).drag (centreOf (*target)).up();
        pumpPending();
        EXPECT_EQ (cableTargets(), 0) << id;

        // A refused drag image flies back to its source before another drag may start there.
        auto* container = juce::DragAndDropContainer::findParentDragContainerFor (strip());
        ASSERT_TRUE (pumpUntil ([&] { return ! container->isDragAndDropActive(); }));
    }

    auto* first = knob ("g1", "Gain");
    ASSERT_NE (first, nullptr);
    dragFromTo (*strip(), *first);
    // The same gesture as in the loop, but accepted, which shows that the refusals come from the
    // target's place and not from the cable.
    EXPECT_FALSE (first->isDragRefused());
    WindowMouse (*first).drag (centreOf (*first)).up();
    ASSERT_TRUE (pumpUntil ([&] { return cableTargets() == 1; }));
}

TEST_F (Drags, AHeaderDraggedPastTwentyFivePixelsMovesItsNodeAndWithAltCopiesIt)
{
    auto& graph = showEditor();
    undo().beginNewTransaction();

    auto& header = componentOf ("gain1")->getHeader();
    // A point within the header from which the drags go straight down, so the distance moved
    // equals the change in y.
    const auto start = juce::Point<float> (60.0f, 12.0f);

    WindowMouse short25 (header);
    // Exactly 25 pixels is still no drag; the move to 26 starts it.
    short25.down (start).drag (start + juce::Point<float> (0.0f, 25.0f));
    EXPECT_EQ (graph.getDraggedComponent(), nullptr);
    short25.drag (start + juce::Point<float> (0.0f, 26.0f));
    EXPECT_NE (graph.getDraggedComponent(), nullptr);

    // Into the other chain, below its child.
    auto* inside = componentOf ("inside");
    WindowMouse target (*inside);
    // Four pixels below the lower edge of "inside" means after it, hence index 1 in "other".
    target.drag ({ 30.0f, (float) inside->getHeight() + 4.0f });
    target.drag ({ 32.0f, (float) inside->getHeight() + 4.0f });
    target.up();
    // Waits for the node's new parent, and only then for its component, which belongs to the other
    // container now.
    ASSERT_TRUE (pumpUntil ([&] { return node ("gain1")->findParentNode() == node ("other"); }));
    EXPECT_EQ (node ("gain1")->getIndexInParent(), 1);
    ASSERT_TRUE (pumpUntil ([&] { return componentOf ("gain1") != nullptr; }));
    EXPECT_EQ (graph.getDraggedComponent(), nullptr);

    EXPECT_TRUE (undo().undo());
    EXPECT_EQ (node ("gain1")->findParentNode(), network->getRootNode());
    // After the undo the tree is right at once, but the component follows later. The next drag
    // starts on its header, so it must be back under the root's component first.
    ASSERT_TRUE (pumpUntil (
        [&] { return componentOf ("gain1") != nullptr && componentOf ("gain1")->getParentComponent() == getGraph()->getRootComponent(); }));

    // With Alt the drop leaves the node and inserts a copy with ids of its own.
    undo().beginNewTransaction();
    const auto numNodes = network->getNodeList().size();
    auto& header2 = componentOf ("gain1")->getHeader();
    // Alt is held by both mice of the gesture, the one that starts the drag and the one that
    // drops.
    WindowMouse copy (header2, juce::ModifierKeys::altModifier);
    copy.down (start);

    // Six steps of 6 pixels add up to 36, which passes the threshold of 25 on the fifth.
    for (int i = 1; i <= 6; ++i)
        copy.drag (start + juce::Point<float> (0.0f, (float) i * 6.0f));

    inside = componentOf ("inside");
    WindowMouse copyTarget (*inside, juce::ModifierKeys::altModifier);
    copyTarget.drag ({ 30.0f, (float) inside->getHeight() + 4.0f });
    copyTarget.drag ({ 32.0f, (float) inside->getHeight() + 4.0f });
    copyTarget.up();

    const auto otherNodes = node ("other")->getValueTree().getChildWithName ("Nodes");
    ASSERT_TRUE (pumpUntil ([&] { return otherNodes.getNumChildren() == 2; }));
    EXPECT_EQ (node ("gain1")->findParentNode(), network->getRootNode());
    EXPECT_NE (otherNodes.getChild (1)["ID"].toString(), "gain1");
    EXPECT_EQ (otherNodes.getChild (1)["FactoryPath"].toString(), "core.gain");
    // The original keeps its place and its id, so the list of nodes must have grown by the copy.
    EXPECT_GT (network->getNodeList().size(), numNodes);

    EXPECT_TRUE (undo().undo());
    EXPECT_EQ (otherNodes.getNumChildren(), 1);
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (Drags, ANodeDraggedDownWithinItsChainLandsWhereTheMarkerWasDrawn)
{
    auto& graph = showEditor();
    undo().beginNewTransaction();
    const auto start = juce::Point<float> (60.0f, 12.0f);

    WindowMouse drag (componentOf ("pma")->getHeader());
    drag.down (start);

    for (int i = 1; i <= 6; ++i)
        drag.drag (start + juce::Point<float> (0.0f, (float) i * 6.0f));

    ASSERT_NE (graph.getDraggedComponent(), nullptr);

    // Between "gain1" and "other": the marker stands before index 2, which is 1 once the node has left its place.
    auto& root = dynamic_cast<ContainerComponent&> (*graph.getRootComponent());
    // The bottom edge is measured in the coordinates of the parent, which is the root's component.
    // That is why the mouse that uses the point is made for the root.
    const auto below = juce::Point<float> (30.0f, (float) componentOf ("gain1")->getBottom() + 3.0f);
    WindowMouse target (root);
    target.drag (below);
    target.drag (below + juce::Point<float> (2.0f, 0.0f));
    // Read before the release, while the marker is drawn. At this moment "pma" still occupies
    // index 0.
    EXPECT_EQ (root.getCurrentDropIndex(), 2);
    target.up();

    ASSERT_TRUE (pumpUntil ([&] { return node ("pma")->getIndexInParent() == 1; }));
    // The order goes from pma, gain1, other to gain1, pma, other. Using the marker's index 2
    // unchanged would have put "pma" behind "other".
    EXPECT_EQ (node ("gain1")->getIndexInParent(), 0);
    EXPECT_EQ (node ("other")->getIndexInParent(), 2);
    // Lets the drag end and the components settle before the fixture is torn down.
    ASSERT_TRUE (pumpUntil ([&] { return componentOf ("pma") != nullptr && graph.getDraggedComponent() == nullptr; }));
}

TEST_F (Drags, AMacroKnobDroppedOnASoftBypassHeaderDrivesItsBypass)
{
    // The root needs a parameter of its own with an empty list of connections, and the property
    // that shows it, so that a macro knob is on screen to drag from.
    auto root = makeNode ("container.chain", "net", { makeNode ("container.soft_bypass", "soft", { makeNode ("core.gain", "g") }) });
    root.setProperty ("ShowParameters", true, nullptr);
    root.addChild (juce::ValueTree ("Parameters", {},
                                    { juce::ValueTree ("Parameter", { { "ID", "Drive" }, { "MinValue", 0.0 }, { "MaxValue", 1.0 } },
                                                       { juce::ValueTree ("Connections") }) }),
                   -1, nullptr);
    build (root);
    showEditor();

    juce::Array<MacroParameterSlider*> macros;
    collectShowingComponents (macros, *getGraph());
    ASSERT_EQ (macros.size(), 1);
    // In this mode a drag on the knob makes a connection instead of turning the value.
    macros[0]->setDragMode (true);

    auto& header = componentOf ("soft")->getHeader();
    dragFromTo (macros[0]->getSlider(), header);
    WindowMouse (header).drag (centreOf (header)).up();
    ASSERT_TRUE (pumpUntil ([&] { return node ("soft")->getDynamicBypassSource (true).isNotEmpty(); }));
    // The source is named by node id and parameter id with a dot between them.
    EXPECT_EQ (node ("soft")->getDynamicBypassSource (false), "net.Drive");

    // The power button gives way to the cable, and a double-click on it removes the connection.
    ASSERT_TRUE (
        pumpUntil ([&] { return componentOf ("soft") != nullptr && ! componentOf ("soft")->getHeader().getPowerButton().isVisible(); }));
    auto& soft = componentOf ("soft")->getHeader();
    // The button is hidden now, so the double-click goes to the header at the place where the
    // button was.
    Mouse (soft).doubleClick (soft.getPowerButton().getBounds().getCentre().toFloat());
    ASSERT_TRUE (pumpUntil ([&] { return node ("soft")->getDynamicBypassSource (true).isEmpty(); }));
}

TEST_F (Drags, ASoftBypassHeaderTakesNoDragOfALocalCablesStrip)
{
    build (makeNode ("container.chain", "net",
                     { makeNode ("routing.send", "tx"), makeNode ("container.soft_bypass", "soft", { makeNode ("core.gain", "g") }),
                       makeNode ("control.pma", "pma") }));
    showEditor();

    juce::Array<cable::dynamic::editor*> strips;
    collectShowingComponents (strips, *getGraph());
    ASSERT_EQ (strips.size(), 1);

    auto& header = componentOf ("soft")->getHeader();
    // The header is asked directly, with drag details put together by hand, so no mouse is needed.
    // The positive case at the end guards against a header that simply turns down every source.
    EXPECT_FALSE (header.isInterestedInDragSource ({ "cable", strips[0], {} })) << "a cable's strip is no source of a value";

    juce::Array<ModulationSourceBaseComponent*> outputs;
    collectShowingComponents (outputs, *getGraph());
    ASSERT_FALSE (outputs.isEmpty());
    EXPECT_TRUE (header.isInterestedInDragSource ({ "modulation", outputs[0], {} }));
}
} // namespace vexa::test

namespace vexa::test
{
using namespace nodalis;

using MacroEditMode = EditorFixture;

TEST_F (MacroEditMode, AKnobMadeAgainForTheMacroKeepsItsEditMode)
{
    auto root = makeNode ("container.chain", "net", { makeNode ("core.gain", "g") });
    root.addChild (juce::ValueTree ("Parameters", {},
                                    { juce::ValueTree ("Parameter", { { "ID", "Drive" }, { "MinValue", 0.0 }, { "MaxValue", 1.0 } },
                                                       { juce::ValueTree ("Connections") }) }),
                   -1, nullptr);
    build (root);

    // Made directly for parameter index 0 without an editor, so its lifetime is in the test's
    // hands.
    auto first = std::make_unique<MacroParameterSlider> (node ("net"), 0);
    EXPECT_FALSE (first->isInEditMode());
    first->setDragMode (true);
    // The first knob is gone before the second is made, so the mode can only have been kept
    // outside the component.
    first.reset();

    MacroParameterSlider again (node ("net"), 0);
    EXPECT_TRUE (again.isInEditMode());
    // While in edit mode the slider is disabled and cannot be turned.
    EXPECT_FALSE (again.getSlider().isEnabled());

    again.setDragMode (false);
    // Switching the mode off is remembered in the same way: a third knob, made while the second
    // still exists, starts without it.
    EXPECT_FALSE (MacroParameterSlider (node ("net"), 0).isInEditMode());
}
} // namespace vexa::test
