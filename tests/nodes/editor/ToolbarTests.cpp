/*
 * Checks the buttons of the network editor's toolbar: when they can be used, when they count as
 * on, how they are drawn and that they have icons. The fixture opens an editor on a small network,
 * and the tests look buttons up by id and then change what the buttons depend on, such as the
 * selection, the graph's cable flag or the holder's active network. A button reports a new state
 * through hasChanged, which also takes note of it, so the tests call it once beforehand to start
 * from a known point.
 */
#include "nodes/editor/EditorFixture.h"
#include "nodes/editor/NodeComponentFactory.h"
#include "nodes/editor/routing/RoutingIcons.h"
#include "support/Painting.h"

namespace vexa::test
{
using namespace nodalis;

namespace
{
struct Toolbar : EditorFixture
{
    Toolbar()
    {
        build (makeNode ("container.chain", "net", { makeNode ("core.gain", "gain1"), makeNode ("container.chain", "inner") }));
        openEditor();
    }

    // Finds a button by its name, which is its id. An unknown id throws with the id in the
    // message, so the test fails there instead of going on with a null pointer.
    DspNetworkGraph::ActionButton& button (const juce::String& id) const
    {
        // The list also admits items of other types, so an item needs both the name and the right
        // type.
        for (auto* item : getWindow().getActionButtons())
            if (item->getName() == id)
                if (auto* b = dynamic_cast<DspNetworkGraph::ActionButton*> (item))
                    return *b;

        throw std::runtime_error ("no button " + id.toStdString());
    }
};
} // namespace

TEST_F (Toolbar, SelectionDependentButtonsAreGreyAndIdleUntilANodeIsSelected)
{
    for (const auto* id : { "colour", "swap-orientation", "foldunselected", "wrap" })
    {
        auto& b = button (id);
        // Called for its side effect: it records the present state, and the change reported after
        // the selection is measured against it.
        b.hasChanged();
        EXPECT_FALSE (b.isUsable()) << id;
    }

    // A click on a greyed button changes nothing.
    const auto colourBefore = node ("gain1")->getValueTree()["NodeColour"];
    Mouse (button ("colour")).click ({ 12.0f, 12.0f });
    EXPECT_EQ (node ("gain1")->getValueTree()["NodeColour"], colourBefore);

    network->getSelection().addToSelection (node ("gain1"));

    for (const auto* id : { "colour", "swap-orientation", "foldunselected", "wrap" })
    {
        EXPECT_TRUE (button (id).isUsable()) << id;
        // The first call reports the change and the second does not, because reading it uses it
        // up.
        EXPECT_TRUE (button (id).hasChanged()) << id;
        EXPECT_FALSE (button (id).hasChanged()) << id;
    }

    // The same click at the same place as before; the selection alone makes the difference.
    Mouse (button ("colour")).click ({ 12.0f, 12.0f });
    EXPECT_NE (node ("gain1")->getValueTree()["NodeColour"], colourBefore);
}

TEST_F (Toolbar, AButtonFillsItsIconMoreStronglyUnderTheMouseAndShrinksItWhilePressed)
{
    showEditor();

    // A square icon in plain colours shows the alpha and the margin of each state.
    const auto prepare = [] (DspNetworkGraph::ActionButton& b)
    {
        b.icon.clear();
        b.icon.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
        // Off is white and on is red, so one pixel at the centre gives both the state, by its
        // colour, and the strength of the fill, by its alpha.
        b.setColour (juce::TextButton::buttonColourId, juce::Colours::white);
        b.setColour (juce::TextButton::buttonOnColourId, juce::Colours::red);
    };

    struct Look
    {
        juce::Colour centre;
        // The two corner pixels measure the margin. With a margin of 4 the square covers (4, 4);
        // with 5 it leaves that pixel empty and begins at (5, 5).
        bool cornerOfMargin4, cornerOfMargin5;
    };

    const auto look = [] (DspNetworkGraph::ActionButton& b)
    {
        auto image = paintToImage (b);
        auto c = image.getBounds().getCentre();
        return Look { image.getPixelAt (c.x, c.y), image.getPixelAt (4, 4).getAlpha() > 0, image.getPixelAt (5, 5).getAlpha() > 0 };
    };

    // The tolerance of 0.02 is about five of the 255 alpha steps, enough for rounding yet far less
    // than the distance between two states.
    const auto near = [] (juce::uint8 alpha, float expected) { return std::abs ((float) alpha / 255.0f - expected) < 0.02f; };

    auto& cable = button ("cable"); // harmless to press: it only shows or hides the cables
    prepare (cable);
    // Hidden cables put the button in its off state, so it is drawn in white until it is pressed.
    getGraph()->showCables = false;
    // Moves the mouse onto the graph, so that the first picture is of a button at rest.
    WindowMouse (*getGraph()).move ({ 300.0f, 300.0f });

    auto rest = look (cable);
    EXPECT_TRUE (near (rest.centre.getAlpha(), 0.7f)) << (int) rest.centre.getAlpha();
    EXPECT_GT (rest.centre.getBlue(), 0xf0); // white
    EXPECT_TRUE (rest.cornerOfMargin4);

    // Hovering is read from the display's own pointer, which is put over the button for it.
    const auto pointer = juce::Desktop::getMousePosition();
    juce::Desktop::setMousePosition (cable.getScreenBounds().getCentre());
    auto centre = cable.getLocalBounds().getCentre().toFloat();
    WindowMouse mouse (cable);
    mouse.move (centre);
    ASSERT_TRUE (cable.isMouseOver());
    EXPECT_TRUE (near (look (cable).centre.getAlpha(), 0.9f));

    mouse.down (centre); // shows the cables: the on colour
    ASSERT_TRUE (cable.isMouseButtonDown());
    auto pressed = look (cable);
    EXPECT_TRUE (near (pressed.centre.getAlpha(), 1.0f)) << (int) pressed.centre.getAlpha();
    EXPECT_GT (pressed.centre.getRed(), 0xf0); // red
    EXPECT_LT (pressed.centre.getBlue(), 0x10);
    EXPECT_FALSE (pressed.cornerOfMargin4);
    EXPECT_TRUE (pressed.cornerOfMargin5);
    mouse.up();
    // Puts the pointer back where it was, as it belongs to the whole desktop and not to this test.
    juce::Desktop::setMousePosition (pointer);

    // A greyed button is faint, and a press does not shrink its icon.
    auto& colour = button ("colour");
    prepare (colour);
    // Nothing is selected in this test, which is what makes the colour button unusable.
    ASSERT_FALSE (colour.isUsable());
    WindowMouse (*getGraph()).move ({ 300.0f, 300.0f });
    EXPECT_TRUE (near (look (colour).centre.getAlpha(), 0.3f));

    WindowMouse greyed (colour);
    greyed.down (colour.getLocalBounds().getCentre().toFloat());
    EXPECT_TRUE (look (colour).cornerOfMargin4);
    greyed.up();
}

TEST_F (Toolbar, ARefreshTellsOfEachChangeOfAButtonsState)
{
    auto& cable = button ("cable");
    // The test works from whatever state the button starts in and flips relative to it.
    const auto on = cable.isOn();
    cable.hasChanged();
    EXPECT_FALSE (cable.hasChanged());

    getGraph()->showCables = ! on;
    // One change is reported once, and going back to the earlier state counts as a change of its
    // own.
    EXPECT_TRUE (cable.hasChanged());
    EXPECT_FALSE (cable.hasChanged());

    getGraph()->showCables = on;
    EXPECT_TRUE (cable.hasChanged());
}

TEST_F (Toolbar, DebugIsOnWhileTheNetworkIsItsHoldersActiveOne)
{
    auto& debug = button ("debug");
    EXPECT_EQ (debug.getTooltip(), "Debug this network");

    // Starts from no active network, so the button's state below follows from the calls made here
    // and not from how the fixture was opened.
    holder.setActiveNetwork (nullptr);
    EXPECT_FALSE (debug.isOn());

    holder.setActiveNetwork (network.get());
    EXPECT_TRUE (debug.isOn());
    holder.setActiveNetwork (nullptr);
}

TEST_F (Toolbar, ErrorIsRedAndIdleWithoutErrorsAndAnUnknownIdIsABlank)
{
    auto& error = button ("error");
    EXPECT_EQ (error.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xffaa4444));
    EXPECT_EQ (error.getTooltip(), "Select nodes with error");
    EXPECT_FALSE (error.isOn());
    // Without a node in error there is nothing to select, so the button is off and cannot be used.
    EXPECT_FALSE (error.isUsable());

    const auto count = getWindow().getActionButtons().size();
    // An unknown id still adds a button of normal size, with neutral answers: usable, off,
    // unchanged and without a tooltip.
    getWindow().createActionButton ("no-such-button");
    ASSERT_EQ (getWindow().getActionButtons().size(), count + 1);
    auto& blank = button ("no-such-button");
    EXPECT_EQ (blank.getBounds().getWidth(), 24);
    EXPECT_EQ (blank.getBounds().getHeight(), 24);
    EXPECT_TRUE (blank.getTooltip().isEmpty());
    EXPECT_TRUE (blank.isUsable());
    EXPECT_FALSE (blank.isOn());
    EXPECT_FALSE (blank.hasChanged());
    // There is nothing to check after this click; it just has to return without a crash or an
    // exception.
    Mouse (blank).click ({ 12.0f, 12.0f });
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (Toolbar, EveryButtonOfTheBarAndEveryRoutingViewButtonHasAnIcon)
{
    const nodalis::DspNetworkPathFactory factory;
    // An empty bar would let the loop below pass without checking anything.
    ASSERT_FALSE (getWindow().getActionButtons().isEmpty());

    for (auto* item : getWindow().getActionButtons())
    {
        if (auto* b = dynamic_cast<DspNetworkGraph::ActionButton*> (item))
        {
            // Two separate things are checked: that the factory knows a path for the name, and
            // that the button really carries one.
            EXPECT_FALSE (factory.createPath (b->getName()).isEmpty()) << b->getName();
            EXPECT_FALSE (b->icon.isEmpty()) << b->getName();
        }
    }

    for (const auto* name : { "swap-orientation", "probe", "pin", "drag", "warning" })
        EXPECT_FALSE (factory.createPath (name).isEmpty()) << name;

    const nodalis::routing::GlobalRoutingManager::RoutingIcons routingIcons;

    for (const auto* name : { "goto", "new", "debug" })
        EXPECT_FALSE (routingIcons.createPath (name).isEmpty()) << name;

    // An unknown name gives an empty path instead of an error. That is why the checks above test
    // for emptiness: a misspelt name would show up in no other way.
    EXPECT_TRUE (factory.createPath ("no such icon").isEmpty());
    EXPECT_TRUE (routingIcons.createPath ("no such icon").isEmpty());
}
} // namespace vexa::test
