#include "ui/style/look_and_feel/GlobalVexaLookAndFeel.h"

#include "ui/style/Icons.h"
#include "ui/style/PathFactory.h"

namespace vexa
{
namespace
{
constexpr auto knobTravel = 1.5f * juce::MathConstants<float>::pi;
constexpr auto knobStart = -0.5f * knobTravel;
constexpr auto knobOvershoot = 0.04f;

void strokeArc (juce::Graphics& g, juce::Rectangle<float> area, float from, float to, float thickness)
{
    const auto radius = std::min (area.getWidth(), area.getHeight()) * 0.5f;

    juce::Path arc;
    arc.addCentredArc (area.getCentreX(), area.getCentreY(), radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, juce::PathStrokeType (thickness));
}

void drawRangeBar (juce::Graphics& g, juce::Rectangle<float> area, float from, float to, const juce::Slider& slider)
{
    g.fillAll (slider.findColour (juce::Slider::backgroundColourId));
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillRect (from - 1.0f, -1.0f, std::max (0.0f, to - from + 2.0f), area.getHeight() + 2.0f);

    g.setColour (slider.findColour (juce::Slider::trackColourId));
    g.drawRect (area);

    for (const auto x : { from, to })
        g.drawLine (x, 0.0f, x, area.getHeight());

    const auto decimals = getDecimalsForInterval (slider.getInterval());
    g.setColour (slider.findColour (juce::Slider::textBoxTextColourId));
    g.setFont (fonts::regular());
    g.drawText (juce::String (slider.getMinValue(), decimals) + " - " + juce::String (slider.getMaxValue(), decimals), area,
                juce::Justification::centred, false);
}
} // namespace

double getLinearProportion (const juce::Slider& slider)
{
    const auto range = slider.getRange();
    const auto value = slider.isTwoValue() ? slider.getMinValue() : slider.getValue();
    const auto proportion = range.isEmpty() ? 0.0 : (value - range.getStart()) / range.getLength();

    // Clamped, so that a value outside the range, or NaN, picks no filmstrip frame beyond the image.
    return proportion > 0.0 ? std::min (proportion, 1.0) : 0.0;
}

double getSkewedProportion (const juce::Slider& slider)
{
    const auto proportion = std::pow (getLinearProportion (slider), slider.getSkewFactor());
    return proportion > 0.0 ? std::min (proportion, 1.0) : 0.0;
}

int getDecimalsForInterval (double interval) noexcept { return interval > 0.0 && interval < 1.0 ? (int) -std::log10 (interval) : 0; }

GlobalVexaLookAndFeel::GlobalVexaLookAndFeel() { setMenuColours (*this, darkColour, juce::Colour (0xff999999)); }

void GlobalVexaLookAndFeel::setDefaultColours (juce::Component& component)
{
    for (const auto id : { areaFillColourId, boxTopColourId, boxBottomColourId, boxOutlineColourId, boxTextColourId })
        component.setColour (id, palette::getDefault (id));
}

void GlobalVexaLookAndFeel::drawArcKnob (juce::Graphics& g, juce::Rectangle<float> area, const KnobState& knob)
{
    const auto unit = area.getWidth() / 16.0f;
    const auto value = (float) knob.value;
    const auto intensity = juce::jlimit (0.0f, 1.0f, knob.bipolar ? std::abs (value - 0.5f) * 2.0f : value);
    const auto ring = area.reduced (unit);

    g.setColour (palette::black (0x33));
    g.fillEllipse (ring);

    const auto bodyColour = juce::Colour (0xff666666).withAlpha (0.3f * intensity + 0.3f + (knob.hover ? 0.2f : 0.0f));
    g.setGradientFill (juce::ColourGradient::vertical (bodyColour, 0.0f, juce::Colour (0xff111111), area.getHeight()));
    g.fillEllipse (area.reduced (2.0f * unit));

    g.setColour (juce::Colour (0xff111118));
    strokeArc (g, ring, knobStart - knobOvershoot, knobOvershoot - knobStart, 2.0f * unit);

    const auto isCentred = knob.bipolar && knob.value == 0.5;
    const auto start = isCentred ? -knobOvershoot : knob.bipolar ? 0.0f : knobStart;
    const auto getAngle = [isCentred] (float proportion) { return isCentred ? knobOvershoot : knobStart + knobTravel * proportion; };

    const juce::Colour arcColour (knob.down ? 0xff9099aa : 0xff808899);
    const auto thickness = (knob.down ? 1.55f : 1.4f) * unit;

    g.setColour (arcColour.withAlpha ((juce::uint8) 0x1a));
    strokeArc (g, ring, start, getAngle (value), thickness);
    g.setColour (arcColour.withAlpha (0.5f * intensity + 0.5f));
    strokeArc (g, ring, start, getAngle (knob.modValue), thickness);

    if (knob.enabled)
    {
        auto pointer = createIcon ("knob-pointer");
        PathFactory::scalePath (pointer, area.reduced (thickness));
        g.setColour (juce::Colour (knob.hover ? 0xffb2b2b2 : 0xffaaaaaa));
        g.fillPath (pointer, juce::AffineTransform::rotation ((value - 1.0f) * knobTravel, area.getCentreX(), area.getCentreY()));
    }
    else
    {
        g.setColour (juce::Colour (0xff888888));
        g.drawEllipse (area.reduced (2.9f * unit), 1.6f * unit);
    }
}

juce::Path GlobalVexaLookAndFeel::createPlugCablePath (juce::Rectangle<float> start, juce::Rectangle<float> end)
{
    if (start.getCentreY() > end.getCentreY())
        std::swap (start, end);

    juce::Path cable;
    cable.startNewSubPath (start.getCentre());
    cable.quadraticTo ({ (start.getX() + end.getX()) * 0.5f, end.getY() + 100.0f }, end.getCentre());
    return cable;
}

juce::Point<float> GlobalVexaLookAndFeel::drawPlugCable (juce::Graphics& g, juce::Rectangle<float> start, juce::Rectangle<float> end,
                                                         juce::Colour cableColour, float alpha, juce::Colour plugColour,
                                                         bool returnMidPoint)
{
    return drawPlugCable (g, start, end, createPlugCablePath (start, end), cableColour, alpha, plugColour, returnMidPoint);
}

juce::Point<float> GlobalVexaLookAndFeel::drawPlugCable (juce::Graphics& g, juce::Rectangle<float> start, juce::Rectangle<float> end,
                                                         const juce::Path& cable, juce::Colour cableColour, float alpha,
                                                         juce::Colour plugColour, bool returnMidPoint)
{
    const auto plug = createIcon ("plug");

    for (const auto& socket : { start, end })
    {
        g.setColour (juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, alpha)));
        g.fillEllipse (socket);
        g.setColour (alpha == 1.0f ? plugColour : cableColour);
        fillPathWithin (g, plug, socket.expanded (plugOverhang));
    }

    for (const auto& [colour, thickness] : { std::pair (juce::Colours::black, plugCableWidth), std::pair (cableColour, plugCableWidth - 1.0f) })
    {
        g.setColour (colour.withMultipliedAlpha (std::max (0.0f, alpha)));
        g.strokePath (cable, { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
    }

    return returnMidPoint ? cable.getPointAlongPath (cable.getLength() * 0.5f) : juce::Point<float>();
}

void GlobalVexaLookAndFeel::fillGlowingPath (juce::Graphics& g, const juce::Path& path)
{
    if (path.isEmpty() || ! PathFactory::canScalePathToArea (path, {}))
        return;

    const auto bounds = path.getBounds();

    g.setColour (palette::lightGrey (0xcc));
    g.strokePath (path, juce::PathStrokeType (1.0f));
    g.setColour (palette::lightGrey (0x1a));
    g.drawRect (bounds.expanded (1.0f));
    g.setGradientFill (juce::ColourGradient::vertical (palette::white (0x88), palette::white (0x11), bounds));
    g.fillPath (path);
    juce::DropShadow (palette::white (0x33), 5, {}).drawForPath (g, path);
}

void GlobalVexaLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted, bool)
{
    const auto width = button.getWidth(), height = button.getHeight();
    const auto isOn = button.getToggleState();

    drawGradientBox (g, { width, height - 2 }, &button, isHighlighted);

    if (const juce::Rectangle textArea (30, 6, width - 36, height - 12); ! textArea.isEmpty())
    {
        g.setColour (palette::white (isOn ? 0xe6 : 0x66));
        g.setFont (fonts::regular());
        g.drawText (button.getButtonText(), textArea, juce::Justification::centredLeft, true);
    }

    const auto mark = juce::Rectangle ((std::min (width, height) - 16) / 2 + 1, (height - 16) / 2 + 1, 14, 14).toFloat();
    g.setColour (palette::black (0x80));
    g.fillEllipse (mark);
    g.setColour (juce::Colours::white.withAlpha (isOn ? 0.8f : 0.2f));
    g.fillEllipse (mark.reduced (3.0f));
}

void GlobalVexaLookAndFeel::drawLinearSlider (juce::Graphics& g, int, int, int width, int height, float, float minPosition,
                                              float maxPosition, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (style == juce::Slider::TwoValueHorizontal)
        return drawRangeBar (g, juce::Rectangle (width, height).toFloat(), minPosition, maxPosition, slider);

    const auto bounds = slider.getLocalBounds().toFloat();
    const auto proportion = (float) getSkewedProportion (slider);
    // Each colour is dimmed itself: a plain change of opacity would be undone by the next colour set.
    const auto getColour = [&] (int id) { return slider.findColour (id).withMultipliedAlpha (slider.isEnabled() ? 1.0f : 0.4f); };

    g.fillAll (getColour (juce::Slider::backgroundColourId));
    g.setColour (getColour (juce::Slider::thumbColourId));

    if (style == juce::Slider::LinearBar)
        g.fillRect (bounds.withWidth (proportion * bounds.getWidth()));
    else if (style == juce::Slider::LinearBarVertical)
        g.fillRect (bounds.withTrimmedTop ((1.0f - proportion) * bounds.getHeight()));

    g.setColour (getColour (juce::Slider::trackColourId));
    g.drawRect (bounds);
}

void GlobalVexaLookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int, int, float, float, float, juce::Slider& slider)
{
    const auto width = slider.getWidth(), height = slider.getHeight();

    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 80, 28);

    // The drawing below sets its own colours, which would each undo a plain change of opacity.
    const auto isDimmed = ! slider.isEnabled();

    if (isDimmed)
        g.beginTransparencyLayer (0.4f);

    drawGradientBox (g, { 12, 10, width - 12, 30 }, &slider, false);

    drawArcKnob (g, juce::Rectangle (0, 2, std::min (width, height), height).toFloat(),
                 { .value = getSkewedProportion (slider),
                   .bipolar = slider.getMaximum() == -slider.getMinimum(),
                   .hover = slider.isMouseOverOrDragging (true),
                   .down = slider.isMouseButtonDown(),
                   .enabled = slider.isEnabled() });

    g.setColour (palette::white (0xb2));
    g.setFont (fonts::bold());
    g.drawText (slider.getName(), 45, 13, 10 + (int) (0.5391f * (float) width), 12, juce::Justification::centred, true);

    if (isDimmed)
        g.endTransparencyLayer();
}

juce::Label* GlobalVexaLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    const auto isKnob = slider.getSliderStyle() == juce::Slider::RotaryHorizontalVerticalDrag;
    const auto textColour = isKnob ? palette::white (0x66) : slider.findColour (juce::Slider::textBoxTextColourId);

    auto* label = new juce::Label ("Textbox");
    label->setFont (fonts::regular());
    label->setEditable (false, false, false);
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    label->setColour (juce::TextEditor::highlightedTextColourId, isKnob ? juce::Colours::black : textColour.contrasting());

    for (const auto id : std::initializer_list<int> { juce::Label::textColourId, juce::Label::textWhenEditingColourId,
                                                      juce::TextEditor::highlightColourId, juce::TextEditor::focusedOutlineColourId })
        label->setColour (id, textColour);

    return label;
}

juce::Slider::SliderLayout GlobalVexaLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    auto layout = LookAndFeel_V2::getSliderLayout (slider);

    if (slider.getSliderStyle() == juce::Slider::RotaryHorizontalVerticalDrag)
        layout.textBoxBounds.setY (slider.getHeight() - layout.textBoxBounds.getHeight() - 3);

    return layout;
}
} // namespace vexa
