/*
 * Shows a control's value in a small framed label, with text and look pulled from two callbacks.
 * The constructor takes the first text and then starts the timer, whose ticks go back through
 * updateText(). That resizes and repaints only for a new text, while paint() fetches the look
 * again and draws the stored text. Properties keeps the font it resolved at its last load, and
 * holds the registry by reference, so the registry has to outlive it.
 */
#include "scripting/rendering/ValuePopup.h"

#include "base/values/ScriptColour.h"
#include "core/controller/FontRegistry.h"

namespace vexa
{
ValuePopup::Properties::Properties (const FontRegistry& registry, const juce::var& data)
    : fonts (registry)
{
    // Registered in the order of the Id enum, whose values are later passed to getPropertyValue().
    // Keep the two in step when adding one.
    registerProperty ("fontName", "Default");
    registerProperty ("fontSize", 14.0);
    registerProperty ("borderSize", 2.0);
    registerProperty ("borderRadius", 2.0);
    registerProperty ("margin", 3.0);
    registerProperty ("bgColour", (juce::int64) 0xffffffff);
    registerProperty ("itemColour", (juce::int64) 0xaa222222);
    registerProperty ("itemColour2", (juce::int64) 0xaa222222);
    registerProperty ("textColour", (juce::int64) 0xffffffff);

    fromDynamicObject (data);
}

void ValuePopup::Properties::fromDynamicObject (const juce::var& data)
{
    ObjectWithDefaultProperties::fromDynamicObject (data);
    // Comes after the base call, because name and size are read from the values just loaded.
    font = fonts.getFontFromString (getPropertyValue (fontName).toString(), getNumber (fontSize));
}

ValuePopup::Properties::FrameMetrics ValuePopup::Properties::getFrameMetrics() const
{
    return { getNumber (borderRadius), getNumber (borderSize), getNumber (margin) };
}

juce::Colour ValuePopup::Properties::getColour (Id id) const
{
    return colourFromVar (getPropertyValue (id).getValue());
}

float ValuePopup::Properties::getNumber (Id id) const
{
    return (float) getPropertyValue (id).getValue();
}

//==============================================================================
ValuePopup::ValuePopup (std::function<Properties::Ptr()> lookSource, std::function<juce::String()> textSource)
    : fetchLook (std::move (lookSource)), fetchText (std::move (textSource))
{
    setInterceptsMouseClicks (false, false);
    shadower.setOwner (this);
    updateText();
    startTimer (30);
}

void ValuePopup::updateText()
{
    const auto text = fetchText();
    const auto look = fetchLook();

    // Without a look the exchange is not reached, so the text still counts as new once a look
    // arrives.
    if (look == nullptr || std::exchange (currentText, text) == text)
        return;

    // A margin of 3, a text 40.2 wide and a font 14 high give 6 + 41 + 5 = 52 by 6 + 14 = 20. The
    // margin loses its fraction before it is doubled.
    const auto margins = 2 * (int) look->getFrameMetrics().margin;
    const auto& font = look->getFont();
    setSize (margins + (int) std::ceil (font.getStringWidthFloat (text)) + 5, margins + (int) font.getHeight());
    repaint();
}

void ValuePopup::paint (juce::Graphics& g)
{
    const auto look = fetchLook();

    if (look == nullptr)
        return;

    const auto [radius, border, margin] = look->getFrameMetrics();
    // A stroke lies half on each side of its path. With a border of 2 the path moves in by 1, so
    // the outer half is not clipped.
    const auto area = getLocalBounds().toFloat().reduced (border / 2.0f);

    g.setGradientFill (juce::ColourGradient::vertical (look->getColour (Properties::itemColour), 0.0f,
                                                       look->getColour (Properties::itemColour2), (float) getHeight()));
    g.fillRoundedRectangle (area, radius);

    g.setColour (look->getColour (Properties::bgColour));
    g.drawRoundedRectangle (area, radius, border);

    g.setFont (look->getFont());
    g.setColour (look->getColour (Properties::textColour));
    g.drawText (currentText, getLocalBounds(), juce::Justification::centred);
}
} // namespace vexa
