/*
 * Polls what the mouse is over and shows its tooltip in a strip. On a 30 ms timer, timerCallback()
 * passes the text to setNewText(), which brings the bar to full strength or, for an empty text,
 * has clearText() take a step of the fade. paint() draws while there is text left, so the bar
 * vanishes once the fade has emptied it.
 */
#include "ui/widgets/controls/TooltipBar.h"

#include "ui/style/Icons.h"
#include "ui/style/Palette.h"
#include "ui/style/PathFactory.h"
#include "ui/widgets/dialogs/ModalBaseWindow.h"

namespace vexa
{
TooltipBar::TooltipBar()
{
    setLookAndFeel (&ownLookAndFeel);
    setColour (backgroundColourId, juce::Colour (0xff383838));
    setColour (iconColourId, palette::white (0x33));
    setColour (textColourId, palette::white (0xcc));
    startTimer (30);
}

void TooltipBar::setFont (const juce::Font& newFont)
{
    font = newFont;
    repaint();
}

void TooltipBar::setNewText (const juce::String& text)
{
    if (text.isEmpty())
        return clearText();

    // The same text coming back while it fades is drawn again, or the faded picture would stay at full strength.
    if (fading || text != currentText)
        repaint();

    currentText = text;
    fading = false;
    alpha = 3.0f;
}

void TooltipBar::clearText()
{
    if (currentText.isEmpty())
        return;

    // The first call marks the fade and subtracts nothing. From 3.0 it then takes about 30 more
    // steps, near 0.9 seconds at the timer's rate.
    if (std::exchange (fading, true))
        alpha -= 0.1f;

    if (alpha <= 0.0f)
        currentText.clear();

    repaint();
}

void TooltipBar::timerCallback()
{
    const auto* window = dynamic_cast<juce::Component*> (findParentComponentOfClass<ModalBaseWindow>());
    auto* hovered = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();

    // With the mouse elsewhere, or on the bare window itself, the bar stays as it is, even in
    // mid-fade.
    if (window == nullptr || ! window->isParentOf (hovered))
        return;

    // The hovered component itself has to be a TooltipClient; its parents are not asked.
    auto* client = dynamic_cast<juce::TooltipClient*> (hovered);
    setNewText (client != nullptr ? client->getTooltip() : juce::String());
}

void TooltipBar::paint (juce::Graphics& g)
{
    if (auto* methods = findLookAndFeelMethods<LookAndFeelMethods> (*this); methods != nullptr && currentText.isNotEmpty())
        methods->drawTooltipBar (g, *this, alpha, currentText);
}

void TooltipBar::LookAndFeelMethods::drawTooltipBar (juce::Graphics& g, TooltipBar& bar, float fade, const juce::String& text)
{
    // The product is capped at opaque, so a solid colour stays solid until the fade falls below 1.
    const auto getColour = [&] (int id) { return bar.findColour (id).withMultipliedAlpha (fade); };
    g.fillAll (getColour (backgroundColourId));

    if (bar.showInfoIcon)
    {
        g.setColour (getColour (iconColourId));
        fillPathWithin (g, createIcon ("info"), juce::Rectangle (bar.getHeight(), bar.getHeight()).reduced (4).toFloat());
    }

    g.setColour (getColour (textColourId));
    g.setFont (bar.font);
    g.drawText (text, bar.getLocalBounds().expanded (4, 0).withLeft (bar.showInfoIcon ? 28 : 4), juce::Justification::centredLeft, true);
}
} // namespace vexa
