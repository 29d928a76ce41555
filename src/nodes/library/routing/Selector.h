#pragma once

#include "nodes/runtime/VexaDspBase.h"

namespace nodalis::routing
{
/** Moves a run of channels to the front, or the front channels out to an index, and may clear the others. */
class selector : public VexaDspBase
{
public:
    static constexpr NodeTraits traits { .id = "selector", .description = "A dynamic router of the first channel (pair)" };

    void createParameters (NodeParameterDataList&);
    void setChannelIndex (double value) noexcept;
    void setNumChannels (double value) noexcept;
    void setSelectOutput (double value) noexcept;
    void setClearOtherChannels (double value) noexcept;

    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;

private:
    template <typename Channels>
    void route (const Channels& channels, int numChannels, int numSamples) noexcept;

    std::atomic<int> channelIndex { 0 }, numChannels { 1 };
    std::atomic<bool> selectOutput { false }, clearOtherChannels { true };
};
} // namespace nodalis::routing
