#include "ui/style/look_and_feel/FilterDragOverlayLookAndFeelMethods.h"

namespace vexa
{
void FilterDragOverlayLookAndFeelMethods::drawFilterDragHandle (juce::Graphics& g, juce::Component& overlay, int index,
                                                                juce::Rectangle<float> handleBounds, const DragData& data,
                                                                const juce::Font& font)
{
    const auto area = juce::Rectangle<float> (handleBounds.getX() + 6.0f, handleBounds.getY() + 6.0f,
                                              std::max (0.0f, handleBounds.getWidth() - 12.0f),
                                              std::max (0.0f, handleBounds.getHeight() - 12.0f));
    const auto c = overlay.findColour (handleColourId);

    g.setColour (c.contrasting().withAlpha (0.3f));
    g.fillRoundedRectangle (area, 3.0f);

    g.setColour (c.withAlpha (data.enabled ? 1.0f : 0.3f));
    g.drawRoundedRectangle (area, 3.0f, data.selected ? 2.0f : 1.0f);
    g.setFont (font);
    g.drawText (juce::String (index), handleBounds, juce::Justification::centred, false);
}
} // namespace vexa
