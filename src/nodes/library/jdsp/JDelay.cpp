/*
 * Delays audio per voice through lines that can be retuned while audio runs. setLimit and
 * setDelayTime store the wanted milliseconds and, once there is a sample rate, convert them to
 * samples for the lines; prepare does so for values stored earlier. A spin lock guards the lines:
 * the setters and prepare wait for it, while reset, process and processFrame only try it. If the
 * try fails, processing gives silence, and reset leaves a flag that getLine acts on later.
 */
#include "nodes/library/jdsp/JDelay.h"

namespace nodalis::jdsp
{
template <typename Interpolation, int NumVoices>
jdelay_base<Interpolation, NumVoices>::jdelay_base() : polyphonic_base (traits.id)
{
    // Room for 1024 samples, which applyLimit leaves alone while no limit is stored.
    for (auto& line : this->objects)
        line.setMaximumDelayInSamples (1024);
}

template <typename Interpolation, int NumVoices>
void jdelay_base<Interpolation, NumVoices>::createParameters (NodeParameterDataList& list)
{
    using Node = jdelay_base;
    const auto centre = NumVoices > 1 ? std::optional<double>() : std::optional<double> (100.0);

    list.add<&Node::setLimit> (this, { .name = "Limit", .max = maxMilliseconds, .centre = centre, .defaultValue = maxMilliseconds });
    list.add<&Node::setDelayTime> (this, { .name = "DelayTime", .max = maxMilliseconds, .centre = centre });
}

template <typename Interpolation, int NumVoices>
float jdelay_base<Interpolation, NumVoices>::toSamples (double milliseconds) const noexcept
{
    const auto samples = (float) milliseconds * 0.001f * (float) sampleRate.load();
    // Negative values, NaN and infinity all become 0. 10 ms at 44100 Hz gives 441 samples.
    return samples > 0.0f && std::isnormal (samples) ? samples : 0.0f;
}

template <typename Interpolation, int NumVoices>
void jdelay_base<Interpolation, NumVoices>::applyLimit (Line& line, const Times& t) const
{
    if (t.limitMs.has_value())
        line.setMaximumDelayInSamples ((int) std::nearbyint (toSamples (*t.limitMs)));
}

template <typename Interpolation, int NumVoices>
void jdelay_base<Interpolation, NumVoices>::applyDelay (Line& line, const Times& t) const noexcept
{
    // The line's maximum caps the delay, so the limit has to be applied first. With a limit of 10
    // ms at 44100 Hz, a delay of 20 ms is cut from 882 to 441 samples, while delayMs keeps the 20.
    if (t.delayMs.has_value())
        line.setDelay (std::min (toSamples (*t.delayMs), (float) line.getMaximumDelayInSamples()));
}

template <typename Interpolation, int NumVoices>
template <typename Function>
void jdelay_base<Interpolation, NumVoices>::forEachLine (Function&& function)
{
    const juce::SpinLock::ScopedLockType guard (lock);
    auto* time = times.begin();

    // Lines and times are walked in step, so that each line is paired with its own times.
    for (auto& line : this->objects)
        function (line, *time++);
}

template <typename Interpolation, int NumVoices>
void jdelay_base<Interpolation, NumVoices>::setLimit (double milliseconds)
{
    forEachLine (
        [&] (Line& line, Times& t)
        {
            t.limitMs = milliseconds;

            if (sampleRate > 0.0)
            {
                applyLimit (line, t);
                // Worked out again from the stored time, so that raising the limit brings back a
                // delay that was cut before.
                applyDelay (line, t);
            }
        });
}

template <typename Interpolation, int NumVoices>
void jdelay_base<Interpolation, NumVoices>::setDelayTime (double milliseconds)
{
    forEachLine (
        [&] (Line& line, Times& t)
        {
            t.delayMs = milliseconds;

            if (sampleRate > 0.0)
                applyDelay (line, t);
        });
}

template <typename Interpolation, int NumVoices>
void jdelay_base<Interpolation, NumVoices>::prepare (const PrepareSpecs& specs)
{
    times.prepare (specs);
    const juce::SpinLock::ScopedLockType guard (lock);
    base::jwrapper<Line, NumVoices>::prepare (specs);
    // Stored before the loop, because toSamples reads it.
    sampleRate = specs.sampleRate;

    if (specs.sampleRate > 0.0)
    {
        auto* time = times.begin();

        for (auto& line : this->objects)
        {
            applyLimit (line, *time);
            applyDelay (line, *time++);
        }
    }
}

template <typename Interpolation, int NumVoices>
void jdelay_base<Interpolation, NumVoices>::reset() noexcept
{
    const juce::SpinLock::ScopedTryLockType guard (lock);
    auto* pending = resetPending.begin();

    for (auto& line : this->objects)
    {
        if (guard.isLocked())
            line.reset();

        // Written in either case: a reset that was done also clears a request left by an earlier
        // try.
        pending++->store (! guard.isLocked());
    }
}

template <typename Interpolation, int NumVoices>
typename jdelay_base<Interpolation, NumVoices>::Line& jdelay_base<Interpolation, NumVoices>::getLine() noexcept
{
    auto& line = this->objects.get();

    // Both callers hold the lock here. The exchange clears the request, so that it is carried out
    // once.
    if (resetPending.get().exchange (false))
        line.reset();

    return line;
}

template <typename Interpolation, int NumVoices>
void jdelay_base<Interpolation, NumVoices>::process (const ProcessDataDyn& block) noexcept
{
    const juce::SpinLock::ScopedTryLockType guard (lock);
    const auto numChannels = std::min (block.getNumChannels(), this->preparedChannels);

    // The lock is taken, for instance by a setter. Rather than wait, the block goes out silent,
    // and its input does not enter the line.
    if (! guard.isLocked())
    {
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::clear (block.channels[(size_t) c], block.numSamples);

        return;
    }

    auto& line = getLine();

    for (int c = 0; c < numChannels; ++c)
    {
        for (auto& sample : block[c])
        {
            // Pushed before the read, so that a delay of 0 gives back the sample just written.
            line.pushSample (c, sample);
            sample = line.popSample (c);
        }
    }
}

template <typename Interpolation, int NumVoices>
void jdelay_base<Interpolation, NumVoices>::processFrame (Frame frame) noexcept
{
    const juce::SpinLock::ScopedTryLockType guard (lock);
    const auto numChannels = std::min ((int) frame.size(), this->preparedChannels);

    if (! guard.isLocked())
    {
        for (int c = 0; c < numChannels; ++c)
            frame[(size_t) c] = 0.0f;

        return;
    }

    auto& line = getLine();

    for (int c = 0; c < numChannels; ++c)
    {
        line.pushSample (c, frame[(size_t) c]);
        frame[(size_t) c] = line.popSample (c);
    }
}

// The template bodies are defined above, so a further interpolation needs its own entries in this
// list, one for each voice count.
template class jdelay_base<jdelay, 1>;
template class jdelay_base<jdelay, numPolyphonicVoices>;
template class jdelay_base<jdelay_thiran, 1>;
template class jdelay_base<jdelay_thiran, numPolyphonicVoices>;
template class jdelay_base<jdelay_cubic, 1>;
template class jdelay_base<jdelay_cubic, numPolyphonicVoices>;
} // namespace nodalis::jdsp
