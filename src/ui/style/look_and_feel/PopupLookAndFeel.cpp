/*
 * Paints menus, menu bars, combo boxes and tooltips in dark shades, and decides how large menu
 * rows are and where menus open. Menus take their main colours from the look-and-feel's own
 * PopupMenu colour ids, which the constructor fills, while combo boxes ask the palette for the
 * colours that apply to the box. JUCE calls the overrides, measuring menu rows before it paints
 * them, and both steps rely on getPopupMenuFont(). The device type from DeviceSimulator changes
 * the font size, the row size and the window a menu belongs to.
 */
#include "ui/style/look_and_feel/PopupLookAndFeel.h"

#include "base/platform/DeviceSimulator.h"
#include "ui/style/Icons.h"
#include "ui/style/PathFactory.h"

namespace vexa
{
namespace
{
using Gradient = juce::ColourGradient;

// Shared by the label and the placeholder text, so that both stand in the same place. Of the 25
// pixels taken from the width, 5 are the left margin and 20 belong to the arrow. A box 24 high
// gets an inset of 5 and one 18 high an inset of 2, which leaves 14 pixels for the text in both.
juce::Rectangle<int> getTextArea (const juce::ComboBox& box)
{
    const auto inset = box.getHeight() >= 20 ? 5 : 2;
    return { 5, inset, std::max (0, box.getWidth() - 25), std::max (0, box.getHeight() - 2 * inset) };
}
} // namespace

void setMenuColours (juce::LookAndFeel& laf, juce::Colour background, juce::Colour text)
{
    laf.setColour (juce::PopupMenu::backgroundColourId, background);
    laf.setColour (juce::PopupMenu::textColourId, text);
    laf.setColour (juce::PopupMenu::highlightedBackgroundColourId, text);
    laf.setColour (juce::PopupMenu::highlightedTextColourId, background);
}

void setTextEditorAccent (juce::LookAndFeel& laf)
{
    // The cast picks the overload that takes alpha from 0 to 255. A plain int would be ambiguous
    // between that and the float one.
    laf.setColour (juce::TextEditor::highlightColourId, palette::accent.withAlpha ((juce::uint8) 0x80));
    laf.setColour (juce::TextEditor::focusedOutlineColourId, palette::accent);
}

PopupLookAndFeel::PopupLookAndFeel()
{
    setMenuColours (*this, juce::Colour (0xff333333), juce::Colour (0xffaaaaaa));
    setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xffaaaaaa));
}

bool PopupLookAndFeel::isDesktop() noexcept { return DeviceSimulator::getDeviceType() == DeviceSimulator::DeviceType::Desktop; }

void PopupLookAndFeel::drawGradientBox (juce::Graphics& g, juce::Rectangle<int> area, const juce::Component* component, bool isDown)
{
    if (area.isEmpty())
        return;

    // Without a component there is nothing to inherit from, so the palette's defaults are used.
    const auto colour = [component] (VexaColourId id)
    { return component != nullptr ? palette::findInherited (*component, id) : palette::getDefault (id); };

    // The gradient runs from y = 8 to 32 pixels below the box, so the bottom colour is never fully
    // reached. In a box 22 high it goes from 8 to 54, and the lower edge is about 30% of the way.
    // A pressed box is brighter at both ends.
    g.setGradientFill (Gradient::vertical (colour (boxTopColourId).withMultipliedBrightness (isDown ? 1.6f : 1.1f), 8.0f,
                                           colour (boxBottomColourId).withMultipliedBrightness (isDown ? 1.9f : 1.0f),
                                           (float) area.getHeight() + 32.0f));
    g.fillRect (area);
    g.setColour (colour (boxOutlineColourId));
    g.drawRect (area);
}

void PopupLookAndFeel::drawBarShading (juce::Graphics& g, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return;

    g.setGradientFill (Gradient::vertical (palette::white (0x06), palette::black (0x10), area));
    g.fillRect (area);
    g.setColour (palette::white (0x10));
    g.fillRect (area.withHeight (1));
    g.setColour (palette::black (0x58));
    // Comes last because removeFromBottom() shortens area, while withHeight() above works on a
    // copy.
    g.fillRect (area.removeFromBottom (1));
}

juce::PopupMenu::Options PopupLookAndFeel::getMenuOptions (juce::Component* target, bool useTargetArea)
{
    const auto options = juce::PopupMenu::Options().withTargetComponent (target);
    // The target component stays set even when the menu opens at the mouse, so
    // getParentComponentForMenuOptions() can still find its window.
    return target != nullptr && useTargetArea ? options : options.withMousePosition();
}

void PopupLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isDown, int, int, int, int, juce::ComboBox& box)
{
    const auto textColour = palette::findInherited (box, boxTextColourId);
    // Stored in the box because JUCE hands this colour on to the box's label when it changes.
    // Setting the same colour again notifies nobody, so painting does not keep causing repaints.
    box.setColour (juce::ComboBox::textColourId, textColour);

    drawGradientBox (g, { width, height - 2 }, &box, isDown);
    g.setColour (textColour);
    // The 12-pixel arrow starts 20 pixels from the right edge, which is where getTextArea() ends
    // the text, and is centred in the full height: at y = 6 in a box 24 high.
    fillPathWithin (g, createIcon ("up-down"), { (float) width - 20.0f, (float) (height - 12) / 2.0f, 12.0f, 12.0f });
}

void PopupLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (getTextArea (box));
    // Goes through the virtual getComboBoxFont(), so a derived look changes the label's font by
    // overriding that alone.
    label.setFont (getComboBoxFont (box));
}

void PopupLookAndFeel::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    g.setColour (palette::find (box, boxTextColourId, palette::getDefault (boxTextColourId)).withMultipliedAlpha (0.5f));
    g.setFont (label.getLookAndFeel().getLabelFont (label));
    g.drawFittedText (box.getTextWhenNothingSelected(), getTextArea (box), label.getJustificationType(), 1);
}

juce::PopupMenu::Options PopupLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    const auto options = LookAndFeel_V2::getOptionsForComboBoxPopupMenu (box, label);
    const auto alignment = box.getProperties()["popupAlignment"].toString();
    const auto scale = juce::Component::getApproximateScaleFactorForComponent (&box);

    // The target area is in screen coordinates, so the box's size is scaled before it is used as
    // an offset. A box of 100 by 20 at scale 1.5 moves the area by (150, -30) for "topRight",
    // (150, 0) for "bottomRight" and (0, -30) for "top". With any other value, or none, it stays
    // put.
    const auto dx = alignment == "topRight" || alignment == "bottomRight" ? (float) box.getWidth() * scale : 0.0f;
    const auto dy = alignment == "topRight" || alignment == "top" ? (float) -box.getHeight() * scale : 0.0f;
    return options.withTargetScreenArea (options.getTargetScreenArea() + juce::Point (dx, dy).roundToInt());
}

void PopupLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto colour = findColour (juce::PopupMenu::backgroundColourId);

    g.setGradientFill (
        Gradient::vertical (colour.withMultipliedBrightness (1.1f), 0.0f, colour.withMultipliedBrightness (0.9f), (float) height));
    g.fillRect (0, 0, width, height);
    g.setColour (juce::Colour (0xff555555));
    g.drawRect (0, 0, width, height);
}

void PopupLookAndFeel::fillHighlight (juce::Graphics& g, juce::Rectangle<int> area) const
{
    const auto colour = findColour (juce::PopupMenu::highlightedBackgroundColourId);

    g.setGradientFill (Gradient::vertical (colour.withMultipliedBrightness (1.4f), 0.0f, colour.withMultipliedBrightness (1.1f),
                                           (float) area.getHeight()));
    g.fillRect (area);
}

void PopupLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                          bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                          const juce::String& shortcutText, const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        g.setColour (juce::Colour (0x55999999));
        // Puts the line in the middle of the row: 4 pixels down in a row 10 high. The lower limit
        // of 0 matters for rows less than 2 high.
        g.fillRect (area.withTrimmedTop (std::max (0, area.getHeight() / 2 - 1)).withHeight (1));
        return;
    }

    // Leaves a one-pixel margin, so that a highlighted row doesn't cover the menu's outline.
    auto row = area.reduced (1);

    if (isHighlighted)
        fillHighlight (g, row);

    // The highlight wins over an item's own colour, which might be unreadable on the highlighted
    // background.
    const auto colour = isHighlighted           ? findColour (juce::PopupMenu::highlightedTextColourId)
                        : textColour != nullptr ? *textColour
                                                : findColour (juce::PopupMenu::textColourId);

    // JUCE draws the rest. It would paint a path icon in the icon's own colour, not the text's.
    const auto* pathIcon = dynamic_cast<const juce::DrawablePath*> (icon);
    // The highlight is passed as false because it is already painted, and JUCE would fill the row
    // again. The tick is dropped for a path icon, as both would take the same place on the left.
    LookAndFeel_V2::drawPopupMenuItem (g, area, false, isActive, false, isTicked && pathIcon == nullptr, hasSubMenu, text, shortcutText,
                                       pathIcon == nullptr ? icon : nullptr, &colour);

    if (pathIcon != nullptr)
        fillPathWithin (g, pathIcon->getPath(), row.removeFromLeft (row.getHeight() * 5 / 4).reduced (3).toFloat());
}

void PopupLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& name)
{
    g.setFont (getPopupMenuFont());
    g.setColour (juce::Colours::white);
    // The text ends at 80% of the height, so a header 30 high keeps 6 pixels free below it.
    g.drawFittedText (name, area.getX() + 12, area.getY(), area.getWidth() - 16, (int) ((float) area.getHeight() * 0.8f),
                      juce::Justification::bottomLeft, 1);
}

// Only the embedded face is resized, to 16 or 24 by device. Another font set by setMenuFont()
// keeps the height it came with.
juce::Font PopupLookAndFeel::getPopupMenuFont()
{
    // The embedded face calls itself "Oxygen-Sans", whatever name it was asked for by.
    return menuFont.getTypefaceName().startsWith ("Oxygen") ? menuFont.withHeight (isDesktop() ? 16.0f : 24.0f) : menuFont;
}

void PopupLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardHeight, int& idealWidth,
                                                  int& idealHeight)
{
    auto font = getPopupMenuFont();
    // Captures the font by reference, so it measures with the height set further down and must be
    // called after that.
    const auto getTextWidth = [&] { return (int) std::ceil (font.getStringWidthFloat (text)); };

    if (! isDesktop())
    {
        idealHeight = 28;
        idealWidth = getTextWidth() + 50;
    }
    else if (isSeparator)
    {
        idealHeight = standardHeight > 0 ? standardHeight / 2 : 10;
        idealWidth = 50;
    }
    else
    {
        // Without a standard height the row follows the font: 16 gives 21. With one, the font
        // shrinks to fit: 13 brings it down to 10, although the row still becomes 18 high.
        if (standardHeight < 1)
            standardHeight = juce::roundToInt (font.getHeight() * 1.3f);
        else
            font.setHeight (std::min (font.getHeight(), (float) standardHeight / 1.3f));

        idealHeight = std::max (standardHeight, 18);
        // Adds a row height on both sides of the text, for the icon or tick and the submenu arrow.
        idealWidth = getTextWidth() + 2 * idealHeight;
    }
}

void PopupLookAndFeel::drawMenuBarBackground (juce::Graphics& g, int width, int height, bool, juce::MenuBarComponent&)
{
    const juce::Rectangle area (width, height);
    const juce::Colour edge (0xff282828);

    g.setColour (edge);
    g.fillRect (area);
    g.setGradientFill (Gradient::vertical (edge, juce::Colour (0xff232323), area));
    // Leaves the first and last pixel rows in the edge colour filled above.
    g.fillRect (area.reduced (0, 1));
    g.setColour (juce::Colour (0xff959595));
    g.drawLine (0.0f, (float) height, (float) width, (float) height);
}

void PopupLookAndFeel::drawMenuBarItem (juce::Graphics& g, int width, int height, int, const juce::String& text, bool isMouseOverItem,
                                        bool isMenuOpen, bool, juce::MenuBarComponent& bar)
{
    // A disabled bar doesn't light up, even under the mouse.
    const auto isLit = bar.isEnabled() && (isMenuOpen || isMouseOverItem);

    if (isLit)
        fillHighlight (g, { width, height });

    g.setColour (bar.isEnabled() ? juce::Colour (isLit ? 0xff444444 : 0xffbdbdbd) : bar.findColour (juce::PopupMenu::textColourId));
    g.setFont (getPopupMenuFont());
    g.drawFittedText (text, 0, 0, width, height, juce::Justification::centred, 1);
}

juce::Component* PopupLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    // A plug-in on a tablet or phone has only one window to show a menu in.
    if (DeviceSimulator::isMobilePlugin() && options.getParentComponent() == nullptr && options.getTargetComponent() != nullptr)
        return options.getTargetComponent()->getTopLevelComponent();

    // A parent given in the options takes precedence. If this is null, JUCE opens the menu in a
    // desktop window of its own.
    return options.getParentComponent();
}

void PopupLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (juce::Colour (0xff444444));
    g.setColour (palette::white (0xcc));
    g.drawRect (0, 0, width, height);
    g.setFont (fonts::bold());
    g.drawText (text, 0, 0, width, height, juce::Justification::centred, true);
}

juce::Rectangle<int> PopupLookAndFeel::getPropertyComponentContentPosition (juce::PropertyComponent& row)
{
    // The name takes a third of the row, but at most 200 pixels. A row of 600 by 25 gives the
    // content x = 200, a width of 373 and a height of 22, and leaves a square of the row's height
    // free at the right.
    const auto textWidth = std::min (row.getWidth() / 3, 200);
    return { textWidth, 1, row.getWidth() - row.getHeight() - textWidth - 2, row.getHeight() - 3 };
}
} // namespace vexa
