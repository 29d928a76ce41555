#include "core/processors/modulators/EnvelopeModulator.h"
#include "core/processors/modulators/TimeVariantModulator.h"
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
        prepare();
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

    for (const auto* type : { "SimpleEnvelope", "AHDSR", "TableEnvelope", "MPEModulator", "LFO", "MidiController", "PitchWheel",
                              "MacroModulator" })
    {
        for (int index = 0; index < make<Modulator> (type).getNumParameters(); ++index)
        {
            for (const auto value : { -infinity, infinity, -1.0e9f, 1.0e9f })
            {
                auto& modulator = make<Modulator> (type);
                SCOPED_TRACE (juce::String (type) + " " + modulator.getIdentifierForParameterIndex (index).toString() + " at "
                              + juce::String (value));
                modulator.setAttribute (index, value, juce::dontSendNotification);

                const auto values = run (modulator);
                EXPECT_TRUE (std::all_of (values.begin(), values.end(), [] (float sample) { return std::isfinite (sample); }));
            }
        }
    }
}
} // namespace
} // namespace vexa::test
