#pragma once

#include "dsp/LinearRamp.h"
#include "dsp/Smoother.h"
#include "nodes/runtime/properties/NodeProperty.h"
#include "nodes/runtime/voices/PolyData.h"

/** Smoothers of a control value, which step once a block. Their time counts in blocks: the control rate is the sample
    rate divided by the block size.

    Outside a voice, set, reset and a new time reach every voice; a step takes the voice that renders, or the first.
*/
namespace nodalis::smoothers
{
struct base
{
    static double getControlRate (const PrepareSpecs& specs) noexcept
    {
        return specs.blockSize > 0 ? specs.sampleRate / specs.blockSize : 0.0;
    }

    double controlRate = 0.0, smoothingTime = 0.0;
    bool enabled = true;
};

/** Passes the value on. One value for all voices. */
template <int NumVoices>
struct no : base
{
    float get() const noexcept { return value; }
    void reset() noexcept {}
    void set (double target) noexcept { value = (float) target; }
    float advance() noexcept { return value; }
    void prepare (const PrepareSpecs& specs) noexcept { controlRate = getControlRate (specs); }
    void refreshSmoothingTime() noexcept {}

    float value = 0.0f;
};

/** Ramps to each target over the smoothing time, from wherever it is; the same target again starts the ramp afresh. A
    step reports the value from before it.
*/
template <int NumVoices>
struct linear_ramp : base
{
    float get() noexcept
    {
        const auto& ramp = ramps.get();
        return (float) (enabled ? ramp.getCurrentValue() : ramp.getTarget());
    }

    void reset() noexcept
    {
        for (auto& ramp : ramps)
            ramp.jumpTo (ramp.getTarget());
    }

    void set (double target) noexcept
    {
        for (auto& ramp : ramps)
            ramp.restartTowards (target);
    }

    float advance() noexcept
    {
        auto& ramp = ramps.get();
        return (float) (enabled ? ramp.advance() : ramp.getTarget());
    }

    void prepare (const PrepareSpecs& specs) noexcept
    {
        controlRate = getControlRate (specs);
        ramps.prepare (specs);
        refreshSmoothingTime();
    }

    void refreshSmoothingTime() noexcept
    {
        for (auto& ramp : ramps)
            ramp.prepare (controlRate, smoothingTime);
    }

    PolyData<vexa::LinearRamp<double>, NumVoices> ramps;
};

/** A one-pole low pass toward the target, which stops once it is within 0.001 of it. */
template <int NumVoices>
struct low_pass : base
{
    float get() noexcept { return voices.get().current; }

    void reset() noexcept
    {
        for (auto& voice : voices)
        {
            voice.current = voice.target;
            voice.isSmoothing = false;
            voice.smoother.resetToValue (voice.target);
        }
    }

    void set (double newTarget) noexcept
    {
        const auto target = (float) newTarget;

        for (auto& voice : voices)
            if (target != voice.target)
            {
                voice.target = target;
                voice.isSmoothing = target != voice.current;
            }
    }

    float advance() noexcept
    {
        auto& voice = voices.get();

        if (! enabled || ! voice.isSmoothing)
            return voice.target;

        voice.current = voice.smoother.smoothValue (voice.target);
        voice.isSmoothing = ! (std::abs (voice.current - voice.target) < 0.001f);
        return voice.current;
    }

    void prepare (const PrepareSpecs& specs) noexcept
    {
        controlRate = getControlRate (specs);
        voices.prepare (specs);
        refreshSmoothingTime();
    }

    void refreshSmoothingTime() noexcept
    {
        for (auto& voice : voices)
        {
            voice.smoother.prepareToPlay (controlRate);
            voice.smoother.setSmoothingTime ((float) smoothingTime);
        }
    }

    struct Voice
    {
        vexa::Smoother smoother;
        float current = 0.0f, target = 0.0f;
        bool isSmoothing = false;
    };

    PolyData<Voice, NumVoices> voices;
};

/** One of the three, as its "Mode" property says; the linear ramp until then. A change of mode jumps to the last
    target. Off, it holds its last value.
*/
template <int NumVoices>
struct dynamic : base
{
    static constexpr std::array<const char*, 3> modeNames { "NoSmoothing", "Linear Ramp", "Low Pass" };
    enum Mode
    {
        noSmoothing = 0,
        linearRamp = 1,
        lowPass = 2
    };

    void initialise (NodeContext& context)
    {
        mode.setChangeCallback ([this] (const juce::Identifier& id, const juce::var& value) { setSmoothingMode (id, value); });
        mode.initialise (context);
    }

    /** Any text but the three names selects the linear ramp. */
    void setSmoothingMode (const juce::Identifier&, const juce::var& value) noexcept
    {
        const auto text = value.toString();
        const auto index = std::find (modeNames.begin(), modeNames.end(), text) - modeNames.begin();
        current = index == noSmoothing || index == lowPass ? (int) index : linearRamp;

        withCurrent (
            [this] (auto& smoother)
            {
                takeSmoothingTime (smoother);
                smoother.set (lastTarget);
                smoother.reset();
            });
    }

    float get() const noexcept { return lastValue; }

    void set (double target) noexcept
    {
        lastTarget = target;
        withCurrent ([target] (auto& smoother) { smoother.set (target); });
    }

    float advance() noexcept
    {
        if (! enabled)
            return lastValue;

        const auto value = withCurrent ([] (auto& smoother) { return smoother.advance(); });

        if (value != lastValue)
        {
            lastValue = value;
            valueChanged = 1;
        }

        return value;
    }

    void reset() noexcept
    {
        withCurrent ([] (auto& smoother) { smoother.reset(); });
    }

    void prepare (const PrepareSpecs& specs) noexcept
    {
        controlRate = getControlRate (specs);
        lowPassSmoother.prepare (specs);
        ramp.prepare (specs);
        none.prepare (specs);
    }

    /** Only the current one takes the time; the others when they become current. */
    void refreshSmoothingTime() noexcept
    {
        withCurrent ([this] (auto& smoother) { this->takeSmoothingTime (smoother); });
    }

    int getMode() const noexcept { return current; }

    NodePropertyT<juce::String> mode { "Mode", "Linear Ramp" };
    double lastTarget = 0.0;
    float lastValue = 0.0f;
    int valueChanged = 0; ///< Set as the value moves; an editor clears it.

private:
    template <typename Function>
    decltype (auto) withCurrent (Function&& function) noexcept
    {
        switch (current.load())
        {
            case noSmoothing: return function (none);
            case lowPass: return function (lowPassSmoother);
            default: return function (ramp);
        }
    }

    template <typename Smoother>
    void takeSmoothingTime (Smoother& smoother) noexcept
    {
        if (smoother.smoothingTime != smoothingTime)
        {
            smoother.smoothingTime = smoothingTime;
            smoother.refreshSmoothingTime();
        }
    }

    std::atomic<int> current { linearRamp };
    no<NumVoices> none;
    linear_ramp<NumVoices> ramp;
    low_pass<NumVoices> lowPassSmoother;
};
} // namespace nodalis::smoothers
