/*
 * Plays notes through the built-in sound generators and checks what comes out by frequency, by
 * peak level or by single samples whose value can be worked out by hand. Each test adds its synths
 * to the fixture's root container, sets their attributes without notification and renders blocks
 * with the note events given to it. A second render in the same test continues with the same
 * voices, so a note is released for one block before the next is measured. Several tests also copy
 * a module's exported state into a new one to show that its attributes are saved and restored.
 */
#include "core/controller/files/FrontendHandler.h"
#include "modules/midi/Transposer.h"
#include "modules/synths/AudioLooper.h"
#include "modules/synths/SineSynth.h"
#include "modules/synths/WaveSynth.h"
#include "modules/synths/WavetableSynth.h"
#include "modules/synths/SynthFixture.h"
#include "support/TemporaryFolder.h"

#include <numbers>

namespace vexa::test
{
namespace
{
using Generators = SynthFixture;

// Lays the tables end to end, one sine cycle in each, with table n at a peak of (n + 1) /
// numTables. Four tables peak at 0.25, 0.5, 0.75 and 1, so the level of a rendered note tells
// which position was read.
juce::AudioSampleBuffer sineTables (int numTables, int tableSize, int numChannels = 1)
{
    juce::AudioSampleBuffer tables (numChannels, numTables * tableSize);

    for (int table = 0; table < numTables; ++table)
        for (int i = 0; i < tableSize; ++i)
            for (int channel = 0; channel < numChannels; ++channel)
                tables.setSample (channel, table * tableSize + i,
                                  (float) (table + 1) / (float) numTables
                                      * std::sin (2.0f * std::numbers::pi_v<float> * (float) i / (float) tableSize));

    return tables;
}

TEST_F (Generators, AContainerMakesEachBuiltInTypeAtItsFixedIndex)
{
    // The index of a type is part of what callers rely on, so SynthGroup must stay at 8. An index
    // with no type behind it, such as 13 or -1, creates nothing.
    const auto& factory = *root.getFactoryType();
    EXPECT_EQ (factory.getProcessorTypeIndex ("SynthGroup"), 8);
    EXPECT_EQ (factory.createProcessor (13, "None"), nullptr);
    EXPECT_EQ (factory.createProcessor (-1, "None"), nullptr);

    for (const auto* type : { "SineSynth", "SynthChain", "WaveSynth", "Noise", "WavetableSynth", "AudioLooper", "SynthGroup",
                              "SendContainer", "SilentSynth" })
    {
        // Going from name to index to object and back to the name would expose a list of names and
        // a creation switch that have fallen out of step.
        const auto created = factory.createProcessor (factory.getProcessorTypeIndex (type), type);
        ASSERT_NE (created, nullptr) << type;
        EXPECT_EQ (created->getType().toString(), type);
    }

    const auto send = factory.createProcessor (factory.getProcessorTypeIndex ("SendContainer"), "Send");
    EXPECT_EQ (send->getAttribute (ModulatorSynth::VoiceLimit), 2.0f) << "one voice, raised to the least limit";
}

TEST_F (Generators, EachPitchedGeneratorSoundsAtTheFrequencyOfItsNote)
{
    // A waveform of -1 marks a generator that has no waveform to choose.
    struct Case
    {
        const char* type;
        int waveform, note;
        double frequency;
    };

    // The expected frequencies follow 440 * 2^((note - 69) / 12): note 81 is an octave up at 880,
    // and note 64 is five semitones down at 329.63.
    for (const auto& [type, waveform, note, frequency] : { Case { "SineSynth", -1, 69, 440.0 },
                                                            Case { "SineSynth", -1, 81, 880.0 },
                                                            Case { "WaveSynth", 0, 57, 220.0 },
                                                            Case { "WaveSynth", 1, 69, 440.0 },
                                                            Case { "WaveSynth", 2, 69, 440.0 },
                                                            Case { "WaveSynth", 3, 64, 329.63 },
                                                            Case { "WavetableSynth", -1, 69, 440.0 } })
    {
        SCOPED_TRACE (juce::String (type) + " " + juce::String (waveform) + " " + juce::String (note));
        // All seven synths live in the same container during the loop, so type, waveform and note
        // together give each its own name.
        auto& synth = addSynth (type, juce::String (type) + juce::String (waveform) + juce::String (note));

        if (waveform >= 0)
            synth.setAttribute (WaveSynth::WaveForm1, (float) waveform, juce::dontSendNotification);

        // A wavetable synth is silent until it has a table; one full-scale sine makes its level
        // comparable with the others.
        if (auto* wavetable = dynamic_cast<WavetableSynth*> (&synth))
            wavetable->loadWavetable (sineTables (1, 2048), 2048);

        const auto samples = render (synth, 172, { noteOn (note) });
        // The tolerance of 0.3 percent is far below a semitone, which is about 6 percent, so a
        // neighbouring note would fail.
        EXPECT_NEAR (measureFrequency (samples), frequency, frequency * 0.003);
        EXPECT_GT (peak (samples), 0.9f);
        EXPECT_LE (peak (samples), 1.1f);
        EXPECT_EQ (right.back(), samples.back()) << "the same on both sides";
    }
}

TEST_F (Generators, TheEventDetuneBendsTheNote)
{
    auto& synth = addSynth ("SineSynth", "Sine");
    auto event = noteOn (69);
    // The detune travels with the event in semitones, so note 69 sounds an octave higher at 880 Hz
    // while the synth's own settings stay as they are.
    event.setCoarseDetune (12);
    EXPECT_NEAR (measureFrequency (render (synth, 172, { event })), 880.0, 3.0);
}

TEST_F (Generators, ATransposerMovesTheNoteAndItsNoteOff)
{
    auto& synth = addSynth ("SineSynth", "Sine");
    auto& transposer = addModule<Transposer> (synth.getMidiProcessorChain(), "Transposer", "Up");
    transposer.setAttribute (Transposer::TransposeAmount, 12.0f, juce::dontSendNotification);

    EXPECT_NEAR (measureFrequency (render (synth, 172, { noteOn (57) })), 440.0, 1.5);
    // The note-off has to be moved from 57 to 69 as well. Left at 57 it would match no sounding
    // note, and the voice would go on.
    render (synth, 1, { noteOff (57) });
    EXPECT_EQ (synth.getNumActiveVoices(), 0);

    // The copy joins the same chain, where the two would transpose by 24 together, so it is added
    // only after the last render.
    auto& copy = addModule<Transposer> (synth.getMidiProcessorChain(), "Transposer", "Copy");
    copy.restoreFromValueTree (transposer.exportAsValueTree());
    EXPECT_EQ (copy.getAttribute (Transposer::TransposeAmount), 12.0f);
}

TEST_F (Generators, NoiseSoundsWithoutPitchAndTheSilentSynthNever)
{
    auto& noise = addSynth ("Noise", "Noise");
    const auto samples = render (noise, 20, { noteOn (60) });
    EXPECT_GT (peak (samples), 0.5f);
    EXPECT_LE (peak (samples), 1.0f);
    // Neighbouring samples that differ rule out a constant output, which the peak checks alone
    // would let through.
    EXPECT_NE (samples[100], samples[101]);

    auto& silent = addSynth ("SilentSynth", "Silent", false);
    EXPECT_EQ (peak (render (silent, 4, { noteOn (60) })), 0.0f);
    // The silent synth does not merely output zeros: the note starts no voice at all.
    EXPECT_EQ (silent.getNumActiveVoices(), 0);
}

TEST_F (Generators, SaturationShapesTheSineAndItsDisplay)
{
    auto& sine = addSynth<SineSynth> ("SineSynth", "Sine");
    sine.setAttribute (SineSynth::SaturationAmount, 1.0f, juce::dontSendNotification);

    const auto table = sine.getWaveformTableValues (0).values;
    ASSERT_EQ (table.size(), 128u);
    // The 128 values span one cycle, so index 32 is the quarter where the sine is 1, and full
    // saturation keeps that peak at 1. Index 16 is an eighth of the cycle, sin(pi / 4), where the
    // curve is bent.
    EXPECT_FLOAT_EQ (table[32], 1.0f);
    EXPECT_FLOAT_EQ (table[16], SineSynth::saturate (std::sin (std::numbers::pi_v<float> / 4.0f), 1.0f));

    // An infinite amount, as a script may send, would saturate the sine into not a number: the last amount stays.
    sine.setAttribute (SineSynth::SaturationAmount, std::numeric_limits<float>::infinity(), juce::dontSendNotification);
    EXPECT_EQ (sine.getAttribute (SineSynth::SaturationAmount), 1.0f);

    // A quarter of the way up a 441 Hz cycle, at 25 samples, the sine is at sin(pi / 4).
    const auto samples = render (sine, 1, { noteOn (69) });
    const auto expected = SineSynth::saturate ((float) std::sin (2.0 * std::numbers::pi * 440.0 * 25.0 / sampleRate), 1.0f);
    EXPECT_NEAR (samples[25], expected, 1e-4f);

    auto& copy = addSynth<SineSynth> ("SineSynth", "Copy");
    copy.restoreFromValueTree (sine.exportAsValueTree());
    EXPECT_EQ (copy.getAttribute (SineSynth::SaturationAmount), 1.0f);
}

TEST_F (Generators, AWaveSynthMixesItsOscillatorsAndShowsEach)
{
    auto& synth = addSynth<WaveSynth> ("WaveSynth", "Wave");
    synth.setAttribute (WaveSynth::WaveForm2, (float) WaveSynth::Waveform::Square, juce::dontSendNotification);

    EXPECT_EQ (synth.getNumWaveformDisplays(), 2);
    // Display 1 belongs to the second oscillator, whose square is already at full level by index
    // 10. Display 0 still shows the first oscillator, which reaches 1 at index 32.
    EXPECT_FLOAT_EQ (synth.getWaveformTableValues (1).values[10], 1.0f);
    EXPECT_NEAR (synth.getWaveformTableValues (0).values[32], 1.0f, 1e-6f);

    // A mix of 1 leaves only the second oscillator. A cycle of 440 Hz lasts about 100 samples, so
    // sample 20 falls in the high half of the square and sample 70 in the low half.
    synth.setAttribute (WaveSynth::Mix, 1.0f, juce::dontSendNotification);
    const auto squareOnly = render (synth, 1, { noteOn (69) });
    EXPECT_NEAR (squareOnly[20], 1.0f, 1e-6f);
    EXPECT_NEAR (squareOnly[70], -1.0f, 1e-6f);

    auto& copy = addSynth<WaveSynth> ("WaveSynth", "Copy");
    copy.restoreFromValueTree (synth.exportAsValueTree());
    EXPECT_EQ (copy.getAttribute (WaveSynth::WaveForm2), 3.0f);
    EXPECT_EQ (copy.getAttribute (WaveSynth::Mix), 1.0f);
}

TEST_F (Generators, AWavetableSynthPlaysThePositionOfItsAttribute)
{
    auto& synth = addSynth<WavetableSynth> ("WavetableSynth", "Wavetable");
    EXPECT_EQ (peak (render (synth, 2, { noteOn (69) })), 0.0f) << "nothing is loaded";

    // The number of tables comes from the buffer length divided by the table size, 2048 / 512 = 4,
    // and the second channel makes the sound stereo.
    synth.loadWavetable (sineTables (4, 512, 2), 512);
    ASSERT_NE (synth.getWavetableSound(), nullptr);
    EXPECT_EQ (synth.getWavetableSound()->getNumTables(), 4);
    EXPECT_TRUE (synth.getWavetableSound()->isStereo());

    // The attribute runs from 0 to 1 over the first to the last table. With four tables 0.5 lands
    // at 0.5 * 3 = 1.5, halfway between the peaks 0.5 and 0.75, which gives 0.625.
    for (const auto& [position, level] : { std::pair { 0.0f, 0.25f }, { 1.0f, 1.0f }, { 0.5f, 0.625f } })
    {
        synth.setAttribute (WavetableSynth::TableIndexValue, position, juce::dontSendNotification);
        // The note of the previous round is released first, so that the peak is measured on a note
        // started at the new position.
        render (synth, 1, { noteOff (69) });
        EXPECT_NEAR (peak (render (synth, 10, { noteOn (69) })), level, 2e-3f) << position;
        EXPECT_FLOAT_EQ (synth.getDisplayTableValue(), position);
    }

    // The position is still 0.5 from the last round. The display does not blend tables as the
    // voices do: it takes the third, whose peak of 0.75 gives a factor of 1 / 0.75 = 1.333.
    const auto table = synth.getWaveformTableValues (0);
    EXPECT_EQ (table.values.size(), 512u);
    EXPECT_NEAR (table.normaliseFactor, 1.0f / 0.75f, 1e-3f) << "the table nearest to the middle is the third";
}

TEST_F (Generators, AWavetableIsReadLinearlyOrCubicallyThroughTheFourSamplesAroundThePhase)
{
    // A square of four samples: a cubic overshoots where the line stays flat, and the samples around the last one wrap.
    juce::AudioSampleBuffer square (1, 4);

    for (const auto& [i, value] : { std::pair { 0, 1.0f }, { 1, 1.0f }, { 2, -1.0f }, { 3, -1.0f } })
        square.setSample (0, i, value);

    const WavetableSound sound (square, 4);

    // The phase times four is the read position. At 0.125 it is 0.5, between two ones whose outer
    // neighbours are -1, so the cubic gives (1 + 9 + 9 + 1) / 16 = 1.25. At 0.8125 it is 3.25, a
    // quarter of the way from the last sample back to the first, so the line gives -1 + 0.25 * 2 =
    // -0.5.
    for (const auto& [phase, linear, cubic] : { std::tuple { 0.25, 1.0f, 1.0f }, { 0.125, 1.0f, 1.25f }, { 0.8125, -0.5f, -0.59375f } })
    {
        EXPECT_FLOAT_EQ (sound.getSample (phase, 0.0f), linear) << phase;
        // The cubic read has to be asked for by the last argument; left out, as above, the read is
        // linear.
        EXPECT_FLOAT_EQ (sound.getSample (phase, 0.0f, 0, true), cubic) << phase;
    }

    auto& synth = addSynth<WavetableSynth> ("WavetableSynth", "Wavetable");
    synth.loadWavetable (square, 4);
    EXPECT_FALSE (synth.isCubicInterpolation());
    EXPECT_NEAR (peak (render (synth, 10, { noteOn (69) })), 1.0f, 1e-5f);

    // The peak of 1.25 is the overshoot between the two equal samples, a level that linear reading
    // of this table cannot reach.
    synth.setCubicInterpolation (true);
    render (synth, 1, { noteOff (69) });
    EXPECT_NEAR (peak (render (synth, 10, { noteOn (69) })), 1.25f, 2e-3f) << "the voices read cubically";
}

TEST_F (Generators, TheWavetableListHoldsTheSortedFileNamesBelowTheAudioFolder)
{
    auto& synth = addSynth<WavetableSynth> ("WavetableSynth", "Wavetable");
    const auto folder = controller.getFrontendHandler().getSubDirectory (FileHandlerBase::AudioFiles);
    EXPECT_TRUE (synth.getWavetableList().isEmpty());

    // File::create also makes the missing parent folders, so the files end up at different depths
    // below the audio folder.
    for (const auto* name : { "b/Zeta.vwt", "Alpha.v2.vwt", "a/Mid.vwt", "ignored.wav" })
        ASSERT_TRUE (folder.getChildFile (name).create().wasOk());

    // The order follows the file names and not the paths, so Mid comes before Zeta whatever their
    // folders are. Only the last extension is removed, which keeps the dot in Alpha.v2, and the
    // wav is left out. The list was empty before the files existed, so it is read from the folder
    // at each call.
    EXPECT_EQ (synth.getWavetableList().joinIntoString (","), "Alpha.v2,Mid,Zeta");
}

TEST_F (Generators, ALooperPlaysItsFileAtTheFileRateAndLoops)
{
    auto& looper = addSynth<AudioLooper> ("AudioLooper", "Looper");
    EXPECT_EQ (looper.getDescription(), "Plays a single audio sample.");

    // The ramp makes each value a hundredth of its file position, so a rendered sample shows where
    // the looper was reading.
    juce::AudioSampleBuffer file (1, 100);

    for (int i = 0; i < 100; ++i)
        file.setSample (0, i, (float) i / 100.0f);

    looper.getBuffer().loadFromEmbeddedData (file, 22050.0);
    looper.prepareToPlay (sampleRate, blockSize);
    // The ratio is the file's rate over the host's, 22050 / 44100.
    EXPECT_DOUBLE_EQ (looper.getPlaybackRatio(), 0.5);

    // At half speed every second sample lies between two of the file, and the file starts again after 200.
    auto samples = render (looper, 1, { noteOn (64) });
    // Output sample 11 reads position 5.5, interpolated to 0.055. Sample 210 reads position 105,
    // which wraps to 5 in the file of 100 samples.
    EXPECT_FLOAT_EQ (samples[10], 0.05f);
    EXPECT_FLOAT_EQ (samples[11], 0.055f);
    EXPECT_FLOAT_EQ (samples[210], 0.05f);

    // With pitch tracking, note 76 is 12 semitones above 64, the note that plays at the original
    // pitch, so the ratio doubles from 0.5 to 1. The 100 samples are then used up before output
    // sample 150, which is silent as the loop is off.
    looper.setAttribute (AudioLooper::PitchTracking, 1.0f, juce::dontSendNotification);
    looper.setAttribute (AudioLooper::LoopEnabled, 0.0f, juce::dontSendNotification);
    render (looper, 1, { noteOff (64) });
    samples = render (looper, 1, { noteOn (76) });
    EXPECT_FLOAT_EQ (samples[10], 0.1f) << "an octave up plays at the file's own rate";
    EXPECT_EQ (samples[150], 0.0f) << "without a loop the file ends";

    auto& copy = addSynth<AudioLooper> ("AudioLooper", "Copy");
    copy.restoreFromValueTree (looper.exportAsValueTree());
    EXPECT_EQ (copy.getAttribute (AudioLooper::PitchTracking), 1.0f);
    EXPECT_EQ (copy.getAttribute (AudioLooper::LoopEnabled), 0.0f);
}

TEST_F (Generators, ASyncedLooperFitsItsLoopToWholeQuartersAtTheTempo)
{
    auto& looper = addSynth<AudioLooper> ("AudioLooper", "Looper");
    // Only the length of 23000 samples matters here, since nothing is rendered and the contents
    // are never read.
    looper.getBuffer().loadFromEmbeddedData (juce::AudioSampleBuffer (1, 23000), sampleRate);
    looper.setAttribute (AudioLooper::SyncMode, 2.0f, juce::dontSendNotification);

    // One quarter at 120 BPM is 22050 samples.
    looper.tempoChanged (120.0);
    // The loop is slightly longer than the quarter, so it is read about 4 percent faster to end on
    // the beat. At 60 BPM the quarter doubles to 44100 samples and the ratio halves.
    EXPECT_DOUBLE_EQ (looper.getPlaybackRatio(), 23000.0 / 22050.0);
    looper.tempoChanged (60.0);
    EXPECT_DOUBLE_EQ (looper.getPlaybackRatio(), 23000.0 / 44100.0);

    // In this mode the tempo, still 60, no longer counts, and the ratio returns to the file's rate
    // over the host's, which are equal here.
    looper.setAttribute (AudioLooper::SyncMode, 1.0f, juce::dontSendNotification);
    EXPECT_DOUBLE_EQ (looper.getPlaybackRatio(), 1.0);
}
} // namespace
} // namespace vexa::test
