#pragma once

#include "nodes/library/core/Gain.h"
#include "nodes/library/filters/Convolution.h"
#include "nodes/library/filters/FilterNodeBase.h"

namespace project
{
/** The reverb.

    @verbatim
    in -+- WetIn - convolution - LPWet - HPWet - WetOut -(+)- out
        |                                                 |
        +----------------------- LPDry - HPDry - DryOut --+
    @endverbatim

    The wet filters are the convolution's wet stage, which hears what every pair of its convolvers gives, and comes before
    its mix.

    Every parameter runs from 0 to 1, and starts at 1. That puts the high-passes at 20 kHz, so there is little to hear until
    the preset's values arrive.
*/
class ScriptFx1 : public nodalis::VexaDspBase
{
public:
    static constexpr nodalis::NodeTraits traits { .id = "script_fx1",
                                                  .numChannels = 2,
                                                  .numDataObjects = { .audioFiles = 1 },
                                                  // The reverb rests by itself, where nothing of it is left; a skip
                                                  // on a quiet input would pass that input on, whatever the gains.
                                                  .isSuspendedOnSilence = false,
                                                  .isNormalisedModulation = true };

    ScriptFx1();

    void createParameters (nodalis::NodeParameterDataList&);

    /** The impulse response is the audio file in slot 0. */
    void setExternalData (const plyx::ExternalData&, int slotIndex);

    /** Throws unless there are two channels, in blocks of more than one sample. Both paths start from rest, with their
        gains at their values, so that the dry signal does not dip when the transport starts. */
    void prepare (const nodalis::PrepareSpecs&);

    /** Starts the reverb again from silence, with its gains at their values. The dry path plays on as it was, so that the
        end of a bypass or the host's reset puts no click into it; what changed in it glides. A restore resets neither:
        what is played passes to the new impulse over 20 ms, while the old one rings out on what it heard. */
    void reset() noexcept;

    void setNonRealtime (bool isNonRealtime) noexcept { convolution.setNonRealtime (isNonRealtime); }

    /** A restore that the block's stamp releases glides in while music plays. One heard at once, before anything has
        played since the plug-in was prepared or after the host paused (ChangeStamp::Ticket::isHeardAtOnce()), has every
        knob in force from the block's first sample, the dry level too; the filters of both paths play on with what they
        heard, so that the state in force, restored so, changes nothing. */
    void process (const nodalis::ProcessDataDyn&) noexcept;

    /** The convolution takes no part in this. */
    void processFrame (nodalis::Frame) noexcept;

    int getTailLengthSamples() const noexcept { return convolution.getTailLengthSamples(); }

    /** Whether a new impulse is still on its way to the convolution. */
    bool isReloading() const noexcept { return convolution.isReloading(); }

private:
    using Gain = nodalis::core::gain<1>;
    using OnePole = nodalis::filters::one_pole<1>;

    /** What both paths end in. */
    struct ToneAndLevel
    {
        ToneAndLevel();

        void prepare (const nodalis::PrepareSpecs&);
        void reset() noexcept;

        /** The cutoffs and the level take their values at once, and the filters keep what they heard. Audio thread. */
        void skipSmoothing() noexcept;

        void process (const nodalis::ProcessDataDyn&) noexcept;
        void processFrame (nodalis::Frame) noexcept;

        OnePole lowPass, highPass;
        Gain level;
    };

    class WetTone;

    /** What the convolution's wet stage follows: the wet filters' cutoffs, low pass first, and how often a restore heard
        at once has had them skip their smoothing. */
    struct WetSettings
    {
        std::array<std::atomic<double>, 2> cutoffs { 20000.0, 20000.0 };
        std::atomic<std::uint32_t> smoothingSkips { 0 };
    };

    static void setLevel (Gain&, double position);
    static void setCutoff (OnePole&, double position);
    void setWetLowPass (double position);
    void setWetHighPass (double position);
    void takeRestoreHeardAtOnce() noexcept;

    WetSettings wetSettings; // before the convolution, so that they outlive its stage

    Gain wetIn;
    nodalis::filters::convolution convolution;
    ToneAndLevel wet, dry; // in blocks, the wet filters' nodes stand aside for the convolution's stage
    juce::AudioBuffer<float> dryBuffer;
    std::uint64_t releaseSeen = 0; // the last restore released by a block's stamp that the audio thread has seen
};
} // namespace project
