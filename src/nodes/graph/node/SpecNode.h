#pragma once

#include "nodes/graph/node/NodeBase.h"
#include "nodes/runtime/properties/NodePropertyRegistry.h"

#include <array>

namespace nodalis::analyse
{
/** "specs": passes the audio and keeps what it was prepared with, whether it hears events, and the signed peak of
    each of its first 16 channels, for its display. The values are written on the audio thread without a lock and
    may be read torn.
*/
class SpecNode final : public NodeBase
{
public:
    static constexpr int maxNumChannels = 16;

    /** Its box in the graph, which shows all of this. Defined with the editors of the graph. */
    class Comp;

    SpecNode (DspNetwork*, juce::ValueTree);

    void process (const ProcessDataDyn&) noexcept override;
    void processFrame (Frame) noexcept override;
    void reset() noexcept override;
    void prepare (PrepareSpecs) override;

    const PrepareSpecs& getPreparedSpecs() const noexcept { return preparedSpecs; }
    bool isReceivingMidi() const noexcept { return receivesMidi; }
    float getValue (int channel) const noexcept { return values[(size_t) channel].load (std::memory_order_relaxed); }

    /** Where the graph places it: 256 by 150. */
    static juce::Rectangle<int> getBoundsAt (juce::Point<int> position) { return { position.x, position.y, 256, 150 }; }

private:
    /** Keeps the shared registry, and the flag in it, while the node lives. */
    NodePropertyRegistry::Handle registry;
    PrepareSpecs preparedSpecs;
    bool receivesMidi = false;
    std::array<std::atomic<float>, maxNumChannels> values {};
};
} // namespace nodalis::analyse
