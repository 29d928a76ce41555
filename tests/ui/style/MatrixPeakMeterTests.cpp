/*
 * Paints a two-lane peak meter into an image and reads it back as strings of digits, one per pixel
 * along a lane. Lying and standing meters must give the same string, with solid and with segmented
 * bars.
 */
#include "ui/style/look_and_feel/MatrixPeakMeterLookAndFeelMethods.h"

#include <gtest/gtest.h>

namespace vexa
{
TEST (MatrixPeakMeterDrawing, ShowsLevelAndMaximumAlongEachLane)
{
    // The colour ids along the first lane, from its quiet end. The second lane is silent.
    const std::tuple<bool, float, const char*> cases[] { { false, 0.0f, "02222221113310" },
                                                         { true, 0.0f, "02222221113310" },
                                                         { false, 2.0f, "02202201103300" },
                                                         { true, 2.0f, "02202201103300" } };

    for (const auto& [isVertical, segmentSize, expected] : cases)
    {
        juce::Component meter;
        meter.setSize (isVertical ? 7 : 14, isVertical ? 14 : 7);

        // Each colour carries its id in the blue channel, so a pixel's blue value names its
        // colour.
        for (int id = 0; id < 4; ++id)
            meter.setColour (id, juce::Colour (0xff000000 + (juce::uint32) id));

        juce::Image image (juce::Image::ARGB, meter.getWidth(), meter.getHeight(), true);
        juce::Graphics g (image);
        // Between the two border pixels lie 12: level 0.5 fills six of them and maximum 0.75
        // starts after nine.
        MatrixPeakMeterLookAndFeelMethods().drawMatrixPeakMeter (g, std::array { 0.5f, 0.0f }, std::array { 0.75f, 0.0f }, isVertical,
                                                                 segmentSize, 1.0f, meter);

        juce::String first, second;

        for (int i = 0; i < 14; ++i)
        {
            first << (int) (isVertical ? image.getPixelAt (1, 13 - i) : image.getPixelAt (i, 1)).getBlue();
            second << (int) (isVertical ? image.getPixelAt (4, 13 - i) : image.getPixelAt (i, 4)).getBlue();
        }

        EXPECT_EQ (first, expected);
        // Without a signal, level (2) and maximum (3) pixels fall back to 1; borders and gaps
        // stay.
        EXPECT_EQ (second, first.replaceCharacters ("23", "11"));
    }
}
} // namespace vexa
