/*
 * Measures the largest absolute sample over all channels and keeps it until the next block, frame
 * or reset.
 */
#include "nodes/library/core/Peak.h"

#include "nodes/runtime/voices/PolyHandler.h"

namespace nodalis::core
{
void peak::prepare (const PrepareSpecs& specs)
{
    display_buffer_base::prepare (specs);
    // A disabled handler is stored as null, so show() then draws without asking for a voice index.
    polyHandler = specs.polyHandler != nullptr && specs.polyHandler->isEnabled() ? specs.polyHandler : nullptr;
}

void peak::process (const ProcessDataDyn& block) noexcept
{
    peakValue = 0.0;

    for (auto* channel : block.channels)
    {
        // Both ends count, since the trough may lie further from 0: a range of -0.8 to 0.5 gives
        // 0.8.
        const auto range = juce::FloatVectorOperations::findMinAndMax (channel, block.numSamples);
        peakValue = std::max ({ peakValue, (double) std::abs (range.getStart()), (double) std::abs (range.getEnd()) });
    }

    show (block.numSamples);
}

void peak::processFrame (Frame frame) noexcept
{
    peakValue = 0.0;

    for (const auto sample : frame)
        peakValue = std::max (peakValue, (double) std::abs (sample));

    show (1);
}

void peak::show (int numSamples) noexcept
{
    if (polyHandler == nullptr || polyHandler->getVoiceIndex() == 0)
        writeDisplayValue (peakValue, numSamples);
}
} // namespace nodalis::core
