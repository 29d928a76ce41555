#pragma once

#include "base/threads/SpinReadWriteLock.h"
#include "nodes/runtime/PrepareSpecs.h"
#include "nodes/runtime/ProcessDataDyn.h"

#include <functional>
#include <memory>

namespace juce::dsp
{
template <typename>
class Oversampling;
}

namespace nodalis::wrap
{
/** Runs a block at a multiple of its rate: up through half-band polyphase IIR stages, through a function that processes
    the longer block, and down again. Latency is neither compensated nor reported, and event times stay at the
    incoming rate. A factor of 1 passes the signal through at the incoming rate.

    prepare() and the factor belong to the thread that prepares; process() and reset() to the audio thread, which
    leaves the block alone while another thread replaces the oversampler.
*/
class oversample_base
{
public:
    explicit oversample_base (int initialFactor);
    ~oversample_base();

    /** Throws PolyphonicNotAllowed in a polyphonic network. Tells the prepare callback the specs at the raised rate, and
        builds the oversampler for the block size.
    */
    void prepare (const PrepareSpecs&);

    /** Called by prepare() with the sample rate and block size times the factor, for an owner whose processing does not
        prepare itself. Set it before the first prepare.
    */
    void setPrepareCallback (std::function<void (const PrepareSpecs&)> callback) { prepareCallback = std::move (callback); }

    /** 2 to the power of the index, which is clamped to 0 to 4, and the oversampler made again if it was prepared.
        False if the factor stays.
    */
    bool setOversamplingIndex (int index);
    int getFactor() const noexcept { return factor.load(); }

    /** False, leaving the block as it is, without an oversampler or while it is being replaced. */
    template <typename Function>
    bool process (const ProcessDataDyn& block, Function&& processOversampled) noexcept
    {
        const vexa::SpinReadWriteLock::ScopedTryReadLock guard (&lock);

        if (! guard || oversampler == nullptr || block.getNumChannels() > specs.numChannels || block.numSamples > specs.blockSize)
            return false;

        std::array<float*, ProcessDataDyn::maxNumChannels> upsampled {};
        const auto numUpsampled = upsample (block, upsampled);
        processOversampled (ProcessDataDyn { { upsampled.data(), block.channels.size() }, numUpsampled, block.events });
        downsample (block);
        return true;
    }

    void reset() noexcept;

private:
    int upsample (const ProcessDataDyn&, std::array<float*, ProcessDataDyn::maxNumChannels>&) noexcept;
    void downsample (const ProcessDataDyn&) noexcept;
    void rebuild();

    vexa::SpinReadWriteLock lock;
    PrepareSpecs specs;
    std::atomic<int> factor;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    std::function<void (const PrepareSpecs&)> prepareCallback;
};
} // namespace nodalis::wrap
