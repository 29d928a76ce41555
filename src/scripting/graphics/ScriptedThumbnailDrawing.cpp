/*
 * Draws the parts of an audio thumbnail through draw(), with one lambda that fills the script's
 * object and one that paints the native default. The background, path and text fall back to
 * VexaAudioThumbnail's own methods, whereas the defaults of the range and the ruler are painted
 * here. The render options work differently: askValue() sends the current ones out, and the object
 * that comes back is merged over a copy of them. Numbers pass through sanitisedFloat() on the way
 * back, so that no NaN, infinity or subnormal value reaches the merged options.
 */
#include "scripting/graphics/ScriptedLookAndFeelDispatch.h"
#include "ui/style/PixelSnappedGraphics.h"

namespace vexa::ScriptingObjects
{
namespace
{
using namespace LookAndFeelDispatch;
using RenderOptions = VexaAudioThumbnail::RenderOptions;

/** "itemColour" is the waveform's colour id 2 and "textColour" its id 1, as the waveform wrapper fills them. */
void putThumbnailColours (juce::DynamicObject& o, const VexaAudioThumbnail& thumbnail)
{
    putComponentColours (o, thumbnail, { { "bgColour", 0 }, { "itemColour", 2 }, { "textColour", 1 } });
}

// Turns NaN, infinities and subnormal numbers into 0 and passes other values on, negative ones
// included.
float sanitisedFloat (const juce::var& value)
{
    // The narrowing to float comes before the test, because a number can be normal as a double and
    // not as a float: 1e-40 becomes subnormal here, and the next line then makes it 0.
    const auto f = (float) (double) value;
    // Zero needs its own case, as std::isnormal() is false for it.
    return std::isfinite (f) && (f == 0.0f || std::isnormal (f)) ? f : 0.0f;
}

// Rounds to the nearest byte instead of cutting off, and in the default rounding mode a half goes
// to the even neighbour: 0.1 gives 25.5 and so 26, while 0.3 gives 76.5 and so 76. The clamp keeps
// the product within 0 to 255, which the cast needs.
juce::uint8 toAlphaByte (float alpha) { return (juce::uint8) std::nearbyint (std::clamp (alpha, 0.0f, 1.0f) * 255.0f); }
} // namespace

void ScriptedLookAndFeel::Laf::drawThumbnailBackground (juce::Graphics& g, VexaAudioThumbnail& thumbnail, bool areaIsEnabled,
                                                        juce::Rectangle<int> area)
{
    draw (
        *this, g, Hook::drawThumbnailBackground, &thumbnail,
        [&] (juce::DynamicObject& o)
        {
            // The parameter hides the helper function of the same name, so the helper has to be
            // qualified.
            o.setProperty ("area", LookAndFeelDispatch::area (area));
            o.setProperty ("enabled", areaIsEnabled);
            putThumbnailColours (o, thumbnail);
        },
        [&] { VexaAudioThumbnail::LookAndFeelMethods::drawThumbnailBackground (g, thumbnail, areaIsEnabled, area); });
}

void ScriptedLookAndFeel::Laf::drawThumbnailPath (juce::Graphics& g, VexaAudioThumbnail& thumbnail, bool areaIsEnabled,
                                                  const juce::Path& path)
{
    draw (
        *this, g, Hook::drawThumbnailPath, &thumbnail,
        [&] (juce::DynamicObject& o)
        {
            // This is the bounding box of the path, which need not be the size of the thumbnail.
            o.setProperty ("area", area (path.getBounds()));
            o.setProperty ("enabled", areaIsEnabled);
            o.setProperty ("path", makePath (*this, path));
            putThumbnailColours (o, thumbnail);
        },
        [&] { VexaAudioThumbnail::LookAndFeelMethods::drawThumbnailPath (g, thumbnail, areaIsEnabled, path); });
}

void ScriptedLookAndFeel::Laf::drawThumbnailText (juce::Graphics& g, VexaAudioThumbnail& thumbnail, const juce::String& text,
                                                  juce::Rectangle<float> area)
{
    draw (
        *this, g, Hook::drawThumbnailText, &thumbnail,
        [&] (juce::DynamicObject& o)
        {
            // The text's object carries neither "enabled" nor the colours that the background,
            // path and range objects have.
            o.setProperty ("area", LookAndFeelDispatch::area (area));
            o.setProperty ("text", text);
        },
        [&] { VexaAudioThumbnail::LookAndFeelMethods::drawThumbnailText (g, thumbnail, text, area); });
}

void ScriptedLookAndFeel::Laf::drawThumbnailRange (juce::Graphics& g, VexaAudioThumbnail& thumbnail, juce::Rectangle<float> area,
                                                   int rangeIndex, juce::Colour rangeColour, bool areaIsEnabled)
{
    draw (
        *this, g, Hook::drawThumbnailRange, &thumbnail,
        [&] (juce::DynamicObject& o)
        {
            o.setProperty ("area", LookAndFeelDispatch::area (area));
            o.setProperty ("rangeIndex", rangeIndex);
            o.setProperty ("rangeColour", colour (rangeColour));
            o.setProperty ("enabled", areaIsEnabled);
            putThumbnailColours (o, thumbnail);
        },
        [&]
        {
            const PixelSnappedGraphics painter (g, thumbnail);
            // The fill's alpha is 26 of 255 when enabled and 5 when not (0.02 * 255 = 5.1).
            g.setColour (rangeColour.withAlpha (toAlphaByte (areaIsEnabled ? 0.1f : 0.02f)));
            // The fill takes the clip bounds of the graphics context; the area passed in only
            // places the outline below.
            g.fillRect (g.getClipBounds());
            // The outline has the same alpha, 76, whether the area is enabled or not.
            g.setColour (rangeColour.withAlpha (toAlphaByte (0.3f)));
            painter.drawOnePixelRect (area);
        });
}

void ScriptedLookAndFeel::Laf::drawThumbnailRuler (juce::Graphics& g, VexaAudioThumbnail& thumbnail, int x)
{
    draw (
        *this, g, Hook::drawThumbnailRuler, &thumbnail,
        [&] (juce::DynamicObject& o)
        {
            o.setProperty ("area", localArea (thumbnail));
            o.setProperty ("xPosition", x);
            putThumbnailColours (o, thumbnail);
        },
        [&]
        {
            const auto h = thumbnail.getHeight();
            g.setColour (juce::Colour (0x0dd3d3d3));
            // The faint band starts at x and runs to the right, 10 wide, or 5 when the ruler
            // stands at 0.
            g.fillRect (x, 0, x != 0 ? 10 : 5, h);
            g.setColour (juce::Colour (0x99ffffff));
            // Drawn after the band, so that the thin line lies on top of the band's left edge.
            g.drawLine ((float) x, 0.0f, (float) x, (float) h, 0.5f);
        });
}

// A script may return an object with just the options it wants to change; the others keep their
// current values.
RenderOptions ScriptedLookAndFeel::Laf::getThumbnailRenderOptions (VexaAudioThumbnail&, const RenderOptions& current)
{
    const auto result = askValue (*this, Hook::getThumbnailRenderOptions,
                                  [&] (juce::DynamicObject& o)
                                  {
                                      // The enums travel as plain integers, and are cast back from
                                      // integers when the answer is read.
                                      o.setProperty ("displayMode", (int) current.displayMode);
                                      o.setProperty ("manualDownSampleFactor", current.manualDownSampleFactor);
                                      o.setProperty ("drawHorizontalLines", current.drawHorizontalLines);
                                      o.setProperty ("scaleVertically", current.scaleVertically);
                                      o.setProperty ("displayGain", current.displayGain);
                                      o.setProperty ("useRectList", current.useRectList);
                                      o.setProperty ("forceSymmetry", (int) current.forceSymmetry);
                                      o.setProperty ("multithreadThreshold", current.multithreadThreshold);
                                      o.setProperty ("dynamicOptions", current.dynamicOptions);
                                  });

    auto* read = result.getDynamicObject();

    // An answer that is not an object, such as void, leaves the current options exactly as they
    // came in.
    if (read == nullptr)
        return current;

    auto options = current;
    // The check comes before each read because a missing property reads as void, which would turn
    // into 0 or false and overwrite the current value.
    const auto has = [&] (const char* key) { return read->hasProperty (key); };
    const auto get = [&] (const char* key) { return read->getProperty (key); };

    if (has ("displayMode"))
        options.displayMode = (thumbnail::DisplayMode) ApiHelpers::toSafeInt (get ("displayMode"));
    if (has ("manualDownSampleFactor"))
        options.manualDownSampleFactor = sanitisedFloat (get ("manualDownSampleFactor"));
    if (has ("drawHorizontalLines"))
        options.drawHorizontalLines = (bool) get ("drawHorizontalLines");
    if (has ("scaleVertically"))
        options.scaleVertically = (bool) get ("scaleVertically");
    if (has ("displayGain"))
        options.displayGain = sanitisedFloat (get ("displayGain"));
    if (has ("useRectList"))
        options.useRectList = (bool) get ("useRectList");
    if (has ("forceSymmetry"))
        options.forceSymmetry = (thumbnail::Symmetry) ApiHelpers::toSafeInt (get ("forceSymmetry"));
    if (has ("multithreadThreshold"))
        options.multithreadThreshold = ApiHelpers::toSafeInt (get ("multithreadThreshold"));
    if (has ("dynamicOptions"))
        options.dynamicOptions = (bool) get ("dynamicOptions");

    // The reads above cleaned only what the script supplied. This also covers values that were
    // copied from the current options: if the script returns just "displayGain", the down-sample
    // factor is first cleaned here. Cleaning a value twice does not change it.
    options.manualDownSampleFactor = sanitisedFloat (options.manualDownSampleFactor);
    options.displayGain = sanitisedFloat (options.displayGain);
    return options;
}
} // namespace vexa::ScriptingObjects
