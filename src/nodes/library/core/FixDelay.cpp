/*
 * Feeds each channel through a delay line of its own. The setters store their value before they
 * pass it to the lines, and prepare() applies the stored values to the lines that it leaves in
 * place, so that either may come first. reset() and the process methods take no lock, and must not
 * overlap a prepare() that swaps the lines.
 */
#include "nodes/library/core/FixDelay.h"

namespace nodalis::core
{
void fix_delay::createParameters (NodeParameterDataList& list)
{
    list.add<&fix_delay::setDelayTime> (this, { .name = "DelayTime", .max = 1000, .step = 0.1, .centre = 100, .defaultValue = 100 });
    list.add<&fix_delay::setFadeTime> (this, { .name = "FadeTime", .max = 1024, .step = 1, .defaultValue = 512 });
}

template <typename Function>
void fix_delay::forEachLine (Function&& function)
{
    const juce::SpinLock::ScopedLockType guard (linesLock);

    for (auto& line : lines)
        function (*line);
}

void fix_delay::applyDelay (vexa::DelayLine& line) const noexcept
{
    // 100 ms at 48000 Hz gives 4800 samples; 1000 ms at 96000 Hz would give 96000 and is held at
    // 65535.
    line.setDelayTimeSamples ((int) std::min (sampleRate * delaySeconds, 65535.0));
}

void fix_delay::setDelayTime (double milliseconds)
{
    delaySeconds = milliseconds * 0.001;
    forEachLine ([this] (vexa::DelayLine& line) { applyDelay (line); });
}

void fix_delay::setFadeTime (double samples)
{
    fadeSamples = (int) samples;
    forEachLine ([this] (vexa::DelayLine& line) { line.setFadeTimeSamples (fadeSamples); });
}

void fix_delay::prepare (const PrepareSpecs& specs)
{
    std::vector<std::unique_ptr<vexa::DelayLine>> replacement;

    if ((int) lines.size() != specs.numChannels)
        for (int i = 0; i < specs.numChannels; ++i)
            replacement.push_back (std::make_unique<vexa::DelayLine> (65536));

    {
        // New lines are allocated before this lock and old ones freed after it, so that a setter
        // spinning on it waits only for the swap.
        const juce::SpinLock::ScopedLockType guard (linesLock);
        sampleRate = specs.sampleRate;

        // With no channels the replacement is empty too, and the swap is still needed to drop the
        // old lines.
        if (! replacement.empty() || specs.numChannels == 0)
            std::swap (lines, replacement);
    }

    forEachLine (
        [&] (vexa::DelayLine& line)
        {
            line.prepare (specs.sampleRate);
            line.setFadeTimeSamples (fadeSamples);
            applyDelay (line);
        });
}

void fix_delay::reset() noexcept
{
    for (auto& line : lines)
        line->clear();
}

void fix_delay::process (const ProcessDataDyn& block) noexcept
{
    for (size_t c = 0; c < std::min (lines.size(), block.channels.size()); ++c)
        lines[c]->processBlock (block[(int) c]);
}

void fix_delay::processFrame (Frame frame) noexcept
{
    for (size_t c = 0; c < std::min (lines.size(), frame.size()); ++c)
        frame[c] = lines[c]->processSample (frame[c]);
}
} // namespace nodalis::core
