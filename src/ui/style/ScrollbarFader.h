#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
/** Dims a view's scroll bars half a second after the last movement, and brings them back with the next. */
class ScrollbarFader final : public juce::Timer, public juce::ScrollBar::Listener
{
public:
    /** Thin translucent thumbs, and resizer bars that show only under the mouse. */
    struct Laf : juce::LookAndFeel_V4
    {
        void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isVertical, int thumbStart,
                            int thumbSize, bool isMouseOver, bool isMouseDown) override;
        void drawStretchableLayoutResizerBar (juce::Graphics&, int width, int height, bool isVertical, bool isMouseOver,
                                              bool isDragging) override;

        juce::Colour trackColour;
    };

    ~ScrollbarFader() override;

    /** The bar takes the fader's look-and-feel. Either may be deleted first. */
    void addScrollBarToAnimate (juce::ScrollBar&);

    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;
    void timerCallback() override;

private:
    void setAlphaOfAll (float);

    Laf laf;
    std::vector<juce::Component::SafePointer<juce::ScrollBar>> scrollBars;
};
} // namespace vexa
