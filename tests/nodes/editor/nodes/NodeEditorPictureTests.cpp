#include "nodes/editor/DefaultParameterNodeComponent.h"
#include "nodes/editor/EditorFixture.h"
#include "nodes/editor/NodeComponent.h"
#include "nodes/editor/data/DataSlotEditor.h"
#include "nodes/editor/nodes/CombinedParameterEditors.h"
#include "nodes/editor/nodes/ControlNodeEditors.h"
#include "nodes/editor/nodes/ModeEditors.h"
#include "nodes/editor/routing/DynamicCableEditor.h"
#include "nodes/editor/routing/SlotBaseEditor.h"
#include "support/Painting.h"

namespace vexa::test
{
using namespace nodalis;

using NodeEditorPicture = EditorFixture;

namespace
{
/** The editor inside a node component. */
juce::Component* findNodeEditor (juce::Component& c)
{
    for (auto* child : c.getChildren())
    {
        if (dynamic_cast<data::ui::pimpl::slot_editor*> (child) != nullptr || dynamic_cast<control::input_toggle_editor*> (child) != nullptr
            || dynamic_cast<control::resetter_editor*> (child) != nullptr || dynamic_cast<NodalisExtraComponent<mothernode>*> (child) != nullptr
            || dynamic_cast<control::TempoDisplay*> (child) != nullptr || dynamic_cast<control::pma_editor<control::multilogic::pma>*> (child) != nullptr
            || dynamic_cast<faders::dynamic::editor::FaderGraph*> (child) != nullptr
            || dynamic_cast<routing::SlotBaseEditor<routing::GlobalCableNode>*> (child) != nullptr
            || dynamic_cast<routing::SlotBaseEditor<routing::GlobalRoutingNodeBase>*> (child) != nullptr
            || dynamic_cast<cable::dynamic::editor*> (child) != nullptr)
        {
            // The crossfader's graph polls for it and takes the colour.
            if (auto* fader = dynamic_cast<faders::dynamic::editor*> (child))
                return &fader->getGraph();

            return child;
        }

        if (auto* found = findNodeEditor (*child))
            return found;
    }

    return nullptr;
}
} // namespace

TEST_F (NodeEditorPicture, EachNodeShowsItsEditorInItsNodesColourOnTheNextTick)
{
    juce::StringArray paths { "core.table", "math.pack", "filters.svf", "analyse.fft", "analyse.oscilloscope", "analyse.goniometer",
                              "filters.convolution", "control.input_toggle", "control.resetter", "control.intensity",
                              "control.bipolar", "control.minmax", "control.logic_op", "control.pma", "control.tempo_sync", "control.xy",
                              "control.xfader", "control.smoothed_parameter", "control.midi", "control.clone_cable", "control.timer",
                              "routing.global_cable", "routing.global_send", "routing.global_receive", "routing.send", "routing.receive" };
    auto root = makeNode ("container.chain", "net");
    juce::ValueTree nodes ("Nodes");
    root.appendChild (nodes, nullptr);

    for (int i = 0; i < paths.size(); ++i)
    {
        auto n = makeNode (paths[i], "n" + juce::String (i));
        n.setProperty ("NodeColour", (juce::int64) juce::Colour::fromHSV (i / (float) paths.size(), 0.6f, 0.9f, 1.0f).getARGB(), nullptr);
        nodes.appendChild (n, nullptr);
    }

    build (root);
    openEditor();
    showInWindow (*window);
    window->setSize (1400, 2400);
    pumpPending();

    for (int i = 0; i < paths.size(); ++i)
    {
        ASSERT_NE (node ("n" + juce::String (i)), nullptr) << paths[i];
        auto* nc = componentOf ("n" + juce::String (i));
        ASSERT_NE (nc, nullptr) << paths[i];
        auto* extra = findNodeEditor (*nc);
        ASSERT_NE (extra, nullptr) << paths[i];
        const auto colour = nc->getHeader().getColour();

        // A slot editor hands the colour to its data editor; the others take it themselves.
        auto* coloured = extra;

        if (auto* slotEditor = dynamic_cast<data::ui::pimpl::slot_editor*> (extra))
            coloured = slotEditor->getDataEditor();

        ASSERT_NE (coloured, nullptr) << paths[i];
        EXPECT_TRUE (pumpUntil ([&] { return coloured->isColourSpecified (0xff123532) && coloured->findColour (0xff123532) == colour; }, 3000)) << paths[i];
    }

    savePicture (paintToImage (*window), "NodeEditors");
}
} // namespace vexa::test
