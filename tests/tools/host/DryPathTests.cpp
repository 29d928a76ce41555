#include "support/MessageLoop.h"
#include "support/Signals.h"
#include "support/TemporaryFolder.h"
#include "tools/host/BinaryUnderTest.h"

#include <gtest/gtest.h>

namespace host
{
namespace
{
/** The plug-in's state with the wet path silent, the dry path coloured by both of its filters, and the given space. */
juce::MemoryBlock makeDryState (Binary& plugin, int space)
{
    return plugin.getStateWith (
        { { "ComboBox1", (double) space }, { "WetOutKnob", 0.0 }, { "LPDryKnob", 0.5 }, { "HPDryKnob", 0.25 }, { "DryOutKnob", 0.75 } });
}

/** Restores the state, and waits until the plug-in says that it is in force. */
void restore (Binary& plugin, const juce::MemoryBlock& state)
{
    plugin.setState (state);
    ASSERT_TRUE (vexa::test::pumpUntil ([&] { return plugin.playsAs (state); }, 20000));
}

/** A steady tone in blocks, with a restore of another state after the first half second. */
juce::AudioBuffer<float> renderTone (Binary& plugin, int blockSize, const juce::MemoryBlock* restoredMidway)
{
    constexpr int length = 44100 * 2;
    juce::AudioBuffer<float> output (2, length);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < length; ++i)
            output.setSample (channel, i, 0.5f * (float) std::sin (2.0 * std::numbers::pi * 220.0 * i / 44100.0));

    for (int start = 0; start + blockSize <= length; start += blockSize)
    {
        if (restoredMidway != nullptr && start / blockSize == 22050 / blockSize)
            plugin.setState (*restoredMidway);

        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, blockSize);
        plugin.process (block);
        vexa::test::pumpPending();
    }

    return output;
}
} // namespace

TEST (DryPath, PlaysOnWithoutAStepWhileARestoreChangesTheSpace)
{
    const vexa::test::TemporaryHome home;

    for (const auto format : { Format::vst3, Format::vst2 })
        for (const auto blockSize : { 64, 512 })
        {
            SCOPED_TRACE ((format == Format::vst3 ? "vst3, block " : "vst2, block ") + juce::String (blockSize));

            const auto renderFrom = [&] (bool restoresMidway)
            {
                Binary plugin (format, blockSize);
                const auto first = makeDryState (plugin, 2), second = makeDryState (plugin, 9);
                restore (plugin, first);

                auto output = renderTone (plugin, blockSize, restoresMidway ? &second : nullptr);
                EXPECT_TRUE (
                    Binary::getControls (plugin.getState()).isEquivalentTo (Binary::getControls (restoresMidway ? second : first)));
                return output;
            };

            const auto steady = renderFrom (false), restored = renderFrom (true);

            const auto peak = steady.getMagnitude (0, steady.getNumSamples());
            ASSERT_GT (peak, 0.05f);
            auto largestStep = 0.0f;

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < steady.getNumSamples(); ++i)
                    largestStep = std::max (largestStep, std::abs (restored.getSample (channel, i) - steady.getSample (channel, i)));

            EXPECT_LT (juce::Decibels::gainToDecibels (largestStep / peak, -200.0f), -90.0f);
        }
}
TEST (DryPath, TurnedOffWithTheWetPathGivesSilenceAtEveryLevel)
{
    // An input whose peaks stay at -110 dB, which is quiet enough for anything that skips work on silence to take it
    // for silence, through both paths turned off, once their levels have glided there, for longer than the longest tail
    // and a while after.
    const vexa::test::TemporaryHome home;
    constexpr int blockSize = 512, length = 1200 * blockSize, glide = 4410;

    for (const auto format : { Format::vst3, Format::vst2 })
    {
        SCOPED_TRACE (format == Format::vst3 ? "vst3" : "vst2");
        Binary plugin (format, blockSize);
        restore (plugin, plugin.getStateWith ({ { "WetOutKnob", 0.0 }, { "DryOutKnob", 0.0 } }));

        auto output = vexa::test::makeNoise (2, length, 4, 3.16e-6f);

        for (int start = 0; start < length; start += blockSize)
        {
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, blockSize);
            plugin.process (block);
        }

        int lastHeard = length;

        while (lastHeard > 0 && output.getSample (0, lastHeard - 1) == 0.0f && output.getSample (1, lastHeard - 1) == 0.0f)
            --lastHeard;

        EXPECT_EQ (output.getMagnitude (glide, length - glide), 0.0f) << "heard until " << lastHeard / 44100.0 << " s";
    }
}
} // namespace host
