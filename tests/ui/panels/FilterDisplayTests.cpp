#include "core/processors/synths/ModulatorSynthChain.h"
#include "data/ring/SimpleRingBuffer.h"
#include "modules/effects/CurveEq.h"
#include "modules/effects/EffectModules.h"
#include "modules/effects/PolyFilterEffect.h"
#include "support/Signals.h"
#include "support/SyntheticInput.h"
#include "ui/panels/PanelRegistration.h"
#include "ui/tiles/TileFixture.h"
#include "ui/tiles/panels/PanelWithProcessorConnection.h"
#include "ui/widgets/WidgetTesting.h"
#include "ui/widgets/displays/FilterGraph.h"

namespace vexa::test
{
namespace
{
struct FilterDisplays : TileFixture
{
    FilterDisplays()
    {
        registerEffectModules (controller.getModuleRegistry());
        registerPanels (controller);
        controller.setBufferSpecifications (44100.0, 512);
        addModule (effects(), "PolyphonicFilter", "Filter");
        eq = &addModule<CurveEq> (effects(), "CurveEq", "Eq");
        root.setSize (400, 200);
    }

    juce::Component& show (const juce::String& type, const juce::String& processor)
    {
        root.setContent (json (R"({ "Type": ")" + type + R"(", "ProcessorId": ")" + processor + "\" }"));
        auto* content = dynamic_cast<PanelWithProcessorConnection&> (*root.getCurrentFloatingPanel()).getContent<juce::Component>();

        if (content == nullptr)
            throw std::runtime_error ("no content");

        content->setSize (400, 200);
        return *content;
    }

    CurveEq* eq = nullptr;
};

TEST_F (FilterDisplays, ShowTheirGainLabelsAgainstTheirBackgroundWithoutColoursOfTheirOwn)
{
    for (const auto& [type, processor] : { std::pair ("FilterDisplay", "Filter"), { "DraggableFilterPanel", "Eq" } })
    {
        SCOPED_TRACE (type);
        const auto picture = takePicture (show (type, processor), juce::String ("filter-labels-") + type);
        EXPECT_GE (getContrastAgainst (picture, { 4, 4, 56, 18 }, { 60, 13 }), 4.5) << "the upper label";
    }
}

/** No audio has run, as in a host that has not started playing: the graph reads where the filter is from its settings. */
TEST_F (FilterDisplays, ShowTheFilterWhereItIsSetBeforeAnyAudio)
{
    auto* filter = ProcessorHelpers::findProcessorWithId (controller.getMainSynthChain(), "Filter");
    ASSERT_NE (filter, nullptr);

    for (const auto& [mode, name] : { std::pair (0.0f, "low-pass"), { 1.0f, "high-pass" } })
    {
        SCOPED_TRACE (name);
        filter->setAttribute (PolyFilterEffect::Mode, mode, juce::dontSendNotification);
        filter->setAttribute (PolyFilterEffect::Frequency, 1000.0f, juce::dontSendNotification);

        auto& graph = dynamic_cast<FilterGraph&> (show ("FilterDisplay", "Filter"));
        const auto gainAt = [&graph] (float frequency)
        {
            test::Mouse (graph).move ({ graph.frequencyToX (frequency), 100.0f });
            return graph.getTooltip().fromFirstOccurrenceOf (", ", false, false).upToFirstOccurrenceOf ("dB", false, false).getFloatValue();
        };

        // Second-order filters at 1 kHz, 40 dB down a decade beyond it: the low-pass of Butterworth 3 dB down at 1 kHz,
        // the high-pass of the filter's Q of 1 at 0 dB there.
        EXPECT_NEAR (gainAt (1000.0f), mode == 0.0f ? -3.0f : 0.0f, 0.5f);
        EXPECT_NEAR (gainAt (mode == 0.0f ? 100.0f : 10000.0f), 0.0f, 0.5f);
        EXPECT_LT (gainAt (mode == 0.0f ? 10000.0f : 100.0f), -35.0f);
        takePicture (graph, juce::String ("filter-before-audio-") + name);
    }
}

TEST_F (FilterDisplays, TheEqualisersSpectrumShowsUnderItsResponse)
{
    auto& overlay = show ("DraggableFilterPanel", "Eq");
    eq->enableSpectrumAnalyser (true);

    auto tone = makeSine (2, 8192, 1000.0, 44100.0);
    eq->applyEffect (tone, 0, tone.getNumSamples());

    // 1 kHz, on the graph of 376 pixels that lies 12 pixels inside the panel. Away from the response at 0 dB, from the labels
    // and from the faint grid, only the spectrum is bright.
    const auto x = 12 + juce::roundToInt (std::log (50.0) / std::log (1000.0) * 371.0 + 2.5);
    const auto countBright = [] (const juce::Image& picture, juce::Rectangle<int> area)
    {
        int count = 0;

        for (int py = area.getY(); py < area.getBottom(); ++py)
            for (int px = area.getX(); px < area.getRight(); ++px)
                count += getBrightness (picture, px, py) > 0x80 ? 1 : 0;

        return count;
    };

    ASSERT_TRUE (pumpUntil ([&] { return countBright (paintToImage (overlay), { x - 3, 40, 7, 50 }) > 30; }, 10000)) << "no spectrum";

    const auto picture = takePicture (overlay, "filter-eq-spectrum");
    EXPECT_EQ (countBright (picture, { 70, 40, x - 100, 50 }), 0) << "nothing far below the tone";
    EXPECT_GE (getContrastAgainst (picture, { 4 + 12, 4 + 12, 56, 18 }, { 80, 25 }), 4.5) << "the upper label";
}
} // namespace
} // namespace vexa::test
