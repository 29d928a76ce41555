#include "ui/style/look_and_feel/CustomKeyboardLookAndFeel.h"

namespace vexa
{
namespace
{
bool hasKeyColour (juce::Colour colour) { return colour.getARGB() != 0; }

juce::Rectangle<float> withSizesAtLeastZero (float x, float y, float w, float h)
{
    return { x, y, std::max (0.0f, w), std::max (0.0f, h) };
}

/** A key of the flat style: its fill, an outline, and the colour of a pressed key over them (transparent for none). */
void drawFlatKey (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour fill, juce::Colour outline,
                  juce::Colour pressed)
{
    g.setColour (fill);
    g.fillRoundedRectangle (area, corner);
    g.setColour (outline);
    g.drawRoundedRectangle (area, corner, 1.0f);

    if (! pressed.isTransparent())
    {
        g.setColour (pressed);
        g.fillRoundedRectangle (area, corner);
    }
}
} // namespace

void CustomKeyboardLookAndFeelBase::drawKeyboardBackground (juce::Graphics& g, juce::Component&, int width, int height)
{
    if (useFlatStyle)
        return;

    const auto w = (float) width;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x7d000000), 0.0f, 80.0f, juce::Colour (0x00008000), 5.0f, 80.0f, false));
    g.fillRect (0, 0, 16, height);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x7d000000), w, 80.0f, juce::Colour (0x00008000), w - 5.0f, 80.0f, false));
    g.fillRect (width - 16, 0, 16, height);
}

void CustomKeyboardLookAndFeelBase::drawWhiteNote (juce::Colour keyColour, juce::Component&, int, juce::Graphics& g, int x, int y, int w,
                                                   int h, bool isDown, bool isOver, juce::Colour, juce::Colour)
{
    if (useFlatStyle)
    {
        const auto corner = (float) juce::roundToInt ((float) w * 0.05f);
        auto key = juce::Rectangle<int> (x + 2, y + 1, std::max (0, w - 4), std::max (0, h - 2));
        key.removeFromTop (std::min (4, key.getHeight()));
        drawFlatKey (g, key.toFloat(), corner, flatWhiteKeyColour, overlayColour, isDown ? keyDownColour : juce::Colour());
        return;
    }

    const auto corner = (float) w * 0.1f;
    const auto t = isDown ? h : h - h / 20;
    const auto body = juce::Rectangle<float> ((float) x + 1.0f, (float) y - corner, (float) w - 2.0f, (float) t + corner);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffeeeeee), 0.0f, 0.0f, juce::Colour (isDown ? 0xffaaaaaa : 0xffcccccc), 0.0f,
                                             (float) (y + t), false));
    g.fillRoundedRectangle (body, corner);

    if (isOver)
    {
        g.setColour (overlayColour);
        g.fillRoundedRectangle (body, corner);
    }

    g.setGradientFill (juce::ColourGradient (juce::Colour (0x33000000), 0.0f, 0.0f, juce::Colour (0x00000000), 0.0f, 8.0f, false));
    g.fillRect (x, y, w, 8);

    g.setColour (juce::Colour (0xff646464));
    g.drawLine ((float) x, (float) y, (float) (x + w), (float) y, 2.0f);

    if (hasKeyColour (keyColour))
    {
        g.setColour (keyColour);
        g.fillRoundedRectangle (body, corner);
    }
}

void CustomKeyboardLookAndFeelBase::drawBlackNote (juce::Colour keyColour, juce::Component&, int, juce::Graphics& g, int x, int y, int w,
                                                   int h, bool isDown, bool isOver, juce::Colour)
{
    if (useFlatStyle)
    {
        const auto corner = (float) juce::roundToInt ((float) w * 0.09f);
        const auto area = withSizesAtLeastZero ((float) x + 1.0f, (float) y + 1.0f, (float) w - 2.0f, (float) h - 2.0f);
        drawFlatKey (g, area, corner, flatBlackKeyColour, overlayColour, isDown ? keyDownColour : juce::Colour());
        return;
    }

    const auto fw = (float) w, fh = (float) h;
    const auto corner = fw * 0.1f;
    const auto body = juce::Rectangle<float> ((float) x, (float) y - corner, fw, 0.9f * (fh - corner));
    const auto shine = isDown ? 0.05f : fh * 0.18f;

    g.setColour (juce::Colour (0xff333333));
    g.fillRoundedRectangle (body, corner);

    const auto top = withSizesAtLeastZero (body.getX() + fw * 0.22f, body.getY() + shine, body.getWidth() - 2.0f * fw * 0.22f,
                                           body.getHeight() - 2.0f * shine);
    g.setGradientFill (
        juce::ColourGradient (juce::Colour (0xff333333), 0.0f, 0.0f, juce::Colour (isDown ? 0xff333333 : 0xff505050), 0.0f, fh, false));
    g.fillRect (top);

    if (isOver)
    {
        g.setColour (overlayColour);
        g.fillRoundedRectangle (body, corner);
    }

    const auto bottom = body.getBottom();
    juce::Path bevel;
    bevel.startNewSubPath ((float) x, bottom);
    bevel.lineTo ((float) x + fw * 0.22f, bottom - shine);
    bevel.lineTo ((float) x + fw - fw * 0.22f, bottom - shine);
    bevel.lineTo ((float) x + fw, bottom);
    bevel.closeSubPath();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x36ffffff), 0.0f, bottom - shine, juce::Colour (0x00ffffff), 0.0f, bottom, false));
    g.fillPath (bevel);

    if (hasKeyColour (keyColour))
    {
        g.setColour (keyColour);
        g.fillRoundedRectangle (body, corner);
    }
}
} // namespace vexa
