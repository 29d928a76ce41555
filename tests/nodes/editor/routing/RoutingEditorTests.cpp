/*
 * Tests the editors of the routing nodes and the viewer that lists the slots of the controller's
 * routing manager. A test builds a small network of nodes, then takes an editor by node id, either
 * a detached one from `makeEditor` or the one showing in the graph from `editorOf`, and reads its
 * texts, bounds, slot box and meter. Networks, viewers and tests share one manager per controller,
 * so a slot added by a test reaches boxes and lists that already exist. Much of that news arrives
 * as posted messages, so tests pump before they read, and they call `timerCallback` by hand where
 * a meter has to move. Mouse tests need the shown graph, because a drag needs a container around
 * the editors.
 */
#include "nodes/editor/DefaultParameterNodeComponent.h"
#include "nodes/editor/EditorFixture.h"
#include "nodes/editor/NodeComponent.h"
#include "nodes/editor/ParameterSlider.h"
#include "nodes/editor/routing/DynamicCableEditor.h"
#include "nodes/editor/routing/GlobalRoutingDebugComponent.h"
#include "nodes/editor/routing/SlotBaseEditor.h"
#include "nodes/graph/routing/GlobalRoutingNodes.h"
#include "nodes/library/routing/SendReceive.h"
#include "nodes/runtime/properties/PropertyIds.h"
#include "scripting/objects/GlobalRoutingManagerReference.h"
#include "support/Painting.h"
#include "ui/widgets/ComponentTree.h"
#include "ui/widgets/controls/DebugViewerTable.h"
#include "ui/widgets/displays/VuMeter.h"

namespace vexa::test
{
using namespace nodalis;
using Manager = routing::GlobalRoutingManager;
using SlotType = Manager::SlotBase::SlotType;
using Viewer = Manager::DebugComponent;

namespace
{
/** A cable's target or a signal's sender that is nothing else. */
struct Target : Manager::CableTargetBase
{
    // The tests use a target for its address alone, which is what connects and disconnects it, so
    // the callbacks do nothing and a value sent to it is dropped.
    void selectCallback (juce::Component*) override {}
    juce::String getTargetId() const override { return "target"; }
    void sendValue (double) override {}
    juce::Path getTargetIcon() const override { return {}; }
};

// Connects a node to a slot before the network is built, so the connection belongs to the starting
// state and isn't a step that can be undone. A ValueTree is a handle to shared data, so the tree
// passed in is itself changed, and the one returned is the same node, ready to be nested in a
// `makeNode` call.
juce::ValueTree withConnection (juce::ValueTree node, const juce::String& slotId)
{
    juce::ValueTree properties ("Properties");
    // The child has to keep this shape, a Property with an ID and a Value, because `connectionOf`
    // finds it again by its ID.
    properties.appendChild ({ "Property", { { "ID", "Connection" }, { "Value", slotId } } }, nullptr);
    node.appendChild (properties, nullptr);
    return node;
}

PrepareSpecs specsOf (double rate, int block, int channels)
{
    PrepareSpecs specs;
    specs.sampleRate = rate;
    specs.blockSize = block;
    specs.numChannels = channels;
    return specs;
}

// Writes each entry as text=id, in the order of the box. The ids are included so that a gap in the
// numbering shows: a box whose second id was skipped reads "a=1 b=3".
juce::StringArray itemsOf (juce::ComboBox& box)
{
    juce::StringArray items;

    for (int i = 0; i < box.getNumItems(); ++i)
        items.add (box.getItemText (i) + "=" + juce::String (box.getItemId (i)));

    return items;
}

struct RoutingEditors : EditorFixture
{
    // Gives the same manager that the nodes and the viewer use for this controller, so a slot
    // added through it turns up in their lists.
    Manager::Ptr manager() { return Manager::obtainShared (&controller); }

    // Reads the connection from the node's tree and not from an editor, so it tells what was
    // really stored. A node without the property gives an invalid child, whose value converts to
    // an empty string; unconnected and never connected therefore look the same.
    juce::String connectionOf (const juce::String& id) const
    {
        return node (id)->getPropertyTree().getChildWithProperty ("ID", "Connection")["Value"].toString();
    }

    // Finds the editor that is on screen for a node, so the graph has to be shown first. The graph
    // may hold several editors of one type, and the node of the enclosing NodeComponent tells them
    // apart; each editor found is expected to sit inside one. The pointer belongs to the graph and
    // ends with it. Null means that no such editor is showing.
    template <typename EditorType>
    EditorType* editorOf (const juce::String& id) const
    {
        juce::Array<EditorType*> editors;
        collectShowingComponents (editors, *getGraph());

        for (auto* e : editors)
            if (vexa::findEnclosing<NodeComponent> (e)->getNode() == node (id))
                return e;

        return nullptr;
    }

    // Creates the editor through the same table the graph uses, but without a window or a parent.
    // The node must exist. Ownership passes from the base pointer to the typed one: `release`
    // gives the object up without deleting it, and the returned pointer takes it over. An editor
    // of another type fails the expectation and gives null, so callers that go on to use it assert
    // first.
    template <typename EditorType>
    std::unique_ptr<EditorType> makeEditor (const juce::String& id) const
    {
        auto editor = NodeComponentTable::createExtraComponent (*node (id));
        auto* typed = dynamic_cast<EditorType*> (editor.get());
        EXPECT_NE (typed, nullptr) << id;
        editor.release();
        return std::unique_ptr<EditorType> (typed);
    }
};
} // namespace

//==============================================================================
TEST_F (RoutingEditors, TheViewerListsCablesWithTheirConnectionsAndValueAndSignalsFromTheirNextChange)
{
    Target a, b;
    auto level = manager()->findOrAddSlot ("/level", SlotType::Cable);
    auto& cable = dynamic_cast<Manager::Cable&> (*level);
    cable.connectTarget (&a);
    cable.connectTarget (&b);
    auto idle = manager()->findOrAddSlot ("/idle", SlotType::Cable);
    auto third = manager()->findOrAddSlot ("/third", SlotType::Cable);
    cable.broadcastValue (nullptr, 0.5);
    // Lets anything still posted run out before the viewer exists, so that what it shows next
    // comes from its own construction and not from a late message.
    pumpPending();

    Viewer viewer (&controller);
    EXPECT_EQ (viewer.getName(), "Global Routing Viewer");
    ASSERT_EQ (viewer.getCableItems().size(), 3);
    EXPECT_EQ (viewer.getWidth(), 500);
    EXPECT_EQ (viewer.getCableHeader(), juce::Rectangle<int> (0, 0, 500, 24));

    // The rows follow the header of 24 in steps of 28, so they start at 24, 52 and 80. The last
    // one ends at 108, which is where the header of the signals has to start further down.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (viewer.getCableItems()[i]->getBounds(), juce::Rectangle<int> (0, 24 + 28 * i, 500, 28));

    EXPECT_EQ (viewer.getCableItems()[0]->getText(), "/level (2 connections)");
    EXPECT_EQ (viewer.getCableItems()[1]->getText(), "/idle (no connection)");
    EXPECT_EQ (Viewer::Item::describeConnections (1), "(1 connection)");

    // A row 500 wide has its bar's outline 82 wide; the fill is inside it.
    EXPECT_EQ (viewer.getCableItems()[0]->getBarArea(), juce::Rectangle<float> (381.0f, 9.0f, 82.0f, 10.0f));

    // The fill is the value's share of the width, but not less than the minimum of 12. Half of 82
    // gives 41, while 0.1 would give 8.2 and is raised to 12, as 0 is.
    for (const auto& [value, filled] : { std::pair (0.5, 41.0f), { 0.0, 12.0f }, { 1.0, 82.0f }, { 0.1, 12.0f } })
        EXPECT_FLOAT_EQ (Viewer::CableItem::getFilledWidth (82.0f, 12.0f, value), filled) << value;

    // The bar of 0.5 is filled up to the middle of its inner 76 pixels, on the dark row.
    const auto row = paintToImage (*viewer.getCableItems()[0]);
    // The inner part starts at 384, 3 pixels inside the outline at 381, and half of its 76 pixels
    // is 38. The probe at 30 therefore lies in the fill and the one at 45 beyond it, both far
    // enough from the edge to be untouched by smoothing.
    EXPECT_GT (row.getPixelAt (384 + 30, 14).getBrightness(), 0.6f);
    EXPECT_LT (row.getPixelAt (384 + 45, 14).getBrightness(), 0.3f);

    EXPECT_TRUE (viewer.getSignalItems().isEmpty()) << "the signals are told only at their next change";

    Target sender;
    auto signal = manager()->findOrAddSlot ("bus", SlotType::Signal);
    // The viewer hears of the new slot through the message loop, so the row can't be expected
    // right after the call that added it.
    ASSERT_TRUE (pumpUntil ([&] { return viewer.getSignalItems().size() == 1; }));
    EXPECT_EQ (viewer.getSignalHeader(), juce::Rectangle<int> (0, 108, 500, 24));
    EXPECT_EQ (viewer.getSignalItems()[0]->getBounds(), juce::Rectangle<int> (0, 132, 500, 28));
    EXPECT_EQ (viewer.getSignalItems()[0]->getText(), "bus (no connection)");
    savePicture (paintToImage (viewer), "GlobalRoutingViewer");

    Viewer second (&controller);
    EXPECT_EQ (second.getManager(), viewer.getManager());

    // Both targets are locals of this test, so they are taken out of the cable while they still
    // exist.
    cable.disconnectTarget (&a);
    cable.disconnectTarget (&b);
}

TEST_F (RoutingEditors, AViewerWithNothingToListPaintsNothing)
{
    Viewer viewer (&controller);
    // The reference image is cleared to transparent, so even a plain background fill by the viewer
    // would fail the comparison.
    EXPECT_TRUE (haveSamePixels (paintToImage (viewer), juce::Image (juce::Image::ARGB, 500, 300, true)));
}

TEST_F (RoutingEditors, TheDebuggerShowsTheViewerForAScriptsRoutingManager)
{
    registerNodeComponents();
    ScriptingObjects::GlobalRoutingManagerReference reference (nullptr, &controller);
    const auto shown = DebugViewerTable::getInstance().createViewer (reference, "rm", nullptr);
    auto* viewer = dynamic_cast<Viewer*> (shown.get());
    ASSERT_NE (viewer, nullptr);
    // Compares addresses, because a viewer with a manager of its own would look right and yet list
    // none of the controller's slots.
    EXPECT_EQ (viewer->getManager(), manager().get());
}

//==============================================================================
TEST_F (RoutingEditors, ASendEditorSaysWhatItIsConnectedToAndPlacesItsMeterAndText)
{
    build (makeNode ("container.chain", "net",
                     { withConnection (makeNode ("routing.global_send", "tx"), "bus"),
                       withConnection (makeNode ("routing.global_receive", "rx1"), "bus"),
                       withConnection (makeNode ("routing.global_receive", "rx2"), "bus"),
                       withConnection (makeNode ("routing.global_receive", "rx3"), "bus") }));
    network->setNumChannels (2);
    network->prepareToPlay (44100.0, 512.0);

    auto tx = makeEditor<routing::GlobalRoutingNodeBase::Editor> ("tx");
    auto rx = makeEditor<routing::GlobalRoutingNodeBase::Editor> ("rx1");
    ASSERT_NE (tx, nullptr);
    ASSERT_NE (rx, nullptr);

    EXPECT_EQ (tx->getBounds(), juce::Rectangle<int> (0, 0, 256, 130));
    EXPECT_EQ (tx->getMeter().getBounds(), juce::Rectangle<int> (8, 40, 240, 14));
    EXPECT_EQ (tx->getBodyArea(), juce::Rectangle<int> (10, 42, 236, 78));
    // The body is the editor less 10 at each side, and the status area takes 20 off its top and 10
    // off its bottom: a body from 42 to 120 leaves 62 to 110, which is 48 high.
    EXPECT_EQ (tx->getStatusArea(), juce::Rectangle<int> (10, 62, 236, 48));
    EXPECT_EQ (tx->getStatusText(), "Connected to 3 targets");
    EXPECT_EQ (rx->getStatusText(), "Connected to `tx`");
    EXPECT_TRUE (tx->getMeter().isVisible());
    EXPECT_TRUE (tx->getNewButton().isVisible());
    EXPECT_FALSE (rx->getNewButton().isVisible()) << "a receiver reads a slot that exists";
    EXPECT_EQ (tx->getSlotSelector().getText(), "bus");

    // Leaves the send with one reader, where the text changes from a count to that reader's id.
    // Nothing is pumped before the text is read, so it has to follow the property at once.
    for (auto* id : { "rx2", "rx3" })
        node (id)->setPropertyValue (PropertyIds::Connection, "");

    EXPECT_EQ (tx->getStatusText(), "Connected to `rx1`");
    savePicture (paintToImage (*tx), "GlobalSendEditor");

    // The two ends word the loss differently: the receive has no slot any more and says so, while
    // the send still has its slot but no reader, and its text is empty.
    node ("rx1")->setPropertyValue (PropertyIds::Connection, "");
    EXPECT_EQ (rx->getStatusText(), "Unconnected");
    EXPECT_EQ (tx->getStatusText(), "");

    // Neither shows a meter once the slot has no reader, nor once the node has left it.
    pumpPending();
    tx->timerCallback();
    rx->timerCallback();
    EXPECT_FALSE (tx->getMeter().isVisible());
    EXPECT_FALSE (rx->getMeter().isVisible());
}

namespace
{
/** Keeps the levels that a meter is drawn with. */
struct MeterLevels final : juce::LookAndFeel_V4, VuMeter::LookAndFeelMethods
{
    void drawMonoMeter (juce::Graphics&, VuMeter&, VuMeter::Type, float value) override { mono = value; }

    void drawStereoMeter (juce::Graphics&, VuMeter&, VuMeter::Type, float l, float r) override
    {
        left = l;
        right = r;
    }

    /** What the meter shows now. */
    MeterLevels& read (VuMeter& meter)
    {
        // Painting is what makes the meter hand its levels to the look and feel, so the image
        // itself is thrown away. The meter must be detached again before this object is destroyed,
        // because JUCE doesn't allow a look and feel to go while a component still uses it.
        meter.setLookAndFeel (this);
        paintToImage (meter);
        meter.setLookAndFeel (nullptr);
        return *this;
    }

    // No level is negative, so -1 shows that the matching draw call was never made.
    float mono = -1.0f, left = -1.0f, right = -1.0f;
};
} // namespace

TEST_F (RoutingEditors, TheMetersShowTheSlotsPeaksTimesTheGainAndTheCablesValue)
{
    build (makeNode ("container.chain", "net",
                     { withConnection (makeNode ("routing.global_send", "tx"), "bus"), withConnection (makeNode ("routing.global_receive", "rx"), "bus"),
                       withConnection (makeNode ("routing.global_cable", "c"), "/level") }));
    network->setNumChannels (2);
    network->prepareToPlay (44100.0, 512.0);

    node ("tx")->findParameterById ("Value")->setValueWithUndo (0.5);
    ASSERT_EQ (dynamic_cast<routing::GlobalSendNode&> (*node ("tx")).getGain(), 0.5f);

    // The channels get different levels, so that a meter which swaps them or shows one for both is
    // noticed.
    juce::AudioBuffer<float> block (2, 512);
    juce::FloatVectorOperations::fill (block.getWritePointer (0), 0.5f, 512);
    juce::FloatVectorOperations::fill (block.getWritePointer (1), 0.25f, 512);
    network->process (block);

    // The slot holds the block times the gain, and the meter shows that times the gain once more, on a linear scale. It
    // falls a step each tick, so enough ticks bring it down to the level from wherever it stood.
    auto tx = makeEditor<routing::GlobalRoutingNodeBase::Editor> ("tx");
    ASSERT_NE (tx, nullptr);

    for (int tick = 0; tick < 200; ++tick)
        tx->timerCallback();

    MeterLevels shown;
    shown.read (tx->getMeter());
    // With a gain of 0.5 the left level goes from 0.5 to 0.25 in the slot and to 0.125 on the
    // meter; the right goes from 0.25 to 0.125 and then 0.0625. These values are exact in binary.
    EXPECT_FLOAT_EQ (shown.left, 0.125f);
    EXPECT_FLOAT_EQ (shown.right, 0.0625f);

    // A cable's meter shows the cable's last value.
    auto cableEditor = makeEditor<routing::GlobalCableNode::Editor> ("c");
    ASSERT_NE (cableEditor, nullptr);
    dynamic_cast<routing::GlobalCableNode&> (*node ("c")).getCable()->broadcastValue (nullptr, 0.75);
    // One tick has to bring this meter to the cable's value, whereas the send's meter above was
    // given 200 ticks to fall.
    cableEditor->timerCallback();
    EXPECT_FLOAT_EQ (shown.read (cableEditor->getMeter()).mono, 0.75f);
}

TEST_F (RoutingEditors, AReceiverIsOfferedTheSlotsThatItCouldReadAndASenderAllOfThem)
{
    build (makeNode ("container.chain", "net", { makeNode ("routing.global_receive", "rx"), makeNode ("routing.global_send", "tx") }));
    // This editor is made before any slot exists, which gives the empty box here and later shows
    // that a box already open is updated.
    auto tx = makeEditor<routing::GlobalRoutingNodeBase::Editor> ("tx");
    EXPECT_EQ (tx->getSlotSelector().getTextWhenNoChoicesAvailable(), "No Slots available");
    EXPECT_EQ (tx->getSlotSelector().getNumItems(), 0);

    network->setNumChannels (2);
    network->prepareToPlay (44100.0, 512.0);
    // The receive's own specs decide which slots it is offered, so the list below means something
    // only once the node has been prepared with two channels.
    ASSERT_EQ (node ("rx")->getLastSpecs().numChannels, 2);

    // Each entry but the first differs from the receive's 44100 Hz, 512 samples and 2 channels in
    // one respect. A longer block is still offered, while a shorter block, another rate or another
    // channel count rules the slot out.
    const std::tuple<const char*, double, int, int> slots[] {
        { "fits", 44100.0, 512, 2 },   { "longer", 44100.0, 1024, 2 }, { "shorter", 44100.0, 256, 2 },
        { "faster", 48000.0, 512, 2 }, { "mono", 44100.0, 512, 1 },
    };

    // Sized once and not changed afterwards, because the signals are given the addresses of its
    // elements and growing the vector would move them.
    std::vector<Target> senders (std::size (slots));
    std::vector<Manager::SlotBase::Ptr> held;

    for (size_t i = 0; i < std::size (slots); ++i)
    {
        const auto& [id, rate, block, channels] = slots[i];
        held.push_back (manager()->findOrAddSlot (id, SlotType::Signal));
        dynamic_cast<Manager::Signal&> (*held.back()).setSource (&senders[i], specsOf (rate, block, channels));
    }

    auto rx = makeEditor<routing::GlobalRoutingNodeBase::Editor> ("rx");
    EXPECT_EQ (itemsOf (rx->getSlotSelector()).joinIntoString (" "), "fits=1 longer=2");
    EXPECT_EQ (rx->getSlotSelector().getTextWhenNothingSelected(), "No slot selected");

    // The sender's box follows the manager's list.
    ASSERT_TRUE (pumpUntil ([&] { return tx->getSlotSelector().getNumItems() == 5; }));
    EXPECT_EQ (itemsOf (tx->getSlotSelector()).joinIntoString (" "), "fits=1 longer=2 shorter=3 faster=4 mono=5");

    // Choosing an entry connects the node, through the undo manager.
    undo().beginNewTransaction();
    // The synchronous notification runs the box's handler before the call returns, so the stored
    // connection can be read on the next line. Id 2 is "longer". The new transaction opened just
    // before keeps the undo below to this one choice.
    rx->getSlotSelector().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (connectionOf ("rx"), "longer");
    undo().undo();
    pumpPending();
    EXPECT_EQ (connectionOf ("rx"), "");
    EXPECT_EQ (rx->getSlotSelector().getText(), "");

    // `slot` refers to an element of `held`, so its distance from the start is its index, and the
    // sender at that index is the one that was set as its source. The sources are released before
    // the senders are destroyed.
    for (auto& slot : held)
        dynamic_cast<Manager::Signal&> (*slot).releaseSource (&senders[(size_t) (&slot - held.data())]);
}

TEST_F (RoutingEditors, AnEmptyCableIdTakesAnItemIdButShowsNoItem)
{
    build (makeNode ("container.chain", "net", { makeNode ("routing.global_cable", "c") }));
    std::vector<Manager::SlotBase::Ptr> held;

    // The id of an entry comes from its place in the manager's list, not from the number of
    // entries shown. The empty id in the middle uses up 2, and as a JUCE box accepts no item
    // without text, "b" follows "a" with 3.
    for (auto* id : { "a", "", "b" })
        held.push_back (manager()->findOrAddSlot (id, SlotType::Cable));

    auto editor = makeEditor<routing::GlobalCableNode::Editor> ("c");
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 256, 114));
    EXPECT_EQ (itemsOf (editor->getSlotSelector()).joinIntoString (" "), "a=1 b=3");
}

TEST_F (RoutingEditors, ASlotBoxIsFilledAgainWhenItsNodeMovesToAnotherContainer)
{
    build (makeNode ("container.chain", "net", { makeNode ("routing.global_send", "tx"), makeNode ("container.chain", "inner") }));
    auto held = manager()->findOrAddSlot ("bus", SlotType::Signal);
    auto editor = makeEditor<routing::GlobalRoutingNodeBase::Editor> ("tx");
    ASSERT_EQ (itemsOf (editor->getSlotSelector()).joinIntoString (" "), "bus=1");

    // Emptied by hand, the box learns nothing from the manager; only the move can fill it.
    pumpPending();
    // The pump before this uses up any refresh that is still posted, which could otherwise fill
    // the box again and hide a missing reaction to the move. Clearing without a notification keeps
    // the box from acting as if the user had chosen something.
    editor->getSlotSelector().clear (juce::dontSendNotification);
    node ("tx")->setParent ("inner", 0);
    // A node's tree lies in the child list of its container, so the container's own tree is two
    // steps up. This confirms that the move took place before the box is expected to react to it.
    ASSERT_EQ (node ("tx")->getValueTree().getParent().getParent(), node ("inner")->getValueTree());
    EXPECT_TRUE (pumpUntil ([&] { return editor->getSlotSelector().getNumItems() == 1; }));
}

TEST_F (RoutingEditors, NewAnsweredSetsTheConnectionUndoablyAndCancelledLeavesIt)
{
    // Starts from a connection, so that undoing and cancelling can be told from clearing: both
    // have to end at "old".
    build (makeNode ("container.chain", "net", { withConnection (makeNode ("routing.global_send", "tx"), "old") }));
    showEditor();
    auto* editor = editorOf<routing::GlobalRoutingNodeBase::Editor> ("tx");
    ASSERT_NE (editor, nullptr);

    auto& prompts = controller.testPrompts;
    // Clicks the button and waits until one more prompt has been recorded than before the click,
    // then pumps so that the answer has been dealt with when it returns. The prompt takes the next
    // queued text answer; the second click finds none left, which counts as cancelled.
    const auto clickNew = [&]
    {
        const auto asked = prompts.titles.size();
        auto& button = editor->getNewButton();
        WindowMouse (button).click (button.getLocalBounds().getCentre().toFloat());
        EXPECT_TRUE (pumpUntil ([&] { return prompts.titles.size() == asked + 1; }));
        pumpPending();
    };

    undo().beginNewTransaction();
    prompts.textAnswers.add ("Fresh");
    clickNew();
    EXPECT_EQ (prompts.titles[prompts.titles.size() - 1], "Enter name for Slot");
    EXPECT_EQ (connectionOf ("tx"), "Fresh");
    EXPECT_EQ (editor->getSlotSelector().getText(), "Fresh");

    undo().undo();
    EXPECT_EQ (connectionOf ("tx"), "old");

    clickNew();
    EXPECT_EQ (connectionOf ("tx"), "old") << "a cancelled name changes nothing";
}

TEST_F (RoutingEditors, ACableNodesKnobsShowOnlyWhileItsOutputDrivesNothing)
{
    build (makeNode ("container.chain", "net",
                     { withConnection (makeNode ("routing.global_cable", "c"), "/level"), makeNode ("core.gain", "g") }));
    showEditor();
    auto* editor = editorOf<routing::GlobalCableNode::Editor> ("c");
    ASSERT_NE (editor, nullptr);
    auto* nc = vexa::findEnclosing<DefaultParameterNodeComponent> (editor);
    ASSERT_NE (nc, nullptr);
    ASSERT_FALSE (nc->getKnobs().isEmpty());

    // Reads the first knob each time it is called, so it can serve as a condition to wait for. The
    // check above that there is a knob comes first because the pointer is used unchecked.
    const auto knobsShow = [&] { return nc->getKnobs().getFirst()->isVisible(); };
    EXPECT_TRUE (pumpUntil (knobsShow));

    auto* gain = node ("g")->getParameterAt (0);
    node ("c")->addConnectionTo (juce::var(), gain);
    // Makes sure that the connection reached the tree, since hidden knobs would otherwise prove
    // nothing about the cause.
    ASSERT_EQ (node ("c")->getValueTree().getChildWithName ("ModulationTargets").getNumChildren(), 1);
    EXPECT_TRUE (pumpUntil ([&] { return ! knobsShow(); }));

    // The meter follows the cable.
    dynamic_cast<routing::GlobalCableNode&> (*node ("c")).getCable()->broadcastValue (nullptr, 0.75);
    editor->timerCallback();
    savePicture (paintToImage (*nc), "GlobalCableEditor");

    undo().undo();
    // Empties the list of targets without the undo manager, so the node surely drives nothing when
    // the knobs are awaited, whatever the undo before it covered.
    node ("c")->getValueTree().getChildWithName ("ModulationTargets").removeAllChildren (nullptr);
    EXPECT_TRUE (pumpUntil (knobsShow));
}

TEST_F (RoutingEditors, AnEditorWhoseNodeHasGoneIgnoresItsPostedRefresh)
{
    build (makeNode ("container.chain", "net", { withConnection (makeNode ("routing.global_receive", "rx"), "bus") }));
    auto editor = makeEditor<routing::GlobalRoutingNodeBase::Editor> ("rx");

    // A new slot posts a refresh; the node goes before it runs.
    Target sender;
    auto slot = manager()->findOrAddSlot ("other", SlotType::Signal);
    network = nullptr;
    pumpPending();
    // The timer is a second way into the editor besides the posted refresh, and it too has to cope
    // with a node that is gone.
    editor->timerCallback();
    EXPECT_EQ (editor->getSlotSelector().getNumItems(), 0);
    EXPECT_EQ (editor->getStatusText(), "");
}

//==============================================================================
TEST_F (RoutingEditors, ALocalSendDraggedOntoAReceiveConnectsAndARightClickDisconnects)
{
    // The send's colour is what its cable to the receive is drawn in.
    auto sendTree = makeNode ("routing.send", "tx");
    // The colour is stored as a 64-bit integer because a value with full alpha doesn't fit into a
    // positive 32-bit one.
    sendTree.setProperty ("NodeColour", (juce::int64) 0xff22dd44, nullptr);
    build (makeNode ("container.chain", "net", { sendTree, makeNode ("routing.receive", "rx"), makeNode ("routing.send", "other") }));
    showEditor();
    const auto cablePixels = [this]
    {
        const auto image = paintToImage (*getGraph());
        return countPixels (image, image.getBounds(), juce::Colour (0xff22dd44), 12);
    };
    // Counted before there is a cable, because other parts of the graph may be drawn in a similar
    // colour. The later counts are compared with this one and not with zero.
    const auto unconnected = cablePixels();
    using Editor = cable::dynamic::editor;
    auto* tx = editorOf<Editor> ("tx");
    auto* rx = editorOf<Editor> ("rx");
    auto* other = editorOf<Editor> ("other");
    ASSERT_TRUE (tx != nullptr && rx != nullptr && other != nullptr);

    EXPECT_EQ (tx->getBounds().getWidth(), 100);
    EXPECT_EQ (tx->getHeight(), 18);
    EXPECT_EQ ((double) tx->getProperties()["circleOffsetX"], 41.0);
    EXPECT_EQ ((double) rx->getProperties()["circleOffsetX"], -41.0);
    EXPECT_EQ ((double) rx->getProperties()["circleOffsetY"], -11.5);
    EXPECT_FALSE (tx->isConnected());

    WindowMouse mouse (*tx);
    const auto start = tx->getLocalBounds().getCentre().toFloat();
    mouse.down (start);

    for (int i = 1; i <= 5; ++i)
        mouse.drag (start + juce::Point<float> ((float) i * 3.0f, 0.0f));

    EXPECT_TRUE (rx->isMarkedAsTarget());
    EXPECT_FALSE (other->isMarkedAsTarget()) << "a send takes no send";
    EXPECT_FALSE (tx->isMarkedAsTarget());

    // Goes on with the drag that began on the send, now in the receive's coordinates, so it sends
    // no press of its own. The release has to come from here as well, for the drop to land on the
    // receive.
    WindowMouse target (*rx);
    const auto end = rx->getLocalBounds().getCentre().toFloat();

    for (int i = 0; i < 4; ++i)
    {
        // Moves a little each time and pumps in between, so that the drag has the chance to notice
        // the component now under the mouse before the button is released.
        target.drag (end + juce::Point<float> ((float) i, 0.0f));
        pumpPending();
    }

    target.up();
    ASSERT_TRUE (pumpUntil ([&] { return rx->isConnected(); }));
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (tx);
    // The drag may outlast the release of the button, so the state after it is read only when the
    // container reports that it has ended.
    ASSERT_TRUE (pumpUntil ([&] { return ! container->isDragAndDropActive(); }));
    pumpPending();
    // The connection is stored at the send, as the node id of the receive. That is why a right
    // click on the receive further down has to empty the send's property.
    EXPECT_EQ (connectionOf ("tx"), "rx");
    EXPECT_TRUE (tx->isConnected());
    EXPECT_FALSE (rx->isMarkedAsTarget());
    savePicture (paintToImage (*getGraph()), "LocalCableEditors");
    EXPECT_TRUE (tx->feeds (*rx));
    EXPECT_FALSE (other->feeds (*rx));
    EXPECT_GT (cablePixels(), unconnected + 30);

    // The receive's knob takes no drag of a cable's strip, and shows no refusal for it.
    juce::Array<ParameterSlider*> knobs;
    collectShowingComponents (knobs, *getGraph());
    // The graph shows knobs of several nodes, so the receive's is picked by its node. The result
    // is used directly, which relies on that knob being on screen.
    auto* feedback = *std::find_if (knobs.begin(), knobs.end(), [this] (ParameterSlider* k) { return k->getNode() == node ("rx"); });
    EXPECT_FALSE (feedback->isInterestedInDragSource ({ "cable", tx, {} }));
    EXPECT_FALSE (feedback->isDragRefused());

    WindowMouse (*rx, juce::ModifierKeys::rightButtonModifier).click (end);
    pumpPending();
    EXPECT_FALSE (rx->isConnected());
    EXPECT_EQ (connectionOf ("tx"), "");
    EXPECT_FALSE (tx->isConnected());
    EXPECT_EQ (cablePixels(), unconnected);

    // A right click that has nothing to disconnect starts a drag, as any other click does.
    WindowMouse right (*rx, juce::ModifierKeys::rightButtonModifier);
    // The drag is active right after the press, before any movement. Here it starts at the
    // receive, so the marked target is the send, and releasing over the receive itself connects
    // nothing.
    right.down (end);
    EXPECT_TRUE (container->isDragAndDropActive());
    EXPECT_TRUE (tx->isMarkedAsTarget());
    right.up();
    ASSERT_TRUE (pumpUntil ([&] { return ! container->isDragAndDropActive(); }));
    EXPECT_FALSE (tx->isMarkedAsTarget());
    EXPECT_FALSE (rx->isConnected());
}

TEST_F (RoutingEditors, ClosingTheWindowInMidDragLeavesNothingBehind)
{
    build (makeNode ("container.chain", "net", { makeNode ("routing.send", "tx"), makeNode ("routing.receive", "rx") }));
    showEditor();
    auto* tx = editorOf<cable::dynamic::editor> ("tx");
    auto* rx = editorOf<cable::dynamic::editor> ("rx");
    ASSERT_TRUE (tx != nullptr && rx != nullptr);

    WindowMouse mouse (*tx);
    const auto start = tx->getLocalBounds().getCentre().toFloat();
    mouse.down (start).drag (start + juce::Point<float> (6.0f, 0.0f));
    WindowMouse (*rx).drag (rx->getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE (juce::DragAndDropContainer::findParentDragContainerFor (tx)->isDragAndDropActive());

    // Takes the window away while the drag is still active. The editor pointers and the mouse
    // helper mustn't be used from here on, so the result is read from the node.
    host.reset();
    pumpPending();
    EXPECT_EQ (node ("tx")->getPropertyTree().getChildWithProperty ("ID", "Connection")["Value"].toString(), "");
}

TEST_F (RoutingEditors, AReceiveOfOtherSpecsIsRefusedWithTheMismatchOnDragEnter)
{
    build (makeNode ("container.chain", "net", { makeNode ("routing.send", "tx"), makeNode ("routing.receive", "rx") }));
    network->setNumChannels (2);
    network->prepareToPlay (44100.0, 512.0);
    auto tx = makeEditor<cable::dynamic::editor> ("tx");
    auto rx = makeEditor<cable::dynamic::editor> ("rx");
    // Stands in for a drag from the send, with the description and source component that a real
    // one carries, so the drop check can be called without a window or a mouse.
    const juce::DragAndDropTarget::SourceDetails fromSend ("cable", tx.get(), {});

    rx->itemDragEnter (fromSend);
    EXPECT_EQ (rx->getDropResult(), "") << "one network prepares both alike";

    // Prepares the receive alone, at 48000 Hz against the send's 44100, which a shared network
    // wouldn't do. The refusal is worked out on entering and cleared on leaving, so the enter call
    // has to be repeated after the change.
    node ("rx")->prepare (specsOf (48000.0, 512, 2));
    rx->itemDragEnter (fromSend);
    EXPECT_TRUE (rx->getDropResult().contains ("Samplerate")) << rx->getDropResult();
    rx->itemDragExit (fromSend);
    EXPECT_EQ (rx->getDropResult(), "");
}

//==============================================================================
TEST_F (RoutingEditors, TheGlobalNodesHaveBoxesOfTheirOwnSize)
{
    build (makeNode ("container.chain", "net",
                     { withConnection (makeNode ("routing.global_cable", "cable"), "/level"),
                       withConnection (makeNode ("routing.global_send", "tx"), "bus"),
                       withConnection (makeNode ("routing.global_receive", "rx"), "bus") }));
    openEditor();

    EXPECT_EQ (componentOf ("cable")->getBounds().getWidth(), 256);
    // The cable's editor is 114 high and the send's 130, so both boxes leave the same 120 for
    // everything else: 234 less 114, and 250 less 130.
    EXPECT_EQ (componentOf ("cable")->getBounds().getHeight(), 234);

    for (auto* id : { "tx", "rx" })
    {
        EXPECT_EQ (componentOf (id)->getBounds().getWidth(), 256) << id;
        EXPECT_EQ (componentOf (id)->getBounds().getHeight(), 250) << id;
    }

    savePicture (paintToImage (*componentOf ("cable")), "global_cable_node");
    savePicture (paintToImage (*componentOf ("tx")), "global_send_node");
}

//==============================================================================
TEST_F (RoutingEditors, EachRoutingNodeShowsItsEditorInItsColourBesideTheViewer)
{
    build (makeNode ("container.chain", "net",
                     { withConnection (makeNode ("routing.global_cable", "cable"), "/level"),
                       withConnection (makeNode ("routing.global_send", "tx"), "bus"),
                       withConnection (makeNode ("routing.global_receive", "rx"), "bus"), makeNode ("routing.send", "send"),
                       makeNode ("routing.receive", "receive") }));
    network->setNumChannels (2);
    network->prepareToPlay (44100.0, 512.0);
    for (auto* id : { "send", "receive" })
        node (id)->getValueTree().setProperty (PropertyIds::NodeColour, (juce::int64) 0xff7799cc, nullptr);
    openEditor();

    /** Dark, as the debugger's popup is. */
    struct Both : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff202020)); }
    };

    Viewer viewer (&controller);
    Both both;
    both.addAndMakeVisible (*window);
    both.addAndMakeVisible (viewer);
    window->setBounds (0, 0, 700, 1000);
    viewer.setBounds (700, 0, 500, 300);
    both.setSize (1200, 1000);
    showInWindow (both);
    pumpPending();

    // Waits until the editor has taken the colour of its node's header. `isColourSpecified` is
    // asked first because `findColour` falls back to the look and feel when the component has no
    // colour of its own, and that could match by chance. The assertion leaves only this lambda, so
    // a missing editor ends its own check and the others still run.
    const auto takesItsNodesColour = [&] (const juce::String& id, juce::Component* editor)
    {
        ASSERT_NE (editor, nullptr) << id;
        const auto colour = componentOf (id)->getHeader().getColour();
        EXPECT_TRUE (pumpUntil ([&] { return editor->isColourSpecified (0xff123532) && editor->findColour (0xff123532) == colour; }))
            << id << " " << editor->findColour (0xff123532).toString() << " " << colour.toString();
    };

    takesItsNodesColour ("cable", editorOf<routing::GlobalCableNode::Editor> ("cable"));

    for (auto* id : { "tx", "rx" })
        takesItsNodesColour (id, editorOf<routing::GlobalRoutingNodeBase::Editor> (id));

    for (auto* id : { "send", "receive" })
        takesItsNodesColour (id, editorOf<cable::dynamic::editor> (id));

    // The signal slot came last, so the viewer lists it at once; the cables only at their next change.
    EXPECT_EQ (viewer.getSignalItems().size(), 1);
    savePicture (paintToImage (both), "RoutingEditors");
    // The window belongs to the fixture but is a child of the local `both`, so it is dropped here,
    // while its parent still exists.
    window.reset();
}
} // namespace vexa::test
