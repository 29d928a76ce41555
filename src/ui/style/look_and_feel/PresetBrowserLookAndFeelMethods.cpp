/*
 * Draws the parts of a preset browser: background, columns, tags, list rows, search bar, dialogs
 * and buttons. They share one font and a small set of colours held as members, and mostly differ
 * in the alpha given to the highlight colour, which shows what is active, selected or under the
 * mouse. A button is painted in two steps, background and then text, and both may add the same
 * highlight.
 */
#include "ui/style/look_and_feel/PresetBrowserLookAndFeelMethods.h"

#include "ui/style/Icons.h"
#include "ui/style/Palette.h"
#include "ui/style/PathFactory.h"

namespace vexa
{
juce::Path PresetBrowserLookAndFeelMethods::createPresetBrowserIcons (const juce::String& id)
{
    return createIcon (id == "searchIcon" ? "search" : id == "favorite_on" ? "star" : id == "favorite_off" ? "star-outline" : "");
}

void PresetBrowserLookAndFeelMethods::drawPresetBrowserBackground (juce::Graphics& g, juce::Component& browser)
{
    // A transparent colour means no background at all, so whatever lies behind the browser stays
    // visible.
    if (backgroundColour.isTransparent())
        return;

    g.setGradientFill (juce::ColourGradient::vertical (backgroundColour.withMultipliedBrightness (1.2f), 0.0f, backgroundColour,
                                                       (float) browser.getHeight()));
    g.fillAll();
}

void PresetBrowserLookAndFeelMethods::drawPresetBrowserColumnBackground (juce::Graphics& g, int, Area listArea,
                                                                         const juce::String& emptyText)
{
    g.setColour (highlightColour.withAlpha ((juce::uint8) 0x1a));
    g.drawRoundedRectangle (listArea.toFloat(), 2.0f, 2.0f);

    g.setFont (font);
    g.setColour (textColour.withAlpha ((juce::uint8) 0x4c));
    g.drawText (emptyText, listArea.withZeroOrigin(), juce::Justification::centred, true);
}

void PresetBrowserLookAndFeelMethods::drawPresetBrowserTag (juce::Graphics& g, bool blinking, bool active, bool selected,
                                                            const juce::String& name, Area position)
{
    const auto area = position.toFloat().reduced (1.0f);

    // The two states add up: 0.1 at rest, 0.3 when blinking, 0.4 when active and 0.6 when both.
    g.setColour (highlightColour.withAlpha ((active ? 0.4f : 0.1f) + (blinking ? 0.2f : 0.0f)));
    g.fillRoundedRectangle (area, 2.0f);
    g.drawRoundedRectangle (area, 2.0f, 1.0f);

    // Stored presets carry the misspelt tag.
    g.setColour (juce::Colours::white.withAlpha (selected ? 0.9f : 0.6f));
    g.setFont (font.withHeight (14.0f));
    g.drawText (name == "Agressive" ? "Aggressive" : name, area, juce::Justification::centred, true);

    // Uses the white set for the text, so the outline of a selected tag has an alpha of 0.9.
    if (selected)
        g.drawRoundedRectangle (area, 2.0f, 2.0f);
}

void PresetBrowserLookAndFeelMethods::drawPresetBrowserDialog (juce::Graphics& g, Area area, Area labelArea, const juce::String& title,
                                                               const juce::String& text)
{
    g.fillAll (modalBackgroundColour);
    g.setColour (juce::Colour (0xfa212121));
    // The box reaches 40 pixels beyond area on all sides, so area is where the content goes and
    // not the dialog's edge.
    g.fillRoundedRectangle (area.expanded (40).toFloat(), 2.0f);

    if (! labelArea.isEmpty())
    {
        g.setColour (juce::Colour (0x228e8e8e));
        g.fillRect (labelArea);
    }

    g.setColour (palette::white (0xcc));
    g.setFont (font.withHeight (18.0f));
    // The title hangs 80 pixels above the label area's top even when that area is empty, so its y
    // has to be set in either case.
    g.drawText (title, area.getX(), labelArea.getY() - 80, area.getWidth(), 30, juce::Justification::centredTop, true);
    g.setFont (font);
    g.drawText (text, area, juce::Justification::centredTop, true);
}

void PresetBrowserLookAndFeelMethods::drawPresetBrowserListItem (juce::Graphics& g, int columnIndex, int, const juce::String& name,
                                                                 Area position, bool selected, bool deleteMode, bool hover)
{
    if (selected)
    {
        // Hovering brightens only a row that is already selected: the gradient goes from 0.4 to
        // 0.3 instead of 0.3 to 0.2.
        const auto lift = hover ? 0.1f : 0.0f;
        g.setGradientFill (juce::ColourGradient::vertical (highlightColour.withAlpha (0.3f + lift), 0.0f,
                                                           highlightColour.withAlpha (0.2f + lift), (float) position.getHeight()));
        g.fillRect (position);
    }

    if (deleteMode)
    {
        g.setColour (palette::white (0xe6));
        // Cutting the square for the cross off position also shortens the name below. A row of 200
        // by 28 shrinks to 172, and the name gets 152 pixels, so this has to come before the text.
        fillPathWithin (g, createIcon ("cross"), position.removeFromRight (position.getHeight()).reduced (3).toFloat());
    }

    g.setColour (textColour);
    g.setFont (font.withHeight (16.0f));
    // The name is placed from 0, 0 and not from position's corner, so the row's origin must be
    // there. Column 2 starts its names at 36, which keeps the space to their left free.
    g.drawText (name, columnIndex == 2 ? 36 : 10, 0, std::max (0, position.getWidth() - 20), position.getHeight(),
                juce::Justification::centredLeft, true);
}

void PresetBrowserLookAndFeelMethods::drawPresetBrowserSearchBar (juce::Graphics& g, Area area)
{
    g.setColour (highlightColour);
    g.drawRoundedRectangle (area.toFloat().reduced (1.0f), 2.0f, 1.0f);
    // The icon has a fixed place and size, whatever the area, and takes the highlight colour set
    // above.
    fillPathWithin (g, createPresetBrowserIcons ("searchIcon"), { 6.0f, 5.0f, 18.0f, 18.0f });
}

void PresetBrowserLookAndFeelMethods::drawPresetBrowserButtonBackground (juce::Graphics& g, const juce::Button& button) const
{
    // Under the mouse, a button that is on gets a second layer from drawPresetBrowserButtonText(),
    // which takes the tint from about 10% to 19%.
    if (button.getToggleState())
        fillButtonHighlight (g, button);
}

void PresetBrowserLookAndFeelMethods::drawPresetBrowserButtonText (juce::Graphics& g, const juce::Button& button, bool isMouseOver,
                                                                   bool isDown) const
{
    g.setColour (highlightColour.withAlpha (isMouseOver || button.getToggleState() ? 1.0f : 0.7f));
    g.setFont (font);
    // Moves the text down by a pixel while the button is pressed.
    g.drawText (button.getButtonText(), button.getLocalBounds().withY (isDown ? 1 : 0), juce::Justification::centred, true);

    // Comes after the text because it changes the current colour, so the tint also lies over the
    // text.
    if (isMouseOver)
        fillButtonHighlight (g, button);
}

void PresetBrowserLookAndFeelMethods::fillButtonHighlight (juce::Graphics& g, const juce::Button& button) const
{
    g.setColour (highlightColour.withAlpha ((juce::uint8) 0x1a));
    g.fillRoundedRectangle (button.getLocalBounds().reduced (3, 1).toFloat(), 2.0f);
}
} // namespace vexa
