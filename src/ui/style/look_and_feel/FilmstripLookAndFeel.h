#pragma once

#include "ui/style/look_and_feel/GlobalVexaLookAndFeel.h"

namespace vexa
{
/** Draws knobs and toggle buttons from one image that holds all their frames. Without one, it draws like its base.

    A frame is drawn at the control's top left corner, at its own size times the scale factor: neither centred nor stretched.
*/
class FilmstripLookAndFeel : public GlobalVexaLookAndFeel
{
public:
    void setFilmstripImage (const juce::Image&, int numFrames, bool isVertical = true);
    void setScaleFactor (float newScaleFactor) noexcept { scaleFactor = newScaleFactor; }

    /** The last frame shows only at the very end of the range. */
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float proportion, float startAngle, float endAngle,
                           juce::Slider&) override;

    /** Takes two frames (off, on) or six (off, on; both pressed; both hovered). */
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;

private:
    void drawFrame (juce::Graphics&, int index, bool isEnabled) const;

    juce::Image filmstrip;
    int frameCount = 0;
    bool vertical = true;
    float scaleFactor = 1.0f;
};
} // namespace vexa
