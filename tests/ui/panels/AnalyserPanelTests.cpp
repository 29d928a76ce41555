/*
 * Checks that the analyser panel draws what its effect has heard, by sending sine tones through an
 * AnalyserEffect and counting coloured pixels in a painted image. The fixture builds the module
 * chain and registers the panels; a test then calls show to load the panel and play to pass audio
 * through the effect. The drawing follows later, so the tests pump messages until enough of the
 * curve is there, and only then take the picture they examine.
 */
#include "core/processors/synths/ModulatorSynthChain.h"
#include "data/ring/SimpleRingBuffer.h"
#include "modules/effects/AnalyserEffect.h"
#include "modules/effects/EffectModules.h"
#include "modules/modulators/ModulatorModules.h"
#include "modules/synths/SynthModules.h"
#include "support/Painting.h"
#include "support/Signals.h"
#include "ui/panels/PanelRegistration.h"
#include "ui/tiles/TileFixture.h"
#include "ui/tiles/panels/PanelWithProcessorConnection.h"

namespace vexa::test
{
namespace
{
// The JSON in show spells out the same three colours, so both places must change together, or the
// pixel counts look for colours that are not drawn.
const juce::Colour background (0xff101010), fill (0xffff0000), line (0xff00ff00);

/** An analyser behind a sine synthesiser, as a new one is, and a panel that shows it in red and green on black. */
struct AnalyserPanel : TileFixture
{
    AnalyserPanel()
    {
        auto& modules = controller.getModuleRegistry();
        registerEffectModules (modules);
        registerModulatorModules (modules);
        registerSynthModules (modules);
        registerPanels (controller);
        controller.setBufferSpecifications (44100.0, 512);

        // The synthesiser comes first because the analyser goes into its effect chain. The name
        // "Analyser" is what the ProcessorId in show refers to.
        auto& synth = addModule<ModulatorSynth> (*controller.getMainSynthChain(), "SineSynth", "Synth");
        analyser = &addModule<AnalyserEffect> (synth.getEffectChain(), AnalyserEffect::typeId, "Analyser");
    }

    juce::Component& show (int index)
    {
        root.setContent (json (R"({ "Type": "AudioAnalyser", "ProcessorId": "Analyser", "Index": )" + juce::String (index)
                               + R"(, "ColourData": { "bgColour": "0xff101010", "itemColour1": "0xffff0000", "itemColour2": "0xff00ff00" } })"));
        auto* view = dynamic_cast<PanelWithProcessorConnection&> (*root.getCurrentFloatingPanel()).getContent<juce::Component>();

        // Throws because ASSERT_NE can only be used in a function that returns void.
        if (view == nullptr)
            throw std::runtime_error ("no view");

        view->setSize (400, 200);
        return *view;
    }

    /** A tone that runs on from block to block. */
    void play (double frequency, int numSamples = 8192)
    {
        auto audio = makeSine (2, numSamples, frequency, 44100.0);
        analyser->applyEffect (audio, 0, numSamples);
    }

    static int countFilled (const juce::Image& picture, juce::Rectangle<int> area) { return countPixels (picture, area, fill, 40); }

    /** The highest filled pixel of a column, or the height when there is none. */
    static int getTopOfFill (const juce::Image& picture, int x)
    {
        for (int y = 0; y < picture.getHeight(); ++y)
            if (countFilled (picture, { x, y, 1, 1 }) > 0)
                return y;

        // An empty column gives the height, 200 here, so it never beats a filled one in the search
        // for the peak.
        return picture.getHeight();
    }

    AnalyserEffect* analyser = nullptr;
};

TEST_F (AnalyserPanel, ANewAnalysersOscilloscopeShowsItsFirstBlock)
{
    auto& view = show (1);
    play (441.0, 512);

    // The block is the newest sixteenth of the buffer, at the right.
    ASSERT_TRUE (pumpUntil ([&] { return countFilled (paintToImage (view), { 376, 0, 24, 100 }) > 100; }, 10000)) << "nothing drawn";

    const auto picture = paintToImage (view);
    savePicture (picture, "analyser-oscilloscope-first-block");
    EXPECT_EQ (countFilled (picture, { 0, 0, 360, 200 }), 0);
    EXPECT_EQ (analyser->getDisplayBuffer (0)->getNumSamples(), (int) analyser->getAttribute (AnalyserEffect::BufferSize));
}

TEST_F (AnalyserPanel, TheSpectrumOfASinePeaksAtItsFrequency)
{
    auto& view = show (2);

    // 1 kHz lies at ln (50) / ln (1000) of the width less 5 pixels, from 2.5.
    const auto peakX = juce::roundToInt (std::log (50.0) / std::log (1000.0) * 395.0 + 2.5);
    // With these numbers peakX is 226: 0.566 of 395 is 223.7, and 2.5 more gives 226.2.
    play (1000.0);
    ASSERT_TRUE (pumpUntil ([&] { return getTopOfFill (paintToImage (view), peakX) < 100; }, 10000)) << "no curve";

    const auto picture = paintToImage (view);
    savePicture (picture, "analyser-spectrum-panel");

    // The strict comparison keeps the leftmost of equally high columns.
    int highestX = 0;

    for (int x = 0; x < picture.getWidth(); ++x)
        if (getTopOfFill (picture, x) < getTopOfFill (picture, highestX))
            highestX = x;

    EXPECT_NEAR (highestX, peakX, 3);
    // For a peakX of 226 the two empty areas are x 0 to 185 and 286 to 399. Both stop at y 149, so
    // a low curve in the bottom 50 rows is allowed.
    EXPECT_EQ (countFilled (picture, { 0, 0, peakX - 40, 150 }), 0) << "nothing far below the tone";
    EXPECT_EQ (countFilled (picture, { peakX + 60, 0, 400 - peakX - 60, 150 }), 0) << "nothing far above it";
    EXPECT_GT (countPixels (picture, { 0, 0, 400, 200 }, line, 0x80), 2 * 200) << "the grid, under the curve";
}
} // namespace
} // namespace vexa::test
