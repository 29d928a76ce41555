#pragma once

#include "base/threads/SpinLock.h"
#include "dsp/filters/MultiChannelFilter.h"

#include <memory>

namespace vexa
{
/** One of 18 filter modes as a running filter: one filter for a monophonic bank, or one for each voice and a spare.

    Any thread may set the parameters. A mode change builds the new filter on the calling thread, which is not the audio
    thread, and swaps it in between two blocks; the audio thread renders and resets.
*/
class FilterBank
{
public:
    enum class Mode
    {
        LowPass = 0,
        HighPass,
        LowShelf,
        HighShelf,
        Peak,
        ResoLow,
        StateVariableLP,
        StateVariableHP,
        MoogLP,
        OnePoleLowPass,
        OnePoleHighPass,
        StateVariablePeak, ///< builds nothing: the filter before it goes on
        StateVariableNotch,
        StateVariableBandPass,
        Allpass,
        LadderFourPoleLP,
        LadderFourPoleHP, ///< builds nothing: the filter before it goes on
        RingMod,
        numModes
    };

    /** One voice makes a monophonic bank. */
    explicit FilterBank (int numVoices);
    ~FilterBank();

    /** Not on the audio thread. A mode outside the table is stored, and builds nothing. */
    void setMode (int mode);
    int getMode() const noexcept { return mode; }

    void setFrequency (double hertz);
    void setGain (double factor);
    void setQ (double q);
    void setSampleRate (double);

    void reset() noexcept;
    void resetVoice (int voiceIndex) noexcept;

    /** A monophonic bank renders every voice with its one filter; a voice beyond the bank's gets the spare. */
    void render (const FilterRenderData&) noexcept;
    void renderVoice (int voiceIndex, const FilterRenderData&) noexcept;

    /** What the display shows: the owner sets these from the modulation. */
    std::atomic<float> displayFrequency { 1.0f }, displayGain { 1.0f };
    std::atomic<int> displayVoice { -1 };

    /** A normalised biquad for the mode at the display frequency. Any thread. */
    juce::IIRCoefficients getDisplayCoefficients() const;

    class Filters;

private:
    void realise (int kind, int subMode);

    /** Keeps the value for filters that a mode change makes, and gives it to those in use. */
    void setParameter (std::atomic<double>& stored, double value, void (Filters::*setter) (double));

    SpinLock lock;
    std::atomic<int> mode { (int) Mode::StateVariableLP };
    std::atomic<double> frequency { 20000.0 }, gain { 1.0 }, q { 1.0 }, sampleRate { 44100.0 };
    const int numVoices;
    int kind = -1, subMode = -1;
    std::unique_ptr<Filters> filters;
};
} // namespace vexa
