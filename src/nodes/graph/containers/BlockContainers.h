#pragma once

#include "base/async/LockfreeAsyncUpdater.h"
#include "nodes/graph/containers/NodeContainer.h"
#include "nodes/runtime/containers/OversampleBase.h"
#include "nodes/runtime/containers/Resampler.h"
#include "nodes/runtime/properties/NodeProperty.h"

namespace nodalis
{
/** A serial container whose children get another block size or rate than it does, which depends on its bypass: a
    change of the bypass prepares it again, at once on the message thread, else on the message thread's next look.
*/
class ReblockingSerialNode : public SerialNode, protected vexa::LockfreeAsyncUpdater
{
public:
    using SerialNode::SerialNode;

    void setBypassed (bool) override;
    void handleVexaEvent (vexa::VexaEvent& event) noexcept override { serial.handleVexaEvent (event); }
    void reset() noexcept override { serial.reset(); }
    void prepare (PrepareSpecs specs) override
    {
        preparedBypassed = isBypassed();
        SerialNode::prepare (specs);
    }

protected:
    void handleAsyncUpdate() override { prepareAgain(); }

    /** The bypass that the children were last prepared for, which the blocks follow until they are prepared again: a
        bypass changed off the message thread would else hand them blocks of a size or rate they were not prepared for.
    */
    bool preparedBypassed = false;
};

/** "frame1_block", "frame2_block": each sample of the first N channels goes through the children as one frame.
    Missing channels are silent for the block; channels past N pass unchanged.
*/
template <int NumChannels>
class SingleSampleBlock final : public ReblockingSerialNode
{
public:
    SingleSampleBlock (DspNetwork*, juce::ValueTree);

    void process (const ProcessDataDyn&) noexcept override;
    void processFrame (Frame) noexcept override;
    void prepare (PrepareSpecs) override;
    int getChildBlockSize() const override { return isBypassed() ? receivedSpecs.blockSize : 1; }
    juce::String getNodeDescription() const override;

private:
    std::vector<float> padding;
};

/** "framex_block": one frame for each sample of a block of one or two channels; wider blocks pass unchanged. */
class SingleSampleBlockX final : public ReblockingSerialNode
{
public:
    SingleSampleBlockX (DspNetwork*, juce::ValueTree);

    void process (const ProcessDataDyn&) noexcept override;
    void processFrame (Frame) noexcept override;
    int getChildBlockSize() const override { return isBypassed() ? receivedSpecs.blockSize : 1; }
    juce::String getNodeDescription() const override { return "Enables per sample processing for the child nodes."; }
};

/** "oversample2x" to "oversample16x", and "oversample" (Factor -1), whose "Oversampling" parameter chooses the factor.
    The others describe that parameter too, and make none.
*/
template <int Factor>
class OversampleNode final : public ReblockingSerialNode
{
public:
    OversampleNode (DspNetwork*, juce::ValueTree);

    void process (const ProcessDataDyn&) noexcept override;
    void processFrame (Frame) noexcept override {}
    void prepare (PrepareSpecs) override;
    void reset() noexcept override;

    int getChildBlockSize() const override { return receivedSpecs.blockSize * getEffectiveFactor(); }
    double getChildSampleRate() const override { return receivedSpecs.sampleRate * getEffectiveFactor(); }
    juce::String getNodeDescription() const override { return "Processes the child nodes with a higher samplerate"; }

    bool parametersAreFixed() const override { return Factor == -1; }
    NodeParameterDataList createInternalParameterList() override;

    /** The variable type's factor: 2 to the power of the value, truncated and clamped to 0 to 4. Where the network
        can't be written at once, such as inside its processing, the message thread makes the change on its next look.
    */
    void setOversamplingFactor (double value);

private:
    int getEffectiveFactor() const noexcept { return isBypassed() ? 1 : oversampler.getFactor(); }
    void applyRequestedFactor();
    void handleAsyncUpdate() override;

    wrap::oversample_base oversampler { Factor > 0 ? Factor : 1 };
    std::atomic<int> requestedIndex { -1 };
};

/** "fix8_block" to "fix256_block": the block in chunks of N, each with the events that fall in it. */
template <int ChunkSize>
class FixedBlockNode final : public ReblockingSerialNode
{
public:
    FixedBlockNode (DspNetwork*, juce::ValueTree);

    void process (const ProcessDataDyn&) noexcept override;
    void processFrame (Frame) noexcept override;
    int getChildBlockSize() const override;
    juce::String getNodeDescription() const override;
};

/** "fix_blockx": chunks of the length that its "BlockSize" property holds. */
class FixedBlockXNode final : public ReblockingSerialNode
{
public:
    FixedBlockXNode (DspNetwork*, juce::ValueTree);

    void process (const ProcessDataDyn&) noexcept override;
    void processFrame (Frame) noexcept override;
    int getChildBlockSize() const override;
    juce::String getNodeDescription() const override { return "Split the audio signal into adjustable fixed length chunks"; }

    int getFixedBlockSize() const noexcept { return blockSize.load(); }

private:
    /** Read as the whole number that the text starts with; one that is no power of two of at least 8 counts as 64. */
    void setBlockSizeText (const juce::String&);

    NodePropertyT<juce::String> blockSizeProperty { "BlockSize", "64" };
    std::atomic<int> blockSize { 64 };
};

/** "repitch": the children run on the block resampled by "RepitchFactor". It can't be bypassed, and it skips a block
    while its parameters are written. Its children are prepared for the longest work block that the factor range gives.
*/
class RepitchNode final : public SerialNode
{
public:
    RepitchNode (DspNetwork*, juce::ValueTree);

    void process (const ProcessDataDyn&) noexcept override;
    void processFrame (Frame) noexcept override {}
    void processMonoFrame (std::span<float, 1>) noexcept override {}
    void processStereoFrame (std::span<float, 2>) noexcept override {}
    void handleVexaEvent (vexa::VexaEvent& event) noexcept override { serial.handleVexaEvent (event); }
    void reset() noexcept override;
    void prepare (PrepareSpecs) override;
    void setBypassed (bool) override {}

    int getChildBlockSize() const override { return resampler.getLongestWorkBlock (receivedSpecs.blockSize); }
    juce::String getNodeDescription() const override
    {
        return "Resamples the audio signal and processes its child nodes with a different sample rate";
    }

    bool parametersAreFixed() const override { return true; }
    NodeParameterDataList createInternalParameterList() override;

    void setRepitchFactor (double) noexcept;
    void setInterpolation (double) noexcept;

private:
    wrap::repitch_resampler resampler;
};
} // namespace nodalis
