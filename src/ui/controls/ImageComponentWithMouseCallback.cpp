/*
 * Draws the image from the offset row down, stretched to the component's width.
 */
#include "ui/controls/ImageComponentWithMouseCallback.h"

namespace vexa
{
void ImageComponentWithMouseCallback::paint (juce::Graphics& g)
{
    if (! image.isValid() || getLocalBounds().isEmpty())
        return;

    // An image 200 wide in a component of 100 by 50 shows 200 * 50 / 100 = 100 rows. The 64 bits
    // keep the product from overflowing.
    const auto numRows = (int) ((juce::int64) image.getWidth() * getHeight() / getWidth());

    g.setOpacity (juce::jlimit (0.0f, 1.0f, opacity));
    g.drawImage (image, 0, 0, getWidth(), getHeight(), 0, offset, image.getWidth(), std::max (1, numRows));
}
} // namespace vexa
