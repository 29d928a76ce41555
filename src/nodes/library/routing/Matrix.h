#pragma once

#include "nodes/runtime/VexaDspBase.h"

namespace nodalis::routing
{
/** Sends each channel to a target channel and, besides, to a send channel, as a routing matrix says.

    Its owner, which keeps the matrix in the network's tree, hands it the connections with setConnections(). It routes
    blocks and frames of one or two channels; other counts pass unchanged.
*/
class dynamic_matrix : public VexaDspBase
{
public:
    static constexpr NodeTraits traits { .id = "matrix", .description = "A dynamic routing matrix for any arbitrary channel routing" };
    static constexpr int maxNumChannels = 16, none = -1;

    /** For each source channel its target and its send, or -1. A channel at or past the destination count counts as none.
        Any thread: each entry is taken up by the next frame.
    */
    void setConnections (std::span<const int> targets, std::span<const int> sends, int numDestinations) noexcept;

    /** The channel count that the owner's matrix is given for both sides. */
    int getNumChannels() const noexcept { return numChannels; }

    void prepare (const PrepareSpecs& specs) noexcept { numChannels = specs.numChannels; }
    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;

private:
    using Table = std::array<std::atomic<std::int8_t>, maxNumChannels>;

    static void fill (Table&, std::span<const int> channels, int numDestinations) noexcept;

    Table targets, sends;
    std::atomic<int> numChannels { 0 };
};
} // namespace nodalis::routing
