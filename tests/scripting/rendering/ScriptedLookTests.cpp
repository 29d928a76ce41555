/*
 * Runs scripts that make a global look and feel object and checks that components without a local
 * look draw through it: a viewport's scroll bars, the data editors and the parts of a floating
 * tile. Where a script registers drawing functions, these push a value into heard, and the test
 * pumps messages until the expected values are there. Passing nullptr to
 * setCurrentScriptLookAndFeel takes the global object away, after which some tests paint again,
 * ask for the look in use or open a second script.
 */
#include "scripting/rendering/InterfaceFixture.h"
#include "ui/controls/GlobalLookAndFeel.h"
#include "ui/widgets/ComponentTree.h"

namespace vexa::test
{
namespace
{
TEST_F (Interface, APlainViewportsScrollBarsDrawThroughTheGlobalObject)
{
    open (R"(const var look = Engine.createGlobalScriptLookAndFeel();
             look.registerFunction ("drawScrollbar", function (g, obj) { heard.push (obj.vertical); g.fillAll (0xFFFF0000); });
             Content.addViewport ("V", 0, 0);
             Content.setPropertiesFromJSON ("V", { width: 200, height: 100 });)");

    // Waits for both orientations, as one bar alone would leave the other untested.
    EXPECT_TRUE (pumpUntil ([&] { return evaluate ("heard.indexOf (true) >= 0 && heard.indexOf (false) >= 0") == "true"; }, 10000))
        << evaluate ("heard");
    // The viewport is 200 wide and 100 high, so this point lies 5 pixels from the right edge,
    // halfway down.
    EXPECT_EQ (colourAt (195, 50), juce::Colour (0xffff0000)) << "the vertical bar";
    controller.setCurrentScriptLookAndFeel (nullptr);
}

/** A data editor with a look of its own still draws through the global object when the component has no local one. */
class GlobalLookOfAnEditor : public Interface
{
protected:
    // Both arguments are pasted into the script as text: "Content.addTable" and
    // "drawTableBackground" give a call Content.addTable ("C", 0, 0) and a function registered
    // under that name.
    void expectDrawingThroughGlobalObject (const juce::String& create, const juce::String& function)
    {
        open (R"(const var look = Engine.createGlobalScriptLookAndFeel();
                 look.registerFunction (")" + function + R"(", function (g, obj) { heard.push (1); });
                 )" + create + R"( ("C", 0, 0);
                 Content.setPropertiesFromJSON ("C", { width: 400 });)");

        EXPECT_TRUE (becomes ("heard.length > 0", "true"));

        // Once the global object goes, the editor draws with its own look again.
        controller.setCurrentScriptLookAndFeel (nullptr);
        EXPECT_TRUE (paintToImage (view()).isValid());
    }
};

TEST_F (GlobalLookOfAnEditor, Waveform) { expectDrawingThroughGlobalObject ("Content.addAudioWaveform", "drawThumbnailText"); }
TEST_F (GlobalLookOfAnEditor, Table) { expectDrawingThroughGlobalObject ("Content.addTable", "drawTableBackground"); }
TEST_F (GlobalLookOfAnEditor, SliderPack) { expectDrawingThroughGlobalObject ("Content.addSliderPack", "drawSliderPackBackground"); }
TEST_F (Interface, AGlobalObjectReachesEveryPartOfAFloatingTileWhileItLasts)
{
    open (R"(const var look = Engine.createGlobalScriptLookAndFeel();
             const var tile = Content.addFloatingTile ("tile", 0, 0);
             tile.setPosition (0, 0, 200, 100);
             tile.set ("ContentType", "Tabs");)");

    auto& tile = control<FloatingTile> ("tile");
    // Counting before the panel exists would miss the panel's own parts.
    ASSERT_TRUE (pumpUntil ([&] { return tile.getCurrentFloatingPanel() != nullptr; }, 10000));

    // Counts the parts that resolve to another look than the given one, so 0 means that all
    // visited parts use it. The comma operator adds to the count first and then returns false for
    // each part.
    const auto countPartsWithout = [&tile] (const juce::LookAndFeel* look)
    {
        auto count = 0;
        callRecursive (tile, [&] (juce::Component& part) { return count += &part.getLookAndFeel() != look ? 1 : 0, false; });
        return count;
    };

    EXPECT_EQ (countPartsWithout (&getGlobalLookAndFeel (controller)), 0);

    // Its parts let go of it before it is deleted.
    controller.setCurrentScriptLookAndFeel (nullptr);
    // JUCE falls back to its default look where neither a component nor its parents have one set.
    EXPECT_EQ (countPartsWithout (&juce::LookAndFeel::getDefaultLookAndFeel()), 0);
}
/** A script that sets up a new global object after an earlier one went still reaches every editor it makes then. */
TEST_F (Interface, ANewGlobalObjectReachesTheEditorsMadeAfterAnEarlierOneWent)
{
    // Both scripts start with this text, so each makes a global object of its own. Each function
    // pushes its own word, which tells the editors apart.
    const juce::String look = R"(const var look = Engine.createGlobalScriptLookAndFeel();
                                 look.registerFunction ("drawTableBackground", function (g, obj) { heard.push ("table"); });
                                 look.registerFunction ("drawSliderPackBackground", function (g, obj) { heard.push ("pack"); });
                                 look.registerFunction ("drawThumbnailText", function (g, obj) { heard.push ("waveform"); });
                                 )";

    open (look + R"(const var table = Content.addTable ("T", 0, 0); table.set ("width", 400);)");
    EXPECT_TRUE (becomes ("heard.indexOf ('table') >= 0", "true"));
    controller.setCurrentScriptLookAndFeel (nullptr);
    EXPECT_TRUE (paintToImage (view()).isValid());

    open (look + R"(const var waveform = Content.addAudioWaveform ("W", 0, 0); waveform.set ("width", 400);
                    const var pack = Content.addSliderPack ("P", 0, 100); pack.set ("width", 400);)");
    // The first script made neither of these editors, so both words must come from the second
    // global object.
    EXPECT_TRUE (becomes ("heard.indexOf ('waveform') >= 0 && heard.indexOf ('pack') >= 0", "true")) << evaluate ("heard");
    controller.setCurrentScriptLookAndFeel (nullptr);
}
} // namespace
} // namespace vexa::test
