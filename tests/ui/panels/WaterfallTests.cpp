/*
 * Loads generated wavetables into a synth and checks what the waterfall panel makes of them: how
 * many paths it draws, which one is current, its displacement and the sound it shows. The fixture
 * registers the modules and panels, adds one synth and sizes the root tile. A test first fills the
 * synth with load(), then builds a panel from JSON through openPanel(), either directly or by way
 * of open(), which also picks sound 0.
 */
#include "core/processors/synths/ModulatorSynthChain.h"
#include "modules/synths/SynthModules.h"
#include "modules/synths/WavetableSynth.h"
#include "support/Painting.h"
#include "ui/panels/PanelRegistration.h"
#include "ui/panels/modules/WaterfallComponent.h"
#include "ui/tiles/TileFixture.h"

namespace vexa::test
{
namespace
{
struct Waterfall : TileFixture
{
    Waterfall()
    {
        registerSynthModules (controller.getModuleRegistry());
        registerPanels (controller);
        // The last argument has to match the "ProcessorId" that openPanel() writes, or the panel
        // would not find this synth.
        synth = &addModule<WavetableSynth> (*controller.getMainSynthChain(), "WavetableSynth", "Wavetable");
        root.setSize (400, 200);
    }

    /** Sines that grow louder from table to table, or silence. */
    void load (int numTables, bool silent = false, int noteNumber = 60)
    {
        constexpr int size = 128;
        juce::AudioSampleBuffer tables (1, numTables * size);

        // Table t fills the samples from t * 128 on and peaks at (t + 1) / numTables: of 10 tables
        // the first reaches 0.1 and the last 1.0.
        for (int t = 0; t < numTables; ++t)
            for (int i = 0; i < size; ++i)
                tables.setSample (0, t * size + i, silent ? 0.0f : (float) (t + 1) / (float) numTables * std::sin ((float) i / size * 6.2832f));

        synth->loadWavetable (tables, size, false, noteNumber);
    }

    // The extra text is pasted in behind the ProcessorId, so it must be empty or start with a
    // comma.
    PanelWithProcessorConnection& openPanel (const juce::String& extra)
    {
        root.setContent (json (R"({ "Type": "WavetableWaterfall", "ProcessorId": "Wavetable")" + extra + " }"));
        return dynamic_cast<PanelWithProcessorConnection&> (*root.getCurrentFloatingPanel());
    }

    WaterfallComponent& open (const juce::String& extra = {})
    {
        auto* waterfall = openPanel (R"(, "Index": 0)" + extra).getContent<WaterfallComponent>();
        EXPECT_NE (waterfall, nullptr);
        return *waterfall;
    }

    WavetableSynth* synth = nullptr;
};

TEST_F (Waterfall, DrawsAtMostSixtyFourTablesAndNoneOfSilence)
{
    struct Case
    {
        int numTables;
        bool silent;
        int numPaths;
    };

    for (const auto& c : { Case { 256, false, 64 }, Case { 10, false, 10 }, Case { 10, true, 0 } })
    {
        load (c.numTables, c.silent);
        auto& waterfall = open();
        EXPECT_EQ (waterfall.getNumPaths(), c.numPaths) << c.numTables;

        if (c.numTables == 256)
            savePicture (paintToImage (waterfall), "waterfall");
    }
}

TEST_F (Waterfall, ThePositionPicksTheCurrentTableAmongTheDrawnOnes)
{
    load (256);
    auto& waterfall = open();
    ASSERT_EQ (waterfall.getNumPaths(), 64);
    const auto sound = waterfall.getDisplayData().sound;
    auto position = 0.0f;
    // The lambda reads position by reference, so the loop below moves the waterfall just by
    // assigning to it, without playing a note.
    waterfall.getDisplayData = [&] { return WaterfallComponent::DisplayData { position, sound }; };

    // Half way is path 32 of 64 and a quarter is path 16, while the very end stays on the last
    // index, 63.
    for (const auto& [newPosition, current] : { std::pair (1.0f, 63), { 0.0f, 0 }, { 0.5f, 32 }, { 0.25f, 16 } })
    {
        position = newPosition;
        EXPECT_TRUE (pumpUntil ([&] { return waterfall.getCurrentTableIndex() == current; })) << newPosition;
        EXPECT_EQ (waterfall.getNumPaths(), 64);
    }
}

TEST_F (Waterfall, AStoredDisplacementThatIsNoPairIsNone)
{
    load (10);
    EXPECT_EQ (open().getDisplacement(), juce::Point<float> (0.25f, 1.0f));
    EXPECT_EQ (open (R"(, "Displacement": 3)").getDisplacement(), juce::Point<float>());
    EXPECT_EQ (open (R"(, "Displacement": [0.5, 2])").getDisplacement(), juce::Point<float> (0.5f, 2.0f));
}
TEST_F (Waterfall, NamesEachSoundByItsKeyAndShowsTheOneOfItsIndex)
{
    // Note 62 lies two semitones above 60, so the name expected below is a D in the same octave.
    load (10, false, 62);
    auto& panel = openPanel (R"(, "Index": 0)");
    ASSERT_NE (panel.getContent<WaterfallComponent>(), nullptr);
    EXPECT_EQ (panel.getContent<WaterfallComponent>()->getNumPaths(), 10);

    const IndexComboBox* sounds = nullptr;

    for (auto* child : panel.getChildren())
        if (auto* box = dynamic_cast<const IndexComboBox*> (child))
            sounds = box;

    ASSERT_NE (sounds, nullptr);
    EXPECT_EQ (sounds->getText(), "D1") << "note 60 is in octave 1";

    // From here on the root gets new content, so panel and sounds are no longer used.
    EXPECT_EQ (openPanel (R"(, "Index": 1)").getContent<WaterfallComponent>(), nullptr) << "the synth has one sound";
    EXPECT_EQ (openPanel ({}).getContent<WaterfallComponent>(), nullptr) << "no sound is chosen";
}
} // namespace
} // namespace vexa::test
