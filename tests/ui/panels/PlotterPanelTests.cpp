/*
 * Checks the panel that plots a modulator's output over time. The fixture puts an LFO into a
 * synth's gain chain, and the tests fill the root tile from JSON that names a processor by its id.
 * The drawing tests then render about a second of the LFO, pump the message loop until the painted
 * component holds enough of the curve, and count pixels. Colours come from the JSON or else from
 * the plotter, for which an unconnected ModulationPlotter gives the values to compare with.
 */
#include "core/processors/synths/ModulatorSynthChain.h"
#include "modules/modulators/LfoModulator.h"
#include "modules/modulators/ModulatorModules.h"
#include "modules/synths/SynthModules.h"
#include "support/Painting.h"
#include "ui/panels/ConnectionLists.h"
#include "ui/panels/PanelRegistration.h"
#include "ui/panels/modules/PlotterPanel.h"
#include "ui/tiles/TileFixture.h"
#include "ui/tiles/panels/PanelWithProcessorConnection.h"
#include "ui/widgets/WidgetTesting.h"

namespace vexa::test
{
namespace
{
struct PlotterPanelTests : TileFixture
{
    PlotterPanelTests()
    {
        registerModulatorModules (controller.getModuleRegistry());
        registerSynthModules (controller.getModuleRegistry());
        registerPanels (controller);
        controller.setBufferSpecifications (44100.0, 512);

        auto& synth = addModule<ModulatorSynth> (*controller.getMainSynthChain(), "SineSynth", "Synth");
        lfo = &addModule<LfoModulator> (synth.getGainChain(), LfoModulator::typeId, "LFO");
        // Without a fade-in the first cycle already swings over the full range, which the counts
        // of high and low columns rely on.
        lfo->setAttribute (LfoModulator::FadeIn, 0.0f, juce::dontSendNotification);
    }

    /** A second of the LFO's output, as its chain renders it. */
    void run()
    {
        std::vector<float> values (512), scratch (512);

        // The integer division gives 86 blocks, or 44032 samples, just short of a second at 44100
        // Hz.
        for (int i = 0; i < 44100 / 512; ++i)
        {
            // The buffer goes back to 1 before the next block, so that no output of the last block
            // carries over into it.
            std::fill (values.begin(), values.end(), 1.0f);
            lfo->render (values.data(), scratch.data(), 0, 512);
        }
    }

    // Belongs to the synth's gain chain; the fixture only borrows it.
    LfoModulator* lfo = nullptr;
};

TEST_F (PlotterPanelTests, DrawsTheCurveOfAnLfoThatRuns)
{
    root.setContent (json (R"({ "Type": "Plotter", "ProcessorId": "LFO", "Index": 0,
                                "ColourData": { "bgColour": "0xff101010", "itemColour1": "0xffff0000", "itemColour2": "0xffff0000" } })"));
    auto* plotter = dynamic_cast<PanelWithProcessorConnection&> (*root.getCurrentFloatingPanel()).getContent<juce::Component>();
    ASSERT_NE (plotter, nullptr);
    plotter->setSize (380, 200);

    const auto countCurve = [] (const juce::Image& picture, juce::Rectangle<int> area)
    { return countPixels (picture, area, juce::Colour (0xffff0000), 40); };

    run();
    // The bound is 15200 of 76000 pixels, a fifth. A sine from 0 to 1 fills half of a full plot,
    // so the wait can end while the plot is still filling up.
    ASSERT_TRUE (pumpUntil ([&] { return countCurve (paintToImage (*plotter), { 0, 0, 380, 200 }) > 380 * 40; }, 10000)) << "no curve";

    const auto picture = paintToImage (*plotter);
    savePicture (picture, "plotter-lfo");

    // Three cycles of a sine from 0 to 1: the fill reaches the top at the peaks and leaves most of the top in the troughs.
    int numTopColumns = 0, numEmptyColumns = 0;

    for (int x = 0; x < 380; ++x)
    {
        // A strip one pixel wide gives the curve's height at x: more than 180 of 200 rows is a
        // value above 0.9, fewer than 40 one below 0.2.
        const auto filled = countCurve (picture, { x, 0, 1, 200 });
        numTopColumns += filled > 180 ? 1 : 0;
        numEmptyColumns += filled < 40 ? 1 : 0;
    }

    // Over the full width a sine would spend about 78 of the 380 columns above 0.9 and 112 below
    // 0.2, so a bound of 6 also holds for a partly filled plot.
    EXPECT_GT (numTopColumns, 6);
    EXPECT_GT (numEmptyColumns, 6);
}

/** A panel set up without colours of its own takes the plotter's, rather than colours that are all transparent. */
TEST_F (PlotterPanelTests, DrawsTheCurveWithTheColoursOfThePlotterWhenGivenNone)
{
    root.setContent (json (R"({ "Type": "Plotter", "ProcessorId": "LFO", "Index": 0 })"));
    auto* plotter = dynamic_cast<PanelWithProcessorConnection&> (*root.getCurrentFloatingPanel()).getContent<juce::Component>();
    ASSERT_NE (plotter, nullptr);
    plotter->setSize (380, 200);

    const ModulationPlotter unconnected (controller.getGlobalUIUpdater());

    for (const auto id : { 0x100, 0x1, 0x2, 0x3 })
        EXPECT_EQ (plotter->findColour (id), unconnected.findColour (id)) << id;

    // The curve of three cycles of a sine from 0 to 1, in the white of the plot's top fading to that of its bottom.
    const auto countCurve = [] (const juce::Image& picture)
    {
        // Coverage counts here rather than colour, because the fill fades towards the bottom: an
        // alpha of 0x30, 48 of 255, is enough.
        int count = 0;

        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                count += picture.getPixelAt (x, y).getAlpha() >= 0x30 ? 1 : 0;

        return count;
    };

    run();
    ASSERT_TRUE (pumpUntil ([&] { return countCurve (paintToImage (*plotter)) > 380 * 40; }, 10000)) << "no curve";
    takePicture (*plotter, "plotter-default-colours");
}

TEST_F (PlotterPanelTests, ListsTheModulatorsAndTakesThePanelColoursOnlyForOne)
{
    const auto plotterFor = [this] (const juce::String& id) -> std::pair<PanelWithProcessorConnection*, juce::Component*> {
        // The second call replaces the content, so what the first call returned is not used after
        // it.
        root.setContent (json (R"({ "Type": "Plotter", "ProcessorId": ")" + id + R"(", "Index": 0, "ColourData": {
                                    "bgColour": "0xff101010", "itemColour1": "0xffff0000", "itemColour2": "0xff00ff00",
                                    "itemColour3": "0xff0000ff", "textColour": "0xff808080" } })"));
        auto& panel = dynamic_cast<PanelWithProcessorConnection&> (*root.getCurrentFloatingPanel());
        return { &panel, panel.getContent<juce::Component>() };
    };

    const auto [panel, plotter] = plotterFor ("LFO");
    ASSERT_NE (plotter, nullptr);
    const auto listed = listedIn (*panel, 1);
    EXPECT_TRUE (listed.contains ("LFO"));
    EXPECT_TRUE (listed.contains ("GainModulation")) << "a chain of modulators varies in time as well";
    EXPECT_FALSE (listed.contains ("Synth"));

    // The background lands on 0x100, the three item colours on 0x1, 0x2 and 0x10, and the text
    // colour on 0x3. Five different values would show two of them swapped.
    for (const auto& [id, colour] : std::initializer_list<std::pair<int, juce::uint32>> {
             { 0x100, 0xff101010 }, { 0x1, 0xffff0000 }, { 0x2, 0xff00ff00 }, { 0x10, 0xff0000ff }, { 0x3, 0xff808080 } })
        EXPECT_EQ (plotter->findColour (id), juce::Colour (colour)) << id;

    // A sound generator gets a plotter that nothing feeds and that keeps its own colours.
    const auto [other, still] = plotterFor ("Synth");
    ASSERT_NE (still, nullptr);
    EXPECT_EQ (other->getCurrentProcessor(), ProcessorHelpers::findProcessorWithId (controller.getMainSynthChain(), "Synth"));
    const ModulationPlotter unused (controller.getGlobalUIUpdater());

    for (const auto id : { 0x100, 0x1, 0x2, 0x10, 0x3 })
    {
        ASSERT_EQ (still->isColourSpecified (id), unused.isColourSpecified (id)) << id;

        // For a colour that is not specified findColour() falls back to the look and feel, which
        // says nothing about the panel.
        if (unused.isColourSpecified (id))
        {
            EXPECT_EQ (still->findColour (id), unused.findColour (id)) << id;
        }
    }
}
} // namespace
} // namespace vexa::test
