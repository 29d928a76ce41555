/*
 * Turns the first channel of a sound into a picture of its spectrum. computeSlices() gives a
 * buffer with one channel per slice, renderImage() makes each of them a row of pixels, and
 * paintSpectrum() turns the picture so that the slices run from left to right. The parameters may
 * change meanwhile: they sit behind a lock, and the calculation and the drawing each work on a
 * copy taken under it.
 */
#include "ui/widgets/images/Spectrum2D.h"

namespace vexa
{
namespace
{
// The index of a name is cast to juce::Graphics::ResamplingQuality, so the order must stay low,
// medium, high.
juce::StringArray getQualityNames() { return { "Low", "Mid", "High" }; }

// Falls from 1 at 0 to 0 at 1, steeply at first: 0.5 already gives about 0.13.
float favourLowFrequencies (float proportion) { return 1.0f - std::pow (proportion, 0.2f); }

template <typename Type>
Type copyUnder (const juce::CriticalSection& lock, const Type& guarded)
{
    const juce::ScopedLock guard (lock);
    // The copy is made before the guard goes out of scope, so the caller can work on it at length
    // without holding the lock.
    return guarded;
}
} // namespace

void Spectrum2D::LookupTable::setColourScheme (int scheme)
{
    struct Stop
    {
        int scheme;
        double position;
        juce::uint32 colour;
        float brightness = 1.0f;
    };

    static constexpr Stop stops[] = { { 1, 0.2, 0xff0000ff },       { 1, 0.4, 0xff008000 },       { 1, 0.6, 0xffffff00 },
                                      { 1, 0.8, 0xffffa500 },       { 1, 0.9, 0xffff0000 },       { 2, 0.2, 0xff537374, 0.5f },
                                      { 2, 0.4, 0xff57339d, 0.8f }, { 2, 0.6, 0xffb35259, 0.9f }, { 2, 0.8, 0xffff8c00 },
                                      { 2, 0.9, 0xffc0a252 },       { 3, 0.33, 0xff3a6666 },      { 3, 0.66, 0xff90ffb1 },
                                      { 4, 0.33, 0xff666666 },      { 4, 0.66, 0xff9d629a } };

    // The table is rebuilt only when the scheme changes.
    if (std::exchange (colourScheme, scheme) == scheme)
        return;

    // Black and white are the ends of each scheme, and the stops are added between them. A number
    // without stops, such as 0, gives a plain grey ramp.
    juce::ColourGradient gradient (juce::Colours::black, 0.0f, 0.0f, juce::Colours::white, 1.0f, 1.0f, false);

    for (const auto& stop : stops)
        if (stop.scheme == scheme)
            gradient.addColour (stop.position, juce::Colour (stop.colour).withMultipliedBrightness (stop.brightness));

    gradient.createLookupTable (colours.data(), (int) colours.size());
}

juce::Colour Spectrum2D::LookupTable::getColour (float level) const noexcept
{
    // Written so that NaN fails the comparison and counts as 0.
    level = level > 0.0f ? std::min (level, 1.0f) : 0.0f;

    // A level of 1 rounds to the size of the table, one past its end, hence the limit.
    const auto entry = colours[std::min (colours.size() - 1, (size_t) juce::roundToInt (level * (float) colours.size()))];
    // Low levels are darkened on top of the scheme: the factor is 0.3 at level 0, 0.65 at 0.5 and
    // 1 at full level.
    const auto dim = [factor = std::lerp (0.3f, 1.0f, level)] (juce::uint8 value) { return (juce::uint8) ((float) value * factor); };
    return { dim (entry.getRed()), dim (entry.getGreen()), dim (entry.getBlue()) };
}

juce::Array<juce::Identifier> Spectrum2D::Parameters::getParameterIds()
{
    // Saving and loading both go through this list, so a parameter that is missing here is neither
    // stored nor restored.
    return { "FFTSize", "DynamicRange", "Oversampling", "ColourScheme", "GainFactor", "ResamplingQuality", "Gamma", "WindowType" };
}

juce::var Spectrum2D::Parameters::getParameter (const juce::Identifier& id) const
{
    const juce::ScopedLock guard (lock);

    // The resampling quality is given as its name, the form in which setParameter() takes it; the
    // others are numbers. An unknown id gives 0.
    const juce::NamedValueSet values {
        { "FFTSize", settings.fftOrder },          { "DynamicRange", settings.dynamicRangeDb },
        { "Oversampling", settings.oversampling }, { "ColourScheme", lookupTable.getColourScheme() },
        { "GainFactor", settings.gainDb },         { "ResamplingQuality", getQualityNames()[resamplingQuality] },
        { "Gamma", settings.gammaPercent },        { "WindowType", (int) settings.window }
    };

    return values.getWithDefault (id, 0);
}

void Spectrum2D::Parameters::setParameter (const juce::Identifier& id, const juce::var& value, juce::NotificationType notification)
{
    const int number = value;

    {
        // Held only for this block, so that listeners are not called under the lock.
        const juce::ScopedLock guard (lock);
        const auto& name = id.toString();

        if (name == "FFTSize")
            settings.fftOrder = juce::jlimit (7, 13, number);
        else if (name == "DynamicRange")
            settings.dynamicRangeDb = number;
        else if (name == "Oversampling")
            settings.oversampling = number;
        else if (name == "ColourScheme")
            lookupTable.setColourScheme (number);
        else if (name == "GainFactor")
            settings.gainDb = number;
        else if (name == "Gamma")
            settings.gammaPercent = juce::jlimit (0, 150, number);
        else if (name == "WindowType")
            settings.window = (SpectrumMath::WindowType) number;
        else if (name == "ResamplingQuality" && getQualityNames().contains (value.toString()))
            resamplingQuality = getQualityNames().indexOf (value.toString());
    }

    if (notification != juce::dontSendNotification)
        broadcaster.sendMessage (notification, id, number);
}

void Spectrum2D::Parameters::saveToObject (const juce::var& object) const
{
    // Anything but a dynamic object is left alone.
    if (auto* properties = object.getDynamicObject())
        for (const auto& id : getParameterIds())
            properties->setProperty (id, getParameter (id));
}

void Spectrum2D::Parameters::loadFromObject (const juce::var& object)
{
    // A parameter that the object lacks keeps its value. The single message after the loop
    // replaces one for each parameter.
    for (const auto& id : getParameterIds())
        if (object.hasProperty (id))
            setParameter (id, object[id], juce::dontSendNotification);

    broadcaster.sendMessage (juce::sendNotificationAsync, "Allofem", 0);
}

void Spectrum2D::Parameters::applyDefaultSize()
{
    setParameter ("FFTSize", 11, juce::dontSendNotification);
    broadcaster.sendMessage (juce::sendNotificationSync, "All", -1);
}

juce::Graphics::ResamplingQuality Spectrum2D::Parameters::getResamplingQuality() const
{
    const juce::ScopedLock guard (lock);
    return (juce::Graphics::ResamplingQuality) resamplingQuality;
}

float Spectrum2D::Holder::getYPosition (float level) const
{
    const float range = getParameters()->getParameter ("DynamicRange");
    // Decibels from -range to 0 become 0 to 1 and are then squared. With a range of 100, a level
    // of 0.1 is -20 dB, which gives 0.8 and then 0.64. A range of 0 would divide by 0.
    return range > 0.0f ? juce::square ((juce::Decibels::gainToDecibels (level, -range) + range) / range) : 0.0f;
}

float Spectrum2D::Holder::getXPosition (float proportion) const { return favourLowFrequencies (proportion); }

juce::AudioBuffer<float> Spectrum2D::computeSlices() const
{
    if (source.getNumChannels() == 0)
        return {};

    auto settings = copyUnder (parameters->lock, parameters->settings);
    // These two are set on the local copy only; the shared settings stay as they are.
    settings.interpolatesCubically = parameters->getResamplingQuality() == juce::Graphics::highResamplingQuality;
    settings.warp = [this] (float position)
    { return holder != nullptr ? holder->getXPosition (position) : favourLowFrequencies (position); };

    // The namespace is needed, because the member function of the same name hides the free one.
    return vexa::computeSlices ({ source.getReadPointer (0), (size_t) source.getNumSamples() }, settings);
}

juce::Image Spectrum2D::renderImage (const juce::AudioBuffer<float>& slices) const
{
    // The result is then a null image, which paintSpectrum() skips.
    if (slices.getNumChannels() == 0 || slices.getNumSamples() == 0)
        return {};

    // One copy for the whole picture, so a change of scheme meanwhile can't mix two schemes in it.
    const auto table = copyUnder (parameters->lock, parameters->lookupTable);
    juce::Image image (useAlphaChannel ? juce::Image::ARGB : juce::Image::RGB, slices.getNumSamples(), slices.getNumChannels(), true);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < pixels.height; ++y)
    {
        for (int x = 0; x < pixels.width; ++x)
        {
            const auto colour = table.getColour (slices.getSample (y, x));
            const auto r = colour.getRed(), g = colour.getGreen(), b = colour.getBlue();

            // The bytes are written as premultiplied, and the strongest component serves as the
            // alpha, so none exceeds it. Black becomes fully transparent, and 40, 120, 0 gets an
            // alpha of 120. Over black this looks the same as the opaque picture.
            if (useAlphaChannel)
                reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y))->setARGB (std::max ({ r, g, b }), r, g, b);
            else
                pixels.setPixelColour (x, y, colour);
        }
    }

    return image;
}

void Spectrum2D::paintSpectrum (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area,
                                juce::Graphics::ResamplingQuality quality)
{
    if (image.isNull() || area.isEmpty())
        return;

    const auto target = area.toFloat();
    const juce::Graphics::ScopedSaveState state (g);

    g.setImageResamplingQuality (quality);
    // A quarter turn: the image's y runs to the right and its x upwards from the bottom edge. An
    // image 512 wide and 300 high in an area of 600 by 256 is scaled by 2 along the slices and by
    // 0.5 across them.
    g.drawImageTransformed (image, { 0.0f, target.getWidth() / (float) image.getHeight(), target.getX(),
                                     -target.getHeight() / (float) image.getWidth(), 0.0f, target.getBottom() });
}
} // namespace vexa
