/*
 * Drives the MPE panel through a real window and message loop and checks it against the modulators
 * and the shared MPE data behind it. Tests build modulators in the synth's chains, open the panel
 * from JSON, then act either on the panel with mouse, key and menu answers or on the data
 * directly, and check that the other side follows. Since much of that travels asynchronously, a
 * state is usually awaited with pumpUntil before it is examined. The remaining tests pin the
 * layout in pixels, the look's drawing, the icon names and the row menu's use of the system
 * clipboard.
 */
#include "core/controller/KillStateHandler.h"
#include "core/controller/automation/MPEData.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "modules/modulators/MPEModulator.h"
#include "modules/modulators/ModulatorModules.h"
#include "modules/synths/SynthModules.h"
#include "support/Painting.h"
#include "ui/panels/PanelRegistration.h"
#include "ui/panels/keyboards/MPEPanel.h"
#include "ui/tiles/TileFixture.h"

#include <gmock/gmock.h>

#include <future>

namespace vexa::test
{
namespace
{
using namespace ::testing;

struct MpePanel : TileFixture
{
    MpePanel()
    {
        // The panel and the modulators are created by type name, from JSON in open() and from a
        // string in addMpe(), so their types are registered before a test asks for them.
        registerPanels (controller);
        registerSynthModules (controller.getModuleRegistry());
        registerModulatorModules (controller.getModuleRegistry());
        root.setSize (900, 500);
    }

    // The row menu copies through the system clipboard, which outlives the test, so whatever was
    // copied is cleared here.
    ~MpePanel() override { juce::SystemClipboard::copyTextToClipboard ({}); }

    // The id given here reappears in the panel without its leading "MPE": "MPEGain" is listed as
    // "Gain". A module of another type makes the reference cast throw, which fails the test at
    // once.
    MPEModulator& addMpe (Chain& chain, const juce::String& id)
    {
        return dynamic_cast<MPEModulator&> (addModule (chain, "MPEModulator", id));
    }

    // Builds the panel from JSON inside the root tile and only then puts the root in a window,
    // which the simulated mouse needs. Modulators and connections made before this call must show
    // up in the panel's first state, later ones through notifications.
    MPEPanel& open()
    {
        root.setContent (json (R"({ "Type": "MPEPanel", "ColourData": { "bgColour": "0xff1c1c1c" } })"));
        auto& panel = dynamic_cast<MPEPanel&> (*root.getCurrentFloatingPanel());
        showInWindow (root);
        return panel;
    }

    // Clicks the button instead of setting the mode, then waits for both ends of the chain: the
    // data's flag and the list's visibility. A failed ASSERT leaves just this helper, so the
    // calling test runs on after it.
    void switchOn (MPEPanel& panel)
    {
        WindowMouse (panel.getEnableButton()).click (panel.getEnableButton().getLocalBounds().getCentre().toFloat());
        ASSERT_TRUE (pumpUntil ([&] { return mpe.isMpeEnabled() && panel.getList().isVisible(); }));
    }

    /** What the list shows: the connected modulators' rows, and the adding row. */
    static juce::StringArray rowKinds (MPEPanel& panel)
    {
        // A ListBox returns null for a row that has no component on screen, and such rows are
        // skipped. The result can therefore be shorter than the model's row count until the list
        // is laid out, which is why callers poll it with pumpUntil. A row counts as "add" when it
        // or a component inside it has the adding button's name.
        juce::StringArray kinds;
        auto& list = panel.getList();

        for (int i = 0; i < list.getModel()->getNumRows(); ++i)
            if (auto* row = list.getComponentForRowNumber (i))
                kinds.add (callRecursive (*row, [] (juce::Component& c) { return c.getName() == "Add MPE Modulation"; }) ? "add" : "row");

        return kinds;
    }

    // The tests put their modulators into this synth's gain and pitch chains, which also decides
    // the kind of modulation that a row offers.
    ModulatorSynth& synth = addModule<ModulatorSynth> (*controller.getMainSynthChain(), "SineSynth", "Synth");
    // Refers to the controller's own data, the same object that the panel works on, so a change
    // made here is one "from elsewhere" for the panel.
    MidiControllerAutomationHandler::MPEData& mpe = controller.getMidiAutomationHandler().getMPEData();
};

TEST_F (MpePanel, TheButtonSwitchesTheModeTheListFollowsAndAChangeElsewhereComesBack)
{
    auto& panel = open();
    EXPECT_FALSE (panel.getList().isVisible());
    savePicture (paintToImage (panel), "mpe-panel-off");

    switchOn (panel);
    EXPECT_EQ (panel.getList().getModel()->getNumRows(), 0) << "no MPE modulator in the tree: no rows at all";

    // Switched on, the button lies under the second item colour at half opacity, whatever that colour's own.
    auto& button = panel.getEnableButton();
    // The click in switchOn() can leave the button drawn as hovered, so the normal state is forced
    // before its face is measured.
    button.setState (juce::Button::buttonNormal);
    const auto face = paintToImage (button);
    // The sampled area is 8 by 4 pixels near the right edge, and all 32 must match within a
    // tolerance of 3. The JSON in open() names no item colour, so the expected white is the
    // panel's default.
    EXPECT_EQ (countPixels (face, { face.getWidth() - 12, 2, 8, 4 }, juce::Colours::white.withAlpha (0.5f), 3), 32);

    // Set on the data and not through the button, so the button and the list can learn of it only
    // by notification; both directions are awaited.
    mpe.setMpeMode (false);
    ASSERT_TRUE (pumpUntil ([&] { return ! panel.getEnableButton().getToggleState() && ! panel.getList().isVisible(); }));
    mpe.setMpeMode (true);
    ASSERT_TRUE (pumpUntil ([&] { return panel.getEnableButton().getToggleState() && panel.getList().isVisible(); }));
}

TEST_F (MpePanel, TheLastRowAddsAModulatorAndSelectsItsCurveAndPlot)
{
    auto& gain = addMpe (synth.getGainChain(), "MPEGain");
    auto& panel = open();
    switchOn (panel);
    // The modulator exists but is not connected yet, so the adding row stands alone.
    ASSERT_TRUE (pumpUntil ([&] { return rowKinds (panel) == juce::StringArray { "add" }; }));
    savePicture (paintToImage (panel), "mpe-panel-add-row");

    // The answer to the next popup menu has to be in place before the click that opens it. Item 1
    // is the gain modulator, the single entry that the menu is found to hold below.
    prompts.choice = 1;
    WindowMouse (find (panel.getList(), "Add MPE Modulation")).click ({ 20.0f, 10.0f });
    ASSERT_TRUE (pumpUntil ([&] { return panel.getCurrentTarget() == &gain; }));
    EXPECT_TRUE (mpe.isConnected (&gain));
    EXPECT_EQ (prompts.lastMenu.getNumItems(), 1);
    EXPECT_EQ (rowKinds (panel), juce::StringArray { "row" }) << "nothing is left to add";
    EXPECT_TRUE (panel.getList().isRowSelected (0));
    ASSERT_NE (panel.getPlotter(), nullptr);
    EXPECT_TRUE (panel.getPlotter()->isVisible());
    EXPECT_TRUE (panel.getTableEditor().isVisible());
    // Compares pointers: the editor works on the modulator's own table, so an edit of the curve
    // needs no copying back.
    EXPECT_EQ (panel.getTableEditor().getTable(), gain.getTable (0));
    EXPECT_EQ (panel.getRowNames(), juce::StringArray { "Gain" });
    savePicture (paintToImage (panel), "mpe-panel-selected");

    // Escape undoes the selection as a whole: the target, the plotter, which goes away and is not
    // just hidden, the curve editor and the selected row. The connection stays, so the row and its
    // "Delete" button are still there for the next step.
    EXPECT_TRUE (pressKey (panel, juce::KeyPress::escapeKey));
    EXPECT_EQ (panel.getCurrentTarget(), nullptr);
    EXPECT_EQ (panel.getPlotter(), nullptr);
    EXPECT_FALSE (panel.getTableEditor().isVisible());
    EXPECT_EQ (panel.getList().getNumSelectedRows(), 0);

    // Deleting a row ends the connection but leaves the modulator in its chain, which is why the
    // adding row comes back to offer it again.
    WindowMouse (find (panel.getList(), "Delete")).click ({ 5.0f, 5.0f });
    ASSERT_TRUE (pumpUntil ([&] { return ! mpe.isConnected (&gain) && rowKinds (panel) == juce::StringArray { "add" }; }));
}

TEST_F (MpePanel, AnAddedModulatorIsSelectedAfterItsConnectionHowEverLongTheLoadingThreadTakes)
{
    auto& gain = addMpe (synth.getGainChain(), "MPEGain");
    auto& panel = open();
    switchOn (panel);
    ASSERT_TRUE (pumpUntil ([&] { return rowKinds (panel) == juce::StringArray { "add" }; }));

    // With audio running the connection waits its turn on the loading thread, behind a job that the test holds up.
    controller.setBufferSpecifications (44100.0, 512);
    TestAudioThread audio (controller);
    // If an ASSERT ends the test early, destroying the promise makes its shared state ready too,
    // so the waiting job still returns. It is declared after the audio thread and is therefore
    // destroyed before it.
    std::promise<void> gate;
    auto opened = gate.get_future().share();
    // The comma expression blocks in wait() and then yields OK, so this job occupies the loading
    // thread until the gate opens and keeps the connection queued behind it.
    controller.getKillStateHandler().deferToThread (
        &synth, [opened] (Processor*) { return opened.wait(), SafeFunctionCall::Status::OK; }, TargetThread::SampleLoadingThread);

    prompts.choice = 1;
    WindowMouse (find (panel.getList(), "Add MPE Modulation")).click ({ 20.0f, 10.0f });
    // Seeing the menu proves that the choice was asked for, so the missing connection below is due
    // to the blocked thread and not to a click that missed.
    ASSERT_TRUE (pumpUntil ([&] { return prompts.numMenus == 1; }));

    // Lets the message loop run for 200 ms, time enough for a selection that does not wait for the
    // connection to show itself. Checking straight after the menu would pass even then.
    auto waited = false;
    juce::Timer::callAfterDelay (200, [&] { waited = true; });
    ASSERT_TRUE (pumpUntil ([&] { return waited; }));
    EXPECT_FALSE (mpe.isConnected (&gain));
    EXPECT_EQ (panel.getCurrentTarget(), nullptr) << "nothing to select before the connection";

    // Opens the gate: the job returns, the connection gets its turn, and the selection follows
    // from that.
    gate.set_value();
    ASSERT_TRUE (pumpUntil ([&] { return panel.getCurrentTarget() == &gain && panel.getList().isRowSelected (0); }));
    EXPECT_TRUE (mpe.isConnected (&gain));
    EXPECT_EQ (rowKinds (panel), juce::StringArray { "row" });
}

TEST_F (MpePanel, AModulatorMadeWhileThePanelShowsBringsTheAddingRow)
{
    auto& panel = open();
    switchOn (panel);
    // Delivers what is still pending, so that the empty list is its settled state and not one that
    // has yet to be filled.
    pumpPending();
    ASSERT_TRUE (rowKinds (panel).isEmpty()) << "nothing to add yet";

    // Nothing tells the panel about this modulator; it has to notice the new module in the tree by
    // itself while it is showing.
    addMpe (synth.getGainChain(), "MPEGain");
    EXPECT_TRUE (pumpUntil ([&] { return rowKinds (panel) == juce::StringArray { "add" }; }));
}

TEST_F (MpePanel, ThePanelDrawsItsTextsButNoBackground)
{
    root.setContent (json (R"({ "Type": "MPEPanel", "ColourData": { "bgColour": "0xffff0000" } })"));
    auto& panel = dynamic_cast<MPEPanel&> (*root.getCurrentFloatingPanel());
    const auto image = paintToImage (panel);
    // The tolerance of 0 counts pure red alone, the background colour given in the JSON, which the
    // panel must leave unpainted.
    EXPECT_EQ (countPixels (image, image.getBounds(), juce::Colours::red, 0), 0);

    // "MPE is disabled" in the header strip, which follows the button's bar and a gap of 30.
    EXPECT_GT (countPixels (image, { 0, 62, panel.getWidth(), 30 }, juce::Colours::white, 200), 0);
    // Below the strip the panel stays free of white, since the list with its rows is hidden while
    // MPE is off.
    EXPECT_EQ (countPixels (image, { 0, 92, panel.getWidth(), 200 }, juce::Colours::white, 200), 0);
}

TEST_F (MpePanel, ThePanelSharesItsHeightBetweenTheListAndTheCurveAndSizesItsRowsByItsFont)
{
    auto& gain = addMpe (synth.getGainChain(), "MPEGain");
    // Mode and connection are set before the panel exists, so it has to read them when it is made
    // and cannot rely on being notified.
    mpe.setMpeMode (true);
    mpe.addConnection (&gain);
    root.setContent (json (R"({ "Type": "MPEPanel", "FontSize": 20 })"));
    auto& panel = dynamic_cast<MPEPanel&> (*root.getCurrentFloatingPanel());
    showInWindow (root);
    ASSERT_TRUE (pumpUntil ([&] { return panel.getRowNames().size() == 1 && panel.getList().isVisible(); }));
    EXPECT_EQ (panel.getList().getRowHeight(), 44) << "the font's height times 2.2";

    // 900 by 500 in the root tile, which shows no title bar: a bar of 32, then halves of 234, each with a strip or two of 30
    // on top.
    using Area = juce::Rectangle<int>;
    // Each area is inset by 2. Of the height, 500 - 32 leaves 468, or 234 for each half. The upper
    // half runs from 32 to 266 and loses two strips of 30, so the list starts at 92 + 2 and is 266
    // - 92 - 4 = 170 high. The lower half loses one strip: 266 + 30 + 2 = 298, and 500 - 296 - 4 =
    // 200.
    EXPECT_EQ (panel.getEnableButton().getBounds(), Area (2, 2, 896, 28));
    EXPECT_EQ (panel.getList().getBounds(), Area (2, 94, 896, 170));
    EXPECT_FALSE (panel.getTableEditor().isVisible());

    // Takes effect synchronously: the plotter and the bounds of the curve are checked right away,
    // without running the message loop. The curve gets the left 450 pixels and the plot the right
    // 450.
    panel.setCurrentTarget (&gain);
    ASSERT_NE (panel.getPlotter(), nullptr);
    EXPECT_EQ (panel.getTableEditor().getBounds(), Area (2, 298, 446, 200));
    EXPECT_EQ (panel.getPlotter()->getBounds(), Area (452, 298, 446, 200));

    // The header's names over the list, and the labels over the curve and the plot.
    const auto image = paintToImage (panel);
    EXPECT_GT (countPixels (image, { 0, 62, 100, 30 }, juce::Colours::white, 200), 0) << "Target";
    EXPECT_GT (countPixels (image, { 0, 266, 450, 30 }, juce::Colours::white, 200), 0) << "Curve";
    EXPECT_GT (countPixels (image, { 450, 266, 450, 30 }, juce::Colours::white, 200), 0) << "Plot";
}

TEST_F (MpePanel, ARowShowsSemitonesForAPitchModulatorOnly)
{
    auto& gain = addMpe (synth.getGainChain(), "MPEGain");
    auto& pitch = addMpe (synth.getPitchChain(), "MPEPitch");
    mpe.setMpeMode (true);
    mpe.addConnection (&gain);
    mpe.addConnection (&pitch);
    auto& panel = open();
    ASSERT_TRUE (pumpUntil ([&] { return panel.getRowNames().size() == 2 && panel.getList().isVisible(); }));

    auto& list = panel.getList();
    auto* first = list.getComponentForRowNumber (0);
    auto* second = list.getComponentForRowNumber (1);
    ASSERT_TRUE (first != nullptr && second != nullptr);
    // The text is asked of the slider's own conversion for a given number, so its value and the
    // modulator stay untouched.
    auto& intensity = find<juce::Slider> (*second, "Intensity");
    EXPECT_TRUE (intensity.getTextFromValue (3.0).endsWith (" st.")) << intensity.getTextFromValue (3.0);
    EXPECT_FALSE (find<juce::Slider> (*first, "Intensity").getTextFromValue (0.5).endsWith (" st."));
}

TEST_F (MpePanel, ItsLookDrawsABipolarBarFromTheCentreAndAGesturesIcon)
{
    // Declared before the controls that use it, so it outlives them; each control also drops it
    // again when its checks are done.
    MPEPanel::LookAndFeel look;
    look.itemColour2 = juce::Colours::red;

    // From -1 to 1 at 0.5: a bar from the middle three quarters of the way along, and a text-less disabled slider.
    juce::Slider bipolar;
    bipolar.setSliderStyle (juce::Slider::LinearBar);
    bipolar.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    bipolar.setRange (-1.0, 1.0);
    bipolar.setValue (0.5);
    bipolar.setEnabled (false);
    bipolar.setLookAndFeel (&look);
    bipolar.setBounds (0, 0, 102, 20);
    const auto bar = paintToImage (bipolar);
    // The value lies at (0.5 + 1) / 2 = 0.75 of the range, so on a width of 102 the bar runs from
    // about 51 to about 76. Pixel 65 is inside, 30 is left of the centre and 90 is past the end.
    EXPECT_GT (bar.getPixelAt (65, 10).getRed(), 0xc0);
    EXPECT_EQ (bar.getPixelAt (30, 10).getAlpha(), 0) << "nothing left of the centre";
    EXPECT_EQ (bar.getPixelAt (90, 10).getAlpha(), 0) << "nor beyond the value";
    bipolar.setLookAndFeel (nullptr);

    // A box showing a gesture draws its icon at the right; any other text none.
    const auto iconArea = juce::Rectangle<int> (80, 4, 12, 12);
    juce::ComboBox box;
    box.addItemList ({ "Press", "Other" }, 1);
    box.setLookAndFeel (&look);
    box.setBounds (0, 0, 100, 20);
    box.setSelectedId (1, juce::dontSendNotification);
    EXPECT_GT (countPixels (paintToImage (box), iconArea, juce::Colours::white, 200), 0);
    box.setSelectedId (2, juce::dontSendNotification);
    EXPECT_EQ (countPixels (paintToImage (box), iconArea, juce::Colours::white, 200), 0);
    box.setLookAndFeel (nullptr);
}

TEST (MpePanelIcons, TheFactoryFindsItsIconsByTheirLinkNames)
{
    const MPEPanel::Factory icons;
    // The order counts as well as the names, since the arrays are compared element by element.
    EXPECT_EQ (icons.getIds(), juce::StringArray ({ "delete", "bypass", "stroke", "press", "glide", "lift", "slide" }));

    for (const auto& id : icons.getIds())
        EXPECT_FALSE (icons.createPath (id).isEmpty()) << id;

    // As a documentation link's name is: case, leading digits and blanks, and brackets do not count.
    for (const auto* name : { "Press", "1 press", "[press]", "(Press)" })
        EXPECT_EQ (icons.createPath (name).getBounds(), icons.createPath ("press").getBounds()) << name;

    // Only the whole name matches: neither a longer word that starts with an icon's name nor a
    // link prefix before it is accepted, and an unknown name gives an empty path.
    EXPECT_TRUE (icons.createPath ("pressure").isEmpty());
    EXPECT_TRUE (icons.createPath ("http://press").isEmpty());
}

TEST_F (MpePanel, TheRowsControlsSetTheModulatorsAttributesAndItsVoiceMode)
{
    auto& gain = addMpe (synth.getGainChain(), "MPEGain");
    auto& pitch = addMpe (synth.getPitchChain(), "MPEPitch");
    auto& offset = addMpe (synth.getGainChain(), "MPEOffset");
    // Pan mode turns this gain chain modulator into an offset one, with the bipolar voice modes
    // and the range from -100 that are checked below.
    offset.setMode (ModulationMode::PanMode, juce::dontSendNotification);

    mpe.setMpeMode (true);
    // Connecting in this order puts gain in row 0, pitch in row 1 and offset in row 2, the numbers
    // used from here on.
    for (auto* m : { &gain, &pitch, &offset })
        mpe.addConnection (m);

    auto& panel = open();
    ASSERT_TRUE (pumpUntil ([&] { return rowKinds (panel) == juce::StringArray { "row", "row", "row" }; }));
    auto& list = panel.getList();
    // Looks the row up anew on each call, because a reload can replace row components and a kept
    // reference would then dangle. The row must be on screen, as a null component is dereferenced
    // here.
    const auto inRow = [&] (int row, const juce::String& name) -> juce::Component& { return find<juce::Component> (*list.getComponentForRowNumber (row), name); };
    const auto mode = [&] (int row) -> juce::ComboBox& { return dynamic_cast<juce::ComboBox&> (inRow (row, "Mode")); };
    const auto slider = [&] (int row, const juce::String& name) -> juce::Slider& { return dynamic_cast<juce::Slider&> (inRow (row, name)); };

    EXPECT_EQ (mode (0).getNumItems(), 3);
    EXPECT_EQ (mode (1).getNumItems(), 3);
    EXPECT_EQ (mode (2).getNumItems(), 6) << "offset mode adds the bipolar ones";
    EXPECT_EQ (slider (1, "Intensity").getMinimum(), -12.0);
    EXPECT_EQ (slider (1, "Default").getMaximum(), 12.0);
    EXPECT_EQ (slider (2, "Intensity").getMinimum(), -100.0);
    EXPECT_EQ (slider (0, "Smoothing").getMaximum(), 2000.0);

    // Legato Bipolar on the offset modulator.
    mode (2).setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (offset.getAttribute (EnvelopeModulator::Monophonic), 1.0f);
    EXPECT_EQ (offset.getAttribute (EnvelopeModulator::Retrigger), 0.0f);
    EXPECT_TRUE (offset.isBipolar());

    // Retrigger on the gain modulator, which has no bipolar flag to set.
    mode (0).setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (gain.getAttribute (EnvelopeModulator::Monophonic), 1.0f);
    EXPECT_EQ (gain.getAttribute (EnvelopeModulator::Retrigger), 1.0f);
    EXPECT_FALSE (gain.isBipolar());
    mode (0).setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (gain.getAttribute (EnvelopeModulator::Monophonic), 0.0f);

    // A change from elsewhere shows in the row; a fresh row shows the stored mode.
    pitch.setAttribute (EnvelopeModulator::Monophonic, 1.0f, juce::sendNotificationAsync);
    pitch.setAttribute (EnvelopeModulator::Retrigger, 0.0f, juce::sendNotificationAsync);
    ASSERT_TRUE (pumpUntil ([&] { return mode (1).getSelectedId() == 2; }));
    // Reloading the rows makes row 2 work its mode out again from the modulator, where monophonic,
    // no retrigger and bipolar must give 5 once more. The null check comes first in the condition
    // because the row may be absent during the reload.
    list.updateContent();
    mpe.sendAsyncNotificationMessage (nullptr, MidiControllerAutomationHandler::MPEData::EventType::DataReloaded);
    ASSERT_TRUE (pumpUntil ([&] { return list.getComponentForRowNumber (2) != nullptr && mode (2).getSelectedId() == 5; }));

    find<juce::ComboBox> (*list.getComponentForRowNumber (0), "Gesture").setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ ((int) gain.getAttribute (MPEModulator::GestureCC), 3) << "Glide";
    slider (0, "Intensity").setValue (0.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (gain.getDisplayIntensity(), 0.5f);

    // Bypassing disables the gesture and smoothing controls, while the default value stays
    // editable.
    gain.setBypassed (true, juce::sendNotificationAsync);
    ASSERT_TRUE (pumpUntil ([&] { return ! inRow (0, "Gesture").isEnabled(); }));
    EXPECT_FALSE (slider (0, "Smoothing").isEnabled());
    EXPECT_TRUE (slider (0, "Default").isEnabled());
    gain.setBypassed (false, juce::sendNotificationAsync);
    savePicture (paintToImage (panel), "mpe-panel-rows");
}

TEST_F (MpePanel, TheRowMenuCopiesAndPastesCurvesAndValues)
{
    auto& gain = addMpe (synth.getGainChain(), "MPEGain");
    auto& other = addMpe (synth.getGainChain(), "MPEOther");
    mpe.setMpeMode (true);
    mpe.addConnection (&gain);
    mpe.addConnection (&other);
    auto& panel = open();
    ASSERT_TRUE (pumpUntil ([&] { return panel.getRowNames().size() == 2; }));

    // A second model on the same panel and data, through which menu choices can be applied by
    // number without opening a popup: 1 resets, 2 and 3 copy and paste the curve, 4 and 5 copy and
    // paste the values.
    MPEPanel::Model model (panel, mpe);
    // Must come before the menu is made, as the clipboard's content at that moment decides whether
    // the two paste items are enabled.
    juce::SystemClipboard::copyTextToClipboard ("no data");
    auto menu = MPEPanel::Model::createRowMenu();
    juce::StringArray disabled;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isEnabled)
            disabled.add (it.getItem().text);

    EXPECT_EQ (disabled, (juce::StringArray { "Paste Curve Data", "Paste values from clipboard" }));

    // Gives gain a curve unlike the default, so that equal points after the paste show a real
    // transfer.
    gain.getTable (0)->addTablePoint (0.5f, 0.25f);
    model.applyRowMenuChoice (gain, 2);
    model.applyRowMenuChoice (other, 3);
    EXPECT_EQ (other.getTable (0)->exportPoints(), gain.getTable (0)->exportPoints());

    // The clipboard still holds the curve from choice 2. That is no set of values, so pasting it
    // as one must raise the message and change nothing.
    model.applyRowMenuChoice (other, 5);
    EXPECT_EQ (prompts.titles, juce::StringArray { "No Valid Data" });
    EXPECT_EQ (prompts.texts, juce::StringArray { "The clipboard contains no valid MPE data." });

    // 640 differs from the default of 200, so it can tell both the paste and the later reset.
    gain.setAttribute (MPEModulator::SmoothingTime, 640.0f, juce::dontSendNotification);
    model.applyRowMenuChoice (gain, 4);
    EXPECT_TRUE (juce::SystemClipboard::getTextFromClipboard().contains ("MPEGain"));
    model.applyRowMenuChoice (other, 5);
    EXPECT_EQ (other.getId(), "MPEOther") << "the state is restored under its own id";
    EXPECT_FLOAT_EQ (other.getAttribute (MPEModulator::SmoothingTime), 640.0f);

    juce::SystemClipboard::copyTextToClipboard ("<Other ID=\"x\"/>");
    model.applyRowMenuChoice (other, 5);
    EXPECT_EQ (prompts.titles.size(), 2) << "a tag that is not \"Processor\" is no valid data";

    // "Reset" gives the modulator its defaults and its curve back.
    const auto freshCurve = addMpe (synth.getGainChain(), "MPEFresh").getTable (0)->exportPoints();
    // Makes sure that gain's curve is still the edited one; otherwise the comparison after the
    // reset would prove nothing.
    ASSERT_NE (gain.getTable (0)->exportPoints(), freshCurve);
    model.applyRowMenuChoice (gain, 1);
    EXPECT_FLOAT_EQ (gain.getAttribute (MPEModulator::SmoothingTime), 200.0f);
    EXPECT_EQ (gain.getTable (0)->exportPoints(), freshCurve);

    // The delete key takes the selected row out of MPE.
    model.deleteKeyPressed (0);
    ASSERT_TRUE (pumpUntil ([&] { return ! mpe.isConnected (&gain) && panel.getRowNames() == juce::StringArray { "Other" }; }));
}
} // namespace
} // namespace vexa::test
