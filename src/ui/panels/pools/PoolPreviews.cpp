#include "ui/panels/pools/PoolPreviews.h"

#include "modules/midi/VexaMidiSequence.h"
#include "base/text/LinkNames.h"
#include "ui/style/Icons.h"
#include "ui/style/MissingImage.h"

namespace vexa::PoolTableHelpers
{
Factory::Factory() { ids.addArray ({ "preview", "reload" }); }

juce::Path Factory::createPath (const juce::String& name) const
{
    const auto id = normaliseLinkPath (name);

    if (id == "preview")
        return createIcon ("eye");

    return id == "reload" ? createIcon ("rebuild") : juce::Path();
}

juce::Image createImagePreview (const juce::Image* image, int width)
{
    if (image == nullptr || ! image->isValid())
        return createMissingImage (width, 150);

    const auto iw = image->getWidth(), ih = image->getHeight();

    if (width < iw)
        return image->rescaled (width, std::max (1, (int) ((double) width / ((double) iw / ih))));

    if (ih >= 1600)
        return image->getClippedImage ({ 0, 0, iw, 2 * iw });

    const auto h = std::min (ih, 500);
    return image->rescaled (std::max (1, (int) (h * ((double) iw / ih))), h);
}

juce::Image createSampleMapPreviewImage (const juce::ValueTree* map, int width)
{
    if (map == nullptr || ! map->isValid())
        return createMissingImage (width, 150);

    juce::Image image (juce::Image::ARGB, std::max (1, width), 128, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
    g.drawRect (image.getBounds(), 1);

    for (const auto& sample : *map)
    {
        const int lowKey = sample["LoKey"], highKey = sample["HiKey"], lowVelocity = sample["LoVel"], highVelocity = sample["HiVel"];
        const auto area = juce::Rectangle<int> (width * lowKey / 128, 128 - highVelocity, (highKey - lowKey + 1) * width / 128,
                                                (highVelocity - lowVelocity + 1) * 127 / 128);
        g.fillRect (area);
        g.drawRect (area, 1);
    }

    return image;
}

juce::Image createMidiFilePreviewImage (const MidiFileReference* file, int width)
{
    juce::Image image (juce::Image::ARGB, std::max (1, width), 200, true);

    if (file == nullptr)
        return image;

    VexaMidiSequence::Ptr sequence = new VexaMidiSequence();
    sequence->loadFrom (file->getFile());

    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.fillRectList (sequence->getRectangleList (image.getBounds().toFloat()));
    return image;
}

juce::Image createAudioPreviewImage (const juce::AudioBuffer<float>* buffer, int width)
{
    if (buffer == nullptr || buffer->getNumSamples() == 0)
        return createMissingImage (width, 150);

    constexpr int height = 150;
    const auto channels = std::min (2, buffer->getNumChannels());
    juce::Image image (juce::Image::ARGB, std::max (1, width), height, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white.withAlpha (0.7f));

    for (int channel = 0; channel < channels; ++channel)
    {
        const auto laneHeight = (float) height / (float) channels;
        const auto centre = laneHeight * ((float) channel + 0.5f), halfRange = laneHeight * 0.48f;

        for (int x = 0; x < width; ++x)
        {
            const auto start = (int) ((juce::int64) buffer->getNumSamples() * x / width);
            const auto end = std::max (start + 1, (int) ((juce::int64) buffer->getNumSamples() * (x + 1) / width));
            const auto range = juce::FloatVectorOperations::findMinAndMax (buffer->getReadPointer (channel, start), end - start);
            g.drawVerticalLine (x, centre - halfRange * std::clamp (range.getEnd(), -1.0f, 1.0f),
                                centre - halfRange * std::clamp (range.getStart(), -1.0f, 1.0f) + 1.0f);
        }
    }

    return image;
}
} // namespace vexa::PoolTableHelpers
