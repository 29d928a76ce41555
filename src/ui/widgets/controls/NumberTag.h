#pragma once

#include "ui/widgets/ComponentTree.h"

namespace vexa
{
/** Laid over a control, it shows a number in the top right corner. */
class NumberTag final : public juce::Component
{
public:
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        virtual void drawNumberTag (juce::Graphics&, NumberTag&, juce::Colour, juce::Rectangle<int> area, int offset, int size, int number);
    };

    NumberTag (float offsetFromEdges, float sideLength, juce::Colour glowColour);
    ~NumberTag() override { setLookAndFeel (nullptr); }

    /** Null goes back to the tag's own look. */
    void useLookAndFeel (juce::LookAndFeel* laf) { setLookAndFeel (laf != nullptr ? laf : &defaultLookAndFeel); }

    /** 0 shows nothing. */
    void setNumber (int);

    void paint (juce::Graphics&) override;

private:
    LookAndFeelWith<juce::LookAndFeel_V3, LookAndFeelMethods> defaultLookAndFeel;
    const float offset, size;
    const juce::Colour colour;
    int number = 0;
};
} // namespace vexa
