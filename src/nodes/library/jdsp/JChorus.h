#pragma once

#include "nodes/library/jdsp/JWrapper.h"

namespace nodalis::jdsp
{
/** JUCE's chorus, for monophonic networks. The setters limit each value to what the chorus takes, and the audio thread
    hands the values to it at its next block or frame.
*/
class jchorus : public base::jwrapper<juce::dsp::Chorus<float>, 1>
{
public:
    static constexpr NodeTraits traits { .id = "jchorus" };

    void createParameters (NodeParameterDataList&);

    /** At most 99.9 ms. */
    void setCentreDelay (double milliseconds) noexcept { change (centreDelay, milliseconds, 0.0, 99.9); }
    void setDepth (double value) noexcept { change (depth, value, 0.0, 1.0); }
    void setFeedback (double value) noexcept { change (feedback, value, -1.0, 1.0); }

    /** Just below 100 Hz at most: JUCE's chorus takes a rate of 100 Hz or more as a fault. */
    void setRate (double hertz) noexcept { change (rate, hertz, 0.0, 99.99); }
    void setMix (double value) noexcept { change (mix, value, 0.0, 1.0); }

    void prepare (const PrepareSpecs&);
    void reset() noexcept { objects.get().reset(); }
    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;

private:
    void change (std::atomic<float>&, double value, double low, double high) noexcept;
    juce::dsp::Chorus<float>& getUpdatedChorus() noexcept;

    std::atomic<float> centreDelay { 7.0f }, depth { 0.25f }, feedback { 0.0f }, rate { 1.0f }, mix { 0.5f };
    std::atomic<bool> changed { true };
};
} // namespace nodalis::jdsp
