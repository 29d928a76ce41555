/*
 * Shows one or two levels as bars, in a layout chosen by the type. setPeak() stores the levels and
 * asks for a repaint, and paint() scales them to 0 to 1 and hands them to the look-and-feel's
 * methods, or to the defaults here. The two peak fields change their unit with the type: mono
 * keeps a gain, stereo keeps decibels.
 */
#include "ui/widgets/displays/VuMeter.h"

#include "ui/style/Palette.h"
#include "ui/widgets/ComponentTree.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vexa
{
namespace
{
// The bottom of the stereo scale, and how far a level may drop in one setPeak().
constexpr float floorDb = -100.0f, fallDb = 3.0f;

void drawFrame (juce::Graphics& g, const VuMeter& meter)
{
    g.fillAll (meter.findColour (VuMeter::backgroundColourId));
    g.setColour (meter.findColour (VuMeter::outlineColourId));
    g.drawRect (meter.getLocalBounds());
}

// The gradient spans the whole meter and not the bar, so a colour belongs to a height and does not
// shift as the level moves.
void setGradient (juce::Graphics& g, const VuMeter& meter, juce::Colour top, juce::Colour bottom)
{
    g.setGradientFill (juce::ColourGradient::vertical (top, bottom, meter.getLocalBounds()));
}
} // namespace

VuMeter::VuMeter (float left, float right, Type meterType) : leftPeak (left), rightPeak (right), type (meterType)
{
    setColour (outlineColourId, {});
    setColour (ledColourId, juce::Colour (0x0090bbb8));
    setColour (backgroundColourId, juce::Colours::black);
    // Relies on drawFrame() filling the whole area with a solid background colour.
    setOpaque (true);
}

void VuMeter::setType (Type newType)
{
    type = newType;

    // A gain left over from mono would read as decibels near 0, almost full scale, so both start
    // from the floor.
    if (isStereo())
        leftPeak = rightPeak = floorDb;

    repaint();
}

void VuMeter::setPeak (float left, float right)
{
    if (! isStereo())
    {
        // The order of the arguments turns NaN into 0 as well as negative gains. Only a changed
        // value repaints.
        if (const auto value = std::max (0.0f, left); std::exchange (leftPeak, value) != value)
            repaint();

        return;
    }

    // An infinite level would never fall.
    const auto follow = [this] (float shown, float gain)
    {
        gain = std::isfinite (gain) ? gain : 0.0f;
        // Rises at once but falls by at most 3 dB a call. A gain of 0.5 becomes about -6 dB, or
        // -50 in linear mode, which paint() shows as exactly half.
        return std::max (shown - fallDb, linearMode ? (1.0f - gain) * floorDb : juce::Decibels::gainToDecibels (gain, floorDb));
    };

    leftPeak = follow (leftPeak, left);
    rightPeak = follow (rightPeak, right);
    repaint();
}

void VuMeter::paint (juce::Graphics& g)
{
    LookAndFeelMethods defaults;
    auto* custom = findLookAndFeelMethods<LookAndFeelMethods> (*this);
    auto& methods = custom != nullptr ? *custom : defaults;
    // Maps the floor to 0 and 0 dB to 1: -25 dB gives 0.75. Louder levels stay at 1.
    const auto normalise = [] (float decibels) { return juce::jlimit (0.0f, 1.0f, 1.0f - decibels / floorDb); };

    if (isStereo())
        methods.drawStereoMeter (g, *this, type, normalise (leftPeak), normalise (rightPeak));
    else
        methods.drawMonoMeter (g, *this, type, juce::jlimit (0.0f, 1.0f, leftPeak));
}

void VuMeter::LookAndFeelMethods::drawMonoMeter (juce::Graphics& g, VuMeter& meter, Type layout, float value)
{
    const auto led = meter.findColour (ledColourId);
    drawFrame (g, meter);

    if (layout == Type::MonoHorizontal)
    {
        auto track = meter.getLocalBounds().reduced (2).toFloat();
        const auto length = value * track.getWidth();

        setGradient (g, meter, led.withMultipliedAlpha (0.5f), led.withMultipliedAlpha (0.2f));
        g.fillRect (meter.reversed ? track.removeFromRight (length) : track.removeFromLeft (length));
        return;
    }

    const auto bar = meter.getLocalBounds().reduced (2, 0).removeFromBottom ((int) (value * (float) meter.getHeight()));

    // The shadow is left out on meters narrower than 16 pixels and for an empty bar.
    if (meter.getWidth() >= 16 && ! bar.isEmpty())
        juce::DropShadow (palette::white (0x33), 5, {}).drawForRectangle (g, bar);

    setGradient (g, meter, led, led.withMultipliedAlpha (0.5f));
    g.fillRect (bar);
}

void VuMeter::LookAndFeelMethods::drawStereoMeter (juce::Graphics& g, VuMeter& meter, Type layout, float left, float right)
{
    const auto led = meter.findColour (ledColourId);
    const auto width = (float) meter.getWidth(), height = (float) meter.getHeight();
    const auto isHorizontal = layout == Type::StereoHorizontal;

    auto rest = meter.getLocalBounds().toFloat().reduced (1.0f);
    // Cutting off the first half leaves the other in rest, so left is the upper or the left-hand
    // track.
    const auto first = isHorizontal ? rest.removeFromTop (rest.getHeight() / 2.0f) : rest.removeFromLeft (rest.getWidth() / 2.0f);

    drawFrame (g, meter);

    for (const auto& [track, level] : { std::pair (first.reduced (1.0f), left), std::pair (rest.reduced (1.0f), right) })
    {
        // withAlpha() sets the alpha outright, so the track shows even with the transparent
        // default LED colour.
        setGradient (g, meter, led.withAlpha (0.2f), led.withAlpha (0.05f));
        g.fillRect (track);
        setGradient (g, meter, led.withAlpha (1.0f).withMultipliedBrightness (1.4f), led.withMultipliedBrightness (0.7f));

        if (isHorizontal)
            for (auto x = 3.0f; x < width * level; x += 3.0f)
                g.fillRect (track.withX (x).withWidth (1.0f));
        else
            for (auto y = height - 4.0f; y > height - height * level; y -= 3.0f)
                g.fillRect (track.withY (y).withHeight (1.0f));
    }
}
} // namespace vexa
