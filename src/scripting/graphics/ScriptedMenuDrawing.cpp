/*
 * Draws combo boxes and popup menus through functions of a script, with the stock drawing as the
 * fallback. Each draw method gives draw() two lambdas: the first fills the keys that the script
 * reads, the second runs when no function is registered or the function did not draw. Three
 * methods share the work for a combo box and ask about the same hook, so that the text comes
 * either from the script or from the label, not from both. Menu items and section headers share
 * one hook and one set of keys. The item size goes through askValue instead, because it needs an
 * answer and not a drawing.
 */
#include "scripting/graphics/ScriptedLookAndFeelDispatch.h"

namespace vexa::ScriptingObjects
{
namespace
{
using namespace LookAndFeelDispatch;

// The box's own text wins. Without one, a box with three items gives its "nothing selected" text
// and a box with no items its "no choices" text, so a script that hides the label can still show
// the placeholder.
juce::String getShownText (const juce::ComboBox& box)
{
    if (const auto text = box.getText(); text.isNotEmpty())
        return text;

    return box.getNumItems() > 0 ? box.getTextWhenNothingSelected() : box.getTextWhenNoChoicesAvailable();
}

/** The keys of "drawPopupMenuItem" that an item and a section header share. */
struct MenuItemKeys
{
    // With every flag false by default, a caller names just the ones it needs. Designated
    // initialisers have to follow the order of declaration, so moving a field here can stop
    // drawPopupMenuItem from compiling.
    bool isSeparator = false, isSectionHeader = false, isActive = false, isHighlighted = false, isTicked = false, hasSubMenu = false;
};

// Writes every flag, the false ones too, so that a script can read the same keys for items and for
// headers. The "path" key is not among them: drawPopupMenuItem adds it for items.
void putMenuItem (juce::DynamicObject& o, const juce::Rectangle<int>& itemArea, const MenuItemKeys& keys, const juce::String& text)
{
    // The parameter is called itemArea because one called area would hide the helper that this
    // line calls.
    o.setProperty ("area", area (itemArea));
    o.setProperty ("isSeparator", keys.isSeparator);
    o.setProperty ("isSectionHeader", keys.isSectionHeader);
    o.setProperty ("isActive", keys.isActive);
    o.setProperty ("isHighlighted", keys.isHighlighted);
    o.setProperty ("isTicked", keys.isTicked);
    o.setProperty ("hasSubMenu", keys.hasSubMenu);
    o.setProperty ("text", text);
}
} // namespace

// A script gets the local bounds of the box as "area". The size, the button rectangle and isDown
// go to the default drawing alone.
void ScriptedLookAndFeel::Laf::drawComboBox (juce::Graphics& g, int width, int height, bool isDown, int buttonX, int buttonY,
                                              int buttonW, int buttonH, juce::ComboBox& box)
{
    draw (
        *this, g, Hook::drawComboBox, &box,
        [&] (juce::DynamicObject& o)
        {
            o.setProperty ("area", localArea (box));
            o.setProperty ("text", getShownText (box));
            // JUCE reserves the id 0 for "no item selected". Text typed into an editable box that
            // matches no item also gives 0, so "active" can be false while "text" is filled.
            o.setProperty ("active", box.getSelectedId() != 0);
            // A box without items is reported as disabled even if the component is enabled.
            o.setProperty ("enabled", box.isEnabled() && box.getNumItems() > 0);
            // The argument true counts the children as well, such as the label that covers part of
            // the box. A held button or an open popup keeps "hover" on after the mouse has left.
            o.setProperty ("hover", box.isMouseOver (true) || box.isMouseButtonDown (true) || box.isPopupActive());
            putControlColours (o, box);
            putParentTileType (box, o);
        },
        [&] { PopupLookAndFeel::drawComboBox (g, width, height, isDown, buttonX, buttonY, buttonW, buttonH, box); });
}

void ScriptedLookAndFeel::Laf::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The script's drawing is then the only thing that shows the text.
    if (hasDrawFunction (Hook::drawComboBox))
    {
        label.setVisible (false);
        return;
    }

    const auto w = box.getWidth(), h = box.getHeight();
    const auto tall = h >= 20;
    // Below a height of 20 the vertical margin shrinks from 5 to 2 to leave room for the text. A
    // box of 100 x 28 gives a label at (5, 5) of 75 x 18, one of 100 x 16 a label at (5, 2) of 75
    // x 12.
    label.setBounds (5, tall ? 5 : 2, w - 25, tall ? h - 10 : h - 4);
    label.setFont (getComboBoxFont (box));
}

void ScriptedLookAndFeel::Laf::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    // The script already gets the placeholder from getShownText, so drawing it here too would
    // paint it twice.
    if (hasDrawFunction (Hook::drawComboBox))
    {
        label.setVisible (false);
        return;
    }

    PopupLookAndFeel::drawComboBoxTextWhenNothingSelected (g, box, label);
}

void ScriptedLookAndFeel::Laf::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                                   bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                                   const juce::String& shortcutText, const juce::Drawable* icon,
                                                   const juce::Colour* textColour)
{
    // Neither the shortcut text nor the text colour is among the keys; they reach the default
    // drawing only. There is no component to pass for a menu item, hence the nullptr.
    draw (
        *this, g, Hook::drawPopupMenuItem, nullptr,
        [&] (juce::DynamicObject& o)
        {
            putMenuItem (o, area, { .isSeparator = isSeparator, .isActive = isActive, .isHighlighted = isHighlighted, .isTicked = isTicked,
                                    .hasSubMenu = hasSubMenu },
                         text);

            // The cast gives null both for a missing icon and for a drawable of another kind, and
            // "path" is then set to undefined. Otherwise the script gets a copy, so changing it
            // leaves the menu's icon as it was.
            const auto* drawn = dynamic_cast<const juce::DrawablePath*> (icon);
            o.setProperty ("path", drawn != nullptr ? makePath (*this, drawn->getPath()) : juce::var::undefined());
        },
        [&]
        {
            PopupLookAndFeel::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text, shortcutText,
                                                 icon, textColour);
        });
}

void ScriptedLookAndFeel::Laf::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& name)
{
    // Headers use the hook of the items, so a script has to test "isSectionHeader" to tell them
    // apart. The other flags stay false, "isActive" included.
    draw (
        *this, g, Hook::drawPopupMenuItem, nullptr,
        [&] (juce::DynamicObject& o)
        {
            putMenuItem (o, area, { .isSectionHeader = true }, name);
        },
        [&]
        {
            g.setFont (getPopupMenuFont());
            g.setColour (juce::Colours::white);
            // The text sits at the bottom of the upper 80 percent, 12 pixels from the left and 4
            // from the right. An area of 200 x 24 gives it 184 x 19, as the cast cuts 19.2 down.
            g.drawFittedText (name, area.getX() + 12, area.getY(), area.getWidth() - 16, (int) ((float) area.getHeight() * 0.8f),
                              juce::Justification::bottomLeft, 1);
        });
}

void ScriptedLookAndFeel::Laf::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    draw (
        *this, g, Hook::drawPopupMenuBackground, nullptr,
        [&] (juce::DynamicObject& o)
        {
            o.setProperty ("width", width);
            o.setProperty ("height", height);
        },
        [&]
        {
            g.setColour (findColour (juce::PopupMenu::backgroundColourId));
            g.fillRect (0, 0, width, height);
        });
}

// The script may answer with [width, height] or with a single number for the height. Any other
// result, including the void one when no function is registered, leaves both sizes to the default.
void ScriptedLookAndFeel::Laf::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardHeight, int& idealWidth,
                                                           int& idealHeight)
{
    const auto result = askValue (*this, Hook::getIdealPopupMenuItemSize,
                                  [&] (juce::DynamicObject& o)
                                  {
                                      o.setProperty ("text", text);
                                      o.setProperty ("isSeparator", isSeparator);
                                      o.setProperty ("standardMenuHeight", standardHeight);
                                  });

    // An array needs both sizes; a shorter one is no answer.
    if (const auto* sizes = result.getArray(); sizes != nullptr && sizes->size() >= 2)
    {
        // An answer of [180, 24] sets the width to 180 and the height to 24; further elements are
        // ignored.
        idealWidth = ApiHelpers::toSafeInt (sizes->getReference (0));
        idealHeight = ApiHelpers::toSafeInt (sizes->getReference (1));
        return;
    }

    // A bool or a string is none of these types and goes on to the default, even if it could be
    // converted to a number.
    if (result.isInt() || result.isInt64() || result.isDouble())
    {
        // Only the height is set here: idealWidth keeps the value that the caller put in it.
        idealHeight = ApiHelpers::toSafeInt (result);
        return;
    }

    PopupLookAndFeel::getIdealPopupMenuItemSize (text, isSeparator, standardHeight, idealWidth, idealHeight);
}
} // namespace vexa::ScriptingObjects
