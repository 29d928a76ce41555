/*
 * Runs a subtype's recursion over up to sixteen channels, with coefficients that follow smoothed
 * parameters. Setters only store limited targets in atomics; beginAudio() takes up mode and
 * smoothing changes on the audio side and has to come before updateSmoothedCoefficients(), which
 * steps the ramps and redesigns. render() does this once a block, with modulation, and
 * processFrame() redesigns every 64 frames, without. A reset works by clearing rampActive, which
 * makes the next beginAudio() jump the ramps to their targets.
 */
#include "dsp/filters/MultiChannelFilter.h"

namespace vexa
{
namespace
{
constexpr int framesPerUpdate = 64;

/** Unlike std::clamp, this makes a number of a NaN, which would otherwise stay in the filter's memory. */
double limit (double value, double lowest, double highest) noexcept { return value > lowest ? std::min (value, highest) : lowest; }

double limitFrequency (double hertz) noexcept { return limit (hertz, 20.0, 20000.0); }
double limitQ (double q) noexcept { return limit (q, 0.3, 9.999); }
} // namespace

template <typename SubType>
juce::StringArray MultiChannelFilter<SubType>::getModeNames()
{
    juce::StringArray names;

    for (const auto& mode : SubType::modes)
        names.add (mode.name);

    return names;
}

template <typename SubType>
void MultiChannelFilter<SubType>::setFrequency (double hertz) noexcept
{
    frequency.target = limitFrequency (hertz);
}

template <typename SubType>
void MultiChannelFilter<SubType>::setQ (double newQ) noexcept
{
    q.target = limitQ (newQ);
}

template <typename SubType>
void MultiChannelFilter<SubType>::setGain (double factor) noexcept
{
    gain.target = limit (factor, -18.0, 18.0);
}

template <typename SubType>
void MultiChannelFilter<SubType>::setType (int modeIndex) noexcept
{
    // The mode is stored before the flag, so audio that sees the flag also sees a mode that was
    // set. The initial -1 equals no listed mode, so choosing mode 0 first still counts as a
    // change.
    if (type.exchange (modeIndex) != modeIndex)
        isTypeSet = true;
}

template <typename SubType>
void MultiChannelFilter<SubType>::setSmoothing (double seconds) noexcept
{
    smoothingTime = seconds;
    // The ramps are not atomic, so they are left for beginAudio() to rebuild.
    smoothingChanged = true;
}

template <typename SubType>
void MultiChannelFilter<SubType>::setSampleRate (double newSampleRate) noexcept
{
    // A rate of zero, below zero or NaN keeps the last one, yet the ramps are still rebuilt and
    // the filter reset.
    if (newSampleRate > 0.0)
        sampleRate = newSampleRate;

    // Cleared before the time is read: a setSmoothing() that lands in between raises the flag
    // again and is taken up at the next audio. Cleared afterwards, it could be lost.
    smoothingChanged = false;

    // Held within the int range; a time that is no number gives no ramp.
    const auto steps = std::floor (sampleRate / framesPerUpdate * smoothingTime);
    // Counted in updates, not samples: 44100 / 64 * 0.03 = 20.67 gives 20 steps. render() takes
    // one step a block, so with 512-sample blocks the same ramp lasts 10240 samples.
    const auto rampLength = steps > 0.0 ? (int) std::min (steps, (double) std::numeric_limits<int>::max()) : 0;

    for (auto* parameter : { &frequency, &q, &gain })
        parameter->ramp.setRampLength (rampLength);

    reset();
}

template <typename SubType>
void MultiChannelFilter<SubType>::setNumChannels (int count) noexcept
{
    numChannels = std::clamp (count, 0, maxNumChannels);
    reset();
}

// Coefficients and settingsInUse stay, as they still belong together; the next update redesigns
// only if the settings differ.
template <typename SubType>
void MultiChannelFilter<SubType>::reset() noexcept
{
    rampActive = false;

    // Tests only that the member exists, not its value: declaring it false would keep the memory
    // too. The same goes for forgetsOnModeChange.
    if constexpr (! requires { SubType::keepsMemoryOnReset; })
        memories = {};

    if constexpr (requires { subType.reset(); })
        subType.reset();
}

template <typename SubType>
void MultiChannelFilter<SubType>::takeUpMode() noexcept
{
    const auto mode = isTypeSet ? type.load() : 0;

    // modeInUse starts at 0, like the subtypes' own mode, so the first mode needs no setType()
    // call.
    if (mode == modeInUse)
        return;

    modeInUse = mode;

    if constexpr (requires { subType.setType (mode); })
        subType.setType (mode);

    if constexpr (requires { SubType::forgetsOnModeChange; })
        memories = {};
}

template <typename SubType>
void MultiChannelFilter<SubType>::beginAudio() noexcept
{
    takeUpMode();

    // Must precede the test of rampActive: the reset inside clears it, so the rebuilt ramps then
    // jump to their targets below.
    if (smoothingChanged.load (std::memory_order_relaxed))
        setSampleRate (sampleRate);

    if (std::exchange (rampActive, true))
        return;

    for (auto* parameter : { &frequency, &q, &gain })
        parameter->ramp.jumpTo (parameter->target);

    // The next processFrame() countdown goes to -1 and so updates on that very frame.
    framesToNextUpdate = 0;
}

template <typename SubType>
void MultiChannelFilter<SubType>::updateSmoothedCoefficients (const FilterRenderData& data) noexcept
{
    // Modulation scales the position between 20 and 20000 Hz, not the frequency itself. 1000 Hz
    // lies at 0.049; a factor of 2 makes that 0.098, which is 1980 Hz.
    const auto position = ((frequency.getNextValue() - 20.0) / 19980.0 + data.bipolarDelta) * data.frequencyModValue;
    FilterSettings settings { .sampleRate = sampleRate,
                              .frequency = limitFrequency (position * 19980.0 + 20.0),
                              .q = limitQ (q.getNextValue() * data.qModValue),
                              .gain = gain.getNextValue() * data.gainModValue,
                              .mode = modeInUse };

    // For example, 20000 Hz at a rate of 32000 Hz becomes 15680 Hz.
    if (SubType::needsNyquistLimit)
        settings.frequency = limitToNyquist (settings.frequency, settings.sampleRate);

    // Comes after the three ramps have stepped, so they advance even when nothing is redesigned.
    // settingsInUse starts with a rate of 0, which no update produces, so the first one always
    // designs.
    if (settings == settingsInUse)
        return;

    subType.updateCoefficients (settingsInUse = settings);
}

template <typename SubType>
void MultiChannelFilter<SubType>::filterFrame (auto&& getSample, size_t count) noexcept
{
    // Once a frame and ahead of the channel loop, so that all channels hear the same carrier or
    // glide step.
    if constexpr (requires { subType.advance(); })
        subType.advance();

    for (size_t channel = 0; channel < count; ++channel)
        getSample (channel) = subType.process (memories[channel], getSample (channel));
}

template <typename SubType>
void MultiChannelFilter<SubType>::processFrame (std::span<float> frame) noexcept
{
    beginAudio();

    // Updates fall on the first frame, then on the 65th, the 129th and so on.
    if (--framesToNextUpdate <= 0)
    {
        framesToNextUpdate = framesPerUpdate;
        updateSmoothedCoefficients ({});
    }

    filterFrame ([&] (size_t channel) -> float& { return frame[channel]; }, std::min (frame.size(), memories.size()));
}

template <typename SubType>
void MultiChannelFilter<SubType>::render (const FilterRenderData& data) noexcept
{
    const auto channels = data.channels.first (std::min (data.channels.size(), memories.size()));

    beginAudio();
    // Takes one ramp step whatever the block's length, even if it holds no samples.
    updateSmoothedCoefficients (data);

    // After the update, so this block runs the coefficients that it gave, from silence; the next takes up the targets.
    if ((int) channels.size() != numChannels)
    {
        // This reset clears rampActive, hence the second beginAudio(). A block with no channels
        // counts as a change to 0 and resets too.
        setNumChannels ((int) channels.size());
        beginAudio();
    }

    if constexpr (requires { subType.hasCoefficients(); })
        if (! subType.hasCoefficients())
            return;

    const auto end = data.startSample + data.numSamples;

    if constexpr (requires { subType.advance(); })
    {
        // Frame by frame, because the shared state has to move once for all channels together.
        for (int i = data.startSample; i < end; ++i)
            filterFrame ([&] (size_t channel) -> float& { return channels[channel][i]; }, channels.size());
    }
    else
    {
        // On local copies, which the compiler can keep in registers, and two channels at a time, whose recursions overlap.
        const auto filter = subType;

        for (size_t first = 0; first < channels.size(); first += 2)
        {
            // With an odd count the last channel is paired with itself: of three channels, the
            // second pass has first = 2 and second = min (3, 2) = 2.
            const auto second = std::min (first + 1, channels.size() - 1);
            auto a = memories[first], b = memories[second];

            for (int i = data.startSample; i < end; ++i)
            {
                // Both inputs are read before either output is written. When first and second are
                // the same channel, a and b then run in step and the same result is stored twice;
                // writing x first would filter the channel twice.
                const auto x = filter.process (a, channels[first][i]), y = filter.process (b, channels[second][i]);
                channels[first][i] = x;
                channels[second][i] = y;
            }

            memories[first] = a;
            memories[second] = b;
        }
    }
}

template <typename SubType>
FilterDisplayCoefficients MultiChannelFilter<SubType>::getApproximateCoefficients() const noexcept
{
    // The initial -1 wraps to a huge index, so a filter whose type was never set is drawn as a
    // plain low pass.
    const auto mode = (size_t) type;
    const auto display = mode < std::size (SubType::modes) ? SubType::modes[mode].display : FilterDisplayType::LowPass;
    // Reads atomics only, never the ramps or the modulated settings, which is what lets other
    // threads call it during audio.
    return designBiquad (display, sampleRate, frequency.target, q.target, gain.target);
}

// The member bodies live in this file, so a new subtype needs a line here, with its extern partner
// in the header, or its users will not link.
template class MultiChannelFilter<SimpleOnePoleSubType>;
template class MultiChannelFilter<StateVariableFilterSubType>;
template class MultiChannelFilter<StateVariableEqSubType>;
template class MultiChannelFilter<StaticBiquadSubType>;
template class MultiChannelFilter<MoogFilterSubType>;
template class MultiChannelFilter<LadderSubType>;
template class MultiChannelFilter<LinkwitzRiley>;
template class MultiChannelFilter<PhaseAllpassSubType>;
template class MultiChannelFilter<RingmodFilterSubType>;
} // namespace vexa
