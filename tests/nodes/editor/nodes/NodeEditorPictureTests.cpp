/*
 * Builds real networks from lists of node paths, opens the editor on them and checks that the
 * editor inside a node's component carries the colour of that node's header. Both tests follow the
 * same path: a ValueTree describes the network, the fixture builds and shows it, messages are
 * pumped, and the components are then looked up by the id "n" plus the index in the path list.
 * Colours reach the editors through timers, so they are waited for rather than read at once. One
 * test searches the component tree for known editor types, the other asks the node component for
 * its extra component. Both end in a saved picture.
 */
#include "nodes/editor/DefaultParameterNodeComponent.h"
#include "nodes/editor/EditorFixture.h"
#include "nodes/editor/ModulationSourceBaseComponent.h"
#include "nodes/editor/NodeComponent.h"
#include "nodes/editor/data/DataSlotEditor.h"
#include "nodes/editor/nodes/CombinedParameterEditors.h"
#include "nodes/editor/nodes/ControlNodeEditors.h"
#include "nodes/editor/nodes/SpecsNodeComponent.h"
#include "nodes/editor/routing/GlobalRoutingDebugComponent.h"
#include "nodes/editor/nodes/ModeEditors.h"
#include "nodes/editor/routing/DynamicCableEditor.h"
#include "nodes/editor/routing/SlotBaseEditor.h"
#include "support/Painting.h"

#include <map>

namespace vexa::test
{
using namespace nodalis;

using NodeEditorPicture = EditorFixture;

namespace
{
/** The editor inside a node component. */
juce::Component* findNodeEditor (juce::Component& c)
{
    // The search goes depth first, and a child is tested before its own children, so an outer
    // editor wins over anything nested in it.
    for (auto* child : c.getChildren())
    {
        // A node whose editor is of none of these types gives nullptr, which fails the caller's
        // ASSERT_NE. A new path in the first test may therefore need its editor type added here.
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

    // Nothing below this component matched. The recursion above relies on null to go on with the
    // next sibling.
    return nullptr;
}
} // namespace

// The header's colour is the expected value, so the test compares two parts of one component and
// does not depend on how the property was stored or converted.
TEST_F (NodeEditorPicture, EachNodeShowsItsEditorInItsNodesColourOnTheNextTick)
{
    juce::StringArray paths { "core.table", "math.pack", "filters.svf", "analyse.fft", "analyse.oscilloscope", "analyse.goniometer",
                              "filters.convolution", "control.input_toggle", "control.resetter", "control.intensity",
                              "control.bipolar", "control.blend", "control.minmax", "control.logic_op", "control.pma", "control.tempo_sync", "control.xy",
                              "control.xfader", "control.smoothed_parameter", "control.midi", "control.clone_cable", "control.timer",
                              "routing.global_cable", "routing.global_send", "routing.global_receive", "routing.send", "routing.receive" };
    auto root = makeNode ("container.chain", "net");
    // The chain was made without children, so its list of nodes is added by hand. A ValueTree is a
    // handle to shared data: nodes appended to it later also appear under the root.
    juce::ValueTree nodes ("Nodes");
    root.appendChild (nodes, nullptr);

    for (int i = 0; i < paths.size(); ++i)
    {
        auto n = makeNode (paths[i], "n" + juce::String (i));
        // The hues are spread evenly over the list, so an editor that took a neighbour's colour
        // would be noticed. With 27 paths, index 9 gets hue 9 / 27, a third of the circle. The
        // cast to int64 keeps an opaque ARGB value positive, where a signed 32-bit integer would
        // turn negative.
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

        juce::Component* dragSource = nullptr;

        if (auto* slotEditor = dynamic_cast<data::ui::pimpl::slot_editor*> (extra))
        {
            coloured = slotEditor->getDataEditor();

            // The strip is looked for among the direct children of the slot editor. A slot editor
            // without one leaves dragSource null, and its check below is skipped.
            for (auto* child : slotEditor->getChildren())
                if (dynamic_cast<ModulationSourceBaseComponent*> (child) != nullptr)
                    dragSource = child;
        }

        // Also catches a slot editor that has no data editor yet.
        ASSERT_NE (coloured, nullptr) << paths[i];
        // findColour falls back to the look and feel when a component has no colour of its own, so
        // isColourSpecified has to hold as well. Without it a default that happens to match would
        // pass.
        EXPECT_TRUE (pumpUntil ([&] { return coloured->isColourSpecified (0xff123532) && coloured->findColour (0xff123532) == colour; })) << paths[i];

        // Its drag source takes the colour as its first colour id.
        if (dragSource != nullptr)
        {
            // No second wait here: the strip must have its colour by the time the data editor has
            // been seen with its own.
            EXPECT_TRUE (dragSource->isColourSpecified (1) && dragSource->findColour (1) == colour) << paths[i];
        }
    }

    savePicture (paintToImage (*window), "NodeEditors");
}
} // namespace vexa::test

namespace vexa::test
{
namespace
{
/** Whether the component or one inside it was given the colour as the node editors' colour. */
bool takesColour (const juce::Component& c, juce::Colour colour)
{
    // Asking for a colour set on this very component keeps a look-and-feel default from counting
    // as a match.
    if (c.isColourSpecified (0xff123532) && c.findColour (0xff123532) == colour)
        return true;

    for (auto* child : c.getChildren())
        if (takesColour (*child, colour))
            return true;

    return false;
}
} // namespace

// The editors come from getExtraComponent here, so no list of editor types is needed. A node
// without an editor is noted and the loop goes on, which lets one run report them all.
TEST_F (NodeEditorPicture, ANetworkOfEveryFamilyShowsEachNodesEditorInTheNodesColour)
{
    // Beside the network's own, each type of a family that an editor was built for.
    const juce::StringArray paths { "core.table",          "math.pack",         "core.file_player",  "filters.svf",         "analyse.fft",
                                    "core.oscillator",     "envelope.ahdsr",    "envelope.simple_ar", "control.xfader",     "control.smoothed_parameter",
                                    "control.midi",        "control.intensity", "control.bipolar",   "control.minmax",      "control.logic_op",
                                    "control.pma",         "control.xy",        "control.tempo_sync", "control.transport",  "control.resetter",
                                    "control.input_toggle", "control.clone_cable", "dynamics.updown_comp", "fx.bitcrush",   "fx.sampleandhold",    "fx.phase_delay",
                                    "fx.reverb",           "math.map",          "math.neural",       "analyse.specs",       "envelope.voice_manager",
                                    "routing.global_cable", "routing.global_send", "routing.global_receive", "routing.send",     "routing.receive",
                                    "dynamics.gate",       "core.stretch_player", "control.pack4_writer", "control.ppq",
                                    "control.file_analyser", "control.blend" };

    // The global nodes use a cable and a signal slot, which the routing viewer beside the network lists.
    const std::map<juce::String, juce::String> connections { { "routing.global_cable", "/level" },
                                                              { "routing.global_send", "bus" },
                                                              { "routing.global_receive", "bus" } };

    // The transport's icon is drawn in white.
    const juce::StringArray fixedColour { "control.transport", "control.ppq" };

    // Columns of eight, side by side.
    auto root = makeNode ("container.chain", "net");
    // The outer chain lays its children out side by side, while the chains inside it stack theirs.
    root.setProperty ("IsVertical", false, nullptr);
    juce::ValueTree columns ("Nodes");
    root.appendChild (columns, nullptr);

    const auto addToColumn = [&] (juce::ValueTree n)
    {
        // The empty case is tested first because there is no last column to ask yet. A column that
        // holds eight nodes is full, so the 42 paths give five full columns and a sixth with two
        // nodes.
        if (columns.getNumChildren() == 0 || columns.getChild (columns.getNumChildren() - 1).getChildWithName ("Nodes").getNumChildren() == 8)
        {
            auto column = makeNode ("container.chain", "column" + juce::String (columns.getNumChildren()));
            column.appendChild (juce::ValueTree ("Nodes"), nullptr);
            columns.appendChild (column, nullptr);
        }

        columns.getChild (columns.getNumChildren() - 1).getChildWithName ("Nodes").appendChild (n, nullptr);
    };

    for (int i = 0; i < paths.size(); ++i)
    {
        auto n = makeNode (paths[i], "n" + juce::String (i));
        n.setProperty ("NodeColour", (juce::int64) juce::Colour::fromHSV (i / (float) paths.size(), 0.6f, 0.9f, 1.0f).getARGB(), nullptr);

        // The connection is part of the tree before the network is built, so the global nodes
        // start out with their slot. The send and the receive name the same one, "bus".
        if (const auto c = connections.find (paths[i]); c != connections.end())
        {
            juce::ValueTree properties ("Properties");
            properties.appendChild ({ "Property", { { "ID", "Connection" }, { "Value", c->second } } }, nullptr);
            n.appendChild (properties, nullptr);
        }

        addToColumn (n);
    }


    build (root);
    openEditor();
    showInWindow (*window);
    window->setSize (2400, 2200);
    pumpPending();

    juce::StringArray withoutEditor;

    for (int i = 0; i < paths.size(); ++i)
    {
        const auto id = "n" + juce::String (i);
        ASSERT_NE (node (id), nullptr) << paths[i];
        auto* nc = componentOf (id);
        ASSERT_NE (nc, nullptr) << paths[i];
        const auto colour = nc->getHeader().getColour();

        // This component shows its content itself and has no extra component, so the colour of its
        // header is compared and the checks below are skipped.
        if (auto* specs = dynamic_cast<analyse::SpecNode::Comp*> (nc))
        {
            EXPECT_EQ (specs->getHeaderColour(), colour);
            continue;
        }

        // A component of another type and a box without an extra component both end as a null
        // editor.
        auto* box = dynamic_cast<DefaultParameterNodeComponent*> (nc);
        auto* editor = box != nullptr ? box->getExtraComponent() : nullptr;

        if (editor == nullptr)
        {
            withoutEditor.add (paths[i]);
            continue;
        }

        // The nodes with a fixed colour must still have an editor, which was checked above. Their
        // colour alone is left out.
        if (! fixedColour.contains (paths[i]))
        {
            EXPECT_TRUE (pumpUntil ([&] { return takesColour (*editor, colour); })) << paths[i];
        }
    }

    // The network, and the routing viewer open beside it.
    using Manager = routing::GlobalRoutingManager;
    // The viewer has to exist before the two slots below are added, as it is their arrival that
    // makes it update.
    Manager::DebugComponent viewer (&controller);
    viewer.setSize (500, 400);

    // A viewer learns of the cables and the signals at their next change, one change a turn.
    auto manager = Manager::obtainShared (&controller);
    auto cable = manager->findOrAddSlot ("/master", Manager::SlotBase::SlotType::Cable);
    // Two cables are expected: "/level" from the network and "/master" from the line above.
    // Waiting here keeps the signal below from being added before the viewer has dealt with the
    // cable.
    ASSERT_TRUE (pumpUntil ([&] { return viewer.getCableItems().size() == 2; })) << viewer.getCableItems().size();
    auto signal = manager->findOrAddSlot ("aux", Manager::SlotBase::SlotType::Signal);
    // The send and the receive share "bus", which counts once, so "aux" makes it two.
    ASSERT_TRUE (pumpUntil ([&] { return viewer.getSignalItems().size() == 2; })) << viewer.getSignalItems().size();

    const auto graphPicture = paintToImage (*getGraph()), viewerPicture = paintToImage (viewer);
    // Wide enough for both pictures with 20 pixels between them, and as high as the taller one.
    // The image starts cleared, so the gap and the space under the shorter picture stay
    // transparent.
    juce::Image picture (juce::Image::ARGB, graphPicture.getWidth() + 20 + viewerPicture.getWidth(),
                         juce::jmax (graphPicture.getHeight(), viewerPicture.getHeight()), true);
    {
        // The inner block ends the Graphics object, and with it the drawing, before the image is
        // saved.
        juce::Graphics g (picture);
        g.drawImageAt (graphPicture, 0, 0);
        g.drawImageAt (viewerPicture, graphPicture.getWidth() + 20, 0);
    }

    savePicture (picture, "EveryFamily");
    // Comes last so that the picture is saved even when an editor is missing. The message lists
    // the paths concerned.
    EXPECT_TRUE (withoutEditor.isEmpty()) << withoutEditor.joinIntoString (", ");
}
} // namespace vexa::test
