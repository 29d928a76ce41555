/*
 * Lets scripts draw buttons, scroll bars and alert windows, with the built-in look as the
 * alternative. The paint methods hand draw() a hook, a lambda that fills the object the script
 * receives, and a lambda that does the built-in painting. Alert icons and message styles take
 * another route, because a result is needed: the built-in image or style is made first, offered to
 * the script and returned unchanged if no usable answer comes back. Property names and type
 * strings set here are what scripts read, so renaming one breaks them.
 */
#include "base/values/ScriptColour.h"
#include "core/controller/FontRegistry.h"
#include "core/controller/MainController.h"
#include "scripting/graphics/ScriptedLookAndFeelDispatch.h"

namespace vexa::ScriptingObjects
{
namespace
{
using namespace LookAndFeelDispatch;

// Uses the same parent lookup that fills the script objects, so both agree on where a component
// sits. A component for which the lookup fails counts as outside.
bool isInPresetBrowser (const juce::Component& component)
{
    // The probe lives on the stack and is passed by reference only. Wrapping it in a juce::var
    // would make reference counting try to delete it.
    PlainObject probe;
    return ScriptedLookAndFeel::Laf::putParentTileType (component, probe) && probe.getProperty ("parentType").toString() == "PresetBrowser";
}

// The result becomes the "type" a script sees when it draws an icon. A kind not listed gives an
// empty string.
juce::String getKindName (MessageWithIcon::Kind kind)
{
    switch (kind)
    {
        case MessageWithIcon::Kind::Info: return "Info";
        case MessageWithIcon::Kind::Warning: return "Warning";
        case MessageWithIcon::Kind::Question: return "Question";
        case MessageWithIcon::Kind::Error: return "Error";
        default: break;
    }

    return {};
}
} // namespace

void ScriptedLookAndFeel::Laf::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted, bool isDown)
{
    // Both lambdas capture the parameters by reference, so they are valid just for the duration of
    // this call.
    draw (
        *this, g, Hook::drawToggleButton, &button,
        [&] (juce::DynamicObject& o)
        {
            o.setProperty ("id", button.getComponentID());
            o.setProperty ("area", localArea (button));
            o.setProperty ("enabled", button.isEnabled());
            o.setProperty ("text", button.getButtonText());
            o.setProperty ("over", isHighlighted);
            o.setProperty ("down", isDown);
            o.setProperty ("value", button.getToggleState());
            putControlColours (o, button);
            putParentTileType (button, o);
        },
        [&] { GlobalVexaLookAndFeel::drawToggleButton (g, button, isHighlighted, isDown); });
}

void ScriptedLookAndFeel::Laf::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                                     bool isMouseOver, bool isDown)
{
    draw (
        *this, g, Hook::drawDialogButton, &button,
        [&] (juce::DynamicObject& o)
        {
            o.setProperty ("area", localArea (button));
            o.setProperty ("text", button.getButtonText());
            o.setProperty ("enabled", button.isEnabled());
            o.setProperty ("over", isMouseOver);
            o.setProperty ("down", isDown);
            o.setProperty ("value", button.getToggleState());
            // This is the colour JUCE passes in for the button, while textColour comes from the
            // look and feel itself, so a script gets the same text colour for every button.
            o.setProperty ("bgColour", colour (background));
            o.setProperty ("textColour", colour (textColour));
            putParentTileType (button, o);
        },
        [&]
        {
            // Preset browser buttons have their own built-in style. drawButtonText() makes the
            // same choice, and the two must stay in step or text and background would come from
            // different styles.
            if (isInPresetBrowser (button))
                drawPresetBrowserButtonBackground (g, button);
            else
                AlertWindowLookAndFeel::drawButtonBackground (g, button, background, isMouseOver, isDown);
        });
}

// JUCE paints a text button in two steps, background and then text, while scripts have a single
// hook for both.
void ScriptedLookAndFeel::Laf::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isMouseOver, bool isDown)
{
    // A registered function draws the whole button, its text too, with the background.
    if (hasDrawFunction (Hook::drawDialogButton))
        return;

    if (isInPresetBrowser (button))
        drawPresetBrowserButtonText (g, button, isMouseOver, isDown);
    else
        AlertWindowLookAndFeel::drawButtonText (g, button, isMouseOver, isDown);
}

void ScriptedLookAndFeel::Laf::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height, bool isVertical,
                                              int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown)
{
    draw (
        *this, g, Hook::drawScrollbar, &bar,
        [&] (juce::DynamicObject& o)
        {
            // The thumb moves along the bar's long axis and fills the other one. A vertical bar at
            // (0, 0), 12 wide and 200 high, with thumbStart 50 and thumbSize 40, gives a handle at
            // (0, 50) that is 12 wide and 40 high.
            const auto handle = isVertical ? juce::Rectangle<int> (x, y + thumbStart, width, thumbSize)
                                           : juce::Rectangle<int> (x + thumbStart, y, thumbSize, height);

            o.setProperty ("area", area (juce::Rectangle<int> (x, y, width, height)));
            o.setProperty ("handle", area (handle));
            o.setProperty ("vertical", isVertical);
            o.setProperty ("over", isMouseOver);
            o.setProperty ("down", isMouseDown);
            putComponentColours (o, bar,
                                 { { "bgColour", juce::ScrollBar::backgroundColourId },
                                   { "itemColour", juce::ScrollBar::thumbColourId },
                                   { "itemColour2", juce::ScrollBar::trackColourId } });
            putParentTileType (bar, o);
        },
        [&] {
            juce::LookAndFeel_V3::drawScrollbar (g, bar, x, y, width, height, isVertical, thumbStart, thumbSize, isMouseOver, isMouseDown);
        });
}

// A script gets the window's area and title but not the message: textArea and layout reach the
// built-in painting alone.
void ScriptedLookAndFeel::Laf::drawAlertBox (juce::Graphics& g, juce::AlertWindow& window, const juce::Rectangle<int>& textArea,
                                             juce::TextLayout& layout)
{
    draw (
        *this, g, Hook::drawAlertWindow, &window,
        [&] (juce::DynamicObject& o)
        {
            o.setProperty ("area", localArea (window));
            o.setProperty ("title", window.getName());
            putParentTileType (window, o);
        },
        [&] { AlertWindowLookAndFeel::drawAlertBox (g, window, textArea, layout); });
}

juce::Image ScriptedLookAndFeel::Laf::createIconImage (MessageWithIcon::Kind kind)
{
    // The built-in icon serves twice, as the size for the script's canvas and as the result
    // whenever the script does not draw.
    auto image = MessageWithIcon::LookAndFeelMethods::createIconImage (kind);
    const auto object = getScriptObject();

    if (object == nullptr)
        return image;

    auto* drawObject = new PlainObject();
    // This var owns the object from here on. It frees it on every return below and keeps it alive
    // after the script call, when "type" is read back.
    const juce::var held (drawObject);
    drawObject->setProperty ("type", getKindName (kind));
    drawObject->setProperty ("area", area (image.isValid() ? image.getBounds() : juce::Rectangle<int>()));

    // A kind without an icon has no size to draw into, and JUCE asserts on an image of none.
    if (! image.isValid())
        return image;

    // The canvas starts fully transparent, so pixels the script leaves alone stay see-through and
    // the built-in icon does not show beneath them.
    juce::Image canvas (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);

    {
        // The inner scope ends the graphics context before the image is returned, so that pending
        // drawing has reached the canvas.
        juce::Graphics g (canvas);

        // A false result means that no script drawing took place, so the built-in icon is used and
        // the canvas is dropped.
        if (! object->invokeDrawFunction (g, getName (Hook::drawAlertWindowIcon), held, nullptr))
            return image;
    }

    // A script that sets "type" to anything that reads as the integer -1 (the number or its text) takes the icon away;
    // the kind's own name reads as 0.
    if ((int) drawObject->getProperty ("type") == -1)
        return {};

    return canvas;
}

MarkdownStyleData ScriptedLookAndFeel::Laf::getMessageStyleData()
{
    // These defaults are both the values offered to the script and the result when it gives none.
    // The text colour is white at alpha 0xcc, which is 204 of 255 or 80 percent.
    MarkdownStyleData style;
    style.fontSize = 14.0f;
    style.textColour = juce::Colour (0xccffffff);

    const auto result = askValue (*this, Hook::getAlertWindowMarkdownStyleData,
                                  [&] (juce::DynamicObject& o)
                                  {
                                      o.setProperty ("textColour", colour (style.textColour));
                                      o.setProperty ("codeColour", colour (style.codeColour));
                                      o.setProperty ("linkColour", colour (style.linkColour));
                                      o.setProperty ("headlineColour", colour (style.headlineColour));
                                      o.setProperty ("headlineFont", style.getBoldFont().getTypefaceName());
                                      o.setProperty ("font", style.font.getTypefaceName());
                                      o.setProperty ("fontSize", style.fontSize);
                                  });

    // Anything but an object, such as no return value or a plain number, leaves the defaults
    // untouched.
    if (result.getDynamicObject() == nullptr)
        return style;

    // Once a script returns an object, it has to supply all four colours: a missing key is read as
    // 0, not as the default that was offered.
    const auto read = [&] (const char* key) { return colourFromVar (result.getProperty (key, 0)); };
    style.textColour = read ("textColour");
    style.linkColour = read ("linkColour");
    style.codeColour = read ("codeColour");
    style.headlineColour = read ("headlineColour");

    // Each font keeps its height, which "Default" would trade for the global font's own.
    auto& fonts = getMainController()->getFonts();
    const auto fontAt = [&] (const char* key, float height)
    { return fonts.getFontFromString (result.getProperty (key, "Default").toString(), height).withHeight (height); };

    // The headline height is taken from the style before fontSize and font are replaced below, so
    // keep this line ahead of them.
    style.boldFont = fontAt ("headlineFont", style.getBoldFont().getHeight());
    // The size is stored in its own field and resizes neither font: a returned 20 sets fontSize to
    // 20, while both fonts keep their heights. A missing key gives 0.
    style.fontSize = (float) (double) result.getProperty ("fontSize", 0.0);
    style.font = fontAt ("font", style.font.getHeight());
    return style;
}
} // namespace vexa::ScriptingObjects
