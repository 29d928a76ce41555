/*
 * Drives a slider, a combo box and a toggle button with simulated mouse and keys and checks what
 * reaches the module attributes they are bound to. User edits go from control to attribute,
 * through the undo manager unless that is turned off, or to a macro that drives the attribute.
 * Changes made elsewhere come back to the controls through the message loop, so such checks pump
 * until they hold. The fixture binds the controls to attributes 0, 1 and 2 of one module, which
 * starts with all values at 0.
 */
#include "core/controller/automation/MacroManager.h"
#include "modules/modulators/GlobalModulatorContainer.h"
#include "support/Painting.h"
#include "ui/controls/GlobalLookAndFeel.h"
#include "ui/controls/VxComboBox.h"
#include "ui/controls/VxSlider.h"
#include "ui/controls/VxToggleButton.h"
#include "ui/style/Palette.h"
#include "ui/tiles/TileFixture.h"

namespace vexa::test
{
namespace
{
using Keys = juce::ModifierKeys;

/** Has more attributes than a byte can count. */
struct ManyAttributes : Plain<MasterEffectProcessor>
{
    explicit ManyAttributes (MainController* controller) : Plain ("SimpleGain", controller, "Many")
    {
        // Both calls run in this constructor's body, when values exists and the overrides below
        // are in force.
        finaliseModChains();
        updateParameterSlots();
    }

    int getNumParameters() const override { return (int) values.size(); }
    // at() throws on an index outside the array, and a negative one becomes huge in the cast and
    // throws too, so a wrong index fails the test instead of reading stray memory.
    float getAttribute (int index) const override { return values.at ((size_t) index); }
    void setInternalAttribute (int index, float value) override { values.at ((size_t) index) = value; }
    // Differs from the starting value of 0, so a reset to the default can be seen.
    float getDefaultValue (int) const override { return 0.75f; }
    void applyEffect (juce::AudioSampleBuffer&, int, int) override {}
    bool hasTail() const override { return false; }

    // Index 290, used below, would become 34 if it were cut to a byte.
    std::array<float, 300> values {};
};

/** Passes a global modulator's values on to one attribute of one module. */
struct AttributeReceiver final : GlobalModulatorContainer::ValueReceiver
{
    AttributeReceiver (const Processor& module, int attributeIndex) : target (&module), index (attributeIndex) {}

    void broadcastValue (double) override {}
    // Both the module and the index have to agree; a link to another attribute of the same module
    // does not count.
    bool drivesAttribute (const Processor* module, int attributeIndex) const override { return module == target && attributeIndex == index; }

    // Only compared, never dereferenced.
    const Processor* const target;
    const int index;
};

struct Controls : TileFixture
{
    Controls()
    {
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // A drag over 100 pixels covers the full range, so with the range 0 to 1 set below each
        // pixel is worth 0.01.
        slider.setMouseDragSensitivity (100);
        slider.setup (&module, 0, "Level");
        slider.setMode (SliderMode::Linear, 0.0, 1.0);
        // Ids start at 1, since a combo box uses 0 for no selection. The attribute holds the id,
        // not the position in the list.
        box.addItemList ({ "a", "b", "c" }, 1);
        box.setup (&module, 1, "Choice");
        button.setup (&module, 2, "Switch");

        for (auto* control : std::initializer_list<juce::Component*> { &slider, &box, &button })
            control->setSize (100, 100);
    }

    void typeIntoSlider (const juce::String& text, int key)
    {
        // Pressing with shift held opens the text editor that is looked up next; the drag of two
        // pixels must not turn the press into a value change.
        Mouse (slider, Keys::shiftModifier).down ({ 50, 50 }).drag ({ 52, 50 }).up();
        auto& editor = find<juce::TextEditor> (slider, {});
        editor.setText (text);
        // Return commits the text and escape drops it. The loop is then pumped so that work left
        // pending by the key is done before the caller checks.
        pressKey (editor, key);
        pumpPending();
    }

    MacroControlBroadcaster& macros() { return *controller.getMacroManager().getMacroChain(); }

    // The handler takes ownership and the fixture keeps only a reference, so a test that removes
    // the module must not touch this member afterwards. The cast throws if the handler returns
    // another type.
    ManyAttributes& module =
        dynamic_cast<ManyAttributes&> (*effects().getHandler()->add (std::make_unique<ManyAttributes> (&controller), nullptr));
    VxSlider slider { {} };
    VxComboBox box { {} };
    VxToggleButton button { {} };
};

TEST_F (Controls, BoundControlsFollowTheGlobalLookAndTheirTagsTakeAScriptedOne)
{
    struct Marked final : juce::LookAndFeel_V4
    {
    };

    struct Held final : juce::ReferenceCountedObject
    {
    };

    // The maker has to be in place before the controller is given an object, as the switch to the
    // scripted look calls it.
    controller.getService<ScriptLookAndFeelMaker>().create = [] (MainController&) { return std::make_unique<Marked>(); };
    auto& global = controller.getService<GlobalLookAndFeel>();

    for (auto* control : std::initializer_list<juce::Component*> { &slider, &box, &button })
        EXPECT_EQ (&control->getLookAndFeel(), &global.get());

    controller.setCurrentScriptLookAndFeel (new Held());

    for (auto* control : std::initializer_list<juce::Component*> { &slider, &box, &button })
        EXPECT_NE (dynamic_cast<Marked*> (&control->getLookAndFeel()), nullptr);

    // A control bound while the object is held gives its number tag a scripted look of its own.
    VxSlider late ({});
    late.setup (&module, 3, "Late");
    EXPECT_NE (dynamic_cast<Marked*> (&late.getNumberTag().getLookAndFeel()), nullptr);
    // The tag has its own instance and does not share the slider's, although both are of the
    // scripted type.
    EXPECT_NE (&late.getNumberTag().getLookAndFeel(), &late.getLookAndFeel());

    controller.setCurrentScriptLookAndFeel (nullptr);
    EXPECT_EQ (&slider.getLookAndFeel(), &global.get());
}

TEST_F (Controls, EachDragIsOneUndoStep)
{
    Mouse mouse (slider);
    // 20 of 100 pixels give 0.2, written while the button is still down.
    mouse.down ({ 10, 50 }).drag ({ 30, 50 });
    EXPECT_FLOAT_EQ (module.values[0], 0.2f);
    mouse.drag ({ 50, 50 }).up();

    // From here the value is written only on release: the attribute stays at 0.4 during the drag,
    // then takes 0.4 + 30 / 100 = 0.7.
    slider.setSendValueOnDrag (false);
    mouse.down ({ 10, 50 }).drag ({ 40, 50 });
    EXPECT_FLOAT_EQ (module.values[0], 0.4f);
    mouse.up();
    EXPECT_FLOAT_EQ (module.values[0], 0.7f);

    undoManager().undo();
    EXPECT_FLOAT_EQ (module.values[0], 0.4f);
    // The first drag wrote 0.2 and then 0.4, yet this one undo takes it back to 0 and leaves the
    // history empty.
    undoManager().undo();
    EXPECT_FALSE (undoManager().canUndo());
    // The slider follows the undone attribute through the message loop, hence the wait.
    EXPECT_TRUE (pumpUntil ([&] { return slider.getValue() == 0.0; }));
}

TEST_F (Controls, ADoubleClickResetsInOneUndoStep)
{
    // A double click includes ordinary presses and releases; with writing on release these could
    // add undo steps of their own, which the last check rules out.
    slider.setSendValueOnDrag (false);
    Mouse (slider).doubleClick ({ 50, 50 });
    EXPECT_EQ (module.values[0], 0.75f);

    undoManager().undo();
    EXPECT_EQ (module.values[0], 0.0f);
    EXPECT_FALSE (undoManager().canUndo());
}

TEST_F (Controls, AShiftClickTakesATypedValueWithinTheRange)
{
    // Sets 0.2 as a value that the two rejected entries must leave alone.
    Mouse (slider).down ({ 10, 50 }).drag ({ 30, 50 }).up();

    // A value above the range is refused, not clamped to 1; the range's end itself is accepted
    // further down.
    typeIntoSlider ("1.5", juce::KeyPress::returnKey);
    typeIntoSlider ("0.5", juce::KeyPress::escapeKey);
    EXPECT_FLOAT_EQ (module.values[0], 0.2f);

    typeIntoSlider ("1", juce::KeyPress::returnKey);
    EXPECT_EQ (module.values[0], 1.0f);
    EXPECT_EQ (slider.getValue(), 1.0);

    typeIntoSlider ("0.456", juce::KeyPress::returnKey);
    EXPECT_FLOAT_EQ (module.values[0], 0.46f) << "on the slider's steps";
}

TEST_F (Controls, FollowChangesFromAnotherThreadAtAnyIndex)
{
    slider.setup (&module, 290, "Late");

    std::thread (
        [&]
        {
            // 2.9 has to select id 3, so the box rounds instead of cutting the fraction off, and
            // 0.5 is enough to turn the button on.
            for (const auto& [index, value] : { std::pair (290, 0.5f), { 1, 2.9f }, { 2, 0.5f } })
                module.setAttribute (index, value, juce::sendNotificationAsync);
        })
        .join();

    EXPECT_TRUE (pumpUntil ([&] { return slider.getValue() == 0.5 && box.getSelectedId() == 3 && button.getToggleState(); }));
    // Following a change from outside is not an edit by the user and leaves no undo step.
    EXPECT_FALSE (undoManager().canUndo());
}

TEST_F (Controls, ASliderIgnoresDragsWhileModulatedOrDisabledOrWithoutItsModule)
{
    // Moves half the range when it gets through, so a value other than 0 means the drag was
    // accepted.
    const auto drag = [&] { Mouse (slider).down ({ 10, 50 }).drag ({ 60, 50 }).up(); };

    auto& container = dynamic_cast<GlobalModulatorContainer&> (*controller.getMainSynthChain()->getHandler()->add (
        std::make_unique<GlobalModulatorContainer> (&controller, "Global", 4), nullptr));
    auto* source = &addModule<Modulator> (container.getModulatorChain(), "LFO", "Source");

    // Only a link that drives this very attribute holds the slider.
    for (const auto& [attributeIndex, moves] : { std::pair (1, true), { 0, false } })
    {
        // The var holds the receiver for the whole pass, because the same one is needed again to
        // disconnect it.
        const juce::var receiver (new AttributeReceiver (module, attributeIndex));
        container.setModulatorCallback (source, receiver, true);
        drag();
        EXPECT_EQ (module.values[0] != 0.0f, moves) << attributeIndex;
        container.setModulatorCallback (source, receiver, false);
        // Written straight into the array, so the next pass starts at 0 without an undo step.
        module.values[0] = 0.0f;
    }

    // The drag that was let through left a step in the history, which would spoil the canUndo
    // check at the end.
    undoManager().clearUndoHistory();
    // A double click would write the default of 0.75, so the 0 below covers both gestures.
    slider.setControlEnabled (false);
    drag();
    Mouse (slider).doubleClick ({ 50, 50 });
    EXPECT_EQ (module.values[0], 0.0f);

    slider.setControlEnabled (true);
    // From here the reference to the module must not be used; the undo history is what shows that
    // the drag did nothing.
    effects().getHandler()->remove (&module);
    drag();
    EXPECT_FALSE (undoManager().canUndo());
}

TEST_F (Controls, ASliderWritesAndReadsTheTextOfItsMode)
{
    struct Case
    {
        SliderMode mode;
        double value;
        const char* text;
        // Defaults to the value itself; only cases whose text loses digits name another one.
        double readBack = value;
    };

    // The unit is chosen after rounding, so 999.6 becomes "1000 Hz" and reads back as 1000.
    // Percentages are cut, not rounded: 0.456 gives "45%". Yet 0.29 has to give "29%", although
    // 0.29 * 100 is slightly below 29 in floating point.
    const Case cases[] = { { SliderMode::Frequency, 29.96, "30.0 Hz", 30.0 },
                           { SliderMode::Frequency, 999.6, "1000 Hz", 1000.0 },
                           { SliderMode::Frequency, 12345.0, "12.3 kHz", 12300.0 },
                           { SliderMode::Decibel, -18.0, "-18.0 dB" },
                           { SliderMode::Time, 250.0, "250 ms" },
                           { SliderMode::TempoSync, 5.0, "1/4" },
                           { SliderMode::Pan, 30.0, "30R" },
                           { SliderMode::Pan, -30.0, "-30L" },
                           { SliderMode::NormalizedPercentage, 0.456, "45%", 0.45 },
                           { SliderMode::NormalizedPercentage, 0.29, "29%" } };

    for (const auto& c : cases)
    {
        slider.setMode (c.mode);
        EXPECT_EQ (slider.getTextFromValue (c.value), c.text);
        EXPECT_NEAR (slider.getValueFromText (c.text), c.readBack, 1.0e-9) << c.text;
    }

    slider.setMode (SliderMode::TempoSync);
    // No tempo belongs to index 19, and the slider answers with a text instead of reading past its
    // list.
    EXPECT_EQ (slider.getTextFromValue (19.0), "Invalid");

    slider.setMode (SliderMode::Frequency);
    EXPECT_NEAR (slider.proportionOfLengthToValue (0.5), 1500.0, 0.01);
    EXPECT_NEAR (midPointOfRange (slider.getValueRange()), 1500.0, 0.01);

    // The same mode with a range of the caller's keeps its suffix, and shows the attribute in the new range.
    module.values[0] = 150.0f;
    slider.setMode (SliderMode::Frequency, 100.0, 200.0, 120.0, 1.0);
    EXPECT_EQ (slider.getTextValueSuffix(), " Hz");
    // The attribute was changed directly, so only setMode can have brought the 150 into the
    // slider.
    EXPECT_EQ (slider.getValue(), 150.0);
    EXPECT_NEAR (midPointOfRange (slider.getValueRange()), 120.0, 1.0e-9);

    // A centre that does not lie within the range, or lies at its start, keeps the skew that the slider had.
    slider.setMode (SliderMode::Linear, 0.0, 10.0, 2.5, 0.1);
    // The skew for a centre is log (0.5) / log (proportion); 2.5 lies at 0.25 of the range, which
    // gives 0.5.
    ASSERT_NEAR (slider.getValueRange().skew, 0.5, 1.0e-9);

    // By that formula 0 would give a skew of 0, 10 a division by zero, 12 a negative skew and -1
    // not a number, so each must leave the 0.5 in place.
    for (const auto centre : { 0.0, 10.0, 12.0, -1.0 })
    {
        slider.setMode (SliderMode::Linear, 0.0, 10.0, centre, 0.1);
        EXPECT_NEAR (slider.getValueRange().skew, 0.5, 1.0e-9) << centre;
        EXPECT_NEAR (slider.getSkewFactor(), 0.5, 1.0e-9) << centre;
    }

    slider.setMode (SliderMode::Linear, 0.0, 10.0, {}, 0.1);
    EXPECT_EQ (slider.getValueRange().skew, 1.0) << "without a centre the range is not skewed";

    // Neither an empty range nor a middle at an end may break the slider.
    slider.setMode ((SliderMode) 99, 0.0, 10.0, 0.0);
    slider.setMode (SliderMode::Linear, 5.0, 5.0);
    // Start and end are both 5, so every proportion has to map to 5 and not to the result of a
    // division by the zero length.
    EXPECT_EQ (slider.proportionOfLengthToValue (0.5), 5.0);
}

TEST_F (Controls, AnOwnedLookAndFeelIsUsedUntilItIsReplaced)
{
    struct Look : juce::LookAndFeel_V4
    {
        explicit Look (bool& flag) : deleted (flag) {}
        ~Look() override { deleted = true; }
        bool& deleted;
    };

    // Gives the slider a parent whose look it falls back to once its own is gone.
    root.addAndMakeVisible (slider);
    auto deleted = false;
    auto look = std::make_unique<Look> (deleted);
    // Taken before the move empties the pointer.
    const auto* first = look.get();

    slider.setLookAndFeelOwned (std::move (look));
    EXPECT_EQ (&slider.getLookAndFeel(), first);

    slider.setLookAndFeelOwned (nullptr);
    // Replacing the look deletes it at once, without pumping.
    EXPECT_TRUE (deleted);
    EXPECT_EQ (&slider.getLookAndFeel(), &root.getLookAndFeel());
}

TEST_F (Controls, ALearningMacroCapturesAndLocksTheTouchedControl)
{
    // While an index is being learnt, touching a control binds it to that macro; -1 ends the
    // learning, so later clicks bind nothing.
    controller.getMacroManager().setMacroLearnIndex (2);
    Mouse (slider).click ({ 50, 50 });
    controller.getMacroManager().setMacroLearnIndex (-1);

    ASSERT_TRUE (pumpUntil ([&] { return slider.getNumberTag().isVisible(); }));
    savePicture (paintToImage (slider, 2.0f), "slider_with_macro");
    EXPECT_FALSE (slider.isEnabled());
    EXPECT_TRUE (box.isEnabled());

    // 127 is the top of a macro and maps to the end of the slider's range.
    macros().setMacroControl (2, 127.0f);
    EXPECT_TRUE (pumpUntil ([&] { return slider.getValue() == 1.0; }));

    // Cleared from another thread, while the unlocking of the slider arrives later on the message
    // loop.
    std::thread ([&] { macros().clearData (2); }).join();
    EXPECT_TRUE (pumpUntil ([&] { return slider.isEnabled() && ! slider.getNumberTag().isVisible(); }));
}

TEST_F (Controls, AControlWhoseModuleIsGoneIsBoundToNoMacro)
{
    macros().getMacroControlData (1)->addParameter (&module, 0, "Level", slider.getValueRange(), false);
    ASSERT_TRUE (pumpUntil ([&] { return slider.getMacroIndex() == 1; }));

    effects().getHandler()->remove (&module);
    // Checked without pumping: the index has to be gone as soon as the module is, not after the
    // next message.
    EXPECT_EQ (slider.getMacroIndex(), -1);
    EXPECT_FALSE (slider.isLocked());
}

TEST_F (Controls, AComboBoxMovesAMacroThatItMayWriteTo)
{
    auto& macro = *macros().getMacroControlData (0);
    macro.addParameter (&module, 1, "Choice", box.getValueRange(), false);

    // Id 2 is halfway from 1 to 3, hence 127 / 2 = 63.5. Id 0 means no selection and leaves the
    // macro where it was.
    for (const auto& [id, macroValue] : { std::pair (3, 127.0f), { 1, 0.0f }, { 2, 63.5f }, { 0, 63.5f } })
    {
        box.setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ (macro.getCurrentValue(), macroValue);
    }

    EXPECT_EQ (module.values[1], 2.0f);
    undoManager().undo();
    // One undo goes back to id 1, so clearing the selection neither wrote the attribute nor added
    // a step.
    EXPECT_EQ (module.values[1], 1.0f);
}

TEST_F (Controls, ANewComboBoxTakesNoFocusAndStartsWithItsBoxColours)
{
    const VxComboBox fresh ("fresh");
    EXPECT_EQ (fresh.getName(), "fresh");
    EXPECT_FALSE (fresh.getWantsKeyboardFocus());
    EXPECT_EQ (fresh.font.getHeight(), 13.0f);

    for (const auto& [id, colour] : std::initializer_list<std::pair<int, juce::uint32>> {
             { boxTopColourId, 0x66333333 }, { boxBottomColourId, 0xfb111111 }, { boxOutlineColourId, 0x4cffffff }, { boxTextColourId, 0xffffffff } })
        EXPECT_EQ (fresh.findColour (id), juce::Colour (colour)) << juce::String::toHexString (id);

    // Not set on the box itself, so a look-and-feel can still decide it.
    EXPECT_FALSE (fresh.isColourSpecified (areaFillColourId)) << "left to the look-and-feel";
}

TEST_F (Controls, AComboBoxOfOneItemStillMovesAMacro)
{
    VxComboBox single { {} };
    single.addItem ("only", 1);
    single.setup (&module, 3, "Single");
    // A range from 1 to 1 would have no length to map onto a macro, so the end is moved one past
    // the only id.
    EXPECT_EQ (single.getValueRange().end, 2.0);

    auto& macro = *macros().getMacroControlData (1);
    macro.addParameter (&module, 3, "Single", single.getValueRange(), false);
    // Starts away from 0, so the macro's move to the bottom for id 1 can be seen.
    macro.setValue (64.0f);
    single.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (macro.getCurrentValue(), 0.0f);
}

TEST_F (Controls, AButtonMovesAMacroAndItsClickIsOneUndoStep)
{
    auto& macro = *macros().getMacroControlData (0);
    macro.addParameter (&module, 2, "Switch", button.getValueRange(), false);
    root.addAndMakeVisible (button);
    button.setClickingTogglesState (true);

    // On and off map to the two ends of the macro, 127 and 0, and the attribute gets 1 and 0.
    Mouse (button).click ({ 5, 5 });
    EXPECT_EQ (macro.getCurrentValue(), 127.0f);
    EXPECT_EQ (module.values[2], 1.0f);

    Mouse (button).click ({ 5, 5 });
    EXPECT_EQ (macro.getCurrentValue(), 0.0f);
    EXPECT_EQ (module.values[2], 0.0f);

    // Takes back only the second click, so the button is on again.
    undoManager().undo();
    EXPECT_EQ (module.values[2], 1.0f);
}

TEST_F (Controls, AMomentaryButtonIsOnWhileTheLeftButtonIsHeld)
{
    button.setIsMomentary (true);
    button.setUseUndoManager (false);

    // A press with the right button must not switch it on.
    Mouse (button, Keys::rightButtonModifier).down ({ 5, 5 });
    EXPECT_EQ (module.values[2], 0.0f);

    Mouse mouse (button);
    mouse.down ({ 5, 5 });
    EXPECT_EQ (module.values[2], 1.0f);
    mouse.up();
    EXPECT_EQ (module.values[2], 0.0f);
    EXPECT_FALSE (undoManager().canUndo());

    // A button that a macro has locked is disabled, and a press must not write it.
    button.setEnabled (false);
    controller.getMacroManager().setMacroLearnIndex (1);
    Mouse (button).down ({ 5, 5 });
    controller.getMacroManager().setMacroLearnIndex (-1);
    EXPECT_EQ (module.values[2], 0.0f);
    EXPECT_FALSE (button.getToggleState());
    // Learning was active during the press, so an empty macro shows that a disabled button is not
    // captured either.
    EXPECT_EQ (macros().getMacroControlData (1)->getNumParameters(), 0);
}

TEST_F (Controls, AButtonOpensAndClosesItsLayout)
{
    root.addAndMakeVisible (button);
    button.setPopupLayout (json (R"({ "Type": "Spacer" })"), { 50, 100, 120, 80 });

    Mouse (button).click ({ 5, 5 });
    // The popup takes its size from the last two numbers of the rectangle; the first two are its
    // position.
    EXPECT_EQ (find<FloatingTile> (root, "Spacer").getLocalBounds(), juce::Rectangle (120, 80));

    // The same click closes the popup when it is open instead of opening a second one.
    Mouse (button).click ({ 5, 5 });
    EXPECT_FALSE (root.isShowingPopup());
}
} // namespace
} // namespace vexa::test
