/*
 * Turns the key and velocity ranges of a slot's samples into one path of rounded rectangles, which
 * paint then fills. A change of slot, size or content leads to rebuild, which makes the path anew
 * and asks for a repaint. The path is in component pixels, so it fits only the size of the drawing
 * area it was built for.
 */
#include "ui/controls/SimpleSampleMapDisplay.h"

namespace vexa
{
SimpleSampleMapDisplay::SimpleSampleMapDisplay() = default;

SimpleSampleMapDisplay::~SimpleSampleMapDisplay()
{
    if (buffer != nullptr)
        buffer->removeListener (this);
}

void SimpleSampleMapDisplay::setEditedObject (ComplexDataUIBase* object)
{
    if (buffer != nullptr)
        buffer->removeListener (this);

    // Null or an object of another type leaves no slot, and rebuild then just clears the map.
    buffer = dynamic_cast<MultiChannelAudioBuffer*> (object);

    if (buffer != nullptr)
        buffer->addListener (this);

    rebuild();
}

void SimpleSampleMapDisplay::resized()
{
    area = getLocalBounds().reduced (3).toFloat();
    rebuild();
}

void SimpleSampleMapDisplay::rebuild()
{
    mapPath.clear();

    if (buffer != nullptr)
    {
        const auto keyWidth = area.getWidth() / 128.0f, velocityHeight = area.getHeight() / 128.0f;

        for (const auto& item : *buffer->getXYZItems())
        {
            // A pixel is left free on each side, so neighbours stay apart. With keys 5 pixels
            // wide, a range from 60 with a length of 12 starts 301 pixels in and is 58 wide.
            const auto width = std::max (0.0f, (float) item.keyRange.getLength() * keyWidth - 2.0f);
            const auto height = std::max (0.0f, (float) item.veloRange.getLength() * velocityHeight - 2.0f);
            mapPath.addRoundedRectangle (area.getX() + (float) item.keyRange.getStart() * keyWidth + 1.0f,
                                         area.getY() + area.getHeight() - (float) item.veloRange.getEnd() * velocityHeight + 1.0f,
                                         width,
                                         height,
                                         0.3f * keyWidth);
        }
    }

    repaint();
}

void SimpleSampleMapDisplay::paint (juce::Graphics& g)
{
    const auto background = area.expanded (3.0f);
    g.setColour (juce::Colour (0x80000000));
    g.fillRect (background);
    g.drawRect (background, 1.0f);

    g.setColour (juce::Colour (0x80ffffff));
    g.fillPath (mapPath);
}

void SimpleSampleMapDisplay::mouseDoubleClick (const juce::MouseEvent&)
{
    if (buffer != nullptr)
        buffer->fromBase64String ({});
}
} // namespace vexa
