/*
 * Renders each voice as a sine of its phase, shaped by a saturation amount that the synth holds as
 * an atomic. The voices read the amount at the start of a block, while setInternalAttribute stores
 * it and redraws the display table with the same shaper, so the picture follows the sound. The
 * amount is saved along with the base class's state and restored after it.
 */
#include "modules/synths/SineSynth.h"

#include "modules/synths/PitchedVoice.h"

#include <numbers>

namespace vexa
{
namespace
{
struct SineVoice final : PitchedVoice
{
    using PitchedVoice::PitchedVoice;

    void calculateBlock (int startSample, int numSamples) override
    {
        // Read once, so a change of the amount is heard from the next block on.
        const auto amount = static_cast<SineSynth*> (getOwnerSynth())->getSaturation();

        renderMono (startSample, numSamples,
                    [amount] (double phase, double)
                    {
                        const auto sine = (float) std::sin (phase * 2.0 * std::numbers::pi);
                        // A peak of 1 stays 1 at any amount while lower samples rise: with an
                        // amount of 3, 0.5 becomes 4 * 0.5 / 2.5 = 0.8.
                        return amount > 0.0f ? SineSynth::saturate (sine, amount) : sine;
                    });
    }
};
} // namespace

SineSynth::SineSynth (MainController* controller, const juce::String& initialId, int numVoices)
    : ModulatorSynth (controller, initialId, numVoices)
{
    addParameterIds ({ "SaturationAmount" });

    for (int i = 0; i < numVoices; ++i)
        addVoice (new SineVoice (this));

    addSound (new ModulatorSynthSound);
    finaliseModChains();
    updateDisplay();
}

float SineSynth::getAttribute (int index) const
{
    return index == SaturationAmount ? saturation.load() : ModulatorSynth::getAttribute (index);
}

float SineSynth::getDefaultValue (int index) const { return index == SaturationAmount ? 0.0f : ModulatorSynth::getDefaultValue (index); }

void SineSynth::setInternalAttribute (int index, float value)
{
    if (index != SaturationAmount)
        return ModulatorSynth::setInternalAttribute (index, value);

    // An infinite amount would saturate every sample into not a number.
    if (std::isfinite (value))
        saturation = std::max (value, 0.0f);

    updateDisplay();
}

juce::ValueTree SineSynth::exportAsValueTree() const
{
    auto tree = ModulatorSynth::exportAsValueTree();
    saveAttribute (tree, SaturationAmount);
    return tree;
}

void SineSynth::restoreFromValueTree (const juce::ValueTree& tree)
{
    ModulatorSynth::restoreFromValueTree (tree);
    loadAttribute (tree, SaturationAmount);
}

void SineSynth::updateDisplay()
{
    const auto amount = saturation.load();

    // 128 points at 1/64 of pi each make one full cycle.
    for (int i = 0; i < displaySize; ++i)
        display[(size_t) i] = saturate (std::sin ((float) i / 64.0f * std::numbers::pi_v<float>), amount);

    triggerWaveformUpdate();
}

WaveformBroadcaster::WaveformTable SineSynth::getWaveformTableValues (int) { return { display, 1.0f }; }
} // namespace vexa
