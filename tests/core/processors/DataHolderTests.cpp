/*
 * Checks how processors hold tables, slider packs and audio samples: the creation and numbering of
 * slots, the sharing of one object between holders, and the storing of counts and loops in a value
 * tree. It also checks the text of a table's values, which depends on its modulator's mode,
 * intensity and polarity and on the converters registered with it. The last case needs no fixture
 * because it destroys the controller itself.
 */
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/TreeFixture.h"
#include "core/processors/data/AudioSampleProcessor.h"
#include "core/processors/data/LookupTableProcessor.h"
#include "data/SliderPackData.h"

namespace vexa::test
{
namespace
{
using DataHolders = TreeFixture;
using DataType = plyx::ExternalData::DataType;

// Both bases sit in one object, so the text of the table can follow the settings of the velocity
// modulator.
struct TableModulator : VelocityFollower, LookupTableProcessor
{
    TableModulator (MainController* controller, Mode initialMode)
        : VelocityFollower (controller, "Curve", 1, initialMode), LookupTableProcessor (controller, 1)
    {
    }

    juce::String textFor (float value) { return getTable (0)->getYValueText (value); }
};
} // namespace

TEST_F (DataHolders, ADynamicHolderCreatesOnDemandAndStoresItsCounts)
{
    ProcessorWithDynamicExternalData holder (&controller), restored (&controller);
    // Asking an empty holder for index 2 creates the slots 0 to 2, which is why a count of 3 is
    // stored below.
    auto* pack = holder.getSliderPack (2);

    ASSERT_NE (pack, nullptr);
    EXPECT_TRUE (holder.confirmDataObject());
    EXPECT_EQ (holder.getSliderPack (2), pack);
    EXPECT_EQ (pack->getUndoManager(), controller.getControlUndoManager());
    // A negative or far too large index gives null and creates nothing, so no count of tables is
    // stored below.
    EXPECT_EQ (holder.getTable (-1), nullptr);
    EXPECT_EQ (holder.getTable (2000000000), nullptr);

    juce::ValueTree state ("State");
    holder.saveComplexDataTypeAmounts (state);
    EXPECT_TRUE (state.isEquivalentTo ({ "State", { { "NumSliderPacks", 3 } } }));

    restored.restoreComplexDataTypes (state);
    // An index beyond the end appends at the next free slot: 3 packs were restored, so the one
    // registered at 10 lands at 3.
    restored.registerExternalObject (DataType::SliderPack, 10, pack);
    EXPECT_EQ (restored.getNumDataObjects (DataType::SliderPack), 4);
    EXPECT_EQ (restored.getSliderPack (3), pack);

    restored.registerExternalObject (DataType::Table, 0, pack);
    EXPECT_NE (static_cast<ComplexDataUIBase*> (restored.getTable (0)), pack);
}

TEST_F (DataHolders, LinkedSlotsShareAnObjectThatOutlivesItsFirstHolder)
{
    ProcessorWithStaticExternalData target (&controller, 2, 0);
    LookupTableProcessor single (&controller, 1);
    auto* own = target.getTable (0);
    Table* shared = nullptr;

    {
        LookupTableProcessor source (&controller, 1);
        shared = source.getTable (0);

        // The last two arguments are the index in the source and the index here. The target has
        // only tables 0 and 1, so slot 2 is ignored, and the source's missing table 5 leaves the
        // target's own table 0 in place. The single holder can grow, so slot 7 becomes its next
        // one, 1.
        target.linkTo (DataType::Table, source, 0, 1);
        target.linkTo (DataType::Table, source, 0, 2);
        target.linkTo (DataType::Table, source, 5, 0);
        single.linkTo (DataType::Table, source, 0, 7);
        EXPECT_TRUE (source.isLinked (DataType::Table, 0));
    }

    EXPECT_EQ (target.getTable (0), own);
    EXPECT_EQ (target.getTable (1), shared);
    EXPECT_EQ (target.getTable (2), nullptr);
    EXPECT_EQ (single.getTable (1), shared);
    // The source is gone, so the two references are those of the target and of the single holder.
    EXPECT_EQ (shared->getReferenceCount(), 2);
}

TEST_F (DataHolders, ATableShowsItsValuesInTheUnitOfItsTarget)
{
    auto& modulator = dynamic_cast<TableModulator&> (
        *root.getPitchChain().getHandler()->add (std::make_unique<TableModulator> (&controller, ModulationMode::PitchMode)));
    modulator.setIntensity (0.5f);
    // Half an octave is 6 semitones, and a bipolar value of 0 counts as -1.
    EXPECT_EQ (modulator.textFor (0.0f), "-6.00 st");
    EXPECT_EQ (ProcessorHelpers::getIdsOfProcessorsWithData (&root, DataType::Table), juce::StringArray ("Curve"));
    EXPECT_TRUE (ProcessorHelpers::getIdsOfProcessorsWithData (&root, DataType::AudioFile).isEmpty());

    modulator.addYValueConverter ([] (float) { return "old"; }, &root);
    modulator.addYValueConverter ([] (float) { return "new"; }, &root);
    EXPECT_EQ (modulator.textFor (0.0f), "new");

    // A converter of the same processor replaces the earlier one, but two processors leave no
    // common unit, so the modulator's own is shown.
    modulator.addYValueConverter ([] (float) { return "rival"; }, &root.getGainChain());
    EXPECT_EQ (modulator.textFor (0.0f), "-6.00 st");

    // A processor that has gone counts no more: its unit leaves with it, and a single other one's is shown.
    for (const auto withRival : { false, true })
    {
        auto& table = dynamic_cast<TableModulator&> (
            *root.getPitchChain().getHandler()->add (std::make_unique<TableModulator> (&controller, ModulationMode::PitchMode)));
        table.setIntensity (0.5f);
        auto temporary = std::make_unique<GainEffect> (&controller, "Temporary");
        table.addYValueConverter ([] (float) { return "temporary"; }, temporary.get());

        if (withRival)
            table.addYValueConverter ([] (float) { return "rival"; }, &root.getGainChain());

        EXPECT_EQ (table.textFor (0.0f), withRival ? "-6.00 st" : "temporary");
        temporary.reset();
        table.updateYValueConverters();
        EXPECT_EQ (table.textFor (0.0f), withRival ? "rival" : "-6.00 st");
    }

    modulator.setIsBipolar (false);
    EXPECT_EQ (modulator.textFor (1.0f), "6.00 st");

    auto& gain = dynamic_cast<TableModulator&> (
        *root.getGainChain().getHandler()->add (std::make_unique<TableModulator> (&controller, ModulationMode::GainMode)));
    gain.setIntensity (0.5f);
    // 1 - 0.5 + 0.5 * 0.5 is 0.75, or -2.5 dB.
    EXPECT_EQ (gain.textFor (0.5f), "-2.5 dB");
}

TEST_F (DataHolders, AnAudioFilesLoopIsStoredWithinItsRange)
{
    juce::AudioSampleBuffer samples (1, 1000);
    fill (samples, 0.5f);

    AudioSampleProcessor holder (&controller);
    holder.getBuffer().loadFromEmbeddedData (samples, 44100.0);

    // Range and loop as restored, and then as stored again.
    const std::array<int, 8> cases[] { { 100, 900, 50, 2000, 100, 900, 100, 900 },
                                       { 100, 900, 0, 0, 100, 900, 100, 900 },
                                       { 0, 800, 200, 300, 0, 800, 200, 300 } };
    // A loop from 50 to 2000 is cut to the range from 100 to 900, an empty one becomes the whole
    // range, and one that lies inside is kept.
    const char* keys[] { "min", "max", "loopStart", "loopEnd" };

    for (const auto& values : cases)
    {
        juce::ValueTree state ("State", { { "FileName", holder.getBuffer().toBase64String() } }), stored ("State");

        for (size_t i = 0; i < 4; ++i)
            state.setProperty (keys[i], values[i], nullptr);

        holder.restoreAudioSampleState (state);
        holder.saveAudioSampleState (stored);

        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ ((int) stored[keys[i]], values[4 + i]) << keys[i];
    }
}
TEST (AudioSampleHolder, LetsGoOfAPoolThatWentBeforeIt)
{
    auto controller = std::make_unique<TestController>();
    auto holder = std::make_unique<AudioSampleProcessor> (controller.get());
    holder->getBuffer().fromBase64String ({});

    // Its pool goes with the controller, as an expansion's pool may go before the modules that follow it.
    controller.reset();
    // The controller was passed as a raw pointer and is gone, so the destructor has to get by
    // without it.
    holder.reset();
}
} // namespace vexa::test
