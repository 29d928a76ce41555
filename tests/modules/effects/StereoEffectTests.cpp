/*
 * Renders one voice of constant ones through the stereo effect for each case, so that the last
 * sample of each channel is the gain which the pan gave it.
 */
#include "core/processors/modulators/ModulatorChain.h"
#include "core/support/TestModules.h"
#include "modules/effects/EffectFixture.h"
#include "modules/effects/StereoEffect.h"

namespace vexa::test
{
namespace
{
using StereoEffectTests = EffectFixture;

TEST_F (StereoEffectTests, PansEachVoiceByItsModulation)
{
    controller.getModuleRegistry().add<SteadyModulator> ("LFO");
    constexpr auto sqrt2 = std::numbers::sqrt2_v<float>;

    struct PanCase
    {
        float pan, modulation, left, right;
        bool modulated = true;
    };

    // The pan is the attribute times the modulation, which reaches from -1 for a modulator at 0 to +1 for one at 1. Without a
    // modulator the voice keeps its image.
    const auto panned = [] (float pan, bool left)
    {
        // Maps -100 to 100 onto angles from 0 to pi / 2. In the centre both gains are sqrt2 * cos
        // (pi / 4) = 1, and at either end one side reaches sqrt2 while the other falls to 0.
        const auto angle = (pan / 100.0f + 1.0f) * juce::MathConstants<float>::pi / 4.0f;
        return sqrt2 * (left ? std::cos (angle) : std::sin (angle));
    };

    // In the second case 0.75 becomes 2 * 0.75 - 1 = 0.5, which makes the pan -50, the angle pi /
    // 8 and the gains about 1.307 and 0.541. The last case has a full pan but no modulator, hence
    // unity on both sides.
    const PanCase cases[] {
        { 100.0f, 1.0f, 0.0f, sqrt2 },
        { -100.0f, 0.75f, panned (-50.0f, true), panned (-50.0f, false) },
        { 40.0f, 0.0f, panned (-40.0f, true), panned (-40.0f, false) },
        { 100.0f, 1.0f, 1.0f, 1.0f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pan) + " at " + juce::String (c.modulation));
        auto stereo = create<StereoEffect> ("StereoFX", 4);
        stereo->setAttribute (StereoEffect::Pan, c.pan, juce::dontSendNotification);

        if (c.modulated)
        {
            auto& chain = dynamic_cast<ModulatorChain&> (*stereo->getChildProcessor (0));
            addModule<SteadyModulator> (chain, "LFO", "Pan").value = c.modulation;
            // Comes after the modulator is added, so that the chain is prepared with it.
            stereo->prepareToPlay (sampleRate, blockSize);
        }

        stereo->startVoice (2, VexaEvent (VexaEvent::Type::NoteOn, 60, 100));
        auto buffer = makeConstant (2, 64, 1.0f);
        stereo->preRenderCallback (0, 64);
        stereo->renderVoice (2, buffer, 0, 64);

        EXPECT_NEAR (buffer.getSample (0, 63), c.left, 1.0e-5f);
        EXPECT_NEAR (buffer.getSample (1, 63), c.right, 1.0e-5f);
    }
}
} // namespace
} // namespace vexa::test
