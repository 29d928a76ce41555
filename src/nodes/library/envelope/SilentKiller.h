#pragma once

#include "dsp/Signal.h"
#include "nodes/library/envelope/VoiceManager.h"
#include "nodes/runtime/voices/PolyData.h"

namespace nodalis::envelope
{
/** Ends a voice whose note has been released as soon as a block of its input is silent: every sample at or below
    10^-4.5. The signal passes unchanged. Frames are never tested.

    "Threshold" is kept as a gain, and the test stays at its fixed level.
*/
template <int NumVoices>
class silent_killer : public voice_manager_base, polyphonic_base
{
public:
    static constexpr NodeTraits traits { .id = "silent_killer",
                                         .description = "Send a voice reset message as soon when silence is detected",
                                         .isPoly = NumVoices > 1 };

    silent_killer() : polyphonic_base (traits.id) {}

    void createParameters (NodeParameterDataList& list)
    {
        list.add<&silent_killer::setThreshold> (this, { .name = "Threshold", .min = -120, .max = -60, .step = 1, .defaultValue = -100 });
        list.add<&silent_killer::setActive> (this, { .name = "Active", .step = 1, .defaultValue = 1 });
    }

    void setThreshold (double decibels) noexcept { thresholdGain = decibels > -100.0 ? std::pow (10.0, decibels * 0.05) : 0.0; }
    void setActive (double value) noexcept { active = value > 0.5; }

    double getThresholdGain() const noexcept { return thresholdGain; }

    void prepare (const PrepareSpecs& specs) noexcept
    {
        voice_manager_base::prepare (specs);
        noteHeld.prepare (specs);
    }

    void handleVexaEvent (vexa::VexaEvent& event) noexcept
    {
        if (event.isNoteOn() || event.isNoteOff())
            for (auto& held : noteHeld)
                held = event.isNoteOn();
    }

    void process (const ProcessDataDyn& block) noexcept
    {
        if (active && ! noteHeld.get() && vexa::isMultiChannelBlockSilent (block.channels, block.numSamples))
            resetCurrentVoice();
    }

private:
    PolyData<bool, NumVoices> noteHeld;
    std::atomic<bool> active { false };
    std::atomic<double> thresholdGain { 0.0 };
};
} // namespace nodalis::envelope
