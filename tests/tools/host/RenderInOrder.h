#pragma once

#include "assets/ImpulseRecipes.h"
#include "host/Render.h"
#include "support/SampleArchives.h"
#include "support/Signals.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace host
{
/** Bursts of noise with gaps, so that the reverb's decay, its pre-delay and its filters are all heard. */
inline Clip makeBursts (double sampleRate)
{
    const auto length = juce::roundToInt (sampleRate * 0.75);
    auto samples = vexa::test::makeNoise (2, length, 3, 0.3f);

    for (int start = 0; start < length; start += juce::roundToInt (sampleRate * 0.25))
        samples.clear (start + 300, std::min (length - start - 300, juce::roundToInt (sampleRate * 0.25) - 300));

    return { samples, sampleRate };
}

/** What the host program makes of the clip in the longest of the spaces, set up in the order given. Each render is a
    process of its own, as the first instance in a workstation is: nothing that one render loaded is there for the next. */
inline juce::AudioBuffer<float> renderInOrder (Format format, const Clip& clip, Options::Order order, bool realtime = false,
                                               const std::vector<Options::ImpulseChange>& changes = {})
{
    const vexa::test::TemporaryFolder folder;
    const auto input = vexa::test::encodeAudio (juce::WavAudioFormat(), clip.samples, clip.sampleRate, 32);
    EXPECT_TRUE ((folder / "in.wav").replaceWithData (input.getData(), input.getSize()));

    const char* const orders[] { "settled", "rate-late", "restore-late", "audio-thread" };
    const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("halvane-host");
    juce::StringArray command { "env", "DISPLAY=none", program.getFullPathName(), "render" };
    command.addArray ({ (folder / "in.wav").getFullPathName(), (folder / "out.wav").getFullPathName() });
    command.addArray ({ "--format", format == Format::vst3 ? "vst3" : "vst2", "--order", orders[(int) order] });
    command.addArray ({ "--block", "256", "--tail", "0.25", "--impulse", "Stadium Vox" });

    if (realtime)
        command.add ("--realtime");

    for (const auto& change : changes)
        command.addArray (
            { "--impulse-at", juce::String (change.seconds) + "=" + assets::impulseRecipes[(size_t) change.impulseIndex].name });

    juce::ChildProcess process;
    EXPECT_TRUE (process.start (command));
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (-1);
    EXPECT_EQ (process.getExitCode(), 0u) << output;
    return Clip::read (folder / "out.wav").samples;
}
} // namespace host
