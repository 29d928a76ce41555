/*
 * Pins down the editor's geometry and drawing in numbers: node boxes, knob grids, cable anchors,
 * drop markers, help boxes, icons and cables. Pure calculations are called directly, often on a
 * NodeLayout without a canvas, while the rest builds a network, opens the editor and reads
 * positions from its components or pixels from a painted image. Comments, colours and errors reach
 * the components through the message thread, so a change to a value tree is followed by pumping
 * until its effect shows. Where drawing has no other result to ask for, the tests count pixels
 * near a colour, with thresholds that keep it apart from the background.
 */
#include "nodes/editor/ContainerComponent.h"
#include "nodes/editor/DefaultParameterNodeComponent.h"
#include "nodes/editor/EditorFixture.h"
#include "nodes/editor/HelpManager.h"
#include "nodes/editor/ModulationSourceBaseComponent.h"
#include "nodes/editor/NodeLayout.h"
#include "nodes/editor/ParameterKnobLookAndFeel.h"
#include "nodes/editor/ParameterSlider.h"
#include "support/Painting.h"
#include "ui/widgets/ComponentTree.h"

namespace vexa::test
{
using namespace nodalis;

using Geometry = EditorFixture;

namespace
{
// Appends parameters P0, P1 and so on, each ranging from 0 to 1. A ValueTree refers to shared
// data, so the caller's node itself is changed; it is returned only so that calls can be nested. A
// count of 0 still adds an empty list.
juce::ValueTree withParameters (juce::ValueTree node, int count)
{
    juce::ValueTree parameters ("Parameters");

    for (int i = 0; i < count; ++i)
        parameters.addChild (juce::ValueTree ("Parameter", { { "ID", "P" + juce::String (i) }, { "MinValue", 0.0 }, { "MaxValue", 1.0 } }),
                             -1, nullptr);

    node.addChild (parameters, -1, nullptr);
    return node;
}
} // namespace

TEST_F (Geometry, CableAnchorsSitAtTheBottomCentreOrSixtySixPixelsDown)
{
    build (makeNode ("container.chain", "net"));
    auto& graph = openEditor();

    juce::Component c;
    c.setBounds (0, 0, 128, 48);
    graph.addAndMakeVisible (c);
    // The dot areas come back in canvas coordinates, so the expected ones are moved by where the
    // component's corner lies in the canvas.
    const auto origin = graph.getLocalPoint (&c, juce::Point<int>());

    // The dot is 6 wide and centred: 128 / 2 - 3 = 61. Its top is the component's bottom edge, 48,
    // or with the flag set a fixed 66, whatever the height.
    EXPECT_EQ (DspNetworkGraph::getCableDotArea (&c, false), juce::Rectangle<int> (61, 48, 6, 6) + origin);
    EXPECT_EQ (DspNetworkGraph::getCableDotArea (&c, true), juce::Rectangle<int> (61, 66, 6, 6) + origin);

    // A component can move its dot through this property; the offset is added to the centred
    // position, here 61 - 114 = -53.
    c.getProperties().set ("circleOffsetX", -114.0);
    EXPECT_EQ (DspNetworkGraph::getCableDotArea (&c, false).getX(), 61 - 114 + origin.x);

    juce::Component outside;
    outside.setSize (128, 48);
    // A component that is not inside a canvas has no coordinates there and gets an empty area.
    EXPECT_TRUE (DspNetworkGraph::getCableDotArea (&outside, true).isEmpty());
    graph.removeChildComponent (&c);
}

// At a width of 256 the centred dot would start at x 125. The offset of -114 brings it to 11, so
// its middle lands at 14, half the strip's height of 28 from the left edge.
TEST (ModulationStrip, PlacesItsCableAnchorBesideItsDragIcon)
{
    ModulationSourceBaseComponent strip (nullptr);
    strip.setSize (256, 28);

    EXPECT_EQ ((double) strip.getProperties()["circleOffsetX"], -114.0);
    EXPECT_EQ ((double) strip.getProperties()["circleOffsetY"], -17.0);
    EXPECT_EQ ((bool) strip.createDragDescription()["Automated"], true);

    // The text needs room: it shows at 256 and not at 100.
    const auto wide = paintToImage (strip);
    strip.setSize (100, 28);
    const auto narrow = paintToImage (strip);
    // Leaves out 30 pixels at each end and 6 at the top and bottom, so that only the text between
    // them is counted.
    const auto textArea = [] (const juce::Image& image) { return image.getBounds().reduced (30, 6); };
    EXPECT_GT (countPixels (wide, textArea (wide), juce::Colour (0xff717171), 40),
               countPixels (narrow, textArea (narrow), juce::Colour (0xff717171), 40));
}

TEST (ModulationStrip, SizesItsDragImageByTheMainDisplayElseTheFirst)
{
    // The desktop hands out its displays as const, so the cast is what lets the test set scales.
    // The list is shared by the whole process, which is why it has to be restored.
    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    ASSERT_FALSE (displays.displays.isEmpty());
    const auto original = displays.displays;
    // Restores the list on each way out of the test, also when an assertion ends it early.
    const auto restore = juce::ScopeGuard ([&] { displays.displays = original; });

    for (auto& display : displays.displays)
        display.scale = 2.0;

    // The image is 28 pixels square times the display's scale: 28 * 2 = 56.
    EXPECT_EQ (ModulationSourceBaseComponent::createDragImage (true).getBounds(), juce::Rectangle<int> (56, 56));

    for (auto& display : displays.displays)
        display.isMain = false;

    // No display is the main one now, so the first decides: 28 * 1.5 = 42. Any others keep a scale
    // of 2 and would give 56.
    displays.displays.getReference (0).scale = 1.5;
    EXPECT_EQ (ModulationSourceBaseComponent::createDragImage (false).getBounds(), juce::Rectangle<int> (42, 42));
}

// The number of columns does not simply grow with the parameters. Up to three stand in one row, 6
// make two rows of 3, 7 and 8 take 4 columns, 10 and 11 take 5. Then 12 goes back to 4 columns in
// three rows, and 14 to 2 columns in seven.
TEST_F (Geometry, KnobsStandInColumnsByTheirNumber)
{
    for (const auto& [parameters, columns] : std::initializer_list<std::pair<int, int>> {
             { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 6, 3 }, { 7, 4 }, { 8, 4 }, { 10, 5 }, { 11, 5 }, { 12, 4 }, { 14, 2 } })
        EXPECT_EQ (NodeLayout::getNumColumns (parameters), columns) << parameters;

    build (makeNode ("container.chain", "net", { withParameters (makeNode ("container.chain", "seven"), 7) }));
    NodeLayout layout;
    auto& seven = *node ("seven");
    // The rectangle below depends on the node having exactly these seven; with a parameter more or
    // less the case would prove nothing.
    ASSERT_EQ (seven.getNumParameters(), 7);

    // Four columns of two rows: 400 wide, 24 + 2 * 66 high, with 10 all round.
    EXPECT_EQ (layout.createRectangleForParameterSliders (seven, NodeLayout::getNumColumns (7)), juce::Rectangle<int> (-10, -10, 420, 176));

    // Folding overrides the size passed in, 420 by 176, with 128 by 24, while the position stays
    // at 5, 5.
    seven.getValueTree().setProperty ("Folded", true, nullptr);
    EXPECT_EQ (layout.getBoundsToDisplay (seven, { 5, 5, 420, 176 }), juce::Rectangle<int> (5, 5, 128, 24));
}

TEST_F (Geometry, ANodeThatIsNoWrapperAndNamesNoBoxGetsTheSmallestBox)
{
    // Implements just what a node must have to be created. It offers the layout neither a wrapper
    // nor a box, so the layout's fallback is what gets measured.
    struct Plain final : NodeBase
    {
        using NodeBase::NodeBase;
        void process (const ProcessDataDyn&) noexcept override {}
        void processFrame (Frame) noexcept override {}
        void reset() noexcept override {}
    };

    build (makeNode ("container.chain", "net", { makeNode ("core.gain", "gain"), makeNode ("analyse.specs", "specs") }));
    NodeLayout layout;
    // Created directly instead of through the network's factory, so this pointer is what keeps the
    // node alive.
    NodeBase::Ptr plain (new Plain (network.get(), makeNode ("test.plain", "plain")));

    // The fallback is 128 by 48 with 10 taken off on each side, which leaves 108 by 28 at 10, 10.
    // A position is added to that: 40, 50 becomes 50, 60.
    EXPECT_EQ (layout.getPositionInCanvas (*plain, {}), juce::Rectangle<int> (10, 10, 108, 28));
    EXPECT_EQ (layout.getBoundsAt (*plain, { 40, 50 }), juce::Rectangle<int> (50, 60, 108, 28));
    // A node that names its box gets it at the given point, without the inset of 10.
    EXPECT_EQ (layout.getPositionInCanvas (*node ("specs"), { 40, 50 }), juce::Rectangle<int> (40, 50, 256, 150));

    // A wrapper's knobs decide its box.
    EXPECT_EQ (layout.getPositionInCanvas (*node ("gain"), { 40, 50 }).getPosition(), juce::Point<int> (40, 50));
    EXPECT_NE (layout.getPositionInCanvas (*node ("gain"), {}).getWidth(), 108);
}

// The square is centred across, (100 - 48) / 2 = 26, and does not shrink with the height: in a
// component 30 high it starts at -6 and so reaches beyond the edges. Vertically it is not centred;
// for a height of 66 that would be 9, not 3.
TEST (KnobLook, DrawsAFixedSquareOfFortyEightPixels)
{
    EXPECT_EQ (ParameterKnobLookAndFeel::getKnobArea (100, 30), juce::Rectangle<int> (26, -6, 48, 48));
    EXPECT_EQ (ParameterKnobLookAndFeel::getKnobArea (100, 66), juce::Rectangle<int> (26, 3, 48, 48));
}

TEST_F (Geometry, AKnobShowsTwoDecimalsOverASpanOfFourAndOneBeyond)
{
    // No parameters are listed here, yet a slider for index 0 works: a branch brings a parameter
    // of its own, the index of its current child.
    build (withParameters (makeNode ("container.branch", "net"), 0));
    auto& root = *network->getRootNode();
    ParameterSlider knob (&root, 0);

    // 1.25 is exact in binary and so a true tie when cut to one decimal; it comes out as 1.2, not
    // 1.3. The limit belongs to the finer side: a span of exactly 4 still shows two decimals.
    for (const auto& [max, text] : std::initializer_list<std::pair<double, const char*>> { { 4.0, "1.25" }, { 5.0, "1.2" } })
    {
        knob.setRange (0.0, max);
        EXPECT_EQ (knob.getTextFromValue (1.25), juce::String (text));
    }
}

TEST_F (Geometry, ParameterNodesCentreTheirKnobsAndStaggerAnUnevenSecondRow)
{
    build (makeNode ("container.chain", "net", { makeNode ("core.gain", "gain1") }));
    auto& graph = openEditor();
    DefaultParameterNodeComponent component (graph, node ("gain1"));
    ASSERT_EQ (component.getKnobs().size(), 3);

    // A content area 250 wide: two knobs, then the third shifted by half a knob.
    component.setSize (270, 24 + 20 + 66 * 2 + 60);
    // Knobs are 100 wide. Two of them leave 250 - 200 = 50, half of it on each side, and the
    // content starts at 10: the first stands at 10 + 25 = 35. The third moves in by 50, to 85, one
    // row of 66 further down.
    const auto& knobs = component.getKnobs();
    EXPECT_EQ (knobs[0]->getX(), 35);
    EXPECT_EQ (knobs[1]->getX(), 135);
    EXPECT_EQ (knobs[2]->getX(), 85);
    EXPECT_EQ (knobs[2]->getY(), knobs[0]->getY() + 66);

    // 100 to 149 pixels left for the knobs make two rows of half of them, however wide the node.
    for (const auto& [knobHeight, xs, secondRow] : std::initializer_list<std::tuple<int, std::array<int, 3>, bool>> {
             { 100, { 160, 260, 210 }, true }, { 149, { 160, 260, 210 }, true }, { 150, { 110, 210, 310 }, false } })
    {
        // A width of 520 leaves 500 for the content. Two columns start at 10 + (500 - 200) / 2 =
        // 160, with the third knob at 160 + 50 = 210; three columns start at 10 + (500 - 300) / 2
        // = 110. The height around the limits 100, 149 and 150 picks between them.
        component.setSize (520, 20 + 24 + knobHeight);

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (knobs[i]->getX(), xs[(size_t) i]) << knobHeight << " " << i;

        EXPECT_EQ (knobs[2]->getY(), knobs[0]->getY() + (secondRow ? 66 : 0)) << knobHeight;
        EXPECT_EQ (knobs[1]->getY(), knobs[0]->getY()) << knobHeight;
    }
}

TEST_F (Geometry, SerialContainersFindTheIndexAndMarkerOfAPoint)
{
    build (makeNode ("container.chain", "net", { makeNode ("core.gain", "a"), makeNode ("core.gain", "b") }));
    auto& graph = openEditor();
    auto& root = dynamic_cast<ContainerComponent&> (*graph.getRootComponent());
    auto& children = root.getChildComponents();
    ASSERT_EQ (children.size(), 2);

    // A point on a child still inserts before it. From the child's bottom edge on, the index moves
    // to the next one, and below the last child it equals the number of children.
    EXPECT_EQ (root.getDropIndex ({ 10, children[0]->getY() + 1 }), 0);
    EXPECT_EQ (root.getDropIndex ({ 10, children[0]->getBottom() }), 1);
    EXPECT_EQ (root.getDropIndex ({ 10, root.getHeight() }), 2);
    // Children of a chain are 10 pixels apart. A marker 5 high that starts 7 above the child lies
    // inside this gap, 3 below the child before it and 2 above this one. Behind the last child
    // there is no such gap, so the marker is placed from the container's bottom edge.
    EXPECT_EQ (root.getInsertMarker (1), juce::Rectangle<int> (10, children[1]->getY() - 7, root.getWidth() - 20, 5));
    EXPECT_EQ (root.getInsertMarker (2), juce::Rectangle<int> (10, root.getHeight() - 31, root.getWidth() - 20, 5));

    // (0, 0) hides the marker instead of pointing at index 0.
    root.showDropMarker ({ 10, 30 });
    EXPECT_EQ (root.getCurrentDropIndex(), 0);
    root.showDropMarker ({});
    EXPECT_EQ (root.getCurrentDropIndex(), -1);
}

// The icons come from the type's path alone, so they are checked without an editor. The colours
// need one: they depend on the node's errors, its type and, for the root, the holder.
TEST_F (Geometry, HeadersShowTheirNodesColourGreyOrRedAndTheirTypesPowerIcons)
{
    using Header = NodeComponent::Header;
    EXPECT_EQ (Header::getPowerButtonIcons ("container.oversample4x"),
               std::make_pair (juce::String ("chain"), juce::String ("oversample4x")));
    // Being a container is not enough for an icon of its own: soft_bypass gets the plain pair,
    // just as core.gain does.
    EXPECT_EQ (Header::getPowerButtonIcons ("container.soft_bypass"), std::make_pair (juce::String ("on"), juce::String ("on")));
    EXPECT_EQ (Header::getPowerButtonIcons ("core.gain"), std::make_pair (juce::String ("on"), juce::String ("on")));
    EXPECT_EQ (Header::getPowerButtonIcons ("container.split"), std::make_pair (juce::String ("on"), juce::String ("split")));

    build (makeNode ("container.chain", "net",
                     { makeNode ("core.gain", "plain"), makeNode ("core.gain", "broken"), makeNode ("container.modchain", "mod") }));
    network->getErrorList().recordError (*node ("broken"), { Error::ErrorCode::InitialisationError }, "broken");
    showEditor();

    EXPECT_EQ (componentOf ("plain")->getHeaderColour(), juce::Colour (0xff555555));
    EXPECT_EQ (componentOf ("broken")->getHeaderColour(), juce::Colour (0xffff0000));
    EXPECT_EQ (componentOf ("mod")->getHeaderColour(), juce::Colour (0xffbe952c));
    // The root shows the colour of the network's holder, not the grey of an ordinary node.
    EXPECT_EQ (componentOf ("net")->getHeaderColour(), holder.getColour());
    const auto& documented = dynamic_cast<const vexa::ComponentWithDocumentation&> (*componentOf ("plain"));
    // The link is made from the node's path, with the dot turned into a slash: core.gain ends in
    // core/gain/.
    EXPECT_EQ (documented.getDocumentationLink().getLinkText(), juce::String ("nodalis/list/core/gain/"));
}

// Names are compared in lower case and without brackets, and block sizes are dropped:
// "Oversample(4x)" finds oversample4x, and "fix32_block" finds fix. An unknown name gives an empty
// path, which is how a caller can tell.
TEST (NodeIcons, MatchNamesInAnyCaseAndByTheirFamily)
{
    NodeComponentFactory factory;

    EXPECT_FALSE (factory.createPath ("FREEZE").isEmpty());
    EXPECT_EQ (factory.createPath ("Freeze").toString(), factory.createPath ("freeze").toString());
    EXPECT_EQ (factory.createPath ("branch").toString(), factory.createPath ("on").toString());
    EXPECT_EQ (factory.createPath ("Oversample(4x)").toString(), factory.createPath ("oversample4x").toString());
    EXPECT_EQ (factory.createPath ("fix32_block").toString(), factory.createPath ("fix").toString());
    EXPECT_FALSE (factory.createPath ("frame2_block").isEmpty());
    EXPECT_TRUE (factory.createPath ("nothing-of-this-name").isEmpty());

    NodeComponent::EmbeddedNetworkBar::Factory bar;
    EXPECT_FALSE (bar.createPath ("goto").isEmpty());
    // The bar's factory, unlike the other one, tells upper from lower case.
    EXPECT_TRUE (bar.createPath ("Goto").isEmpty());
}

TEST (NodeIcons, EveryNameHasAnOutlineOfItsOwnButBranchWhichSharesThePowerButtons)
{
    NodeComponentFactory factory;
    const juce::StringArray names { "on",           "fold",      "delete",  "move",     "goto",      "parameter",    "split",
                                    "freeze",       "chain",     "multi",   "modchain", "midichain", "oversample2x", "oversample4x",
                                    "oversample8x", "clipboard", "newnode", "oldnode",  "clone",     "fix",          "frame" };
    juce::StringArray outlines;
    // A grid of seven columns and three rows, one cell of 40 pixels for each of the 21 names. Icon
    // 8, for example, goes to column 1, row 1, at 40, 40.
    juce::Image sheet (juce::Image::ARGB, 40 * 7, 40 * 3, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff262626));
    g.setColour (juce::Colours::white);

    for (int i = 0; i < names.size(); ++i)
    {
        const auto path = factory.createPath (names[i]);
        const juce::Rectangle<int> cell ((i % 7) * 40, (i / 7) * 40, 40, 40);
        vexa::fillPathWithin (g, path, cell.toFloat().reduced (6.0f));
        // More than 20 white pixels show that the outline fills an area, which a path that is
        // merely not empty might not.
        EXPECT_GT (countPixels (sheet, cell, juce::Colours::white, 64), 20) << names[i];
        // Compared with the outlines before it, so each pair of names is covered once. branch is
        // left out of the names, as it shares the outline of "on".
        EXPECT_FALSE (outlines.contains (path.toString())) << names[i];
        outlines.add (path.toString());
    }

    savePicture (sheet, "node_icons");
    // The ids include branch in spite of its shared outline, but not fix and frame, which are
    // matched as families of names.
    EXPECT_EQ (factory.getIds(),
               juce::StringArray ({ "on",           "fold",         "delete",    "move",    "goto",     "parameter", "split",
                                    "freeze",       "chain",        "branch",    "multi",   "modchain", "midichain", "oversample2x",
                                    "oversample4x", "oversample8x", "clipboard", "newnode", "oldnode",  "clone" }));
    EXPECT_EQ (factory.getId(), "Nodalis");

    // A name of both families gets both outlines.
    juce::Path both (factory.createPath ("fix"));
    // addPath() appends, so the order counts: the text is equal only if the factory also adds fix
    // before frame.
    both.addPath (factory.createPath ("frame"));
    EXPECT_EQ (factory.createPath ("fix_frame").toString(), both.toString());

    juce::StringArray listed;

    // The descriptions are a shorter list in an order of their own: freeze, branch and clone are
    // missing, and clipboard comes last. Joining them checks order and content at once.
    for (const auto& entry : factory.getDescriptions())
        listed.add (entry.id + "=" + entry.text);

    EXPECT_EQ (listed.joinIntoString (","), "on=on,fold=fold,delete=delete,move=move,goto=goto,parameter=parameter,split=split,chain=chain,"
                                            "multi=multi,modchain=modchain,midichain=midichain,oversample2x=oversample2x,"
                                            "oversample4x=oversample4x,oversample8x=oversample8x,newnode=newnode,oldnode=oldnode,"
                                            "clipboard=clipboard");

    // The bar's freeze is the header's, its goto an outline of its own.
    NodeComponent::EmbeddedNetworkBar::Factory bar;
    EXPECT_EQ (bar.createPath ("freeze").toString(), factory.createPath ("freeze").toString());
    EXPECT_NE (bar.createPath ("goto").toString(), factory.createPath ("goto").toString());
    EXPECT_FALSE (bar.createPath ("warning").isEmpty());
    EXPECT_EQ (bar.getId(), "");
}

TEST_F (Geometry, TreeOrderPutsTheLaterNodeFirst)
{
    build (makeNode ("container.chain", "net",
                     { makeNode ("core.gain", "a"), makeNode ("container.chain", "c", { makeNode ("core.gain", "b") }) }));

    // The nodes go in as they stand in the tree, a before b, so the sort has to swap them. b also
    // lies one level deeper, inside c, which shows that the position in the whole tree counts and
    // not the index within a parent.
    juce::Array<NodeBase::WeakPtr> list { node ("a"), node ("b") };
    NodeTreeOrder order;
    list.sort (order);
    EXPECT_EQ (list[0].get(), node ("b"));
    EXPECT_EQ (NodeTreeOrder::getTreeIndex (network->getValueTree()), 1);
    EXPECT_EQ (NodeTreeOrder::compareElements (node ("a"), node ("a")), 0);

    // Each tree before its children, and a second child after every descendant of the first.
    juce::ValueTree root ("root"), first ("first"), inner ("inner"), second ("second");
    first.appendChild (inner, nullptr);
    root.appendChild (first, nullptr);
    root.appendChild (second, nullptr);

    // The index starts at 1 and goes depth first, so second gets 4, not 3: inner, a grandchild, is
    // counted before it.
    const std::pair<juce::ValueTree, int> cases[] { { root, 1 }, { first, 2 }, { inner, 3 }, { second, 4 } };

    for (const auto& [tree, index] : cases)
        EXPECT_EQ (NodeTreeOrder::getTreeIndex (tree), index) << tree.getType().toString();
}

TEST_F (Geometry, TheHelpBoxFollowsTheCommentAndTheColour)
{
    auto commented = makeNode ("core.gain", "commented");
    // Sixty capital letters are far too wide for one line, so the box takes its full width of 330
    // instead of following the text.
    commented.setProperty ("Comment", juce::String::repeatedString ("W", 60), nullptr);
    // A colour with an alpha of zero counts as none, so the manager answers with its default
    // colour below.
    commented.setProperty ("NodeColour", (juce::int64) 0x00ff0000, nullptr);
    build (makeNode ("container.chain", "net", { commented, makeNode ("core.gain", "plain") }));

    HelpManager none (node ("plain")->getValueTree(), nullptr);
    HelpManager help (node ("commented")->getValueTree(), nullptr);
    // The comment is read later on the message thread; without this wait the box would still have
    // no width.
    ASSERT_TRUE (pumpUntil ([&] { return help.hasRenderer(); }));

    EXPECT_EQ (none.getHelpSize(), juce::Rectangle<float> (0.0f, 0.0f, 0.0f, 20.0f));
    EXPECT_EQ (help.getHelpSize().getWidth(), 330.0f);
    EXPECT_EQ (help.getColour(), juce::Colour (HelpManager::defaultColour));

    // The property may hold a colour in several forms, and the next lines try them in turn:
    // hexadecimal text, decimal text and a floating point number.
    node ("commented")->getValueTree().setProperty ("NodeColour", "0x80112233", nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return help.getColour() == juce::Colour (0x80112233); }));
    // 4278190335 is 0xff0000ff in decimal. It is beyond a signed 32-bit integer, so the text has
    // to be read with a wider type.
    node ("commented")->getValueTree().setProperty ("NodeColour", "4278190335", nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return help.getColour() == juce::Colour (0xff0000ff); }));
    // 4278255360 is 0xff00ff00, and a double holds it exactly.
    node ("commented")->getValueTree().setProperty ("NodeColour", 4278255360.0, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return help.getColour() == juce::Colour (0xff00ff00); }));
}

TEST_F (Geometry, AHelpListenerHearsTheSizeAtOnceAndThenOnEachCommentChange)
{
    build (makeNode ("container.chain", "net", { makeNode ("core.gain", "plain") }));
    HelpManager help (node ("plain")->getValueTree(), nullptr);
    pumpPending();

    struct Recorder final : HelpManager::Listener
    {
        void helpChanged (float w, float h) override { sizes.add ({ w, h }); }
        void repaintHelp() override { ++repaints; }

        juce::Array<juce::Point<float>> sizes;
        int repaints = 0;
    } recorder;

    // Adding the same listener again calls it at once a second time but does not register it
    // twice: the comment change below takes the count from 2 to 3, not to 4.
    help.addHelpListener (&recorder);
    help.addHelpListener (&recorder);
    ASSERT_EQ (recorder.sizes.size(), 2);
    // Without a comment the listener hears a width of 30, while getHelpSize() in the test above
    // gives 0 for the same case.
    EXPECT_EQ (recorder.sizes[0], juce::Point<float> (30.0f, 20.0f));

    node ("plain")->getValueTree().setProperty ("Comment", "Hi", nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return recorder.sizes.size() == 3; }));
    // The width of a short text is measured in the help's font, with 10 added for the text and
    // another 30 for the listener.
    const auto width = juce::Font (14.0f).getStringWidthFloat ("Hi") + 10.0f;
    EXPECT_FLOAT_EQ (recorder.sizes[2].x, width + 30.0f);
    EXPECT_GT (recorder.sizes[2].y, 0.0f);
    // The two heights differ by 20: the listener gets the text's height, getHelpSize() adds the
    // margins.
    EXPECT_FLOAT_EQ (help.getHelpSize().getHeight(), recorder.sizes[2].y + 20.0f);

    // A new colour asks for a repaint only. The sizes stay at three entries, which the last line
    // of the test confirms.
    node ("plain")->getValueTree().setProperty ("NodeColour", (juce::int64) 0xff112233, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return recorder.repaints == 1; }));

    // A box narrower than its stripe draws nothing.
    juce::Image image (juce::Image::ARGB, 8, 40, true);
    juce::Graphics g (image);
    // The image starts fully transparent, so a single drawn pixel would leave an alpha above zero.
    help.render (g, { 0.0f, 0.0f, 8.0f, 40.0f });

    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);

    // Taken off before the comment is emptied: the manager drops its renderer, but the recorder
    // hears nothing of it.
    help.removeHelpListener (&recorder);
    node ("plain")->getValueTree().setProperty ("Comment", "", nullptr);
    pumpPending();
    EXPECT_FALSE (help.hasRenderer());
    EXPECT_EQ (recorder.sizes.size(), 3);
}

TEST_F (Geometry, AHelpBoxIsDrawnBesideItsStripeWithItsTextInsideTheMargins)
{
    auto commented = makeNode ("core.gain", "commented");
    commented.setProperty ("Comment", "Wide words in the help box", nullptr);
    build (makeNode ("container.chain", "net", { commented }));
    HelpManager help (node ("commented")->getValueTree(), nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return help.hasRenderer(); }));

    juce::Image image (juce::Image::ARGB, 300, 100, true);
    {
        // The context ends with this block, before the pixels are read, so that nothing it may
        // hold back is missing from the image.
        juce::Graphics g (image);
        help.render (g, { 0.0f, 0.0f, 300.0f, 100.0f });
    }

    // The highest alpha in an area; right and bottom edges are exclusive, so neighbouring areas do
    // not share pixels, and an empty area gives 0.
    const auto maxAlpha = [&image] (juce::Rectangle<int> area)
    {
        int most = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                most = std::max (most, (int) image.getPixelAt (x, y).getAlpha());

        return most;
    };

    // The stripe stays clear; the box is a faint shade, and only the text area inside its margins holds more.
    EXPECT_EQ (maxAlpha ({ 0, 0, 10, 100 }), 0);
    // 0x1a is 26 of 255, about a tenth. The box starts at x 10 and its margin is another 10, so
    // both points lie where no text can reach them: one at the left, one at the top.
    EXPECT_NEAR (image.getPixelAt (15, 50).getAlpha(), 0x1a, 1);
    EXPECT_NEAR (image.getPixelAt (150, 5).getAlpha(), 0x1a, 1);
    EXPECT_LE (maxAlpha ({ 10, 0, 10, 100 }), 0x1b);
    EXPECT_LE (maxAlpha ({ 10, 0, 290, 10 }), 0x1b);
    EXPECT_LE (maxAlpha ({ 290, 0, 10, 100 }), 0x1b);
    // Text area: x from 20 to 290, y from 10 to 90. Well above the shade of the box, so there is
    // text in it.
    EXPECT_GT (maxAlpha ({ 20, 10, 270, 80 }), 0x40);
}

// Two opposite steps are checked: getBoundsToDisplay() adds the help to a node's box, and
// getBoundsWithoutHelp() takes it away again. The width is a sum, 120 plus the help's, while the
// height is the larger of the two.
TEST_F (Geometry, ANodeWithHelpIsDisplayedWiderAndAtLeastAsHighAsItsHelp)
{
    auto commented = makeNode ("core.gain", "commented");
    commented.setProperty ("Comment", "Some help", nullptr);
    build (makeNode ("container.chain", "net", { commented, makeNode ("core.gain", "plain") }));

    NodeLayout layout;
    // The local hides the fixture's method of the same name, so the method has to be called
    // through this.
    auto& node = *this->node ("commented");
    auto& help = layout.getHelpManager (node);
    ASSERT_TRUE (pumpUntil ([&] { return help.hasRenderer(); }));

    const auto size = help.getHelpSize();
    // Makes sure that the help is higher than the box of 30, or the height check below could pass
    // without the help having any effect.
    ASSERT_GT (size.getHeight(), 30.0f);
    const juce::Rectangle<int> box { 5, 5, 120, 30 };
    const auto shown = layout.getBoundsToDisplay (node, box);
    EXPECT_EQ (shown.getPosition(), box.getPosition());
    EXPECT_EQ (shown.getWidth(), 120 + (int) size.getWidth());
    EXPECT_EQ (shown.getHeight(), (int) size.getHeight());
    // The other side of the maximum: a box of 400 is higher than the help and keeps its height.
    EXPECT_EQ (layout.getBoundsToDisplay (node, box.withHeight (400)).getHeight(), 400);
    EXPECT_EQ (layout.getBoundsWithoutHelp (node, shown), shown.withWidth (120));
    // A box of 50 is narrower than the help alone, so the difference is held at 0 instead of going
    // negative.
    EXPECT_EQ (layout.getBoundsWithoutHelp (node, box.withWidth (50)).getWidth(), 0);

    node.getValueTree().setProperty ("Folded", true, nullptr);
    // For a folded node only the header is left: the width still loses the help, and the height
    // becomes 24.
    EXPECT_EQ (layout.getBoundsWithoutHelp (node, shown), shown.withWidth (120).withHeight (24));

    // Without help a node keeps its box.
    auto& plain = *this->node ("plain");
    pumpPending();
    EXPECT_EQ (layout.getBoundsToDisplay (plain, box), box);
    EXPECT_EQ (layout.getBoundsWithoutHelp (plain, box), box);
}

TEST_F (Geometry, TheBarHoldsTwentyFourItemsStartingWithDebugAndZoom)
{
    build (makeNode ("container.chain", "net"));
    openEditor();
    auto& items = window->getActionButtons();

    // One item less than for a network with a compiled counterpart, which puts export at index 1
    // and moves zoom along.
    ASSERT_EQ (items.size(), 24);
    EXPECT_EQ (items[0]->getName(), "debug");
    EXPECT_EQ (items[1]->getName(), "zoom");
    EXPECT_EQ (items.getLast()->getName(), "properties");

    // An id that no row knows is a blank that does nothing.
    window->createActionButton ("unknown");
    auto* blank = dynamic_cast<DspNetworkGraph::ActionButton*> (window->getActionButtons().getLast());
    ASSERT_NE (blank, nullptr);
    EXPECT_EQ (blank->getWidth(), 24);
    // An empty function object: whoever runs a button's action has to test it first.
    EXPECT_FALSE (blank->action);
    EXPECT_EQ (blank->getTooltip(), "");
}

// Smoke test over all registered types: each must get a component that can be laid out and
// painted. The path is printed on failure, as one loop covers them all.
TEST_F (Geometry, EveryRegisteredNodeTypeBuildsAndPaintsItsComponent)
{
    build (makeNode ("container.chain", "net"));
    auto& graph = openEditor();
    auto count = 0;

    for (const auto& path : network->getListOfAllAvailableModuleIds())
    {
        // Holds the node for this turn of the loop. The component is declared later and so is
        // destroyed first, while its node still exists.
        const auto created = network->create (path, {});
        auto* n = dynamic_cast<NodeBase*> (created.getObject());

        // Not every id has to give a node; those that don't are passed over and not counted.
        if (n == nullptr)
            continue;

        auto component = NodeComponentTable::createComponent (graph, *n);
        ASSERT_NE (component, nullptr) << path;
        component->setBounds (graph.getLayout().getBoundsAt (*n, {}));
        paintToImage (*component);
        ++count;
    }

    // Without this the test would also pass if the list were empty or each id were skipped.
    EXPECT_GT (count, 100);
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (Geometry, ANewErrorGrowsItsNodeThroughTheCanvasErrorListener)
{
    build (makeNode ("container.chain", "net", { makeNode ("core.gain", "gain1") }));
    openEditor();
    // The starting point matters: if the node were 150 high already, the wait below would end at
    // once and prove nothing.
    ASSERT_LT (componentOf ("gain1")->getHeight(), 150);

    network->getErrorList().recordError (*node ("gain1"), { Error::ErrorCode::InitialisationError }, "Broken since now");
    ASSERT_TRUE (pumpUntil ([&] { return componentOf ("gain1")->getHeight() >= 150; }));
    EXPECT_EQ (componentOf ("gain1")->getErrorMessage(), "Broken since now");
}
} // namespace vexa::test

namespace vexa::test
{
// The folded nodes are the first children in both containers, so their small size shows in the
// place of the next child, down in the chain and to the right in the split.
TEST_F (Geometry, AFoldedChildIs24HighAndTheNextChildFollowsTenPixelsBelowOrBesideIt)
{
    auto folded = makeNode ("core.gain", "a");
    folded.setProperty ("Folded", true, nullptr);
    auto foldedInSplit = makeNode ("core.gain", "c");
    foldedInSplit.setProperty ("Folded", true, nullptr);
    build (makeNode ("container.chain", "net",
                     { folded, makeNode ("core.gain", "b"), makeNode ("container.split", "split", { foldedInSplit, makeNode ("core.gain", "d") }) }));
    openEditor();

    auto *a = componentOf ("a"), *b = componentOf ("b"), *split = componentOf ("split"), *c = componentOf ("c"), *d = componentOf ("d");
    ASSERT_TRUE (a != nullptr && b != nullptr && split != nullptr && c != nullptr && d != nullptr);

    // In a chain: each child centred, one below the other.
    const auto width = a->getParentComponent()->getWidth();
    EXPECT_EQ (a->getHeight(), 24);
    // The first child starts at y 58 in both kinds of container; the x is half of what the child
    // leaves of its parent's width.
    EXPECT_EQ (a->getPosition(), juce::Point<int> ((width - a->getWidth()) / 2, 58));
    EXPECT_EQ (b->getY(), a->getBottom() + 10);
    EXPECT_EQ (b->getX(), (width - b->getWidth()) / 2);
    // The step to the next child counts a height of at least 20 before it adds the gap of 10, so a
    // very low child would still take up 30.
    EXPECT_EQ (split->getY(), b->getY() + std::max (b->getHeight(), 20) + 10);

    // In a split: side by side from x 10, on one top edge.
    EXPECT_EQ (c->getHeight(), 24);
    EXPECT_EQ (c->getPosition(), juce::Point<int> (10, 58));
    EXPECT_EQ (d->getY(), 58);
    EXPECT_EQ (d->getX(), c->getRight() + 10);
    EXPECT_GT (d->getHeight(), 24);
}
} // namespace vexa::test

namespace vexa::test
{
TEST (CableArrows, OneArrowheadEveryTwelvePixelsTravelsTwentyPixelsASecond)
{
    /** The tips: the second point of each triangle. */
    const auto tipsOf = [] (const juce::Path& path)
    {
        std::vector<float> tips;
        int point = 0;

        // Counts the points since the start of each triangle. The first lineTo after a
        // startNewSubPath is the tip; the base points and the closing element are passed over.
        for (juce::Path::Iterator i (path); i.next();)
        {
            if (i.elementType == juce::Path::Iterator::startNewSubPath)
                point = 0;
            else if (i.elementType == juce::Path::Iterator::lineTo && ++point == 1)
            {
                // The line runs along y 0, so each tip must lie exactly on it.
                EXPECT_EQ (i.y1, 0.0f);
                tips.push_back (i.x1);
            }
        }

        return tips;
    };

    const juce::Line<float> line (0.0f, 0.0f, 120.0f, 0.0f);
    juce::Path still, later, none, collapsed;
    addCableArrows (still, line, 0.0f, 4.0f);
    addCableArrows (later, line, 0.5f, 4.0f);
    // A size of 0 adds nothing to the path.
    addCableArrows (none, line, 0.5f, 0.0f);
    // A line without length has no direction; the arrows must collapse onto its point at 5, 5 and
    // not turn into undefined coordinates.
    addCableArrows (collapsed, { 5.0f, 5.0f, 5.0f, 5.0f }, 0.5f, 4.0f);

    std::vector<float> expected, moved;

    for (int k = 0; k < 10; ++k)
    {
        // 120 pixels hold ten arrows, 12 apart, and at a size of 4 each tip lies 3 beyond its
        // step: 3, 15, up to 111.
        expected.push_back (12.0f * (float) k + 3.0f);
        // After half a second each arrow has moved 0.5 * 20 = 10 pixels. The last tip would be at
        // 108 + 10 + 3 = 121 and is held at the line's end, 120.
        moved.push_back (std::min (12.0f * (float) k + 10.0f + 3.0f, 120.0f));
    }

    for (const auto& [path, tips] : { std::pair { &still, expected }, std::pair { &later, moved } })
    {
        const auto found = tipsOf (*path);
        ASSERT_EQ (found.size(), tips.size());

        for (size_t k = 0; k < tips.size(); ++k)
            EXPECT_NEAR (found[k], tips[k], 1.0e-3f) << k;
    }

    EXPECT_TRUE (none.isEmpty());
    EXPECT_EQ (collapsed.getBounds(), juce::Rectangle<float> (5.0f, 5.0f, 0.0f, 0.0f));

    // A triangle's base stands across the line, 1.5 times the size wide.
    EXPECT_FLOAT_EQ (still.getBounds().getHeight(), 6.0f);
}
} // namespace vexa::test

namespace vexa::test
{
/** A split of seven children connects each of them; one of eight only its outermost two, and its pins to each other. */
TEST_F (Geometry, ASplitOfMoreThanSevenChildrenConnectsOnlyItsOutermostOnes)
{
    // Seven and eight are the two sides of the limit; each turn builds its own network and editor.
    for (const auto numChildren : { 7, 8 })
    {
        auto split = makeNode ("container.split", "split");
        // A strong red with no green, so that a cable can be told by the difference between these
        // two channels.
        split.setProperty ("NodeColour", (juce::int64) 0xffff0000, nullptr);

        for (int i = 0; i < numChildren; ++i)
            split.getOrCreateChildWithName ("Nodes", nullptr).appendChild (makeNode ("core.gain", "g" + juce::String (i)), nullptr);

        build (makeNode ("container.chain", "net", { split }));
        openEditor();
        auto* component = componentOf ("split");
        ASSERT_NE (component, nullptr);
        const auto image = paintToImage (*component);

        // The cables are the split's red, darkened; the stripes behind them are only faintly red.
        const auto countCable = [&] (juce::Rectangle<int> area)
        {
            auto n = 0;

            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    if (const auto p = image.getPixelAt (x, y); (int) p.getRed() - (int) p.getGreen() > 50)
                        ++n;

            return n;
        };

        // Just above the middle of a child's top edge, where a cable to it ends. The cables to the outermost children
        // cross the ones nearest the middle far higher up.
        const auto cableInto = [&] (int index)
        {
            auto* child = componentOf ("g" + juce::String (index));
            return countCable ({ child->getX() + child->getWidth() / 2 - 4, child->getY() - 3, 8, 3 }) > 0;
        };

        // Of seven children, number 3 is in the middle and 2 and 4 stand beside it; of eight, 3
        // and 4 are the inner pair. The middle one of seven is not looked at.
        const auto nearMiddle = numChildren == 7 ? std::pair { 2, 4 } : std::pair { 3, 4 };
        EXPECT_TRUE (cableInto (0)) << numChildren;
        EXPECT_TRUE (cableInto (numChildren - 1)) << numChildren;
        // The same check with opposite results: with seven children these two must have a cable,
        // with eight they must not.
        EXPECT_EQ (cableInto (nearMiddle.first), numChildren == 7) << numChildren;
        EXPECT_EQ (cableInto (nearMiddle.second), numChildren == 7) << numChildren;

        // The straight segment from pin to pin runs down the gap in the middle of eight children.
        if (numChildren == 8)
        {
            // A strip 6 wide and 1 high in the centre of the split, between children 3 and 4, so
            // no child covers it.
            EXPECT_GT (countCable ({ component->getWidth() / 2 - 3, component->getHeight() / 2, 6, 1 }), 0);
        }
    }
}
} // namespace vexa::test

namespace vexa::test
{
// Runs each container with two children and looks for a cable above each of them. The rows show
// that a branch follows its index, while a multi without channels connects only the first child,
// with two channels both, and with a bypassed second child again only the first.
TEST_F (Geometry, ABranchConnectsItsCurrentChildOnlyAndAMultiTheChildrenThatCarryAChannel)
{
    const struct
    {
        const char* path;
        int branchIndex, numChannels;
        bool secondBypassed, first, second;
    } cases[] = {
        { "container.branch", 0, 0, false, true, false }, { "container.branch", 1, 0, false, false, true },
        { "container.multi", 0, 0, false, true, false },  { "container.multi", 0, 2, false, true, true },
        { "container.multi", 0, 2, true, true, false },
    };

    for (const auto& c : cases)
    {
        auto container = makeNode (c.path, "box", { makeNode ("core.gain", "g0"), makeNode ("core.gain", "g1") });
        container.setProperty ("NodeColour", (juce::int64) 0xffff0000, nullptr);
        build (makeNode ("container.chain", "net", { container }));

        // A channel count of 0 means that the network is never prepared, which is a case of its
        // own: the editor has to draw a network that has not been told its channels.
        if (c.numChannels > 0)
        {
            network->setNumChannels (c.numChannels);
            network->prepareToPlay (44100.0, 256.0);
        }

        // The comparison goes through string_view so that the characters count and not the
        // pointers. Only the branch has its index at parameter 0, so a multi is left alone.
        if (std::string_view (c.path) == "container.branch")
            node ("box")->getParameterAt (0)->setValueWithUndo ((double) c.branchIndex);

        // The index and the bypass are set before the editor opens, so the first paint already
        // shows them.
        node ("g1")->setBypassed (c.secondBypassed);
        openEditor();
        auto* component = componentOf ("box");
        ASSERT_NE (component, nullptr);
        const auto image = paintToImage (*component);
        const auto label = juce::String (c.path) + " index " + juce::String (c.branchIndex) + ", " + juce::String (c.numChannels)
                           + " channels" + (c.secondBypassed ? ", second bypassed" : "");
        savePicture (image, "cables " + label);

        // The cables are the container's red, darkened; the stripes behind them are only faintly red.
        const auto cableInto = [&] (const juce::String& id)
        {
            auto* child = componentOf (id);
            // Nearly the child's whole top edge, 4 pixels in from each side, because this test
            // does not assume where along it a cable ends.
            const auto area = juce::Rectangle<int> (child->getX() + 4, child->getY() - 3, child->getWidth() - 8, 3);
            auto n = 0;

            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    if (const auto p = image.getPixelAt (x, y); (int) p.getRed() - (int) p.getGreen() > 50)
                        ++n;

            return n > 0;
        };

        EXPECT_EQ (cableInto ("g0"), c.first) << label;
        EXPECT_EQ (cableInto ("g1"), c.second) << label;
    }
}
} // namespace vexa::test
