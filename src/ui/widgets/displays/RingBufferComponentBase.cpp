/*
 * Connects a display to a ring buffer and supplies its default drawing. setEditedObject()
 * registers for the buffer's events, and each event goes through the message-thread call to the
 * derived class's refresh(), which can get its curve from createBufferPath(). The drawing defaults
 * ask the virtual getColourFor() for their colours, so a display changes them by overriding that
 * alone.
 */
#include "ui/widgets/displays/RingBufferComponentBase.h"

#include "ui/style/Palette.h"

namespace vexa
{
// The component part is not built yet, so only the editor's look is set here.
RingBufferComponentBase::RingBufferComponentBase() { setEditorLookAndFeel (new DefaultLookAndFeel(), true); }

RingBufferComponentBase::~RingBufferComponentBase()
{
    // Events must stop before the members that onComplexDataEvent() uses are destroyed.
    if (rb != nullptr)
        rb->getUpdater().removeEventListener (this);
}

void RingBufferComponentBase::setEditedObject (ComplexDataUIBase* object)
{
    // The old buffer has to be left while rb still points to it.
    if (rb != nullptr)
        rb->getUpdater().removeEventListener (this);

    rb = dynamic_cast<SimpleRingBuffer*> (object);

    if (rb != nullptr)
        rb->getUpdater().addEventListener (this);

    // Runs without a buffer as well, so that the display can drop the old curve.
    refresh();
}

juce::Colour RingBufferComponentBase::getColourFor (int colourId)
{
    // Other ids, backgroundColour among them, give a transparent colour, so the default background
    // leaves no mark.
    return colourId == fillColour ? palette::white (0x0d) : colourId == lineColour ? palette::white (0xe6) : juce::Colour();
}

juce::Path RingBufferComponentBase::createBufferPath (juce::Range<float> valueRange, juce::Rectangle<float> area) const
{
    if (rb == nullptr || area.isEmpty())
        return {};

    return rb->getPropertyObject()->createPath ({ 0, rb->getNumSamples() }, valueRange, area, 0.0);
}

void RingBufferComponentBase::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value)
{
    // Stored ahead of the call, so that the refresh it leads to finds the new index. Other event
    // types keep the last one.
    if (type == ComplexDataUIUpdaterBase::EventType::DisplayIndex)
        displayIndex = value;

    update.call();
}

void RingBufferComponentBase::LookAndFeelMethods::drawAnalyserBackground (juce::Graphics& g, RingBufferComponentBase& display,
                                                                          juce::Rectangle<float> area)
{
    g.setColour (display.getColourFor (backgroundColour));
    g.fillRect (area);
}

void RingBufferComponentBase::LookAndFeelMethods::drawAnalyserPath (juce::Graphics& g, RingBufferComponentBase& display,
                                                                    const juce::Path& path)
{
    g.setColour (display.getColourFor (fillColour));
    g.fillPath (path);
}

void RingBufferComponentBase::LookAndFeelMethods::drawGonioMeterDots (juce::Graphics& g, RingBufferComponentBase& display,
                                                                      const juce::RectangleList<float>& dots, int index)
{
    constexpr std::array alphas { 1.0f, 0.5f, 0.3f, 0.2f, 0.1f, 0.05f };

    // The table's alpha replaces that of the fill colour: index 0 is opaque, 2 has 0.3, and
    // anything past 5 stays at 0.05. A negative index wraps to a huge size_t and ends there too.
    g.setColour (display.getColourFor (fillColour).withAlpha (alphas[std::min ((size_t) index, alphas.size() - 1)]));
    g.fillRectList (dots);
}

void RingBufferComponentBase::LookAndFeelMethods::drawAnalyserGrid (juce::Graphics& g, RingBufferComponentBase& display,
                                                                    const juce::Path& grid)
{
    g.setColour (display.getColourFor (lineColour));
    g.strokePath (grid, juce::PathStrokeType (1.0f));
}
} // namespace vexa
