/*
 * Carries a module's shape to its displays. Content events and triggerWaveformUpdate() just raise
 * a flag, which the timer lowers before updateData() fetches a table for each display, so a burst
 * of changes costs one update. A connected ring buffer gets a property object that reads table 0
 * through a weak reference, and finds no values once the broadcaster is gone.
 */
#include "data/WaveformBroadcaster.h"

#include "base/values/FloatSanitizers.h"

namespace vexa
{
WaveformBroadcaster::BroadcasterPropertyObject::BroadcasterPropertyObject (WaveformBroadcaster* source)
    : FixedLengthPropertyObject (nullptr, 128), broadcaster (source)
{
}

std::span<const float> WaveformBroadcaster::BroadcasterPropertyObject::getValues() const
{
    return broadcaster != nullptr ? broadcaster->getWaveformTableValues (0).values : std::span<const float>();
}

void WaveformBroadcaster::BroadcasterPropertyObject::postProcessReadBuffer (juce::AudioBuffer<float>& readBuffer)
{
    // A table of another length leaves the buffer untouched, as copying could read past the
    // table's end.
    if (const auto values = getValues(); (int) values.size() == readBuffer.getNumSamples())
        readBuffer.copyFrom (0, 0, values.data(), readBuffer.getNumSamples());
}

juce::Path WaveformBroadcaster::BroadcasterPropertyObject::createPath (juce::Range<int>, juce::Range<float>, juce::Rectangle<float> area,
                                                                       double startValue) const
{
    // The first two keep 0 to 1 in view.
    juce::Path path;
    path.startNewSubPath (0.0f, 0.0f);
    path.startNewSubPath (0.0f, -1.0f);
    // Here the visible line starts. Values are negated because y grows downwards.
    path.startNewSubPath (0.0f, (float) -startValue);

    auto x = 0.0f;

    // An infinite value or NaN would spoil the bounds of the path.
    for (auto value : getValues())
        path.lineTo (x++, -FloatSanitizers::sanitizeFloatNumber (value));

    stretchToFill (path, area);
    return path;
}

WaveformBroadcaster::WaveformBroadcaster() { updater.startTimer (30); }

void WaveformBroadcaster::connectWaveformUpdaterToComplexUI (ComplexDataUIBase* object, bool shouldConnect)
{
    if (object == nullptr)
        return;

    if (! shouldConnect)
        return object->getUpdater().removeEventListener (&updater);

    object->getUpdater().addEventListener (&updater);

    if (auto* ring = dynamic_cast<SimpleRingBuffer*> (object))
        ring->setPropertyObject (new BroadcasterPropertyObject (this));
}

void WaveformBroadcaster::updateData()
{
    displays.call (
        [this] (Display& display)
        {
            // A display with an index out of range is skipped.
            if (const auto index = display.getWaveformIndex(); juce::isPositiveAndBelow (index, getNumWaveformDisplays()))
                display.setWaveformTable (getWaveformTableValues (index));
        });
}

void WaveformBroadcaster::Updater::timerCallback()
{
    // Lowered before the update, so a change that arrives meanwhile is kept for the next tick.
    if (pending.exchange (false))
        owner.updateData();
}

void WaveformBroadcaster::Updater::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var)
{
    // A moving display index leaves the shape as it is.
    if (type != ComplexDataUIUpdaterBase::EventType::DisplayIndex)
        pending = true;
}
} // namespace vexa
