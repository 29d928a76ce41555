/*
 * Pans stereo audio through a JUCE panner for each voice. The setters leave pan and rule in
 * atomics and raise a flag; process(), processFrame() and reset() go through update(), which moves
 * them into the panner only when the flag is up. prepare() raises the flags again, so the settings
 * are handed over anew after it.
 */
#include "nodes/library/jdsp/JPanner.h"

namespace nodalis::jdsp
{
template <int NumVoices>
void jpanner<NumVoices>::createParameters (NodeParameterDataList& list)
{
    list.add<&jpanner::setPan> (this, { .name = "Pan", .min = -1, .max = 1 });
    list.add<&jpanner::setRule> (this, { .name = "Rule",
                                         .max = 6,
                                         .step = 1,
                                         .defaultValue = 1,
                                         .valueNames = { "Linear", "Balanced", "Sine3dB", "Sine4.5dB", "Sine6dB", "Sqrt3dB", "Sqrt4p5dB" } });
}

template <int NumVoices>
void jpanner<NumVoices>::setPan (double value) noexcept
{
    // NaN becomes the centre, since jlimit's comparisons would let it through.
    const auto pan = (float) juce::jlimit (-1.0, 1.0, std::isnan (value) ? 0.0 : value);

    for (auto& s : settings)
    {
        // The value goes in before the flag. The other way round, update() could take the flag
        // with the old pan, and the new one would wait for another change.
        s.pan = pan;
        s.changed = true;
    }
}

template <int NumVoices>
void jpanner<NumVoices>::setRule (double index) noexcept
{
    const auto rule = juce::jlimit (0, 6, std::isnan (index) ? 1 : (int) index);

    for (auto& s : settings)
    {
        s.rule = rule;
        s.changed = true;
    }
}

template <int NumVoices>
void jpanner<NumVoices>::update (juce::dsp::Panner<float>& panner, Settings& s) noexcept
{
    // The flag is taken before the values are read, so a setter running in between raises it again
    // for the next call.
    if (s.changed.exchange (false))
    {
        panner.setRule ((juce::dsp::PannerRule) s.rule.load());
        panner.setPan (s.pan);
    }
}

template <int NumVoices>
juce::dsp::Panner<float>& jpanner<NumVoices>::getUpdatedPanner() noexcept
{
    auto& panner = this->objects.get();
    update (panner, settings.get());
    return panner;
}

template <int NumVoices>
void jpanner<NumVoices>::prepare (const PrepareSpecs& specs)
{
    settings.prepare (specs);
    base::jwrapper<juce::dsp::Panner<float>, NumVoices>::prepare (specs);
    // Must follow the base's prepare, which stores the network's channel count: with 4 there,
    // processBlock() would turn stereo away.
    this->preparedChannels = 2;

    for (auto& s : settings)
        s.changed = true;
}

template <int NumVoices>
void jpanner<NumVoices>::reset() noexcept
{
    // The gains jump to where the settings put them.
    auto* s = settings.begin();

    for (auto& panner : this->objects)
    {
        // The update comes first, so that the panner's reset ends its ramps at the new gains.
        update (panner, *s++);
        panner.reset();
    }
}

template <int NumVoices>
void jpanner<NumVoices>::process (const ProcessDataDyn& block) noexcept
{
    auto& panner = getUpdatedPanner();

    if (block.getNumChannels() == 2)
        this->processBlock (panner, block);
}

template <int NumVoices>
void jpanner<NumVoices>::processFrame (Frame frame) noexcept
{
    auto& panner = getUpdatedPanner();

    if (frame.size() == 2)
        base::jwrapper<juce::dsp::Panner<float>, NumVoices>::processFrame (panner, frame);
}

template class jpanner<1>;
template class jpanner<numPolyphonicVoices>;
} // namespace nodalis::jdsp
