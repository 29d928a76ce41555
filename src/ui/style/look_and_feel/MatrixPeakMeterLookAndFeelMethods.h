#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <span>

namespace vexa
{
/** Draws the channel levels of a routing matrix. */
class MatrixPeakMeterLookAndFeelMethods
{
public:
    enum ColourIds
    {
        backgroundColourId = 0,
        laneColourId = 1,
        levelColourId = 2,
        maximumColourId = 3
    };

    virtual ~MatrixPeakMeterLookAndFeelMethods() = default;

    /** One lane for each peak, from 0 to 1. The held maxima may be empty. A segment size below 1 gives solid bars. */
    virtual void drawMatrixPeakMeter (juce::Graphics&, std::span<const float> peaks, std::span<const float> maxima, bool isVertical,
                                      float segmentSize, float gap, juce::Component&);
};
} // namespace vexa
