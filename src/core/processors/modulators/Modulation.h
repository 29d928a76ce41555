#pragma once

#include "base/async/LambdaBroadcaster.h"
#include "base/threads/SpinLock.h"
#include "core/processors/modulators/ModulationMode.h"

#include <span>

namespace vexa
{
class Processor;

/** What every modulator and modulator chain has: a mode, an intensity and a polarity. Any thread may set them. */
class Modulation
{
public:
    using Mode = ModulationMode;
    using ValueTextConverter = std::function<juce::String (float)>;

    /** A display of the values that a modulation renders. */
    class Plotter
    {
    public:
        virtual ~Plotter() = default;

        /** The plotter must call disconnect before it is destroyed; that is safe after the modulation has gone. */
        virtual void connected (Mode, ValueTextConverter, std::function<void()> disconnect) = 0;

        /** Called on the audio thread. */
        virtual void addValues (std::span<const float>) = 0;
    };

    virtual ~Modulation() = default;

    virtual Processor* getProcessor() = 0;

    Mode getMode() const noexcept { return mode; }
    virtual void setMode (Mode, juce::NotificationType);

    /** The value that changes nothing: 0 where values are added, 1 where they are multiplied. */
    float getInitialValue() const noexcept { return mode == Mode::PanMode ? 0.0f : 1.0f; }

    /** From 0 to 1 for gain; from -1 to 1 for pitch, in octaves, and for pan. */
    float getIntensity() const noexcept { return intensity; }
    void setIntensity (float);

    /** The intensity in semitones for pitch, and in percent for pan. */
    float getDisplayIntensity() const noexcept { return intensity * getDisplayFactor(); }
    void setIntensityFromSlider (float displayed) { setIntensity (displayed / getDisplayFactor()); }

    bool isBipolar() const noexcept { return bipolar; }
    void setIsBipolar (bool shouldBeBipolar) noexcept { bipolar = shouldBeBipolar; }

    /** What a raw value from 0 to 1 contributes at the current intensity: as a factor, and as a term of a sum. */
    float toGainFactor (float value) const noexcept { return std::lerp (1.0f, value, getIntensity()); }
    float toOffset (float value) const noexcept { return (isBipolar() ? 2.0f * value - 1.0f : value) * getIntensity(); }

    static void applyModeCombination (Mode, float& accumulator, float value) noexcept;

    /** Message thread. Null disconnects. */
    void setPlotter (Plotter*);

    /** Whether what is being rendered is what a plotter should show. */
    virtual bool isPlotted() const { return true; }
    void pushPlotterValues (const float* values, int startSample, int numSamples);

    LambdaBroadcaster<Mode> modeBroadcaster;
    LambdaBroadcaster<float> intensityBroadcaster;

protected:
    /** A virtual base is constructed by the most derived class, so Modulator passes the mode on this way instead. */
    void initialiseMode (Mode);

    bool wasIntensitySet() const noexcept { return intensityWasSet; }

private:
    float getDisplayFactor() const noexcept;

    std::atomic<Mode> mode { Mode::GainMode };
    std::atomic<float> intensity { 1.0f };
    std::atomic<bool> bipolar { false }, intensityWasSet { false };

    SpinLock plotterLock;
    Plotter* plotter = nullptr;
};
} // namespace vexa
