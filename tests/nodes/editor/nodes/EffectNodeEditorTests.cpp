/*
 * Checks the curves, paths and pictures of the effect, dynamics and map editors at three depths.
 * The EffectCurves tests call the static curve functions or build a path without any node. The
 * fixture tests open an editor on a network of one node, set parameters, and then read either the
 * rebuilt paths through the Paths wrapper or the painted pixels. Paths are in a unit square whose
 * y grows downwards, so a value v is expected at 1 - v.
 */
#include "data/ring/SimpleRingBuffer.h"
#include "dsp/neural/NeuralNetwork.h"
#include "nodes/editor/EditorFixture.h"
#include "nodes/editor/NodeComponent.h"
#include "nodes/editor/nodes/DynamicsNodeEditors.h"
#include "nodes/editor/nodes/MathNodeEditors.h"
#include "nodes/editor/nodes/SpecsNodeComponent.h"
#include "nodes/editor/nodes/VoiceManagerEditor.h"
#include "nodes/graph/node/InterpretedNode.h"
#include "nodes/graph/node/Parameter.h"
#include "support/Painting.h"
#include "ui/widgets/ComponentTree.h"

#include <set>

namespace vexa::test
{
using namespace nodalis;

namespace
{
/** Opens the paths that a visualiser builds. */
template <typename Visualiser>
struct Paths : Visualiser
{
    using Visualiser::Visualiser;

    // Emptying all three paths first lets a test rebuild after each parameter change and count
    // only the new shape. The dash and guide paths are members that rebuildPath reaches by itself,
    // so they are cleared here along with the curve that is passed in.
    void rebuild()
    {
        this->curvePath.clear();
        this->dashPath.clear();
        this->guidePath.clear();
        this->rebuildPath (this->curvePath);
    }

    using Visualiser::curvePath, Visualiser::dashPath, Visualiser::guidePath;
};

/** The points of a path's lines, without its moves. */
std::vector<juce::Point<float>> lineEndsOf (const juce::Path& path)
{
    // The start of a sub-path is left out, so a polyline through n points gives n - 1 entries.
    std::vector<juce::Point<float>> points;

    for (juce::Path::Iterator i (path); i.next();)
        if (i.elementType == juce::Path::Iterator::lineTo)
            points.push_back ({ i.x1, i.y1 });

    return points;
}

// One full period over 100 samples, for example 1 at index 25. The tests compare the editors'
// tables with it for exact equality, so the sine is computed in double and only then narrowed to
// float.
fx::CurveTable sine()
{
    fx::CurveTable x;

    for (int i = 0; i < 100; ++i)
        x[(size_t) i] = (float) std::sin (juce::MathConstants<double>::twoPi * i / 100.0);

    return x;
}

struct EffectNodeEditors : EditorFixture
{
    /** A network of one node in the graph, and the node's editor of the given type. */
    template <typename Editor>
    Editor& show (const juce::String& path)
    {
        build (makeNode ("container.chain", "net", { makeNode (path, "n") }));
        openEditor();
        auto* nc = componentOf ("n");
        auto* editor = nc != nullptr ? findDescendant<Editor> (*nc) : nullptr;

        // A function that returns a reference can't use the ASSERT macros, which return void, so a
        // missing component or editor ends the test with an exception.
        if (editor == nullptr)
            throw std::runtime_error ("no editor");

        return *editor;
    }
};
} // namespace

TEST (EffectCurves, TheStaircasesHeldSinesAndShiftedSinesOfTheEffectEditors)
{
    // BitDepth 4 in "Bipolar" rounds the ramp toward zero in steps of 1 / 2^1.6, BitDepth 16 in far finer ones.
    const auto b4 = std::pow (2.0f, 1.6f);
    const auto coarse = fx::bitcrush_editor::compute (4.0, true);

    // A step is 1 / 3.03, or about 0.33, so each value times b4 must be a whole number.
    for (auto y : coarse)
        EXPECT_NEAR (y * b4, std::round (y * b4), 1.0e-3f);

    // A set keeps distinct values only, so its size is the number of steps. Over the ramp's 0.99
    // that is 4 steps at depth 4 and about 85 at depth 16.
    const auto countSteps = [] (const fx::CurveTable& t) { return std::set<float> (t.begin(), t.end()).size(); };
    EXPECT_GT (countSteps (fx::bitcrush_editor::compute (16.0, true)), countSteps (coarse));

    // "DC" sits in the middle of each step.
    for (auto y : fx::bitcrush_editor::compute (4.0, false))
        EXPECT_NEAR (y * b4 + 0.5f, std::round (y * b4 + 0.5f), 1.0e-3f);

    // The ramp runs from -50 to -49.01: each value is its input, crushed.
    const auto b16 = std::pow (2.0, 16.0 / 2.5);
    // The inputs are negative, so rounding toward zero is std::ceil: -50 * 84.45 = -4222.4 becomes
    // -4222, which gives about -49.995.
    const auto fine = fx::bitcrush_editor::compute (16.0, true);

    for (size_t i = 0; i < fine.size(); i += 33)
        EXPECT_FLOAT_EQ (fine[i], (float) (std::ceil (b16 * ((double) i / 100.0 - 50.0)) / b16)) << i;

    // The tolerance of 0.02 is wider than one step of 1 / 84.45, about 0.012, so rounding can't
    // push the ends out of it.
    EXPECT_NEAR (fine[0], -50.0f, 0.02f);
    EXPECT_NEAR (fine[99], -49.01f, 0.02f);

    const auto x = sine();
    EXPECT_EQ (fx::sampleandhold_editor::compute (5.0), x) << "a counter below 10 holds nothing";

    // A counter of 30 holds every fourth sample, starting from the held 0.
    const auto held = fx::sampleandhold_editor::compute (30.0);
    EXPECT_EQ (held[2], 0.0f);
    EXPECT_EQ (held[3], x[3]);
    EXPECT_EQ (held[6], x[3]);
    EXPECT_EQ (held[7], x[7]);

    const struct
    {
        double frequency;
        size_t shift;
    } shifts[] = { { 20.0, 50 }, { 20000.0, 99 }, { 5.0, 50 }, { 30000.0, 99 } };

    // The last two frequencies lie outside 20 to 20000 Hz and must give the same shifts as the
    // nearest limit. At 20 Hz y[0] is x[50], half a period on, and the modulo wraps the end of the
    // table back to its start.
    for (const auto& c : shifts)
    {
        const auto y = fx::phase_delay_editor::compute (c.frequency);

        for (size_t k = 0; k < 100; ++k)
            ASSERT_EQ (y[k], x[(c.shift + k) % 100]) << c.frequency << " Hz at " << k;
    }
}

TEST (EffectCurves, TheUpDownCurveFollowsThresholdsAndRatiosButNotTheTimes)
{
    using Viz = dynamics::updown_editor::viz;

    // The defaults pass every level through.
    const auto flat = Viz::computeTransferCurve ({ -100.0, 1.0, 0.0, 1.0, 0.15, 50.0, 50.0, 1.0 });

    // Index i stands for a linear level of i / 100, which an unchanged curve returns as it is.
    for (size_t i = 0; i < flat.size(); ++i)
        EXPECT_NEAR (flat[i], (float) i / 100.0f, 1.0e-4f) << i;

    // A high threshold of -20 dB at 4:1 pulls the loud half down; attack and release change nothing.
    const auto squashed = Viz::computeTransferCurve ({ -100.0, 1.0, -20.0, 4.0, 0.0, 1.0, 900.0, 0.0 });
    // -20 dB is a level of 0.1, so 0.05 stays below the threshold and passes unchanged. A level of
    // 0.8 is about 18 dB above it; at 4:1 that leaves 4.5 dB, so the result is near -15.5 dB or
    // 0.17, well under the limit of 0.4.
    EXPECT_NEAR (squashed[5], 0.05f, 1.0e-4f);
    EXPECT_LT (squashed[80], 0.4f);
    // Only the sixth and seventh values differ from the call before, and the whole tables must be
    // identical.
    EXPECT_EQ (squashed, Viz::computeTransferCurve ({ -100.0, 1.0, -20.0, 4.0, 0.0, 300.0, 5.0, 0.0 }));
}

TEST (EffectCurves, TheUpDownCurveLiesOverAQuarterGridAndADashedDiagonal)
{
    // Collecting the segments in a set makes the comparison independent of the drawing order.
    // Pairs of floats are used because they have the ordering that a set needs. The end of each
    // line becomes the start of the next, so a polyline is split into its single segments.
    const auto segmentsOf = [] (const juce::Path& path)
    {
        std::set<std::pair<std::pair<float, float>, std::pair<float, float>>> segments;
        juce::Point<float> from;

        for (juce::Path::Iterator i (path); i.next();)
        {
            if (i.elementType == juce::Path::Iterator::startNewSubPath)
                from = { i.x1, i.y1 };
            else if (i.elementType == juce::Path::Iterator::lineTo)
            {
                segments.insert ({ { from.x, from.y }, { i.x1, i.y1 } });
                from = { i.x1, i.y1 };
            }
        }

        return segments;
    };

    Paths<dynamics::updown_editor::viz> updown (nullptr, nullptr);
    updown.rebuild();

    // Quarters are exact in binary, so the grid can be compared without a tolerance.
    std::set<std::pair<std::pair<float, float>, std::pair<float, float>>> grid;

    for (auto q : { 0.25f, 0.5f, 0.75f })
    {
        grid.insert ({ { q, 0.0f }, { q, 1.0f } });
        grid.insert ({ { 0.0f, q }, { 1.0f, q } });
    }

    EXPECT_EQ (segmentsOf (updown.guidePath), grid);
    // With y growing downwards, the line from (0, 1) to (1, 0) rises from the bottom left to the
    // top right, where output equals input.
    EXPECT_EQ (segmentsOf (updown.dashPath), (std::set<std::pair<std::pair<float, float>, std::pair<float, float>>> { { { 0.0f, 1.0f }, { 1.0f, 0.0f } } }));
    EXPECT_EQ (lineEndsOf (updown.curvePath).size(), 99u);

    // The effect editors draw their curve on no grid.
    Paths<fx::bitcrush_editor> bitcrush (nullptr, nullptr);
    bitcrush.rebuild();
    EXPECT_TRUE (bitcrush.guidePath.isEmpty());
}

TEST_F (EffectNodeEditors, TheUpDownMeterJumpsToEachPeakAndFallsByThreePercentATick)
{
    auto& editor = show<dynamics::updown_editor> ("dynamics.updown_comp");
    EXPECT_EQ (NodeComponentTable::createExtraComponent (*node ("n"))->getBounds(), juce::Rectangle<int> (0, 0, 358, 330));
    editor.setSize (358, 330);

    // The curve is the square left between the top gap and the drag strip; the meter stands 2 pixels right of it.
    auto* viz = findDescendant<dynamics::updown_editor::viz> (editor);
    ASSERT_NE (viz, nullptr);
    // The square ends at x = 38 + 282 = 320 and y = 10 + 282 = 292, which leaves 38 pixels at the
    // right and below it.
    EXPECT_EQ (viz->getBounds(), juce::Rectangle<int> (38, 10, 282, 282));
    EXPECT_EQ (editor.getMeterArea(), juce::Rectangle<int> (322, 10, 18, 282));

    auto* slot = dynamic_cast<WrapperNode*> (node ("n"))->getDataSlot();
    auto* buffer = slot->getDisplayBuffer (0);
    ASSERT_NE (buffer, nullptr);
    // One channel of 2048 samples gives room for the peaks that are written at 700 and 1400.
    buffer->setRingBufferSize (1, 2048);

    // The peak is written as a negative sample, so the meter has to measure the magnitude.
    // Clearing first removes the peak of the call before.
    const auto writePeak = [&] (float peak)
    {
        auto ring = buffer->getWriteBuffer();
        ring->clear();
        ring->setSample (0, 700, -peak);
    };

    writePeak (0.6f);
    editor.timerCallback();
    EXPECT_FLOAT_EQ (editor.getMeterValue(), 0.6f);

    writePeak (0.0f);
    editor.timerCallback();
    editor.timerCallback();
    // Two silent ticks take 0.6 to 0.582 and then to about 0.565.
    EXPECT_FLOAT_EQ (editor.getMeterValue(), 0.6f * 0.97f * 0.97f);

    // Past the first 1323 samples nothing counts, and nothing goes above 1.
    buffer->getWriteBuffer()->setSample (0, 1400, 0.9f);
    // If sample 1400 counted, the meter would jump to 0.9; instead it falls again, to about 0.548.
    editor.timerCallback();
    EXPECT_LT (editor.getMeterValue(), 0.6f);
    writePeak (3.0f);
    editor.timerCallback();
    EXPECT_FLOAT_EQ (editor.getMeterValue(), 1.0f);

    // The bar is filled white from its top, as far as the meter goes.
    const auto picture = paintToImage (editor);
    // The meter covers y = 10 to 292, so this pixel near its lower end is white only when the bar
    // is almost full, as it is at 1.
    EXPECT_EQ (picture.getPixelAt (330, 280), juce::Colours::white);
    savePicture (picture, "updown_editor");
}

TEST_F (EffectNodeEditors, TheMapOfEqualRangesDrawsTwoLevelLinesAndALevelMiddle)
{
    build (makeNode ("container.chain", "net", { makeNode ("math.map", "n") }));
    openEditor();
    auto* nc = componentOf ("n");
    ASSERT_NE (findDescendant<math::map_editor> (*nc), nullptr);

    // A second visualiser on the same node, since the editor's own paths can't be read from here.
    // It is added as a child without being made visible.
    Paths<math::map_editor> paths (node ("n"), nullptr);
    nc->addChildComponent (paths);

    // The middle is the mean of the output limits, for example (0.6 + 0.9) / 2 = 0.75, so the
    // dashed line is expected at y = 0.25.
    const struct
    {
        double inStart, inEnd, outStart, outEnd;
        float middle;
    } cases[] = { { 0.2, 0.8, 0.2, 0.8, 0.5f }, { 0.0, 1.0, 1.0, 0.0, 0.5f }, { 0.1, 0.3, 0.6, 0.9, 0.75f } };

    for (const auto& c : cases)
    {
        auto* n = node ("n");

        for (auto [index, value] : { std::pair { 0, c.inStart }, { 1, c.inEnd }, { 2, c.outStart }, { 3, c.outEnd } })
            n->getParameterAt (index)->setValueAsync (value);

        paths.rebuild();
        const auto lines = lineEndsOf (paths.curvePath);
        ASSERT_EQ (lines.size(), 2u);
        EXPECT_NEAR (lines[0].y, 1.0f - (float) c.outStart, 1.0e-5f);
        EXPECT_NEAR (lines[1].y, 1.0f - (float) c.outEnd, 1.0e-5f);
        EXPECT_EQ (paths.curvePath.getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 1.0f, 1.0f)) << "the frame of 0..1 is kept";

        const auto middle = lineEndsOf (paths.dashPath);
        ASSERT_EQ (middle.size(), 1u);
        EXPECT_NEAR (middle[0].y, 1.0f - c.middle, 1.0e-5f);
    }

    // The visualiser is a local object, so it leaves the node's component before it is destroyed.
    nc->removeChildComponent (&paths);
}

TEST_F (EffectNodeEditors, TheReverbDrawsEightNestedRectanglesAsWideAsWidthAndAsHighAsSize)
{
    build (makeNode ("container.chain", "net", { makeNode ("fx.reverb", "n") }));
    openEditor();
    Paths<fx::reverb_editor> paths (node ("n"), nullptr);
    componentOf ("n")->addChildComponent (paths);

    const struct
    {
        double damping, width, size;
    } cases[] = { { 0.0, 0.5, 0.5 }, { 1.0, 0.25, 1.0 } };

    for (const auto& c : cases)
    {
        for (auto [index, value] : { std::pair { 0, c.damping }, { 1, c.width }, { 2, c.size } })
            node ("n")->getParameterAt (index)->setValueAsync (value);

        paths.rebuild();

        // After the two moves of the frame, each rectangle is a move and three lines, closed.
        std::vector<juce::Rectangle<float>> rectangles;
        std::vector<juce::Point<float>> corners;

        for (juce::Path::Iterator i (paths.curvePath); i.next();)
        {
            // A move drops the corners gathered so far. The frame's moves are never closed, so
            // they leave no rectangle behind.
            if (i.elementType == juce::Path::Iterator::startNewSubPath)
                corners.clear();

            if (i.elementType == juce::Path::Iterator::startNewSubPath || i.elementType == juce::Path::Iterator::lineTo)
                corners.push_back ({ i.x1, i.y1 });

            if (i.elementType == juce::Path::Iterator::closePath)
            {
                const auto [left, right] = std::minmax_element (corners.begin(), corners.end(), [] (auto a, auto b) { return a.x < b.x; });
                const auto [top, bottom] = std::minmax_element (corners.begin(), corners.end(), [] (auto a, auto b) { return a.y < b.y; });
                rectangles.push_back ({ left->x, top->y, right->x - left->x, bottom->y - top->y });
            }
        }

        ASSERT_EQ (rectangles.size(), 8u) << c.damping;

        for (size_t r = 0; r < rectangles.size(); ++r)
        {
            // With damping 1, width 0.25 and size 1, rectangle 4 has f = 0.5^2 = 0.25, so it is
            // 0.125 wide and 0.25 high. Rectangle 0 shrinks to a point but still counts as one of
            // the eight, and the largest has r / 8 = 0.875.
            const auto f = (float) std::pow ((double) r / 8.0, c.damping + 1.0);
            EXPECT_NEAR (rectangles[r].getWidth(), 2.0f * (float) c.width * f, 1.0e-5f) << r;
            EXPECT_NEAR (rectangles[r].getHeight(), (float) c.size * f, 1.0e-5f) << r;
            EXPECT_NEAR (rectangles[r].getCentreX(), 0.5f, 1.0e-5f);
            EXPECT_NEAR (rectangles[r].getCentreY(), 0.5f, 1.0e-5f);
        }
    }

    componentOf ("n")->removeChildComponent (&paths);
}

TEST_F (EffectNodeEditors, EachEffectEditorDrawsItsCurveInTheNodesColour)
{
    for (const auto* path : { "fx.bitcrush", "fx.sampleandhold", "fx.phase_delay", "fx.reverb" })
    {
        // The window of the last round is closed before build sets up the next network, so it
        // doesn't go on showing the old nodes.
        window.reset();
        build (makeNode ("container.chain", "net", { makeNode (path, "n") }));
        // The colour is stored as a 64 bit number because 0xff40c040 doesn't fit into a signed 32
        // bit int.
        node ("n")->getValueTree().setProperty ("NodeColour", (juce::int64) 0xff40c040, nullptr);
        openEditor();
        auto* nc = componentOf ("n");
        ASSERT_NE (nc, nullptr) << path;
        auto* viz = findDescendant<simple_visualiser> (*nc);
        ASSERT_NE (viz, nullptr) << path;
        // Called by hand so that the picture doesn't depend on when the timer first fires.
        viz->timerCallback();

        const auto picture = paintToImage (*viz);
        EXPECT_GT (countPixels (picture, picture.getBounds(), juce::Colour (0xff40c040), 40), 20) << path;
        savePicture (picture, juce::String (path).fromFirstOccurrenceOf (".", false, false) + "_editor");
    }
}
} // namespace vexa::test
