#include "nodes/library/core/Gain.h"

namespace nodalis::core
{
template <int NumVoices>
void gain<NumVoices>::createParameters (NodeParameterDataList& list)
{
    list.add<&gain::setGain> (this, { .name = "Gain", .min = -100, .max = 0, .step = 0.1, .centre = -12 });
    list.add<&gain::setSmoothing> (this, { .name = "Smoothing", .max = 1000, .step = 0.1, .centre = 100, .defaultValue = 20 });
    list.add<&gain::setResetValue> (this, { .name = "ResetValue", .min = -100, .max = 0, .step = 0.1, .centre = -12 });
}

template <int NumVoices>
void gain<NumVoices>::setGain (double decibels) noexcept
{
    const auto factor = (float) juce::Decibels::decibelsToGain (decibels);
    lastGain = factor;

    for (auto& voice : voices)
    {
        Request request;
        request.target = factor;
        request.serial = voice.request.load().serial + 1;
        request.jumps = voice.rampLength.load() == 0;
        voice.request = request;
    }
}

template <int NumVoices>
void gain<NumVoices>::setSmoothing (double milliseconds) noexcept
{
    smoothingTime = milliseconds;
    updateRampLengths();
}

template <int NumVoices>
void gain<NumVoices>::setResetValue (double decibels) noexcept
{
    resetValue = (float) juce::Decibels::decibelsToGain (decibels);
}

template <int NumVoices>
void gain<NumVoices>::updateRampLengths() noexcept
{
    // Without a rate the lengths stay as the last one gave them.
    if (! (sampleRate.load() > 0.0))
        return;

    const auto length = (int) std::lrint (smoothingTime * sampleRate / 1000.0);

    for (auto& voice : voices)
        voice.rampLength = length;
}

template <int NumVoices>
void gain<NumVoices>::prepare (const PrepareSpecs& specs) noexcept
{
    sampleRate = specs.sampleRate;
    voices.prepare (specs);
    updateRampLengths();
}

template <int NumVoices>
void gain<NumVoices>::reset() noexcept
{
    // Without a sample rate there is no smoothing time to fade in over.
    if (sampleRate.load() <= 0.0)
        return;

    for (auto& voice : voices)
    {
        takeLastGain (voice);
        voice.ramp.jumpTo (resetValue);
    }
}

template <int NumVoices>
void gain<NumVoices>::skipRamp() noexcept
{
    for (auto& voice : voices)
    {
        takeLastGain (voice);
        voice.ramp.jumpTo (voice.request.load().target);
    }
}

template <int NumVoices>
void gain<NumVoices>::takeLastGain (Voice& voice) noexcept
{
    // Tried again if setGain() came in between, whose value would otherwise be overwritten with the one before. A request
    // that comes after it is taken up as usual.
    for (auto request = voice.request.load();;)
    {
        auto latest = request;
        latest.target = lastGain.load();

        if (request.target == latest.target || voice.request.compare_exchange_weak (request, latest))
        {
            voice.seenSerial = request.serial;
            return;
        }
    }
}

template <int NumVoices>
void gain<NumVoices>::process (const ProcessDataDyn& block) noexcept
{
    // A block of any width is ramped, so that a fade reaches every channel and ends; the ramp ends on its target, so
    // that a fade to -100 dB is silent and one back to 0 dB is unity, not a float residue away.
    voices.get().getUpdatedRamp().applyGain (block.channels, block.numSamples);
}

template <int NumVoices>
void gain<NumVoices>::processFrame (Frame frame) noexcept
{
    for (const auto factor = voices.get().getUpdatedRamp().advance(); auto& sample : frame)
        sample *= factor;
}

template <int NumVoices>
vexa::LinearRamp<float>& gain<NumVoices>::Voice::getUpdatedRamp() noexcept
{
    ramp.setRampLength (rampLength);

    // A new request starts a ramp of the whole length from where the gain stands, also to the same value; a target
    // that changed without one, as a reset leaves it, starts one if it differs.
    if (const auto now = request.load(); now.serial != seenSerial)
    {
        seenSerial = now.serial;

        if (now.jumps)
            ramp.jumpTo (now.target);
        else
            ramp.restartTowards (now.target);
    }
    else
    {
        ramp.setTarget (now.target);
    }

    return ramp;
}

template class gain<1>;
template class gain<numPolyphonicVoices>;
} // namespace nodalis::core
