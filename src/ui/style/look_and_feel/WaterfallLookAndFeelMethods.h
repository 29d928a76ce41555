#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
/** How the wavetable waterfall draws its background and each table's line. A look-and-feel mixes this in. Message thread only. */
class WaterfallLookAndFeelMethods
{
public:
    /** The waterfall's colours, by JUCE colour id. */
    enum ColourIds
    {
        backgroundColourId = (int) 0xff123532,
        lineColourId = (int) 0xff123533,
        frameColourId = (int) 0xff123535,
        textColourId = (int) 0xff123536
    };

    virtual ~WaterfallLookAndFeelMethods() = default;

    virtual void drawWavetableBackground (juce::Graphics&, juce::Component& waterfall, bool isEmpty);

    /** Called for every table's path in order; the current one is drawn brighter and thicker, odd others not at all. */
    virtual void drawWavetablePath (juce::Graphics&, juce::Component& waterfall, const juce::Path&, int tableIndex, bool isStereo,
                                    int currentTableIndex, int numTables);
};
} // namespace vexa
