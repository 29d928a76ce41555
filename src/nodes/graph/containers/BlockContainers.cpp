/*
 * Containers that run their children on something other than the incoming block: single frames,
 * oversampled blocks, chunks of a fixed length or repitched blocks. Those that can be bypassed
 * choose their path in process() by preparedBypassed and not by the current flag, so that the
 * children get the kind of block they were prepared for. A change of bypass, factor or chunk
 * length therefore takes effect only through prepareAgain(), which is kept off paths where the
 * audio thread would wait for its own lock.
 */
#include "nodes/graph/containers/BlockContainers.h"

#include "nodes/graph/network/DspNetwork.h"

namespace nodalis
{
namespace
{
    /** Every sample of the first N channels through the children as one frame. */
    template <size_t N>
    void processFrames (SerialNode::DynamicSerialProcessor& serial, std::span<float* const> channels, int numSamples) noexcept
    {
        // Channels are stored one after the other, but a frame holds one sample of each: for i = 5
        // and two channels it is { left[5], right[5] }. The caller must supply at least N
        // channels.
        std::array<float, N> frame;

        for (int i = 0; i < numSamples; ++i)
        {
            for (size_t c = 0; c < N; ++c)
                frame[c] = channels[c][i];

            serial.processFrame (frame);

            for (size_t c = 0; c < N; ++c)
                channels[c][i] = frame[c];
        }
    }

    /** A frame of any width as one of N channels: missing ones are silent, and further ones pass. */
    template <size_t N>
    void processFrameAs (SerialNode::DynamicSerialProcessor& serial, Frame frame) noexcept
    {
        // With N = 2, a frame of one channel runs as { x, 0 } and only x is written back; in a
        // frame of three, the first two are processed and the third keeps its value.
        std::array<float, N> local {};
        const auto numShared = std::min (frame.size(), N);
        std::copy_n (frame.begin(), numShared, local.begin());

        serial.processFrame (local);

        std::copy_n (local.begin(), numShared, frame.begin());
    }

} // namespace

void ReblockingSerialNode::setBypassed (bool shouldBeBypassed)
{
    // Preparing again is costly, so setting the same state twice does nothing.
    if (shouldBeBypassed == isBypassed())
        return;

    // The flag has to change first, since prepare() reads isBypassed() to choose the path.
    NodeBase::setBypassed (shouldBeBypassed);

    // Elsewhere the thread may be inside the network's processing, which a prepare would wait for.
    if (juce::MessageManager::existsAndIsCurrentThread())
        prepareAgain();
    else
        triggerAsyncUpdate();
}

//==============================================================================
template <int NumChannels>
SingleSampleBlock<NumChannels>::SingleSampleBlock (DspNetwork* network, juce::ValueTree tree)
    : ReblockingSerialNode (network, std::move (tree))
{
    attachTreeListeners (true);
}

template <int NumChannels>
juce::String SingleSampleBlock<NumChannels>::getNodeDescription() const
{
    return "Per sample processing for " + juce::String (NumChannels) + " audio channels";
}

template <int NumChannels>
void SingleSampleBlock<NumChannels>::prepare (PrepareSpecs specs)
{
    // Fixed here for process(), so that a flag that changes between two prepares does not switch
    // the path under children prepared for the other one.
    preparedBypassed = isBypassed();
    NodeBase::prepare (specs);
    prepareChildren (specs);

    // Room for the channels that the children expect but the block lacks: two wanted, one given
    // and blocks of 512 make 512 samples. With enough channels the size is 0.
    const auto numMissing = std::max (0, NumChannels - specs.numChannels);
    const auto size = (size_t) (numMissing * std::max (0, specs.blockSize));

    // An unchanged size keeps its memory; old content does no harm, as process() clears the part
    // it uses.
    if (size != padding.size())
        padding.assign (size, 0.0f);
}

template <int NumChannels>
void SingleSampleBlock<NumChannels>::process (const ProcessDataDyn& block) noexcept
{
    // The children's rate of change is a sample, which the graph shows on the cables inside.
    const ScopedCpuMeter meter (*this, block, preparedBypassed ? -1 : 1);

    if (preparedBypassed)
        return serial.process (block);

    std::array<float*, NumChannels> channels {};
    const auto numShared = std::min (block.getNumChannels(), NumChannels);
    const auto numMissing = NumChannels - numShared;

    // The buffer cannot grow on the audio thread, so a block that needs more than was prepared
    // passes unprocessed. After a stereo prepare the two channel type has no padding, and a mono
    // block of 64 would need 64 samples.
    if ((size_t) (numMissing * block.numSamples) > padding.size())
        return;

    std::copy_n (block.channels.begin(), numShared, channels.begin());

    for (int c = numShared; c < NumChannels; ++c)
    {
        // The missing channels lie one after the other in the padding: with none of two shared,
        // channel 0 starts at 0 and channel 1 at numSamples.
        channels[(size_t) c] = padding.data() + (c - numShared) * block.numSamples;
        // Cleared for each block, because the children wrote their output here during the last
        // one.
        std::fill_n (channels[(size_t) c], block.numSamples, 0.0f);
    }

    processFrames<(size_t) NumChannels> (serial, channels, block.numSamples);
}

template <int NumChannels>
void SingleSampleBlock<NumChannels>::processFrame (Frame frame) noexcept
{
    processFrameAs<(size_t) NumChannels> (serial, frame);
}

// The template's functions are defined in this source file, so other files can link only against
// the widths listed here; a new one needs its own line.
template class SingleSampleBlock<1>;
template class SingleSampleBlock<2>;

//==============================================================================
SingleSampleBlockX::SingleSampleBlockX (DspNetwork* network, juce::ValueTree tree) : ReblockingSerialNode (network, std::move (tree))
{
    attachTreeListeners (true);
}

void SingleSampleBlockX::process (const ProcessDataDyn& block) noexcept
{
    const ScopedCpuMeter meter (*this, block, preparedBypassed ? -1 : 1);

    if (preparedBypassed)
        return serial.process (block);

    // The frame's width is fixed at compile time while the channel count is known only now, hence
    // one branch for each width. Any other count leaves the block as it came.
    if (block.getNumChannels() == 1)
        processFrames<1> (serial, block.channels, block.numSamples);
    else if (block.getNumChannels() == 2)
        processFrames<2> (serial, block.channels, block.numSamples);
}

void SingleSampleBlockX::processFrame (Frame frame) noexcept { serial.processFrame (frame); }

//==============================================================================
template <int Factor>
OversampleNode<Factor>::OversampleNode (DspNetwork* network, juce::ValueTree tree) : ReblockingSerialNode (network, std::move (tree))
{
    attachTreeListeners (false);
    createBuiltInParameters();
}

template <int Factor>
NodeParameterDataList OversampleNode<Factor>::createInternalParameterList()
{
    NodeParameterDataList list;
    list.add<&OversampleNode::setOversamplingFactor> (
        this, { .name = "Oversampling", .min = 0, .max = 4, .step = 1, .defaultValue = 1, .valueNames = { "None", "2x", "4x", "8x", "16x" } });
    return list;
}

template <int Factor>
void OversampleNode<Factor>::setOversamplingFactor (double value)
{
    // The types with a fixed factor ignore the value; only the variable one follows the parameter.
    if constexpr (Factor == -1)
    {
        // The value is an index and not the factor: 3 stands for 8x. Fractions are cut off, so 2.9
        // selects 2, and values outside 0 to 4 go to the nearest end.
        const auto index = std::clamp ((int) value, 0, 4);

        // The exchange stores the new index and gives the old one, so a modulation that repeats
        // its value stops here without touching a lock.
        if (requestedIndex.exchange (index) == index)
            return;

        auto* network = getRootNetwork();

        if (network == nullptr)
            return applyRequestedFactor();

        // A modulation output sets the factor on the audio thread, inside the network's processing and perhaps inside
        // this container's own: waiting there for the write lock of either would wait for itself for good.
        if (const vexa::SpinReadWriteLock::ScopedTryWriteLock guard (network->getNetworkLock()); guard)
            applyRequestedFactor();
        else
            triggerAsyncUpdate();
    }
}

// setOversamplingFactor() calls this only with the network's write lock held or when there is no
// network to lock.
template <int Factor>
void OversampleNode<Factor>::applyRequestedFactor()
{
    if (oversampler.setOversamplingIndex (requestedIndex))
        prepareAgain();
}

template <int Factor>
void OversampleNode<Factor>::handleAsyncUpdate()
{
    // A factor that could not be set at once, or a bypass changed off the message thread.
    if constexpr (Factor == -1)
        if (requestedIndex >= 0)
            oversampler.setOversamplingIndex (requestedIndex);

    // Done even if the factor is the same, because a changed bypass also arrives here and needs
    // the children prepared anew.
    prepareAgain();
}

template <int Factor>
void OversampleNode<Factor>::prepare (PrepareSpecs specs)
{
    preparedBypassed = isBypassed();
    checkBlocksAtNetworkRate (specs);

    NodeBase::prepare (specs);
    prepareChildren (specs);

    // A bypassed container does not use the oversampler, and leaving bypass prepares again, so it
    // can be skipped until then.
    if (! preparedBypassed)
        oversampler.prepare (specs);
}

template <int Factor>
void OversampleNode<Factor>::process (const ProcessDataDyn& block) noexcept
{
    if (preparedBypassed)
    {
        const ScopedCpuMeter meter (*this, block);
        return serial.process (block);
    }

    // The variable type measures only its bypassed path.
    std::optional<ScopedCpuMeter> meter;

    // The optional lets the meter be created in this branch and still live until the function
    // ends, so that it covers the processing below. A block of 64 at a factor of 4 is shown as
    // 256.
    if constexpr (Factor != -1)
        meter.emplace (*this, block, block.numSamples * Factor);

    oversampler.process (block, [this] (const ProcessDataDyn& upsampled) { serial.process (upsampled); });
}

template <int Factor>
void OversampleNode<Factor>::reset() noexcept
{
    oversampler.reset();
    serial.reset();
}

template class OversampleNode<-1>;
template class OversampleNode<2>;
template class OversampleNode<4>;
template class OversampleNode<8>;
template class OversampleNode<16>;

//==============================================================================
template <int ChunkSize>
FixedBlockNode<ChunkSize>::FixedBlockNode (DspNetwork* network, juce::ValueTree tree) : ReblockingSerialNode (network, std::move (tree))
{
    attachTreeListeners (true);
}

template <int ChunkSize>
juce::String FixedBlockNode<ChunkSize>::getNodeDescription() const
{
    return "Split the audio signal into fixed length chunks of " + juce::String (ChunkSize) + " samples.";
}

template <int ChunkSize>
int FixedBlockNode<ChunkSize>::getChildBlockSize() const
{
    // Bypassed children get the incoming block whole, and a block size of 1 means single frames,
    // which cannot be split. Otherwise 512 samples coming into a container of 64 prepare the
    // children for 64.
    return isBypassed() || receivedSpecs.blockSize == 1 ? receivedSpecs.blockSize : ChunkSize;
}

template <int ChunkSize>
void FixedBlockNode<ChunkSize>::process (const ProcessDataDyn& block) noexcept
{
    const ScopedCpuMeter meter (*this, block, preparedBypassed ? -1 : ChunkSize);

    if (preparedBypassed)
        return serial.process (block);

    block.forEachChunk (ChunkSize, [this] (const ProcessDataDyn& chunk) { serial.process (chunk); });
}

template <int ChunkSize>
void FixedBlockNode<ChunkSize>::processFrame (Frame frame) noexcept
{
    serial.processFrame (frame);
}

template class FixedBlockNode<8>;
template class FixedBlockNode<16>;
template class FixedBlockNode<32>;
template class FixedBlockNode<64>;
template class FixedBlockNode<128>;
template class FixedBlockNode<256>;

//==============================================================================
FixedBlockXNode::FixedBlockXNode (DspNetwork* network, juce::ValueTree tree) : ReblockingSerialNode (network, std::move (tree))
{
    attachTreeListeners (true);
    blockSizeProperty.setChangeCallback ([this] (const juce::Identifier&, const juce::var& value) { setBlockSizeText (value.toString()); });
    blockSizeProperty.initialise (*this);
}

void FixedBlockXNode::setBlockSizeText (const juce::String& text)
{
    // The digits that it starts with, so that a number stored as "256.0" is 256.
    const auto parsed = text.trim().getIntValue();
    // "128" is taken as it is, while "100", which is no power of two, and "4", which is below 8,
    // fall back to 64. Text without leading digits parses as 0 and falls back too.
    const auto isValid = parsed >= 8 && juce::isPowerOfTwo (parsed);

    // Children are prepared for what they get: a fallback that changes the chunk length prepares them again as well.
    blockSize = isValid ? parsed : 64;
    prepareAgain();
}

int FixedBlockXNode::getChildBlockSize() const
{
    return isBypassed() || receivedSpecs.blockSize == 1 ? receivedSpecs.blockSize : blockSize.load();
}

void FixedBlockXNode::process (const ProcessDataDyn& block) noexcept
{
    const ScopedCpuMeter meter (*this, block, preparedBypassed ? -1 : blockSize.load());

    if (preparedBypassed)
        return serial.process (block);

    // Read once into a local, so that one block is split by a single length even if the property
    // changes meanwhile.
    switch (const auto size = blockSize.load())
    {
        case 8:
        case 16:
        case 32:
        case 64:
        case 128:
        case 256:
        case 512: block.forEachChunk (size, [this] (const ProcessDataDyn& chunk) { serial.process (chunk); }); break;
        default: break;
    }
}

void FixedBlockXNode::processFrame (Frame frame) noexcept { serial.processFrame (frame); }

//==============================================================================
RepitchNode::RepitchNode (DspNetwork* network, juce::ValueTree tree) : SerialNode (network, std::move (tree))
{
    attachTreeListeners (false);
    createBuiltInParameters();
}

NodeParameterDataList RepitchNode::createInternalParameterList()
{
    NodeParameterDataList list;
    list.add<&RepitchNode::setRepitchFactor> (this, { .name = "RepitchFactor", .min = 0.5, .max = 2.0, .centre = 1.0, .defaultValue = 1.0 });
    // The order of the names matters: setInterpolation() casts the index straight to the
    // resampler's enum.
    list.add<&RepitchNode::setInterpolation> (
        this, { .name = "Interpolation", .min = 0, .max = 2, .step = 1, .defaultValue = 0, .valueNames = { "Cubic", "Linear", "None" } });
    return list;
}

void RepitchNode::setRepitchFactor (double value) noexcept { resampler.setFactor (value); }

void RepitchNode::setInterpolation (double value) noexcept
{
    // The clamp comes before the cast, so that a value outside the parameter's range cannot become
    // an enum value that does not exist.
    resampler.setInterpolation ((wrap::repitch_resampler::Interpolation) std::clamp ((int) value, 0, 2));
}

void RepitchNode::prepare (PrepareSpecs specs)
{
    NodeBase::prepare (specs);
    prepareChildren (specs);
    resampler.prepare (specs);
}

void RepitchNode::process (const ProcessDataDyn& block) noexcept
{
    const ScopedCpuMeter meter (*this, block);
    // The children work on the block that the resampler passes to the callback and not on the
    // incoming one.
    resampler.process (block, [this] (const ProcessDataDyn& work) { serial.process (work); });
}

void RepitchNode::reset() noexcept
{
    resampler.reset();
    serial.reset();
}
} // namespace nodalis
