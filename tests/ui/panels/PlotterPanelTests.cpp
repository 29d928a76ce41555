#include "core/processors/synths/ModulatorSynthChain.h"
#include "modules/modulators/LfoModulator.h"
#include "modules/modulators/ModulatorModules.h"
#include "modules/synths/SynthModules.h"
#include "support/Painting.h"
#include "ui/panels/PanelRegistration.h"
#include "ui/tiles/TileFixture.h"
#include "ui/tiles/panels/PanelWithProcessorConnection.h"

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
        lfo->setAttribute (LfoModulator::FadeIn, 0.0f, juce::dontSendNotification);
    }

    /** A second of the LFO's output, as its chain renders it. */
    void run()
    {
        std::vector<float> values (512), scratch (512);

        for (int i = 0; i < 44100 / 512; ++i)
        {
            std::fill (values.begin(), values.end(), 1.0f);
            lfo->render (values.data(), scratch.data(), 0, 512);
        }
    }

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
    ASSERT_TRUE (pumpUntil ([&] { return countCurve (paintToImage (*plotter), { 0, 0, 380, 200 }) > 380 * 40; }, 10000)) << "no curve";

    const auto picture = paintToImage (*plotter);
    savePicture (picture, "plotter-lfo");

    // Three cycles of a sine from 0 to 1: the fill reaches the top at the peaks and leaves most of the top in the troughs.
    int numTopColumns = 0, numEmptyColumns = 0;

    for (int x = 0; x < 380; ++x)
    {
        const auto filled = countCurve (picture, { x, 0, 1, 200 });
        numTopColumns += filled > 180 ? 1 : 0;
        numEmptyColumns += filled < 40 ? 1 : 0;
    }

    EXPECT_GT (numTopColumns, 6);
    EXPECT_GT (numEmptyColumns, 6);
}
} // namespace
} // namespace vexa::test
