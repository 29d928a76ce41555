/*
 * Turns jumps of a parameter into a gradual modulation signal. Writes only set the smoother's
 * target; each process call then takes one step, and a value that differs from the last one put
 * out goes into the output, where handleModulation collects it. The audio data itself is neither
 * read nor changed. The smoother has to be prepared before processing, since its time is converted
 * with the control rate.
 */
#pragma once

#include "nodes/library/control/ControlBase.h"
#include "nodes/library/control/Smoothers.h"

namespace nodalis::control
{
/** Smoothes its "Value" once a block, and gives the smoothed value as its modulation whenever it moves. Scaled, the value
    is a position in the targets' ranges; otherwise it passes unchanged.
*/
template <int NumVoices, typename SmootherType, int IsScaled>
class smoothed_parameter_pimpl : public VexaDspBase,
                                 public mothernode,
                                 pimpl::templated_mode,
                                 polyphonic_base,
                                 flags_base
{
public:
    static constexpr NodeTraits traits { .id = IsScaled != 0 ? "smoothed_parameter" : "smoothed_parameter_unscaled",
                                         .description = "Smoothes an incoming modulation signal",
                                         .isPoly = NumVoices > 1,
                                         .hasModulationOutput = true,
                                         .isNormalisedModulation = IsScaled != 0 };

    smoothed_parameter_pimpl()
        : templated_mode (traits.id, "smoothers"), polyphonic_base (traits.id),
          flags_base (traits.id, { PropertyIds::TemplateArgumentIsPolyphonic })
    {
        if constexpr (IsScaled == 0)
            pimpl::no_mod_normalisation (traits.id, unscaledInputs);
    }

    void createParameters (NodeParameterDataList& list)
    {
        list.add<&smoothed_parameter_pimpl::setValue> (this, { .name = "Value" });
        list.add<&smoothed_parameter_pimpl::setSmoothingTime> (this,
                                                              { .name = "SmoothingTime", .min = 0.1, .max = 1000.0, .step = 0.1, .defaultValue = 100.0 });
        list.add<&smoothed_parameter_pimpl::setEnabled> (this, { .name = "Enabled", .step = 1.0, .defaultValue = 1.0 });
    }

    void setValue (double value) noexcept { smoother.set (value); }

    void setSmoothingTime (double milliseconds) noexcept
    {
        // The time must be stored before the refresh, which reads it from the smoother. An
        // unchanged time skips the refresh.
        if (milliseconds != smoother.smoothingTime)
        {
            smoother.smoothingTime = milliseconds;
            smoother.refreshSmoothingTime();
        }
    }

    /** On again, it jumps to its target. */
    void setEnabled (double value) noexcept
    {
        smoother.enabled = value > 0.5;

        // Each write above 0.5 jumps, also when already enabled, so it cuts a running ramp short.
        if (smoother.enabled)
            smoother.reset();
    }

    // For the dynamic smoother this connects the "Mode" property that selects the kind of
    // smoothing.
    void initialise (NodeContext& context) { smoother.initialise (context); }
    // The number of steps follows from the specs: 48000 Hz with blocks of 512 gives 93.75 steps a
    // second, so 100 ms last about 9.4 steps.
    void prepare (const PrepareSpecs& specs) noexcept { smoother.prepare (specs); }

    /** Sends the value again. */
    void reset() noexcept
    {
        smoother.reset();
        // The dynamic smoother returns its last stepped value here; while it is enabled, a jump
        // made by the reset goes out with the next step.
        output.set (smoother.get());
    }

    void process (const ProcessDataDyn&) noexcept { step(); }
    // A frame counts as a full step, just like a block.
    void processFrame (Frame) noexcept { step(); }

    bool handleModulation (double& value) noexcept { return output.take (value); }

    SmootherType& getSmoother() noexcept { return smoother; }

    std::atomic<bool> changed { false }; ///< Set whenever the smoothed value moves; an editor clears it.

private:
    static constexpr std::array<const char*, 1> unscaledInputs { "Value" };

    void step() noexcept
    {
        // Once the smoother has settled, its value equals the last output and nothing more is
        // sent.
        if (const auto value = smoother.advance(); value != output.value)
        {
            output.set (value);
            changed = true;
        }
    }

    SmootherType smoother;
    pimpl::mod_value output;
};

// The dynamic smoother lets the mode change at run time without a change of the node's type.
template <int NumVoices>
using smoothed_parameter = smoothed_parameter_pimpl<NumVoices, smoothers::dynamic<NumVoices>, 1>;

template <int NumVoices>
using smoothed_parameter_unscaled = smoothed_parameter_pimpl<NumVoices, smoothers::dynamic<NumVoices>, 0>;
} // namespace nodalis::control
