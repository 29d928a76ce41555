#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
/** How the MIDI player's drop area is drawn. A look-and-feel mixes this in. Message thread only. */
class MidiFileDragAndDropperLookAndFeelMethods
{
public:
    /** The drop area's colours, by JUCE colour id: its own, else its look-and-feel's. */
    enum ColourIds
    {
        backgroundColourId = (int) 0xff123532,
        frameColourId = (int) 0xff123535,
        textColourId = (int) 0xff123536
    };

    /** What the drop area shows besides its text. */
    struct State
    {
        bool hover = false;        ///< A file or an item is dragged over it.
        bool active = false;       ///< It holds a sequence.
        bool externalDrag = false; ///< Its sequence is being dragged out.
        juce::Font font;
    };

    virtual ~MidiFileDragAndDropperLookAndFeelMethods() = default;

    virtual void drawMidiDropper (juce::Graphics&, juce::Rectangle<float> area, const juce::String& text, juce::Component& dropArea,
                                  const State&);
};
} // namespace vexa
