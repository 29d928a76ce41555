/*
 * Lets functions of a script draw the parts of the preset browser and supply its icons. Each draw
 * method fills a draw object with the area, the texts and the state of its part, and falls back to
 * PresetBrowserLookAndFeelMethods, which is also a base of the look itself. The colours therefore
 * come from the fields of the look and not from a component. Icons take a different route: the
 * script is asked for a path, and the built-in one replaces a missing or unsuitable answer.
 */
#include "scripting/graphics/PathObject.h"
#include "scripting/graphics/ScriptedLookAndFeelDispatch.h"

namespace vexa::ScriptingObjects
{
namespace
{
using namespace LookAndFeelDispatch;

// The callers pass the look itself. Its highlight colour appears as "itemColour" and the
// background of its modal windows as "itemColour2".
void putBrowserColours (juce::DynamicObject& o, const PresetBrowserLookAndFeelMethods& methods)
{
    putDataColours (o, methods.backgroundColour, methods.highlightColour, methods.modalBackgroundColour, methods.textColour);
}
} // namespace

// The function gets the id itself as its argument and not a draw object, so this does not go
// through askValue. Without a function, or with a result that is no path object, the built-in icon
// for the same id is returned.
juce::Path ScriptedLookAndFeel::Laf::createPresetBrowserIcons (const juce::String& id)
{
    const auto object = findFunction (Hook::createPresetBrowserIcons);

    if (object != nullptr)
        if (const auto* path = objectAs<PathObject> (object->invokeValueFunction (getName (Hook::createPresetBrowserIcons), id)))
            return path->getPath();

    return PresetBrowserLookAndFeelMethods::createPresetBrowserIcons (id);
}

void ScriptedLookAndFeel::Laf::drawPresetBrowserBackground (juce::Graphics& g, juce::Component& browser)
{
    // The one drawing of the browser that has a component to pass on; the others hand nullptr to
    // draw().
    draw (
        *this, g, Hook::drawPresetBrowserBackground, &browser,
        [&] (juce::DynamicObject& o)
        {
            o.setProperty ("area", localArea (browser));
            putBrowserColours (o, *this);
        },
        [&] { PresetBrowserLookAndFeelMethods::drawPresetBrowserBackground (g, browser); });
}

void ScriptedLookAndFeel::Laf::drawPresetBrowserColumnBackground (juce::Graphics& g, int columnIndex, juce::Rectangle<int> listArea,
                                                                   const juce::String& emptyText)
{
    // The text is passed on as it comes, so the script also gets the key when the string is empty
    // and should test it before drawing.
    draw (
        *this, g, Hook::drawPresetBrowserColumnBackground, nullptr,
        [&] (juce::DynamicObject& o)
        {
            o.setProperty ("area", area (listArea));
            o.setProperty ("columnIndex", columnIndex);
            o.setProperty ("text", emptyText);
            putBrowserColours (o, *this);
        },
        [&] { PresetBrowserLookAndFeelMethods::drawPresetBrowserColumnBackground (g, columnIndex, listArea, emptyText); });
}

void ScriptedLookAndFeel::Laf::drawPresetBrowserTag (juce::Graphics& g, bool blinking, bool active, bool selected, const juce::String& name,
                                                      juce::Rectangle<int> tagArea)
{
    draw (
        *this, g, Hook::drawPresetBrowserTag, nullptr,
        [&] (juce::DynamicObject& o)
        {
            o.setProperty ("area", area (tagArea));
            o.setProperty ("text", name);
            o.setProperty ("blinking", blinking);
            // The active state of a tag is called "value" here, as for a button; there is no
            // "active" key.
            o.setProperty ("value", active);
            o.setProperty ("selected", selected);
            putBrowserColours (o, *this);
        },
        [&] { PresetBrowserLookAndFeelMethods::drawPresetBrowserTag (g, blinking, active, selected, name, tagArea); });
}

void ScriptedLookAndFeel::Laf::drawPresetBrowserDialog (juce::Graphics& g, juce::Rectangle<int> dialogArea, juce::Rectangle<int> labelArea,
                                                         const juce::String& title, const juce::String& text)
{
    // Ask::always at the end makes this differ from the other drawings: the keys are built and the
    // function is called whenever the look has a script object, registered or not. The default
    // dialog then depends on invokeDrawFunction returning false.
    draw (
        *this, g, Hook::drawPresetBrowserDialog, nullptr,
        [&] (juce::DynamicObject& o)
        {
            o.setProperty ("area", area (dialogArea));
            o.setProperty ("labelArea", area (labelArea));
            o.setProperty ("title", title);
            o.setProperty ("text", text);
            putBrowserColours (o, *this);
        },
        [&] { PresetBrowserLookAndFeelMethods::drawPresetBrowserDialog (g, dialogArea, labelArea, title, text); }, Ask::always);
}

void ScriptedLookAndFeel::Laf::drawPresetBrowserListItem (juce::Graphics& g, int columnIndex, int rowIndex, const juce::String& name,
                                                           juce::Rectangle<int> itemArea, bool selected, bool deleteMode, bool hover)
{
    // The delete mode is not among the keys, so only the default drawing can react to it. The row
    // and column indices are passed on as they come.
    draw (
        *this, g, Hook::drawPresetBrowserListItem, nullptr,
        [&] (juce::DynamicObject& o)
        {
            o.setProperty ("area", area (itemArea));
            o.setProperty ("columnIndex", columnIndex);
            o.setProperty ("rowIndex", rowIndex);
            o.setProperty ("text", name);
            o.setProperty ("selected", selected);
            o.setProperty ("hover", hover);
            putBrowserColours (o, *this);
        },
        [&]
        {
            PresetBrowserLookAndFeelMethods::drawPresetBrowserListItem (g, columnIndex, rowIndex, name, itemArea, selected, deleteMode,
                                                                        hover);
        });
}

void ScriptedLookAndFeel::Laf::drawPresetBrowserSearchBar (juce::Graphics& g, juce::Rectangle<int> barArea)
{
    draw (
        *this, g, Hook::drawPresetBrowserSearchBar, nullptr,
        [&] (juce::DynamicObject& o)
        {
            o.setProperty ("area", area (barArea));
            putBrowserColours (o, *this);

            // The qualified call takes the built-in icon and skips the override above, so a
            // script's own createPresetBrowserIcons has no effect on this key.
            auto icon = PresetBrowserLookAndFeelMethods::createPresetBrowserIcons ("searchIcon");
            // The half turn is around the origin and sends a point (10, 4) to (-10, -4). It has to
            // come before scaleToFit, which brings the icon back into view; the other way round,
            // the icon would end up at negative coordinates.
            icon.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi));
            // Keeps the proportions and centres the icon in an 18 x 18 box at (6, 5): one of 20 x
            // 10 becomes 18 x 9 at (6, 9.5). The box is fixed and does not depend on barArea.
            icon.scaleToFit (6.0f, 5.0f, 18.0f, 18.0f, true);
            o.setProperty ("icon", makePath (*this, icon));
        },
        [&] { PresetBrowserLookAndFeelMethods::drawPresetBrowserSearchBar (g, barArea); });
}
} // namespace vexa::ScriptingObjects
