/*
 * Offers filter handles, keyboard keys, the MIDI dropper, wavetable displays and peak meters to
 * functions of a script. Each method describes one drawing as keys of a draw object, passes its
 * component along, and hands its own arguments unchanged to the base drawing if the script does
 * not draw. Helpers write the groups of keys that several methods share, so that related functions
 * see the same names. No state is kept here between calls: everything a script learns comes from
 * the arguments, the component and its parents.
 */
#include "core/processors/Processor.h"
#include "scripting/graphics/ScriptedLookAndFeelDispatch.h"
#include "ui/tiles/panels/PanelWithProcessorConnection.h"

namespace vexa::ScriptingObjects
{
namespace
{
using namespace LookAndFeelDispatch;

/** The id of the processor of the first panel with one above the component; empty if that panel shows none. */
void putProcessorId (juce::DynamicObject& o, const juce::Component& component)
{
    // The search starts at the parent, so the component itself is not considered. Without such a
    // panel the key is left out altogether, which a script can tell from the empty id of a panel
    // that has no processor.
    if (const auto* panel = component.findParentComponentOfClass<PanelWithProcessorConnection>())
    {
        const auto* processor = panel->getCurrentProcessor();
        o.setProperty ("processorId", processor != nullptr ? processor->getId() : juce::String());
    }
}

// White and black keys get the same properties, so only the name of the function tells a script
// which kind it draws. The flags come as isOver, isDown here but as isDown, isOver in the two note
// methods; both are bools, so the compiler would not notice a swap.
void putKey (juce::DynamicObject& o, int x, int y, int w, int h, int noteNumber, bool isOver, bool isDown, juce::Colour keyColour)
{
    o.setProperty ("area", area (juce::Rectangle<int> (x, y, w, h)));
    o.setProperty ("noteNumber", noteNumber);
    o.setProperty ("hover", isOver);
    o.setProperty ("down", isDown);
    o.setProperty ("keyColour", colour (keyColour));
}

// Both wavetable methods come through here to keep one mapping: the line colour is "itemColour"
// and the frame colour "itemColour2".
void putWaterfallColours (juce::DynamicObject& o, const juce::Component& waterfall)
{
    putComponentColours (o, waterfall,
                         { { "bgColour", WaterfallLookAndFeelMethods::backgroundColourId },
                           { "itemColour", WaterfallLookAndFeelMethods::lineColourId },
                           { "itemColour2", WaterfallLookAndFeelMethods::frameColourId },
                           { "textColour", WaterfallLookAndFeelMethods::textColourId } });
}

// A span does not own its values, so they are copied into an array that the script may keep after
// the call. An empty span gives an empty array, not undefined.
juce::var toArray (std::span<const float> values)
{
    juce::Array<juce::var> list;

    for (const auto value : values)
        list.add (value);

    return list;
}
} // namespace

void ScriptedLookAndFeel::Laf::drawFilterDragHandle (juce::Graphics& g, juce::Component& overlay, int index, juce::Rectangle<float> handleBounds,
                                                      const DragData& data, const juce::Font& font)
{
    // One call draws one handle. "area" is the whole overlay, while "handle" holds the bounds of
    // the handle with this index. The font is not among the keys and goes to the default alone.
    draw (
        *this, g, Hook::drawFilterDragHandle, &overlay,
        [&] (juce::DynamicObject& o)
        {
            o.setProperty ("area", localArea (overlay));
            o.setProperty ("index", index);
            o.setProperty ("handle", area (handleBounds));
            o.setProperty ("selected", data.selected);
            o.setProperty ("enabled", data.enabled);
            o.setProperty ("drag", data.drag);
            o.setProperty ("hover", data.hover);
            o.setProperty ("frequency", data.frequency);
            o.setProperty ("Q", data.q);
            o.setProperty ("gain", data.gain);
            o.setProperty ("type", data.type);
            // These keys count from "itemColour1" and go on to "itemColour3", so neither
            // putControlColours nor putWaterfallColours would fit. The ids are bare numbers:
            // changing one changes which colour of the overlay its key reads.
            putComponentColours (o, overlay,
                                 { { "bgColour", 0x400 }, { "itemColour1", 0x401 }, { "itemColour2", 0x402 }, { "itemColour3", 0x403 }, { "textColour", 0x404 } });
        },
        [&] { FilterDragOverlayLookAndFeelMethods::drawFilterDragHandle (g, overlay, index, handleBounds, data, font); });
}

void ScriptedLookAndFeel::Laf::drawKeyboardBackground (juce::Graphics& g, juce::Component& keyboard, int width, int height)
{
    // The area starts at (0, 0) and takes its size from the arguments, not from the bounds of the
    // component as localArea does.
    draw (
        *this, g, Hook::drawKeyboardBackground, &keyboard,
        [&] (juce::DynamicObject& o) { o.setProperty ("area", area (juce::Rectangle<int> (width, height))); },
        [&] { CustomKeyboardLookAndFeelBase::drawKeyboardBackground (g, keyboard, width, height); });
}

void ScriptedLookAndFeel::Laf::drawWhiteNote (juce::Colour keyColour, juce::Component& keyboard, int midiNoteNumber, juce::Graphics& g, int x,
                                               int y, int w, int h, bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour)
{
    // The line and text colours are not passed to the script. A function that draws the key has to
    // choose its own or take them from elsewhere.
    draw (
        *this, g, Hook::drawWhiteNote, &keyboard,
        [&] (juce::DynamicObject& o) { putKey (o, x, y, w, h, midiNoteNumber, isOver, isDown, keyColour); },
        [&]
        {
            CustomKeyboardLookAndFeelBase::drawWhiteNote (keyColour, keyboard, midiNoteNumber, g, x, y, w, h, isDown, isOver, lineColour,
                                                          textColour);
        });
}

void ScriptedLookAndFeel::Laf::drawBlackNote (juce::Colour keyColour, juce::Component& keyboard, int midiNoteNumber, juce::Graphics& g, int x,
                                               int y, int w, int h, bool isDown, bool isOver, juce::Colour noteFillColour)
{
    // As with white keys, "keyColour" is the one colour that the script gets; noteFillColour goes
    // to the default only.
    draw (
        *this, g, Hook::drawBlackNote, &keyboard,
        [&] (juce::DynamicObject& o) { putKey (o, x, y, w, h, midiNoteNumber, isOver, isDown, keyColour); },
        [&] { CustomKeyboardLookAndFeelBase::drawBlackNote (keyColour, keyboard, midiNoteNumber, g, x, y, w, h, isDown, isOver, noteFillColour); });
}

void ScriptedLookAndFeel::Laf::drawMidiDropper (juce::Graphics& g, juce::Rectangle<float> dropArea, const juce::String& text,
                                                 juce::Component& component, const MidiFileDragAndDropperLookAndFeelMethods::State& state)
{
    draw (
        *this, g, Hook::drawMidiDropper, &component,
        [&] (juce::DynamicObject& o)
        {
            // The area is the one that the caller passed, which need not be the bounds of the
            // component.
            o.setProperty ("area", area (dropArea));
            o.setProperty ("hover", state.hover);
            o.setProperty ("active", state.active);
            o.setProperty ("externalDrag", state.externalDrag);
            // putControlColours cannot be used here, because the ids mean something else for this
            // component: 0xff123535 is read as "itemColour", while the shared helper reads the
            // same id as "bgColour". There is no second item colour.
            putComponentColours (o, component, { { "bgColour", (int) 0xff123532 }, { "itemColour", (int) 0xff123535 }, { "textColour", (int) 0xff123536 } });
            o.setProperty ("text", text);
        },
        [&] { MidiFileDragAndDropperLookAndFeelMethods::drawMidiDropper (g, dropArea, text, component, state); });
}

void ScriptedLookAndFeel::Laf::drawWavetableBackground (juce::Graphics& g, juce::Component& waterfall, bool isEmpty)
{
    // The processor id and the tile type come from the parents of the waterfall, so they depend on
    // where it is placed. The path method adds the same keys, which lets both script functions
    // tell one display from another.
    draw (
        *this, g, Hook::drawWavetableBackground, &waterfall,
        [&] (juce::DynamicObject& o)
        {
            o.setProperty ("area", localArea (waterfall));
            o.setProperty ("isEmpty", isEmpty);
            putProcessorId (o, waterfall);
            putParentTileType (waterfall, o);
            putWaterfallColours (o, waterfall);
        },
        [&] { WaterfallLookAndFeelMethods::drawWavetableBackground (g, waterfall, isEmpty); });
}

void ScriptedLookAndFeel::Laf::drawWavetablePath (juce::Graphics& g, juce::Component& waterfall, const juce::Path& path, int tableIndex,
                                                   bool isStereo, int currentTableIndex, int numTables)
{
    // One call draws one path. A script that wants to treat the current table differently compares
    // "tableIndex" with "currentTableIndex".
    draw (
        *this, g, Hook::drawWavetablePath, &waterfall,
        [&] (juce::DynamicObject& o)
        {
            // This is the bounding box of the path, unlike the background's "area", which covers
            // the whole waterfall.
            o.setProperty ("area", area (path.getBounds()));
            // The script gets its own copy, so it can scale or move the path without changing the
            // one that the default would draw.
            o.setProperty ("path", makePath (*this, path));
            o.setProperty ("tableIndex", tableIndex);
            o.setProperty ("isStereo", isStereo);
            o.setProperty ("currentTableIndex", currentTableIndex);
            o.setProperty ("numTables", numTables);
            putProcessorId (o, waterfall);
            putParentTileType (waterfall, o);
            putWaterfallColours (o, waterfall);
        },
        [&] { WaterfallLookAndFeelMethods::drawWavetablePath (g, waterfall, path, tableIndex, isStereo, currentTableIndex, numTables); });
}

void ScriptedLookAndFeel::Laf::drawMatrixPeakMeter (juce::Graphics& g, std::span<const float> peaks, std::span<const float> maxima,
                                                     bool isVertical, float segmentSize, float gap, juce::Component& meter)
{
    // The script receives all channels in one call and lays out the segments itself, from
    // "isVertical", "segmentSize" and "paddingSize", which holds the gap.
    draw (
        *this, g, Hook::drawMatrixPeakMeter, &meter,
        [&] (juce::DynamicObject& o)
        {
            o.setProperty ("area", localArea (meter));
            // The cast is needed because juce::var has no constructor for size_t.
            o.setProperty ("numChannels", (int) peaks.size());
            o.setProperty ("peaks", toArray (peaks));
            // first() must not be asked for more elements than the span has, hence the minimum.
            // With 2 peaks and 6 maxima the script gets 2 maxima; with 4 peaks and 2 maxima it
            // also gets 2, so "maxPeaks" can be shorter than "numChannels".
            o.setProperty ("maxPeaks", toArray (maxima.first (std::min (maxima.size(), peaks.size()))));
            o.setProperty ("isVertical", isVertical);
            o.setProperty ("segmentSize", segmentSize);
            o.setProperty ("paddingSize", gap);
            putProcessorId (o, meter);
            // The ids do not follow the order of the keys: "itemColour" reads id 2 and
            // "itemColour2" id 1.
            putComponentColours (o, meter, { { "bgColour", 0 }, { "itemColour", 2 }, { "itemColour2", 1 }, { "textColour", 3 } });
        },
        [&] { MatrixPeakMeterLookAndFeelMethods::drawMatrixPeakMeter (g, peaks, maxima, isVertical, segmentSize, gap, meter); });
}
} // namespace vexa::ScriptingObjects
