#pragma once

#include "ui/code_editor/TextDocument.h"

namespace vxed
{
/** Draws one blinking caret per selection over the text, and a faint band along the row of a single caret.
    It blinks while its timer runs, which the editor starts on focus gain. Message thread only. */
class CaretLayer : public juce::Component, public juce::Timer
{
public:
    explicit CaretLayer (TextDocument&);

    /** In component coordinates, one per caret on a shown line. */
    juce::Array<juce::Rectangle<float>> getCaretRectangles() const;

    /** Steady at 0.6 without focus; otherwise pulsing, and invisible for part of each cycle. */
    float getBlinkAlpha() const;
    void resetBlink();
    void setTransform (const juce::AffineTransform&);

    void timerCallback() override;
    void paint (juce::Graphics&) override;

private:
    float blinkPhase = 0.0f;
    TextDocument& document;
    juce::AffineTransform transform;
};

/** The strip at the right edge that marks, while lines wrap, every row whose line goes on in the next row. */
class LineBreakStrip : public juce::Component
{
public:
    explicit LineBreakStrip (TextDocument& d) : document (d) { setInterceptsMouseClicks (false, false); }

    void setTransform (const juce::AffineTransform&);
    void paint (juce::Graphics&) override;

private:
    juce::AffineTransform transform;
    TextDocument& document;
};
} // namespace vxed
