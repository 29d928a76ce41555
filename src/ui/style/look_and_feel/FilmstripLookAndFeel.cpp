#include "ui/style/look_and_feel/FilmstripLookAndFeel.h"

namespace vexa
{
void FilmstripLookAndFeel::setFilmstripImage (const juce::Image& image, int numFrames, bool isVertical)
{
    filmstrip = image;
    frameCount = image.isValid() ? std::max (0, numFrames) : 0;
    vertical = isVertical;
}

void FilmstripLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float proportion, float startAngle,
                                             float endAngle, juce::Slider& slider)
{
    if (frameCount == 0)
        GlobalVexaLookAndFeel::drawRotarySlider (g, x, y, width, height, proportion, startAngle, endAngle, slider);
    else
        drawFrame (g, (int) ((frameCount - 1) * getSkewedProportion (slider)), slider.isEnabled());
}

void FilmstripLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted, bool isDown)
{
    if (frameCount != 2 && frameCount != 6)
        return GlobalVexaLookAndFeel::drawToggleButton (g, button, isHighlighted, isDown);

    const auto pair = frameCount == 2 ? 0 : isDown ? 2 : isHighlighted ? 4 : 0;
    drawFrame (g, pair + (button.getToggleState() ? 1 : 0), button.isEnabled());
}

void FilmstripLookAndFeel::drawFrame (juce::Graphics& g, int index, bool isEnabled) const
{
    const auto width = filmstrip.getWidth() / (vertical ? 1 : frameCount);
    const auto height = filmstrip.getHeight() / (vertical ? frameCount : 1);
    const auto frame = filmstrip.getClippedImage ({ vertical ? 0 : index * width, vertical ? index * height : 0, width, height });

    // In double precision, 110 pixels at 0.7f would be cut to 76.
    const auto scale = [this] (int size) { return (int) juce::jlimit (0.0f, 32768.0f, (float) size * scaleFactor); };

    g.setColour (palette::black (isEnabled ? 0xff : 0x80));
    g.drawImage (frame, 0, 0, scale (width), scale (height), 0, 0, width, height);
}
} // namespace vexa
