/*
 * Fills and draws the displays of envelopes and oscillators. postProcessReadBuffer() replaces the
 * samples copied from the ring with the shape that the writer describes, and createPath() later
 * draws that result. Without a writer of the matching Source type, the envelope displays keep the
 * copied samples, while the oscillator shows its last waveform again.
 */
#include "data/ring/ShapeProperties.h"

#include "dsp/envelopes/AttackReleaseState.h"

namespace vexa
{
void FixedLengthPropertyObject::attachToBuffer (SimpleRingBuffer* newBuffer)
{
    PropertyObject::attachToBuffer (newBuffer);

    if (newBuffer != nullptr)
        newBuffer->setRingBufferSize (1, length);
}

void AhdsrRingBufferProperties::postProcessReadBuffer (juce::AudioBuffer<float>& readBuffer)
{
    if (const auto* source = dynamic_cast<const Source*> (getWriter()))
        readBuffer.copyFrom (0, 0, source->getDisplayValues().data(), std::min (numSlots, readBuffer.getNumSamples()));
}

juce::Path AhdsrRingBufferProperties::createPath (juce::Range<int>, juce::Range<float>, juce::Rectangle<float> area, double) const
{
    const auto values = copyReadChannel (0);
    juce::Path path;

    // The slots index this copy, so one of another size can't be drawn.
    if (values.size() != numSlots)
        return path;

    constexpr auto margin = 3.0f;
    const auto width = area.getWidth() - 2.0f * margin, height = area.getHeight() - 2.0f * margin;
    // 0 dB lies at the top, -100 dB and less at the bottom. The power gives the loud end more
    // room: -6 dB is about a third of the way down, not 6 percent.
    const auto yOf = [&] (Slot slot) { return margin + height * std::pow (juce::jlimit (0.0f, 1.0f, -values[slot] / 100.0f), 0.4f); };
    // 20000 ms take a fifth of the width, and 20 ms still take 5 percent, as 0.001 to the power of
    // 0.2 is about 0.25.
    const auto widthOf = [&] (Slot slot) { return 0.2f * width * std::pow (std::max (0.0f, values[slot]) / 20000.0f, 0.2f); };

    const auto bottom = margin + height, sustainY = yOf (Sustain), peakY = std::min (sustainY, yOf (AttackLevel));
    const auto attackEnd = margin + widthOf (Attack), holdEnd = attackEnd + widthOf (Hold), sustainEnd = 0.8f * width;

    path.startNewSubPath (margin, margin);
    path.startNewSubPath (margin, bottom);
    // A curve of 0 puts the control point at the peak's height for a fast start, 1 puts it at the
    // bottom for a slow one, and 0.5 gives a straight line.
    path.quadraticTo ((margin + attackEnd) / 2.0f, std::lerp (peakY, bottom, values[AttackCurve]), attackEnd, peakY);
    path.lineTo (holdEnd, peakY);
    // Decay is drawn four times as wide as the other stages, but no further than the end of the
    // sustain.
    path.quadraticTo (holdEnd, sustainY, std::min (sustainEnd, holdEnd + 4.0f * widthOf (Decay)), sustainY);
    path.lineTo (sustainEnd, sustainY);
    path.quadraticTo (sustainEnd, bottom, sustainEnd + widthOf (Release), bottom);
    return path;
}

void AttackReleasePropertyObject::postProcessReadBuffer (juce::AudioBuffer<float>& readBuffer)
{
    const auto* source = dynamic_cast<const Source*> (getWriter());

    if (source == nullptr)
        return;

    const auto settings = source->getDisplaySettings();

    // Both times and a tenth of a second take 512 samples.
    AttackReleaseState envelope { .attackMs = settings.attackMs,
                                  .releaseMs = settings.releaseMs,
                                  .curve = settings.curve,
                                  .sampleRate = 512.0 / ((settings.attackMs + settings.releaseMs) * 0.001 + 0.1) };
    // For 100 and 300 ms the rate is 512 / 0.5 = 1024 Hz. The added tenth of a second also keeps
    // the divisor above 0 when both times are 0.
    envelope.calculateCoefficients();
    envelope.calculateLinearRates();
    envelope.setGate (true);

    for (auto& sample : std::span (readBuffer.getWritePointer (0), (size_t) readBuffer.getNumSamples()))
    {
        // Taken before the tick, so the gate closes only after a tick from the settled state. The
        // target tells a settled attack from a settled release.
        const auto attackHasSettled = ! envelope.moving && envelope.target == 1.0f;
        sample = envelope.tick();

        if (attackHasSettled)
            envelope.setGate (false);
    }
}

void OscillatorDisplayObject::postProcessReadBuffer (juce::AudioBuffer<float>& readBuffer)
{
    if (auto* source = dynamic_cast<Source*> (getWriter()))
        source->renderDisplayWaveform (waveform);

    readBuffer.copyFrom (0, 0, waveform.data(), std::min ((int) waveform.size(), readBuffer.getNumSamples()));
}

juce::Path OscillatorDisplayObject::createPath (juce::Range<int>, juce::Range<float>, juce::Rectangle<float> area, double startValue) const
{
    const auto samples = copyReadChannel (0);
    juce::Path path;

    if (samples.empty())
        return path;

    path.startNewSubPath (0.0f, (float) startValue);

    for (size_t i = 0; i < samples.size(); ++i)
        path.lineTo ((float) i, -samples[i]);

    path.lineTo ((float) (samples.size() - 1), 0.0f);
    // No points hold full scale in view here, so a quiet waveform is stretched as well.
    stretchToFill (path, area);
    return path;
}
} // namespace vexa
