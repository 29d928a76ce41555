/*
 * Makes the extra component of a single node through NodeComponentTable and checks its size, its
 * painted pixels and, for the resetter, its flash level. The fixture registers the components and
 * owns the network, so a test calls build first and then creates the editor from the node it
 * returns. The resetter's timer callback is called by hand, which keeps the fade independent of
 * real time.
 */
#include "core/support/TestController.h"
#include "nodes/editor/NodeComponentTable.h"
#include "nodes/editor/nodes/ControlNodeEditors.h"
#include "nodes/graph/NetworkHolder.h"
#include "nodes/graph/node/NodeBase.h"
#include "nodes/graph/node/Parameter.h"
#include "nodes/library/control/ValueNodes.h"
#include "nodes/runtime/parameter/DynamicParameter.h"
#include "support/MessageLoop.h"
#include "support/Painting.h"

#include <gtest/gtest.h>

namespace vexa::test
{
using namespace nodalis;

namespace
{
struct ControlNodeEditors : ::testing::Test
{
    ControlNodeEditors() { registerNodeComponents(); }

    ~ControlNodeEditors() override
    {
        // Pending messages run while the network still exists, since they may refer to its nodes.
        pumpPending();
        network = nullptr;
    }

    NodeBase& build (const juce::String& path)
    {
        network = new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net", { makeNode (path, "n") })), false);
        pumpPending();
        return *network->getNodeWithId ("n");
    }

    // The holder is given the controller's address, so the controller is declared first and
    // destroyed last.
    TestController controller;
    NetworkHolderEffect holder { &controller };
    DspNetwork::Ptr network;
};
} // namespace

TEST_F (ControlNodeEditors, TheInputToggleDrawsTheSelectedValuesBarOpaque)
{
    auto& node = build ("control.input_toggle");
    auto editor = NodeComponentTable::createExtraComponent (node);
    ASSERT_NE (dynamic_cast<control::input_toggle_editor*> (editor.get()), nullptr);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 300, 59));

    // The bars are 5 pixels high, in the middle and last thirds of the bottom 25 pixels.
    const auto alphaAt = [&] (int x) { return paintToImage (*editor).getPixelAt (x, 46).getAlpha(); };

    // Row 46 crosses the bars: the bottom 25 of 59 pixels start at 34, with their middle at 46.5.
    // Each alphaAt call paints anew and so sees the value just set.
    node.getParameterAt (0)->setValueAsync (0.2);
    EXPECT_EQ (alphaAt (150), 0xff);
    EXPECT_EQ (alphaAt (250), 0x33);

    node.getParameterAt (0)->setValueAsync (0.7);
    EXPECT_EQ (alphaAt (150), 0x33);
    EXPECT_EQ (alphaAt (250), 0xff);
    EXPECT_EQ (alphaAt (50), 0);
    savePicture (paintToImage (*editor), "input_toggle_editor");
}

TEST_F (ControlNodeEditors, TheResetterFlashesAtEachImpulseAndFadesByAFifthATickDownToATenth)
{
    auto& node = build ("control.resetter");
    auto editor = NodeComponentTable::createExtraComponent (node);
    auto* resetter = dynamic_cast<control::resetter_editor*> (editor.get());
    ASSERT_NE (resetter, nullptr);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 100, 30));

    // The cast is unchecked, so the template arguments must match the object that the node really
    // holds.
    auto& object = *static_cast<control::resetter<parameter::dynamic_base_holder>*> (node.getObjectPtr());
    object.setValue (1.0);
    resetter->timerCallback();
    EXPECT_FLOAT_EQ (resetter->getFlashAlpha(), 0.7f);

    float expected = 0.7f;

    // 0.7 * 0.8^9 is about 0.094, so the floor of 0.1 is reached at the ninth tick and the later
    // ticks check that it holds.
    for (int tick = 0; tick < 20; ++tick)
    {
        resetter->timerCallback();
        expected = juce::jmax (0.1f, expected * 0.8f);
        EXPECT_FLOAT_EQ (resetter->getFlashAlpha(), expected) << tick;
    }

    EXPECT_FLOAT_EQ (resetter->getFlashAlpha(), 0.1f);
    object.setValue (1.0);
    resetter->timerCallback();
    EXPECT_FLOAT_EQ (resetter->getFlashAlpha(), 0.7f);

    // The dot sits in the square at the right end, under the drag strip.
    const auto picture = paintToImage (*editor);
    // An alpha of 0.7 is 178.5 of 255, and (85, 15) is the centre of a 30 pixel square that starts
    // at x = 70.
    EXPECT_NEAR (picture.getPixelAt (85, 15).getAlpha(), 179, 3);
    savePicture (paintToImage (*editor), "resetter_editor");
}
} // namespace vexa::test
