/*
 * Paints the drop area in three layers, background, hover frame and text, with colours looked up
 * on the component and the font taken from the state.
 */
#include "ui/style/look_and_feel/MidiFileDragAndDropperLookAndFeelMethods.h"

namespace vexa
{
void MidiFileDragAndDropperLookAndFeelMethods::drawMidiDropper (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text,
                                                                juce::Component& dropArea, const State& state)
{
    g.fillAll (dropArea.findColour (backgroundColourId));

    if (state.hover)
    {
        g.setColour (dropArea.findColour (frameColourId));
        // Drawn after the background, which would otherwise cover it. The stroke lies inside the
        // area.
        g.drawRect (area, 3.0f);
    }

    g.setFont (state.font);
    g.setColour (dropArea.findColour (textColourId));
    g.drawText (text, area, juce::Justification::centred, true);
}
} // namespace vexa
