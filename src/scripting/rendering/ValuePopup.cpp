#include "scripting/rendering/ValuePopup.h"

#include "base/values/ScriptColour.h"
#include "core/controller/FontRegistry.h"

namespace vexa
{
namespace
{
juce::Colour getColour (const juce::var& data, const char* key, juce::uint32 fallback)
{
    return colourFromVar (data.getProperty (key, (juce::int64) fallback));
}
} // namespace

ValuePopup::Properties::Properties (const FontRegistry& fonts, const juce::var& data)
    : font (fonts.getFontFromString (data.getProperty ("fontName", "Default"), data.getProperty ("fontSize", 14.0))),
      borderSize (data.getProperty ("borderSize", 2.0)),
      borderRadius (data.getProperty ("borderRadius", 2.0)),
      margin (data.getProperty ("margin", 3.0)),
      outline (getColour (data, "bgColour", 0xffffffff)),
      top (getColour (data, "itemColour", 0xaa222222)),
      bottom (getColour (data, "itemColour2", 0xaa222222)),
      text (getColour (data, "textColour", 0xffffffff))
{
}

ValuePopup::ValuePopup (Properties properties, std::function<juce::String()> textSource)
    : look (std::move (properties)), fetchText (std::move (textSource))
{
    setInterceptsMouseClicks (false, false);
    shadower.setOwner (this);
    timerCallback();
    startTimer (30);
}

void ValuePopup::timerCallback()
{
    if (const auto text = fetchText(); std::exchange (currentText, text) != text)
    {
        const auto margins = 2 * (int) look.margin;
        setSize (margins + (int) std::ceil (look.font.getStringWidthFloat (text)) + 5, margins + (int) look.font.getHeight());
        repaint();
    }
}

void ValuePopup::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (look.borderSize / 2.0f);

    g.setGradientFill (juce::ColourGradient::vertical (look.top, 0.0f, look.bottom, (float) getHeight()));
    g.fillRoundedRectangle (area, look.borderRadius);

    g.setColour (look.outline);
    g.drawRoundedRectangle (area, look.borderRadius, look.borderSize);

    g.setFont (look.font);
    g.setColour (look.text);
    g.drawText (currentText, getLocalBounds(), juce::Justification::centred);
}
} // namespace vexa
