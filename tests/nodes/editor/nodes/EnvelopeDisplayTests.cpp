/*
 * Checks the envelope displays from the marker on the curve up to a connection made with the
 * mouse. The marker test needs only a table of samples, while the fixture tests open displays on
 * nodes of a network. Buffers, layout and connections may be updated through messages, so those
 * tests change a property or parameter and then pump until the result is there before they paint
 * or compare. Sizes are checked as exact rectangles, and at tiny sizes only for not being
 * negative.
 */
#include "data/ring/ShapeProperties.h"
#include "data/ring/SimpleRingBuffer.h"
#include "nodes/editor/EditorFixture.h"
#include "nodes/editor/DefaultParameterNodeComponent.h"
#include "nodes/editor/NodeComponent.h"
#include "nodes/editor/ParameterSlider.h"
#include "nodes/editor/nodes/EnvelopeDisplays.h"
#include "nodes/graph/node/InterpretedNode.h"
#include "nodes/graph/node/Parameter.h"
#include "support/Painting.h"
#include "ui/widgets/ComponentTree.h"

namespace vexa::test
{
using namespace nodalis;
using namespace nodalis::envelope::dynamic;

namespace
{
/** The x of the marker: the last sub-path, when there is one after the curve. */
std::optional<juce::Line<float>> markerOf (const juce::Path& path)
{
    // Counting the moves tells a lone curve from a curve with a marker. After the loop start and
    // end belong to the last sub-path, so the result is the marker only if it is drawn after the
    // curve.
    int moves = 0;
    juce::Point<float> start, end;

    for (juce::Path::Iterator i (path); i.next();)
    {
        if (i.elementType == juce::Path::Iterator::startNewSubPath)
        {
            ++moves;
            start = { i.x1, i.y1 };
        }
        else if (i.elementType == juce::Path::Iterator::lineTo)
            end = { i.x1, i.y1 };
    }

    if (moves < 2)
        return std::nullopt;

    return juce::Line<float> (start, end);
}

struct EnvelopeDisplays : EditorFixture
{
    template <typename Display>
    Display& show (const juce::String& path)
    {
        build (makeNode ("container.chain", "net", { makeNode (path, "env") }));
        openEditor();
        auto* display = findDescendant<Display> (*componentOf ("env"));

        // The reference must be valid, so a missing display ends the test here with an exception.
        if (display == nullptr)
            throw std::runtime_error ("no display");

        return *display;
    }

    // Needs a network with a node called "env", as show builds it. Casting to a reference throws
    // if that node is not a WrapperNode.
    data::pimpl::dynamic_base& slot() const { return *dynamic_cast<WrapperNode&> (*node ("env")).getDataSlot(); }
};
} // namespace

TEST (EnvelopeMarker, SitsWhereTheCurveMeetsTheValueAndAtTheSustainPeakOnTheLastRise)
{
    // A rise over 10 samples, a hold, and a fall over 10.
    std::vector<float> e;

    for (int i = 0; i <= 10; ++i)
        e.push_back ((float) i / 10.0f);

    // Index 10 is the first sample at 1, and these five fill 11 to 15. The fall then takes 16 to
    // 25, so 0.5 occurs at index 5 on the way up and at index 20 on the way down.
    e.insert (e.end(), 5, 1.0f);

    for (int i = 9; i >= 0; --i)
        e.push_back ((float) i / 10.0f);

    // The same value of 0.5 gives x = 5 or x = 20 depending on displayValue alone, which is why
    // both places must exist in the table.
    const struct
    {
        double value, displayValue;
        std::optional<float> x;
    } cases[] = {
        { 0.0, 1.0, std::nullopt }, // at rest
        { 1.0, 1.0, 10.0f },        // the sustain peak: the last rising sample
        { 0.5, 1.0, 5.0f },         // the gate open: the first place of the value
        { 0.5, 0.0, 20.0f },        // the gate closed: the last
    };

    for (const auto& c : cases)
    {
        juce::Path path;
        env_display::visualiser::buildPath (path, e, c.value, c.displayValue);
        const auto marker = markerOf (path);
        ASSERT_EQ (marker.has_value(), c.x.has_value()) << c.value;

        if (marker)
        {
            // The marker is a vertical line in sample units: it starts on the curve at 1 - value
            // and ends at y = 1, the bottom.
            EXPECT_FLOAT_EQ (marker->getStartX(), *c.x) << c.value;
            EXPECT_FLOAT_EQ (marker->getEndX(), *c.x);
            EXPECT_FLOAT_EQ (marker->getStartY(), (float) (1.0 - c.value));
            EXPECT_FLOAT_EQ (marker->getEndY(), 1.0f);
        }
    }
}

TEST_F (EnvelopeDisplays, TheAttackReleaseDisplayDrawsTheCurveOfTheNodesBuffer)
{
    auto& display = show<env_display> ("envelope.simple_ar");
    EXPECT_EQ (NodeComponentTable::createExtraComponent (*node ("env"))->getBounds(), juce::Rectangle<int> (0, 0, 300, 84));

    display.setSize (300, 84);
    // The handles take 90 pixels on the right after a gap of 10, which leaves 200 for the curve.
    // Two handles of 32 and a gap of 10 make up the height of 74, with 10 pixels free below.
    EXPECT_EQ (display.getVisualiser().getBounds(), juce::Rectangle<int> (0, 0, 200, 74));
    EXPECT_EQ (display.getHandle (0).getBounds(), juce::Rectangle<int> (210, 0, 90, 32));
    EXPECT_EQ (display.getHandle (1).getBounds(), juce::Rectangle<int> (210, 42, 90, 32));
    EXPECT_EQ (display.getHandle (0).getText(), "CV");
    EXPECT_EQ (display.getHandle (1).getText(), "GT");

    node ("env")->getParameterAt (0)->setValueAsync (200.0);
    node ("env")->getValueTree().setProperty ("NodeColour", (juce::int64) 0xffe0a040, nullptr);

    // The curve comes with the buffer's next event, and the node's colour with the next tick.
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            auto* buffer = display.getRingBuffer();

            // Neither the buffer nor the header's colour has to be ready at the first call, so a
            // false result only means another round of pumping.
            if (buffer == nullptr || componentOf ("env")->getHeader().getColour() != juce::Colour (0xffe0a040))
                return false;

            // The lock is held across both reads, so the length and the magnitude belong to the
            // same state of the buffer.
            const juce::ScopedLock guard (buffer->getReadBufferLock());
            return buffer->getReadBuffer().getNumSamples() == 1024 && buffer->getReadBuffer().getMagnitude (0, 0, 1024) > 0.9f;
        }));

    // Called by hand, so that the visualiser has taken up the new curve and colour before it is
    // painted.
    display.getVisualiser().timerCallback();
    const auto picture = paintToImage (display.getVisualiser());
    EXPECT_GT (countPixels (picture, picture.getBounds(), juce::Colour (0xffe0a040), 40), 30);
    savePicture (picture, "attack_release_display");
}

TEST_F (EnvelopeDisplays, TheAhdsrDisplayShowsTheNumberOfItsSharedBufferInTheTopRightCorner)
{
    auto& display = show<ahdsr_display> ("envelope.ahdsr");
    EXPECT_EQ (NodeComponentTable::createExtraComponent (*node ("env"))->getBounds(), juce::Rectangle<int> (0, 0, 200, 100));

    display.setSize (400, 130);
    auto& inner = display.getDisplay();
    EXPECT_EQ (inner.getBounds(), juce::Rectangle<int> (0, 0, 290, 120));
    ASSERT_NE (dynamic_cast<AhdsrGraph*> (inner.getDataEditor()), nullptr);
    // The graph gives up 28 of the 290 pixels to the slot button, which is 22 wide with 3 pixels
    // on either side: 262 + 3 = 265. The same margin below puts its top at 120 - 3 - 22 = 95.
    EXPECT_EQ (inner.getDataEditor()->getBounds(), juce::Rectangle<int> (0, 0, 262, 120));
    EXPECT_EQ (inner.getSlotButton().getBounds(), juce::Rectangle<int> (265, 95, 22, 22));
    EXPECT_EQ (inner.getSlotButton().getName(), juce::String ("DisplayBuffer"));
    EXPECT_EQ (display.getHandle (0).getBounds(), juce::Rectangle<int> (300, 0, 100, 32));
    EXPECT_EQ (display.getHandle (1).getBounds(), juce::Rectangle<int> (300, 88, 100, 32));
    EXPECT_EQ (display.getHandle (1).getText(), "GT");

    // The area ends 5 pixels before the graph's right edge, at 257 of 262.
    const auto corner = juce::Rectangle<int> (200, 5, 57, 16);
    // Painted before the slot changes, to have a picture without the number to compare with.
    const auto before = paintToImage (inner);

    // The index counts from zero while the label counts from one, so index 2 is shown as "#3".
    slot().getSlotTree().setProperty ("Index", 2, nullptr);
    ASSERT_EQ (slot().getIndex(), 2);
    // The outline has to span nearly all of the graph's 262 pixels, which shows that the layout
    // and the path are done.
    ASSERT_TRUE (pumpUntil ([&] { return inner.getDataEditor() != nullptr && inner.getOutline().getBounds().getWidth() > 260.0f; }));

    // The shared buffer shows the envelope's curve at once, without waiting for a knob to move.
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            auto* shared = display.getRingBuffer();

            // The display may still hold its earlier buffer or none, so the wait goes on until it
            // has the very buffer that the slot uses now.
            if (shared == nullptr || shared != dynamic_cast<SimpleRingBuffer*> (slot().getCurrentlyUsedData()))
                return false;

            const juce::ScopedLock guard (shared->getReadBufferLock());
            return shared->getReadBuffer().getNumSamples() == AhdsrRingBufferProperties::numSlots
                   && shared->getReadBuffer().getMagnitude (0, 0, AhdsrRingBufferProperties::numSlots) > 0.0f;
        }));

    const auto after = paintToImage (inner);
    int brighter = 0;

    // Only pixels that became clearly brighter count, so whatever was bright in the corner before
    // doesn't pass for the number.
    for (int y = corner.getY(); y < corner.getBottom(); ++y)
        for (int x = corner.getX(); x < corner.getRight(); ++x)
            brighter += after.getPixelAt (x, y).getPerceivedBrightness() > before.getPixelAt (x, y).getPerceivedBrightness() + 0.3f ? 1 : 0;

    EXPECT_GT (brighter, 20) << "\"#3\" in the top right";
    savePicture (after, "ahdsr_display_shared");
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (EnvelopeDisplays, TheGateHandleDraggedOntoAKnobConnectsTheGateOutput)
{
    build (makeNode ("container.chain", "net", { makeNode ("envelope.ahdsr", "env"), makeNode ("core.gain", "g") }));
    showEditor();

    auto* display = findDescendant<ahdsr_display> (*componentOf ("env"));
    auto* gain = dynamic_cast<DefaultParameterNodeComponent*> (componentOf ("g"));
    ASSERT_NE (display, nullptr);
    ASSERT_NE (gain, nullptr);
    ASSERT_FALSE (gain->getKnobs().isEmpty());
    auto& knob = *gain->getKnobs()[0];
    auto& handle = display->getHandle (1);

    // Two mice share one gesture: this one presses on the handle and starts the drag, and the one
    // on the knob goes on with it and releases, without a press of its own.
    WindowMouse from (handle);
    const auto start = handle.getLocalBounds().getCentre().toFloat();
    from.down (start);

    // Ten moves of 3 pixels go 30 pixels from the press, so that the gesture counts as a drag and
    // not as a click.
    for (int i = 1; i <= 10; ++i)
        from.drag (start + juce::Point<float> ((float) i * 3.0f, 0.0f));

    WindowMouse to (knob);

    // Each move differs by a pixel, and pumping in between lets the drag be handled over the knob
    // before the button is released.
    for (int i = 0; i < 5; ++i)
    {
        to.drag (knob.getLocalBounds().getCentre().toFloat() + juce::Point<float> ((float) i, 0.0f));
        pumpPending();
    }

    to.up();
    // A missing child gives an invalid tree with no children, so this can be polled before the
    // connection exists.
    const auto connections = [&] (int output)
    { return node ("env")->getValueTree().getChildWithName ("SwitchTargets").getChild (output).getChildWithName ("Connections"); };

    ASSERT_TRUE (pumpUntil ([&] { return connections (1).getNumChildren() == 1; }));
    EXPECT_EQ (connections (1).getChild (0)["NodeId"].toString(), "g");
    // The first output must stay unconnected, which shows that the handle's own index chose the
    // target.
    EXPECT_EQ (connections (0).getNumChildren(), 0);
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (EnvelopeDisplays, TinyDisplaysGiveNoPartANegativeSize)
{
    build (makeNode ("container.chain", "net", { makeNode ("envelope.ahdsr", "a"), makeNode ("envelope.simple_ar", "s") }));
    openEditor();
    auto* ahdsr = findDescendant<ahdsr_display> (*componentOf ("a"));
    auto* ar = findDescendant<env_display> (*componentOf ("s"));
    ASSERT_NE (ahdsr, nullptr);
    ASSERT_NE (ar, nullptr);

    // A std::function can call itself by name, which lets the check go down through all the
    // children, hidden ones included.
    const std::function<void (juce::Component&)> expectNonNegative = [&] (juce::Component& c)
    {
        EXPECT_GE (c.getWidth(), 0) << c.getName();
        EXPECT_GE (c.getHeight(), 0) << c.getName();

        for (auto* child : c.getChildren())
            expectNonNegative (*child);
    };

    // These sizes are too small for the usual parts. At a width of 105, for example, a handle
    // column of 100 and a gap of 10 would leave -5 for the graph.
    for (auto [w, h] : { std::pair { 0, 0 }, { 5, 3 }, { 40, 20 }, { 105, 12 } })
        for (auto* display : { (juce::Component*) ahdsr, (juce::Component*) ar })
        {
            display->setSize (w, h);
            expectNonNegative (*display);
        }
}
} // namespace vexa::test
