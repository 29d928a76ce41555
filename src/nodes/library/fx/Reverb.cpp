/*
 * Runs audio through one JUCE reverb and brings parameter changes to it on the thread that
 * processes. The setters go through change, which stores a limited value and raises a flag.
 * process and processFrame first call updateParameters, which writes the three values to the
 * reverb if the flag is up.
 */
#include "nodes/library/fx/Reverb.h"

namespace nodalis::fx
{
reverb::reverb()
{
    // The stored values start from the reverb's own defaults. The dry level is set once, here:
    // updateParameters starts from the current parameters and so keeps it.
    auto parameters = processor.getParameters();
    damping = parameters.damping;
    width = parameters.width;
    roomSize = parameters.roomSize;
    parameters.dryLevel = 0.0f;
    processor.setParameters (parameters);
}

void reverb::createParameters (NodeParameterDataList& list)
{
    list.add<&reverb::setDamping> (this, { .name = "Damping", .defaultValue = 0.5 });
    list.add<&reverb::setWidth> (this, { .name = "Width", .defaultValue = 0.5 });
    list.add<&reverb::setSize> (this, { .name = "Size", .defaultValue = 0.5 });
}

void reverb::change (std::atomic<float>& target, double value) noexcept
{
    target = std::isnan (value) ? 0.0f : (float) juce::jlimit (0.0, 1.0, value);
    changed = true;
}

void reverb::updateParameters() noexcept
{
    // The flag is lowered before the values are read, so a setter that runs in between raises it
    // again and its value arrives at the next call.
    if (! changed.exchange (false))
        return;

    auto parameters = processor.getParameters();
    parameters.damping = damping;
    parameters.width = width;
    parameters.roomSize = roomSize;
    processor.setParameters (parameters);
}

void reverb::prepare (const PrepareSpecs& specs)
{
    if (specs.sampleRate > 0.0)
        processor.setSampleRate (specs.sampleRate);

    changed = true;
}

void reverb::process (const ProcessDataDyn& block) noexcept
{
    updateParameters();

    if (block.getNumChannels() == 1)
        processor.processMono (block.channels[0], block.numSamples);
    else if (block.getNumChannels() > 1)
        processor.processStereo (block.channels[0], block.channels[1], block.numSamples);
}

void reverb::processFrame (Frame frame) noexcept
{
    updateParameters();

    if (frame.size() == 1)
        processor.processMono (frame.data(), 1);
    else if (frame.size() > 1)
        processor.processStereo (&frame[0], &frame[1], 1);
}
} // namespace nodalis::fx
