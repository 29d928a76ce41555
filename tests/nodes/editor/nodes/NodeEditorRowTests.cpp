/*
 * Checks what the node editors compute and draw, mostly by setting parameters on live nodes,
 * calling timerCallback by hand and reading back curves, labels, colours or pixels. A table of
 * cases shares one network and runs a check per entry, while the later tests cover dragging, audio
 * processing, colour fallbacks, polyphony, and editors that have lost their node or never had a
 * node component around them. The tick matters throughout: an editor takes over its node's state
 * there, so a check that reads state without a tick, or without pumping until one has happened,
 * would see old values. The last two tests need no network and call the static geometry functions
 * directly.
 */
#include "nodes/editor/EditorFixture.h"
#include "nodes/editor/NodeComponent.h"
#include "nodes/editor/ParameterSlider.h"
#include "nodes/editor/data/DataSlotEditor.h"
#include "nodes/editor/nodes/CombinedParameterEditors.h"
#include "nodes/editor/nodes/ControlNodeEditors.h"
#include "nodes/editor/nodes/HostedObject.h"
#include "nodes/editor/nodes/ModeEditors.h"
#include "nodes/graph/data/DynamicDataSlot.h"
#include "nodes/graph/node/InterpretedNode.h"
#include "nodes/graph/node/NodeBase.h"
#include "nodes/graph/node/Parameter.h"
#include "nodes/library/control/FileAnalyser.h"
#include "nodes/library/control/MultiOutputNodes.h"
#include "nodes/library/control/SmoothedParameter.h"
#include "nodes/runtime/parameter/DynamicList.h"
#include "support/Painting.h"
#include "ui/widgets/ComponentTree.h"

namespace vexa::test
{
using namespace nodalis;

namespace
{
/** The line segments of a path, without the single points that only widen its bounds. */
std::vector<juce::Line<float>> getSegments (const juce::Path& p)
{
    // Flattening turns curves into short straight lines. Pieces that start and end at the same
    // point are dropped, so the first and last entries are the true ends of the drawn line.
    std::vector<juce::Line<float>> lines;

    for (juce::PathFlatteningIterator it (p); it.next();)
        if (it.x1 != it.x2 || it.y1 != it.y2)
            lines.emplace_back (it.x1, it.y1, it.x2, it.y2);

    return lines;
}

// One row of the table in the first test: a node to create, the values to give it and the function
// that judges its editor.
struct Case
{
    const char* path;
    // Parameter ids and values, set in this order before the check runs. An id that the node does
    // not have fails the test.
    std::vector<std::pair<const char*, double>> values;
    // Gets the node's component, in which the editor has to be found, and the node itself for
    // checks on its parameters, its tree or its hosted object.
    std::function<void (juce::Component& nodeComponent, NodeBase&)> check;
};

using control::transfer_curve_display;

// Returns a reference, so the editor has to be somewhere below the given component. The ASSERT
// macros need a function that returns void, which is why the lookup is reported with EXPECT_NE.
template <typename Editor>
Editor& editorIn (juce::Component& nc)
{
    auto* editor = findDescendant<Editor> (nc);
    EXPECT_NE (editor, nullptr);
    return *editor;
}

// With Intensity at 0 the input has no influence, so the whole curve lies at full output, the top
// edge of the area inside the 10 pixel margin.
void expectFlatTop (juce::Component& nc, NodeBase&)
{
    auto& editor = editorIn<control::intensity_editor> (nc);
    editor.timerCallback();
    const auto top = editor.getDrawingArea().reduced (10.0f).getY();

    for (const auto& line : getSegments (editor.getFullCurve()))
    {
        EXPECT_FLOAT_EQ (line.getStartY(), top);
        EXPECT_FLOAT_EQ (line.getEndY(), top);
    }
}

// With Intensity at 1 the output equals the input. Flattened, that is one line from the bottom
// left to the top right, as y grows downwards on screen.
void expectDiagonal (juce::Component& nc, NodeBase&)
{
    auto& editor = editorIn<control::intensity_editor> (nc);
    editor.timerCallback();
    const auto inner = editor.getDrawingArea().reduced (10.0f);
    const auto lines = getSegments (editor.getFullCurve());
    ASSERT_EQ (lines.size(), 1u);
    EXPECT_EQ (lines[0].getStart(), inner.getBottomLeft());
    EXPECT_EQ (lines[0].getEnd(), inner.getTopRight());
}
/** The transport's display: the clock has not started. */
void expectStopIcon (juce::Component& nc, NodeBase&)
{
    auto& display = editorIn<control::TransportDisplay> (nc);
    // Without this tick the display would show its initial state and the check would say nothing
    // about the clock.
    display.timerCallback();
    EXPECT_FALSE (display.isPlaying()) << "the clock has not started";
    const auto picture = paintToImage (display);
    EXPECT_GT (countPixels (picture, picture.getBounds(), juce::Colours::white.withAlpha ((juce::uint8) 0xcc)), 0) << "the stop icon";
}
} // namespace

using NodeEditorRows = EditorFixture;

// All cases live in one network and are checked one after the other. A case finds its node by its
// index, so the same path can appear more than once with other values.
TEST_F (NodeEditorRows, EachEditorDrawsWhatItsNodeHolds)
{
    const std::vector<Case> cases {
        { "control.intensity", { { "Intensity", 0.0 }, { "Value", 0.3 } }, expectFlatTop },
        { "control.intensity", { { "Intensity", 1.0 }, { "Value", 0.3 } }, expectDiagonal },
        { "control.bipolar",
          { { "Value", 0.75 }, { "Scale", 1.0 }, { "Gamma", 1.0 } },
          [] (juce::Component& nc, NodeBase&)
          {
              auto& editor = editorIn<control::bipolar_editor> (nc);
              editor.timerCallback();

              // A linear transfer: the solid part runs from the centre to three quarters up.
              const auto inner = editor.getDrawingArea().reduced (10.0f);
              const auto lines = getSegments (editor.getValueCurve());
              ASSERT_FALSE (lines.empty());
              EXPECT_NEAR (lines.front().getStartX(), inner.getCentreX(), 0.01f);
              // Value 0.75 ends the solid part three quarters along the width and, since y counts
              // from the top, a quarter down the height. In an area 100 pixels wide that starts at
              // x = 10, the end is at x = 85.
              EXPECT_NEAR (lines.back().getEndX(), inner.getX() + inner.getWidth() * 0.75f, 0.01f);
              EXPECT_NEAR (lines.back().getEndY(), inner.getY() + inner.getHeight() * 0.25f, 0.01f);
          } },
        { "control.minmax",
          { { "Value", 0.5 } },
          [] (juce::Component& nc, NodeBase& node)
          {
              auto& editor = editorIn<control::minmax_editor> (nc);
              auto& box = editor.getPresetBox();
              ASSERT_EQ (box.getNumItems(), 10);
              ASSERT_EQ (box.getItemText (1), "Inverted 0-1");
              // The synchronous notification applies the preset before the call returns, so the
              // parameters can be read on the next lines without pumping.
              box.setSelectedItemIndex (1, juce::sendNotificationSync);

              EXPECT_EQ (node.findParameterById ("Polarity")->getValue(), 1.0);
              EXPECT_EQ (node.findParameterById ("Minimum")->getValue(), 0.0);
              EXPECT_EQ (node.findParameterById ("Maximum")->getValue(), 1.0);
              // The preset changed the parameters, and the curve follows at the tick.
              editor.timerCallback();

              const auto lines = getSegments (editor.getFullCurve());
              ASSERT_FALSE (lines.empty());
              const auto inner = editor.getDrawingArea().reduced (10.0f);
              EXPECT_NEAR (lines.front().getStartY(), inner.getY(), 0.5f) << "falls from the top";
              EXPECT_NEAR (lines.back().getEndY(), inner.getBottom(), 0.5f);
          } },
        { "control.minmax",
          { { "Minimum", 0.8 }, { "Maximum", 0.2 }, { "Value", 0.5 } },
          [] (juce::Component& nc, NodeBase&)
          {
              // A range that starts at or above its end has no curve to draw, only the box and its text.
              auto& editor = editorIn<control::minmax_editor> (nc);
              // Minimum 0.8 lies above Maximum 0.2, so after the tick both paths must be empty.
              editor.timerCallback();
              EXPECT_TRUE (editor.getFullCurve().isEmpty());
              EXPECT_TRUE (editor.getValueCurve().isEmpty());
          } },
        { "control.logic_op",
          { { "Operator", 2.0 }, { "Left", 1.0 }, { "Right", 1.0 } },
          [] (juce::Component& nc, NodeBase&)
          {
              auto& editor = editorIn<control::logic_op_editor> (nc);
              editor.timerCallback();
              const auto dots = editor.getDots();
              EXPECT_TRUE (dots.left);
              EXPECT_TRUE (dots.right);
              // With both inputs on, an "and" or an "or" would light the output. That it stays
              // dark shows that the Operator value was taken into account.
              EXPECT_FALSE (dots.output);
          } },
        { "control.pma",
          { { "Value", 0.5 }, { "Multiply", 1.0 }, { "Add", 0.0 } },
          [] (juce::Component& nc, NodeBase&)
          {
              using Editor = control::pma_editor<control::multilogic::pma>;
              auto& editor = editorIn<Editor> (nc);
              // The geometry is worked out by a static function from a state and a range, so the
              // angles can be checked without painting.
              const auto g = Editor::computeGeometry (*editor.getState(), editor.getDisplayRange());
              EXPECT_TRUE (g.arcs[0].isEmpty());
              // Angles run from -2.5 to 2.5 over the range. The output is 0.5 * 1 + 0 = 0.5, and
              // 0.5 * 5 - 2.5 = 0. The product and the value are 0.5 as well, so the next two arcs
              // end at the same angle.
              EXPECT_FLOAT_EQ (g.arcs[1].from, -2.5f);
              EXPECT_FLOAT_EQ (g.arcs[1].to, 0.0f);
              EXPECT_FLOAT_EQ (g.arcs[2].to, 0.0f);
              EXPECT_FLOAT_EQ (g.arcs[3].to, 0.0f);
              // Adding 0 and multiplying by 1 change nothing, so both dots are dim. A setting that
              // has an effect gives an alpha of 204, as the last test shows.
              EXPECT_EQ (g.addDotAlpha, 41);
              EXPECT_EQ (g.multiplyDotAlpha, 41);
              EXPECT_EQ (g.labels[1], "0.5");
          } },
        { "control.xfader",
          {},
          [] (juce::Component& nc, NodeBase& node)
          {
              // The node hands out its object as an untyped pointer, so the cast has to name
              // exactly the type that the node hosts.
              auto& fader = *static_cast<control::xfader<parameter::dynamic_list, faders::dynamic>*> (node.getObjectPtr());
              fader.holder.setNumOutputs (3);
              node.findParameterById ("Value")->setValueAsync (0.5);

              auto& graph = editorIn<faders::dynamic::editor> (nc).getGraph();
              // The graph finds out about the new number of outputs by polling, so the three
              // curves do not exist straight after setNumOutputs.
              ASSERT_TRUE (pumpUntil ([&] { return graph.getNumCurves() == 3; }));
              graph.timerCallback();
              EXPECT_EQ (graph.getInputPosition(), 0.5);

              // The hues step by 0.2 per output: 0.2, 0.4 and 0.6. The tolerance covers the
              // rounding to eight bits per channel.
              for (int k = 0; k < 3; ++k)
                  EXPECT_NEAR (graph.getCurveColour (k).getHue(), 0.2f + 0.2f * (float) k, 0.005f) << k;

              // The input line, at half the width, lights the dark box.
              const auto picture = paintToImage (graph);
              // Both pixels lie in the same row, three pixels apart, so the background is the same
              // and the line makes the difference.
              EXPECT_GT (picture.getPixelAt (graph.getWidth() / 2, 3).getBrightness(), picture.getPixelAt (graph.getWidth() / 2 + 3, 3).getBrightness());

              // Another mode, chosen in the box, draws its own curves.
              const auto linear = graph.getCurve (0);
              auto& box = editorIn<faders::dynamic::editor> (nc).getModeBox();
              box.setText ("Switch", juce::sendNotificationSync);
              // The mode is written to the node's tree at once, while the graph picks it up at a
              // later poll. That is why the next line waits.
              EXPECT_EQ (node.getValueTree().getChildWithName ("Properties").getChildWithProperty ("ID", "Mode")["Value"].toString(), "Switch");
              ASSERT_TRUE (pumpUntil ([&] { return graph.getCurve (0) != linear; }));

              // Nine outputs draw eight curves.
              fader.holder.setNumOutputs (9);
              // The number of curves stops at eight even when there are more outputs.
              ASSERT_TRUE (pumpUntil ([&] { return graph.getNumCurves() == 8; }));
              // Going back to three shows that curves are removed again and that the limit leaves
              // nothing behind.
              fader.holder.setNumOutputs (3);
              ASSERT_TRUE (pumpUntil ([&] { return graph.getNumCurves() == 3; }));
          } },
        { "control.tempo_sync",
          { { "Enabled", 0.0 }, { "UnsyncedTime", 500.7 } },
          [] (juce::Component& nc, NodeBase&)
          {
              auto& display = editorIn<control::TempoDisplay> (nc);
              display.timerCallback();
              // Sync is off, so the text shows UnsyncedTime. The fraction is cut off: 500.7 reads
              // 500, where rounding would give 501.
              EXPECT_EQ (display.getText(), "500 ms");

              // The dot changes state once a period has passed since its last change.
              const auto before = display.isBlinkOn();
              const auto first = paintToImage (display);
              // The period is about half a second, so the state can take that long to change.
              // Ticking inside the condition lets the display notice the moment.
              ASSERT_TRUE (pumpUntil (
                  [&]
                  {
                      display.timerCallback();
                      return display.isBlinkOn() != before;
                  }));

              const auto second = paintToImage (display);
              auto changed = 0;

              // Both pictures were taken at the same size, so they can be compared pixel by pixel.
              // More than ten differences are asked for so that a stray edge pixel does not count
              // as a blink.
              for (int y = 0; y < first.getHeight(); ++y)
                  for (int x = 0; x < first.getWidth(); ++x)
                      changed += first.getPixelAt (x, y) != second.getPixelAt (x, y) ? 1 : 0;

              EXPECT_GT (changed, 10) << "the filled dot inside the ring " << display.getBounds().toString();
          } },
        { "control.xy",
          { { "X", 0.25 }, { "Y", 0.75 } },
          [] (juce::Component& nc, NodeBase&)
          {
              auto& editor = editorIn<control::xy_editor> (nc);

              // More ticks than the trail has room for, so that its limit is reached.
              for (int tick = 0; tick < 25; ++tick)
                  editor.timerCallback();

              // After 25 ticks the trail holds 19 points: older ones are dropped, and it cannot
              // grow with time.
              EXPECT_EQ (editor.getTrail().size(), 19u);
              // The point is kept in screen direction, with y from the top, so Y = 0.75 becomes 1
              // - 0.75 = 0.25.
              EXPECT_EQ (editor.getCurrentPoint(), juce::Point<float> (0.25f, 0.25f));
          } },
        { "control.clone_cable",
          { { "NumClones", 4.0 }, { "Value", 0.5 } },
          [] (juce::Component& nc, NodeBase&)
          {
              auto& editor = editorIn<duplilogic::dynamic::editor> (nc);
              editor.timerCallback();
              // The mode boxes find their node through the component around the editor. A later
              // test shows that they stay unbound without one.
              EXPECT_TRUE (editor.areModesBound());

              const auto points = editor.getClonePoints();
              ASSERT_EQ (points.size(), 4u);

              // The clones are spread from left to right in order, and no two share a column.
              for (size_t i = 1; i < points.size(); ++i)
                  EXPECT_GT (points[i].x, points[i - 1].x);

              // The four dots in the accent colour, and the line between them.
              const auto picture = paintToImage (editor);
              const auto colour = findNodeColourOf (editor);

              for (const auto& p : points)
              {
                  const auto pixel = picture.getPixelAt ((int) p.x, (int) p.y);
                  // A few steps of tolerance per channel allow for blending and rounding when the
                  // dot is painted.
                  EXPECT_NEAR (pixel.getRed(), colour.getRed(), 3);
                  EXPECT_NEAR (pixel.getGreen(), colour.getGreen(), 3);
                  EXPECT_NEAR (pixel.getBlue(), colour.getBlue(), 3);
              }

              // The path joins the dots, and each clone's faint line crosses the plot, lighter than the band between them.
              const auto between = (points[0] + points[1]) / 2.0f;
              // The midpoint of the first two dots lies on the line that joins them. Its green
              // value has to exceed 0x26 + 30 = 68, clearly above the dark ground.
              EXPECT_GT (picture.getPixelAt (juce::roundToInt (between.x), juce::roundToInt (between.y)).getGreen(), 0x26 + 30);

              // The reference pixel sits halfway in height between the lines of the third and
              // fourth clones and so touches neither. The loop below reads the same column at the
              // heights of those lines.
              const auto dark = picture.getPixelAt (juce::roundToInt (between.x), juce::roundToInt ((points[2].y + points[3].y) / 2.0f)).getRed();

              for (const auto& p : { points[2], points[3] })
                  EXPECT_GT (picture.getPixelAt (juce::roundToInt (between.x), (int) p.y).getRed(), dark) << p.y;
          } },
        { "control.clone_cable",
          { { "NumClones", 1.0 }, { "Value", 0.5 } },
          [] (juce::Component& nc, NodeBase&)
          {
              // One clone: its line, but no column, dot or path.
              auto& editor = editorIn<duplilogic::dynamic::editor> (nc);
              editor.timerCallback();
              const auto points = editor.getClonePoints();
              ASSERT_EQ (points.size(), 1u);

              const auto picture = paintToImage (editor);
              const auto colour = findNodeColourOf (editor);
              const auto pixel = picture.getPixelAt ((int) points[0].x + 1, (int) points[0].y);
              // The red and green differences are added up, and a sum above 40 means that the
              // accent colour is not drawn at this spot. With four clones, a dot's pixel may
              // differ by no more than 3 per channel.
              EXPECT_GT (std::abs (pixel.getRed() - colour.getRed()) + std::abs (pixel.getGreen() - colour.getGreen()), 40);
          } },
        { "control.smoothed_parameter",
          {},
          [] (juce::Component& nc, NodeBase&)
          {
              auto& editor = editorIn<smoothers::dynamic_base::editor> (nc);
              editor.timerCallback();
              EXPECT_TRUE (editor.getModeBox().isBound());
              // The box shows the mode that the node starts with, so binding must have filled in
              // both the list and the current choice.
              EXPECT_EQ (editor.getModeBox().getText(), "Linear Ramp");
              EXPECT_EQ (editor.getModeBox().getNumItems(), 3);
          } },
        { "control.timer",
          {},
          [] (juce::Component& nc, NodeBase&)
          {
              // The same strip, without an activity dot.
              auto& editor = editorIn<smoothers::dynamic_base::editor> (nc);
              editor.timerCallback();
              EXPECT_EQ (editor.getModeBox().getText(), "Ping");
              EXPECT_EQ (editor.getModeBox().getNumItems(), 4);
              // A default-constructed colour is transparent black, which here stands for a dot
              // that is not shown.
              EXPECT_EQ (editor.getDotColour(), juce::Colour());
          } },
        { "control.converter",
          {},
          [] (juce::Component& nc, NodeBase&)
          {
              auto& editor = editorIn<smoothers::dynamic_base::editor> (nc);
              editor.timerCallback();
              EXPECT_EQ (editor.getModeBox().getText(), "Ms2Freq");
          } },
        { "control.bang",
          {},
          [] (juce::Component& nc, NodeBase&)
          {
              auto& strip = editorIn<ModulationSourceBaseComponent> (nc);
              // Finding the strip by type would accept a derived class too. Comparing the dynamic
              // type shows that this node has the plain strip and no editor of its own.
              EXPECT_EQ (typeid (strip), typeid (ModulationSourceBaseComponent));
          } },
        { "control.blend",
          { { "Alpha", 0.25 }, { "Value1", 0.2 }, { "Value2", 1.0 } },
          [] (juce::Component& nc, NodeBase&)
          {
              // From Value1 at the left to Value2 at the right, solid up to the alpha, over the drag strip.
              auto& editor = editorIn<control::blend_editor> (nc);
              EXPECT_NE (findDescendant<ModulationSourceBaseComponent> (editor), nullptr);
              editor.timerCallback();

              const auto inner = editor.getDrawingArea().reduced (10.0f);
              // A blend is linear, so the full curve and its solid part are a single line segment.
              const auto full = getSegments (editor.getFullCurve()), value = getSegments (editor.getValueCurve());
              ASSERT_EQ (full.size(), 1u);
              ASSERT_EQ (value.size(), 1u);
              // Value1 is 0.2, which lies 1 - 0.2 = 0.8 of the height below the top. Value2 is 1
              // and ends on the top edge.
              EXPECT_NEAR (full[0].getStartY(), inner.getY() + inner.getHeight() * 0.8f, 0.01f);
              EXPECT_NEAR (full[0].getEndY(), inner.getY(), 0.01f);
              EXPECT_NEAR (value[0].getEndX(), inner.getX() + inner.getWidth() * 0.25f, 0.01f);
              // The blended value is 0.4, so the solid part ends 0.6 of the height below the top.
              EXPECT_NEAR (value[0].getEndY(), inner.getY() + inner.getHeight() * 0.6f, 0.01f) << "0.75 * 0.2 + 0.25 * 1";
          } },
        { "control.sliderbank",
          {},
          [] (juce::Component& nc, NodeBase&)
          {
              // The slider pack's slot editor, with the strip that the outputs are dragged from.
              auto& editor = editorIn<data::ui::pimpl::slot_editor> (nc);
              EXPECT_NE (findDescendant<ModulationSourceBaseComponent> (editor), nullptr);
          } },
        { "control.pack_resizer",
          {},
          [] (juce::Component& nc, NodeBase& node)
          {
              // It sends nothing, so it offers no output: a cable from it would take a knob and never move it.
              auto& editor = editorIn<data::ui::pimpl::slot_editor> (nc);
              EXPECT_EQ (findDescendant<ModulationSourceBaseComponent> (editor), nullptr);
              // The missing strip agrees with the node's type: it is not a modulation source at
              // all.
              EXPECT_EQ (dynamic_cast<ModulationSourceNode*> (&node), nullptr);
          } },
        { "control.file_analyser",
          {},
          [] (juce::Component& nc, NodeBase& node)
          {
              // The mode box above the audio file's editor, from which the output is dragged.
              auto& editor = editorIn<file_analysers::dynamic::editor> (nc);
              // The box is filled after the editor was created, so its text is waited for. The
              // message shows what it held if the wait runs out.
              ASSERT_TRUE (pumpUntil ([&] { return editor.getModeBox().getText() == "Peak"; })) << editor.getModeBox().getText();
              EXPECT_EQ (editor.getModeBox().getNumItems(), 3);
              EXPECT_EQ (editor.getModeBox().getItemText (2), "Length");

              auto* fileEditor = dynamic_cast<data::ui::pimpl::slot_editor*> (editor.getFileEditor());
              ASSERT_NE (fileEditor, nullptr);
              EXPECT_NE (findDescendant<ModulationSourceBaseComponent> (*fileEditor), nullptr);
              // The two parts must not overlap: the file editor starts at or below the lower edge
              // of the box.
              EXPECT_GE (fileEditor->getY(), editor.getModeBox().getBottom());

              editor.getModeBox().setText ("Length", juce::sendNotificationSync);
              using Analyser = control::file_analyser<parameter::dynamic_base_holder, file_analysers::dynamic>;
              using Wrapped = wrap::data<Analyser, data::dynamic::audiofile>;
              // Reads the mode from the object that does the work, past the box and the tree. The
              // object is wrapped to give it its audio file, hence the extra step through node.
              // "Length" is the third entry, index 2.
              EXPECT_EQ (getHostedObject<Wrapped> (node)->node.analyser.getMode(), 2);
          } },
        { "control.transport", {}, expectStopIcon },
        { "control.ppq", {}, expectStopIcon },
        { "control.midi",
          {},
          [] (juce::Component& nc, NodeBase& node)
          {
              auto& editor = editorIn<midi_logic::dynamic::editor> (nc);
              node.getValueTree().setProperty ("NodeColour", 0, nullptr);
              // Red is passed as the fallback, so getting red back proves that the colour 0 has
              // arrived and counts as no colour. A tick before that could still hand the old
              // colour to the meter.
              ASSERT_TRUE (pumpUntil ([&] { return findNodeColourOf (editor, juce::Colours::red) == juce::Colours::red; }));
              editor.timerCallback();
              // The meter's own fallback is white, and the red used above was just a probe for the
              // lookup.
              EXPECT_EQ (editor.getMeter().findColour (vexa::VuMeter::ledColourId), juce::Colours::white);
          } },
    };

    auto root = makeNode ("container.chain", "net");
    juce::ValueTree nodes ("Nodes");
    root.appendChild (nodes, nullptr);

    for (int i = 0; i < (int) cases.size(); ++i)
    {
        auto n = makeNode (cases[(size_t) i].path, "n" + juce::String (i));
        // The nodes get different, opaque hues, so a check against the node's colour cannot pass
        // with a neighbour's.
        n.setProperty ("NodeColour", (juce::int64) juce::Colour::fromHSV ((float) i / (float) cases.size(), 0.5f, 0.9f, 1.0f).getARGB(), nullptr);
        nodes.appendChild (n, nullptr);
    }

    build (root);
    openEditor();
    showInWindow (*window);
    window->setSize (1400, 2400);
    // The components are laid out and the pending updates handled before the first check, as many
    // checks depend on the size of their editor.
    pumpPending();

    for (int i = 0; i < (int) cases.size(); ++i)
    {
        const auto& c = cases[(size_t) i];
        auto* n = node ("n" + juce::String (i));
        auto* nc = componentOf ("n" + juce::String (i));
        ASSERT_NE (nc, nullptr) << c.path;

        for (const auto& [id, value] : c.values)
        {
            ASSERT_NE (n->findParameterById (id), nullptr) << c.path << " " << id;
            // The values are set after the editor was opened, so the checks see an editor that
            // follows its node and not one that read the values when it was created.
            n->findParameterById (id)->setValueAsync (value);
        }

        // Adds the path to every failure below. A failed ASSERT inside a check leaves just that
        // check, so the cases after it still run.
        SCOPED_TRACE (c.path);
        c.check (*nc, *n);
        pumpPending();
        // The index is part of the name because some paths occur twice and would overwrite each
        // other's picture.
        savePicture (paintToImage (*nc), juce::String ("NodeEditor-") + c.path + "-" + juce::String (i));
    }
}

// A drag turns a position on the pad into two parameters. The second half makes the pad so small
// that no room is left for that conversion, and the values must stay as the first drag left them.
TEST_F (NodeEditorRows, DraggingOnTheXYPadWritesItsParametersAndATinyPadWritesNothing)
{
    build (makeNode ("container.chain", "net", { makeNode ("control.xy", "xy") }));
    showEditor();
    auto* nc = componentOf ("xy");
    ASSERT_NE (nc, nullptr);
    auto& editor = editorIn<control::xy_editor> (*nc);

    // The drag ends in the top left corner. Y is counted from the bottom up, so this gives X = 0
    // and Y = 1.
    WindowMouse (editor).down ({ 60.0f, 60.0f }).drag ({ 40.0f, 40.0f }).drag ({ 13.0f, 13.0f }).up();
    EXPECT_NEAR (node ("xy")->findParameterById ("X")->getValue(), 0.0, 1e-6);
    EXPECT_NEAR (node ("xy")->findParameterById ("Y")->getValue(), 1.0, 1e-6);

    ASSERT_NE (editor.getHandle (0), nullptr);
    EXPECT_EQ (editor.getHandle (0)->getText(), "X");
    EXPECT_EQ (editor.getHandle (1)->getText(), "Y");
    // The handle for X lies along the bottom and the one for Y along the right side. They match in
    // their measures, 168 by 24 and 24 by 168, and do not overlap.
    EXPECT_EQ (editor.getHandle (0)->getBounds(), juce::Rectangle<int> (2, 174, 168, 24));
    EXPECT_EQ (editor.getHandle (1)->getBounds(), juce::Rectangle<int> (174, 2, 24, 168));

    // The pad is 24 pixels across, which leaves nothing to divide by.
    auto small = NodeComponentTable::createExtraComponent (*node ("xy"));
    // This editor belongs to the same node but is a second one outside the window, so it can be
    // given any size.
    small->setSize (54, 64);
    Mouse (*small).down ({ 10.0f, 10.0f }).drag ({ 20.0f, 30.0f }).up();
    EXPECT_NEAR (node ("xy")->findParameterById ("X")->getValue(), 0.0, 1e-6);
    // A division by a width or height of zero would give an infinite value or no number at all.
    // The checks around this one show that the old values were kept.
    EXPECT_TRUE (std::isfinite (node ("xy")->findParameterById ("Y")->getValue()));
    EXPECT_NEAR (node ("xy")->findParameterById ("Y")->getValue(), 1.0, 1e-6);
}
} // namespace vexa::test

namespace vexa::test
{
// Performs a whole drag and drop with the mouse, from the handle to a knob of another node, and
// reads the connection from the tree.
TEST_F (NodeEditorRows, TheXYPadsXHandleDraggedOntoAKnobConnectsOutputZero)
{
    build (makeNode ("container.chain", "net", { makeNode ("control.xy", "xy"), makeNode ("core.gain", "g") }));
    showEditor();
    auto* handle = editorIn<control::xy_editor> (*componentOf ("xy")).getHandle (0);
    ASSERT_NE (handle, nullptr);

    juce::Array<ParameterSlider*> knobs;
    collectShowingComponents (knobs, *getGraph());
    // Several sliders can have the same name, so the node is compared as well.
    auto* knob = *std::find_if (knobs.begin(), knobs.end(), [this] (ParameterSlider* k) { return k->getNode() == node ("g") && k->getName() == "Gain"; });

    WindowMouse from (*handle);
    const auto start = handle->getLocalBounds().getCentre().toFloat();
    from.down (start);

    // Ten steps of 3 pixels move the pointer 30 pixels from where it was pressed, far enough to
    // count as a drag and not as a click.
    for (int i = 1; i <= 10; ++i)
        from.drag (start + juce::Point<float> ((float) i * 3.0f, 0.0f));

    // The same drag goes on with coordinates relative to the knob. There is no second press, as
    // the button is still held from the handle.
    WindowMouse to (*knob);

    // The pointer shifts by a pixel each time, so these are real moves over the knob, and pumping
    // in between lets the drag find its target before the button is released.
    for (int i = 0; i < 5; ++i)
    {
        to.drag (knob->getLocalBounds().getCentre().toFloat() + juce::Point<float> ((float) i, 0.0f));
        pumpPending();
    }

    to.up();

    const auto outputs = node ("xy")->getValueTree().getChildWithName ("SwitchTargets");
    // The children of SwitchTargets follow the order of the outputs: X is 0 and Y is 1. The
    // connection may be added after the release, so it is waited for.
    ASSERT_TRUE (pumpUntil ([&] { return outputs.getChild (0).getChildWithName ("Connections").getNumChildren() == 1; }));
    EXPECT_EQ (outputs.getChild (0).getChildWithName ("Connections").getChild (0)["NodeId"].toString(), "g");
    // Dragging the X handle must leave the Y output unconnected.
    EXPECT_EQ (outputs.getChild (1).getChildWithName ("Connections").getNumChildren(), 0);
    savePicture (paintToImage (*getGraph()), "xy_editor_connected");
}

// The dot depends on audio being processed, so the test runs the network itself and ticks the
// editor at chosen moments. Real time plays no part.
TEST_F (NodeEditorRows, TheSmootherEditorsDotIsGreenWhileTheOutputRampsAndGreyOnceItRests)
{
    build (makeNode ("container.chain", "net", { makeNode ("control.smoothed_parameter", "s") }));
    openEditor();
    auto& editor = editorIn<smoothers::dynamic_base::editor> (*componentOf ("s"));

    network->setNumChannels (2);
    // The channel count is set before this call, and the block size of 256 matches the buffer
    // below.
    network->prepareToPlay (44100.0, 256.0);
    juce::AudioBuffer<float> buffer (2, 256);
    const auto processBlocks = [&] (int n)
    {
        for (int i = 0; i < n; ++i)
        {
            buffer.clear();
            network->process (buffer);
        }
    };

    // A ramp's first step gives the value from before it.
    node ("s")->findParameterById ("Value")->setValueAsync (1.0);
    // Two blocks are needed: after the first, the output could still be the old value and the dot
    // would have no movement to show.
    processBlocks (2);
    editor.timerCallback();
    EXPECT_EQ (editor.getDotColour(), juce::Colour (0xff90ffb1));

    // 100 ms are 18 blocks of 256 samples.
    processBlocks (40);
    editor.timerCallback();
    // One more block is processed between two ticks, at a time when the ramp is long over. The
    // colour is read after the second tick, which has seen no movement since the first.
    processBlocks (1);
    editor.timerCallback();
    EXPECT_EQ (editor.getDotColour(), juce::Colour (0xff808080));
}

// Colours are taken from the node when they are opaque. With an alpha of 0 each editor uses its
// own fallback, which is a softer white for the intensity curve than for the other two.
TEST_F (NodeEditorRows, ANodeColourWithoutAlphaGivesTheCurvesAndTheMeterTheirFallback)
{
    // The stored property and the colours that the three editors must make of it.
    struct Row
    {
        juce::uint32 stored;
        juce::Colour intensity, minmax, meter;
    };

    const auto softWhite = juce::Colours::white.withAlpha ((juce::uint8) 0xcc);
    const std::vector<Row> rows {
        { 0xff2050a0, juce::Colour (0xff2050a0), juce::Colour (0xff2050a0), juce::Colour (0xff2050a0) },
        // Red that cannot be seen is no colour to draw in.
        { 0x00ff0000, softWhite, juce::Colours::white, juce::Colours::white },
        { 0x00000000, softWhite, juce::Colours::white, juce::Colours::white },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String::toHexString ((juce::int64) row.stored).toStdString());
        auto root = makeNode ("container.chain", "net", { makeNode ("control.intensity", "i"), makeNode ("control.minmax", "m"),
                                                          makeNode ("control.midi", "midi") });

        for (auto n : root.getChildWithName ("Nodes"))
            n.setProperty ("NodeColour", (juce::int64) row.stored, nullptr);

        // The window still shows the network of the row before, so it is closed before build
        // replaces that network.
        window.reset();
        build (root);
        openEditor();
        pumpPending();

        auto& intensity = editorIn<control::intensity_editor> (*componentOf ("i"));
        auto& minmax = editorIn<control::minmax_editor> (*componentOf ("m"));
        // The curve colours are asked for directly and need no tick. The meter is a component that
        // has to be given its colour, so its check comes after one.
        EXPECT_EQ (intensity.getCurveColour(), row.intensity);
        EXPECT_EQ (minmax.getCurveColour(), row.minmax);

        intensity.timerCallback();
        minmax.timerCallback();
        // The stored value is part of the name, so the three rows save separate pictures.
        const auto name = "NodeEditor-colour-" + juce::String::toHexString ((juce::int64) row.stored);
        savePicture (paintToImage (intensity), name + "-intensity");
        savePicture (paintToImage (minmax), name + "-minmax");

        auto& midi = editorIn<midi_logic::dynamic::editor> (*componentOf ("midi"));
        midi.timerCallback();
        EXPECT_EQ (midi.getMeter().findColour (vexa::VuMeter::ledColourId), row.meter);
    }
}

// An editor can live longer than the node it shows. It must then cope with a node that is gone,
// both when its timer fires and when it is painted.
TEST_F (NodeEditorRows, EditorsThatOutliveTheirNodesTickAndPaintNothingNew)
{
    const juce::StringArray paths { "control.intensity", "control.bipolar", "control.minmax", "control.logic_op", "control.pma",
                                    "control.xfader", "control.tempo_sync", "control.xy", "control.clone_cable", "control.smoothed_parameter",
                                    "control.midi", "control.timer", "control.transport", "control.ppq", "control.blend" };
    auto root = makeNode ("container.chain", "net");
    juce::ValueTree nodes ("Nodes");
    root.appendChild (nodes, nullptr);

    for (int i = 0; i < paths.size(); ++i)
        nodes.appendChild (makeNode (paths[i], "n" + juce::String (i)), nullptr);

    build (root);
    std::vector<std::unique_ptr<juce::Component>> editors;
    // A weak reference turns null when the node is deleted and does not keep it alive, so it can
    // tell whether the node is really gone.
    juce::WeakReference<NodeBase> first = node ("n0");

    for (int i = 0; i < paths.size(); ++i)
    {
        // The editors are created directly and owned by the vector, outside any node component.
        // Otherwise they could be deleted along with the components of the network.
        editors.push_back (NodeComponentTable::createExtraComponent (*node ("n" + juce::String (i))));
        ASSERT_NE (editors.back(), nullptr) << paths[i];
    }

    network = nullptr;
    pumpPending();
    // If something still held the node, the ticks below would run on a live one and the test would
    // prove nothing.
    ASSERT_EQ (first.get(), nullptr);

    for (int i = 0; i < paths.size(); ++i)
    {
        auto& editor = *editors[(size_t) i];

        // Not every editor is a timer itself. The cast gives null for those, and they are just
        // painted.
        for (auto* timer : { dynamic_cast<PooledUIUpdater::SimpleTimer*> (&editor) })
            if (timer != nullptr)
                timer->timerCallback();

        // In the crossfader's editor the graph does the polling, so it is ticked on its own.
        // Rebuilding without a node must leave no curves and not the last ones.
        if (auto* fader = dynamic_cast<faders::dynamic::editor*> (&editor))
        {
            fader->getGraph().timerCallback();
            fader->getGraph().rebuild();
            EXPECT_EQ (fader->getGraph().getNumCurves(), 0);
        }

        (void) paintToImage (editor);
    }
}

// The window and the handle go away while the button is still down. Nothing may be connected by
// this, and the messages left over from the drag must find nothing to work on.
TEST_F (NodeEditorRows, ClosingTheWindowInTheMiddleOfAnXYHandleDragIsClean)
{
    build (makeNode ("container.chain", "net", { makeNode ("control.xy", "xy"), makeNode ("core.gain", "g") }));
    showEditor();
    auto* handle = editorIn<control::xy_editor> (*componentOf ("xy")).getHandle (0);
    ASSERT_NE (handle, nullptr);

    WindowMouse mouse (*handle);
    const auto start = handle->getLocalBounds().getCentre().toFloat();
    mouse.down (start);

    // Moves 30 pixels to the right and 50 up, enough to start the drag. The button is not released
    // afterwards.
    for (int i = 1; i <= 10; ++i)
        mouse.drag (start + juce::Point<float> ((float) i * 3.0f, (float) i * -5.0f));

    pumpPending();
    host.reset();
    // Handles what the drag and the closing have left in the queue, while the network still
    // exists.
    pumpPending();
    EXPECT_EQ (node ("xy")->getValueTree().getChildWithName ("SwitchTargets").getChild (0).getChildWithName ("Connections").getNumChildren(), 0);
}

// An editor made without a node component around it has nothing to bind its mode box to, and
// without a controller above it no clock to follow. It has to keep its initial state in both
// cases.
TEST_F (NodeEditorRows, EditorsOutsideANodeComponentBindNoModeAndKeepTheirState)
{
    build (makeNode ("container.chain", "net",
                     { makeNode ("control.clone_cable", "c"), makeNode ("control.smoothed_parameter", "s"), makeNode ("control.transport", "t") }));

    auto clone = NodeComponentTable::createExtraComponent (*node ("c"));
    auto* cloneEditor = dynamic_cast<duplilogic::dynamic::editor*> (clone.get());
    ASSERT_NE (cloneEditor, nullptr);
    cloneEditor->timerCallback();
    EXPECT_FALSE (cloneEditor->areModesBound());
    // An unbound box has no entries, so it offers no choice that would lead nowhere.
    EXPECT_EQ (findDescendant<ComboBoxWithModeProperty> (*cloneEditor)->getNumItems(), 0);

    auto smoother = NodeComponentTable::createExtraComponent (*node ("s"));
    auto* smootherEditor = dynamic_cast<smoothers::dynamic_base::editor*> (smoother.get());
    ASSERT_NE (smootherEditor, nullptr);
    smootherEditor->timerCallback();
    EXPECT_FALSE (smootherEditor->getModeBox().isBound());

    // With no controller above it, the transport display keeps what it showed; the one in the graph follows the clock.
    auto& clock = controller.getInternalClock();
    // The clock is to follow its own transport here, so that the test can start it without a host.
    clock.setSyncMode (InternalClock::SyncMode::InternalOnly);
    clock.prepareToPlay (44100.0);
    ASSERT_TRUE (clock.changeState (0, true, true));
    (void) clock.processAndCheckGrid (512, {});
    // The display below must show "stopped" although the clock runs, so it is made certain first
    // that the clock does run.
    ASSERT_TRUE (clock.isPlaying());

    auto transport = NodeComponentTable::createExtraComponent (*node ("t"));
    auto* display = dynamic_cast<control::TransportDisplay*> (transport.get());
    ASSERT_NE (display, nullptr);
    display->timerCallback();
    EXPECT_FALSE (display->isPlaying());

    showEditor();
    auto& shown = editorIn<control::TransportDisplay> (*componentOf ("t"));
    shown.timerCallback();
    // The same type of display, in the same network, now has the controller among its parents and
    // reports the running clock.
    EXPECT_TRUE (shown.isPlaying());
}

// In a polyphonic network the nodes hold a state per voice, so the editors have to choose one. The
// values are set outside any voice and compared with what the editors show.
TEST_F (NodeEditorRows, TheEditorsOfPolyphonicNodesShowTheFirstVoice)
{
    const juce::StringArray paths { "control.intensity", "control.bipolar", "control.minmax", "control.logic_op",
                                    "control.pma", "control.pma_unscaled", "control.smoothed_parameter", "control.timer",
                                    "control.tempo_sync", "control.blend" };
    auto root = makeNode ("container.chain", "net");
    juce::ValueTree nodes ("Nodes");
    root.appendChild (nodes, nullptr);

    for (int i = 0; i < paths.size(); ++i)
        nodes.appendChild (makeNode (paths[i], "n" + juce::String (i)), nullptr);

    // The last argument asks for a polyphonic network, which is why the fixture's build is not
    // used here.
    network = new DspNetwork (holder, makeNetwork ("net", root), true);
    pumpPending();

    for (int i = 0; i < paths.size(); ++i)
    {
        auto* n = node ("n" + juce::String (i));
        // Without this check a node that fell back to its monophonic form would pass the rest of
        // the test unnoticed.
        ASSERT_TRUE (hostsPolyphonicObject (*n)) << paths[i];
    }

    showEditor();
    EXPECT_TRUE (componentOf ("n0")->getHeader().getTitle().endsWith (" [poly]"));

    // Set outside any voice, a value reaches every voice's state, and the editor shows the first.
    node ("n0")->findParameterById ("Intensity")->setValueAsync (0.25);
    node ("n3")->findParameterById ("Operator")->setValueAsync (1.0);
    node ("n3")->findParameterById ("Left")->setValueAsync (1.0);
    node ("n4")->findParameterById ("Value")->setValueAsync (0.5);

    for (int i = 0; i < paths.size(); ++i)
    {
        // A second editor per node, created after the values were set. It is ticked once by hand
        // before its state is read.
        auto editor = NodeComponentTable::createExtraComponent (*node ("n" + juce::String (i)));
        ASSERT_NE (editor, nullptr) << paths[i];

        if (auto* timer = dynamic_cast<PooledUIUpdater::SimpleTimer*> (editor.get()))
            timer->timerCallback();

        (void) paintToImage (*editor);

        if (auto* intensity = dynamic_cast<control::intensity_editor*> (editor.get()))
        {
            const auto inner = intensity->getDrawingArea().reduced (10.0f);
            const auto lines = getSegments (intensity->getFullCurve());
            ASSERT_EQ (lines.size(), 1u);
            // Intensity 0.25 leaves an output of 1 - 0.25 = 0.75 at input 0, so the line starts a
            // quarter of the height below the top.
            EXPECT_NEAR (lines[0].getStartY(), inner.getY() + inner.getHeight() * 0.25f, 0.01f);
        }

        if (auto* logic = dynamic_cast<control::logic_op_editor*> (editor.get()))
        {
            // Left was set and Right was not, so one dot is lit. Swapped inputs would fail here.
            EXPECT_TRUE (logic->getDots().left);
            EXPECT_FALSE (logic->getDots().right);
        }

        if (auto* pma = dynamic_cast<control::pma_editor<control::multilogic::pma>*> (editor.get()))
        {
            // The state is optional, so it is tested before it is read. The unscaled variant has
            // another editor type and does not enter this branch.
            ASSERT_TRUE (pma->getState().has_value());
            EXPECT_EQ (pma->getState()->value, 0.5);
        }
    }
}

// The curve is built by a static function from a fader, an output and the number of outputs, so
// neither a node nor a window is needed.
TEST (FaderGraph, ACurveRunsOver256StepsOfTheInputAndClosesAlongTheBottom)
{
    const nodalis::faders::dynamic fader;
    const auto curve = nodalis::faders::dynamic::editor::FaderGraph::createCurve (fader, 0, 2);
    int numElements = 0;

    for (juce::Path::Iterator it (curve); it.next();)
        ++numElements;

    // 1 start, 256 steps, 1 corner and 1 close make 259 elements.
    EXPECT_EQ (numElements, 1 + 258) << "the start, 256 steps, the corner at (255, 0) and the close";

    // In "Linear" the first of two outputs falls from full gain at the left.
    EXPECT_EQ (curve.getBounds(), juce::Rectangle<float> (0.0f, -1.0f, 255.0f, 1.0f));
}

// Covers the labels, the angles and the dots of the multiply-add editor with plain numbers, for
// the scaled and the unscaled variant.
TEST (MultiplyAddEditor, LabelsTheRangeWithTheDecimalsOfItsStepAndLimitsTheOutputArc)
{
    using Editor = nodalis::control::pma_editor<nodalis::control::multilogic::pma>;
    using Unscaled = nodalis::control::pma_editor<nodalis::control::multilogic::pma_unscaled>;

    // A step size and the three labels that it must lead to on a range from 0 to 10.
    struct Row
    {
        double interval;
        const char* start;
        const char* middle;
        const char* end;
    };

    // A step of 0.01 needs two decimals. Steps of 0 and 1 still show one, so the label never loses
    // its decimal point.
    for (const auto& row : { Row { 0.01, "0.00", "5.00", "10.00" }, Row { 0.0, "0.0", "5.0", "10.0" }, Row { 1.0, "0.0", "5.0", "10.0" } })
    {
        vexa::ParameterRange range;
        range.end = 10.0;
        range.interval = row.interval;
        // An empty state is allowed: the labels depend on the range alone.
        const auto g = Editor::computeGeometry ({}, range);
        EXPECT_EQ (g.labels[0], row.start) << row.interval;
        EXPECT_EQ (g.labels[1], row.middle) << row.interval;
        EXPECT_EQ (g.labels[2], row.end) << row.interval;
    }

    // Positions and the middle follow the range without snapping to its step.
    vexa::ParameterRange stepped;
    stepped.end = 3.0;
    stepped.interval = 1.0;
    nodalis::control::multilogic::pma between;
    between.value = 0.75;
    const auto s = Editor::computeGeometry (between, stepped);
    // The middle of 0 to 3 is 1.5. Snapped to the step of 1 it would read as a whole number.
    EXPECT_EQ (s.labels[1], "1.5");
    // Value 0.75 is a quarter of the way through the range, so the angle is 0.25 * 5 - 2.5 =
    // -1.25.
    EXPECT_FLOAT_EQ (s.arcs[3].to, 0.25f * 5.0f - 2.5f);

    // Value 1, Multiply 1, Add 0.5: the output stops at 1, and the add dot is lit.
    nodalis::control::multilogic::pma limited;
    limited.value = 1.0;
    limited.addValue = 0.5;
    const auto g = Editor::computeGeometry (limited, {});
    // The sum is 1 * 1 + 0.5 = 1.5. Limited to 1 it ends at 1 * 5 - 2.5 = 2.5, the end of the
    // dial. Unlimited, the arc would run on to 5.
    EXPECT_FLOAT_EQ (g.arcs[1].to, 2.5f);
    EXPECT_EQ (g.addDotAlpha, 204);

    // Unscaled, Value 0.5 times -1: nothing to show of the product or the output.
    nodalis::control::multilogic::pma_unscaled negative;
    negative.value = 0.5;
    negative.mulValue = -1.0;
    const auto u = Unscaled::computeGeometry (negative, {});
    // The product is 0.5 * -1 = -0.5, below the start of the range, so the arcs are empty and do
    // not run backwards.
    EXPECT_TRUE (u.arcs[1].isEmpty());
    EXPECT_TRUE (u.arcs[2].isEmpty());
    // Multiplying by -1 has an effect, so the dot is lit even though there is no arc to see.
    EXPECT_EQ (u.multiplyDotAlpha, 204);
}
} // namespace vexa::test
