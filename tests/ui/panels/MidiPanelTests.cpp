/*
 * Exercises the MIDI activity light, the matrix peak meter and the MIDI channel and source lists
 * as live panels inside a floating tile. Panels are built from JSON given to the root tile, then
 * checked through painted pixels, layout, written properties or the state they change in the
 * controller. The root shows one content at a time, so opening a panel replaces the one before it
 * and references to the old one must not be used again. Meter values travel from the matrix
 * through a tick of the UI updater to a look and feel that records what is drawn.
 */
#include "core/controller/CustomKeyboardState.h"
#include "core/processors/RoutableProcessor.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "support/Painting.h"
#include "ui/controls/GlobalLookAndFeel.h"
#include "ui/style/look_and_feel/MatrixPeakMeterLookAndFeelMethods.h"
#include "ui/panels/PanelRegistration.h"
#include "ui/panels/midi/MidiPanels.h"
#include "ui/tiles/TileFixture.h"
#include "ui/tiles/containers/FloatingTileContainer.h"

namespace vexa::test
{
namespace
{
struct MidiPanels : TileFixture
{
    MidiPanels()
    {
        // The panel types have to be registered before any JSON names them in "Type".
        registerPanels (controller);
        // The pixel positions in the light's test rely on this size; tests that need more height
        // set their own.
        root.setSize (200, 40);
    }

    // Builds the panel through the same JSON route as a stored layout. The cast to a reference
    // throws std::bad_cast when the text yields another panel type, so a wrong "Type" fails here
    // and not later.
    template <typename Panel>
    Panel& open (const juce::String& properties)
    {
        root.setContent (json (properties));
        return dynamic_cast<Panel&> (*root.getCurrentFloatingPanel());
    }

    // JUCE's own base-64 form: the byte count in decimal, a dot, then the encoded characters. It
    // is not interchangeable with standard base-64.
    static juce::String encodePath (const juce::MemoryBlock& data) { return data.toBase64Encoding(); }
};

TEST_F (MidiPanels, TheLedReadsItsPathCheckedAndABadTextGivesNone)
{
    juce::MemoryOutputStream data;
    // These are the markers of JUCE's path stream: m starts a sub-path, l adds a line, c closes
    // it, and each point is two floats. The result is a triangle 10 units wide and high.
    data.writeByte ('m'), data.writeFloat (0.0f), data.writeFloat (0.0f);
    data.writeByte ('l'), data.writeFloat (10.0f), data.writeFloat (0.0f);
    data.writeByte ('l'), data.writeFloat (10.0f), data.writeFloat (10.0f);
    data.writeByte ('c');

    const auto good = encodePath (data.getMemoryBlock());
    auto& led = open<ActivityLedPanel> (R"({ "Type": "ActivityLed", "UseMidiPath": true, "Base64MidiPath": ")" + good + "\" }");
    EXPECT_FALSE (led.getPath().isEmpty());
    // The panel is 40 high, so a bottom edge at 39 shows the 10 unit path was enlarged and stops
    // one pixel short of the edge.
    EXPECT_EQ (led.getPath().getBounds().getBottom(), 39.0f) << "scaled into the panel";

    // A text that claims far more than it holds, and one that is no base-64 at all.
    for (const auto* bad : { "99999999.AAAA", "not base 64 at all !" })
    {
        // The first text announces 99999999 bytes but carries four characters; the second has no
        // dot, so no size can be read from it.
        auto& damaged = open<ActivityLedPanel> (R"({ "Type": "ActivityLed", "UseMidiPath": true, "Base64MidiPath": ")" + juce::String (bad) + "\" }");
        EXPECT_TRUE (damaged.getPath().isEmpty()) << bad;
        // Painting must also cope with the empty path.
        paintToImage (damaged);
    }

    // Without a path: a circle as high as the panel at its right edge, dark until MIDI comes in, and the label at the left.
    auto& plain = open<ActivityLedPanel> (R"({ "Type": "ActivityLed", "ColourData": { "bgColour": "0xff808080" } })");
    auto image = paintToImage (plain);
    savePicture (image, "activity-led");
    // A circle 40 wide at the right edge spans x from 160 to 200, so its centre is (180, 20),
    // while x = 150 lies on the background.
    EXPECT_EQ (image.getPixelAt (180, 20), juce::Colour (0xff000000));
    EXPECT_EQ (image.getPixelAt (150, 2), juce::Colour (0xff808080)) << "outside the circle";
    EXPECT_GT (countPixels (image, { 0, 0, 60, 40 }, juce::Colours::black, 40), 10) << "the label";

    controller.setBufferSpecifications (44100.0, 512);
    // The note reaches the light only through a rendered block, hence the buffer specifications
    // first and the render after. The light changes some time later, so the test repaints until
    // the centre turns green.
    controller.getKeyboardState().noteOn (1, 60, 1.0f);
    controller.render (512);
    ASSERT_TRUE (pumpUntil ([&] { return paintToImage (plain).getPixelAt (180, 20) == juce::Colour (0xff008000); }));
}

TEST_F (MidiPanels, TheMeterRisesByTheFactorOfItsTime)
{
    // 100 ms at 44100 / 512 = 86.13 blocks a second is 8.613 blocks, and the expected value equals
    // exp(-2π / 8.613) = 0.4822. A time or rate of zero gives 1, which means no smoothing.
    EXPECT_NEAR (MatrixPeakMeter::getPeakFactor (100.0, 44100.0 / 512.0), 0.4822f, 1e-4f);
    EXPECT_EQ (MatrixPeakMeter::getPeakFactor (0.0, 44100.0 / 512.0), 1.0f);
    EXPECT_EQ (MatrixPeakMeter::getPeakFactor (100.0, 0.0), 1.0f);

    auto& chain = *controller.getMainSynthChain();
    // The factor depends on the block rate, so the chain is prepared before the meter opens and
    // sets its coefficients.
    chain.prepareToPlay (44100.0, 512);
    root.setSize (200, 100);
    open<MatrixPeakMeter> (R"({ "Type": "MatrixPeakMeter", "ProcessorId": ")" + chain.getId() + R"(", "UpDecayTime": 100 })");
    EXPECT_NEAR (chain.getMatrix().getAttackCoefficient(), 0.4822f, 1e-4f);
    EXPECT_EQ (chain.getMatrix().getReleaseCoefficient(), 1.0f) << "no fall time";
}

/** Keeps what the meter last drew. */
struct RecordingMeterLook : juce::LookAndFeel_V4, MatrixPeakMeterLookAndFeelMethods
{
    // Draws nothing. The spans do not own their values, so they are copied to outlast the paint
    // call.
    void drawMatrixPeakMeter (juce::Graphics&, std::span<const float> peaks, std::span<const float> maxima, bool, float, float,
                              juce::Component&) override
    {
        values.assign (peaks.begin(), peaks.end());
        held.assign (maxima.begin(), maxima.end());
    }

    std::vector<float> values, held;
};

TEST_F (MidiPanels, TheMeterTicksWithTheControllerClampsItsIndexAndHoldsItsMaximumForFortyTicks)
{
    auto& chain = *controller.getMainSynthChain();
    auto& matrix = chain.getMatrix();
    matrix.setNumDestinationChannels (4);
    root.setSize (200, 100);
    showInWindow (root);

    auto& panel = open<MatrixPeakMeter> (R"({ "Type": "MatrixPeakMeter", "ProcessorId": ")" + chain.getId() + R"(", "ChannelIndexes": [5] })");
    auto* content = panel.getContent();
    ASSERT_NE (content, nullptr);
    EXPECT_TRUE (matrix.isMetered (5)) << "the meter asks for the index it was given";

    RecordingMeterLook look;
    content->setLookAndFeel (&look);
    // Calling the timer callback by hand makes each tick an exact step, which the count of forty
    // below depends on.
    const auto tick = [&] { controller.getGlobalUIUpdater()->timerCallback(); };
    // Paints first, so the recorded values are fresh; look.held is refreshed by the same call.
    const auto drawn = [&] (juce::Component& meter) {
        paintToImage (meter);
        return look.values;
    };

    // The fifth channel of four is the last one.
    matrix.setGainValues (std::array { 0.9f, 0.8f, 0.7f, 0.5f }, false);
    tick();
    EXPECT_EQ (drawn (*content), std::vector { 0.5f });
    EXPECT_EQ (look.held, std::vector { 0.5f });

    matrix.setGainValues (std::array { 0.9f, 0.8f, 0.7f, 0.25f }, false);

    // With the tick that brought in 0.5 not counted, these are ticks 1 to 39 of the hold. The next
    // one is the fortieth.
    for (int i = 0; i < 39; ++i)
        tick();

    // No decay time is set, so the value drops to 0.25 at once while the maximum stays.
    EXPECT_EQ (drawn (*content), std::vector { 0.25f });
    EXPECT_EQ (look.held, std::vector { 0.5f }) << "held for forty ticks after the last higher value";
    tick();
    drawn (*content);
    // The expired maximum goes to zero, not to the current 0.25.
    EXPECT_EQ (look.held, std::vector { 0.0f });

    // The look lives on the stack and must be detached before it is destroyed, as JUCE components
    // keep referring to it.
    content->setLookAndFeel (nullptr);
    const auto indexes = panel.toDynamicObject()["ChannelIndexes"];
    ASSERT_TRUE (indexes.isArray());
    EXPECT_EQ (indexes.size(), 1);
    // Clamping affects only what is shown: index 5 reads channel 3 of 0 to 3, but is saved as 5.
    EXPECT_EQ ((int) indexes[0], 5);

    // Without indexes the meter shows every channel, writes no list, and the replaced meter gave its channel back.
    auto& all = open<MatrixPeakMeter> (R"({ "Type": "MatrixPeakMeter", "ProcessorId": ")" + chain.getId() + R"(" })");
    EXPECT_FALSE (matrix.isMetered (5));
    EXPECT_FALSE (matrix.isMeteringActive());
    all.getContent()->setLookAndFeel (&look);
    tick();
    EXPECT_EQ (drawn (*all.getContent()).size(), 4u);
    all.getContent()->setLookAndFeel (nullptr);

    const auto written = all.toDynamicObject();
    ASSERT_TRUE (written.hasProperty ("ChannelIndexes"));
    // The key is present with a void value, which differs from an empty array.
    EXPECT_TRUE (written["ChannelIndexes"].isVoid());
}

TEST_F (MidiPanels, TheChannelListSetsTheMasterChainsFilter)
{
    auto& panel = open<MidiChannelPanel> (R"({ "Type": "MidiChannelList" })");
    auto& filter = controller.getMainSynthChain()->getChannelFilter();
    click (find (panel.getList(), "Channel 3"));
    // Labels count from 1 and the filter from 0, so "Channel 3" is index 2. Comparing with the
    // button's state avoids assuming how the filter starts out.
    EXPECT_EQ (filter.isChannelEnabled (2), find (panel.getList(), "Channel 3").getToggleState());
    click (find (panel.getList(), "All Channels"));
    EXPECT_EQ (filter.areAllChannelsEnabled(), find (panel.getList(), "All Channels").getToggleState());

    // A new panel shows what the filter holds: only channel 10.
    filter.setAllChannelsEnabled (false);

    for (int channel = 0; channel < 16; ++channel)
        filter.setChannelEnabled (channel, channel == 9);

    root.setSize (200, 100);
    auto& fresh = open<MidiChannelPanel> (R"({ "Type": "MidiChannelList" })");
    EXPECT_TRUE (find (fresh.getList(), "Channel 10").getToggleState());
    EXPECT_FALSE (find (fresh.getList(), "Channel 3").getToggleState());
    EXPECT_FALSE (find (fresh.getList(), "All Channels").getToggleState());

    click (find (fresh.getList(), "Channel 3"));
    EXPECT_TRUE (filter.isChannelEnabled (2));
    EXPECT_TRUE (filter.isChannelEnabled (9)) << "the others stay";
    EXPECT_FALSE (filter.areAllChannelsEnabled());

    // The viewport sits 5 pixels inside the tile, below its title bar when it shows one.
    EXPECT_EQ (fresh.getViewport().getBounds(), juce::Rectangle<int> (5, 5, 190, 90));
    root.setContent (json (R"({ "Type": "VerticalTile", "Content": [ { "Type": "MidiChannelList" } ] })"));
    auto& inner = *dynamic_cast<FloatingTileContainer&> (*root.getCurrentFloatingPanel()).getTile (0);
    auto& titled = dynamic_cast<MidiChannelPanel&> (*inner.getCurrentFloatingPanel());
    ASSERT_TRUE (inner.isTitleBarShown());
    // Measured in the tile's coordinates, since the panel may have its own offset. The top is 18
    // for the title bar plus 5, and the height loses 23 above and 5 below.
    EXPECT_EQ (inner.getLocalArea (&titled, titled.getViewport().getBounds()),
               juce::Rectangle<int> (5, 23, inner.getWidth() - 10, inner.getHeight() - 28));

    auto& sources = open<MidiSourcePanel> (R"({ "Type": "MidiSources" })");
    EXPECT_EQ (sources.getList().getNumChildComponents(), 0) << "no rows";
    EXPECT_EQ (sources.getViewport().getBounds(), juce::Rectangle<int> (5, 5, 190, 90)) << "no title bar";
}

TEST_F (MidiPanels, TheListsTakeTheScriptedLookAndReleaseItWhenReplaced)
{
    struct Marked final : juce::LookAndFeel_V4
    {
    };

    struct Held final : juce::ReferenceCountedObject
    {
    };

    // The hook returns a type known only to this test, so a dynamic_cast can tell the scripted
    // look from any other.
    controller.getService<ScriptLookAndFeelMaker>().create = [] (MainController&) { return std::make_unique<Marked>(); };
    controller.setCurrentScriptLookAndFeel (new Held());
    root.setSize (200, 100);

    // Each list is replaced by the next panel, which deletes its scripted look while nothing uses it any more.
    for (const auto* type : { "MidiChannelList", "MidiSources" })
    {
        auto& panel = open<MidiTogglePanel> (R"({ "Type": ")" + juce::String (type) + "\" }");
        EXPECT_NE (dynamic_cast<Marked*> (&panel.getViewport().getLookAndFeel()), nullptr) << type;
        EXPECT_NE (dynamic_cast<Marked*> (&panel.getList().getLookAndFeel()), nullptr) << type;
        // Viewport and list must resolve to one and the same instance, not to two looks of equal
        // type.
        EXPECT_EQ (&panel.getList().getLookAndFeel(), &panel.getViewport().getLookAndFeel()) << type;
    }

    root.setContent (json (R"({ "Type": "MidiChannelList" })"));
    // Empties the tile while the scripted look is still set, so the last list is gone before the
    // controller lets go of it.
    root.setContent ({});
    controller.setCurrentScriptLookAndFeel (nullptr);
}

TEST_F (MidiPanels, AFoldedTileGivesTheListViewportNoRoom)
{
    root.setContent (json (R"({ "Type": "VerticalTile", "Content": [ { "Type": "MidiChannelList" }, { "Type": "MidiSources" } ] })"));
    root.setSize (200, 300);
    auto& container = dynamic_cast<FloatingTileContainer&> (*root.getCurrentFloatingPanel());
    auto& tile = *container.getTile (0);
    auto& panel = dynamic_cast<MidiChannelPanel&> (*tile.getCurrentFloatingPanel());
    ASSERT_GT (panel.getViewport().getWidth(), 0);

    // A folded tile hides its panel without laying it out; laid out while folded, the list has no room.
    tile.setFolded (true);
    EXPECT_FALSE (panel.isVisible());
    // Called by hand because folding does not trigger it. The 5 pixel inset remains, but width and
    // height stop at zero instead of turning negative.
    panel.resized();
    EXPECT_EQ (panel.getViewport().getBounds(), juce::Rectangle<int> (5, 5, 0, 0));
}
} // namespace
} // namespace vexa::test
