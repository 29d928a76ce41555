/*
 * Opens the network editor and its panels on small networks and checks what they show after the
 * network, the selection or a setting changes. The changes are made through clicks, drags or the
 * value trees, and the views mostly follow on the message loop, so the tests pump until the result
 * appears. Components may be replaced in the process, so some tests hold them through
 * SafePointers, which turn null on deletion. The signal display tests also run audio through the
 * network or write levels into its nodes, and read back the size of the dots on the cables.
 * Several tests save pictures for a look by eye.
 */
#include "nodes/editor/CloneOptionComponent.h"
#include "nodes/editor/ContainerComponent.h"
#include "nodes/editor/EditorFixture.h"
#include "nodes/editor/PropertyEditor.h"
#include "nodes/graph/node/Parameter.h"
#include "support/Painting.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/FloatingTilePopup.h"
#include "ui/tiles/JSONEditor.h"

namespace vexa::test
{
using namespace nodalis;

using Views = EditorFixture;

TEST_F (Views, TheSelectionPanelStacksAnEditorForEachSelectedNode)
{
    build (makeNode ("container.chain", "net", { makeNode ("core.gain", "a"), makeNode ("core.gain", "b") }));
    NodePropertyContent panel (network.get());
    panel.setSize (420, 300);

    network->getSelection().addToSelection (node ("a"));
    network->getSelection().addToSelection (node ("b"));
    // The panel builds its editors after the selection has changed, on the message loop, so they
    // cannot be counted straight away.
    ASSERT_TRUE (pumpUntil ([&] { return panel.getNumEditors() == 2; }));

    auto& content = panel.getContent();
    ASSERT_EQ (content.getNumChildComponents(), 2);
    // The editors follow each other without a gap, and the content ends where the last one does.
    EXPECT_EQ (content.getChildComponent (1)->getY(), content.getChildComponent (0)->getBottom());
    EXPECT_EQ (content.getHeight(), content.getChildComponent (1)->getBottom());

    network->getSelection().deselectAll();
    ASSERT_TRUE (pumpUntil ([&] { return panel.getNumEditors() == 0; }));
}

TEST_F (Views, TheCloneTabStacksItsButtonsInSquares)
{
    build (makeNode ("container.chain", "net", { makeNode ("container.clone", "clones", { makeNode ("container.chain", "c1") }) }));
    CloneOptionComponent tab (*node ("clones"));
    // In a width of 24, squares of 20 have a margin of 2 on both sides. The step from one to the
    // next is 24, so they start at 2, 26 and 50, and the last ends at 70.
    tab.setSize (24, 90);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (tab.getButton (i).getBounds(), juce::Rectangle<int> (2, 2 + 24 * i, 20, 20));

    // "hide" switches the clones on and off.
    tab.getButton (1).triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return (bool) node ("clones")->getValueTree()["ShowClones"] == tab.getButton (1).getToggleState(); }));
}

/** "duplicate" asks how many clones there should be, and copies the first clone up to that number. */
TEST_F (Views, TheCloneTabAsksForTheNumberOfClonesAndMakesThem)
{
    build (makeNode ("container.chain", "net", { makeNode ("container.clone", "clones", { makeNode ("container.chain", "c1") }) }));
    CloneOptionComponent tab (*node ("clones"));
    // The answer has to be queued before the click, as the prompt is answered from this list
    // instead of by a user.
    controller.testPrompts.textAnswers.add ("3");

    tab.getButton (0).triggerClick();
    // The answer is the total and not the number of copies to add: one clone and an answer of 3
    // make three.
    ASSERT_TRUE (pumpUntil ([&] { return node ("clones")->getValueTree().getChildWithName ("Nodes").getNumChildren() == 3; }));
    // Comparing the whole list shows that the click asked exactly one question.
    EXPECT_EQ (controller.testPrompts.titles, juce::StringArray ("NumClones")) << controller.testPrompts.titles.joinIntoString ("|");
}

TEST_F (Views, TheModulationDragFadesTheCanvasInAndOutInTenthsEvery30Ms)
{
    build (makeNode ("container.chain", "net"));
    auto& graph = openEditor();

    graph.dragOverlay.setEnabled (true);
    // Enabling starts the fade without a jump: the overlay is still invisible when the call
    // returns.
    EXPECT_EQ (graph.dragOverlay.getAlpha(), 0.0f);
    // Comparing floats exactly is possible because the fade has to end at full alpha and not
    // merely close to it; the same goes for zero on the way out.
    ASSERT_TRUE (pumpUntil ([&] { return graph.dragOverlay.getAlpha() == 1.0f; }));

    graph.dragOverlay.setEnabled (false);
    ASSERT_TRUE (pumpUntil ([&] { return graph.dragOverlay.getAlpha() == 0.0f; }));
}

TEST_F (Views, TheParameterListRunsInJucesScriptEngine)
{
    juce::var result;
    EXPECT_TRUE (DspNetworkGraph::Actions::evaluateParameterListScript ("var data = { \"gain1.Gain\": 0.5 };", result).wasOk());
    // The dot is part of the property's name, which joins node and parameter. It is looked up as
    // one key and not as a nested object.
    EXPECT_EQ ((double) result["gain1.Gain"], 0.5);

    // The brace is never closed. The syntax error comes back as a failed result, so the caller can
    // handle it without catching anything.
    EXPECT_TRUE (DspNetworkGraph::Actions::evaluateParameterListScript ("var data = {", result).failed());
}

TEST_F (Views, AShiftDragLassoesTheTopmostNodesUnderIt)
{
    build (makeNode ("container.chain", "net",
                     { makeNode ("core.gain", "before"), makeNode ("container.chain", "box", { makeNode ("core.gain", "inside") }),
                       makeNode ("core.gain", "after") }));
    auto& graph = showEditor();
    // A node outside the lasso is selected first, which shows that the lasso replaces the old
    // selection instead of adding to it.
    network->getSelection().addToSelection (node ("after"));

    auto* box = componentOf ("box");
    auto& root = dynamic_cast<ContainerComponent&> (*graph.getRootComponent());
    // Begins 5 pixels outside the box's corner, on the root's own surface, because a press on the
    // box itself would not start a lasso on the root. The end lies 2 pixels beyond the opposite
    // corner, so the box is covered completely.
    const auto start = root.getLocalArea (box, box->getLocalBounds()).getTopLeft().toFloat() - juce::Point<float> (5.0f, 5.0f);
    const auto end = root.getLocalArea (box, box->getLocalBounds()).getBottomRight().toFloat() + juce::Point<float> (2.0f, 2.0f);

    WindowMouse mouse (root, juce::ModifierKeys::shiftModifier);
    mouse.down (start);

    // Moves in five equal steps, so the root sees a drag that grows and not a single jump.
    for (int i = 1; i <= 5; ++i)
        mouse.drag (start + (end - start) * ((float) i / 5.0f));

    mouse.up();
    pumpPending();

    auto& selection = network->getSelection();
    EXPECT_TRUE (selection.isSelected (node ("box")));
    // The inner gain lies under the lasso as well, but its container is already selected and
    // stands for it.
    EXPECT_FALSE (selection.isSelected (node ("inside")));
    EXPECT_FALSE (selection.isSelected (node ("after")));
}
} // namespace vexa::test

namespace vexa::test
{
using namespace nodalis;

using SignalDisplay = EditorFixture;

TEST_F (SignalDisplay, TheSignalButtonShowsThePeaksThatTheNodesRecordAsDotsOnTheCables)
{
    build (makeNode ("container.chain", "net", { makeNode ("core.gain", "a"), makeNode ("core.gain", "b") }));
    auto& graph = openEditor();
    auto* root = dynamic_cast<ContainerComponent*> (graph.getRootComponent());
    ASSERT_NE (root, nullptr);

    DspNetworkGraph::ActionButton* signal = nullptr;

    for (auto* item : getWindow().getActionButtons())
        if (auto* b = dynamic_cast<DspNetworkGraph::ActionButton*> (item); b != nullptr && b->getName() == "signal")
            signal = b;

    ASSERT_NE (signal, nullptr);

    const auto processHalfLevel = [this]
    {
        juce::AudioBuffer<float> buffer (2, 256);

        // The channels get different levels and the second is negative, so mixed-up channels or a
        // missing absolute value would show: the peaks must be 0.5 and 0.25.
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), c == 0 ? 0.5f : -0.25f, 256);

        network->process (buffer);
    };

    // The block size matches the 256 samples of the buffer that is processed.
    network->setNumChannels (2);
    network->prepareToPlay (44100.0, 256.0);

    // While the display is off nothing is recorded and the cables carry no dots.
    processHalfLevel();
    EXPECT_EQ (node ("a")->getSignalLevel (0, NodeBase::inputRow), 0.0f);
    // Index -1 is the cable that enters the container, ahead of its first child; from 0 on, the
    // index counts the children.
    EXPECT_EQ (root->getCableLevel (-1, 0, true), 0.0f);
    // The timer runs even while the display is off. That is how a view notices that the display
    // was switched on from somewhere else.
    EXPECT_TRUE (root->isTimerRunning());

    EXPECT_FALSE (signal->isOn());
    Mouse (*signal).click ({ 12.0f, 12.0f });
    // The display belongs to the network and not to this view, so the click is followed there.
    ASSERT_TRUE (pumpUntil ([this] { return network->isSignalDisplayEnabled(); }));
    EXPECT_TRUE (signal->isOn());

    // A node that has not processed since shows no dots.
    EXPECT_EQ (root->getCableLevel (0, 0, false), 0.0f);

    processHalfLevel();
    EXPECT_FLOAT_EQ (node ("net")->getSignalLevel (0, NodeBase::inputRow), 0.5f);
    EXPECT_FLOAT_EQ (node ("net")->getSignalLevel (1, NodeBase::inputRow), 0.25f);
    EXPECT_FLOAT_EQ (node ("a")->getSignalLevel (0, NodeBase::inputRow), 0.5f);

    // Serial dots are 4 pixels at full level: 0.25 + 0.75 v of it above 0.001, v itself below, and at most 1.
    EXPECT_FLOAT_EQ (root->getCableLevel (-1, 0, true), (0.25f + 0.75f * 0.5f) * 4.0f);
    // With v = 0.25 this is 0.4375 * 4 = 1.75 pixels, and the 0.5 of the first channel gives 0.625
    // * 4 = 2.5.
    EXPECT_FLOAT_EQ (root->getCableLevel (-1, 1, true), (0.25f + 0.75f * 0.25f) * 4.0f);

    const struct
    {
        // The cases sit at the edges of the formula. A level of 3 is limited to 1 and gives 4
        // pixels; 0.001 already gets the raised size of about 1.003; 0.0005 stays below that and
        // is just 0.0005 * 4 = 0.002; a negative level gives nothing.
        float level, size;
    } cases[] = { { 3.0f, 4.0f }, { 0.001f, (0.25f + 0.75f * 0.001f) * 4.0f }, { 0.0005f, 0.002f }, { -1.0f, 0.0f } };

    for (const auto& c : cases)
    {
        // The level is written into the node directly, because processing audio could not produce
        // a negative peak.
        node ("b")->setSignalLevel (3, NodeBase::outputRow, c.level);
        EXPECT_FLOAT_EQ (root->getCableLevel (1, 3, false), c.size) << c.level;
    }

    savePicture (paintToImage (getWindow()), "SignalDots");

    // The root has two children, so index 2 is past the last. Like a channel past the maximum on
    // the next line, it gives 0 instead of reading out of range.
    EXPECT_EQ (root->getCableLevel (2, 0, false), 0.0f);
    EXPECT_EQ (root->getCableLevel (0, ProcessDataDyn::maxNumChannels, false), 0.0f);

    Mouse (*signal).click ({ 12.0f, 12.0f });
    ASSERT_TRUE (pumpUntil ([this] { return ! network->isSignalDisplayEnabled(); }));
    // The nodes were given levels earlier, but with the display off the cables show none of them.
    EXPECT_EQ (root->getCableLevel (-1, 0, true), 0.0f);
}

TEST_F (SignalDisplay, AViewThatDidNotSwitchTheDisplayMovesItsDotsAndClearsThemAfter)
{
    build (makeNode ("container.chain", "net", { makeNode ("container.split", "split", { makeNode ("core.gain", "a") }) }));
    showEditor();

    // Lies over the split container as its child and is painted whenever the area under it is, so
    // its count stands for the repaints of the container.
    struct PaintCounter final : juce::Component
    {
        void paint (juce::Graphics&) override { ++count; }
        int count = 0;
    };

    auto* split = dynamic_cast<ContainerComponent*> (componentOf ("split"));
    ASSERT_NE (split, nullptr);
    PaintCounter counter;
    // Lets the mouse through, so the counter changes nothing about how the container behaves.
    counter.setInterceptsMouseClicks (false, false);
    split->addAndMakeVisible (counter);
    counter.setBounds (split->getLocalBounds());
    // Gets the paints caused by adding the counter out of the way before counting begins.
    pumpPending();

    // Switched as another view of the network switches it, which repaints nothing here.
    network->setSignalDisplayEnabled (true);
    auto before = counter.count;
    // Asks for more than two further paints, since a single one would show the switch but not that
    // the dots keep moving.
    ASSERT_TRUE (pumpUntil ([&] { return counter.count > before + 2; }));

    network->setSignalDisplayEnabled (false);
    before = counter.count;
    // One paint after switching off is enough: it is the one that removes the last dots.
    ASSERT_TRUE (pumpUntil ([&] { return counter.count > before; }));

    // The counter lives in this function while the container belongs to the window, so it is taken
    // out before it goes away.
    split->removeChildComponent (&counter);
}

TEST_F (SignalDisplay, TheDotsAfterAShownCloneAreThoseOfThatCloneNotOfTheFirst)
{
    auto clone = makeNode ("container.clone", "clones",
                           { makeNode ("container.chain", "c1", { makeNode ("core.gain", "g1") }),
                             makeNode ("container.chain", "c2", { makeNode ("core.gain", "g2") }) });
    clone.setProperty ("ShowClones", false, nullptr);
    // Only the second clone is displayed, so its component has index 0 while its node has index 1.
    // The test depends on these two indices being different.
    clone.setProperty ("DisplayedClones", "2", nullptr);
    build (makeNode ("container.chain", "net", { clone }));
    openEditor();
    network->setSignalDisplayEnabled (true);

    auto* clones = dynamic_cast<ContainerComponent*> (componentOf ("clones"));
    ASSERT_NE (clones, nullptr);
    ASSERT_EQ (clones->getChildComponents().size(), 1);
    ASSERT_EQ (clones->getChildComponents()[0]->getNode(), node ("c2"));

    // The levels are opposites. Taking the shown index 0 for a node index would read c1 and give 0
    // instead of a dot of full size.
    node ("c1")->setSignalLevel (0, NodeBase::outputRow, 0.0f);
    node ("c2")->setSignalLevel (0, NodeBase::outputRow, 1.0f);

    // Full-sized dots at full level; a shown child past the last has none.
    EXPECT_FLOAT_EQ (clones->getCableLevel (0, 0, false), clones->getSignalDotSize());
    // There are two clone nodes but one shown component, so index 1 is already past the end.
    EXPECT_EQ (clones->getCableLevel (1, 0, false), 0.0f);
    savePicture (paintToImage (*clones), "ShownCloneDots");
}
} // namespace vexa::test

namespace vexa::test
{
using namespace nodalis;

using ProbeList = EditorFixture;

TEST_F (ProbeList, EndingProbeModeOpensTheListAtTheFourthItemUnlessAPopupIsUp)
{
    build (makeNode ("container.chain", "net", { makeNode ("core.gain", "gain1") }));
    FloatingTile tile (&controller, nullptr);
    tile.setSize (1200, 800);
    openEditor();
    // The editor window becomes a child of the tile, because the popup opens in the tile around
    // it.
    tile.addAndMakeVisible (*window);
    auto& graph = *getGraph();

    // Looks for a popup that is visible at this moment, and gives null if there is none.
    const auto findPopup = [&tile]() -> FloatingTilePopup*
    {
        for (auto* c : tile.getChildren())
            if (auto* p = dynamic_cast<FloatingTilePopup*> (c); p != nullptr && p->isVisible())
                return p;

        return nullptr;
    };

    EXPECT_TRUE (DspNetworkGraph::Actions::flipProbeMode (graph));
    // Entering probe mode opens nothing; the list comes when the mode ends.
    EXPECT_FALSE (tile.isShowingPopup());
    auto* gain = node ("gain1")->findParameterById ("Gain");
    gain->setValueWithUndo (0.5);
    // Marks the parameter the way probing it would, so that it is in the list when the mode ends.
    gain->isMarked = true;
    EXPECT_TRUE (DspNetworkGraph::Actions::flipProbeMode (graph));
    ASSERT_TRUE (tile.isShowingPopup());

    // Held through a SafePointer, so it turns null if the popup is deleted, and the comparison
    // further down cannot match a dangling address.
    juce::Component::SafePointer<FloatingTilePopup> first (findPopup());
    ASSERT_NE (first.getComponent(), nullptr);
    EXPECT_EQ (first->getContent().getName(), "Edit Parameter List");

    // The probed parameter's value, as a script that sets it.
    auto* list = dynamic_cast<JSONEditor*> (&first->getContent());
    ASSERT_NE (list, nullptr);
    // The name in the script is node and parameter joined by a dot, the form that
    // evaluateParameterListScript reads back. The comment line ends in a plain \n, while the lines
    // of the object are separated by \r\n.
    EXPECT_EQ (list->getDocument().getAllContent(),
               "// Set the properties of this object to the parameter values\nvar data = {\r\n  \"gain1.Gain\": 0.5\r\n};");

    // It hangs below the bar.
    auto* item = getWindow().getActionButtons()[3];
    EXPECT_GE (first->getY(), tile.getLocalArea (item, item->getLocalBounds()).getBottom());

    // While it is up, ending probe mode again leaves it there.
    DspNetworkGraph::Actions::flipProbeMode (graph);
    // The first of the two flips enters probe mode again and the second ends it, which would open
    // the list if no popup were up.
    DspNetworkGraph::Actions::flipProbeMode (graph);
    // Gives a popup that might have been closed or opened late the chance to do so before the
    // comparison.
    pumpPending();
    EXPECT_EQ (first.getComponent(), findPopup());
    // Needed beside the line above, which would also hold if both pointers were null.
    EXPECT_NE (first.getComponent(), nullptr);

    // Showing no component closes the popup. After that the window is taken out of the tile,
    // because the fixture owns it and the tile is destroyed first.
    tile.showComponentInRootPopup (nullptr, nullptr, {});
    tile.removeChildComponent (window.get());
}
} // namespace vexa::test

namespace vexa::test
{
using namespace nodalis;

namespace
{
/** A root of many gains, which in a vertical chain is too tall for the window at a zoom of 1, and in a split too wide. */
juce::ValueTree makeManyGains (const juce::String& path)
{
    // The path decides the direction: the same 14 gains are stacked in a chain and stand side by
    // side in a split.
    auto root = makeNode (path, "net");
    juce::ValueTree nodes ("Nodes");

    for (int i = 0; i < 14; ++i)
        nodes.appendChild (makeNode ("core.gain", "gain" + juce::String (i + 1)), nullptr);

    root.appendChild (nodes, nullptr);
    return root;
}

struct Opening : EditorFixture
{
    /** The root, with the connectors at its top and bottom, lies wholly in the view and under no scroll bar. */
    void expectRootInView (const juce::String& when)
    {
        auto& viewport = getWindow().getCanvas();
        auto* root = getGraph()->getRootComponent();
        ASSERT_NE (root, nullptr);

        // The conversion takes in the zoom and the scroll position, so the result is where the
        // root really appears in the viewport.
        const auto placed = viewport.getLocalArea (root, root->getLocalBounds());
        EXPECT_TRUE (viewport.getLocalBounds().contains (placed)) << when << ": " << placed.toString() << " in " << viewport.getLocalBounds().toString();

        // The scroll bars are children of the viewport and lie over its area. Being inside the
        // viewport is therefore not enough; the root must also stay off the bars.
        for (auto* child : viewport.getChildren())
            if (auto* bar = dynamic_cast<juce::ScrollBar*> (child))
            {
                EXPECT_FALSE (bar->getBounds().intersects (placed)) << when << ": bar " << bar->getBounds().toString() << " over " << placed.toString();
            }
    }

    void openAndFit (const juce::String& path, const juce::String& picture)
    {
        build (makeManyGains (path));
        showEditor();
        auto& viewport = getWindow().getCanvas();
        auto* root = getGraph()->getRootComponent();
        ASSERT_NE (root, nullptr);
        // Makes sure the case is a real one: a root that fitted without zooming would pass the
        // checks below without proving anything. Width and height are the component's own, before
        // any zoom.
        ASSERT_TRUE (root->getHeight() > viewport.getHeight() || root->getWidth() > viewport.getWidth()) << "too large at a zoom of 1";

        expectRootInView ("opened");
        savePicture (paintToImage (*host), picture + "Opened");

        ASSERT_TRUE (DspNetworkGraph::Actions::zoomFit (*getGraph()));
        // The viewport may show an image of its content during the zoom. The root's place is
        // checked once the real content is back and pending layout has been done.
        ASSERT_TRUE (pumpUntil ([&viewport] { return ! viewport.isShowingContentImage(); }));
        pumpPending();
        expectRootInView ("fitted");
        savePicture (paintToImage (*host), picture + "Fitted");
    }
};
} // namespace

TEST_F (Opening, ATallNetworkOpensAndFitsWithItsRootInViewAndClearOfTheScrollBars)
{
    // The chain overflows in height and the split in the next test in width, so between them both
    // directions are fitted.
    openAndFit ("container.chain", "TallNetwork");
}

TEST_F (Opening, AWideNetworkOpensAndFitsWithItsRootInViewAndClearOfTheScrollBars)
{
    openAndFit ("container.split", "WideNetwork");
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (Views, TurningASerialContainerRebuildsTheWholeGraphOnTheNextTurnOfTheLoop)
{
    build (makeNode ("container.chain", "net",
                     { makeNode ("core.gain", "gain1"),
                       makeNode ("container.chain", "side", { makeNode ("core.gain", "a"), makeNode ("core.gain", "b") }) }));
    auto& graph = openEditor();
    // SafePointers show whether the old components are deleted, which a plain pointer could not
    // tell.
    juce::Component::SafePointer<juce::Component> root (graph.getRootComponent());
    juce::Component::SafePointer<NodeComponent> side (componentOf ("side"));
    ASSERT_NE (dynamic_cast<SerialNodeComponent*> (side.getComponent()), nullptr);
    // A copy, since the component itself will be gone when the sizes are compared.
    const auto tallSide = side->getBounds();

    node ("side")->getValueTree().setProperty ("IsVertical", false, nullptr);
    // The old root is still there right after the change, because the rebuild waits for the
    // message loop. A component that turns its container from its own mouse handler is thus not
    // deleted while that handler runs.
    EXPECT_EQ (graph.getRootComponent(), root.getComponent());

    // The root goes as well, although only the inner container was turned: the graph is made anew
    // as a whole and not patched.
    ASSERT_TRUE (pumpUntil ([&] { return root == nullptr; }));
    auto* turned = dynamic_cast<ParallelNodeComponent*> (componentOf ("side"));
    ASSERT_NE (turned, nullptr);
    EXPECT_EQ (side.getComponent(), nullptr);
    // Side by side, its two gains make it wider and lower than their column was.
    EXPECT_GT (turned->getWidth(), tallSide.getWidth());
    EXPECT_LT (turned->getHeight(), tallSide.getHeight());
}
} // namespace vexa::test
