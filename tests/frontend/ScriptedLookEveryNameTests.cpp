/*
 * Draws an interface through a scripted look that records what each of its functions is given,
 * then reads the records back with script expressions. The fixture builds the modules that the
 * tiles show; recordEveryName() writes the recording script, and each test compiles it with its
 * components before it opens the window. From then on reaches() pumps messages until the wanted
 * names have an entry in the script's "seen" object, which is the state that the steps of a test
 * share. An entry stays until it is overwritten or set to undefined, so a step that needs a fresh
 * call has to clear it first. The last test uses a look of its own to measure a prompt with and
 * without its icon.
 */
#include "core/controller/files/ProjectHandler.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/synths/ModulatorSynth.h"
#include "core/services/presets/UserPresetHandler.h"
#include "data/audio/MultiChannelAudioBuffer.h"
#include "modules/effects/CurveEq.h"
#include "scripting/content/components/ComplexDataScriptComponent.h"
#include "ui/controls/VxSlider.h"
#include "data/ExternalDataHolder.h"
#include "data/ring/SimpleRingBuffer.h"
#include "frontend/FrontendPrompts.h"
#include "modules/effects/EffectModules.h"
#include "modules/midi/MidiModules.h"
#include "modules/modulators/ModulatorModules.h"
#include "modules/synths/SynthModules.h"
#include "modules/synths/WavetableSynth.h"
#include "scripting/graphics/ScriptedLookAndFeel.h"
#include "scripting/language/objects/ApiHelpers.h"
#include "ui/widgets/displays/AhdsrGraph.h"
#include "scripting/rendering/InterfaceFixture.h"
#include "ui/panels/PanelRegistration.h"
#include "ui/panels/presets/PresetBrowser.h"
#include "ui/widgets/ComponentTree.h"
#include "ui/widgets/dialogs/MessageWithIcon.h"

namespace vexa::test
{
namespace
{
using ScriptingObjects::ScriptedLookAndFeel;

/** What each name is given: "$" stands for the draw object (or argument) of its last call, "seen.knob" and "seen.fader" for
    the last of those two controls. */
struct NameCase
{
    const char* name;
    // Every "$" is replaced before the script evaluates it, so for drawAlertWindow "$.title" runs
    // as "seen.drawAlertWindow.title".
    const char* expression;
    // Compared with the result as text, so the form of a number counts: a whole number reads "4",
    // a floating-point one "1.0".
    const char* expected;
};

/** An interface that shows one of every control and panel that draws through a scripted look. */
class EveryScriptedName : public Interface
{
protected:
    // The types have to be registered before the modules are added, as addModule() looks each one
    // up in its chain's factory. The ids given here, such as "Envelope" and "Eq", are what the
    // tiles name as their ProcessorId and what findProcessorWithId() is asked for, so a renamed
    // module has to be renamed there too.
    EveryScriptedName()
    {
        auto& modules = controller.getModuleRegistry();
        registerEffectModules (modules);
        registerModulatorModules (modules);
        registerMidiModules (modules);
        registerSynthModules (modules);
        registerPanels (controller);

        auto& synth = addModule<ModulatorSynth> (chain(), "SineSynth", "Synth");
        addModule (synth.getEffectChain(), "Analyser", "Analyser");
        addModule (synth.getEffectChain(), "PolyphonicFilter", "Filter");
        addModule (synth.getEffectChain(), "CurveEq", "Eq");
        addModule (synth.getGainChain(), "AHDSR", "Envelope");
        addModule (synth.getMidiProcessorChain(), "MidiPlayer", "Player");
        loadWavetables (addModule<WavetableSynth> (chain(), "WavetableSynth", "Wavetable"));
    }

    // The target chain's own factory makes the module, so the type has to be one that this chain
    // accepts. A caller that needs the concrete class names it, as for the synth whose inner
    // chains are filled next; a module of another class then throws std::bad_cast.
    template <typename Module = Processor>
    Module& addModule (Chain& target, const juce::Identifier& type, const juce::String& id)
    {
        auto& factory = *target.getFactoryType();
        return dynamic_cast<Module&> (*target.getHandler()->add (factory.createProcessor (factory.getProcessorTypeIndex (type), id)));
    }

    static void loadWavetables (WavetableSynth& synth)
    {
        constexpr int size = 128, numTables = 4;
        juce::AudioSampleBuffer tables (1, numTables * size);

        // The tables lie end to end in one channel, each a single sine cycle of 128 samples, so
        // table 2 starts at sample 256. Their peaks rise in steps, 0.25, 0.5, 0.75 and 1, which
        // makes the tables differ from each other. Their number is what the drawWavetablePath row
        // expects as numTables.
        for (int t = 0; t < numTables; ++t)
            for (int i = 0; i < size; ++i)
                tables.setSample (0, t * size + i, (float) (t + 1) / numTables * std::sin ((float) i / size * 6.2832f));

        synth.loadWavetable (tables, size);
    }

    /** Both the local object and the global one keep what each name was given last, in "seen". */
    static juce::String recordEveryName()
    {
        // These are called without a graphics object: the draw object or argument comes first, so
        // they need a recorder with one parameter. A name missing from this list would get the
        // two-parameter recorder, which takes its first argument for the graphics object.
        const juce::StringArray valueFunctions { "getAlertWindowMarkdownStyleData", "createPresetBrowserIcons", "getThumbnailRenderOptions",
                                                 "getIdealPopupMenuItemSize" };
        juce::String code ("const var seen = {};\nconst var laf = Content.createLocalLookAndFeel();\n"
                           "const var glob = Engine.createGlobalScriptLookAndFeel();\n");

        // The names come from the look itself, so a function added there is recorded without a
        // change here.
        for (const auto& name : ScriptedLookAndFeel::getOverridableFunctionNames())
        {
            // Each call overwrites the entry for its name. Several sliders share the same
            // functions, and the last to draw may be "Tagged", so the knob and the fader also get
            // entries of their own, picked by id.
            const auto function = valueFunctions.contains (name.toString())
                                      ? "function (obj) { seen." + name.toString() + " = obj; }"
                                      : "function (g, obj) { seen." + name.toString() + " = obj; if (obj.id == 'Knob') seen.knob = obj; if (obj.id == 'Fader') seen.fader = obj; g.fillAll (0x40FF0000); }";

            // Both objects write to the same "seen", so an entry tells that a name was called but
            // not through which of the two. The local one is set on the components; the global one
            // serves what has no local look, such as the prompts.
            for (const auto* object : { "laf", "glob" })
                code << object << ".registerFunction ('" << name.toString() << "', " << function << ");\n";
        }

        return code;
    }

    void openEverything()
    {
        // Two presets, each with a tag, for the browser's rows and tag buttons.
        const auto presets = ProjectHandler::getUserPresetDirectory (controller.getProjectInfo());
        presets.getChildFile ("Bank/Category").createDirectory();
        presets.getChildFile ("Bank/Category/A.preset").replaceWithText ("<Preset/>");
        controller.getUserPresetHandler().getTagIndex().setTagNames ({ "Dark", "Bright" });
        // This band gives the filter tile a handle to draw, and the drawFilterDragHandle row looks
        // for its frequency of 1000.
        dynamic_cast<CurveEq&> (*ProcessorHelpers::findProcessorWithId (&chain(), "Eq")).addFilterBand (1000.0, 0.0);

        // The order and sizes in this script matter to the test. Knob and Fader are added first,
        // which makes them attributes 0 and 1. The knob's middlePosition puts 2.5 at the centre of
        // its range of 0 to 10, so it draws as 0.5 normalised. Thirty rows are more than the list
        // can show in its height of 150, so it needs a scrollbar. The looks are set last, once
        // every component and tile exists.
        compile ("Content.makeFrontInterface (1000, 900); const var heard = [];\n" + recordEveryName() + R"(
            const var knob = Content.addKnob ("Knob", 0, 0);
            Content.setPropertiesFromJSON ("Knob", { width: 60, height: 60 });
            knob.setRange (0, 10, 0.01);
            knob.set ("middlePosition", 2.5);
            const var fader = Content.addKnob ("Fader", 70, 0);
            Content.setPropertiesFromJSON ("Fader", { style: "Horizontal", width: 120, height: 30 });
            const var tagged = Content.addKnob ("Tagged", 440, 0);
            const var box = Content.addComboBox ("Box", 200, 0);
            box.set ("items", "One\nTwo");
            const var toggle = Content.addButton ("Toggle", 340, 0);

            const var list = Content.addViewport ("List", 0, 80);
            Content.setPropertiesFromJSON ("List", { width: 300, height: 150 });
            list.setTableMode ({});
            list.setTableColumns ([{ ID: "name", Label: "Name", Width: 150 }, { ID: "other", Label: "Other", Width: 100 }]);
            const var rows = [];
            for (i = 0; i < 30; i++) rows.push ({ name: "Row" + i, other: i });
            list.setTableRowData (rows);

            const var curve = Content.addTable ("Curve", 310, 80);
            Content.setPropertiesFromJSON ("Curve", { width: 200, height: 100 });
            const var pack = Content.addSliderPack ("Pack", 520, 80);
            Content.setPropertiesFromJSON ("Pack", { width: 200, height: 100 });
            const var wave = Content.addAudioWaveform ("Wave", 0, 480);
            Content.setPropertiesFromJSON ("Wave", { width: 500, height: 100 });

            const var tiles = [];
            inline function tile (name, x, y, w, h, data)
            {
                local t = Content.addFloatingTile (name, x, y);
                Content.setPropertiesFromJSON (name, { width: w, height: h });
                t.setContentData (data);
                tiles.push (t);
            }

            tile ("Keys", 0, 240, 400, 80, { Type: "Keyboard" });
            tile ("Env", 410, 240, 180, 100, { Type: "AHDSRGraph", ProcessorId: "Envelope", Index: 0 });
            tile ("FilterView", 600, 240, 180, 100, { Type: "FilterDisplay", ProcessorId: "Filter", Index: 0 });
            tile ("Scope", 790, 240, 200, 100, { Type: "AudioAnalyser", ProcessorId: "Analyser", Index: 1 });
            tile ("Bands", 0, 350, 300, 120, { Type: "DraggableFilterPanel", ProcessorId: "Eq", Index: 0 });
            tile ("Tables", 310, 350, 200, 120, { Type: "WavetableWaterfall", ProcessorId: "Wavetable", Index: 0 });
            tile ("Meter", 520, 350, 200, 40, { Type: "MatrixPeakMeter", ProcessorId: "Synth", Index: 0 });
            tile ("Drop", 520, 400, 200, 70, { Type: "MidiOverlayPanel", ProcessorId: "Player", Index: 0 });
            tile ("Browser", 0, 590, 810, 300, { Type: "PresetBrowser" });

            for (c in [knob, fader, tagged, box, toggle, list, curve, pack, wave])
                c.setLocalLookAndFeel (laf);

            for (t in tiles)
                t.setLocalLookAndFeel (laf);
        )");

        // The window has the size given to makeFrontInterface, so a component's position in the
        // script is also its position in the window, which the mouse steps rely on.
        window = std::make_unique<FloatingTile> (&controller, nullptr, juce::JSON::parse (R"({ "Type": "InterfacePanel" })"));
        window->setSize (1000, 900);
        showInWindow (*window);
    }

    // Gives the first component of the type in the window. The lambda overwrites "found" at each
    // component it visits, so the search has to end at the match, where it returns true. With no
    // match the exception carries the type's name and fails the test, in place of a null
    // reference.
    template <typename Type>
    Type& find()
    {
        Type* found = nullptr;
        callRecursive (*window, [&] (juce::Component& c) { return (found = dynamic_cast<Type*> (&c)) != nullptr; });

        if (found == nullptr)
            throw std::out_of_range (typeid (Type).name());

        return *found;
    }

    // The script engine's typeof gives "void" for a missing or undefined entry, so setting an
    // entry to undefined makes its name count as not called again.
    bool wasCalled (const juce::String& name) { return evaluate ("typeof seen." + name) != "void"; }

    // Waits until every name has been called, in whatever order, and on a timeout lists those
    // still missing. Entries from earlier steps count as well, so a name that has already been
    // drawn passes at once.
    testing::AssertionResult reaches (std::initializer_list<const char*> names)
    {
        if (pumpUntil ([&] { return std::all_of (names.begin(), names.end(), [&] (auto* name) { return wasCalled (name); }); }, 20000))
            return testing::AssertionSuccess();

        auto failure = testing::AssertionFailure() << "not reached:";

        for (const auto* name : names)
            if (! wasCalled (name))
                failure << " " << name;

        return failure;
    }
};

/** A reference is the number of samples of a stereo sine. */
struct CountedSine final : MultiChannelAudioBuffer::DataProvider
{
    // "4000" gives two channels of 4000 samples; a reference that doesn't start with a number
    // gives an empty buffer, as getIntValue() returns 0 for it. The sine repeats about every 126
    // samples, so 4000 of them hold nearly 32 cycles for the path to draw.
    MultiChannelAudioBuffer::SampleReference::Ptr loadFile (const juce::String& reference) override
    {
        auto* sample = new MultiChannelAudioBuffer::SampleReference (true, reference);
        sample->buffer.setSize (2, reference.getIntValue());

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < sample->buffer.getNumSamples(); ++i)
                sample->buffer.setSample (c, i, 0.8f * std::sin ((float) i * 0.05f));

        sample->sampleRate = 44100.0;
        return sample;
    }

    // The references are counts and not paths, so there is no file to resolve them to.
    juce::File normaliseReference (const juce::String&) override { return {}; }
};

// Each name with one key of its draw object (or of its argument), as the script receives it.
constexpr NameCase everyName[] = {
    { "drawAlertWindow", "$.title", "Title" },
    { "getAlertWindowMarkdownStyleData", "$.fontSize > 0", "true" },
    { "drawAlertWindowIcon", "$.type", "Warning" },
    { "drawPopupMenuBackground", "$.width > 0 && $.height > 0", "true" },
    { "drawPopupMenuItem", "['One', 'Two'].indexOf ($.text) >= 0", "true" },
    { "drawToggleButton", "$.id", "Toggle" },
    { "drawRotarySlider", "Math.abs (seen.knob.valueNormalized - 0.5) < 1e-6", "true" },
    { "drawLinearSlider", "Math.abs (seen.fader.valueNormalized - 0.25) < 1e-6", "true" },
    { "drawDialogButton", "typeof $.text", "string" },
    { "drawComboBox", "$.enabled", "true" },
    { "drawNumberTag", "$.macroIndex", "0" },
    { "createPresetBrowserIcons", "['searchIcon', 'favorite_on', 'favorite_off'].indexOf ($) >= 0", "true" },
    { "drawPresetBrowserBackground", "$.area[0] == 0 && $.area[2] > 0", "true" },
    { "drawPresetBrowserDialog", "$.labelArea.length", "4" },
    { "drawPresetBrowserColumnBackground", "$.columnIndex >= 0 && $.columnIndex < 3", "true" },
    { "drawPresetBrowserListItem", "['Bank', 'Category', 'A'].indexOf ($.text) >= 0", "true" },
    { "drawPresetBrowserSearchBar", "typeof $.icon", "object" },
    { "drawPresetBrowserTag", "['Dark', 'Bright'].indexOf ($.text) >= 0", "true" },
    { "drawWavetableBackground", "$.processorId", "Wavetable" },
    { "drawWavetablePath", "$.numTables", "4" },
    { "drawTableBackground", "$.id", "Curve" },
    { "drawTablePath", "typeof $.path", "object" },
    { "drawTablePoint", "$.tablePoint.length", "4" },
    { "drawTableRuler", "typeof $.position", "number" },
    { "drawScrollbar", "$.handle.length", "4" },
    { "drawMidiDropper", "$.text", "Drop MIDI file here" },
    { "drawThumbnailBackground", "$.enabled", "true" },
    { "drawThumbnailText", "$.text", "4000" },
    { "drawThumbnailPath", "typeof $.path", "object" },
    { "drawThumbnailRange", "$.rangeIndex", "0" },
    { "drawThumbnailRuler", "$.xPosition > 0", "true" },
    { "getThumbnailRenderOptions", "$.displayGain", "1.0" },
    { "drawAhdsrBackground", "$.parentType", "AHDSRGraph" },
    { "drawAhdsrBall", "$.currentState", "1" },
    { "drawAhdsrPath", "$.currentState", "1" },
    { "drawKeyboardBackground", "$.area[0] == 0 && $.area[2] > 0", "true" },
    { "drawWhiteNote", "[0, 2, 4, 5, 7, 9, 11].indexOf ($.noteNumber % 12) >= 0", "true" },
    { "drawBlackNote", "[1, 3, 6, 8, 10].indexOf ($.noteNumber % 12) >= 0", "true" },
    { "drawSliderPackBackground", "$.numSliders", "16" },
    { "drawSliderPackFlashOverlay", "$.intensity > 0", "true" },
    { "drawSliderPackRightClickLine", "$.x1 != $.x2", "true" },
    { "drawSliderPackTextPopup", "$.text.indexOf ('#') >= 0", "true" },
    { "getIdealPopupMenuItemSize", "['One', 'Two'].indexOf ($.text) >= 0", "true" },
    { "drawTableRowBackground", "$.rowIndex >= 0 && $.area[0] == 0", "true" },
    { "drawTableCell", "$.columnIndex == ($.text.indexOf ('Row') == 0 ? 0 : 1)", "true" },
    { "drawTableHeaderBackground", "$.area[2] > 0", "true" },
    { "drawTableHeaderColumn", "$.columnIndex == ($.text == 'Name' ? 0 : 1)", "true" },
    { "drawFilterDragHandle", "Math.abs ($.frequency - 1000) < 1", "true" },
    { "drawFilterBackground", "$.area[0]", "0.0" },
    { "drawFilterPath", "typeof $.path", "object" },
    { "drawFilterGridLines", "typeof $.grid", "object" },
    { "drawAnalyserBackground", "$.area.length", "4" },
    { "drawAnalyserPath", "typeof $.path", "object" },
    { "drawAnalyserGrid", "typeof $.grid", "object" },
    { "drawMatrixPeakMeter", "$.numChannels == $.peaks.length && $.numChannels > 0", "true" },
};

TEST_F (EveryScriptedName, EachNameIsReachedFromItsRealComponentWithItsKeys)
{
    // Comparing the counts makes a new overridable name fail here until it has a row in the table.
    ASSERT_EQ (std::size (everyName), (size_t) ScriptedLookAndFeel::getOverridableFunctionNames().size());
    openEverything();

    // The knob and the fader at the values that the host gives them.
    script->setAttribute (0, 2.5f, juce::sendNotificationAsync);
    script->setAttribute (1, 0.25f, juce::sendNotificationAsync);

    // What draws as soon as it is shown.
    EXPECT_TRUE (reaches ({ "drawToggleButton", "drawRotarySlider", "drawLinearSlider", "drawComboBox", "drawTableRowBackground",
                            "drawTableCell", "drawTableHeaderBackground", "drawTableHeaderColumn", "drawScrollbar", "drawTableBackground",
                            "drawTablePath", "drawTablePoint", "drawTableRuler", "drawSliderPackBackground", "drawThumbnailBackground",
                            "drawThumbnailText", "getThumbnailRenderOptions", "drawKeyboardBackground", "drawWhiteNote", "drawBlackNote",
                            "drawAhdsrBackground", "drawAhdsrPath", "drawFilterBackground", "drawFilterPath", "drawFilterGridLines",
                            "drawAnalyserBackground", "drawAnalyserPath", "drawAnalyserGrid", "drawFilterDragHandle",
                            "drawWavetableBackground", "drawWavetablePath", "drawMatrixPeakMeter", "drawMidiDropper",
                            "drawPresetBrowserBackground", "drawPresetBrowserColumnBackground", "drawPresetBrowserListItem",
                            "drawPresetBrowserSearchBar", "drawPresetBrowserTag", "drawDialogButton" }));
    // Kept now because the waveform is still empty: once the sound is loaded, the next call
    // overwrites the entry with "4000". The text is compared at the end of the test.
    const auto thumbnailText = evaluate ("seen.drawThumbnailText.text");
    // The attributes are sent asynchronously and the sliders may have drawn before with their
    // initial values, so being called isn't enough; this waits for a paint that has the new ones.
    EXPECT_TRUE (pumpUntil ([&] { return evaluate ("seen.knob.value == 2.5 && seen.fader.value == 0.25") == "true"; }, 20000));

    // The browser's presets, each with its favourite icon.
    auto& browser = find<PresetBrowser>();
    // The bank comes before the category, following the folders Bank/Category that
    // openEverything() made; row 0 is the only one in each.
    browser.selectRow (PresetBrowser::ColumnKind::Banks, 0);
    browser.selectRow (PresetBrowser::ColumnKind::Categories, 0);
    EXPECT_TRUE (reaches ({ "createPresetBrowserIcons" }));

    // A sound in the waveform, played from a quarter of the way in.
    auto& file = dynamic_cast<MultiChannelAudioBuffer&> (*dynamic_cast<ComplexDataScriptComponent&> (*component ("Wave")).getUsedDataObject());
    // The provider has to be set before the reference, since CountedSine is what turns "4000" into
    // samples. Position 1000 of 4000 then puts the ruler a quarter of the way across, so its
    // xPosition is above 0.
    file.setProvider (new CountedSine());
    file.fromBase64String ("4000");
    file.sendDisplayIndexMessage (1000.0f);
    EXPECT_TRUE (reaches ({ "drawThumbnailPath", "drawThumbnailRange", "drawThumbnailRuler" }));

    // The envelope in its hold stage, as its module reports it.
    dynamic_cast<plyx::ExternalDataHolder&> (*ProcessorHelpers::findProcessorWithId (&chain(), "Envelope")).getDisplayBuffer (0)->sendDisplayIndexMessage (1.5f);
    // The whole part of the position sent is the stage, so 1.5 reads as currentState 1, which the
    // rows for the ball and the path expect.
    EXPECT_TRUE (reaches ({ "drawAhdsrBall" }));

    // The knob on the first macro shows its tag.
    control<VxSlider> ("Tagged").addToMacroController (0);
    // The tag is drawn as part of the control's paint, so one is asked for here.
    control ("Tagged").repaint();
    EXPECT_TRUE (reaches ({ "drawNumberTag" }));

    // A drag over the pack shows its value, a right-button drag its line.
    auto& pack = control ("Pack");
    // Turns a point inside the pack into one in the window: the pack sits at (520, 80), so (20,
    // 50) becomes (540, 130).
    const auto inPack = [&pack] (int x, int y) { return (pack.getBounds().getTopLeft() + juce::Point (x, y)).toFloat(); };
    // The button stays down while reaches() waits, so the popup and the overlay are looked for in
    // the middle of the drag; the release comes after.
    WindowMouse (view()).down (inPack (20, 50)).drag (inPack (25, 40)).drag (inPack (30, 30));
    EXPECT_TRUE (reaches ({ "drawSliderPackTextPopup", "drawSliderPackFlashOverlay" }));
    WindowMouse (view()).up();
    // The line needs a horizontal distance, as its row checks that x1 and x2 differ; the drag goes
    // from 20 to 150. The release below has to carry the same right-button modifier.
    WindowMouse (view(), juce::ModifierKeys::rightButtonModifier).down (inPack (20, 50)).drag (inPack (100, 40)).drag (inPack (150, 30));
    EXPECT_TRUE (reaches ({ "drawSliderPackRightClickLine" }));
    WindowMouse (view(), juce::ModifierKeys::rightButtonModifier).up();

    // The browser's own dialog.
    browser.askToSavePreset();
    EXPECT_TRUE (reaches ({ "drawPresetBrowserDialog" }));
    // Stops the test here if no dialog is open, as the next line dereferences it. Cancelling
    // closes the dialog without saving a preset and clears the window for the steps that follow.
    ASSERT_NE (browser.getModalWindow(), nullptr);
    browser.getModalWindow()->getCancelButton().triggerClick();

    // The combo box's menu.
    WindowMouse (view()).click (control ("Box").getBounds().getCentre().toFloat());
    EXPECT_TRUE (reaches ({ "drawPopupMenuBackground", "drawPopupMenuItem", "getIdealPopupMenuItemSize" }));
    // The picture is taken while the menu is still open; the menu is dismissed only afterwards,
    // and the pump lets that take effect before the prompt is shown.
    savePicture (paintToImage (*window), "every-scripted-name");
    juce::PopupMenu::dismissAllActiveMenus();
    pumpPending();

    // A prompt of the product.
    FrontendPrompts prompts (controller);
    // The alert becomes a child of this window, which is where the loop below looks for it to
    // close it.
    prompts.setWindow (window.get());
    // The preset browser has already drawn dialog buttons, so without this reset reaches() would
    // accept that old entry and not wait for the alert's own button.
    evaluate ("seen.drawDialogButton = undefined");
    prompts.showMessage ("Title", "Text", Prompts::Severity::Warning);
    EXPECT_TRUE (reaches ({ "drawAlertWindow", "drawAlertWindowIcon", "getAlertWindowMarkdownStyleData", "drawDialogButton" }));

    for (auto* child : window->getChildren())
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (child))
            alert->exitModalState (0);

    // The rows are checked after the last step, against whichever call came last for each name.
    // Where that may be one of several items, the row accepts a set: drawPresetBrowserListItem
    // passes for "Bank", "Category" or "A".
    for (const auto& c : everyName)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (evaluate (juce::String (c.expression).replace ("$", juce::String ("seen.") + c.name)), c.expected)
            << c.expression << " of " << evaluate (juce::String ("seen.") + c.name);
    }

    EXPECT_EQ (thumbnailText, "Drop audio file or Right click to open browser");

    // Lets what the closed alert left pending run while the prompts object still exists, as it is
    // a local of this test.
    pumpPending();
}
// Feeds positions straight into the envelope's display buffer, with no note played, and compares
// what the path and the ball are given in a stage with a section of its own and in one without.
TEST_F (EveryScriptedName, TheEnvelopeNamesItsStageAndDrawsTheActiveSectionAndBallOnlyInAStageThatHasThem)
{
    // The second registration of drawAhdsrPath replaces the recorder from recordEveryName(). The
    // function is called for the whole envelope and again for the active section, and a single
    // entry would keep just the later of the two, so isActive sorts them into two.
    compile ("Content.makeFrontInterface (400, 300);\n" + recordEveryName() + R"(
        const var env = Content.addFloatingTile ("Env", 10, 20);
        Content.setPropertiesFromJSON ("Env", { width: 200, height: 100 });
        env.setContentData ({ Type: "AHDSRGraph", ProcessorId: "Envelope", Index: 0 });
        env.setLocalLookAndFeel (laf);
        laf.registerFunction ("drawAhdsrPath", function (g, obj) { if (obj.isActive) seen.activePath = obj; else seen.wholePath = obj; });)");

    window = std::make_unique<FloatingTile> (&controller, nullptr, juce::JSON::parse (R"({ "Type": "InterfacePanel" })"));
    window->setSize (400, 300);
    showInWindow (*window);
    EXPECT_TRUE (reaches ({ "drawAhdsrBackground" }));

    // The background has the graph's place in its parent, the ball the graph's own area.
    auto& graph = find<AhdsrGraph>();
    // Both sides are compared as one-line JSON text made from a float rectangle, so the numbers
    // are written in the same form.
    EXPECT_EQ (evaluate ("seen.drawAhdsrBackground.area"), juce::JSON::toString (ApiHelpers::rectangleToVar (graph.getBounds().toFloat()), true));

    auto& envelope = dynamic_cast<plyx::ExternalDataHolder&> (*ProcessorHelpers::findProcessorWithId (&chain(), "Envelope"));
    // Clears the three entries before it sends the position, so that what is read afterwards was
    // drawn for this stage and not the last. It waits on the whole path because that is drawn in
    // both stages tested; waiting on the ball or the active section would time out in the stage
    // that has neither.
    const auto showStage = [&] (float position, int stage)
    {
        run ("seen.wholePath = undefined; seen.activePath = undefined; seen.drawAhdsrBall = undefined;");
        envelope.getDisplayBuffer (0)->sendDisplayIndexMessage (position);
        return pumpUntil ([&] { return evaluate ("seen.wholePath.currentState") == juce::String (stage); }, 20000);
    };

    ASSERT_TRUE (showStage (2.7f, 2));
    EXPECT_EQ (evaluate ("seen.activePath.currentState"), "2");
    EXPECT_EQ (evaluate ("seen.drawAhdsrBall.currentState"), "2");
    EXPECT_EQ (evaluate ("seen.drawAhdsrBall.area"), juce::JSON::toString (ApiHelpers::rectangleToVar (graph.getLocalBounds().toFloat()), true));

    // Stage 4 has no section of its own: the whole envelope only, and no ball.
    ASSERT_TRUE (showStage (4.5f, 4));
    EXPECT_EQ (evaluate ("seen.activePath == undefined"), "true");
    EXPECT_EQ (evaluate ("seen.drawAhdsrBall == undefined"), "true");
}

// Shows the two tiles side by side, since their draw objects differ: both carry processorId, but
// parentType is set for the waterfall and undefined for the meter.
TEST_F (EveryScriptedName, TheWaterfallNamesItsTileTypeAndProcessorAndTheMeterOnlyItsProcessor)
{
    compile ("Content.makeFrontInterface (400, 300);\n" + recordEveryName() + R"(
        const var tables = Content.addFloatingTile ("Tables", 0, 0);
        Content.setPropertiesFromJSON ("Tables", { width: 200, height: 100 });
        tables.setContentData ({ Type: "WavetableWaterfall", ProcessorId: "Wavetable", Index: 0 });
        tables.setLocalLookAndFeel (laf);
        const var meter = Content.addFloatingTile ("Meter", 0, 150);
        Content.setPropertiesFromJSON ("Meter", { width: 200, height: 40 });
        meter.setContentData ({ Type: "MatrixPeakMeter", ProcessorId: "Synth", Index: 0 });
        meter.setLocalLookAndFeel (laf);)");

    window = std::make_unique<FloatingTile> (&controller, nullptr, juce::JSON::parse (R"({ "Type": "InterfacePanel" })"));
    window->setSize (400, 300);
    showInWindow (*window);
    ASSERT_TRUE (reaches ({ "drawWavetableBackground", "drawMatrixPeakMeter" }));

    EXPECT_EQ (evaluate ("seen.drawWavetableBackground.processorId"), "Wavetable");
    EXPECT_EQ (evaluate ("seen.drawWavetableBackground.isEmpty"), "false");
    EXPECT_EQ (evaluate ("seen.drawWavetableBackground.parentType"), "WavetableWaterfall");
    EXPECT_EQ (evaluate ("seen.drawMatrixPeakMeter.processorId"), "Synth");
    EXPECT_EQ (evaluate ("seen.drawMatrixPeakMeter.parentType == undefined"), "true");
}

// Uses the plain Interface fixture, so the only icon function is the one below. It sets the type
// to -1 for a Warning and leaves an Info as it is, which makes the Warning's body the narrower of
// the two.
TEST_F (Interface, APromptShowsTheIconOfItsSeverityUnlessTheIconFunctionSetsTheTypeToMinusOne)
{
    open (R"(const var look = Engine.createGlobalScriptLookAndFeel();
             look.registerFunction ("drawAlertWindowIcon", function (g, obj) { if (obj.type == "Warning") obj.type = -1; g.fillAll (0xFFFF0000); });)");

    FrontendPrompts prompts (controller);
    prompts.setWindow (window.get());

    // The body's width is the icon's and the text's; the same text, so only the icon can differ.
    const auto widthOfBody = [&] (Prompts::Severity severity)
    {
        // The width starts at -1 and keeps that value if no alert or no MessageWithIcon is found,
        // so a failed search can be told from a real width.
        prompts.showMessage ("Title", "Text", severity);
        int width = -1;

        for (auto* child : window->getChildren())
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (child))
            {
                // The alert has to use the scripted look, or the icon function would never be
                // asked.
                EXPECT_NE (dynamic_cast<ScriptedLookAndFeel::Laf*> (&alert->getLookAndFeel()), nullptr);
                // The assignment inside the condition stores the width and, as a width is never
                // negative, also makes the lambda return true at the match.
                callRecursive (*alert, [&] (juce::Component& c) { return dynamic_cast<MessageWithIcon*> (&c) != nullptr && (width = c.getWidth()) >= 0; });
                alert->exitModalState (0);
            }

        // Lets the closed alert leave the window before the next call, whose loop would otherwise
        // meet it beside the new one.
        pumpPending();
        return width;
    };

    const auto withIcon = widthOfBody (Prompts::Severity::Info);
    const auto withoutIcon = widthOfBody (Prompts::Severity::Warning);
    // Rules out the -1 of a failed search, against which the comparison below would pass with
    // whatever width the icon's prompt had.
    ASSERT_GT (withoutIcon, 0);
    EXPECT_GT (withIcon, withoutIcon);
    // The look was set globally by the script, so it is taken off the controller again once the
    // prompts have been measured.
    controller.setCurrentScriptLookAndFeel (nullptr);
}

} // namespace
} // namespace vexa::test
