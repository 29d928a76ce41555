/*
 * Drives one LFO by hand, with no chain around it, and compares its samples, phase and display
 * data with numbers worked out in the tests. The usual path is attributes first, then a note-on,
 * then calculate, which points the LFO at a vector and renders the whole stretch as one block. The
 * phase counts positions in a 512-point table, so 256 is half a cycle. The tempo belongs to the
 * controller, which an LFO shares with its copy.
 */
#include "core/processors/modulators/ModulatorChain.h"
#include "data/SliderPackData.h"
#include "data/Table.h"
#include "data/ring/SimpleRingBuffer.h"
#include "modules/modulators/LfoModulator.h"
#include "modules/modulators/ModulatorFixture.h"

#include <numbers>

namespace vexa::test
{
namespace
{
using ::testing::Each;

struct Lfo : ModulatorFixture
{
    // Zeroed so that the bare waveform shows from the first sample; tests about fading or
    // smoothing set them again. The member lfo already exists here, as its initialiser runs before
    // this body.
    Lfo()
    {
        set (LfoModulator::FadeIn, 0.0f);
        set (LfoModulator::SmoothingTime, 0.0f);
    }

    void set (int index, float value) { lfo.setAttribute (index, value, juce::dontSendNotification); }
    void note (int number = 60) { lfo.handleVexaEvent (noteOn (number)); }

    LfoModulator& lfo = make<LfoModulator> (LfoModulator::typeId, 1);
};

TEST_F (Lfo, ASyncedSineRunsAtTheTempoSampleBySample)
{
    set (LfoModulator::TempoSync, 1.0f);
    set (LfoModulator::Frequency, 5.0f);
    controller.setBpm (120.0);
    // With the sync on, Frequency is an index of a note division, not hertz: index 5 is one cycle
    // per beat, and 120 beats a minute are 2 a second.
    EXPECT_DOUBLE_EQ (lfo.getCurrentFrequency(), 2.0);

    note();
    const auto values = calculate (lfo, 4096);
    // Table positions per sample: 2 / 44100 * 512 is about 0.0232, so 4096 samples cover some 95
    // of the 512 positions.
    const auto increment = 2.0 / sampleRate * 512.0;

    for (int n = 0; n < 4096; ++n)
        ASSERT_NEAR (values[(size_t) n], 0.5 + 0.5 * std::cos (n * increment * std::numbers::pi / 256.0), 1.0e-4) << n;

    // A tempo of 0 counts as 120.
    controller.setBpm (0.0);
    EXPECT_DOUBLE_EQ (lfo.getCurrentFrequency(), 2.0);
}

TEST_F (Lfo, DivisionsOutsideTheTableAreBounded)
{
    set (LfoModulator::TempoSync, 1.0f);
    controller.setBpm (120.0);

    for (const auto& [index, hertz] : { std::pair (19.0f, 2.0), { 40.0f, 2.0 }, { -3.0f, 0.5 }, { 0.0f, 0.5 } })
    {
        set (LfoModulator::Frequency, index);
        EXPECT_DOUBLE_EQ (lfo.getCurrentFrequency(), hertz) << index;
    }

    EXPECT_EQ (lfo.getAttribute (LfoModulator::Frequency), 0.0f);
}

TEST_F (Lfo, AFadeInReachesFullDepthAfterItsTime)
{
    // Standing still at the start of the saw, the output in gain mode is 1 minus the fade.
    set (LfoModulator::WaveFormType, (float) LfoModulator::Waveform::Saw);
    set (LfoModulator::Frequency, 0.0f);
    set (LfoModulator::FadeIn, 1000.0f);
    note();

    // 1000 ms are 44100 samples: the fade must be unfinished at 44096 and complete at 44101, which
    // leaves a little room for rounding.
    const auto values = calculate (lfo, 44200);
    EXPECT_NEAR (values[0], 1.0f, 0.001f);
    EXPECT_GT (values[44096], 0.0f);
    EXPECT_EQ (values[44101], 0.0f);
}

TEST_F (Lfo, StepsStartOnTheFirstSliderAndStopAtTheLastWithoutLoop)
{
    auto& steps = *lfo.getSliderPack (0);
    set (LfoModulator::NumSteps, 3.0f);

    for (int i = 0; i < 3; ++i)
        steps.setValue (i, 0.2f * (float) (i + 1));

    set (LfoModulator::WaveFormType, (float) LfoModulator::Waveform::Steps);
    set (LfoModulator::LoopEnabled, 0.0f);
    // Here the frequency is the rate of single steps, not of whole runs: 44100 / 441 gives 100
    // samples a step.
    set (LfoModulator::Frequency, (float) sampleRate / 100.0f);
    note();

    // A step lasts 100 samples; its first sample is the average of the old and the new value.
    const auto values = calculate (lfo, 500);
    EXPECT_FLOAT_EQ (values[0], 0.2f);
    EXPECT_FLOAT_EQ (values[98], 0.2f);
    // Sample 99 opens the second step with (0.2 + 0.4) / 2 = 0.3, and 199 the third with (0.4 +
    // 0.6) / 2 = 0.5.
    EXPECT_FLOAT_EQ (values[99], 0.3f);
    EXPECT_FLOAT_EQ (values[150], 0.4f);
    EXPECT_FLOAT_EQ (values[199], 0.5f);
    EXPECT_FLOAT_EQ (values[250], 0.6f);
    EXPECT_THAT (std::vector<float> (values.begin() + 300, values.end()), Each (0.6f));
}

TEST_F (Lfo, LegatoKeepsThePhaseWhileAKeyIsHeld)
{
    set (LfoModulator::Frequency, 10.0f);
    note (60);
    calculate (lfo, 1000);
    // About 116 positions after 1000 samples at 10 Hz, so a restart at 0 could not pass for a kept
    // phase. Legato is still at its default here, which is on.
    const auto phase = lfo.getPhase();

    note (62);
    EXPECT_EQ (lfo.getPhase(), phase);

    set (LfoModulator::Legato, 0.0f);
    note (64);
    EXPECT_EQ (lfo.getPhase(), 0.0);
}

TEST_F (Lfo, SurvivesSaveAndRestoreSampleBySample)
{
    set (LfoModulator::WaveFormType, (float) LfoModulator::Waveform::Triangle);
    set (LfoModulator::Frequency, 7.5f);
    set (LfoModulator::FadeIn, 20.0f);
    set (LfoModulator::SmoothingTime, 3.0f);
    set (LfoModulator::PhaseOffset, 0.25f);
    lfo.setIntensity (1.0f);

    auto& copy = copyOf (lfo, 1);
    EXPECT_EQ (copy.exportAsValueTree().toXmlString(), lfo.exportAsValueTree().toXmlString());

    note();
    copy.handleVexaEvent (noteOn (60));
    // 2048 samples outlast the fade of 20 ms (882 samples), so both the fading and the full-depth
    // part are compared, bit for bit.
    EXPECT_EQ (calculate (lfo, 2048), calculate (copy, 2048));
}

TEST_F (Lfo, RestoresMissingValuesAsZero)
{
    auto& copy = make<LfoModulator> (LfoModulator::typeId, 1);
    copy.restoreFromValueTree (juce::ValueTree ("Processor", { { "TempoSync", true } }));
    EXPECT_EQ (copy.getAttribute (LfoModulator::Frequency), 0.0f);
    EXPECT_EQ (copy.getAttribute (LfoModulator::Legato), 0.0f);
    // The exception: a missing LoopEnabled is restored as on, not as zero.
    EXPECT_EQ (copy.getAttribute (LfoModulator::LoopEnabled), 1.0f);

    copy.restoreFromValueTree (juce::ValueTree ("Processor"));
    // Division 0 has a rate above zero, so 0 Hz shows that the missing TempoSync was switched off
    // again too.
    EXPECT_EQ (copy.getCurrentFrequency(), 0.0);
}

TEST_F (Lfo, ShowsThePeriodOfAValueAndNoNumberWithoutAFrequency)
{
    const auto& chain = *dynamic_cast<ModulatorChain*> (lfo.getChildProcessor (LfoModulator::FrequencyChain));
    const auto infinite = juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x9e ms"));

    // The text is the length of a cycle times the value: 250 ms * 0.5 = 125 ms. At 0 Hz there is
    // no length to scale, not even by 0, and 1e-9 Hz would give 1e12 ms, more than a 32-bit
    // integer holds.
    for (const auto& [frequency, value, expected] : { std::tuple (4.0f, 0.5f, juce::String ("125 ms")),
                                                      { 4.0f, 0.0f, "0 ms" },
                                                      { 0.0f, 0.5f, infinite },
                                                      { 0.0f, 0.0f, infinite },
                                                      { 1.0e-9f, 1.0f, infinite } })
    {
        set (LfoModulator::Frequency, frequency);
        EXPECT_EQ (chain.getTableValueConverter() (value), expected) << frequency << " Hz, " << value;
        EXPECT_EQ (lfo.getTable (0)->getYValueText (value), expected) << frequency << " Hz, " << value;
    }
}

TEST_F (Lfo, ASyncedLfoSurvivesSaveAndRestore)
{
    set (LfoModulator::TempoSync, 1.0f);
    set (LfoModulator::Frequency, 11.0f);
    set (LfoModulator::WaveFormType, (float) LfoModulator::Waveform::Square);
    controller.setBpm (100.0);

    // The tempo was set before the copy exists, so the copy must reach the same frequency without
    // seeing a tempo change.
    auto& copy = copyOf (lfo, 1);
    EXPECT_EQ (copy.getAttribute (LfoModulator::Frequency), 11.0f);
    EXPECT_DOUBLE_EQ (copy.getCurrentFrequency(), lfo.getCurrentFrequency());

    note();
    copy.handleVexaEvent (noteOn (60));
    EXPECT_EQ (calculate (lfo, 8192), calculate (copy, 8192));
}

TEST_F (Lfo, ReadsItsTableFarBeyondTheRangeOfAnInteger)
{
    // The phase is never wrapped: half a cycle past 2^22 cycles lies beyond 2^31 table positions, at the sine's trough.
    set (LfoModulator::Frequency, 0.0f);
    // 4194304.5 * 512 is 2^31 + 256. Floats of this size are 0.5 apart, so the half cycle is still
    // held exactly.
    set (LfoModulator::PhaseOffset, 4194304.5f);
    note();

    EXPECT_GT (lfo.getPhase(), 2147483648.0);
    EXPECT_THAT (calculate (lfo, 16), Each (::testing::FloatNear (0.0f, 1.0e-6f)));
}

TEST_F (Lfo, ACustomTableWithoutLoopPlaysOnceAndHoldsItsEnd)
{
    auto& table = *lfo.getTable (0);
    juce::Array<Table::GraphPoint> ramp;
    ramp.add (Table::GraphPoint { 0.0f, 0.0f }, Table::GraphPoint { 1.0f, 0.8f });
    table.setGraphPoints (ramp);

    set (LfoModulator::WaveFormType, (float) LfoModulator::Waveform::Custom);
    set (LfoModulator::LoopEnabled, 0.0f);
    // This moves one table position per sample: sample 256 reads the middle of the ramp, and the
    // table has been played through after 512.
    set (LfoModulator::Frequency, (float) sampleRate / 512.0f);
    note();

    const auto values = calculate (lfo, 2048);
    EXPECT_NEAR (values[256], 0.4f, 0.01f);
    EXPECT_THAT (std::vector<float> (values.begin() + 600, values.end()), Each (table.getReadPointer()[511]));
}

TEST_F (Lfo, ShowsItsStepsAsA512PointTable)
{
    auto& steps = *lfo.getSliderPack (0);
    set (LfoModulator::NumSteps, 4.0f);

    for (int i = 0; i < 4; ++i)
        steps.setValue (i, 0.25f * (float) i);

    set (LfoModulator::WaveFormType, (float) LfoModulator::Waveform::Steps);
    // Four steps share the 512 points, 128 each, so the second slider starts at index 128. Unlike
    // in the audio, the edge is not averaged.
    const auto table = lfo.getWaveformTableValues (0);

    ASSERT_EQ (table.values.size(), 512u);
    EXPECT_EQ (table.values[127], 0.0f);
    EXPECT_EQ (table.values[128], 0.25f);
    EXPECT_EQ (table.values[511], 0.75f);
    EXPECT_EQ (lfo.scaleFunction (0.75f), 0.5f);
}

TEST_F (Lfo, ItsDisplayBufferDrawsTheCurrentWaveform)
{
    auto* display = lfo.getDisplayBuffer (0);
    ASSERT_NE (display, nullptr);
    ASSERT_NE (dynamic_cast<WaveformBroadcaster::BroadcasterPropertyObject*> (display->getPropertyObject().get()), nullptr);

    // The path of the square runs through both of its levels, which fill the area from top to bottom.
    set (LfoModulator::WaveFormType, (float) LfoModulator::Waveform::Square);
    // The display was fetched before the waveform changed, so its property object must look up the
    // current one when it draws.
    const auto path = display->getPropertyObject()->createPath ({ 0, 128 }, { -1.0f, 1.0f }, { 100.0f, 50.0f }, 0.0);
    EXPECT_EQ (path.getBounds(), juce::Rectangle<float> (100.0f, 50.0f));
}

TEST_F (Lfo, FeedsItsPlotterWhatItCalculates)
{
    struct : Modulation::Plotter
    {
        void connected (Modulation::Mode, Modulation::ValueTextConverter, std::function<void()>) override {}

        void addValues (std::span<const float> block) override
        {
            // Values beyond the 1024 slots are dropped. The fixed array needs no allocation, as
            // this runs under the guard in calculate.
            const auto count = std::min (block.size(), values.size() - numValues);
            std::copy_n (block.begin(), count, values.begin() + (std::ptrdiff_t) numValues);
            numValues += count;
        }

        std::array<float, 1024> values {};
        size_t numValues = 0;
    } plotter;

    set (LfoModulator::Frequency, 100.0f);
    lfo.setPlotter (&plotter);
    const auto values = calculate (lfo, 512);

    ASSERT_EQ (plotter.numValues, values.size());
    EXPECT_TRUE (std::equal (values.begin(), values.end(), plotter.values.begin()));
    // 512 samples at 100 Hz are about 1.16 cycles, so a moving output must span its range; two
    // flat lines would also have compared equal.
    EXPECT_GT (*std::max_element (values.begin(), values.end()) - *std::min_element (values.begin(), values.end()), 0.5f);

    // The LFO outlives this local plotter, so it must let go of it. The array has room for the
    // next 512 values, so a plotter still attached would show in the count.
    lfo.setPlotter (nullptr);
    calculate (lfo, 512);
    EXPECT_EQ (plotter.numValues, values.size());
}

TEST_F (Lfo, AlignsToTheTransportWhenSyncedToTheMasterClock)
{
    set (LfoModulator::TempoSync, 1.0f);
    set (LfoModulator::Frequency, 5.0f);
    note();
    calculate (lfo, 100);

    lfo.onTransportChange (true, 7.5);
    EXPECT_NE (lfo.getPhase(), 256.0);

    set (LfoModulator::SyncToMasterClock, 1.0f);
    lfo.onTransportChange (true, 7.5);
    // At one cycle per beat the fraction of the beat sets the phase: 7.5 gives 0.5 * 512 = 256,
    // and 3.25 gives 0.25 * 512 = 128.
    EXPECT_EQ (lfo.getPhase(), 256.0);
    lfo.onResync (3.25);
    EXPECT_EQ (lfo.getPhase(), 128.0);
}
} // namespace
} // namespace vexa::test
