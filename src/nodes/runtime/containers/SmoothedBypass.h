#pragma once

#include "dsp/LinearRamp.h"
#include "nodes/runtime/PrepareSpecs.h"
#include "nodes/runtime/ProcessDataDyn.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace nodalis::bypass
{
/** Bypasses what it wraps without a click: a change of the bypass fades between the dry signal and the processed one
    over the smoothing time. The wrapped object runs only while it is heard.

    SmoothingTime is in milliseconds; -1 lets setSmoothingTime() choose it (20 until then). The bypass may be switched
    on any thread: the audio thread takes the change at its next block or frame. The rest belongs to the thread that
    prepares.
*/
template <int SmoothingTime, typename T>
class smoothed
{
public:
    /** Sizes the scratch block, and puts the ramp at its end: 0 while bypassed, else 1. */
    void prepare (const PrepareSpecs& specs)
    {
        sampleRate = specs.sampleRate;
        scratch.assign ((size_t) std::max (0, specs.blockSize * specs.numChannels), 0.0f);
        applyTime();
        rampIsBypassed = requestedBypass.load();
        ramp.jumpTo (rampIsBypassed ? 0.0f : 1.0f);
    }

    /** Clamped to 0 to 1000 ms; it counts once a sample rate is known. Any thread: the audio thread takes it at its
        next block or frame, where a fade under way ends at once and the ramp stands at its end.
    */
    void setSmoothingTime (int milliseconds) noexcept
    {
        smoothingTime = std::clamp (milliseconds, 0, 1000);
        timeChanged = true;
    }

    void setBypassed (bool shouldBeBypassed) noexcept { requestedBypass = shouldBeBypassed; }
    bool isBypassed() const noexcept { return requestedBypass.load(); }

    /** For the thread that prepares, or the audio thread. */
    int getNumRampSteps() noexcept
    {
        takeTimeChange();
        return ramp.getRampLength();
    }

    /** The ramp ends at once; the wrapped object is reset. */
    void reset() noexcept
    {
        takeBypassChange();
        ramp.jumpTo (ramp.getTarget());
        obj.reset();
    }

    void process (const ProcessDataDyn& block) noexcept
    {
        takeBypassChange();

        if (! ramp.isRamping())
        {
            if (! rampIsBypassed)
                obj.process (block);

            return;
        }

        const auto numChannels = block.getNumChannels();
        const auto numSamples = block.numSamples;

        if ((size_t) (numChannels * numSamples) > scratch.size())
            return;

        std::array<float*, ProcessDataDyn::maxNumChannels> wet {};
        const auto startRamp = ramp;

        for (int c = 0; c < numChannels; ++c)
        {
            wet[(size_t) c] = scratch.data() + c * numSamples;
            auto gains = startRamp;

            for (int i = 0; i < numSamples; ++i)
                wet[(size_t) c][i] = block.channels[(size_t) c][i] * std::clamp (gains.advance(), 0.0f, 1.0f);
        }

        obj.process (ProcessDataDyn { { wet.data(), (size_t) numChannels }, numSamples, block.events });

        for (int i = 0; i < numSamples; ++i)
        {
            const auto g = std::clamp (ramp.advance(), 0.0f, 1.0f);

            for (int c = 0; c < numChannels; ++c)
            {
                auto& out = block.channels[(size_t) c][i];
                out = (1.0f - g) * out + g * wet[(size_t) c][i];
            }
        }
    }

    template <size_t NumChannels>
    void processFrame (std::span<float, NumChannels> frame) noexcept
    {
        takeBypassChange();

        if (! ramp.isRamping())
        {
            if (! rampIsBypassed)
                processWrappedFrame (frame);

            return;
        }

        const auto g = std::clamp (ramp.advance(), 0.0f, 1.0f);
        std::array<float, NumChannels> wet;

        for (size_t c = 0; c < NumChannels; ++c)
            wet[c] = frame[c] * g;

        processWrappedFrame (std::span<float, NumChannels> (wet));

        for (size_t c = 0; c < NumChannels; ++c)
            frame[c] = (1.0f - g) * frame[c] + g * wet[c];
    }

    T obj;

private:
    template <size_t NumChannels>
    void processWrappedFrame (std::span<float, NumChannels> frame) noexcept
    {
        if constexpr (NumChannels == 1)
            obj.processMonoFrame (frame);
        else
            obj.processStereoFrame (frame);
    }

    void applyTime() noexcept
    {
        timeChanged = false;
        ramp.prepare (sampleRate, (double) smoothingTime.load());
    }

    /** A new time puts the ramp at the end of the state that it last took: 0 while bypassed, else 1. */
    void takeTimeChange() noexcept
    {
        if (sampleRate > 0.0 && timeChanged.load())
        {
            applyTime();
            ramp.jumpTo (rampIsBypassed ? 0.0f : 1.0f);
        }
    }

    /** Starts the fade towards a new state; leaving the bypass resets what it wraps first. */
    void takeBypassChange() noexcept
    {
        takeTimeChange();
        const bool wanted = requestedBypass.load();

        if (wanted == rampIsBypassed)
            return;

        rampIsBypassed = wanted;

        if (! wanted)
            obj.reset();

        ramp.setTarget (wanted ? 0.0f : 1.0f);
    }

    vexa::LinearRamp<float> ramp { 1.0f };
    std::atomic<bool> requestedBypass { false };
    bool rampIsBypassed = false;
    double sampleRate = 0.0;
    std::atomic<int> smoothingTime { SmoothingTime < 0 ? 20 : SmoothingTime };
    std::atomic<bool> timeChanged { false };
    std::vector<float> scratch;
};
} // namespace nodalis::bypass
