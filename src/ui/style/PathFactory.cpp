/*
 * Reads paths from their binary form, fits paths into areas, and maps icon names to drawings.
 * Factories look a name up in their ids and pass the icon found to createIcon(). Scaling first
 * checks the bounds, and leaves the path untouched if they are unusable.
 */
#include "ui/style/PathFactory.h"

#include "base/text/LinkNames.h"
#include "base/values/FloatSanitizers.h"
#include "ui/style/Icons.h"

namespace vexa
{
void readPathData (juce::Path& path, const void* data, size_t numBytes)
{
    juce::MemoryInputStream source (data, numBytes, false);
    const auto next = [&source] {
        auto value = source.readFloat();
        return FloatSanitizers::sanitizeFloatNumber (value);
    };

    path.clear();

    // Each record is a command byte followed by its floats, so 'l' takes 9 bytes and 'b' takes 25.
    // Floats cut off by the end of the data read as 0, and the loop then stops.
    while (! source.isExhausted())
    {
        switch (source.readByte())
        {
            case 'm':
            {
                // C++ does not fix the order in which arguments are evaluated, so all but the last
                // coordinate are read into locals first. Two next() calls in one argument list
                // could swap x and y. The same holds for the curves below.
                const auto x = next();
                path.startNewSubPath (x, next());
                break;
            }
            case 'l':
            {
                const auto x = next();
                path.lineTo (x, next());
                break;
            }
            case 'q':
            {
                const auto x1 = next(), y1 = next(), x2 = next();
                path.quadraticTo (x1, y1, x2, next());
                break;
            }
            case 'b':
            {
                const auto x1 = next(), y1 = next(), x2 = next(), y2 = next(), x3 = next();
                path.cubicTo (x1, y1, x2, y2, x3, next());
                break;
            }
            case 'c': path.closeSubPath(); break;
            case 'n': path.setUsingNonZeroWinding (true); break;
            case 'z': path.setUsingNonZeroWinding (false); break;
            default: return;
        }
    }
}

namespace
{
bool isValid (juce::Rectangle<float> r) noexcept
{
    const std::array values { r.getX(), r.getY(), r.getWidth(), r.getHeight() };
    // isnormal() is false for zero, which is a valid position or size, so zero is let in
    // separately.
    return std::all_of (values.begin(), values.end(), [] (float v) { return v == 0.0f || std::isnormal (v); });
}
} // namespace

PathFactory::Description::Description (const juce::String& name, juce::String description)
    : id (sanitizeMarkdownLinkPath (name)), text (std::move (description))
{
}

bool PathFactory::canScalePathToArea (const juce::Path& path, juce::Rectangle<float> area) noexcept
{
    return isValid (path.getBounds()) && (area.isEmpty() || isValid (area));
}

void PathFactory::scalePath (juce::Path& path, juce::Rectangle<float> area)
{
    if (canScalePathToArea (path, area))
        path.applyTransform (path.getTransformToScaleToFit (area, true));
}

void PathFactory::scalePath (juce::Path& path, const juce::Component& component, float margin)
{
    // The path lands in the parent's coordinates. The margin comes off every side: a width of 24
    // with a margin of 4 leaves 16.
    scalePath (path, component.getBoundsInParent().toFloat().reduced (margin));
}

// ids and icons run in parallel, so an index into one is valid for the other. Names are stored as
// given but looked up in sanitized form, so entries must already be written that way.
IconPathFactory::IconPathFactory (juce::String factoryId, std::initializer_list<Entry> entries) : id (std::move (factoryId))
{
    for (const auto& entry : entries)
    {
        ids.add (entry.name);
        icons.add (entry.icon);
    }
}

juce::Path IconPathFactory::createPath (const juce::String& name) const
{
    // An unknown name gives index -1, for which the array returns an empty string that matches no
    // icon.
    return createIcon (icons[ids.indexOf (sanitizeMarkdownLinkPath (name))]);
}

// clang-format off
ChainBarPathFactory::ChainBarPathFactory()
    : IconPathFactory ("Processor Icons",
                       { { "midi" }, { "gain" }, { "pitch" }, { "fx" }, { "sample-start" }, { "group-fade" }, { "speaker" }, { "fft" },
                         { "stereo" }, { "osc", "pitch" }, { "cpu" }, { "master-effects" }, { "script" }, { "polyphonic-effects" },
                         { "voice-start-modulator" }, { "time-variant-modulator" }, { "envelope" } })
{
}
// clang-format on

void fillPathWithin (juce::Graphics& g, juce::Path path, juce::Rectangle<float> area)
{
    if (area.isEmpty())
        return;

    PathFactory::scalePath (path, area);
    g.fillPath (path);
}
} // namespace vexa
