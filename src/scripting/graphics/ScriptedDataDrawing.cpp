/*
 * Forwards the drawing of tables, slider packs and number tags to script functions. The Laf
 * methods hand draw a Hook and two lambdas: the first fills a DynamicObject with the values that
 * the script function reads, the second holds the drawing used in its place. What the lambdas
 * capture they capture by reference, so they are valid only while the method that made them runs.
 * The property names are the interface to scripts, so a renamed key breaks the scripts that read
 * it. The put helpers at the top keep the colours alike across the hooks of one kind of component.
 */
#include "data/SliderPackData.h"
#include "scripting/graphics/ScriptedLookAndFeelDispatch.h"

namespace vexa::ScriptingObjects
{
namespace
{
using namespace LookAndFeelDispatch;

/** The table editor's colours, "itemColour" and "itemColour2" crossed as scripts know them. */
void putTableColours (juce::DynamicObject& o, const TableEditor& editor)
{
    putComponentColours (o, editor, { { "bgColour", 0x400 }, { "itemColour", 0x402 }, { "itemColour2", 0x401 }, { "textColour", 0x403 } });
}

// Shares the id and four colours among the slider pack hooks. JUCE's own slider colour ids carry
// the pack's colours: the thumb gives itemColour, the text box outline itemColour2 and the track
// textColour, so a colour set under another id does not show up here.
void putPackColours (juce::DynamicObject& o, const SliderPack& pack)
{
    o.setProperty ("id", pack.getName());
    putComponentColours (o, pack,
                         { { "bgColour", juce::Slider::backgroundColourId },
                           { "itemColour", juce::Slider::thumbColourId },
                           { "itemColour2", juce::Slider::textBoxOutlineColourId },
                           { "textColour", juce::Slider::trackColourId } });
}

// Draws a dot of 4 by 4 units centred on the point: (10, 20) gives the square from (8, 18) to (12,
// 22). The corner size of 2 is half the side, so the square comes out as a circle. The colour is
// whatever the caller has set on the context beforehand.
void fillHandle (juce::Graphics& g, juce::Point<float> p, bool outline)
{
    const juce::Rectangle<float> square (p.x - 2.0f, p.y - 2.0f, 4.0f, 4.0f);

    if (outline)
        g.drawRoundedRectangle (square, 2.0f, 1.0f);
    else
        g.fillRoundedRectangle (square, 2.0f);
}
} // namespace

//==============================================================================
void ScriptedLookAndFeel::Laf::drawTableBackground (juce::Graphics& g, TableEditor& editor, juce::Rectangle<float> area,
                                                     double displayPosition)
{
    // Without a function the background is not drawn at all.
    draw (
        *this, g, Hook::drawTableBackground, &editor,
        [&] (juce::DynamicObject& o)
        {
            // The parameter hides the helper of the same name, so the helper has to be called with
            // its namespace.
            o.setProperty ("area", LookAndFeelDispatch::area (area));
            o.setProperty ("id", editor.getName());
            o.setProperty ("position", displayPosition);
            o.setProperty ("enabled", editor.isEnabled());
            putTableColours (o, editor);
            putParentTileType (editor, o);
        },
        [] {});
}

void ScriptedLookAndFeel::Laf::drawTablePath (juce::Graphics& g, TableEditor& editor, const juce::Path& path, juce::Rectangle<float> area,
                                               float lineThickness)
{
    draw (
        *this, g, Hook::drawTablePath, &editor,
        [&] (juce::DynamicObject& o)
        {
            // The script gets a path object made from the path, while the stock method below takes
            // the juce::Path itself.
            o.setProperty ("path", makePath (*this, path));
            o.setProperty ("area", LookAndFeelDispatch::area (area));
            o.setProperty ("lineThickness", lineThickness);
            o.setProperty ("enabled", editor.isEnabled());
            putTableColours (o, editor);
            putParentTileType (editor, o);
        },
        [&] { TableEditor::LookAndFeelMethods::drawTablePath (g, editor, path, area, lineThickness); });
}

void ScriptedLookAndFeel::Laf::drawTablePoint (juce::Graphics& g, TableEditor& editor, juce::Rectangle<float> area, bool isEdge,
                                                bool isHover, bool isDragged)
{
    draw (
        *this, g, Hook::drawTablePoint, &editor,
        [&] (juce::DynamicObject& o)
        {
            // The point's rectangle goes out as tablePoint, where the other table hooks use the
            // key area.
            o.setProperty ("tablePoint", LookAndFeelDispatch::area (area));
            o.setProperty ("isEdge", isEdge);
            o.setProperty ("hover", isHover);
            o.setProperty ("clicked", false);
            o.setProperty ("enabled", editor.isEnabled());
            putTableColours (o, editor);
            putParentTileType (editor, o);
        },
        [&] { TableEditor::LookAndFeelMethods::drawTablePoint (g, editor, area, isEdge, isHover, isDragged); });
}

void ScriptedLookAndFeel::Laf::drawTableRuler (juce::Graphics& g, TableEditor& editor, juce::Rectangle<float> area, float lineThickness,
                                                double displayPosition)
{
    draw (
        *this, g, Hook::drawTableRuler, &editor,
        [&] (juce::DynamicObject& o)
        {
            o.setProperty ("area", LookAndFeelDispatch::area (area));
            o.setProperty ("position", displayPosition);
            o.setProperty ("lineThickness", lineThickness);
            o.setProperty ("enabled", editor.isEnabled());
            putTableColours (o, editor);
            putParentTileType (editor, o);
        },
        [&] { TableEditor::LookAndFeelMethods::drawTableRuler (g, editor, area, lineThickness, displayPosition); });
}

//==============================================================================
void ScriptedLookAndFeel::Laf::drawSliderPackBackground (juce::Graphics& g, SliderPack& pack)
{
    draw (
        *this, g, Hook::drawSliderPackBackground, &pack,
        [&] (juce::DynamicObject& o)
        {
            putPackColours (o, pack);
            o.setProperty ("numSliders", pack.getNumSliders());
            // A pack can be without data, and -1 then tells the script that there is no index to
            // show. A function that uses the value as a slider index has to test for it first.
            o.setProperty ("displayIndex", pack.getData() != nullptr ? pack.getData()->getNextIndexToDisplay() : -1);
            o.setProperty ("area", localArea (pack));
        },
        [&] { SliderPack::LookAndFeelMethods::drawSliderPackBackground (g, pack); });
}

void ScriptedLookAndFeel::Laf::drawSliderPackFlashOverlay (juce::Graphics& g, SliderPack& pack, int index, juce::Rectangle<int> bounds,
                                                            float intensity)
{
    draw (
        *this, g, Hook::drawSliderPackFlashOverlay, &pack,
        [&] (juce::DynamicObject& o)
        {
            putPackColours (o, pack);
            o.setProperty ("numSliders", pack.getNumSliders());
            // Here displayIndex is the slider that flashes, as given by the caller, and not the
            // data's next index as in the background hook.
            o.setProperty ("displayIndex", index);
            o.setProperty ("value", pack.getValue (index));
            o.setProperty ("intensity", intensity);
            // Takes the left edge and width from bounds but the whole height from the pack: bounds
            // of (30, 40, 10, 60) in a pack 100 high give the script (30, 0, 10, 100). The stock
            // drawing fills just the bounds.
            o.setProperty ("area", area (juce::Rectangle<int> (bounds.getX(), 0, bounds.getWidth(), pack.getHeight())));
        },
        [&]
        {
            // Both ends are clamped before the cast, since a value beyond 255 would wrap around in
            // a uint8. An intensity of 0.5 gives 127.5, which nearbyint rounds to the even 128 in
            // the default rounding mode, and 1.2 gives 255.
            const auto alpha = intensity <= 0.0f ? 0 : intensity >= 1.0f ? 255 : (int) std::nearbyint (intensity * 255.0f);
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) alpha));
            g.fillRect (bounds);
        });
}

void ScriptedLookAndFeel::Laf::drawSliderPackRightClickLine (juce::Graphics& g, SliderPack& pack, juce::Line<float> line)
{
    draw (
        *this, g, Hook::drawSliderPackRightClickLine, &pack,
        [&] (juce::DynamicObject& o)
        {
            putPackColours (o, pack);
            o.setProperty ("x1", line.getStartX());
            o.setProperty ("x2", line.getEndX());
            o.setProperty ("y1", line.getStartY());
            o.setProperty ("y2", line.getEndY());
        },
        [&]
        {
            // The line and the rims of the handles come first at an alpha of 60 percent (0x99),
            // then the insides at 20 percent (0x33). The second setColour must stay between the
            // two pairs of calls, because fillHandle draws in the context's current colour.
            g.setColour (juce::Colour (0x99ffffff));
            g.drawLine (line, 1.0f);
            fillHandle (g, line.getStart(), true);
            fillHandle (g, line.getEnd(), true);
            g.setColour (juce::Colour (0x33ffffff));
            fillHandle (g, line.getStart(), false);
            fillHandle (g, line.getEnd(), false);
        });
}

void ScriptedLookAndFeel::Laf::drawSliderPackTextPopup (juce::Graphics& g, SliderPack& pack, const juce::String& text)
{
    draw (
        *this, g, Hook::drawSliderPackTextPopup, &pack,
        [&] (juce::DynamicObject& o)
        {
            putPackColours (o, pack);
            o.setProperty ("index", pack.getCurrentlyDraggedSliderIndex());
            o.setProperty ("value", pack.getCurrentlyDraggedSliderValue());
            o.setProperty ("area", localArea (pack));
            o.setProperty ("text", text);
        },
        [&] { SliderPack::LookAndFeelMethods::drawSliderPackTextPopup (g, pack, text); });
}

//==============================================================================
void ScriptedLookAndFeel::Laf::drawNumberTag (juce::Graphics& g, NumberTag& tag, juce::Colour glow, juce::Rectangle<int> area, int offset,
                                               int size, int number)
{
    // One lambda for two uses: the early return below and the fallback handed to draw.
    const auto drawDefault = [&] { NumberTag::LookAndFeelMethods::drawNumberTag (g, tag, glow, area, offset, size, number); };

    // A number of -1 goes straight to the stock method, and no script is asked.
    if (number == -1)
        return drawDefault();

    // The hook gets nullptr in place of a component, so the lambda takes the colours from the tag
    // itself.
    draw (
        *this, g, Hook::drawNumberTag, nullptr,
        [&] (juce::DynamicObject& o)
        {
            o.setProperty ("area", LookAndFeelDispatch::area (area));
            // Scripts count from zero here: number 1 gives a macroIndex of 0.
            o.setProperty ("macroIndex", number - 1);
            putControlColours (o, tag);
        },
        drawDefault, Ask::always);
}
} // namespace vexa::ScriptingObjects
