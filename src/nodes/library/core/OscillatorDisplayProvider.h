#pragma once

#include "data/ring/ShapeProperties.h"
#include "dsp/Oscillator.h"
#include "nodes/runtime/data/DisplayBufferBase.h"

namespace vexa
{
/** The waveform choice of an oscillator node, and the copy of its settings that its display draws from.

    The display's property object asks for one period; the setters keep the copy current from any thread and ask the
    display to draw again.
*/
class OscillatorDisplayProvider : public nodalis::data::display_buffer_base, public OscillatorDisplayObject::Source
{
public:
    OscillatorDisplayProvider() : display_buffer_base (DisplayType::Oscillator) {}

    static juce::StringArray getModeNames() { return { "Sine", "Saw", "Triangle", "Square", "Noise" }; }

    /** Message thread. */
    void renderDisplayWaveform (std::span<float> samples) override;

protected:
    void setDisplayMode (int newMode) noexcept;
    void setDisplayRatio (double newRatio) noexcept;
    void setDisplayPhase (double tableSamples) noexcept;
    void setDisplayGain (float newGain) noexcept;

    Waveform getMode() const noexcept { return mode; }

private:
    std::atomic<Waveform> mode { Waveform::Sine };
    std::atomic<double> ratio { 1.0 }, phaseOffset { 0.0 };
    std::atomic<float> gain { 1.0f };
    juce::Random random;
};
} // namespace vexa
