#include "core/processors/modulators/EnvelopeModulator.h"
#include "core/processors/modulators/TimeVariantModulator.h"
#include "modules/modulators/LfoModulator.h"
#include "modules/modulators/ModulatorFixture.h"

#include <limits>

namespace vexa::test
{
namespace
{
struct ModulatorValues : ModulatorFixture
{
    /** A note through an envelope, start to release, or a stretch of a time-variant modulator. */
    std::vector<float> run (Modulator& modulator)
    {
        modulator.handleVexaEvent (noteOn (60));

        if (auto* envelope = dynamic_cast<EnvelopeModulator*> (&modulator))
        {
            envelope->setLastStartedVoice (0);
            envelope->startVoice (0);
            auto values = calculate (*envelope, 4 * blockSize);
            modulator.handleVexaEvent (noteOff (60));
            envelope->stopVoice (0);
            const auto release = calculate (*envelope, 4 * blockSize);
            values.insert (values.end(), release.begin(), release.end());
            return values;
        }

        return calculate (dynamic_cast<TimeVariantModulator&> (modulator), 8 * blockSize);
    }
};

TEST_F (ModulatorValues, StayNumbersWhatAttributesTheyAreSent)
{
    constexpr auto infinity = std::numeric_limits<float>::infinity();
    prepare();

    for (const auto* type : { "SimpleEnvelope", "AHDSR", "TableEnvelope", "MPEModulator", "LFO", "MidiController", "PitchWheel",
                              "MacroModulator" })
    {
        const auto numParameters = make<Modulator> (type).getNumParameters();

        for (int index = 0; index < numParameters; ++index)
        {
            // A fresh one for each attribute, which then takes the values one after another, as automation would send them.
            owned.clear();
            auto& modulator = make<Modulator> (type);

            for (const auto value : { -infinity, infinity, -1.0e9f, 1.0e9f })
            {
                SCOPED_TRACE (juce::String (type) + " " + modulator.getIdentifierForParameterIndex (index).toString() + " at "
                              + juce::String (value));
                modulator.setAttribute (index, value, juce::dontSendNotification);

                const auto values = run (modulator);
                EXPECT_TRUE (std::all_of (values.begin(), values.end(), [] (float sample) { return std::isfinite (sample); }));
            }
        }
    }
}
TEST_F (ModulatorValues, AnLfoTakesNoMoreStepsThanItsKnobOffers)
{
    // Each step is a slider: a billion of them would be four gigabytes.
    auto& lfo = make<LfoModulator> ("LFO");
    lfo.setAttribute (LfoModulator::NumSteps, 1.0e9f, juce::dontSendNotification);
    EXPECT_EQ (lfo.getAttribute (LfoModulator::NumSteps), (float) LfoModulator::maxNumSteps);
}
} // namespace
} // namespace vexa::test
