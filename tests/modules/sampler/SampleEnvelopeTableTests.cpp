/*
 * Checks the curves for gain, pitch and low-pass cutoff that a sampler sound can carry along its
 * sample. A curve is the exported text of a table's points, set as a sound property; the sound
 * then keeps an envelope table that turns values from 0 to 1 into gains, ratios or cutoffs. The
 * tests read those values directly, after table edits delivered by the message loop, and through
 * rendered voices and previews. Index 0 is the gain table and index 2 the low-pass table.
 */
#include "modules/sampler/SampleEnvelopeTable.h"
#include "modules/sampler/SamplerFixture.h"

namespace vexa::test
{
struct SampleEnvelopeTableTest : SamplerFixture
{
    using Kind = ModulatorSamplerSound::EnvelopeTable::Kind;

    static juce::String flatCurve (float value) { return rampCurve (value, value); }

    // Writes a curve of two points, at the start and the end of the sample, as the text a table
    // property holds. The numbers are table values, not gains: a gain curve from 0.25 to 0.75 runs
    // from a gain of 0.5 to one of 1.5.
    static juce::String rampCurve (float start, float end)
    {
        SampleLookupTable table;
        juce::Array<Table::GraphPoint> points;
        points.add ({ 0.0f, start, 0.5f });
        points.add ({ 1.0f, end, 0.5f });
        table.setGraphPoints (points);
        return table.exportPoints();
    }
};

TEST_F (SampleEnvelopeTableTest, TableValuesBecomeGainsRatiosAndCutoffs)
{
    using Table = ModulatorSamplerSound::EnvelopeTable;
    // A gain is twice its table value, so 0.5 leaves the sound as it is; a pitch value of 1 is one
    // semitone up, a ratio of about 1.0595.
    EXPECT_FLOAT_EQ (Table::convert (Kind::Gain, 0.5f), 1.0f);
    EXPECT_FLOAT_EQ (Table::convert (Kind::Pitch, 1.0f), std::pow (2.0f, 1.0f / 12.0f));
    EXPECT_FLOAT_EQ (Table::convert (Kind::LowPass, 1.0f), 20000.0f);
    EXPECT_FLOAT_EQ (Table::convert (Kind::LowPass, 0.0f), 0.0f);

    EXPECT_EQ (Table::getValueText (Kind::Gain, 0.5f), "0.0dB");
    EXPECT_EQ (Table::getValueText (Kind::Pitch, 0.0f), "-100 ct");
    EXPECT_EQ (Table::getValueText (Kind::LowPass, 1.0f), "20.0 kHz");
    EXPECT_EQ (Table::getValueText (Kind::LowPass, 0.01f), juce::String (juce::roundToInt (Table::convert (Kind::LowPass, 0.01f))) + " Hz");
}

TEST_F (SampleEnvelopeTableTest, ATableComesAndGoesWithItsTextAndKeepsItsCurveMeanwhile)
{
    load (mapOf ({ sample (writeFile ("a.wav", 1000)) }));
    auto& sound = soundAt (0);

    sound.setSampleProperty (SampleIds::GainTable, flatCurve (0.25f));
    auto* table = sound.getEnvelopeTable (0);
    ASSERT_NE (table, nullptr);
    // 1000 / 32 is 31 in whole numbers, and one more value makes 32.
    EXPECT_EQ (table->getNumValues(), 1000 / 32 + 1);
    EXPECT_NEAR (table->getValueAt (500.0), 0.5f, 1.0e-3f);

    // A new text does not replace the table while there is one: the same object stays, and its
    // gain remains 0.5 where the new curve would give 1.5.
    sound.setSampleProperty (SampleIds::GainTable, flatCurve (0.75f));
    EXPECT_EQ (sound.getEnvelopeTable (0), table);
    EXPECT_NEAR (table->getValueAt (1.0e9), 0.5f, 1.0e-3f);
    EXPECT_NEAR (table->getValueAt (-1.0e9), 0.5f, 1.0e-3f);

    sound.setSampleProperty (SampleIds::GainTable, "");
    // The sound has let go of its table here, so the pointer taken above is not used past this
    // point.
    EXPECT_EQ (sound.getEnvelopeTable (0), nullptr);
}

TEST_F (SampleEnvelopeTableTest, ATableStoredInTheMapSpansTheWholeFile)
{
    auto stored = sample (writeFile ("a.wav", 1000));
    stored.setProperty (SampleIds::GainTable, rampCurve (0.25f, 0.75f), nullptr);
    load (mapOf ({ stored }));

    const auto* table = soundAt (0).getEnvelopeTable (0);
    ASSERT_NE (table, nullptr);
    EXPECT_EQ (table->getNumValues(), 1000 / 32 + 1);
    EXPECT_NEAR (table->getValueAt (0.0), 0.5f, 1.0e-2f);
    EXPECT_NEAR (table->getValueAt (500.0), 1.0f, 5.0e-2f);
    EXPECT_NEAR (table->getValueAt (1000.0), 1.5f, 2.0e-2f);
}

TEST_F (SampleEnvelopeTableTest, AnEditThatArrivesLaterIsStoredInTheSoundAndTheValuesFollow)
{
    load (mapOf ({ sample (writeFile ("a.wav", 1000)) }));
    auto& sound = soundAt (0);
    const auto text = flatCurve (0.25f);
    sound.setSampleProperty (SampleIds::GainTable, text);
    auto* table = sound.getEnvelopeTable (0);
    ASSERT_NE (table, nullptr);

    // As an editor adds a point: its event is sent asynchronously.
    table->getTable().addTablePoint (0.5f, 1.0f, 0.5f);

    // The text is waited for first and the values further down, since the new text does not mean
    // that the values are rebuilt yet.
    ASSERT_TRUE (pumpUntil ([&] { return sound.getData()[SampleIds::GainTable].toString() != text; }));
    EXPECT_EQ (sound.getData()[SampleIds::GainTable].toString(), table->getTable().exportPoints());
    EXPECT_EQ (sound.getEnvelopeTable (0), table);
    // The new point has the value 1 at half of the file, a gain of 2 around sample 500. The old
    // flat curve gives 0.5 there, so passing 1.5 shows that the values were rebuilt.
    ASSERT_TRUE (pumpUntil ([&] { return table->getValueAt (500.0) > 1.5f; }));

    // A waveform shown under the curve is given the sound's file again once the values are rebuilt.
    struct Waveform final : ModulatorSamplerSound::EnvelopeTable::Display
    {
        void setReader (std::unique_ptr<juce::AudioFormatReader> reader) override { lengths.push_back (reader != nullptr ? reader->lengthInSamples : -1); }
        std::vector<juce::int64> lengths;
    };

    {
        Waveform waveform;
        table->setDisplay (&waveform);
        table->getTable().addTablePoint (0.25f, 0.5f, 0.5f);
        ASSERT_TRUE (pumpUntil ([&] { return ! waveform.lengths.empty(); }));
        EXPECT_EQ (waveform.lengths, std::vector<juce::int64> { 1000 });
    }

    // The waveform was destroyed at the end of the block above and never taken off the table, so
    // this rebuild runs with its display already gone. Nothing is expected of it but that it
    // returns.
    table->rebuildLookup();
}

TEST_F (SampleEnvelopeTableTest, AFileShorterThanOneStepStillHasValuesToRead)
{
    load (mapOf ({ sample (writeFile ("short.wav", 20)) }));
    soundAt (0).setSampleProperty (SampleIds::LowPassTable, flatCurve (1.0f));
    auto* table = soundAt (0).getEnvelopeTable (2);

    ASSERT_NE (table, nullptr);
    // By the count seen for longer files, 20 samples would give 20 / 32 + 1 = 1 value, but at
    // least two are asked for.
    EXPECT_GE (table->getNumValues(), 2);

    for (double position : { 0.0, 19.0, 1000.0 })
        EXPECT_FLOAT_EQ (table->getValueAt (position), 20000.0f);
}

TEST_F (SampleEnvelopeTableTest, TheGainEnvelopeScalesWhatTheVoicePlays)
{
    load (mapOf ({ sample (writeFile ("a.wav")) }));
    soundAt (0).setSampleProperty (SampleIds::GainTable, flatCurve (0.25f));

    const auto left = render (sampler, 2, { noteOn (60) });

    for (int i = 0; i < 2 * blockSize; ++i)
        ASSERT_NEAR (left[(size_t) i], 0.5f * signalAt (0, i), 1.0e-3f) << i;

    juce::AudioSampleBuffer buffer (1, 256);
    buffer.clear();
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 1.0f, 256);
    soundAt (0).getEnvelopeTable (0)->applyToBuffer (buffer, 0);
    EXPECT_NEAR (buffer.getSample (0, 100), 0.5f, 1.0e-3f);
}

TEST_F (SampleEnvelopeTableTest, TheGainEnvelopeRampsOnlyWhereItMovesByAThousandthWithinTheBlock)
{
    // The key ranges do not overlap, so each note starts just one sound, and each note is its
    // sound's root, so no pitch change disturbs the comparison.
    load (mapOf ({ sample (writeFile ("a.wav"), 0, 63, 60), sample (writeFile ("b.wav"), 64, 127, 96) }));

    // Over the whole file the first curve moves by 0.04 in gain, less than a thousandth in one block; the second by 1.0.
    soundAt (0).setSampleProperty (SampleIds::GainTable, rampCurve (0.25f, 0.27f));
    soundAt (1).setSampleProperty (SampleIds::GainTable, rampCurve (0.25f, 0.75f));

    for (const auto& [index, note, ramps] : { std::tuple (0, 60, false), std::tuple (1, 96, true) })
    {
        const auto* table = soundAt (index).getEnvelopeTable (0);
        ASSERT_NE (table, nullptr);

        const auto from = table->getValueAt (0.0), to = table->getValueAt ((double) blockSize);
        ASSERT_GT (to, from);
        ASSERT_EQ (to - from >= 0.001f, ramps) << note;

        const auto left = render (sampler, 1, { noteOn (note) });

        for (int i = 0; i < blockSize; ++i)
        {
            // Above the threshold the gain moves in a straight line from its value at the block's
            // start towards the one at its end; below it the starting gain holds for the whole
            // block.
            const auto gain = ramps ? from + (to - from) * (float) i / (float) blockSize : from;
            ASSERT_NEAR (left[(size_t) i], gain * signalAt (0, i), 1.0e-5f) << note << " at " << i;
        }

        sampler.resetAllVoices();
    }
}

TEST_F (SampleEnvelopeTableTest, APreviewsLowPassKeepsTheLowsAndTakesTheHighs)
{
    load (mapOf ({ sample (writeFile ("a.wav", 1000)) }));
    soundAt (0).setSampleProperty (SampleIds::LowPassTable, flatCurve (0.2f));
    const auto* table = soundAt (0).getEnvelopeTable (2);
    ASSERT_NE (table, nullptr);
    ASSERT_LT (table->getValueAt (500.0), 1000.0f);

    // A constant passes; the highest frequency there is, alternating signs, all but goes.
    juce::AudioSampleBuffer constant (1, 1000), alternating (1, 1000);

    for (int i = 0; i < 1000; ++i)
    {
        constant.setSample (0, i, 1.0f);
        alternating.setSample (0, i, i % 2 == 0 ? 1.0f : -1.0f);
    }

    table->applyToBuffer (constant, 0);
    table->applyToBuffer (alternating, 0);
    // The constant is read at the last sample and the alternating signal from the middle on, which
    // leaves the filter time to settle.
    EXPECT_NEAR (constant.getSample (0, 999), 1.0f, 1.0e-2f);
    EXPECT_LT (alternating.getMagnitude (0, 500, 500), 0.1f);
}

TEST_F (SampleEnvelopeTableTest, APreviewCarriesTheSoundsPropertiesAndRepeatsItsLoop)
{
    load (mapOf ({ sample (writeFile ("a.wav", 44100)) }));
    auto& sound = soundAt (0);
    double rate = 0.0;

    EXPECT_EQ (sound.renderPreview (0, 0, 44100.0, rate).getNumSamples(), 44100);
    EXPECT_EQ (rate, 44100.0);

    sound.setSampleProperty (SampleIds::PitchTable, flatCurve (1.0f));
    // A semitone up plays faster by about 1.0595, which leaves some 41625 of the 44100 samples.
    EXPECT_NEAR (sound.renderPreview (0, 0, 44100.0, rate).getNumSamples(), 44100.0 / std::pow (2.0, 1.0 / 12.0), 2.0);
    sound.setSampleProperty (SampleIds::PitchTable, "");

    sound.setSampleProperty (SampleIds::Volume, -6);
    sound.setSampleProperty (SampleIds::LoopEnabled, 1);
    sound.setSampleProperty (SampleIds::LoopStart, 1000);
    sound.setSampleProperty (SampleIds::LoopEnd, 2000);

    const auto looped = sound.renderPreview (0, 0, 44100.0, rate);
    // 3 * 44100 = 132300 samples, three seconds at this rate.
    ASSERT_EQ (looped.getNumSamples(), 132300);
    // Five samples past the loop end at 2000 the playback is back at 1000 + 5, with the volume of
    // -6 dB applied.
    EXPECT_NEAR (looped.getSample (0, 2000 + 5), sound.getGainFactor() * signalAt (0, 1005), 1.0e-5f);

    // A loop that ends where it starts has no length, so the preview plays the file once, 44100
    // samples.
    sound.setSampleProperty (SampleIds::LoopEnd, 1000);
    EXPECT_EQ (sound.renderPreview (0, 0, 44100.0, rate).getNumSamples(), 44100);
}

TEST_F (SampleEnvelopeTableTest, ALowPassEnvelopeTakesTheEdgeOffTheSoundMoreWithMoreStages)
{
    // A sample that alternates from one sample to the next is all high frequency.
    juce::AudioSampleBuffer buzz (2, 100000);

    for (int i = 0; i < buzz.getNumSamples(); ++i)
        for (int channel = 0; channel < 2; ++channel)
            buzz.setSample (channel, i, i % 2 == 0 ? 0.5f : -0.5f);

    const auto file = folder / "buzz.wav";
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (file.createOutputStream().release(), 44100.0, 2, 32, {}, 0));
    writer->writeFromAudioSampleBuffer (buzz, 0, buzz.getNumSamples());
    // Deleting the writer finishes the file and closes the stream it took over, which must be done
    // before the sampler opens the file.
    writer = nullptr;

    // Keys up to the root only, so that the sound streams and no edit loads it whole.
    load (mapOf ({ sample (file, 0, 60, 60) }));
    soundAt (0).setSampleProperty (SampleIds::LowPassTable, flatCurve (0.3f));
    const auto oneStage = peak (render (sampler, 8, { noteOn (60) }));

    sampler.resetAllVoices();
    settle();
    sampler.setAttribute (ModulatorSampler::LowPassEnvelopeOrder, 12.0f, juce::dontSendNotification);
    EXPECT_EQ (sampler.getAttribute (ModulatorSampler::LowPassEnvelopeOrder), 12.0f);
    // Each stage stands for 6 of the order: 12 gives two stages and 18, further down, gives three.
    EXPECT_EQ (sampler.getLowPassStageCount(), 2);
    const auto twoStages = peak (render (sampler, 8, { makeEvent (VexaEvent::Type::NoteOn, 7, 0, 60) }));

    EXPECT_GT (oneStage, 0.0f);
    EXPECT_LT (oneStage, 0.25f);
    EXPECT_LT (twoStages, 0.5f * oneStage);

    // A filter made anew, as for a sound that gets its table again, starts with one stage; until then the order waits.
    soundAt (0).setSampleProperty (SampleIds::LowPassTable, "");
    soundAt (0).setSampleProperty (SampleIds::LowPassTable, flatCurve (0.3f));
    EXPECT_EQ (sampler.getLowPassStageCount(), 1);
    sampler.setAttribute (ModulatorSampler::LowPassEnvelopeOrder, 18.0f, juce::dontSendNotification);
    EXPECT_EQ (sampler.getLowPassStageCount(), 3);

    // The preview filters through one stage, whatever the voices use.
    double rate = 0.0;
    const auto preview = soundAt (0).renderPreview (0, 0, 44100.0, rate);
    ASSERT_EQ (preview.getNumSamples(), buzz.getNumSamples());
    const auto previewPeak = preview.getMagnitude (0, 50000, 1000);
    EXPECT_GT (previewPeak, 0.0f);
    EXPECT_LT (previewPeak, 0.25f);

    // Without sounds there is no filter, and an order waits for the next one.
    sampler.deleteAllSounds();
    sampler.setAttribute (ModulatorSampler::LowPassEnvelopeOrder, 24.0f, juce::dontSendNotification);
    // An order of 24 would give four stages, but with no filter to take it the count stays at the
    // three of before.
    EXPECT_EQ (sampler.getLowPassStageCount(), 3);
}
} // namespace vexa::test
