#pragma once

#include "nodes/runtime/VexaDspBase.h"

namespace nodalis::fx
{
/** JUCE's reverb, with its dry level at 0: the output is the reverberated signal alone. Monophonic only.

    The setters keep the values for the audio thread, which hands them to the reverb at its next block or frame: JUCE's
    setters write what its processing reads, so calling them from a control thread would race the audio thread.
*/
class reverb : public VexaDspBase
{
public:
    static constexpr NodeTraits traits { .id = "reverb", .description = "The default JUCE reverb implementation" };

    reverb();

    void createParameters (NodeParameterDataList&);

    // Each is limited to 0 to 1.
    void setDamping (double value) noexcept { change (damping, value); }
    // "Width" drives the reverb's width, and not its damping a second time.
    void setWidth (double value) noexcept { change (width, value); }
    void setSize (double value) noexcept { change (roomSize, value); }

    void prepare (const PrepareSpecs&);
    void reset() noexcept { processor.reset(); }

    /** A one-channel block goes through the mono reverb, any other through the stereo one on its first two channels. */
    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;

    juce::Reverb::Parameters getParameters() const noexcept { return processor.getParameters(); }

private:
    void change (std::atomic<float>& target, double value) noexcept;
    void updateParameters() noexcept;

    juce::Reverb processor;
    std::atomic<float> damping { 0.5f }, width { 1.0f }, roomSize { 0.5f };
    std::atomic<bool> changed { true };
};
} // namespace nodalis::fx
