#pragma once

#include "dsp/convolution/ConvolutionEffectBase.h"
#include "nodes/runtime/data/DataBase.h"

namespace nodalis::filters
{
/** Convolves blocks with the audio file in its slot. Its output is the wet signal alone, so without a file it is silent. */
class convolution final : public data::base, private vexa::ConvolutionEffectBase
{
public:
    static constexpr NodeTraits traits { .id = "convolution",
                                         .description = "A convolution reverb node",
                                         .numDataObjects = { .audioFiles = 1 } };

    void createParameters (NodeParameterDataList&);
    void setGate (double value) noexcept { enableProcessing (value >= 0.5); }
    void setPredelayParameter (double milliseconds) noexcept;
    void setDampingParameter (double decibels);
    void setHiCutParameter (double hertz);
    void setMultithread (double value) { setUseBackgroundThread (value > 0.5); }
    void setNonRealtime (bool isNonRealtime) noexcept { nonRealtimeModeChanged (isNonRealtime); }

    /** Takes the new impulse, and prepares it on the engine's loader thread, so that the caller waits for no decoder and
        no transform; it is heard a fixed time after the next block starts. An empty view leaves the old one playing until
        the next reload. */
    void setExternalData (const plyx::ExternalData&, int slotIndex);

    /** Whether a new impulse is still being prepared. */
    using ConvolutionEffectBase::isReloading;

    /** Whether "Multithread" has the work on the tail done off the audio thread. */
    using ConvolutionEffectBase::usesBackgroundThread;

    /** For an owner whose wet path goes on through a filter: see ConvolutionEffectBase::WetStage. */
    using ConvolutionEffectBase::setWetStage;

    /** For an owner whose own input and output are what is heard: see ConvolutionEffectBase::setRestFollowsOwner. */
    using ConvolutionEffectBase::followOwnersInput;
    using ConvolutionEffectBase::followOwnersOutput;
    using ConvolutionEffectBase::setRestFollowsOwner;

    void prepare (const PrepareSpecs&);
    void reset() noexcept { resetBase(); }
    void process (const ProcessDataDyn& block) noexcept { processBase (block.channels, block.numSamples); }
    int getTailLengthSamples() const noexcept { return ConvolutionEffectBase::getTailLengthSamples(); }

private:
    Impulse getImpulse() const override;

    mutable std::mutex viewLock; // a reload may run on one thread while another binds a file; the audio thread never looks
};
} // namespace nodalis::filters
