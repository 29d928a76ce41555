#include "assets/ImpulseSynthesis.h"
#include "base/files/Decoding.h"
#include "host/Render.h"
#include "project/ReverbModel.h"
#include "support/MessageLoop.h"
#include "support/SampleArchives.h"
#include "support/Signals.h"
#include "support/TemporaryFolder.h"
#include "support/TimeLimits.h"
#include "tools/host/ProgramUnderTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace host
{
namespace
{
// GoogleTest builds a new fixture for each test, so the folder starts empty and names such as
// in.wav can be used again from test to test. Several tests count the folder's entries, and depend
// on nothing else being put there.
class CommandLine : public testing::Test
{
protected:
    // What a finished run left: its exit code, and standard output and standard error as one text,
    // since ChildProcess captures both by default. A test that compares the whole text therefore
    // also shows that no warning was printed on either.
    struct Outcome
    {
        int exitCode;
        juce::String output;
    };

    /** Runs the host, without a display unless one is named, and with DISPLAY unset for an empty name. "@name" stands
        for a file in the test's folder. */
    Outcome run (const juce::String& line, const juce::String& display = "none")
    {
        // The host is looked for beside the test's own executable, so the two have to be built
        // into the same folder.
        const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("halvane-host");
        juce::StringArray command { "env" };
        // env changes the variable for the child alone and leaves the test's environment as it is.
        // An empty name removes DISPLAY altogether, which differs from setting it to nothing; the
        // default sets it to "none", which names no display.
        command.addArray (display.isEmpty() ? juce::StringArray { "-u", "DISPLAY" } : juce::StringArray { "DISPLAY=" + display });
        command.add (program.getFullPathName());

        // Quoted parts stay one word but keep their quotes, so unquoted() takes them off
        // afterwards. A leading "@" is replaced by the folder's path: "@in/cut.wav" reaches into a
        // subfolder, and "@" alone gives the folder itself, which the tests of mistakes use. A
        // word that begins with a quote is not expanded.
        for (const auto& word : juce::StringArray::fromTokens (line, true))
            command.add (word.startsWith ("@") ? (folder / word.substring (1)).getFullPathName() : word.unquoted());

        // JUCE passes no empty argument on, and a shell does.
        if (command.contains (""))
        {
            // The words are handed to the shell as positional parameters, so that it doesn't split
            // or expand them, and only the empty ones are written into the script as ''. For
            // "render @out.wav" with an empty name the script is: exec "$1" "$2" "$3" "$4" "$5"
            // ''. With exec the exit code is the host's own.
            juce::String script = "exec";
            // The third entry holds the place of the script, which is known only after the loop.
            // The second "sh" becomes $0, so the words that follow it count from $1.
            juce::StringArray shell { "sh", "-c", {}, "sh" };

            for (const auto& word : command)
            {
                // The array starts with four entries, so the first word gets 4 - 3 = 1, "$1". An
                // empty word adds no entry, and the number stays in step with the parameters
                // really passed.
                script << (word.isEmpty() ? " ''" : " \"$" + juce::String (shell.size() - 3) + "\"");

                if (word.isNotEmpty())
                    shell.add (word);
            }

            shell.set (2, script);
            command = shell;
        }

        juce::ChildProcess process;
        EXPECT_TRUE (process.start (command));
        // The output is read to its end before the wait. The other way round, a host that prints
        // more than the pipe holds would block on writing while the test blocks on waiting.
        const auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (-1);
        return { (int) process.getExitCode(), output };
    }

    /** What a render says once it has written the file of the test's folder that it was given as "@name". */
    juce::String renderedLine (const juce::String& name) const { return "Rendered " + (folder / name).getFullPathName() + "\n"; }

    // Holds the files of one test; run and renderedLine both resolve names against it.
    vexa::test::TemporaryFolder folder;
};
} // namespace

// Renders one input through both formats and asks for files that are the same byte for byte. The
// block size of 100 is no power of two, so the plug-in can't count on such sizes.
TEST_F (CommandLine, RendersThroughBothBinariesAlike)
{
    ASSERT_EQ (run ("demo @in.wav --tail 0").exitCode, 0);

    for (const juce::String format : { "vst3", "vst2" })
    {
        const auto outcome = run ("render @in.wav @" + format + ".wav --block 100 --tail 0.5 --format " + format);
        EXPECT_EQ (outcome.exitCode, 0);
        EXPECT_EQ (outcome.output, renderedLine (format + ".wav"));

        const auto info = run ("info --format " + format).output;
        EXPECT_TRUE (info.startsWith ("ZT Halvane v1 1.0.0 by Brannox") && info.contains ("2 in, 2 out\nLatency: 0 samples\n")) << info;
        // The wildcard also fixes the order: each control has to appear with its value before the
        // next one is looked for.
        EXPECT_TRUE (info.matchesWildcard ("*WetIn*0.31*LPWet*0.73*HPWet*0.11*WetOut*0.59*LPDry*1.00*HPDry*0.00*DryOut*1.00*", false))
            << info;
    }

    const auto rendered = Clip::read (folder / "vst3.wav");
    // The tail of 0.5 s adds 22050 frames at 44.1 kHz to the length of the input.
    EXPECT_EQ (rendered.samples.getNumSamples(), Clip::makeDemo().samples.getNumSamples() + 22050);
    // Two silent files would be identical too, so the first second must hold something that can be
    // heard.
    EXPECT_GT (rendered.samples.getMagnitude (0, 44100), 0.1f);
    EXPECT_TRUE ((folder / "vst3.wav").hasIdenticalContentTo (folder / "vst2.wav"));
}

// The line that reports a render has to repeat the name as the user gave it, not the absolute path
// that the host may work with. The first call passes an absolute name, the second a relative one.
TEST_F (CommandLine, ARenderSaysWhatItWroteByTheNameItWasGiven)
{
    EXPECT_EQ (run ("demo @in.wav --tail 0").output, renderedLine ("in.wav"));

    // A name relative to the folder that the host runs in, as the user typed it.
    const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("halvane-host");
    juce::ChildProcess host;
    // The host is $0 and the folder $1, so neither path needs quoting inside the script. The cd
    // makes "in.wav" resolve in the test's folder, and the single quotes keep "my mix.wav" one
    // argument.
    ASSERT_TRUE (host.start (juce::StringArray { "sh", "-c", "cd \"$1\" && exec \"$0\" render in.wav 'my mix.wav' --tail 0.1",
                                                 program.getFullPathName(), folder.get().getFullPathName() }));
    EXPECT_EQ (host.readAllProcessOutput(), "Rendered my mix.wav\n");
    host.waitForProcessToFinish (-1);
    EXPECT_EQ (host.getExitCode(), 0u);
    EXPECT_GT ((folder / "my mix.wav").getSize(), 1000);

    // Nothing is said of a render that failed.
    EXPECT_EQ (run ("render @missing.wav @out.wav").output, "halvane-host: no such file: " + (folder / "missing.wav").getFullPathName() + "\n");
}

// Checks the header field by field, then lets sox, a reader that shares no code with the host,
// judge the same file.
TEST_F (CommandLine, ARenderIsAFloatWavThatAReaderOpensWithoutAWarning)
{
    ASSERT_EQ (run ("demo @out.wav --tail 0.25").exitCode, 0);
    // A tail of 0.25 s is 11025 frames at 44.1 kHz.
    const auto length = Clip::makeDemo().samples.getNumSamples() + 11025;

    juce::MemoryBlock bytes;
    ASSERT_TRUE ((folder / "out.wav").loadFileAsData (bytes));
    const auto* data = static_cast<const char*> (bytes.getData());
    // The header takes 58 bytes: 12 for RIFF and WAVE, 8 + 18 for the format chunk, 8 + 4 for the
    // fact chunk and 8 in front of the data. Each frame is two floats, 8 bytes. The offsets below
    // follow from this: "fact" starts at 12 + 26 = 38 and "data" at 50.
    ASSERT_EQ (bytes.getSize(), 58u + (size_t) length * 8);

    // The format chunk of 18 bytes that floating point asks for, with no extension, and the length in the fact chunk.
    EXPECT_EQ (juce::String (data + 12, 4), "fmt ");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (data + 16), 18u);
    // Format tag 3 is floating point in a WAV file; the field at 36 is the size of the extension,
    // which has to be there even when it is 0.
    EXPECT_EQ (juce::ByteOrder::littleEndianShort (data + 20), 3u);
    EXPECT_EQ (juce::ByteOrder::littleEndianShort (data + 36), 0u);
    EXPECT_EQ (juce::String (data + 38, 4), "fact");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (data + 46), (juce::uint32) length);
    EXPECT_EQ (juce::String (data + 50, 4), "data");

    juce::ChildProcess sox;
    // Only standard error is captured here, so the number that sox prints on standard output
    // doesn't count and any text at all is a warning.
    ASSERT_TRUE (sox.start (juce::StringArray { "sox", "--i", "-s", (folder / "out.wav").getFullPathName() }, juce::ChildProcess::wantStdErr));
    EXPECT_EQ (sox.readAllProcessOutput(), "");
    sox.waitForProcessToFinish (-1);
    EXPECT_EQ (sox.getExitCode(), 0u);

    juce::ChildProcess count;
    ASSERT_TRUE (count.start (juce::StringArray { "sox", "--i", "-s", (folder / "out.wav").getFullPathName() }));
    EXPECT_EQ (count.readAllProcessOutput().trim(), juce::String (length));
}

// Renders each case twice with the same options, once with the old space throughout and once with
// a change, and compares the two sample by sample. Before the change they must be equal to the
// bit; after it they must differ.
TEST_F (CommandLine, RendersAChangeOfSpaceAtItsTimeAtAnyBlockSizeThroughBothBinaries)
{
    ASSERT_EQ (run ("demo @in.wav --tail 0").exitCode, 0);
    const auto rate = Clip::read (folder / "in.wav").sampleRate;
    const auto length = Clip::read (folder / "in.wav").samples.getNumSamples();

    // What is played passes to the new space from the sample asked for, up to which the output is the old space's
    // alone; so does the last sample of a render, where a change comes in 20 ms before the end.
    struct Case
    {
        const char* format;
        int block;
        double seconds;
    };

    // At 44.1 kHz, 1.5 s is frame 66150, which is a multiple of none of the block sizes used with
    // it: with 8192 it lies 614 frames into the ninth block. A change that was only made at the
    // borders of such blocks would come early or late, and be caught. The last case takes its time
    // from the input's length, 882 frames before the end.
    const Case cases[] { { "vst3", 32, 1.5 },   { "vst3", 100, 1.5 },  { "vst3", 512, 1.5 },
                         { "vst3", 8192, 1.5 }, { "vst2", 8192, 1.5 }, { "vst2", 441, (length - 882) / rate } };

    for (const auto& [format, block, seconds] : cases)
    {
        SCOPED_TRACE (juce::String (format) + ", blocks of " + juce::String (block) + ", at " + juce::String (seconds));
        // Both renders share these options, so the change of space is the one thing that can set
        // them apart.
        const auto common = "--tail 0 --impulse \"Forest Flow\" --format " + juce::String (format) + " --block " + juce::String (block);
        ASSERT_EQ (run ("render @in.wav @steady.wav " + common).exitCode, 0);

        const auto outcome = run ("render @in.wav @changed.wav --impulse-at \"" + juce::String (seconds, 6) + "=Stadium Vox\" " + common);
        EXPECT_EQ (outcome.exitCode, 0);
        EXPECT_EQ (outcome.output, renderedLine ("changed.wav"));

        const auto steady = Clip::read (folder / "steady.wav").samples, changed = Clip::read (folder / "changed.wav").samples;
        ASSERT_EQ (changed.getNumSamples(), steady.getNumSamples());

        // The largest difference over both channels from start up to, but not including, end. An
        // empty range gives 0.
        const auto getLargestDifference = [&] (int start, int end)
        {
            auto largest = 0.0f;

            for (int channel = 0; channel < 2; ++channel)
                for (int i = start; i < end; ++i)
                    largest = std::max (largest, std::abs (changed.getSample (channel, i) - steady.getSample (channel, i)));

            return largest;
        };

        // The time is read back from the same six decimals that the host was given. Computed from
        // the unrounded value, the frame could differ by one from the host's in the case whose
        // time is a quotient.
        const auto heardAt = (int) std::llround (std::stod (juce::String (seconds, 6).toStdString()) * rate);
        // The new space is heard once the gaps before the two spaces' first sounds have passed.
        EXPECT_EQ (getLargestDifference (0, heardAt), 0.0f);
        // With at least 4410 frames, 0.1 s, left after the change, the difference must be plain to
        // hear. In the last case only 882 are left, so any difference above 0 is enough.
        EXPECT_GT (getLargestDifference (heardAt, length), heardAt + 4410 <= length ? 1.0e-3f : 0.0f);
    }
}

TEST_F (CommandLine, AChangeOfSpaceIsKeptInASilenceAndRefusedOnlyWhereItComesBeforeTheFirstSoundCanBeKept)
{
    using namespace vexa::test;

    // Noise, a silence, and noise again. A time anywhere is kept, in a silence long enough for the plug-in to rest too,
    // with the sound that ends it just before the time: up to it the output is the old space's alone, and from it on
    // what is played goes to the new one. Only a time sooner than 0.1 s, which is restored before the first block and
    // brings the new space in from the start, is refused where the input sounds before it.
    struct Case
    {
        const char* format;
        int block;
        // In seconds: the length of the first noise, then that of the silence, and the time of the
        // change from the start of the file. Another half second of noise follows the silence in
        // each case.
        double soundFor, silentFor, changeAt;
        const char* complaint; // or nullptr where the change is kept
    };

    // In the second case the silence ends at 0.3 + 12.35 = 12.65 s, 0.05 s before the change. In
    // the fourth the sound returns at the very time of the change. The sixth and seventh both
    // change at 0.05 s: the sixth is silent until 0.3 s and is kept, while the seventh sounds from
    // 0.02 s and is refused.
    const Case cases[] {
        { "vst3", 32, 0.0, 1.45, 1.5, nullptr },
        { "vst2", 8192, 0.3, 12.35, 12.7, nullptr },
        { "vst3", 100, 0.3, 12.3, 12.65, nullptr },
        { "vst2", 441, 0.0, 1.5, 1.5, nullptr },
        { "vst3", 64, 1.3, 0.15, 1.5, nullptr },
        { "vst2", 100, 0.0, 0.3, 0.05, nullptr },
        { "vst3", 512, 0.0, 0.02, 0.05, "--impulse-at 0.05 comes less than 0.1 s into the render, after the input sounds" },
        { "vst2", 64, 0.2, 0.0, 0.05, "give it with --impulse, or a time of 0.1 s or more" },
    };

    for (const auto& [format, block, soundFor, silentFor, changeAt, complaint] : cases)
    {
        SCOPED_TRACE (juce::String (format) + ", blocks of " + juce::String (block) + ", at " + juce::String (changeAt));
        // The end is rounded from the sum of both lengths rather than from two rounded parts, so
        // no rounding error adds up. With no first noise the silence starts at frame 0.
        const auto silenceStarts = juce::roundToInt (soundFor * 44100.0), silenceEnds = juce::roundToInt ((soundFor + silentFor) * 44100.0);
        // Noise is made for the whole length and the silence is then cut out of it, which leaves
        // 22050 frames of sound after the silence.
        auto input = makeNoise (2, silenceEnds + 22050, 2, 0.5f);
        input.clear (silenceStarts, silenceEnds - silenceStarts);
        const auto file = encodeAudio (juce::WavAudioFormat(), input, 44100.0, 32);
        ASSERT_TRUE ((folder / "in.wav").replaceWithData (file.getData(), file.getSize()));
        (folder / "changed.wav").deleteFile();

        const auto common = " --tail 0.5 --format " + juce::String (format) + " --block " + juce::String (block);
        const auto outcome = run ("render @in.wav @changed.wav --impulse \"Forest Flow\" --impulse-at \"" + juce::String (changeAt)
                                  + "=Stadium Vox\"" + common);

        if (complaint != nullptr)
        {
            EXPECT_EQ (outcome.exitCode, 1);
            EXPECT_TRUE (outcome.output.contains (complaint) && ! outcome.output.trim().contains ("\n")) << outcome.output;
            EXPECT_FALSE ((folder / "changed.wav").exists());
            // A refused render left no file, so there is nothing to compare.
            continue;
        }

        ASSERT_EQ (outcome.exitCode, 0) << outcome.output;
        // The same render without the change gives the old space alone, the measure for both
        // checks below.
        ASSERT_EQ (run ("render @in.wav @old.wav --impulse \"Forest Flow\"" + common).exitCode, 0);
        const auto changed = Clip::read (folder / "changed.wav").samples, old = Clip::read (folder / "old.wav").samples;
        ASSERT_EQ (changed.getNumSamples(), old.getNumSamples());

        const auto getLargestDifferenceIn = [&] (int start, int end)
        {
            auto largest = 0.0f;

            for (int channel = 0; channel < 2; ++channel)
                for (int i = start; i < end; ++i)
                    largest = std::max (largest, std::abs (changed.getSample (channel, i) - old.getSample (channel, i)));

            return largest;
        };

        // To a rounding where the plug-in rests before the time, as the block that the tool ends at the restore moves
        // where the resting convolvers start again with the sound.
        const auto changeFrame = (int) std::llround (changeAt * 44100.0);
        // The limit is relative, a millionth of the reference's peak, so it allows for rounding
        // and for nothing that could be heard.
        EXPECT_LE (getLargestDifferenceIn (0, changeFrame), 1.0e-6f * old.getMagnitude (0, old.getNumSamples()));
        EXPECT_GT (getLargestDifferenceIn (changeFrame, old.getNumSamples()), 1.0e-3f);
    }
}

// Renders noise through every space and compares it with a model computed in the test, so a fault
// that both binaries share would show as well.
TEST_F (CommandLine, EachResponseSoundsLikeTheModel)
{
    using namespace vexa::test;

    // Long enough to get past the longest predelay.
    const auto input = makeNoise (2, 8000, 1, 0.5f);
    const auto file = encodeAudio (juce::WavAudioFormat(), input, 44100.0, 32);
    ASSERT_TRUE ((folder / "in.wav").replaceWithData (file.getData(), file.getSize()));

    // The model is given the stored settings with its first value at 1, to match the --set WetIn=1
    // of the render.
    auto values = storedValues;
    values[0] = 1.0f;

    for (int turn = 0; const auto& recipe : assets::impulseRecipes)
    {
        // The formats take turns, and the block sizes run 1, 100, 199, 298 and so on, so the
        // spaces between them cover a block of a single sample as well as odd sizes.
        const auto options = juce::String (turn % 2 == 0 ? "--format vst3" : "--format vst2") + " --block " + juce::String (1 + 99 * turn);
        SCOPED_TRACE (recipe.name + (" " + options));
        ++turn;

        ASSERT_EQ (run ("render @in.wav @out.wav --tail 0 --set WetIn=1 --impulse " + juce::String (recipe.name).quoted() + " " + options)
                       .exitCode,
                   0);

        auto impulse = assets::synthesiseImpulse (recipe);
        // The response is brought to the input's length. With no tail the output ends after 8000
        // frames, and a later sample of the response could only sound after that.
        impulse.setSize (2, input.getNumSamples(), true);
        EXPECT_LT (getLargestDifference (Clip::read (folder / "out.wav").samples, model (input, impulse, values)), 1.0e-4f);
    }
}

// Renders the same noise once as it is and once with its first 2000 frames spoilt. The output must
// hold only finite samples, and its end must be about as loud as that of the unspoilt render: one
// bad value kept in a filter or a reverb would silence or spoil everything after it.
TEST_F (CommandLine, InputThatIsNoNumberComesOutFiniteAndRecoversAtEveryRate)
{
    using namespace vexa::test;

    // Measured are the last 4000 frames, from 16000 on. The last spoilt one is 1999, which leaves
    // 14000 frames to recover in.
    constexpr int length = 20000, poisoned = 2000, measured = 4000;
    const auto clean = makeNoise (2, length, 5, 0.5f);
    auto broken = clean;
    const float poisons[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min() };

    // The channel alternates with each sample and the value goes round in four, so the left
    // channel gets NaN and minus infinity, and the right one infinity and the smallest denormal.
    for (int sample = 0; sample < poisoned; ++sample)
        broken.setSample (sample % 2, sample, poisons[sample % 4]);

    const std::tuple<double, const char*, int> runs[] {
        { 44100.0, "vst3", 512 }, { 48000.0, "vst2", 1 }, { 96000.0, "vst3", 4096 }, { 22050.0, "vst2", 333 }, { 44100.0, "vst3", 64 }
    };

    for (const auto& [rate, format, block] : runs)
    {
        SCOPED_TRACE (juce::String (rate) + " " + format + " " + juce::String (block));
        // Writes the input at the given rate, renders it and returns the level of its end, or NaN
        // if any sample of the output isn't finite.
        const auto level = [&, rate = rate, format = format, block = block] (const juce::AudioBuffer<float>& input)
        {
            const auto file = encodeAudio (juce::WavAudioFormat(), input, rate, 32);
            EXPECT_TRUE ((folder / "in.wav").replaceWithData (file.getData(), file.getSize()));
            // Checks that the file still holds what the test means to feed in. An encoder that
            // replaced NaN by a number would make the spoilt input harmless, and the test would
            // pass without testing anything.
            EXPECT_EQ (std::isnan (Clip::read (folder / "in.wav").samples.getSample (0, 0)), std::isnan (input.getSample (0, 0)));
            EXPECT_EQ (run (juce::String ("render @in.wav @out.wav --tail 0 --set DryOut=0 --format ") + format + " --block "
                            + juce::String (block))
                           .exitCode,
                       0);

            const auto output = Clip::read (folder / "out.wav").samples;
            EXPECT_EQ (output.getNumSamples(), length);

            for (int channel = 0; channel < 2; ++channel)
                for (const auto sample : samplesOf (output, channel))
                    if (! std::isfinite (sample))
                        return std::numeric_limits<float>::quiet_NaN();

            // With DryOut at 0 this is the wet signal alone, taken from the left channel.
            return output.getRMSLevel (0, length - measured, measured);
        };

        const auto expected = level (clean), heard = level (broken);
        EXPECT_GT (expected, 0.01f);
        // Every comparison with NaN is false, so an output that wasn't finite fails here too.
        // Otherwise the level may be between half and twice that of the unspoilt render.
        EXPECT_TRUE (heard > expected * 0.5f && heard < expected * 2.0f) << heard << " for " << expected;
    }
}

// A response used at another rate without being converted, or converted without its gain, would
// change the level of the reverb. A steady tone of 1 kHz is measured at several rates and compared
// with its level at 44.1 kHz.
TEST_F (CommandLine, TheWetSignalIsAsLoudAtEveryRate)
{
    using namespace vexa::test;

    const auto getWetLevel = [&] (double rate, const char* format)
    {
        // Long enough for the reverb of a steady tone to have built up.
        const auto settled = juce::roundToInt (rate * 2.5), measured = juce::roundToInt (rate * 0.5);
        auto tone = makeSine (2, settled + measured, 1000.0, rate);
        tone.applyGain (0.5f);

        const auto file = encodeAudio (juce::WavAudioFormat(), tone, rate, 32);
        EXPECT_TRUE ((folder / "in.wav").replaceWithData (file.getData(), file.getSize()));
        EXPECT_EQ (
            run (juce::String ("render @in.wav @out.wav --tail 0 --set WetIn=1 --set WetOut=1 --set DryOut=0 --format ") + format).exitCode,
            0);

        const auto output = Clip::read (folder / "out.wav");
        EXPECT_EQ (output.sampleRate, rate);
        return juce::Decibels::gainToDecibels (output.samples.getRMSLevel (0, settled, measured));
    };

    for (const auto* format : { "vst3", "vst2" })
    {
        const auto atFileRate = getWetLevel (44100.0, format);
        // gainToDecibels gives the same floor for all silence, so silent renders would agree with
        // each other perfectly. This makes sure that there is a signal to compare.
        EXPECT_GT (atFileRate, -30.0f);

        for (const auto rate : { 22050.0, 96000.0, 192000.0 })
            EXPECT_NEAR (getWetLevel (rate, format), atFileRate, 0.5f) << format << " at " << rate;
    }
}

/** A stereo 16-bit WAV file in the extensible format, whose header of 68 bytes gives one length and is followed by
    another. */
juce::MemoryBlock makeExtensibleWav (int numFramesDeclared, int numFramesPresent)
{
    // JUCE's output streams write integers with the low byte first, as WAV wants them, so the
    // fields can be written one after the other on any machine.
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, so the header of 68 counts as 60. A frame is
    // two samples of 16 bits, 4 bytes.
    out.writeInt (60 + numFramesDeclared * 4);
    out.write ("WAVEfmt ", 8);
    // The extensible format chunk has 40 bytes: the 16 of a plain one, 2 for the size of the
    // extension, and the 22 of the extension itself.
    out.writeInt (40);
    out.writeShort ((short) 0xfffe);
    out.writeShort (2);
    out.writeInt (48000);
    out.writeInt (48000 * 4);
    out.writeShort (4);
    out.writeShort (16);
    out.writeShort (22);
    out.writeShort (16);
    out.writeInt (3);
    const juce::uint8 pcm[] { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
    out.write (pcm, sizeof (pcm));
    out.write ("data", 4);
    out.writeInt (numFramesDeclared * 4);
    jassert (out.getDataSize() == 68);

    // Only the frames really present are written, while both sizes above count the declared ones.
    // With 48000 declared and 2 present, the file ends 47998 frames early.
    for (int i = 0; i < numFramesPresent * 2; ++i)
        out.writeShort (8000);

    return out.getMemoryBlock();
}

/** A WAV file of 64-bit floating-point samples, which JUCE does not read. */
juce::MemoryBlock makeDoubleWav (int numFrames)
{
    juce::MemoryOutputStream out;
    // Two channels of 8 bytes each: 4410 frames make 70560 bytes.
    const auto dataSize = numFrames * 2 * 8;
    out.write ("RIFF", 4);
    // A plain header of 44 bytes, less the 8 that the RIFF size doesn't count.
    out.writeInt (36 + dataSize);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (3);
    out.writeShort (2);
    out.writeInt (44100);
    out.writeInt (44100 * 16);
    out.writeShort (16);
    out.writeShort (64);
    out.write ("data", 4);
    out.writeInt (dataSize);

    for (int i = 0; i < numFrames * 2; ++i)
        out.writeDouble (0.25);

    return out.getMemoryBlock();
}

// First come the inputs that must be refused with one line and no output file, then those cut
// short, which are rendered as far as they go with a warning.
TEST_F (CommandLine, AnInputThatThePlugInCannotTakeIsRefusedAndOneThatIsCutShortIsReported)
{
    using namespace vexa::test;

    const auto inputs = folder / "in";
    // A failed ASSERT in here returns from the lambda only; the test goes on, and then fails at
    // the render of the file that wasn't written.
    const auto write = [&] (const juce::String& name, const juce::MemoryBlock& bytes)
    { ASSERT_TRUE (inputs.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize())); };

    // createDirectory makes the parent folder "in" as well, so this has to come before the first
    // file is written into it.
    ASSERT_TRUE (inputs.getChildFile ("folder.wav").createDirectory());
    auto surround = makeConstant (6, 4410, 0.0f);
    surround.applyGain (2, 0, 4410, 0.5f);
    write ("surround.wav", encodeAudio (juce::WavAudioFormat(), surround, 44100.0, 16));
    // The two rates lie outside the accepted range, one far below 8 kHz and the other at twice 768
    // kHz.
    write ("slow.wav", encodeAudio (juce::WavAudioFormat(), makeNoise (2, 100, 1, 0.5f), 1.0, 16));
    write ("fast.wav", encodeAudio (juce::WavAudioFormat(), makeNoise (2, 100, 1, 0.5f), 1536000.0, 16));
    write ("double.wav", makeDoubleWav (4410));
    write ("empty.wav", encodeAudio (juce::WavAudioFormat(), juce::AudioBuffer<float> (2, 0), 44100.0, 32));
    write ("header.wav", makeExtensibleWav (48000, 0));

    const std::pair<const char*, const char*> refusals[] {
        { "folder.wav", "folder.wav is a folder" },
        { "surround.wav", "surround.wav has 6 channels; the plug-in takes one or two" },
        { "slow.wav", "slow.wav is at 1 Hz; the plug-in takes 8 to 768 kHz" },
        { "fast.wav", "fast.wav is at 1536000 Hz; the plug-in takes 8 to 768 kHz" },
        { "double.wav", "double.wav holds 64-bit floating-point samples, which can't be read" },
        { "empty.wav", "empty.wav holds no audio" },
        { "header.wav", "header.wav holds no audio: it ends with its header, which gives 1.000 s (48000 samples)" },
    };

    for (const auto& [name, complaint] : refusals)
    {
        SCOPED_TRACE (name);
        const auto outcome = run (juce::String ("render @in/") + name + " @out.wav");
        EXPECT_EQ (outcome.exitCode, 1);
        EXPECT_TRUE (outcome.output.contains (complaint) && ! outcome.output.trim().contains ("\n")) << outcome.output;
        EXPECT_FALSE ((folder / "out.wav").exists());
    }

    // A quarter of the samples that the header counts are missing.
    auto cut = encodeAudio (juce::WavAudioFormat(), makeNoise (2, 8000, 1, 0.5f), 44100.0, 16);
    // Two channels of 16 bits make 4 bytes a frame, so 2000 frames go from the end while the
    // header still counts 8000. What is left is 6000 frames, and 2000 / 44100 is the 0.045 s of
    // the warning.
    cut.setSize (cut.getSize() - 2000 * 4);
    write ("cut.wav", cut);

    // The control and the format are given in another case than elsewhere, and must be accepted
    // all the same.
    const auto outcome = run ("render @in/cut.wav @out.wav --tail 0 --set wetin=1 --format VST2");
    EXPECT_EQ (outcome.exitCode, 0);
    EXPECT_TRUE (outcome.output.contains ("cut.wav ends 0.045 s (2000 samples) before the length its header gives")) << outcome.output;
    EXPECT_EQ (Clip::read (folder / "out.wav").samples.getNumSamples(), 6000);

    // All but two samples of a second missing: less than a second is.
    write ("nearly.wav", makeExtensibleWav (48000, 2));
    // 47998 of 48000 frames are 0.99996 s. Rounded to three decimals that would read 1.000 s, as
    // if the whole second were missing, so the message has to cut the number off at 0.999.
    const auto nearly = run ("render @in/nearly.wav @out.wav --tail 0");
    EXPECT_EQ (nearly.exitCode, 0);
    EXPECT_EQ (nearly.output, "halvane-host: " + inputs.getChildFile ("nearly.wav").getFullPathName()
                                  + " ends 0.999 s (47998 samples) before the length its header gives; only what is there is rendered\n"
                                  + renderedLine ("out.wav"));
    EXPECT_EQ (Clip::read (folder / "out.wav").samples.getNumSamples(), 2);
}

/** A WAV file of a second of tone whose header gives other sizes: its RIFF size is at 4, and its data size after the
    name of its data chunk. A size of -1 is left as it was. */
juce::MemoryBlock makeWavWithSizes (juce::int64 riffSize, juce::int64 dataSize)
{
    using namespace vexa::test;
    // One second of two channels of 16 bits, 176400 bytes of audio, encoded with right sizes that
    // are then written over.
    auto bytes = encodeAudio (juce::WavAudioFormat(), makeSine (2, 44100, 441.0, 44100.0), 44100.0, 16);
    // Sizes are taken as 64 bits so that 0xffffffff, the largest that the field can hold, stays
    // apart from the -1 that means no change.
    const auto setSize = [&] (size_t at, juce::int64 size)
    {
        const auto value = juce::ByteOrder::swapIfBigEndian ((juce::uint32) size);

        if (size >= 0)
            bytes.copyFrom (&value, (int) at, sizeof (value));
    };

    setSize (4, riffSize);
    // The place of the data chunk is searched for, as other chunks may stand before it. Its size
    // follows the four letters of its name.
    const auto data = std::search (bytes.begin(), bytes.end(), "data", "data" + 4);
    setSize ((size_t) (data - bytes.begin()) + 4, dataSize);
    return bytes;
}

// The sizes in a header may be unknown, zero or too small, as when a program wrote them before it
// knew the length. In each such case the whole second must be rendered, and a header that breaks
// off must be refused.
TEST_F (CommandLine, AWavFileWhoseHeaderGivesWrongSizesIsReadAsFarAsItsAudioGoes)
{
    constexpr juce::int64 asItIs = -1, unknown = 0xffffffff;
    const std::tuple<const char*, juce::int64, juce::int64, const char*> files[] {
        { "a stream", unknown, unknown, "" },
        { "no data size", asItIs, 0, "gives no length for its audio; the 1.000 s (44100 samples) that follow its header are rendered" },
        { "no sizes", 0, 0, "gives no length for its audio" },
        { "a RIFF size that ends before the audio", 4, asItIs, "" },
        { "a RIFF size that ends in the audio", 1000, asItIs, "" },
    };

    for (const auto& [what, riffSize, dataSize, warning] : files)
    {
        SCOPED_TRACE (what);
        const auto bytes = makeWavWithSizes (riffSize, dataSize);
        ASSERT_TRUE ((folder / "in.wav").replaceWithData (bytes.getData(), bytes.getSize()));

        // With the wet signal off and the dry one on, the level of the output shows directly how
        // much of the input was read.
        const auto outcome = run ("render @in.wav @out.wav --tail 0 --set DryOut=1 --set WetOut=0");
        EXPECT_EQ (outcome.exitCode, 0);
        // A row that names a warning must find it in the output; for the others the output must be
        // the line of a finished render and nothing more.
        EXPECT_TRUE (juce::String (warning).isEmpty() ? outcome.output == renderedLine ("out.wav") : outcome.output.contains (warning))
            << outcome.output;

        const auto rendered = Clip::read (folder / "out.wav").samples;
        EXPECT_EQ (rendered.getNumSamples(), 44100);
        // The second half is measured because a reader that believed the wrong sizes would stop
        // long before it: a RIFF size of 1000 ends within the first 250 frames of audio.
        EXPECT_GT (rendered.getRMSLevel (0, 22050, 22050), 0.5f);
    }

    // Cut off in its header: in its format, or before the header of its data.
    for (const auto cut : { 30, 40 })
    {
        const auto bytes = makeWavWithSizes (asItIs, asItIs);
        const auto dataStart = (int) (std::search (bytes.begin(), bytes.end(), "data", "data" + 4) - bytes.begin());
        // The first cut ends inside the format chunk, whose content starts at byte 20. The second
        // keeps the name of the data chunk and two of the four bytes of its size, wherever that
        // chunk starts; its 40 serves only to tell the two cases apart.
        ASSERT_TRUE ((folder / "in.wav").replaceWithData (bytes.getData(), (size_t) (cut == 30 ? 30 : dataStart + 6)));

        const auto outcome = run ("render @in.wav @out.wav");
        EXPECT_EQ (outcome.exitCode, 1);
        EXPECT_TRUE (outcome.output.contains ("in.wav ends inside its header, before any audio")) << outcome.output;
    }
}

// Saves a state in one run, loads it in another with the VST2 binary, and expects the same file to
// the byte.
TEST_F (CommandLine, AStateFromOneBinaryGivesTheSameAudioInTheOther)
{
    ASSERT_EQ (run ("demo @plain.wav --tail 0").exitCode, 0);
    ASSERT_EQ (run (R"(demo @set.wav --tail 0 --impulse "Forest Flow" --set WetIn=0.6 --set LPDry=0.4 --save-state @state)").exitCode, 0);
    ASSERT_EQ (run ("demo @restored.wav --tail 0 --format vst2 --load-state @state").exitCode, 0);

    EXPECT_TRUE ((folder / "set.wav").hasIdenticalContentTo (folder / "restored.wav"));
    // Had both runs ignored the settings, they would agree as well. The difference from a plain
    // render shows that the state does change the sound.
    EXPECT_FALSE ((folder / "set.wav").hasIdenticalContentTo (folder / "plain.wav"));

    // The length in front of the VST3 wrapper's trailer one more than its block: what comes before the trailer is the
    // state, in both binaries.
    juce::MemoryBlock damaged;
    ASSERT_TRUE ((folder / "state").loadFileAsData (damaged));
    // The trailer ends the file with a length of 8 bytes and then the 15 letters of its name, so
    // the length starts 23 bytes before the end.
    const auto lengthAt = damaged.getSize() - std::strlen ("JUCEPrivateData") - sizeof (juce::uint64);
    juce::uint64 length = 0;
    damaged.copyTo (&length, (int) lengthAt, sizeof (length));
    // The length is stored with its low byte first. It is brought to the machine's order, raised
    // by one and turned back, which on a little-endian machine is a plain addition.
    length = juce::ByteOrder::swapIfBigEndian (juce::ByteOrder::swapIfBigEndian (length) + 1);
    damaged.copyFrom (&length, (int) lengthAt, sizeof (length));
    ASSERT_TRUE ((folder / "damaged").replaceWithData (damaged.getData(), damaged.getSize()));

    for (const auto* format : { "vst3", "vst2" })
    {
        SCOPED_TRACE (format);
        ASSERT_EQ (run (juce::String ("demo @damaged.wav --tail 0 --load-state @damaged --format ") + format).exitCode, 0);
        EXPECT_TRUE ((folder / "set.wav").hasIdenticalContentTo (folder / "damaged.wav"));
    }
}

/** Stands where an X server of a display number of its own would listen, and counts those who call: a client of
    display ":N" knocks at the socket "/tmp/.X11-unix/XN" in the abstract namespace, which no file stands for. Each
    caller is sent away at once, as a server that is going away does. */
class CountingDisplay
{
public:
    CountingDisplay()
    {
        // The first number depends on the process, so tests that run side by side seldom try the
        // same one. Process 12345 starts at 4345 and, where that is taken, goes on to 4352, 4359
        // and so on. The work is done in the condition, by listen().
        for (number = 4000 + (int) (getpid() % 1000); number < 6000 && ! listen(); number += 7)
        {
        }

        // The thread starts only after the socket listens, as it reads socketHandle without a lock
        // and the handle must not change any more.
        listener = std::thread (
            [this]
            {
                while (! stopping)
                    if (const auto caller = accept (socketHandle, nullptr, nullptr); caller >= 0)
                    {
                        // The call is counted before the connection is closed. A client that gave
                        // up because it was sent away has therefore been counted by the time it
                        // ends, and the test can read the number as soon as the client is done.
                        ++numCalls;
                        close (caller);
                    }
            });
    }

    ~CountingDisplay()
    {
        // The order matters: the flag is set first, then shutdown wakes the thread from accept,
        // and the loop finds the flag and ends. The socket is closed only after the join, so that
        // its number can't be given to another file while the thread still uses it.
        stopping = true;
        shutdown (socketHandle, SHUT_RDWR);
        listener.join();
        close (socketHandle);
    }

    juce::String getName() const { return ":" + juce::String (number); }
    int getNumCalls() const { return numCalls; }

private:
    // Tries to listen at the current number. False if the address can't be had, as when another
    // process holds it; the handle is then closed by the next try.
    bool listen()
    {
        if (socketHandle >= 0)
            close (socketHandle);

        socketHandle = socket (AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const auto path = "/tmp/.X11-unix/X" + std::to_string (number);
        // The address was zeroed, and the copy starts at the second byte of the path. The zero
        // left in front is what puts the name into Linux's abstract namespace.
        std::memcpy (address.sun_path + 1, path.data(), path.size());
        // In the abstract namespace every byte that the length covers belongs to the name, so
        // zeros at the end would make it another name. For display 4345 the path has 20 letters,
        // and the length is 2 for the family, 1 for the leading zero and 20.
        const auto length = (socklen_t) (offsetof (sockaddr_un, sun_path) + 1 + path.size());
        // The two colons call the system's listen rather than this method.
        return bind (socketHandle, reinterpret_cast<const sockaddr*> (&address), length) == 0 && ::listen (socketHandle, 8) == 0;
    }

    int number = 0, socketHandle = -1;
    // This and the counter are shared between the test's thread and the listener's, and so are
    // atomic.
    std::atomic<bool> stopping { false };
    std::atomic<int> numCalls { 0 };
    std::thread listener;
};

TEST_F (CommandLine, TheCommandsWithoutAWindowConnectToNoDisplay)
{
    const CountingDisplay display;
    ASSERT_EQ (run ("demo @in.wav --tail 0", display.getName()).exitCode, 0);
    ASSERT_EQ (run ("render @in.wav @out.wav --tail 0.1 --format vst2", display.getName()).exitCode, 0);
    ASSERT_EQ (run ("info", display.getName()).exitCode, 0);
    EXPECT_EQ (display.getNumCalls(), 0);

    // Any other client of the display is heard.
    juce::ChildProcess client;
    ASSERT_TRUE (client.start (juce::StringArray { "xdpyinfo", "-display", display.getName() }));
    // Returns once the client has closed its output, by which time its call has been counted.
    client.readAllProcessOutput();
    EXPECT_GT (display.getNumCalls(), 0);
}

// Interrupts a render while its unfinished file exists, and expects that file to be gone and the
// one that was there before to be untouched.
TEST_F (CommandLine, ARenderThatIsStoppedLeavesNoFileOfItsOwn)
{
    ASSERT_TRUE ((folder / "out.wav").replaceWithText ("precious"));

    // An hour of reverb tail: it is stopped long before it is done.
    ProgramUnderTest program;
    // Started directly, since run would wait for the end and leave no moment to send a signal.
    ASSERT_TRUE (program.start ({ "demo", (folder / "out.wav").getFullPathName(), "--tail", "3600" }));
    auto& host = program.process;
    const auto numFiles = [&] { return folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories); };
    // A second entry in the folder shows that the host has begun to write. The wait also ends if
    // the host does, so that a failed start is reported at once by the check that follows.
    ASSERT_TRUE (vexa::test::pumpUntil ([&] { return numFiles() > 1 || ! host.isRunning(); }));
    ASSERT_TRUE (host.isRunning());
    program.signal (SIGTERM);

    const auto output = host.readAllProcessOutput();
    ASSERT_TRUE (host.waitForProcessToFinish (vexa::test::scaleTimeLimit (60000)));
    EXPECT_EQ (host.getExitCode(), 1u);
    EXPECT_TRUE (output.contains ("stopped before the render was done") && ! output.trim().contains ("\n")) << output;
    // Only the earlier out.wav is left.
    EXPECT_EQ (numFiles(), 1);
    EXPECT_EQ ((folder / "out.wav").loadFileAsString(), "precious");
}

// Opening a pipe for writing waits until somebody reads it. The host must say that it is waiting,
// and each of the three signals must end that wait with a message and an exit code of 1.
TEST_F (CommandLine, ARenderIntoAPipeThatNobodyReadsStopsWhenAsked)
{
    const auto pipe = folder / "pipe";
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    for (const auto signal : { SIGINT, SIGTERM, SIGHUP })
    {
        SCOPED_TRACE (signal);
        ProgramUnderTest program;
        ASSERT_TRUE (program.start ({ "demo", pipe.getFullPathName(), "--tail", "0" }));
        auto& host = program.process;

        // Guards output, which the reader thread adds to while the test's thread looks into it.
        std::mutex lock;
        juce::String output;
        const auto getOutput = [&]
        {
            const std::scoped_lock held (lock);
            return output;
        };

        std::thread reader (
            [&]
            {
                // One character is read at a time, so that the text can be seen while the host
                // still runs. The loop ends when the host closes its output.
                for (char c = 0; host.readProcessOutput (&c, 1) == 1;)
                {
                    const std::scoped_lock held (lock);
                    output += juce::String::charToString (c);
                }
            });

        // Once it has rendered, and waits for a reader, it is asked to stop; one that does not stop is ended.
        const auto waits = vexa::test::pumpUntil ([&] { return getOutput().contains ("waiting for a program to read") || ! host.isRunning(); });
        program.signal (signal);
        const auto stops = vexa::test::pumpUntil ([&] { return ! host.isRunning(); });
        // Sent whether or not the host has stopped. If it hangs, this closes its output and so
        // ends the reader; otherwise the join would wait for good.
        program.signal (SIGKILL);
        reader.join();

        // Checked only after the join: a failed ASSERT returns from the test, and destroying a
        // thread that hasn't been joined ends the whole program.
        ASSERT_TRUE (waits && stops) << getOutput();
        EXPECT_EQ (host.getExitCode(), 1u);
        EXPECT_EQ (getOutput(), "halvane-host: waiting for a program to read " + pipe.getFullPathName() + " (Ctrl-C stops)\nhalvane-host: stopped while "
                                    + pipe.getFullPathName() + " waited for a program to read it; nothing was written\n");
    }

    // The pipe is still the only entry: the host neither replaced it nor left a file of its own
    // beside it.
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_TRUE (std::filesystem::is_fifo (std::filesystem::symlink_status (pipe.getFullPathName().toStdString())));
}

// Gives the host one wrong command line after another. Each must end with code 1 and a single line
// that names the mistake, and must leave the folder as it was, even where the mistake shows only
// after the render, as with a state that can't be written.
TEST_F (CommandLine, AMistakeGivesOneLineAndLeavesTheOutputAlone)
{
    // The command line, and words that the complaint must contain.
    const std::pair<const char*, const char*> mistakes[] {
        { "render @missing.wav @out.wav", "no such file" },
        { "render @out.wav @out.wav", "as audio" },
        { "demo @out.wav --set Nonsense=0.5", "no parameter is called" },
        { "demo @out.wav --set WetIn=1.5", "from 0 to 1" },
        { "demo @out.wav --set WetIn=nan", "from 0 to 1" },
        { "demo @out.wav --impulse Garage", "there are: Angelic" },
        { "demo @out.wav --block 12x", "--block takes" },
        { "demo @out.wav --tail", "needs a value" },
        { "demo @out.wav --format au", "vst3 or vst2" },
        { "demo @out.wav --load-state @missing", "can't read" },
        { "demo @out.wav --load-state @out.wav", "no saved state" },
        { "demo @out.wav --tail 0 --save-state @missing/state", "can't write" },
        { "demo @missing/out.wav", "can't write" },
        { "open", "no display" },
        { "paint", "see --help" },
        { "info --save-state @state", "info does not take --save-state" },
        { "info --tail 1", "info does not take --tail" },
        { "open --block 64", "open does not take --block" },
        { "info --impulse-at 1=Angelic", "info does not take --impulse-at" },
        { "demo @out.wav --impulse-at Angelic", "--impulse-at takes SECONDS=NAME" },
        { "demo @out.wav --impulse-at soon=Angelic", "--impulse-at takes a number from 0" },
        { "demo @out.wav --impulse-at 1=Garage", "there are: Angelic" },
        { "demo @out.wav --set \"WetOut = 0.5\"", "WetOut takes a number from 0 to 1, not \" 0.5\"" },
        { "demo @out.wav --load-state @hollow.state", "the plug-in took" },
        { "demo @out.wav --tail 1 --save-state @state --impulse-at \"60=Stadium Vox\"", "--impulse-at 60 comes after the render ends" },
        { "demo @out.wav --order sideways", "--order takes settled, rate-late, restore-late or audio-thread" },
        { "info --order rate-late", "info does not take --order" },
        { "open --realtime", "open does not take --realtime" },
        { "demo @out.wav --realtime=1", "--realtime takes no value" },
        { "demo @out.wav --tail=1", "--tail takes its value as the next argument" },
        { "demo @out.wav --tail 0 --loudly", "unknown option --loudly" },
        { "render @out.wav \"\"", "the output's name is empty" },
        { "demo @out.wav --tail 0 --save-state \"\"", "--save-state takes the name of a file" },
        { "demo @out.wav --tail 1 --impulse-at 9=Angelic", "--impulse-at 9 comes at the end of the render, 9.000 s" },
        { "demo @out.wav --tail 0 --impulse-at 1=Angelic --impulse-at \"1.1=Ohm Haven\"",
          "--impulse-at 1.1 comes 0.100 s after the change before it; a new space takes 0.1 s" },
        { "-V", "unknown option -V; see --help" },
        { "--version extra", "--version takes nothing else" },
        { "demo @", " is a folder" },
        { "demo @out.wav --tail 0 --save-state @", " is a folder" },
    };

    // The text serves twice: it shows whether a failed command touched the file, and as it is
    // neither audio nor a state, it is the wrong input of the rows that read out.wav.
    ASSERT_TRUE ((folder / "out.wav").replaceWithText ("precious"));

    // A state that the plug-in passes over: its controls are missing.
    const auto hollow = vexa::writeValueTree (juce::ValueTree ("ControlData", { { "Version", "1.0.0" } }));
    ASSERT_TRUE ((folder / "hollow.state").replaceWithData (hollow.getData(), hollow.getSize()));

    for (const auto& [line, complaint] : mistakes)
    {
        SCOPED_TRACE (line);
        const auto outcome = run (line);
        EXPECT_EQ (outcome.exitCode, 1);
        EXPECT_TRUE (outcome.output.contains (complaint) && ! outcome.output.trim().contains ("\n")) << outcome.output;
        EXPECT_EQ ((folder / "out.wav").loadFileAsString(), "precious");
        // The two are out.wav and hollow.state. A third would be a temporary file, a state or an
        // output left by a command that failed.
        EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
    }

    // JUCE would take an unset display for ":0".
    const auto outcome = run ("open", "");
    EXPECT_EQ (outcome.exitCode, 1);
    EXPECT_EQ (outcome.output,
               "halvane-host: there is no display to open the window on, as DISPLAY is not set; render, demo and info need none\n");

    // What was asked for is told of first.
    EXPECT_EQ (run ("open @a @b", "").output, "halvane-host: expected render IN OUT, demo OUT, open [IN] or info; see --help\n");
}

// The option and the command for help must print the same text, and the list of spaces in it must
// keep up with the recipes that the plug-in is built from.
TEST_F (CommandLine, HelpAndTheVersionAreAnswered)
{
    const auto help = run ("--help");
    EXPECT_EQ (help.exitCode, 0);
    EXPECT_TRUE (help.output.startsWith ("Stands in for a workstation")) << help.output;

    const auto command = run ("help");
    EXPECT_EQ (command.exitCode, 0);
    EXPECT_EQ (command.output, help.output);

    // Each space, on a line of its own after the options.
    for (const auto& recipe : assets::impulseRecipes)
        EXPECT_TRUE (("\n" + help.output.fromFirstOccurrenceOf ("\nThe spaces:\n", false, false))
                         .contains ("\n  " + juce::String (recipe.name) + "\n"))
            << recipe.name;

    const auto version = run ("--version");
    EXPECT_EQ (version.exitCode, 0);
    EXPECT_EQ (version.output, "halvane-host 1.0.0\n");
}

// Writes the same render to a plain file, through links, to standard output, into a pipe and to a
// device, and compares the bytes wherever they can be read back. A host that writes beside its
// target and renames would replace a link, a pipe or a device by a plain file, so each is checked
// to be still what it was.
TEST_F (CommandLine, ALinkIsWrittenThroughAndADeviceOrAPipeInPlace)
{
    namespace fs = std::filesystem;
    // symlink_status looks at the link itself, where status would follow it to its target.
    const auto isLink = [] (const juce::File& file) { return fs::is_symlink (fs::symlink_status (file.getFullPathName().toStdString())); };
    const juce::String options = " --tail 0.5 --impulse \"Stadium Vox\"";

    ASSERT_EQ (run ("demo @plain.wav" + options).exitCode, 0);
    juce::MemoryBlock plain;
    ASSERT_TRUE ((folder / "plain.wav").loadFileAsData (plain));
    // More than the 65536 bytes that a Linux pipe holds by default, so the pipes below fill up and
    // the host has to wait for its reader.
    ASSERT_GT (plain.getSize(), 100000u);

    // Through relative links, one to the next, to a file that is there.
    ASSERT_TRUE ((folder / "out.wav").replaceWithText ("old"));
    // The targets are relative and so resolve from the folder that holds the link, not from the
    // one that the test runs in. link.wav leads to inner.wav, and that to out.wav.
    fs::create_symlink ("out.wav", (folder / "inner.wav").getFullPathName().toStdString());
    fs::create_symlink ("inner.wav", (folder / "link.wav").getFullPathName().toStdString());

    EXPECT_EQ (run ("demo @link.wav" + options).exitCode, 0);
    EXPECT_TRUE (isLink (folder / "link.wav") && isLink (folder / "inner.wav"));
    EXPECT_TRUE ((folder / "out.wav").hasIdenticalContentTo (folder / "plain.wav"));

    // Standard output as a pipe, and as a file that the shell opened: first through a link of the test's own to it, as
    // /dev/stdout is one, so that a host that renamed over the link would take nothing from the system.
    const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("halvane-host");
    const auto ownLink = folder / "stdout";
    // /proc/self is the process that opens it, so the link leads to the host's standard output,
    // not to the test's.
    fs::create_symlink ("/proc/self/fd/1", ownLink.getFullPathName().toStdString());

    for (const auto& standardOutput : { ownLink, juce::File ("/dev/stdout") })
    {
        SCOPED_TRACE (standardOutput.getFullPathName());
        // The shell opens the redirection before exec puts the host in its place, so the host
        // inherits the open file as its standard output.
        const auto demoInto = [&] (const juce::String& redirection)
        {
            return juce::StringArray { "sh", "-c", "exec \"$0\" demo \"$1\"" + options + redirection, program.getFullPathName(),
                                       standardOutput.getFullPathName() };
        };

        {
            juce::ChildProcess host;
            // Only standard output is captured, so that no message on standard error can get in
            // among the bytes of the audio.
            ASSERT_TRUE (host.start (demoInto (""), juce::ChildProcess::wantStdOut));

            juce::MemoryOutputStream piped;
            char buffer[65536];

            // Read as raw bytes, since audio can't go through a string. Zero bytes read means that
            // the host has closed its end.
            for (int numRead = 0; (numRead = host.readProcessOutput (buffer, (int) sizeof (buffer))) > 0;)
                piped.write (buffer, (size_t) numRead);

            host.waitForProcessToFinish (-1);
            EXPECT_EQ (host.getExitCode(), 0u);
            ASSERT_TRUE (piped.getMemoryBlock() == plain) << piped.getDataSize() << " bytes for " << plain.getSize();
            ASSERT_TRUE (isLink (standardOutput));
        }

        {
            juce::ChildProcess host;
            const auto redirected = folder / "redirected.wav";
            ASSERT_TRUE (host.start (demoInto (" > " + redirected.getFullPathName().quoted())));
            // Standard output goes to the file here, so this is standard error: the host says
            // nothing when it writes the audio to its standard output.
            EXPECT_EQ (host.readAllProcessOutput(), "");
            host.waitForProcessToFinish (-1);
            EXPECT_EQ (host.getExitCode(), 0u);
            ASSERT_TRUE (redirected.hasIdenticalContentTo (folder / "plain.wav"));
            ASSERT_TRUE (isLink (standardOutput));
        }
    }

    // A pipe that a reader drains as the host writes, as the file is larger than the pipe holds. The test holds a writer
    // of its own until the host is done, so that the reader ends however the host went.
    const auto pipe = folder / "pipe";
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    // Without O_NONBLOCK this open would wait for a writer, and there is none yet. With a reader
    // in place the next open returns at once, and fcntl then makes the reads wait for data again.
    const auto readEnd = open (pipe.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
    const auto heldEnd = open (pipe.getFullPathName().toRawUTF8(), O_WRONLY);
    ASSERT_TRUE (readEnd >= 0 && heldEnd >= 0 && fcntl (readEnd, F_SETFL, 0) == 0);
    juce::MemoryOutputStream drained;

    std::thread reader (
        [&]
        {
            char buffer[65536];

            for (ssize_t numRead = 0; (numRead = read (readEnd, buffer, sizeof (buffer))) > 0;)
                drained.write (buffer, (size_t) numRead);
        });

    EXPECT_EQ (run ("demo @pipe" + options).exitCode, 0);
    // A read reports the end only when no writer is left. This one has to be closed before the
    // join, or the reader would wait for good.
    close (heldEnd);
    reader.join();
    close (readEnd);

    EXPECT_TRUE (drained.getMemoryBlock() == plain) << drained.getDataSize() << " bytes for " << plain.getSize();
    EXPECT_TRUE (fs::is_fifo (fs::symlink_status (pipe.getFullPathName().toStdString())));

    // A null device of the test's own, where it may make one, so that a fault takes nothing from the system.
    const auto device = folder / "null";
    // Device 1, 3 is the null device on Linux. Making one takes rights that the test may not have,
    // and a file system can forbid opening it, so both are tried and this part is left out where
    // either fails.
    const auto canMakeDevice = mknod (device.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)) == 0
                               && juce::FileOutputStream (device).openedOk();

    if (canMakeDevice)
    {
        EXPECT_EQ (run ("demo @null" + options).exitCode, 0);
        EXPECT_TRUE (fs::is_character_file (fs::symlink_status (device.getFullPathName().toStdString())));
    }

    // Nothing is left beside any of them.
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), canMakeDevice ? 8 : 7);
}

// Reads the selected space and the list of spaces out of info's text, then uses the same text to
// look into a state saved after a late change.
TEST_F (CommandLine, InfoTellsWhichImpulseResponseTheStateSelects)
{
    const auto info = run ("info").output;
    EXPECT_TRUE (info.contains ("\nImpulse response: Covered In Light\n"));

    // And every space's name, in the order of the plug-in's selector.
    const auto line = info.fromFirstOccurrenceOf ("\nSpaces: ", false, false).upToFirstOccurrenceOf ("\n", false, false);
    // Split at the commas alone, since the names hold spaces; trim then takes off the space after
    // each comma.
    auto spaces = juce::StringArray::fromTokens (line, ",", "");
    spaces.trim();
    // An ASSERT, so that the loop below compares lists of the same length.
    ASSERT_EQ (spaces.size(), (int) assets::impulseRecipes.size()) << info;

    for (size_t index = 0; index < assets::impulseRecipes.size(); ++index)
        EXPECT_EQ (spaces[(int) index], assets::impulseRecipes[index].name);
    EXPECT_TRUE (run ("info --impulse \"Stadium Vox\" --format vst2").output.contains ("\nImpulse response: Stadium Vox\n"));

    // A change in the last block of a render is made, and saved.
    ASSERT_EQ (run ("demo @in.wav --tail 0").exitCode, 0);
    const auto end = Clip::read (folder / "in.wav").samples.getNumSamples() / 44100.0;
    // One millisecond before the end, rounded to three decimals, which puts the change between 0.5
    // and 1.5 ms before it: some 22 to 66 frames.
    ASSERT_EQ (
        run ("render @in.wav @out.wav --tail 0 --save-state @state --impulse-at \"" + juce::String (end - 0.001, 3) + "=Stadium Vox\"")
            .exitCode,
        0);
    EXPECT_TRUE (run ("info --load-state @state").output.contains ("\nImpulse response: Stadium Vox\n"));
}

// Opens the window on a display of the test's own, ends the display's server, and expects the host
// to report it in one line, exit with code 1 and still save its state.
TEST_F (CommandLine, AWindowWhoseDisplayGoesSavesTheStateAndSaysSoOnce)
{
    // A display server of the test's own, which tells its number once it takes connections.
    juce::ChildProcess server;
    // The shell prints its process number and is then replaced by Xvfb, which keeps that number.
    // With -displayfd 1 the server picks a free display and writes its number to standard output
    // once it is ready, so the second line is also the sign to go on.
    ASSERT_TRUE (server.start (juce::StringArray { "sh", "-c", "echo $$ && exec Xvfb -displayfd 1 -nolisten tcp -screen 0 1024x768x24" },
                               juce::ChildProcess::wantStdOut));

    // Reads one character at a time and stops at the line's end, so the next line is left for the
    // next call.
    const auto readLine = [&]
    {
        juce::String line;

        for (char c = 0; server.readProcessOutput (&c, 1) == 1 && c != '\n';)
            line += juce::String::charToString (c);

        return line;
    };

    // The order of the two calls is that of the lines: first the process, then the display.
    const auto serverId = readLine().getIntValue();
    const auto number = readLine();
    ASSERT_GT (serverId, 0);
    ASSERT_TRUE (number.isNotEmpty() && number.containsOnly ("0123456789"));
    const auto display = ":" + number;

    const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("halvane-host");
    juce::ChildProcess host;
    ASSERT_TRUE (host.start (juce::StringArray { "env", "DISPLAY=" + display, program.getFullPathName(), "open", "--format", "vst2",
                                                 "--impulse", "Stadium Vox", "--save-state", (folder / "state").getFullPathName() }));

    // Until its window shows, or it has ended.
    for (bool shown = false; ! shown && host.isRunning();)
    {
        juce::ChildProcess search;
        ASSERT_TRUE (search.start (juce::StringArray { "env", "DISPLAY=" + display, "xdotool", "search", "--name", "ZT Halvane v1" }));
        // xdotool prints a line for each window that it finds, so any text means that the window
        // is there. Each turn starts a new search.
        shown = search.readAllProcessOutput().trim().isNotEmpty();
    }

    ASSERT_TRUE (host.isRunning()) << host.readAllProcessOutput();
    ::kill ((pid_t) serverId, SIGTERM);
    server.waitForProcessToFinish (-1);

    const auto output = host.readAllProcessOutput();
    host.waitForProcessToFinish (-1);
    EXPECT_EQ (host.getExitCode(), 1u);
    // The whole output is compared, so a second message about the same loss would fail the test.
    EXPECT_EQ (output, "halvane-host: the connection to the display was lost\n");
    // The state is read by a new run and must hold the space given on the command line, not the
    // one that a fresh instance selects.
    EXPECT_TRUE (run ("info --load-state @state").output.contains ("\nImpulse response: Stadium Vox\n"));
}
} // namespace host
