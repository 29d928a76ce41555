/*
 * Builds the juce oversampler for the prepared specs and factor, and takes a block up and down
 * through it. prepare() and setOversamplingIndex() call rebuild() with the write lock already
 * held. upsample() and downsample() rely on the read lock and the size checks of process(), which
 * calls them in that order.
 */
#include "nodes/runtime/containers/OversampleBase.h"

#include "nodes/runtime/voices/PolyHandler.h"

#include <juce_dsp/juce_dsp.h>

namespace nodalis::wrap
{
using WriteLock = vexa::SpinReadWriteLock::ScopedWriteLock;

oversample_base::oversample_base (int initialFactor) : factor (initialFactor) {}

oversample_base::~oversample_base() = default;

void oversample_base::prepare (const PrepareSpecs& newSpecs)
{
    const WriteLock guard (lock);
    specs = newSpecs;

    if (specs.polyHandler != nullptr && specs.polyHandler->isEnabled())
        throwNodeError (ErrorCode::PolyphonicNotAllowed);

    if (prepareCallback)
    {
        // A copy, since rebuild() needs the incoming rate and size in specs. At a factor of 4,
        // 44100 Hz and 512 samples are passed on as 176400 Hz and 2048.
        auto raised = specs;
        raised.sampleRate *= factor.load();
        raised.blockSize *= factor.load();
        prepareCallback (raised);
    }

    rebuild();
}

bool oversample_base::setOversamplingIndex (int index)
{
    // Index 3 gives a factor of 8; 7 is clamped to 4 and gives 16.
    const auto newFactor = 1 << std::clamp (index, 0, 4);

    if (newFactor == factor.load())
        return false;

    const WriteLock guard (lock);
    factor = newFactor;

    // Without usable specs only the factor is stored, and a later prepare() builds with it.
    if (specs.numChannels > 0 && specs.sampleRate > 0.0 && specs.blockSize > 0)
        rebuild();

    return true;
}

void oversample_base::rebuild()
{
    if (specs.blockSize <= 0 || specs.numChannels <= 0)
        return;

    using Filter = juce::dsp::Oversampling<float>::FilterType;
    // The constructor takes the number of doublings: a factor of 8 needs 3 stages, a factor of 1
    // none.
    const auto numStages = (size_t) juce::roundToInt (std::log2 ((double) factor.load()));
    auto newOversampler = std::make_unique<juce::dsp::Oversampling<float>> ((size_t) specs.numChannels, numStages,
                                                                             Filter::filterHalfBandPolyphaseIIR, false, false);
    newOversampler->initProcessing ((size_t) specs.blockSize);

    // Only the writer is inside, so the old one goes with no reader left.
    std::swap (oversampler, newOversampler);
}

int oversample_base::upsample (const ProcessDataDyn& block, std::array<float*, ProcessDataDyn::maxNumChannels>& upsampled) noexcept
{
    const juce::dsp::AudioBlock<const float> input (block.channels.data(), block.channels.size(), (size_t) block.numSamples);
    auto output = oversampler->processSamplesUp (input);

    // These pointers lead into the oversampler's own memory, which downsample() reads back, so the
    // processing between the two has to write its result in place.
    for (size_t c = 0; c < block.channels.size(); ++c)
        upsampled[c] = output.getChannelPointer (c);

    return (int) output.getNumSamples();
}

void oversample_base::downsample (const ProcessDataDyn& block) noexcept
{
    juce::dsp::AudioBlock<float> output (block.channels.data(), block.channels.size(), (size_t) block.numSamples);
    oversampler->processSamplesDown (output);
}

void oversample_base::reset() noexcept
{
    if (const vexa::SpinReadWriteLock::ScopedTryReadLock guard (&lock); guard && oversampler != nullptr)
        oversampler->reset();
}
} // namespace nodalis::wrap
