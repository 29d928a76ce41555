/*
 * Lets scripts draw envelope graphs, filter graphs and the displays built on
 * RingBufferComponentBase, with a stock drawing as the other choice. Most methods hand draw a
 * Hook, the component and two lambdas, one that fills the script's object and one that draws
 * without the script. The three families have a colour helper each, because their colour ids and
 * keys differ. The analyser methods must first find the component behind the display and also work
 * when there is none. drawGonioMeterDots asks no script and goes straight to the stock method.
 */
#include "scripting/graphics/ScriptedLookAndFeelDispatch.h"

namespace vexa::ScriptingObjects
{
namespace
{
using namespace LookAndFeelDispatch;

// The envelope's ids are the plain numbers 0 to 3, and its first item key is itemColour without a
// 1, unlike the keys of the filter and the analyser displays. Scripts read these names, so the
// difference has to stay.
void putEnvelopeColours (juce::DynamicObject& o, const AhdsrGraph& graph)
{
    putComponentColours (o, graph, { { "bgColour", 0 }, { "itemColour", 1 }, { "itemColour2", 2 }, { "itemColour3", 3 } });
}

void putFilterColours (juce::DynamicObject& o, const juce::Component& c)
{
    putComponentColours (o, c,
                         { { "bgColour", 0x400 }, { "itemColour1", 0x401 }, { "itemColour2", 0x402 }, { "itemColour3", 0x403 }, { "textColour", 0x404 } });
}

void putDisplayColours (juce::DynamicObject& o, const juce::Component& c)
{
    putComponentColours (o, c, { { "bgColour", 12 }, { "itemColour1", 13 }, { "itemColour2", 14 } });
}

// The base need not be a component itself, so the dynamic_cast looks for one in the display's
// actual class and gives null when there is none. The analyser methods test for null before they
// read an area or colours from the result.
juce::Component* asComponent (RingBufferComponentBase& display) { return dynamic_cast<juce::Component*> (&display); }

// Cuts the ball's position down to its whole part, which scripts get as currentState: 2.7 gives 2,
// and 2.99 still gives 2.
int getCurrentState (const AhdsrGraph& graph) { return (int) graph.getBallPosition(); }
} // namespace

//==============================================================================
void ScriptedLookAndFeel::Laf::drawAhdsrBackground (juce::Graphics& g, AhdsrGraph& graph)
{
    draw (
        *this, g, Hook::drawAhdsrBackground, &graph,
        [&] (juce::DynamicObject& o)
        {
            o.setProperty ("enabled", graph.isEnabled());
            o.setProperty ("area", area (graph.getBounds()));
            putEnvelopeColours (o, graph);
            putParentTileType (graph, o);
        },
        [&]
        {
            g.setColour (graph.getColourFor (RingBufferComponentBase::backgroundColour));
            g.fillRect (graph.getLocalBounds());
        });
}

void ScriptedLookAndFeel::Laf::drawAhdsrPath (juce::Graphics& g, AhdsrGraph& graph, const juce::Path& path, bool isActive)
{
    draw (
        *this, g, Hook::drawAhdsrPath, &graph,
        [&] (juce::DynamicObject& o)
        {
            o.setProperty ("enabled", graph.isEnabled());
            o.setProperty ("isActive", isActive);
            o.setProperty ("path", makePath (*this, path));
            o.setProperty ("currentState", getCurrentState (graph));
            // This is the area of the curve and not of the graph, so a low curve gives a flat
            // rectangle. The ball's hook passes the graph's whole local area under the same key.
            o.setProperty ("area", area (path.getBounds()));
            putEnvelopeColours (o, graph);
            putParentTileType (graph, o);
        },
        [&] { AhdsrGraph::LookAndFeelMethods::drawAhdsrPath (g, graph, path, isActive); });
}

void ScriptedLookAndFeel::Laf::drawAhdsrBall (juce::Graphics& g, AhdsrGraph& graph, juce::Point<float> position)
{
    draw (
        *this, g, Hook::drawAhdsrBall, &graph,
        [&] (juce::DynamicObject& o)
        {
            o.setProperty ("area", localArea (graph));
            // The point goes out as an array of two numbers, x first, so a script reads
            // position[0] and position[1].
            o.setProperty ("position", juce::Array<juce::var> { position.x, position.y });
            o.setProperty ("currentState", getCurrentState (graph));
            o.setProperty ("enabled", graph.isEnabled());
            putEnvelopeColours (o, graph);
            putParentTileType (graph, o);
        },
        [&] { AhdsrGraph::LookAndFeelMethods::drawAhdsrBall (g, graph, position); });
}

//==============================================================================
void ScriptedLookAndFeel::Laf::drawFilterBackground (juce::Graphics& g, FilterGraph& graph)
{
    draw (
        *this, g, Hook::drawFilterBackground, &graph,
        [&] (juce::DynamicObject& o)
        {
            o.setProperty ("area", localArea (graph));
            putFilterColours (o, graph);
        },
        [&] { FilterGraph::LookAndFeelMethods::drawFilterBackground (g, graph); });
}

void ScriptedLookAndFeel::Laf::drawFilterPath (juce::Graphics& g, FilterGraph& graph, const juce::Path& response)
{
    draw (
        *this, g, Hook::drawFilterPath, &graph,
        [&] (juce::DynamicObject& o)
        {
            o.setProperty ("area", localArea (graph));
            o.setProperty ("path", makePath (*this, response));
            // The key area covers the whole graph, while pathArea holds the bounds of the curve
            // alone, which can be smaller than the graph or reach beyond it.
            o.setProperty ("pathArea", area (response.getBounds()));
            putFilterColours (o, graph);
        },
        [&] { FilterGraph::LookAndFeelMethods::drawFilterPath (g, graph, response); });
}

void ScriptedLookAndFeel::Laf::drawFilterGridLines (juce::Graphics& g, FilterGraph& graph, const juce::Path& grid)
{
    draw (
        *this, g, Hook::drawFilterGridLines, &graph,
        [&] (juce::DynamicObject& o)
        {
            o.setProperty ("area", localArea (graph));
            o.setProperty ("grid", makePath (*this, grid));
            putFilterColours (o, graph);
        },
        [&] { FilterGraph::LookAndFeelMethods::drawFilterGridLines (g, graph, grid); });
}

//==============================================================================
void ScriptedLookAndFeel::Laf::drawAnalyserBackground (juce::Graphics& g, RingBufferComponentBase& display, juce::Rectangle<float> fill)
{
    // Null if the display is no component. The script's object then lacks the colours, but the
    // stock drawing still works, because it asks the display itself for its colour.
    auto* component = asComponent (display);

    draw (
        *this, g, Hook::drawAnalyserBackground, component,
        [&] (juce::DynamicObject& o)
        {
            // The rectangle comes from the caller, so the area is there even without a component.
            // The path and grid hooks have to leave theirs out in that case.
            o.setProperty ("area", area (fill));

            if (component != nullptr)
                putDisplayColours (o, *component);
        },
        [&]
        {
            g.setColour (display.getColourFor (RingBufferComponentBase::backgroundColour));
            g.fillRect (fill);
        });
}

void ScriptedLookAndFeel::Laf::drawAnalyserPath (juce::Graphics& g, RingBufferComponentBase& display, const juce::Path& path)
{
    auto* component = asComponent (display);

    draw (
        *this, g, Hook::drawAnalyserPath, component,
        [&] (juce::DynamicObject& o)
        {
            // Null is tested here and again below, which keeps the properties in the order area,
            // path, pathArea and colours.
            if (component != nullptr)
                o.setProperty ("area", localArea (*component));

            o.setProperty ("path", makePath (*this, path));
            o.setProperty ("pathArea", area (path.getBounds()));

            if (component != nullptr)
                putDisplayColours (o, *component);
        },
        [&]
        {
            g.setColour (display.getColourFor (RingBufferComponentBase::fillColour));
            g.fillPath (path);
        });
}

void ScriptedLookAndFeel::Laf::drawAnalyserGrid (juce::Graphics& g, RingBufferComponentBase& display, const juce::Path& grid)
{
    auto* component = asComponent (display);

    draw (
        *this, g, Hook::drawAnalyserGrid, component,
        [&] (juce::DynamicObject& o)
        {
            if (component != nullptr)
                o.setProperty ("area", localArea (*component));

            o.setProperty ("grid", makePath (*this, grid));

            if (component != nullptr)
                putDisplayColours (o, *component);
        },
        [&]
        {
            g.setColour (display.getColourFor (RingBufferComponentBase::lineColour));
            // Grid lines enclose nothing that should be filled, so the path is stroked, one unit
            // wide, where drawAnalyserPath fills its path.
            g.strokePath (grid, juce::PathStrokeType (1.0f));
        });
}

void ScriptedLookAndFeel::Laf::drawGonioMeterDots (juce::Graphics& g, RingBufferComponentBase& display, const juce::RectangleList<float>& dots,
                                                    int index)
{
    // The index is held within 0 to 5 before the stock method gets it: -1 becomes 0 and 9 becomes
    // 5.
    RingBufferComponentBase::LookAndFeelMethods::drawGonioMeterDots (g, display, dots, std::clamp (index, 0, 5));
}
} // namespace vexa::ScriptingObjects
