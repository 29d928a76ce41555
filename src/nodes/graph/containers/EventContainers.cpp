/*
 * Runs the children through the serial pass, but changes what reaches them: a block cut at its
 * events, no call at all, a faded bypass, or extra silent channels. Each constructor attaches the
 * tree listeners, which fill the child list that the serial pass walks. The specs must arrive
 * through prepare before blocks do, as the side buffer is sized there. Processing works in place
 * on the caller's channels, so a path that returns early leaves the audio as it came.
 */
#include "nodes/graph/containers/EventContainers.h"

#include "nodes/graph/network/DspNetwork.h"

namespace nodalis
{
MidiChainNode::MidiChainNode (DspNetwork* network, juce::ValueTree tree) : SerialNode (network, std::move (tree)) { attachTreeListeners (true); }

void MidiChainNode::prepare (PrepareSpecs specs)
{
    // The check can throw, so it comes before anything is stored: refused specs leave the earlier
    // ones in place.
    checkBlocksAtNetworkRate (specs);

    NodeBase::prepare (specs);
    prepareChildren (specs);
}

void MidiChainNode::process (const ProcessDataDyn& block) noexcept
{
    const ScopedCpuMeter meter (*this, block);

    if (isBypassed() || block.events.empty())
        return serial.process (block);

    std::array<float*, ProcessDataDyn::maxNumChannels> pointers {};
    const auto numChannels = std::min ((size_t) block.getNumChannels(), pointers.size());
    int position = 0;

    // Renders from position up to end, capped at the block. With 512 samples and events at 100 and
    // 300, the pieces are 100, 200 and 212 samples long. A second event at the same time gives
    // length 0, so both events reach the children with no render between them.
    const auto processUpTo = [&] (int end)
    {
        const auto length = std::min (end, block.numSamples) - position;

        if (length <= 0)
            return;

        for (size_t c = 0; c < numChannels; ++c)
            pointers[c] = block.channels[c] + position;

        // The piece has an empty event list because the loop below delivers each event by itself.
        serial.process (ProcessDataDyn { { pointers.data(), numChannels }, length, {} });
        position += length;
    };

    for (auto& event : block.events)
    {
        if (event.isIgnored())
            continue;

        processUpTo (event.getTimestamp());
        serial.handleVexaEvent (event);
    }

    // Renders the rest after the last event, or the whole block if every event was ignored.
    processUpTo (block.numSamples);
}

void MidiChainNode::processFrame (Frame frame) noexcept { serial.processFrame (frame); }

//==============================================================================
NoMidiChainNode::NoMidiChainNode (DspNetwork* network, juce::ValueTree tree) : SerialNode (network, std::move (tree))
{
    attachTreeListeners (true);
}

void NoMidiChainNode::process (const ProcessDataDyn& block) noexcept
{
    const ScopedCpuMeter meter (*this, block);
    serial.process (block);
}

void NoMidiChainNode::processFrame (Frame frame) noexcept { serial.processFrame (frame); }

//==============================================================================
OfflineChainNode::OfflineChainNode (DspNetwork* network, juce::ValueTree tree) : SerialNode (network, std::move (tree))
{
    attachTreeListeners (true);
}

void OfflineChainNode::process (const ProcessDataDyn& block) noexcept { const ScopedCpuMeter meter (*this, block); }

//==============================================================================
SoftBypassNode::SoftBypassNode (DspNetwork* network, juce::ValueTree tree) : SerialNode (network, std::move (tree))
{
    // The bypasser's serial processor walks this container through a pointer, so it needs it
    // before anything can run.
    bypasser.obj.initialise (*this);
    attachTreeListeners (true);
    smoothingTime.setChangeCallback ([this] (const juce::Identifier&, const juce::var& value) { bypasser.setSmoothingTime ((int) value); });
    smoothingTime.initialise (*this);
}

void SoftBypassNode::setBypassed (bool shouldBeBypassed)
{
    NodeBase::setBypassed (shouldBeBypassed);
    bypasser.setBypassed (shouldBeBypassed);
}

void SoftBypassNode::prepare (PrepareSpecs specs)
{
    NodeBase::prepare (specs);
    prepareChildren (specs);
    // The node's own bypass state is handed over again before the bypasser is prepared, so the two
    // agree when processing starts.
    bypasser.setBypassed (isBypassed());
    bypasser.prepare (specs);
}

void SoftBypassNode::process (const ProcessDataDyn& block) noexcept
{
    const ScopedCpuMeter meter (*this, block);
    // There is no isBypassed test here: the bypasser has to be called while bypassed too, or the
    // fade could not be rendered.
    bypasser.process (block);
}

void SoftBypassNode::processFrame (Frame frame) noexcept
{
    if (frame.size() == 1)
        bypasser.processFrame (frame.first<1>());
    else if (frame.size() == 2)
        bypasser.processFrame (frame.first<2>());
}

//==============================================================================
SidechainNode::SidechainNode (DspNetwork* network, juce::ValueTree tree) : SerialNode (network, std::move (tree)) { attachTreeListeners (true); }

void SidechainNode::prepare (PrepareSpecs specs)
{
    NodeBase::prepare (specs);

    // Frame processing gives the buffer up; for blocks it only grows. 512 samples of 2 channels
    // need 1024 floats.
    if (specs.blockSize == 1)
        sideChannels = {};
    else if (const auto size = (size_t) std::max (0, specs.blockSize * specs.numChannels); size > sideChannels.size())
        sideChannels.assign (size, 0.0f);

    // The node itself was prepared with the real channel count; only the children, and with them
    // receivedSpecs, get the doubled one, so 2 becomes 4.
    auto childSpecs = specs;
    childSpecs.numChannels = std::min (2 * specs.numChannels, ProcessDataDyn::maxNumChannels);
    prepareChildren (childSpecs);
}

void SidechainNode::process (const ProcessDataDyn& block) noexcept
{
    const ScopedCpuMeter meter (*this, block);
    const auto numChannels = block.getNumChannels();

    if (2 * numChannels > ProcessDataDyn::maxNumChannels || (size_t) (numChannels * block.numSamples) > sideChannels.size())
        return;

    std::array<float*, ProcessDataDyn::maxNumChannels> pointers {};
    std::copy (block.channels.begin(), block.channels.end(), pointers.begin());

    for (int c = 0; c < numChannels; ++c)
    {
        // Side channels are packed by the length of this block. For 2 channels of 512 samples they
        // start at 0 and 512 and become channels 2 and 3. They are cleared each time because the
        // children may have written to them.
        auto* side = sideChannels.data() + c * block.numSamples;
        std::fill_n (side, block.numSamples, 0.0f);
        pointers[(size_t) (numChannels + c)] = side;
    }

    serial.process (ProcessDataDyn { { pointers.data(), (size_t) (2 * numChannels) }, block.numSamples, block.events });
}
} // namespace nodalis
