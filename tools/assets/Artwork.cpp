/*
 * Renders the still artwork of an interface: one background picture, and for a given knob a
 * vertical strip with a frame for each position. The helpers measure in the layout's units, and
 * the two functions that make pictures put a scale on the Graphics first, so sizes in the helpers
 * are not pixels. The background has to be drawn before a strip, because each frame starts from
 * the patch of it that lies under the knob. A last function turns a picture into JPEG bytes in
 * memory.
 */
#include "assets/Artwork.h"

#include <VexaFonts.h>

namespace assets
{
namespace
{
using juce::Colour, juce::ColourGradient, juce::Graphics, juce::Justification, juce::Path, juce::PathStrokeType;
using Area = juce::Rectangle<float>;
using Point = juce::Point<float>;

// Pictures are made larger than they are shown, by the inverse of the scale they are shown at.
constexpr auto enlargement = (float) (1.0 / layout::shownScale);

const Colour night (0xff0a0f1a), dusk (0xff16233a), slate (0xff182130), violet (0xff7d6bf0), ink (0xffe9f1f7), dimInk (0xff9fb0c3);
const Colour teal (layout::wet.accent);

// Both the canvas and the knobs' patches get their pixel bounds here, so they are rounded alike.
juce::Rectangle<int> enlarge (const layout::Box& box) { return (box.toFloat() * enlargement).toNearestInt(); }

// Opaque and cleared to black, with pixels in plain memory that JUCE's own software renderer draws
// into.
juce::Image makeCanvas (int width, int height) { return { juce::Image::RGB, width, height, true, juce::SoftwareImageType() }; }

/** Draws outlines, which stay smooth under the enlargement, and returns where the text ends. */
float drawText (Graphics& g, const juce::String& text, Area area, float height, float tracking, bool bold,
                Justification justification = Justification::centredLeft)
{
    using namespace vexa_fonts;
    const auto face = bold ? juce::Typeface::createSystemTypefaceFor (LatoBold_ttf, LatoBold_ttfSize)
                           : juce::Typeface::createSystemTypefaceFor (LatoRegular_ttf, LatoRegular_ttfSize);

    juce::GlyphArrangement glyphs;
    // Laid out with the baseline at 0, so the letters rise into negative y.
    glyphs.addLineOfText (juce::Font (face).withHeight (height).withExtraKerningFactor (tracking), text, 0.0f, 0.0f);

    Path outline;
    glyphs.createPath (outline);
    // Only the sides come from the outline. The fixed height keeps words with and without
    // descenders on the same line: at a height of 29 it is 17.4 units, whatever the letters.
    const auto ink = outline.getBounds().withTop (-0.6f * height).withBottom (0.0f); // from the baseline to the capitals' top
    const auto place = justification.appliedToRectangle (ink, area);
    g.fillPath (outline, juce::AffineTransform::translation (place.getPosition() - ink.getPosition()));
    return place.getRight();
}

// Fills the whole clip region, not just a circle; beyond the radius the colour is fully
// transparent. The middle stop makes it fall off quickly at first: an alpha of 0.17 is down to
// about 0.06 at 45 percent of the radius.
void drawGlow (Graphics& g, Point centre, float radius, Colour colour)
{
    ColourGradient glow (colour, centre, colour.withAlpha (0.0f), centre.translated (radius, 0.0f), true);
    glow.addColour (0.45, colour.withMultipliedAlpha (0.35f));
    g.setGradientFill (glow);
    g.fillAll();
}

Area circle (Point centre, float radius) { return Area (2.0f * radius, 2.0f * radius).withCentre (centre); }

// Angles are in radians, clockwise from the top, and the rounded ends reach beyond them by half
// the thickness.
void strokeArc (Graphics& g, Point centre, float radius, float from, float to, float thickness)
{
    Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, PathStrokeType (thickness, PathStrokeType::curved, PathStrokeType::rounded));
}

/** A source and its wavefronts. They go on, ever fainter, across the whole face. */
void drawEmblem (Graphics& g)
{
    const Point source (26.0f, 33.0f);

    for (int ring = 0; ring < 26; ++ring)
    {
        // The colour reaches violet at ring 20 and stays there. The alpha falls from 0.085 to
        // about 0.014 at the last ring, 25, and never gets to zero.
        g.setColour (teal.interpolatedWith (violet, (float) ring / 20.0f).withAlpha (0.085f * (1.0f - (float) ring / 30.0f)));
        // The power above 1 widens the gaps outwards: ring 1 has a radius of 259, ring 16 one of
        // 250 + 9 * 32 = 538.
        g.drawEllipse (circle (source, 250.0f + 9.0f * std::pow ((float) ring, 1.25f)), 0.8f);
    }

    g.setColour (teal);
    g.fillEllipse (circle (source, 3.2f));

    for (int ring = 0; ring < 3; ++ring)
    {
        g.setColour (teal.withAlpha (1.0f - 0.3f * (float) ring));
        // The span is centred on a quarter turn, so the arcs open to the right of the source, at
        // radii of 8.5, 14 and 19.5.
        strokeArc (g, source, 8.5f + 5.5f * (float) ring, 0.75f, juce::MathConstants<float>::pi - 0.75f, 1.9f);
    }
}

void drawWell (Graphics& g, Area area, float corner)
{
    g.setGradientFill (ColourGradient::vertical (Colour (0xff05080e), Colour (0xff0a111c), area));
    g.fillRoundedRectangle (area, corner);
    g.setColour (ink.withAlpha (0.13f));
    g.drawRoundedRectangle (area, corner, 0.8f);
}

void drawHeader (Graphics& g)
{
    const auto row = layout::selector.toFloat().withLeft (60.0f).withRight ((float) layout::selector.x - 12.0f);

    g.setColour (teal);
    // Each piece of text starts from where the one before it ended, so these calls depend on their
    // order.
    auto x = drawText (g, "ZT", row, 29.0f, 0.08f, true);
    g.setColour (ink);
    x = drawText (g, "HALVANE", row.withLeft (x + 11.0f), 29.0f, 0.16f, false);
    g.setColour (dimInk);
    // The text is centred in the row by its capitals, 17.4 units high at size 29 and 8.4 at 14.
    // Half the difference, 4.5, brings the small text down to the same baseline.
    drawText (g, "v1", row.withLeft (x + 9.0f).translated (0.0f, 4.5f), 14.0f, 0.05f, false);
    drawText (g, "SPACE", row, 12.0f, 0.2f, true, Justification::centredRight);

    drawWell (g, layout::selector.toFloat(), 5.0f);
}

void drawDisplay (Graphics& g)
{
    const auto lanes = layout::waveform.toFloat();
    drawWell (g, layout::display.toFloat(), 8.0f);

    g.setColour (teal.withAlpha (0.055f));

    // Fifteen lines make sixteen equal parts; the two outer edges get none.
    for (int line = 1; line < 16; ++line)
        g.fillRect (Area (lanes.getX() + lanes.getWidth() * (float) line / 16.0f, lanes.getY(), 0.7f, lanes.getHeight()));

    g.fillRect (lanes.withSizeKeepingCentre (lanes.getWidth(), 0.7f));
}

/** One flat colour, so that a knob's patch meets its surroundings without a seam whatever JPEG does to either. */
void drawGroup (Graphics& g, const layout::Group& group)
{
    const auto area = group.box.toFloat();
    const Colour accent (group.accent);

    g.setColour (juce::Colours::black.withAlpha (0.3f));
    g.fillRoundedRectangle (area.translated (0.0f, 2.0f), 8.0f);
    g.setColour (slate);
    g.fillRoundedRectangle (area, 8.0f);
    g.setGradientFill (ColourGradient::vertical (ink.withAlpha (0.2f), ink.withAlpha (0.05f), area));
    g.drawRoundedRectangle (area, 8.0f, 0.8f);

    const auto titleRow = area.reduced (21.0f, 0.0f).withHeight (34.0f);
    g.setColour (accent);
    // The rule starts 12 units after the title, however long that is, and fills the rest of the
    // row.
    const auto rule = titleRow.withLeft (drawText (g, group.title, titleRow, 14.0f, 0.22f, true) + 12.0f);
    g.setGradientFill (ColourGradient::horizontal (accent.withAlpha (0.5f), accent.withAlpha (0.04f), rule));
    g.fillRect (rule.withSizeKeepingCentre (rule.getWidth(), 0.9f));
}

void drawKnob (Graphics& g, const layout::Knob& knob, float position)
{
    // The travel is about 135 degrees to either side of the top, which leaves a gap at the bottom.
    constexpr auto travel = 2.356f, arcRadius = 31.0f, bodyRadius = 23.5f;
    // Drawn relative to the knob's own box, so the caller must have moved the origin to where the
    // box begins.
    const auto centre = knob.getBox().toFloat().withZeroOrigin().getCentre().translated (0.0f, 1.0f);
    // Positions 0, 0.5 and 1 point to -travel, straight up and +travel.
    const auto angle = travel * (2.0f * position - 1.0f);
    // The lit arc runs from one end to the pointer. At position 0.25 it covers a quarter of the
    // travel from the low end, or three quarters from the high end if lit from the top.
    const auto litEnd = knob.litFromTop ? travel : -travel;
    const Colour accent (knob.group.accent);

    g.setColour (night);
    strokeArc (g, centre, arcRadius, -travel, travel, 4.2f);
    g.setColour (accent.withAlpha (0.13f));
    strokeArc (g, centre, arcRadius, litEnd, angle, 7.0f);
    g.setColour (accent);
    strokeArc (g, centre, arcRadius, litEnd, angle, 3.2f);
    g.fillEllipse (circle (centre.getPointOnCircumference (arcRadius, angle), 2.4f));

    // A soft shadow without a blur: six faint discs with radii from 23.5 to 27 add up to about 43
    // percent black under the body and thin out to 9 at the rim.
    for (int layer = 0; layer < 6; ++layer)
    {
        g.setColour (juce::Colours::black.withAlpha (0.09f));
        g.fillEllipse (circle (centre.translated (0.0f, 2.5f), bodyRadius + 0.7f * (float) layer));
    }

    const auto body = circle (centre, bodyRadius);
    g.setGradientFill (ColourGradient::vertical (Colour (0xff66758c), Colour (0xff10151f), body));
    g.fillEllipse (body);
    g.setGradientFill (ColourGradient::vertical (Colour (0xff3b485d), Colour (0xff202938), body));
    g.fillEllipse (body.reduced (1.2f));
    g.setGradientFill (ColourGradient::vertical (Colour (0xff273142), Colour (0xff323e51), body));
    g.fillEllipse (body.reduced (5.0f));

    Path pointer;
    // Built upright around the origin, then turned and only then moved; the other way round it
    // would swing about the patch's corner.
    pointer.addRoundedRectangle (-1.5f, -bodyRadius + 2.5f, 3.0f, 14.0f, 1.5f);
    g.setColour (ink);
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (centre));
}
} // namespace

// Later layers cover earlier ones: the groups are opaque, so the glows and the emblem show only
// between them, and the labels must come after the groups.
juce::Image drawBackground()
{
    const auto size = enlarge (layout::face);
    auto image = makeCanvas (size.getWidth(), size.getHeight());
    Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (enlargement));

    g.setGradientFill (ColourGradient::vertical (dusk, night, layout::face.toFloat()));
    g.fillAll();
    drawGlow (g, { 40.0f, 10.0f }, 330.0f, teal.withAlpha (0.17f));
    drawGlow (g, { 560.0f, -30.0f }, 380.0f, violet.withAlpha (0.27f));

    drawEmblem (g);
    drawHeader (g);
    drawDisplay (g);
    drawGroup (g, layout::wet);
    drawGroup (g, layout::dry);

    g.setColour (dimInk.brighter (0.25f));

    for (const auto& knob : layout::knobs)
    {
        const auto box = knob.getBox().toFloat();
        // The label lies just below the knob's box, outside the patch that the filmstrip copies.
        drawText (g, knob.label, box.withY (box.getBottom()).withHeight (18.0f), 12.5f, 0.1f, true, Justification::centred);
    }

    return image;
}

// Expects a picture from drawBackground, since the patch is looked up at the same enlargement. The
// frames run from top to bottom, position 0 first.
juce::Image drawFilmstrip (const layout::Knob& knob, const juce::Image& background)
{
    const auto patch = background.getClippedImage (enlarge (knob.getBox()));
    auto strip = makeCanvas (patch.getWidth(), patch.getHeight() * layout::numKnobFrames);

    for (int frame = 0; frame < layout::numKnobFrames; ++frame)
    {
        // A new Graphics for each frame, so that origin, clip and scale do not pile up from one
        // frame to the next.
        Graphics g (strip);
        // Origin and clip are set in pixels, before the scale. The clip keeps a frame's drawing
        // out of its neighbours in the strip.
        g.setOrigin (0, frame * patch.getHeight());
        g.reduceClipRegion (patch.getBounds());
        g.drawImageAt (patch, 0, 0);
        g.addTransform (juce::AffineTransform::scale (enlargement));
        // Dividing by one less than the number of frames lets the last frame reach exactly 1; it
        // takes at least two frames.
        drawKnob (g, knob, (float) frame / (float) (layout::numKnobFrames - 1));
    }

    return strip;
}

juce::MemoryBlock encodeJpeg (const juce::Image& image)
{
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.96f);

    juce::MemoryOutputStream stream;
    jpeg.writeImageToStream (image, stream);
    return stream.getMemoryBlock();
}
} // namespace assets
