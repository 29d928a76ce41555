/*
 * Builds one module chain with a sound generator, effects, modulators, a MIDI player and a
 * wavetable synth, then shows panels in a root tile from JSON descriptions and checks what they
 * display. The first test runs through all registered panel types; the later ones pin down
 * particular panels: which data object they edit, what their selectors list and how ColourData
 * reaches the drawn widget. Each test sets content on the shared root and then reads the current
 * panel back from it, so a panel or widget pointer is only good until the next setContent.
 */
#include "core/processors/synths/ModulatorSynthChain.h"
#include "data/ExternalDataHolder.h"
#include "modules/effects/EffectModules.h"
#include "modules/midi/MidiModules.h"
#include "modules/modulators/ModulatorModules.h"
#include "modules/synths/SynthModules.h"
#include "modules/synths/WavetableSynth.h"
#include "scripting/rendering/InterfaceContentPanel.h"
#include "scripting/rendering/SampleMapBrowser.h"
#include "support/Painting.h"
#include "ui/panels/ConnectionLists.h"
#include "ui/panels/PanelRegistration.h"
#include "ui/tiles/PanelRegistry.h"
#include "ui/tiles/TileFixture.h"
#include "ui/tiles/panels/PanelWithProcessorConnection.h"
#include "ui/widgets/displays/AhdsrGraph.h"
#include "ui/widgets/displays/RingBufferComponentBase.h"
#include "ui/widgets/editors/TableEditor.h"

namespace vexa::test
{
namespace
{
/** What a panel that shows a module is connected to. */
const std::map<juce::String, juce::String> connections {
    { "Plotter", "LFO" },          { "AudioAnalyser", "Analyser" },     { "FilterDisplay", "Filter" },
    { "AHDSRGraph", "Envelope" },  { "TableEditor", "Shaper" },         { "SliderPackEditor", "LFO" },
    { "DraggableFilterPanel", "Eq" }, { "WavetableWaterfall", "Wavetable" }, { "MidiOverlayPanel", "Player" },
    { "Waveform", "Wavetable" },         { "MatrixPeakMeter", "Synth" },
};

// The chain is built anew for each test. The module ids given here ("Synth", "Filter", "Shaper"
// and so on) are the ones the connections map and the JSON in the tests refer to, so renaming one
// means changing it in those places too.
struct EveryPanel : TileFixture
{
    EveryPanel()
    {
        // Registration comes first, since the addModule calls below name module types by string
        // and the panels are later made from their type names.
        auto& modules = controller.getModuleRegistry();
        registerEffectModules (modules);
        registerModulatorModules (modules);
        registerMidiModules (modules);
        registerSynthModules (modules);
        registerPanels (controller);
        registerInterfacePanel (controller); // the scripting room's two
        registerSampleMapBrowser (controller);
        controller.setBufferSpecifications (44100.0, 512);

        auto& chain = *controller.getMainSynthChain();
        auto& synth = addModule<ModulatorSynth> (chain, "SineSynth", "Synth");
        addModule (synth.getEffectChain(), "Analyser", "Analyser");
        addModule (synth.getEffectChain(), "PolyphonicFilter", "Filter");
        addModule (synth.getEffectChain(), "CurveEq", "Eq");
        addModule (synth.getEffectChain(), "PolyshapeFX", "Shaper");
        addModule (synth.getGainChain(), "AHDSR", "Envelope");
        addModule (synth.getGainChain(), "LFO", "LFO");
        addModule (synth.getMidiProcessorChain(), "MidiPlayer", "Player");
        auto& wavetable = addModule<WavetableSynth> (chain, "WavetableSynth", "Wavetable");
        juce::AudioSampleBuffer tables (1, 4 * 64);

        // Four sine cycles of 64 samples, each louder than the last: samples 0 to 63 peak at 1/4,
        // 64 to 127 at 2/4, 128 to 191 at 3/4 and the last 64 at full level. The integer division
        // i / 64 gives the cycle's number, which keeps the four tables distinguishable.
        for (int i = 0; i < tables.getNumSamples(); ++i)
            tables.setSample (0, i, std::sin ((float) i / 64.0f * 6.2832f) * (float) (1 + i / 64) / 4.0f);

        wavetable.loadWavetable (tables, 64);
        root.setSize (500, 300);
    }

    // A type in the map also gets its module and Index 0: "Plotter" becomes Type "Plotter",
    // ProcessorId "LFO", Index 0. A type that is not in the map is described by its Type alone.
    juce::var describe (const juce::String& id) const
    {
        auto object = json (R"({ "Type": ")" + id + "\" }");

        if (const auto found = connections.find (id); found != connections.end())
        {
            // The var shares its DynamicObject by reference, so properties set through the pointer
            // end up in the returned object.
            object.getDynamicObject()->setProperty ("ProcessorId", found->second);
            object.getDynamicObject()->setProperty ("Index", 0);
        }

        return object;
    }
};

TEST_F (EveryPanel, EachTypePaintsAndWritesWhatItReads)
{
    showInWindow (root);
    // An exact count, so adding or removing a panel type fails here until the number is changed
    // with it.
    EXPECT_EQ (PanelRegistry::getTypeIds().size(), 40);

    for (const auto& id : PanelRegistry::getTypeIds())
    {
        SCOPED_TRACE (id);
        root.setContent (describe (id));
        pumpPending();
        auto* panel = root.getCurrentFloatingPanel();
        ASSERT_NE (panel, nullptr);
        // A type that cannot be made turns into a Spacer, as the last test shows, so a non-null
        // panel proves little and the id has to be compared.
        EXPECT_EQ (panel->getPanelTypeId().toString(), id) << "no creator";

        // Content is demanded only where the map names a module. A connected panel without an
        // entry has no ProcessorId in its description and may rightly be empty.
        if (auto* connected = dynamic_cast<PanelWithProcessorConnection*> (panel); connected != nullptr && connections.contains (id))
        {
            EXPECT_NE (connected->getContent(), nullptr) << "nothing shown for " << connections.at (id);
        }

        const auto image = paintToImage (root);
        savePicture (image, "panel-" + id);

        // The round trip compares two written forms, not the written form with the description, so
        // properties the panel adds by itself do no harm. What counts is that reading them back
        // loses or changes nothing.
        const auto written = juce::JSON::toString (panel->toDynamicObject(), true);
        root.setContent (juce::JSON::parse (written));
        pumpPending();
        // The panel is fetched again because the second setContent may have replaced the one that
        // panel points to.
        EXPECT_EQ (juce::JSON::toString (root.getCurrentFloatingPanel()->toDynamicObject(), true), written);
    }
}

TEST_F (EveryPanel, TheTablePanelShowsTheFirstTableOfAModuleWithDataAndNothingForAnother)
{
    // Gives null when the connected module yields no table editor. A panel of another class would
    // throw std::bad_cast from the reference cast instead and fail the test.
    const auto tableShownFor = [this] (const juce::String& id) -> TableEditor* {
        root.setContent (json (R"({ "Type": "TableEditor", "Index": 0, "ProcessorId": ")" + id + "\" }"));
        return dynamic_cast<PanelWithProcessorConnection&> (*root.getCurrentFloatingPanel()).getContent<TableEditor>();
    };

    auto* shaper = dynamic_cast<plyx::ExternalDataHolder*> (ProcessorHelpers::findProcessorWithId (controller.getMainSynthChain(), "Shaper"));
    ASSERT_NE (shaper, nullptr);
    ASSERT_GT (shaper->getNumDataObjects (plyx::ExternalData::DataType::Table), 0);

    auto* editor = tableShownFor ("Shaper");
    ASSERT_NE (editor, nullptr);
    // Compares addresses: the editor must work on the shaper's own table, not on one with equal
    // contents.
    EXPECT_EQ (editor->getTable(), shaper->getComplexBaseType (plyx::ExternalData::DataType::Table, 0));
    EXPECT_EQ (tableShownFor ("Synth"), nullptr) << "a sound generator holds no tables";
}

TEST_F (EveryPanel, ADataPanelListsTheModulesWithItsKindAndNamesEachObject)
{
    // Index is the zero-based position of the data object in its module, so 1 asks for "Table2" of
    // the shaper. The returned reference is used up before the next call replaces the panel.
    const auto open = [this] (const juce::String& type, const juce::String& id, int index) -> PanelWithProcessorConnection& {
        root.setContent (json (R"({ "Type": ")" + type + R"(", "Index": )" + juce::String (index) + R"(, "ProcessorId": ")" + id + "\" }"));
        return dynamic_cast<PanelWithProcessorConnection&> (*root.getCurrentFloatingPanel());
    };

    auto& tables = open ("TableEditor", "Shaper", 1);
    // List 1 holds the modules that own this kind of data and list 2 the objects of the connected
    // module. The LFO appears here and again under slider packs because it has both kinds.
    EXPECT_EQ (listedIn (tables, 1), juce::StringArray ("LFO", "Shaper"));
    EXPECT_EQ (listedIn (tables, 2), juce::StringArray ("Table1", "Table2"));
    EXPECT_NE (tables.getContent<TableEditor>(), nullptr);
    // An index past the end leaves the panel without content; it does not fall back to the last
    // table.
    EXPECT_EQ (open ("TableEditor", "Shaper", 2).getContent(), nullptr) << "the third of two tables";

    auto& packs = open ("SliderPackEditor", "LFO", 0);
    EXPECT_EQ (listedIn (packs, 1), juce::StringArray ("LFO")) << "the shaper holds no slider pack";
    EXPECT_EQ (listedIn (packs, 2), juce::StringArray ("SliderPack1"));
}

TEST_F (EveryPanel, TheEnvelopeGraphTakesThePanelsColoursAndIsOpaqueOnlyOnAnOpaqueBackground)
{
    // The argument is the inside of the ColourData object, so a test names just the colours it
    // cares about and leaves the others to their defaults.
    const auto graphOf = [this] (const juce::String& colours) -> AhdsrGraph* {
        root.setContent (json (R"({ "Type": "AHDSRGraph", "ProcessorId": "Envelope", "Index": 0, "ColourData": { )" + colours + " } }"));
        return dynamic_cast<PanelWithProcessorConnection&> (*root.getCurrentFloatingPanel()).getContent<AhdsrGraph>();
    };

    auto* graph = graphOf (R"("bgColour": "0x80101010")");
    ASSERT_NE (graph, nullptr);
    // Alpha 0x80 lets the parent show through. A component that claims to be opaque must fill its
    // whole area, so the flag has to follow the background's alpha.
    EXPECT_FALSE (graph->isOpaque());
    EXPECT_EQ (graph->findColour (AhdsrGraph::backgroundColourId), juce::Colour (0x80101010));
    // Defaults for colours the panel leaves out: white at about 10 % for the fill, 50 % for the
    // line and 5 % for the outline.
    EXPECT_EQ (graph->findColour (AhdsrGraph::fillColourId), juce::Colour (0x1affffff));
    EXPECT_EQ (graph->findColour (AhdsrGraph::lineColourId), juce::Colour (0x80ffffff));
    EXPECT_EQ (graph->findColour (AhdsrGraph::outlineColourId), juce::Colour (0x0dffffff));

    graph = graphOf (R"("bgColour": "0xff101010", "itemColour2": "0xffff0000")");
    ASSERT_NE (graph, nullptr);
    EXPECT_TRUE (graph->isOpaque());
    EXPECT_EQ (graph->findColour (AhdsrGraph::lineColourId), juce::Colour (0xffff0000));
    graph->setSize (200, 100);
    savePicture (paintToImage (*graph), "ahdsr-graph-panel");
}

TEST_F (EveryPanel, TheWaveformTakesItsFillAndLineFromTheFirstAndSecondItemColours)
{
    root.setContent (json (R"({ "Type": "Waveform", "ProcessorId": "Wavetable", "Index": -1,
                                "ColourData": { "bgColour": "0xff101010", "itemColour1": "0xffff0000", "itemColour2": "0xff00ff00" } })"));
    // Fetched as a plain component, which is enough to look up colours by number.
    auto* waveform = dynamic_cast<PanelWithProcessorConnection&> (*root.getCurrentFloatingPanel()).getContent<juce::Component>();
    ASSERT_NE (waveform, nullptr);
    // Red and green differ, so swapping the two item colours would fail both checks.
    EXPECT_EQ (waveform->findColour (13), juce::Colour (0xffff0000)) << "fill";
    EXPECT_EQ (waveform->findColour (14), juce::Colour (0xff00ff00)) << "line";
    EXPECT_TRUE (waveform->isOpaque());
}

TEST_F (EveryPanel, TheAnalyserViewsDrawGreyOnTheWindowsBackgroundUnlessThePanelHasColoursOfItsOwn)
{
    // Index picks one of the analyser's views here. The result is not typed as a component, hence
    // the casts to juce::Component before sizing and painting.
    const auto viewOf = [this] (int index, const juce::String& colours) -> RingBufferComponentBase* {
        root.setContent (json (R"({ "Type": "AudioAnalyser", "ProcessorId": "Analyser", "Index": )" + juce::String (index)
                               + R"(, "ColourData": { )" + colours + " } }"));
        return dynamic_cast<PanelWithProcessorConnection&> (*root.getCurrentFloatingPanel()).getContent<RingBufferComponentBase>();
    };

    const auto background = root.getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    const auto colourOf = [] (RingBufferComponentBase& view, int id) { return view.getColourFor (id).getARGB(); };

    for (int index = 0; index < 3; ++index)
    {
        SCOPED_TRACE (index);
        auto* view = viewOf (index, "");
        ASSERT_NE (view, nullptr);
        EXPECT_EQ (colourOf (*view, RingBufferComponentBase::backgroundColour), background.getARGB());
        EXPECT_EQ (colourOf (*view, RingBufferComponentBase::fillColour), 0xff555555u);
        EXPECT_EQ (colourOf (*view, RingBufferComponentBase::lineColour), 0xff555555u);

        auto& component = dynamic_cast<juce::Component&> (*view);
        component.setSize (400, 200);
        // A pixel near the lower left corner of the 400 by 200 view. It must carry the window's
        // background because JUCE paints nothing behind an opaque component.
        EXPECT_EQ (paintToImage (component).getPixelAt (10, 190), background) << "an opaque view paints all of itself";
    }

    auto* view = viewOf (1, "");
    ASSERT_NE (view, nullptr);
    auto& component = dynamic_cast<juce::Component&> (*view);
    EXPECT_TRUE (component.isOpaque());
    component.setSize (400, 200);
    const auto picture = paintToImage (component);
    savePicture (picture, "analyser-oscilloscope-panel");
    const auto numDrawn = picture.getWidth() * picture.getHeight() - countPixels (picture, picture.getBounds(), background, 2);
    EXPECT_GT (numDrawn, 3 * 380) << "the grid";

    view = viewOf (1, R"("bgColour": "0x80101010", "itemColour1": "0xffff0000")");
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (colourOf (*view, RingBufferComponentBase::backgroundColour), 0x80101010u);
    EXPECT_EQ (colourOf (*view, RingBufferComponentBase::fillColour), 0xffff0000u);
    // Colours fall back one by one: setting the first item colour changes the fill and leaves the
    // line at its default grey.
    EXPECT_EQ (colourOf (*view, RingBufferComponentBase::lineColour), 0xff555555u);
    EXPECT_FALSE (dynamic_cast<juce::Component&> (*view).isOpaque());
}

TEST_F (EveryPanel, AnUnknownTypeMakesASpacer)
{
    root.setContent (json (R"({ "Type": "NoSuchPanel" })"));
    EXPECT_EQ (root.getCurrentFloatingPanel()->getPanelTypeId().toString(), "Spacer");
}
} // namespace
} // namespace vexa::test
