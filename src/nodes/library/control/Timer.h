#pragma once

#include "nodes/library/control/ControlBase.h"
#include "nodes/library/control/ModeProperty.h"
#include "nodes/library/control/OptionalPlyxSource.h"
#include "nodes/runtime/voices/PolyData.h"

namespace nodalis::control
{
/** The value of a timer's tick, by its "Mode": 1, a toggle, a random number, or 0 for a value that is supplied elsewhere.
    A name not in the list ticks 0. As a source of the expression language it is of the type "timer" and brings no text.
*/
class plyx_timer : public pimpl::mode_property, public OptionalPlyxSource
{
public:
    static constexpr std::array<const char*, 4> modeNames { "Ping", "Toggle", "Random", "Custom" };

    plyx_timer() : mode_property (modeNames, 0) {}

    juce::Identifier getTypeId() const override { return "timer"; }
    juce::String getSourceText() const override { return {}; }

    /** A toggle flips in every voice that the call concerns, and gives the last one's new state. */
    template <typename Voices>
    double getTimerValue (Voices& voices) noexcept
    {
        switch (getMode())
        {
            case 0: lastValue = 1.0; break;
            case 1:
                for (auto& voice : voices)
                    lastValue = voice.toggle = 1.0 - voice.toggle;
                break;
            case 2: lastValue = juce::Random::getSystemRandom().nextFloat(); break;
            default: lastValue = 0.0; break;
        }

        changed = true;
        return lastValue;
    }

    template <typename Voices>
    void reset (Voices& voices) noexcept
    {
        if (getMode() == 1)
            for (auto& voice : voices)
                voice.toggle = 0.0;
    }

    double lastValue = 0.0;
    bool changed = false; ///< Set with every tick value, as lastValue is.
};

/** Ticks at an interval while it is active, and gives the logic's tick value as its modulation. Switching it, and a
    reset, send a value at once.

    The interval is kept in milliseconds, so that every prepare counts it at the new rate. A countdown owes at most one
    interval, so a short interval never piles up ticks for a longer one.
*/
template <int NumVoices, typename TimerLogic>
class timer : public VexaDspBase, public mothernode, polyphonic_base, pimpl::templated_mode, flags_base
{
public:
    static constexpr NodeTraits traits { .id = "timer",
                                         .description = "Create a periodic modulation signal if active",
                                         .isPoly = NumVoices > 1,
                                         .hasModulationOutput = true,
                                         .isNormalisedModulation = true };

    timer()
        : polyphonic_base (traits.id), templated_mode (traits.id, "timer_logic"),
          flags_base (traits.id, { PropertyIds::TemplateArgumentIsPolyphonic, PropertyIds::IsOptionalPlyxNode })
    {
    }

    void createParameters (NodeParameterDataList& list)
    {
        list.add<&timer::setActive> (this, { .name = "Active", .step = 1.0, .defaultValue = 1.0 });
        list.add<&timer::setInterval> (this, { .name = "Interval", .max = 2000.0, .step = 0.1, .defaultValue = 500.0 });
    }

    void setActive (double value) noexcept
    {
        const auto tick = (float) logic.getTimerValue (voices);
        const auto shouldBeActive = value > 0.5;

        for (auto& voice : voices)
            if (voice.active != shouldBeActive)
            {
                voice.active = shouldBeActive;
                voice.samplesLeft = voice.samplesBetweenTicks;
                voice.output.set (tick);
            }
    }

    void setInterval (double milliseconds) noexcept
    {
        for (auto& voice : voices)
        {
            voice.intervalMs = milliseconds;
            voice.samplesBetweenTicks = toSamples (milliseconds);
        }
    }

    /** A new mode resets the logic, so that a toggle starts from 0 in every voice. */
    void initialise (NodeContext& context)
    {
        logic.onModeChange = [this] { logic.reset (voices); };
        logic.initialise (context);
    }

    void prepare (const PrepareSpecs& specs) noexcept
    {
        sampleRate = specs.sampleRate;
        voices.prepare (specs);

        // The parameters come before the first prepare, so an interval counted then would be one of 44100 Hz at any rate.
        for (auto& voice : voices)
            voice.samplesBetweenTicks = toSamples (voice.intervalMs);
    }

    /** Restarts the countdown, and sends a value whether it is active or not. */
    void reset() noexcept
    {
        logic.reset (voices);
        const auto tick = (float) logic.getTimerValue (voices);

        for (auto& voice : voices)
        {
            voice.samplesLeft = voice.samplesBetweenTicks;
            voice.output.set (tick);
        }
    }

    void process (const ProcessDataDyn& block) noexcept { countDown (block.numSamples); }
    void processFrame (Frame) noexcept { countDown (1); }

    bool handleModulation (double& value) noexcept { return voices.get().output.take (value); }

    TimerLogic logic;

private:
    struct TimerState
    {
        bool active = false;
        double intervalMs = 500.0;
        int samplesBetweenTicks = 22050, samplesLeft = 22050;
        pimpl::mod_value output;
        double toggle = 0.0;
    };

    int toSamples (double milliseconds) const noexcept { return (int) std::lrint (milliseconds * 0.001 * sampleRate); }

    void countDown (int numSamples) noexcept
    {
        auto& voice = voices.get();

        if (! voice.active)
            return;

        voice.samplesLeft -= numSamples;

        if (voice.samplesLeft <= 0)
        {
            voice.output.set ((float) logic.getTimerValue (voices));
            voice.samplesLeft = std::max (voice.samplesLeft, -voice.samplesBetweenTicks) + voice.samplesBetweenTicks;
        }
    }

    std::atomic<double> sampleRate { 44100.0 };
    PolyData<TimerState, NumVoices> voices;
};
} // namespace nodalis::control
