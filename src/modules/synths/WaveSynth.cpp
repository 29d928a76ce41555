/*
 * Mixes two oscillators that share one phase, so they stay locked to each other. The voice reads
 * both waveforms and the mix from the synth's atomics at the start of a block, and renderMono then
 * has getSample called twice per sample. getSample also fills the display tables, with a step of
 * 0, so the edges stay sharp there. Setting a waveform redraws its display; setting the mix
 * doesn't.
 */
#include "modules/synths/WaveSynth.h"

#include "dsp/Signal.h"
#include "modules/synths/PitchedVoice.h"

#include <numbers>

namespace vexa
{
namespace
{
/** Rounds off the step of a waveform at phase 0, one sample either side, so that it aliases little. */
double polyBlep (double phase, double delta) noexcept
{
    // A step of 0 comes from the display and from a voice without a sample rate; it would divide
    // by zero below.
    if (delta <= 0.0)
        return 0.0;

    if (phase < delta)
    {
        // t runs from 0 to 1 over the sample after the step and the result from -1 to 0: phase
        // 0.0025 at a delta of 0.01 gives 0.5 - 0.0625 - 1 = -0.5625.
        const auto t = phase / delta;
        return t + t - t * t - 1.0;
    }

    if (phase > 1.0 - delta)
    {
        // Just before the step t runs from -1 to 0 and the result from 0 to 1: phase 0.995 at a
        // delta of 0.01 gives 0.25.
        const auto t = (phase - 1.0) / delta;
        return t * t + t + t + 1.0;
    }

    return 0.0;
}

double wrap (double phase) noexcept { return phase - std::floor (phase); }

struct WaveVoice final : PitchedVoice
{
    using PitchedVoice::PitchedVoice;

    void calculateBlock (int startSample, int numSamples) override
    {
        const auto& synth = *static_cast<WaveSynth*> (getOwnerSynth());
        const auto first = synth.getWaveform (0), second = synth.getWaveform (1);
        const auto mix = synth.getMix();

        renderMono (startSample, numSamples,
                    [&] (double phase, double delta)
                    {
                        return (1.0f - mix) * WaveSynth::getSample (first, phase, delta)
                               + mix * WaveSynth::getSample (second, phase, delta);
                    });
    }
};
} // namespace

float WaveSynth::getSample (Waveform waveform, double phase, double delta) noexcept
{
    switch (waveform)
    {
        case Waveform::Triangle: return (float) (phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
        // The saw falls from 1 to -1 at the wrap; taking the correction off brings both ends to 0
        // there.
        case Waveform::Saw: return (float) (2.0 * phase - 1.0 - polyBlep (phase, delta));
        case Waveform::Square:
            // It rises at phase 0 and falls at 0.5, so the second correction is read half a cycle
            // on and has the opposite sign.
            return (float) ((phase < 0.5 ? 1.0 : -1.0) + polyBlep (phase, delta) - polyBlep (wrap (phase + 0.5), delta));
        case Waveform::Sine:
        case Waveform::numWaveforms: break;
    }

    return (float) std::sin (phase * 2.0 * std::numbers::pi);
}

WaveSynth::WaveSynth (MainController* controller, const juce::String& initialId, int numVoices)
    : ModulatorSynth (controller, initialId, numVoices)
{
    addParameterIds ({ "WaveForm1", "WaveForm2", "Mix" });

    for (int i = 0; i < numVoices; ++i)
        addVoice (new WaveVoice (this));

    addSound (new ModulatorSynthSound);
    finaliseModChains();
    updateDisplay (0);
    updateDisplay (1);
}

float WaveSynth::getAttribute (int index) const
{
    switch (index)
    {
        case WaveForm1: return (float) getWaveform (0);
        case WaveForm2: return (float) getWaveform (1);
        case Mix: return mix;
        default: return ModulatorSynth::getAttribute (index);
    }
}

float WaveSynth::getDefaultValue (int index) const
{
    return index == WaveForm1 || index == WaveForm2 || index == Mix ? 0.0f : ModulatorSynth::getDefaultValue (index);
}

void WaveSynth::setInternalAttribute (int index, float value)
{
    switch (index)
    {
        case WaveForm1:
        case WaveForm2:
        {
            const auto oscillator = index - WaveForm1;
            // Out-of-range values end at the nearest waveform, 7 at Square, so the count value
            // isn't stored as a waveform.
            waveforms[(size_t) oscillator] = (Waveform) std::clamp (attributeToInt (value), 0, (int) Waveform::numWaveforms - 1);
            return updateDisplay (oscillator);
        }
        case Mix: mix = std::clamp (value, 0.0f, 1.0f); return;
        default: return ModulatorSynth::setInternalAttribute (index, value);
    }
}

juce::ValueTree WaveSynth::exportAsValueTree() const
{
    auto tree = ModulatorSynth::exportAsValueTree();

    for (auto index : { WaveForm1, WaveForm2, Mix })
        saveAttribute (tree, index);

    return tree;
}

void WaveSynth::restoreFromValueTree (const juce::ValueTree& tree)
{
    ModulatorSynth::restoreFromValueTree (tree);

    for (auto index : { WaveForm1, WaveForm2, Mix })
        loadAttribute (tree, index);
}

void WaveSynth::updateDisplay (int oscillator)
{
    auto& display = displays[(size_t) oscillator];

    for (int i = 0; i < displaySize; ++i)
        display[(size_t) i] = getSample (getWaveform (oscillator), (double) i / displaySize, 0.0);

    triggerWaveformUpdate();
}

WaveformBroadcaster::WaveformTable WaveSynth::getWaveformTableValues (int displayIndex)
{
    return { displays[(size_t) std::clamp (displayIndex, 0, 1)], 1.0f };
}
} // namespace vexa
