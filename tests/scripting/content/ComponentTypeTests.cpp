/*
 * Drives the scripted interface components with small scripts and compares what the script, the
 * C++ component and the saved state then say. A test usually calls compile() first, whose script
 * is the onInit stage, then run() for later script calls, and reads results through number(),
 * text(), evaluate() or the typed component from get(). Complaints that don't stop a script gather
 * in module->softErrors, and script functions leave a trace in the calls array, which takeCalls()
 * hands over and empties. Work passed to another thread or a later tick is awaited with
 * pumpUntil() or pumpPending(), so a check placed before such a wait states that nothing has
 * happened yet.
 */
#include "ContentFixture.h"
#include "modules/sampler/StreamingFixture.h"
#include "modules/AudioThreadAttributes.h"
#include "modules/sampler/ModulatorSampler.h"
#include "data/SliderPackData.h"
#include "data/audio/MultiChannelAudioBuffer.h"
#include "data/Table.h"
#include "scripting/graphics/GraphicsRegistration.h"
#include "scripting/content/components/ScriptAudioWaveform.h"
#include "scripting/content/components/ScriptButton.h"
#include "scripting/content/components/ScriptFloatingTile.h"
#include "scripting/content/components/ScriptImage.h"
#include "ui/widgets/images/ImageEffects.h"
#include "scripting/content/components/ScriptPanel.h"
#include "scripting/content/components/ScriptSlider.h"
#include "scripting/content/components/ScriptSliderPack.h"
#include "scripting/content/components/ScriptTable.h"
#include "scripting/content/components/ScriptWebView.h"
#include "support/TemporaryFolder.h"
#include "ui/widgets/web/WebViewData.h"
#include "scripting/language/debug/CycleCheck.h"
#include "scripting/language/runtime/RootObject.h"
#include "support/TemporaryFolder.h"
#include "ui/controls/VexaRLottieManager.h"
#include "ui/widgets/lottie/RLottieAnimation.h"
#include "ui/widgets/web/WebViewData.h"

namespace vexa::test
{
namespace
{
using ComponentTypeTest = ContentFixture;

// setMode() fills in range and suffix while the slider still has the range it was created with. A
// range set earlier by the script stays, whatever the mode would bring.
TEST_F (ComponentTypeTest, ASliderModeBringsItsRangeUnlessTheScriptHasSetOne)
{
    compile (R"(var frequency = Content.addKnob('Frequency', 0, 0);
                frequency.setMode('Frequency');
                frequency.setValueNormalized(0.5);
                var own = Content.addKnob('Own', 0, 0);
                own.setRange(100, 200, 1);
                own.setMode('Frequency');
                own.setValue(125);)");

    // The mode's range is skewed: half way gives 1500, whereas a linear range of 20 to 20000 would
    // give 10010.
    EXPECT_NEAR (number ("frequency.getValue()"), 1500.0, 0.01);
    EXPECT_EQ (text ("frequency.get('suffix')"), " Hz");
    EXPECT_EQ (number ("own.get('max')"), 200);
    // The script's own range stays linear too: (125 - 100) / (200 - 100) = 0.25.
    EXPECT_EQ (number ("own.getValueNormalized()"), 0.25);

    // A range of no length would make the normalised value a division by zero, so it is defined as
    // 0 there.
    run ("own.setRange(5, 5, 1);");
    EXPECT_EQ (number ("own.getValueNormalized()"), 0.0);
}

TEST_F (ComponentTypeTest, ASlidersDefaultValueIsHeldWithinItsRange)
{
    compile ("var knob = Content.addKnob('Knob', 0, 0);");

    // The first entry spells out std::pair because the element type is deduced from it; the bare
    // braces after it then take that type. The texts are script source, so the square root of -1
    // reaches the slider as NaN. NaN compares false with both limits, so a plain comparison would
    // let it through; it has to end up as 0.
    for (const auto& [given, stored] : { std::pair { "5", 1.0 }, { "-3", 0.0 }, { "Math.sqrt(-1)", 0.0 }, { "0.25", 0.25 } })
    {
        run (juce::String ("knob.set('defaultValue', ") + given + ");");
        EXPECT_EQ (number ("knob.get('defaultValue')"), stored) << given;
    }
}

// A slider counts as untouched when its range equals that of its present mode. A stored mode name
// that is unknown has no range of its own, so it is compared with the range of no mode, and
// setMode() decides from that whether it may replace the range.
TEST_F (ComponentTypeTest, AStoredModeThatIsNoModeCountsAsTheRangeOfNone)
{
    // The components are restored before the script is compiled, so the addKnob() calls below meet
    // ids that already have stored properties and take those up.
    module->restoreInterfaceData (juce::ValueTree::fromXml (R"(<ContentProperties>
        <Component type="ScriptSlider" id="Plain" x="0" y="0" mode="Nothing" stepSize="0.0"/>
        <Component type="ScriptSlider" id="Stepped" x="0" y="0" mode="Nothing"/>
      </ContentProperties>)"));
    compile ("var plain = Content.addKnob('Plain', 0, 0); var stepped = Content.addKnob('Stepped', 0, 0);");
    // The unknown name is kept as it was stored. If it were replaced on loading, the two sliders
    // would no longer test the case in question.
    ASSERT_EQ (text ("plain.get('mode')"), "Nothing");

    // Only the range of 0 to 1 without steps is that of a mode that isn't one; the script made any other.
    run ("plain.setMode('Frequency'); stepped.setMode('Frequency');");
    EXPECT_EQ (text ("[plain.get('min'), plain.get('max'), plain.get('suffix')].join('|')"), "20.0|20000.0| Hz");
    // The second slider has no stored stepSize and so has the default step, which already differs
    // from a range without steps. It takes the name of the new mode but keeps 0 to 1.
    EXPECT_EQ (text ("[stepped.get('min'), stepped.get('max'), stepped.get('mode')].join('|')"), "0.0|1.0|Frequency");
}

TEST_F (ComponentTypeTest, OnlyARangeSliderHasALowAndAHighValue)
{
    compile ("var knob = Content.addKnob('Knob', 0, 0);");
    run ("knob.setMinValue(0.2); knob.setMaxValue(0.6);");
    // Outside the 'Range' mode the getters answer with 0 and 1 and contains() with false. The
    // typeof comparison makes sure that the refused contains() still returns a boolean and not
    // undefined.
    EXPECT_EQ (text ("[knob.getMinValue(), knob.getMaxValue(), knob.contains(0.5) ? 'in' : 'out', typeof knob.contains(0.5) == typeof true].join('|')"),
               "0.0|1.0|out|1");
    // Two setters, two getters and two calls of contains() make six reports, so the reading calls
    // complain as well as the writing ones.
    EXPECT_EQ (module->softErrors.size(), 6);
    EXPECT_EQ (module->softErrors[0], "setMinValue() can only be called on sliders in 'Range' mode.");
    // The refused setters must leave nothing behind, or the saved state would carry a low value
    // for a slider that has none.
    EXPECT_FALSE (get ("Knob").exportAsValueTree().hasProperty ("rangeMin"));

    run ("knob.setStyle('Range'); knob.setMinValue(0.2); knob.setMaxValue(0.6);");
    // Both ends belong to the range: 0.2 and 0.6 are inside, 0.7 is not.
    EXPECT_EQ (text ("[knob.contains(0.2), knob.contains(0.6), knob.contains(0.7), knob.getMaxValue()].join('|')"), "1|1|0|0.6");
    const auto exported = get ("Knob").exportAsValueTree();
    EXPECT_EQ ((double) exported["rangeMin"], 0.2);
    EXPECT_EQ ((double) exported["rangeMax"], 0.6);

    // Restoring a control that lacks rangeMin and rangeMax doesn't keep the 0.2 and 0.6 from
    // before; the two values go back to 0 and 1.
    get ("Knob").restoreFromValueTree ({ "Control", { { "id", "Knob" }, { "value", 0.5 } } });
    EXPECT_EQ (text ("[knob.getMinValue(), knob.getMaxValue()].join('|')"), "0.0|1.0") << "a control without them";
}

TEST_F (ComponentTypeTest, ASlidersModifiersMiddleAndSkinFallBackAsTheyShould)
{
    compile ("var knob = Content.addKnob('Knob', 0, 0); var m = knob.createModifiers();");
    // The action names are plain texts equal to their own property names.
    EXPECT_EQ (text ("[m.TextInput, m.FineTune, m.ResetToDefault, m.ContextMenu].join('|')"), "TextInput|FineTune|ResetToDefault|ContextMenu");
    // Apart from disabled, which is 0, these flags are different powers of two, so a sum of
    // several still tells which ones are in it.
    EXPECT_EQ (text ("[m.disabled, m.noKeyModifier, m.shiftDown, m.rightClick, m.altDown, m.ctrlDown, m.doubleClick].join('|')"),
               "0|1024|1|32|4|2|512");

    // The range is 0 to 1 here, so 0 and 1 are its ends and 2 lies beyond it. The middle must lie
    // strictly between the ends; the ends themselves are turned away like any outside value and
    // give the centre, 0.5.
    for (const auto* middle : { "0", "2", "1" })
    {
        run (juce::String ("knob.setMidPoint(") + middle + ");");
        EXPECT_EQ (number ("knob.get('middlePosition')"), 0.5) << "a middle outside the range is its centre: " << middle;
    }

    // A mode name set by the script is checked and falls back to Linear, unlike an unknown name in
    // stored data, which is kept.
    run ("knob.setMode('Nope');");
    EXPECT_EQ (text ("knob.get('mode')"), "Linear");
    // An empty file name is stored as the name of the default skin, and that name stands for no
    // image at all.
    run ("knob.set('filmstripImage', '');");
    EXPECT_EQ (text ("knob.get('filmstripImage')"), "Use default skin");
    EXPECT_FALSE (get<ScriptSlider> ("Knob").getFilmstripImage().isValid());
}

// A rebuild applies the stored properties again, the mode among them. Applying the mode must not
// bring back a suffix that the script has since replaced, nor work out a new one from another
// value.
TEST_F (ComponentTypeTest, ARebuildKeepsWhatTheScriptMadeOfASlidersMode)
{
    // The order inside the script matters. The empty suffix comes after setMode(), so it overrides
    // the one of the mode, while the pan value comes before setMode(), because the suffix is
    // chosen from the value at that moment.
    compile (R"(var blank = Content.addKnob('Blank', 0, 0);
                blank.setMode('Frequency');
                blank.set('suffix', '');
                var pan = Content.addKnob('Pan', 0, 0);
                pan.setValue(50);
                pan.setMode('Pan');)");

    content().rebuildComponents();
    EXPECT_EQ (get ("Blank").get ("suffix").toString(), "");
    EXPECT_EQ ((double) get ("Blank").get ("max"), 20000.0);
    EXPECT_EQ (get ("Pan").get ("suffix").toString(), "R") << "the suffix of the value that the mode was set at";
}

TEST_F (ComponentTypeTest, ARebuildKeepsAStoredMiddlePositionThatOnlyTheStoredRangeHolds)
{
    compile (R"(var wide = Content.addKnob('Wide', 0, 0);
                wide.setRange(0, 100, 1);
                wide.setMidPoint(30);)");

    // Every stored property is in place before any is applied, so the middle is checked against the stored range and
    // not against the default one of 0 to 1.
    content().rebuildComponents();
    // Measured against 0 to 1, a middle of 30 would count as outside and become the centre, 0.5.
    EXPECT_EQ ((double) get ("Wide").get ("middlePosition"), 30.0);
    EXPECT_EQ ((double) get ("Wide").get ("max"), 100.0);
}

TEST_F (ComponentTypeTest, AComboBoxCountsItsLinesNamesTheChosenOneAndCutsLongItems)
{
    // The doubled backslash leaves a line break escape for the script to read, so the items reach
    // the component as three lines.
    compile ("var box = Content.addComboBox('Box', 0, 0); box.set('items', 'Red\\nGreen\\nBlue');");
    EXPECT_EQ (number ("box.get('max')"), 3);
    run ("box.set('items', 'Red\\n\\nBlue');");
    EXPECT_EQ (number ("box.get('max')"), 2) << "a blank line is no item";

    // Two items are left, Red and Blue. Value 2 is the last one, 0 means that nothing is chosen
    // and gives an empty text, and values beyond either end give the fallback text.
    for (const auto& [value, shown] : { std::pair { "2", "Blue" }, { "0", "" }, { "3", "No options" }, { "-1", "No options" } })
    {
        run (juce::String ("box.setValue(") + value + ");");
        EXPECT_EQ (text ("box.getItemText()"), shown) << value;
    }

    // The added item is the last line of the list, so pop() reads it back. Of its 200 characters
    // 128 are kept, and the count goes from 2 to 3.
    run ("var long = ''; for (i = 0; i < 200; i++) long += 'x'; box.addItem(long);");
    EXPECT_EQ (number ("box.get('items').split('\\n').pop().length"), 128);
    EXPECT_EQ (number ("box.get('max')"), 3);

    // The count goes on from the whole number below a hand-set one.
    run ("box.set('max', 2.5); box.addItem('Last');");
    // 2.5 is cut to 2 and the new item makes it 3. The count is carried on from the property and
    // not taken from the lines, of which there are four by now.
    EXPECT_EQ (number ("box.get('max')"), 3);
    EXPECT_EQ (get ("Box").getOptionsFor ("popupAlignment"), juce::StringArray ("bottom", "top", "topRight", "bottomRight"));
}

// setEditable() works while onInit runs and is refused with a report afterwards. The second label
// shows the first half of this, the later call on the first label the other.
TEST_F (ComponentTypeTest, ALabelTakesOnlyTextAndIsMadeEditableOnlyDuringOnInit)
{
    compile ("var label = Content.addLabel('Title', 0, 0); var fixed = Content.addLabel('Fixed', 0, 0); fixed.setEditable(false);");
    // A new label shows its own id as its text. The colour is opaque white, 0xFFFFFFFF, read as an
    // unsigned number, hence 4294967295 and not -1.
    EXPECT_EQ (text ("[label.get('text'), label.get('saveInPreset'), label.get('textColour'), label.get('editable'), fixed.get('editable')].join('|')"),
               "Title|0|4294967295|1|0");

    run ("label.setValue(5);");
    EXPECT_EQ (text ("label.getValue()"), "Title") << "a number is no text";
    run ("label.setValue('Hall'); label.setEditable(false);");
    EXPECT_EQ (text ("[label.getValue(), label.get('editable')].join('|')"), "Hall|1");
    // The list holds the editable message alone, so the number given to setValue() before it was
    // ignored without a report.
    EXPECT_EQ (module->softErrors, juce::StringArray ("the editable state of a label can't be changed after onInit()"));

    EXPECT_EQ (get ("Title").exportAsValueTree()["value"].toString(), "Hall");
    // The tree has an id but no value. Unlike a refused number, which leaves the text as it is, a
    // missing value clears it.
    get ("Title").restoreFromValueTree ({ "Control", { { "id", "Title" } } });
    EXPECT_EQ (text ("label.getValue()"), "") << "a control without a value empties the text";
    EXPECT_TRUE (get ("Title").getOptionsFor ("fontStyle").contains ("Password"));
    EXPECT_TRUE (get ("Title").getOptionsFor ("alignment").contains ("centred"));
}

TEST_F (ComponentTypeTest, AButtonKeepsItsPopupDataEvenWithABadPosition)
{
    compile ("var button = Content.addButton('Button', 0, 0);");
    EXPECT_EQ (text ("[button.get('numStrips'), button.get('filmstripImage'), button.get('radioGroup')].join('|')"), "2||0");
    // The default is the text "2" and not the number, which a strict comparison in a script would
    // notice.
    EXPECT_EQ (text ("typeof button.get('numStrips')"), "string") << "the frame count starts as a text";
    // A new button has an empty file name, but the name of the default skin is understood as well
    // and also means no image.
    run ("button.set('filmstripImage', 'Use default skin');");
    EXPECT_FALSE (get<ScriptButton> ("Button").getFilmstripImage().isValid());

    // The position has three entries instead of four, so the call ends in a script error. The code
    // is run through the engine directly to get hold of that error.
    const auto result = module->engine->runCode ("button.setPopupData({ Type: 'Keyboard' }, [10, 20, 200]);");
    EXPECT_TRUE (result.getErrorMessage().contains ("position must be an array with this structure: [x, y, w, h]")) << result.getErrorMessage();
    // The data is stored before the position is checked, so it survives the failed call. Checking
    // first would leave the button without a popup.
    EXPECT_EQ (get<ScriptButton> ("Button").getPopupData()["Type"].toString(), "Keyboard");

    run ("button.setValue(1);");
    get ("Button").restoreDefaultValue();
    EXPECT_EQ (number ("button.getValue()"), 0);
}

// addItem() raises max by one each time, and the value is the item's place counted from 1, so 2 is
// the second item. 0 is left free for no choice.
TEST_F (ComponentTypeTest, AComboBoxCountsItsItemsFromOne)
{
    compile ("var box = Content.addComboBox('Box', 0, 0); box.addItem('Hall'); box.addItem('Plate'); box.setValue(2);");
    EXPECT_EQ (number ("box.get('max')"), 2);
    EXPECT_EQ (text ("box.getItemText()"), "Plate");
}

TEST_F (ComponentTypeTest, ComponentsThatShareDataShowOneObject)
{
    // The two tables refer to each other, first one way and then back. The second link must not
    // lead to a loop or an empty component; both end with the same object. The slider packs are
    // linked one way.
    compile (R"(var tables = [Content.addTable('TableA', 0, 0), Content.addTable('TableB', 0, 0)];
                var packs = [Content.addSliderPack('PackA', 0, 0), Content.addSliderPack('PackB', 0, 0)];
                tables[1].referToData(tables[0]);
                tables[0].referToData(tables[1]);
                packs[1].referToData(packs[0]);
                packs[0].setSliderAtIndex(3, 0.25);)");

    // Checked first because two missing objects would also compare as equal below.
    ASSERT_NE (get<ScriptTable> ("TableA").getUsedDataObject(), nullptr);
    EXPECT_EQ (get<ScriptTable> ("TableA").getUsedDataObject(), get<ScriptTable> ("TableB").getUsedDataObject());
    EXPECT_EQ (get<ScriptSliderPack> ("PackA").getUsedDataObject(), get<ScriptSliderPack> ("PackB").getUsedDataObject());
    EXPECT_EQ (number ("packs[1].getSliderValueAt(3)"), 0.25);

    // The state is saved while slider 3 holds 0.25. The change to 0.5 afterwards is made through
    // the other pack, and restoring brings 0.25 back for both, since they still show one object.
    const auto saved = content().exportAsValueTree();
    run ("packs[1].setAllValues(0.5);");
    EXPECT_EQ (number ("packs[0].getSliderValueAt(3)"), 0.5);
    content().restoreFromValueTree (saved);
    EXPECT_EQ (number ("packs[1].getSliderValueAt(3)"), 0.25);

    // An index of -1 ends the sharing, and the pack goes back to an object of its own.
    run ("packs[1].referToData(-1);");
    EXPECT_NE (get<ScriptSliderPack> ("PackA").getUsedDataObject(), get<ScriptSliderPack> ("PackB").getUsedDataObject());
}

TEST_F (ComponentTypeTest, ATableConnectsToAModulesTable)
{
    // The first table takes slot 0 of the script's own module. The second reaches the same slot
    // from outside, by the module's id, 'Interface'.
    compile (R"(Content.addTable('Owner', 0, 0).registerAtParent(0);
                Content.addTable('Viewer', 0, 0).connectToOtherTable('Interface', 0);)");

    ASSERT_NE (module->getTable (0), nullptr);
    EXPECT_TRUE (get<ScriptTable> ("Owner").confirmDataObject());
    EXPECT_EQ (get<ScriptTable> ("Owner").getTable (0), module->getTable (0));
    // The used object is held as the common base type, so it is cast to Table before the two
    // addresses are compared.
    EXPECT_EQ (dynamic_cast<Table*> (get<ScriptTable> ("Viewer").getUsedDataObject().get()), module->getTable (0));
}

TEST_F (ComponentTypeTest, ATableAnnouncesItsSnapValuesAndPopupAndResetsTheModulesTable)
{
    // The first table keeps data of its own, while the second shows slot 0 of the module. That
    // difference decides below whose curve a reset changes.
    compile (R"(var own = Content.addTable('Own', 0, 0);
                var linked = Content.addTable('Linked', 0, 0); linked.set('processorId', 'Interface');)");
    EXPECT_NEAR (number ("own.getTableValue(0.5)"), 0.5, 0.01) << "a new table is a straight line";

    // A ValueTree tells its listeners of a property only when the value differs, unless a message
    // is sent on purpose. This listener records such messages by name.
    struct : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override { heard.add (id.toString()); }
        juce::StringArray heard;
    } listener;

    // The listener is a local object, so it is removed from the tree again before the test ends.
    // The tree itself belongs to the component and lives on.
    auto tree = get ("Own").getPropertyValueTree();
    tree.addListener (&listener);
    const auto parameterBefore = get ("Own").get ("parameterId");
    run ("own.setSnapValues([0.25, 0.5]); own.setSnapValues(5); own.setTablePopupFunction(function(x, y) { return 'x'; });");
    tree.removeListener (&listener);
    // The property serves as a signal: three calls are heard as three changes of parameterId,
    // although its value is the same before and after.
    EXPECT_EQ (listener.heard, juce::StringArray ("parameterId", "parameterId", "parameterId"));
    EXPECT_EQ (get ("Own").get ("parameterId"), parameterBefore);
    EXPECT_EQ (module->softErrors, juce::StringArray ("You must call setSnapValues with an array"));

    auto& table = *module->getTable (0);
    const auto straight = table.exportPoints();
    table.addTablePoint (0.5f, 0.9f);
    // Makes sure that the added point changed the curve. Without that, the comparison after the
    // reset would hold even if nothing had been reset.
    ASSERT_NE (table.exportPoints(), straight);
    get ("Linked").restoreDefaultValue();
    EXPECT_EQ (table.exportPoints(), straight) << "the module's own table is reset";
}

// Asking a component for its data finds what its holder has now, and the component shows that from then on.
TEST_F (ComponentTypeTest, AComponentShowsTheObjectThatItsHolderGaveLast)
{
    // Slot 0 is only named by its module here, so the table shows whatever object the module holds
    // there.
    compile ("Content.addTable('Owner', 0, 0).set('processorId', 'Interface');");
    auto& owner = get<ScriptTable> ("Owner");
    ASSERT_EQ (dynamic_cast<Table*> (owner.getUsedDataObject().get()), module->getTable (0));

    // The test keeps its own reference to the new object, so the address stays valid for the
    // comparisons below.
    const ComplexDataUIBase::Ptr replacement = plyx::ExternalData::createDataObject (plyx::ExternalData::DataType::Table);
    module->registerExternalObject (plyx::ExternalData::DataType::Table, 0, replacement);

    // This call has to come first: asking for the table is what makes the component look the slot
    // up again. The next check then sees the new object as the one in use, and saving finds data
    // to write.
    EXPECT_EQ (owner.getTable (0), replacement.get());
    EXPECT_EQ (owner.getUsedDataObject(), replacement);
    EXPECT_TRUE (owner.exportAsValueTree().hasProperty ("data"));
}

TEST_F (ComponentTypeTest, ASliderPackHandsAnArrayToItsFollowersAndCallsBackOnlyForAChangeOfAll)
{
    compile (R"(var a = Content.addSliderPack('A', 0, 0);
                var b = Content.addSliderPack('B', 0, 0);
                b.set('linkedTo', 'A');)");

    // An array given to setValue() also sets the number of sliders, here five, for the follower as
    // well. None of this calls back.
    run ("a.setValue([0.25, 0.5, 0.75, 1.0, 0.0]);");
    EXPECT_EQ (number ("a.getNumSliders()"), 5);
    EXPECT_EQ (number ("b.getNumSliders()"), 5) << "the follower takes the sliders too";
    EXPECT_EQ (number ("b.getSliderValueAt(2)"), 0.75);
    EXPECT_EQ (takeCalls(), "");

    // A single number fills all 16 sliders, but an array given to setAllValues() changes just as
    // many as it has entries: the first two become 0.25 and 0.75, the third stays 0.5 and the
    // count stays 16.
    run ("a.set('sliderAmount', 16); a.setAllValues(0.5); a.setAllValues([0.25, 0.75]);");
    EXPECT_EQ (text ("[a.getSliderValueAt(0), a.getSliderValueAt(1), a.getSliderValueAt(2), a.getNumSliders()].join(' ')"), "0.25 0.75 0.5 16");
    // The callback comes later. Each poll empties the record, so the condition is met when one
    // poll finds exactly one call of A.
    ASSERT_TRUE (pumpUntil ([&] { return takeCalls() == "A"; }));
    EXPECT_EQ (number ("lastValue"), -1) << "a change of all slider values calls back with -1";

    run ("a.setSliderAtIndex(3, 0.125); a.setAllValueChangeCausesCallback(false); a.setAllValues(0.0);");
    pumpPending();
    EXPECT_EQ (takeCalls(), "") << "neither a single slider set by the script nor a change of all without the flag calls back";
    // Turning the callback off doesn't turn the change off: slider 3 goes from 0.125 to 0.
    EXPECT_EQ (number ("a.getSliderValueAt(3)"), 0.0);
}

TEST_F (ComponentTypeTest, ASliderPacksWidthsRangeAndBufferFollowTheirOwnRules)
{
    // Four sliders have five borders, so a valid width array needs five entries. Both arguments
    // below miss that, one with three entries and one with no array.
    compile ("var pack = Content.addSliderPack('Pack', 0, 0); pack.set('sliderAmount', 4);");
    auto& pack = get<ScriptSliderPack> ("Pack");
    auto& data = dynamic_cast<SliderPackData&> (*pack.getUsedDataObject());

    struct : SafeChangeListener
    {
        void changeListenerCallback (SafeChangeBroadcaster*) override { ++heard; }
        int heard = 0;
    } widths;

    pack.addChangeListener (&widths);
    run ("pack.setWidthArray([0, 0.5, 1]); pack.setWidthArray(3);");
    EXPECT_EQ (module->softErrors, juce::StringArray ("Width array length must be numSliders + 1", "Width array length must be numSliders + 1"));
    EXPECT_EQ (pack.getWidthArray(), juce::Array<juce::var> (0, 0.5, 1)) << "a wrong length is stored all the same, a non-array not at all";
    // Exactly one change is heard for two calls, because the second one stored nothing. It arrives
    // later, so it has to be waited for.
    EXPECT_TRUE (pumpUntil ([&] { return widths.heard == 1; }));
    pack.removeChangeListener (&widths);

    // The maximum of 1 lies below the minimum of 2. The range handed to the data is then 2 to 2,
    // with no length, and not a reversed one.
    run ("pack.set('min', 2); pack.set('max', 1);");
    EXPECT_EQ (data.getRange(), juce::Range<double> (2.0, 2.0)) << "the maximum stays at least the minimum";

    const auto parameter = pack.get ("parameterId");
    // A pack has no use for a parameter name: the assignment runs without changing the property.
    run ("pack.set('parameterId', 'Gain');");
    EXPECT_EQ (pack.get ("parameterId"), parameter);
    EXPECT_EQ (pack.getOptionsFor ("stepSize"), juce::StringArray ("0.01", "0.1", "1.0"));

    // The buffer is the data's own: a script that writes into it changes the sliders.
    run ("var b = pack.getDataAsBuffer(); b[1] = 2.0;");
    EXPECT_EQ (data.getValue (1), 2.0f);
    // Ten values are given, but with a preallocated length of 8 the last two have no slider and
    // are dropped.
    run ("pack.setUsePreallocatedLength(8); pack.setValue([2, 2, 2, 2, 2, 2, 2, 2, 2, 2]);");
    EXPECT_EQ (number ("pack.getNumSliders()"), 8) << "a preallocated length takes at most that many";
}

// No script is compiled here. Restoring the interface data alone must create the component,
// connect it to slot 1 of the module and pass the stored range, step, count and default on to the
// object there.
TEST_F (ComponentTypeTest, AStoredSliderPackSetsUpTheModulesPack)
{
    module->restoreInterfaceData (juce::ValueTree::fromXml (R"(<ContentProperties>
        <Component type="ScriptSliderPack" id="Pack" x="0" y="0" min="-1.0" max="2.0" stepSize="0.5" sliderAmount="4"
                   defaultValue="0.5" processorId="Interface" SliderPackIndex="1"/>
      </ContentProperties>)"));

    auto* shown = module->getSliderPack (1);
    // The object must exist before it is read, as slot 1 is only made because a stored component
    // asks for it.
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (get<ScriptSliderPack> ("Pack").getUsedDataObject().get(), shown);
    EXPECT_EQ (shown->getRange(), juce::Range (-1.0, 2.0));
    EXPECT_EQ (shown->getStepSize(), 0.5);
    EXPECT_EQ (shown->getNumSliders(), 4);
    EXPECT_EQ (shown->getDefaultValue(), 0.5f);
}

// Which data takes a pack's range depends on its owner. Another module's data is only looked at,
// so changing min, max or stepSize here must not disturb it, while the pack's own data and that of
// its own module do follow.
TEST_F (ComponentTypeTest, APackShowingAnotherModulesDataLeavesItsRangeAlone)
{
    // A second script module in the same chain, whose id the pack is given as its processorId.
    auto& other = addModule<InterfaceModule> (controller.getMainSynthChain()->getMidiProcessorChain(), "ScriptProcessor", "Other");
    compile ("var linked = Content.addSliderPack('Linked', 0, 0); linked.set('processorId', 'Other');");
    auto& linked = get<ScriptSliderPack> ("Linked");
    auto* shown = other.getSliderPack (0);
    ASSERT_NE (shown, nullptr);
    ASSERT_EQ (linked.getUsedDataObject().get(), shown);

    linked.set ("min", 0.25);
    run ("linked.set('max', 0.5); linked.set('stepSize', 0.1);");
    // The other module's pack still has the range 0 to 1 and the step 0.01 that it came with.
    EXPECT_EQ (shown->getRange(), juce::Range (0.0, 1.0));
    EXPECT_EQ (shown->getStepSize(), 0.01);
    // The properties are stored on the component regardless: 0.25 + 0.5 = 0.75.
    EXPECT_EQ (number ("linked.get('min') + linked.get('max')"), 0.75) << "the pack keeps what it was given";

    // Its own data, and its own module's, take the range.
    run ("linked.set('processorId', ''); linked.set('min', 0.5);");
    EXPECT_EQ (dynamic_cast<SliderPackData&> (*linked.getUsedDataObject()).getRange().getStart(), 0.5);
    run ("linked.set('processorId', 'Interface'); linked.set('min', 0.5);");
    EXPECT_EQ (module->getSliderPack (0)->getRange().getStart(), 0.5);
}

TEST_F (ComponentTypeTest, AComponentDoesNotKeepAModulesDataAlive)
{
    // The module owns the object in slot 0 and the pack only watches it. If the pack held a
    // counted reference, an object that the module has dropped would stay alive and go on being
    // shown.
    compile ("Content.addSliderPack('Pack', 0, 0).set('processorId', 'Interface');");
    const juce::WeakReference<ComplexDataUIBase> shown = module->getSliderPack (0);
    ASSERT_NE (shown.get(), nullptr);
    EXPECT_EQ (get<ScriptSliderPack> ("Pack").getUsedDataObject().get(), shown.get());

    // Putting a new object into the slot releases the module's hold on the old one. The pending
    // work is let through before checking, since the old object need not be gone at once.
    module->registerExternalObject (plyx::ExternalData::DataType::SliderPack, 0, new SliderPackData);
    pumpPending();
    EXPECT_EQ (shown.get(), nullptr);
    // Nobody has asked the component for its data anew, so it shows nothing instead of the
    // replacement. Saving writes no data, and the script is told of 0 sliders.
    EXPECT_EQ (get<ScriptSliderPack> ("Pack").getUsedDataObject(), nullptr);
    EXPECT_FALSE (get<ScriptSliderPack> ("Pack").exportAsValueTree().hasProperty ("data"));
    EXPECT_EQ (number ("Content.getComponent('Pack').getNumSliders()"), 0);
}

TEST_F (ComponentTypeTest, AnImageShowsItsFileOrAPlaceholder)
{
    const TemporaryFolder folder;
    juce::Image red (juce::Image::ARGB, 8, 4, false);
    red.clear (red.getBounds(), juce::Colours::red);
    juce::PNGImageFormat().writeImageToStream (red, *(folder / "red.png").createOutputStream());

    // The script is put together from two literals around the real path, as the folder is made
    // afresh for this test.
    compile ("var image = Content.addImage('Image', 0, 0); image.setImageFile('" + (folder / "red.png").getFullPathName() + "', false);");
    content().rebuildComponents();
    auto& image = get<ScriptImage> ("Image");
    EXPECT_EQ (image.getImage().getBounds(), red.getBounds());
    EXPECT_EQ (image.getImage().getPixelAt (1, 1), juce::Colours::red);

    // An unknown blend mode gives a transparent picture, not an error. Going back to Normal must
    // show the file again, so the loaded picture itself has to be left untouched.
    image.set ("blendMode", "no such mode");
    EXPECT_TRUE (image.getImage().getPixelAt (1, 1).isTransparent());
    image.set ("blendMode", "Normal");
    EXPECT_EQ (image.getImage().getPixelAt (1, 1), juce::Colours::red);

    // A file that doesn't exist gives the placeholder, which has the size of the component, 50 by
    // 50, and not the 8 by 4 of the file shown before.
    image.setImageFile ("{PROJECT_FOLDER}none.png");
    EXPECT_EQ (image.getImage().getBounds(), juce::Rectangle (50, 50));
}

TEST_F (ComponentTypeTest, AKnobDecodesItsFilmstripWhenItIsFirstAskedFor)
{
    const TemporaryFolder folder;
    // Both paths name files that don't exist at this point. Setting the property and rebuilding
    // therefore must not load anything for good.
    compile ("Content.addKnob('Knob', 0, 0); Content.addKnob('Missing', 0, 50);"
             "Content.setPropertiesFromJSON('Knob', { filmstripImage: '"
             + (folder / "strip.png").getFullPathName() + "', numStrips: 3 });"
             + "Content.setPropertiesFromJSON('Missing', { filmstripImage: '" + (folder / "none.png").getFullPathName() + "' });");
    content().rebuildComponents();

    // Written after the script has run, which only a knob that has not fetched it yet can show.
    juce::Image strip (juce::Image::ARGB, 10, 30, false);
    strip.clear (strip.getBounds(), juce::Colours::blue);
    juce::PNGImageFormat().writeImageToStream (strip, *(folder / "strip.png").createOutputStream());

    const auto image = get<ScriptSlider> ("Knob").getFilmstripImage();
    EXPECT_EQ (image.getBounds(), strip.getBounds());
    // The strip holds 3 frames of 10 by 10 on top of each other. Row 25 lies in the third, so the
    // whole strip is returned and not one frame.
    EXPECT_EQ (image.getPixelAt (5, 25), juce::Colours::blue);
    EXPECT_FALSE (get<ScriptSlider> ("Missing").getFilmstripImage().isValid());
}

TEST_F (ComponentTypeTest, APanelRunsItsRoutinesUntilTheScriptIsRecompiled)
{
    compile (R"(var panel = Content.addPanel('Panel', 0, 0);
                panel.setPaintRoutine(function(g) { calls.push('paint ' + this.getId()); });
                panel.setMouseCallback(function(event) { calls.push('mouse ' + event); });
                panel.setTimerCallback(function() { calls.push('tick'); this.stopTimer(); });)");

    auto& panel = get<ScriptPanel> ("Panel");
    // Throws away what compiling has left in the record, so that the next check sees just the two
    // calls made here.
    takeCalls();
    panel.repaint();
    panel.fireMouseCallback ("down");
    EXPECT_EQ (takeCalls(), "paint Panel mouse down");

    // With a width of 0 there is nothing to paint, so repaint() is dropped. The timer doesn't
    // depend on the size and still fires.
    run ("panel.set('width', 0); panel.repaint(); panel.startTimer(20);");
    EXPECT_EQ (takeCalls(), "");
    ASSERT_TRUE (pumpUntil ([&] { return ! module->queued.empty(); }));
    // A further tick may have been queued before the first one has run stopTimer(), so just the
    // start of the record is compared.
    EXPECT_TRUE (juce::String (takeCalls()).startsWith ("tick"));

    run ("panel.set('width', 10); panel.addChildPanel();");
    EXPECT_EQ (panel.getChildPanels().size(), 1u);
    // Recompiling with an empty script must drop the paint, mouse and timer routines and the child
    // panels. The reference is used again below, so the component itself has to outlive the
    // recompile.
    compile ("");
    panel.repaint();
    panel.fireMouseCallback ("down");
    panel.timerCallback();
    EXPECT_EQ (takeCalls(), "");
    EXPECT_TRUE (panel.getChildPanels().empty());
}

// The control callback of a panel may change what its routine draws, so the routine runs again after it, and a turned
// knob's callback paints nothing.
TEST_F (ComponentTypeTest, APanelPaintsAgainAfterItsControlCallback)
{
    compile (R"(var panel = Content.addPanel('Panel', 0, 0);
                panel.setPaintRoutine(function(g) { calls.push('paint ' + this.getValue()); });
                var knob = Content.addKnob('Knob', 0, 0);)");

    takeCalls();
    // Running the queue once isn't enough, as the control callback puts the paint routine into the
    // queue. The loop goes on until the queue is empty, with a limit of ten passes so that a
    // routine that queues itself again can't hang the test.
    const auto takeAllCalls = [&]
    {
        for (int passes = 0; ! module->queued.empty() && passes < 10; ++passes)
            module->runQueued();

        return takeCalls();
    };

    turn ("Panel", 0.5f);
    // The value is already 0.5 when the routine runs, and the routine comes after the control
    // callback, not before it.
    EXPECT_EQ (takeAllCalls(), "Panel paint 0.5");

    turn ("Knob", 0.25f);
    EXPECT_EQ (takeAllCalls(), "Knob");
}

// The debugger's list of a panel's entries is made when it is first counted and holds until the panel's state is reset,
// so a count and the entries read after it agree.
TEST_F (ComponentTypeTest, APanelListsItsDebuggerEntriesOnceUntilItsStateIsReset)
{
    compile (R"(var panel = Content.addPanel('Panel', 0, 0);
                panel.data.level = 3;)");

    auto& panel = get<ScriptPanel> ("Panel");
    // The count is asked for before the paint routine is set. This first question is what fixes
    // the list.
    ASSERT_EQ (panel.getChildCount(), 1);

    run ("panel.setPaintRoutine(function(g) {});");
    EXPECT_EQ (panel.getChildCount(), 1);
    // The routine exists by now, but the held list has one entry, so index 1 is past its end and
    // gives null.
    EXPECT_EQ (panel.getChildElement (1), nullptr);

    panel.resetValueState();
    ASSERT_EQ (panel.getChildCount(), 2);
    EXPECT_EQ (panel.getChildElement (1)->getNameText(), "%PARENT%.paintRoutine");
}

// A panel keeps its images by their exact names. A reference that holds no image adds no name, but a name that is taken
// follows its new reference and so shows nothing.
TEST_F (ComponentTypeTest, APanelKeepsItsImagesByNameAndANameFollowsItsNewReference)
{
    const TemporaryFolder folder;
    juce::Image red (juce::Image::RGB, 20, 10, true);
    red.clear (red.getBounds(), juce::Colours::red);
    juce::PNGImageFormat().writeImageToStream (red, *(folder / "red.png").createOutputStream());
    // Puts a file's full path into script quotes. The two literals below that name none.png refer
    // to a file that is never written.
    const auto quoted = [&] (const char* name) { return "'" + (folder / name).getFullPathName() + "'"; };

    // Loading the same file twice under one name is allowed and leaves one entry.
    compile ("var panel = Content.addPanel('Panel', 0, 0);"
             " panel.loadImage(" + quoted ("red.png") + ", 'knob');"
             " panel.loadImage(" + quoted ("red.png") + ", 'knob');"
             " panel.loadImage(" + quoted ("none.png") + ", 'gone');");

    auto& panel = get<ScriptPanel> ("Panel");
    EXPECT_TRUE ((bool) evaluate ("panel.isImageLoaded('knob')"));
    EXPECT_FALSE ((bool) evaluate ("panel.isImageLoaded('Knob')"));
    EXPECT_FALSE ((bool) evaluate ("panel.isImageLoaded('gone')"));
    EXPECT_EQ (panel.getLoadedImage ("knob").getPixelAt (3, 3), juce::Colours::red);

    run ("panel.loadImage(" + quoted ("none.png") + ", 'knob');");
    // The name and the picture are two separate answers: the name is still known, while the
    // picture behind it is now invalid. Code that draws has to look at the picture and not at the
    // name alone.
    EXPECT_TRUE ((bool) evaluate ("panel.isImageLoaded('knob')"));
    EXPECT_FALSE (panel.getLoadedImage ("knob").isValid());

    run ("panel.unloadAllImages();");
    EXPECT_FALSE ((bool) evaluate ("panel.isImageLoaded('knob')"));
}

TEST_F (ComponentTypeTest, AStoredPanelWithoutAPlaceTakesThePanelsDefaults)
{
    // The stored entry has just a type and an id, so each value checked below comes from the
    // panel's own defaults.
    module->restoreInterfaceData (
        juce::ValueTree::fromXml (R"(<ContentProperties><Component type="ScriptPanel" id="Stored"/></ContentProperties>)"));

    const auto& panel = get<ScriptPanel> ("Stored");
    // juce::var compares numbers by value across their types, so the table pins the values and not
    // whether they are kept as int or double.
    const std::pair<const char*, juce::var> expected[] {
        { "x", 4 },           { "y", 5 },
        { "width", 100 },     { "height", 50 },
        { "saveInPreset", false }, { "borderSize", 2.0 },
        { "borderRadius", 6.0 }, { "allowCallbacks", "No Callbacks" },
        { "popupOnRightClick", true }, { "selectedPopupIndex", -1 },
        { "holdIsRightClick", true }, { "isPopupPanel", false },
    };

    for (const auto& [id, value] : expected)
        EXPECT_EQ (panel.get (id), value) << id;
}

// What a script sees of a panel's children, its popups and its menu.
TEST_F (ComponentTypeTest, APanelsChildrenPopupsAndMenuItemsAsTheScriptSeesThem)
{
    compile (R"(var panel = Content.addPanel('Panel', 0, 0);
                var a = panel.addChildPanel();
                var b = panel.addChildPanel();
                panel.set('popupMenuItems', 'A\n\nB\n');
                var first = Content.addPanel('First', 0, 0);
                var second = Content.addPanel('Second', 0, 0);
                first.set('isPopupPanel', true);
                second.set('isPopupPanel', true);)");

    EXPECT_EQ (number ("panel.getChildPanelList().length"), 2);
    EXPECT_TRUE ((bool) evaluate ("panel.getChildPanelList()[1] == b && b.getParentPanel() == panel"));
    // The first call takes the child away and reports true. The second finds no parent any more
    // and reports false without an error.
    EXPECT_TRUE ((bool) evaluate ("a.removeFromParent()"));
    EXPECT_FALSE ((bool) evaluate ("a.removeFromParent()"));
    EXPECT_EQ (text ("typeof a.getParentPanel()"), "undefined");
    EXPECT_EQ (number ("panel.getChildPanelList().length"), 1);
    // The raw string leaves the line breaks to the script. The blank line in the middle and the
    // one at the end give no item.
    EXPECT_EQ (get<ScriptPanel> ("Panel").getItemList(), juce::StringArray ("A", "B"));

    // Showing the second panel closes the first, so one popup panel is open at a time.
    run ("first.showAsPopup(true); second.showAsPopup(true);");
    EXPECT_FALSE ((bool) evaluate ("first.isVisibleAsPopup()"));
    EXPECT_TRUE ((bool) evaluate ("second.isVisibleAsPopup()"));

    // Three numbers don't make a rectangle. The call ends in a script error and the position stays
    // empty, with no half-read values in it.
    const auto result = module->engine->runCode ("panel.setPopupData({}, [1, 2, 3]);");
    EXPECT_TRUE (result.getErrorMessage().contains ("Rectangle array needs 4 elements")) << result.getErrorMessage();
    EXPECT_TRUE (get<ScriptPanel> ("Panel").getPopupPosition().isEmpty());
}

// A component registered at its processor shows that slot's data under the index it was given; the processor's data
// options are the modules below its sound generator that hold data of the component's type.
TEST_F (ComponentTypeTest, AComponentRegisteredAtItsProcessorShowsThatSlot)
{
    compile ("var pack = Content.addSliderPack('Pack', 0, 0); pack.registerAtParent(2);");

    auto& pack = get<ScriptSliderPack> ("Pack");
    EXPECT_EQ (number ("pack.get('SliderPackIndex')"), 2);
    EXPECT_EQ (dynamic_cast<SliderPackData*> (pack.getUsedDataObject().get()), module->getSliderPack (2));
    // The pack reports one object for its own data type and none for another, so code that goes
    // through the types finds no table here.
    EXPECT_EQ (pack.getNumDataObjects (plyx::ExternalData::DataType::SliderPack), 1);
    EXPECT_EQ (pack.getNumDataObjects (plyx::ExternalData::DataType::Table), 0);
    EXPECT_TRUE (pack.getOptionsFor ("processorId").contains ("Interface"));
    EXPECT_FALSE (pack.getOptionsFor ("processorId").contains ("Gain"));
}

TEST_F (ComponentTypeTest, AWaveformOffersTheModulesWithAudioFilesAndThenEverySampler)
{
    auto& synths = *controller.getMainSynthChain()->getHandler();
    // The chain's handler takes ownership of the sampler. The plain pointer returned by add()
    // serves for the comparison at the end.
    auto* sampler = synths.add (std::make_unique<ModulatorSampler> (&controller, "Sampler", 8));
    compile ("var w = Content.addAudioWaveform('W', 0, 0); w.registerAtParent(0); var pack = Content.addSliderPack('Pack', 0, 0);");

    // Registering the waveform at slot 0 gives the script's module an audio file, and that puts
    // 'Interface' on the list, ahead of the sampler.
    EXPECT_EQ (get ("W").getOptionsFor ("processorId"), juce::StringArray ("Interface", "Sampler"));
    EXPECT_FALSE (get ("Pack").getOptionsFor ("processorId").contains ("Sampler")) << "only a waveform follows a sampler";

    // getSampler() answers for the module the waveform is connected to at the moment, so it is
    // null as long as that is no sampler.
    EXPECT_EQ (get<ScriptAudioWaveform> ("W").getSampler(), nullptr);
    run ("w.set('processorId', 'Sampler');");
    EXPECT_EQ (get<ScriptAudioWaveform> ("W").getSampler(), sampler);
}

TEST_F (ComponentTypeTest, AnImageShowsABlendedCopyOfItsFileAndThePlaceholderWithoutOne)
{
    const TemporaryFolder folder;
    juce::Image picture (juce::Image::ARGB, 100, 40, false);
    picture.clear (picture.getBounds(), juce::Colour (0xff00c000));
    juce::PNGImageFormat().writeImageToStream (picture, *(folder / "green.png").createOutputStream());
    const auto path = (folder / "green.png").getFullPathName();

    compile ("var i = Content.addImage('I', 0, 0); i.set('fileName', '" + path + "');");
    auto& image = get<ScriptImage> ("I");
    // Copying a juce::Image shares its pixels, and comparing two asks whether they share them, not
    // whether they look alike. Here EXPECT_NE therefore proves a separate copy and EXPECT_EQ the
    // very same picture.
    const auto pooled = image.getImage();
    ASSERT_EQ (pooled.getBounds(), juce::Rectangle<int> (100, 40));

    run ("i.set('blendMode', 'Multiply');");
    const auto blended = image.getImage();
    EXPECT_EQ (blended.getBounds(), pooled.getBounds());
    EXPECT_NE (blended, pooled) << "a blend is drawn into a copy";
    run ("i.set('blendMode', 'Normal');");
    // Without a blend the shared picture itself is shown again, which also proves that blending
    // didn't draw into it.
    EXPECT_EQ (image.getImage(), pooled);

    // A file that can't be loaded shows the placeholder, at the component's size, even with a blend.
    run ("i.set('blendMode', 'Multiply'); i.setImageFile('" + (folder / "none.png").getFullPathName() + "', false);");
    EXPECT_EQ (image.getImage().getBounds(), juce::Rectangle<int> (50, 50));
    // The blended copy of the earlier file must not be shown again for a file that failed to load.
    EXPECT_NE (image.getImage(), blended);

    run ("i.setAlpha(0.5); i.setImageFile('', false);");
    EXPECT_EQ (text ("[i.get('alpha'), i.get('fileName')].join('|')"), "0.5|");
    EXPECT_EQ (image.getOptionsFor ("fileName")[0], "Load new File");
    EXPECT_EQ (image.getOptionsFor ("blendMode"), ImageEffects::getBlendModeNames());
    EXPECT_TRUE (image.getOptionsFor ("allowCallbacks").contains ("Clicks Only"));
}

TEST_F (ComponentTypeTest, AWaveformStoresItsFileAndRangeAndPlaysWithinTheRange)
{
    const TemporaryFolder folder;
    // The file has 4000 samples, which gives room for a range of 1000 to 3000 well inside it.
    const auto path = writeSignalFile (folder / "tone.wav", 4000).getFullPathName();
    compile ("var w = Content.addAudioWaveform('W', 0, 0); w.set('processorId', 'Interface');");
    auto& waveform = get<ScriptAudioWaveform> ("W");
    auto& file = dynamic_cast<MultiChannelAudioBuffer&> (*waveform.getUsedDataObject());

    // An older control names its file "fileName".
    waveform.restoreFromValueTree ({ "Control", { { "id", "W" }, { "fileName", path }, { "rangeStart", 1000 }, { "rangeEnd", 3000 } } });
    ASSERT_EQ (file.getTotalRange(), juce::Range<int> (0, 4000));
    EXPECT_EQ (waveform.getCurrentRange(), juce::Range<int> (1000, 3000));

    const auto exported = waveform.exportAsValueTree();
    EXPECT_EQ ((int) exported["rangeStart"], 1000);
    EXPECT_EQ ((int) exported["rangeEnd"], 3000);
    EXPECT_EQ (exported["data"].toString(), file.toBase64String());

    struct : ComplexDataUIUpdaterBase::EventListener
    {
        void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value) override
        {
            // Other events may come through the same updater, for example for the content, so just
            // the display positions are kept.
            if (type == ComplexDataUIUpdaterBase::EventType::DisplayIndex)
                positions.add (value);
        }

        juce::Array<juce::var> positions;
    } display;

    file.getUpdater().addEventListener (&display);
    // The range is 2000 samples long, so 0.5 gives 0.5 * 2000 = 1000. Counted from the start of
    // the range it would have been 2000.
    run ("w.setPlaybackPosition(0.5);");
    EXPECT_TRUE (pumpUntil ([&] { return ! display.positions.isEmpty(); }));
    file.getUpdater().removeEventListener (&display);
    EXPECT_EQ ((double) display.positions.getFirst(), 1000.0) << "half the range's length, not counted from its start";

    // "data" wins over "fileName", and an end before the start is the start.
    waveform.restoreFromValueTree ({ "Control", { { "id", "W" }, { "data", path }, { "fileName", "elsewhere.wav" }, { "rangeStart", 100 }, { "rangeEnd", 50 } } });
    EXPECT_EQ (waveform.getCurrentRange(), juce::Range<int> (100, 100));
    EXPECT_EQ (file.getTotalRange(), juce::Range<int> (0, 4000));

    waveform.restoreDefaultValue();
    EXPECT_EQ (file.toBase64String(), "") << "the default is no file";
}

TEST_F (ComponentTypeTest, AWaveformsFilesAreBrowsedFromTheFolderItIsGiven)
{
    const TemporaryFolder folder;
    addFileSystem();
    // The folder is looked up by its name inside the system's temporary folder, so the test relies
    // on TemporaryFolder being placed directly in there.
    compile ("var w = Content.addAudioWaveform('W', 0, 0); w.set('processorId', 'Interface');"
             "w.setDefaultFolder(FileSystem.getFolder(FileSystem.Temp).getChildFile('"
             + folder.get().getFileName() + "'));");

    const auto provider = dynamic_cast<MultiChannelAudioBuffer&> (*get<ScriptAudioWaveform> ("W").getUsedDataObject()).getProvider();
    ASSERT_NE (provider, nullptr);
    EXPECT_TRUE (module->softErrors.isEmpty()) << module->softErrors.joinIntoString ("; ");
    EXPECT_EQ (provider->getRootDirectory(), folder.get());

    // The same folder given as a text is refused: a File object is required. The root set before
    // must survive the failed call.
    run ("w.setDefaultFolder(FileSystem.getFolder(FileSystem.Temp).toString(0));");
    EXPECT_EQ (module->softErrors, juce::StringArray ("newDefaultFolder must be a File object"));
    EXPECT_EQ (provider->getRootDirectory(), folder.get());
}

TEST_F (ComponentTypeTest, AWaveformWithoutDataLeavesItsFolderAlone)
{
    compile ("var w = Content.addAudioWaveform('W', 0, 0); w.setDefaultFolder(5);");
    EXPECT_EQ (module->softErrors, juce::StringArray ("newDefaultFolder must be a File object"));

    // A module's file that another replaced is no longer shown.
    run ("w.set('processorId', 'Interface');");
    module->registerExternalObject (plyx::ExternalData::DataType::AudioFile, 0, new MultiChannelAudioBuffer);
    pumpPending();
    // Replacing the module's file leaves the waveform without data, which is the state that the
    // last call is about.
    ASSERT_EQ (get<ScriptAudioWaveform> ("W").getUsedDataObject(), nullptr);

    module->softErrors.clear();
    // The same wrong argument that was reported above goes unreported here, because without data
    // the call ends before it looks at its argument.
    run ("w.setDefaultFolder(5);");
    EXPECT_TRUE (module->softErrors.isEmpty()) << module->softErrors.joinIntoString ("; ");
}

// A fade asked for in a MIDI callback neither waits nor allocates on the audio thread, and reaches the interface later.
TEST_F (ComponentTypeTest, AFadeSentOnTheAudioThreadReachesItsListenersFromTheSharedTick)
{
    compile ("Content.addButton('B', 0, 0);");
    auto& button = get ("B");

    // The broadcaster refers to its listeners weakly, hence the macro. The time is atomic because
    // the sending happens on another thread than the polling.
    struct Wrapper
    {
        std::atomic<int> fadeTime { 0 };
        JUCE_DECLARE_WEAK_REFERENCEABLE (Wrapper)
    } wrapper;

    button.getFadeBroadcaster().addListener (wrapper, [] (Wrapper& w, bool, int milliseconds) { w.fadeTime = milliseconds; }, false);

    // A separate thread plays the part of the audio thread. It is joined before the waiting
    // starts, so the message must outlive its sender.
    std::thread ([&]
                 {
                     // The guards cover the send alone, which must neither allocate nor wait. The
                     // delivery to the listener happens outside their scope.
                     const AllocationGuard noAllocation;
                     const WaitGuard noWait;
                     button.getFadeBroadcaster().sendMessage (juce::sendNotificationAsync, false, 250);
                 })
        .join();

    ASSERT_TRUE (pumpUntil ([&] { return wrapper.fadeTime == 250; }));
    // The wrapper is a local object, so it is taken off the button's broadcaster before it goes
    // out of scope.
    button.getFadeBroadcaster().removeListener (&wrapper);
}

// The audio thread neither paints nor waits: its repaint reaches the script's queue later, by way of the message thread,
// and the repaint that follows a control callback is dropped there.
TEST_F (ComponentTypeTest, APanelRepaintedOnTheAudioThreadIsPaintedLaterOnTheScriptsThread)
{
    BlockHost host;
    controller.setHost (&host);
    controller.setBufferSpecifications (44100.0, 256);
    compile (R"(var panel = Content.addPanel('Panel', 0, 0);
                panel.setPaintRoutine(function(g) { calls.push('paint'); });)");

    auto& panel = get<ScriptPanel> ("Panel");
    EXPECT_EQ (takeCalls(), "") << "a routine set in onInit is only stored";

    // Built before the thread starts, so the block itself doesn't have to make the function. The
    // host is handed a pointer to it, which is why it must stay alive until the thread has been
    // joined.
    const std::function<void()> inBlock = [&]
    {
        const AllocationGuard noAllocation;
        const WaitGuard noWait;
        panel.repaint();
        panel.repaintWrapped();
    };

    std::thread ([&]
                 {
                     host.duringBlock = &inBlock;
                     controller.render (256);
                 })
        .join();

    // The host clears the pointer once it has run the function. If it is still set, no block came
    // and the checks after it would prove nothing.
    EXPECT_EQ (host.duringBlock, nullptr) << "the block was not rendered";
    // The audio thread must not have put anything into the script's queue itself.
    EXPECT_TRUE (module->queued.empty());
    ASSERT_TRUE (pumpUntil ([&] { return ! module->queued.empty(); }));
    // Two repaints were asked for in the block, and one is painted.
    EXPECT_EQ (takeCalls(), "paint");
    // The local host goes out of scope at the end of the test while the controller lives on, so
    // the usual host is put back.
    controller.setHost (&controller.testHost);
}

// Child panels come and go on the script's thread; the panel's listeners hear of them later, on the message thread, in the
// order they came about, and a removed child is still there to be named while they hear of it.
TEST_F (ComponentTypeTest, APanelsListenersHearOfItsChildPanelsInTheOrderTheyCameAndWent)
{
    struct Listener final : ScriptComponent::SubComponentListener
    {
        void subComponentAdded (ScriptComponent* c) override { heard.push_back ({ c, true }); }
        void subComponentRemoved (ScriptComponent* c) override { heard.push_back ({ c, false }); }
        std::vector<std::pair<ScriptComponent*, bool>> heard;
    };

    compile ("var panel = Content.addPanel('Panel', 0, 0);");
    auto& panel = get<ScriptPanel> ("Panel");
    Listener listener;
    panel.addSubComponentListener (&listener);

    auto first = panel.addChildPanel(), second = panel.addChildPanel();
    const juce::WeakReference<ScriptComponent> firstWatched (first.get());
    // The pointers serve as identities for the comparison. They are noted now, while the handles
    // still hold the children.
    const std::vector<std::pair<ScriptComponent*, bool>> expected { { first.get(), true }, { second.get(), true }, { first.get(), false } };

    // The child is removed and the test's own handle released before any listener has heard of it.
    // From here on the waiting notice has to keep the child alive.
    ASSERT_TRUE (first->removeFromParent());
    first = nullptr;
    EXPECT_TRUE (listener.heard.empty());

    ASSERT_TRUE (pumpUntil ([&] { return listener.heard.size() >= 3; }));
    EXPECT_EQ (listener.heard, expected);
    // Once the notices have been delivered nothing may hold the removed child any longer.
    EXPECT_TRUE (pumpUntil ([&] { return firstWatched == nullptr; }));
    panel.removeSubComponentListener (&listener);
}

// A panel reaches its data and its popup data, so either of them holding the panel again is a cycle of the panel's own,
// and not a walk that goes on until it is too deep.
TEST_F (ComponentTypeTest, APanelsDataThatHoldsThePanelIsNamedAsACycle)
{
    // Runs one script line, then the check, and returns the result as one text. Overflow is told
    // apart from a named cycle because a walk that merely got too deep hasn't found the cycle.
    const auto check = [this] (const char* link)
    {
        run (link);
        CycleCheckContext context;
        const auto passed = module->engine->getRoot().runCycleCheck (context);
        return passed ? "passed" : context.hasOverflowed() ? "overflow" : context.getCycleText();
    };

    compile ("var panel = Content.addPanel('Panel', 0, 0);");
    EXPECT_EQ (check ("panel.data.back = [1];"), "passed");
    EXPECT_EQ (check ("panel.data.back = panel;"), "Reference: Panel -> panel.data.back");
    // The link in the data is undone first, so the popup data is the one way back to the panel.
    // The path names the array index as well.
    EXPECT_EQ (check ("panel.data.back = 0; panel.setPopupData({ owner: [panel] }, [0, 0, 10, 10]);"),
               "Reference: Panel -> panel.popupData.owner[0]");
    // Empties the popup data again. The objects are reference counted, and a panel that is held by
    // its own data would never be released.
    run ("panel.setPopupData({}, [0, 0, 10, 10]);");
}

TEST_F (ComponentTypeTest, APanelHearsPreloadingWhileItHasALoadingCallback)
{
    compile (R"(var heard = function(isPreloading) { calls.push(this.getId() + (isPreloading ? ' starts' : ' ends')); };
                var a = Content.addPanel('A', 0, 0);
                var b = Content.addPanel('B', 0, 0);
                a.setLoadingCallback(heard);
                b.setLoadingCallback(heard);)");

    auto& samples = controller.getSampleManager();
    // Switches the preloading state, waits until the panels' callbacks have been queued and
    // returns what they recorded.
    const auto preload = [&] (bool starts)
    {
        starts ? samples.setPreloadFlag() : samples.clearPreloadFlag();
        EXPECT_TRUE (pumpUntil ([&] { return ! module->queued.empty(); }));
        return takeCalls();
    };

    takeCalls();
    EXPECT_EQ (preload (true), "A starts B starts");

    // A callback that is no function ends the listening, so the end of the preloading reaches B
    // alone.
    run ("a.setLoadingCallback(0);");
    EXPECT_EQ (preload (false), "B ends");

    run ("a.setLoadingCallback(heard);");
    // Setting a callback again puts A at the end of the order, behind B, which has been listening
    // throughout.
    EXPECT_EQ (preload (true), "B starts A starts");
}

TEST_F (ComponentTypeTest, APanelsAnimationLastsWhileAViewHoldsIt)
{
    // The state object is fetched before there is an animation and read again later, so it has to
    // follow the panel and not be a snapshot.
    compile ("var panel = Content.addPanel('Panel', 0, 0); var state = panel.getAnimationData();");
    EXPECT_FALSE (evaluate ("state.active"));

    auto& panel = get<ScriptPanel> ("Panel");
    panel.setAnimation (RLottieAnimation::compress (R"({ "v": "5.5.2", "fr": 30, "ip": 0, "op": 60, "w": 10, "h": 10, "layers": [] })"));
    // This handle plays the view: it holds the animation independently of the panel.
    const auto shown = panel.getAnimation();
    ASSERT_GT (shown->getNumFrames(), 0);
    EXPECT_TRUE (evaluate ("state.active"));
    EXPECT_EQ (number ("state.frameRate"), 30.0);

    run ("panel.setAnimationFrame(1000);");
    pumpPending();
    // Frame 1000 lies beyond the end and is held at the last position, which equals the number of
    // frames. The change is passed on later, hence the pump before it.
    EXPECT_EQ (number ("state.currentFrame"), shown->getNumFrames());
    EXPECT_EQ (shown->getCurrentFrame(), shown->getNumFrames());

    run ("panel.setAnimation('');");
    pumpPending();
    EXPECT_EQ (number ("panel.getAnimationData().numFrames"), 0);
    // The panel has let go of its animation and reports 0 frames, but the one held here must still
    // be usable, or a view would draw from freed data.
    EXPECT_TRUE (shown->isValid());
}

TEST_F (ComponentTypeTest, APanelHandsDroppedFilesToItsFunctionOnceOnInitHasEnded)
{
    compile (R"(var panel = Content.addPanel('Panel', 0, 0);
                panel.setFileDropCallback('Drop Only', '*.wav;*.aif', function(f) { calls.push(this.getId() + ' ' + f.fileName); });)");

    auto& panel = get<ScriptPanel> ("Panel");
    EXPECT_EQ (panel.getFileDropFilter().level, "Drop Only");
    EXPECT_EQ (panel.getFileDropFilter().wildcard, "*.wav;*.aif");

    const juce::var drop (new juce::DynamicObject);
    drop.getDynamicObject()->setProperty ("fileName", "kick.wav");
    takeCalls();
    panel.fireFileDropCallback (drop);
    EXPECT_EQ (takeCalls(), "Panel kick.wav");

    // A 0 in place of the function removes the callback, while the new level is stored all the
    // same. A later drop then calls nothing.
    run ("panel.setFileDropCallback('All Callbacks', '', 0);");
    panel.fireFileDropCallback (drop);
    EXPECT_EQ (takeCalls(), "");
    EXPECT_EQ (panel.getFileDropFilter().level, "All Callbacks");
}

TEST_F (ComponentTypeTest, APanelTakesAStandardCursorByItsExactNameOrAPathWithItsHitPoint)
{
    // The script below creates a path for its icon, so the graphics objects have to be registered
    // before it is compiled.
    registerScriptGraphics (controller);
    compile ("Content.addPanel('Panel', 0, 0); const var icon = Content.createPath(); icon.addEllipse([0, 0, 10, 10]);");
    auto& panel = get<ScriptPanel> ("Panel");
    ScriptPanel::MouseCursorInfo heard;
    panel.getCursorBroadcaster().addListener (panel, [&] (auto&, const ScriptPanel::MouseCursorInfo& cursor) { heard = cursor; }, true);
    EXPECT_EQ (panel.getMouseCursorInfo().standardCursor, juce::MouseCursor::NormalCursor);

    const juce::var icon = evaluate ("icon"), hitPoint (juce::Array<juce::var> { 0.5, 1.5 });

    struct Case
    {
        juce::var pathOrName, colour, hitPoint;
        juce::MouseCursor::StandardCursorType kind;
        bool hasPath;
        juce::Point<float> point;
        juce::String report;
    };

    // The cases build on each other, as the cursor carries over. A name in the wrong case, or a 7
    // in place of a path, leaves the cursor before it. A hit point outside 0 to 1 is reported but
    // taken, while one that is no array is reported and the old point stays. The last name drops
    // the path and puts colour and point back. The colours are cast because juce::var can't choose
    // a constructor for an unsigned literal.
    for (const auto& [pathOrName, colour, point, kind, hasPath, expectedPoint, report] :
         { Case { "PointingHandCursor", {}, {}, juce::MouseCursor::PointingHandCursor, false, {}, {} },
           Case { "pointingHandCursor", {}, {}, juce::MouseCursor::PointingHandCursor, false, {}, "Unknown Cursor name. Use the JUCE enum as string" },
           Case { icon, (juce::int64) 0xff00ff00, hitPoint, juce::MouseCursor::PointingHandCursor, true, { 0.5f, 1.5f }, "hitPoint must be within [0, 0, 1, 1] area" },
           Case { icon, (juce::int64) 0xff00ff00, 3, juce::MouseCursor::PointingHandCursor, true, { 0.5f, 1.5f }, "hitPoint must be a [x, y] array" },
           Case { 7, {}, {}, juce::MouseCursor::PointingHandCursor, true, { 0.5f, 1.5f }, "pathIcon is not a path" },
           Case { "CrosshairCursor", {}, {}, juce::MouseCursor::CrosshairCursor, false, {}, {} } })
    {
        SCOPED_TRACE (pathOrName.toString());
        module->softErrors.clear();
        panel.setMouseCursor (pathOrName, colour, point);

        const auto cursor = panel.getMouseCursorInfo();
        EXPECT_EQ (cursor.standardCursor, kind);
        EXPECT_EQ (cursor.path.isEmpty(), ! hasPath);
        EXPECT_EQ (cursor.colour, hasPath ? juce::Colours::lime : juce::Colours::white);
        EXPECT_EQ (cursor.hitPoint, expectedPoint);
        // An empty report means that none is expected; a text must appear among the reports
        // exactly as written.
        EXPECT_EQ (module->softErrors.contains (report), report.isNotEmpty()) << module->softErrors.joinIntoString ("; ");

        // The listener hears of the change later. After a refused case the condition may hold
        // straight away, since the cursor is still the one it heard before.
        ASSERT_TRUE (pumpUntil ([&] { return heard.standardCursor == kind && heard.path.isEmpty() == ! hasPath; }));
    }
}

TEST_F (ComponentTypeTest, APanelOffersFilesToOtherProgramsAndHearsTheDragEndWhileItLasts)
{
    std::vector<std::pair<juce::StringArray, std::function<void()>>> drags;
    // Replaces the function that hands files to the system by one that notes the paths and the end
    // function. It refers to a local list, so it is taken out again at the end of the test.
    controller.getService<ContentFactories>().dragFilesOut = [&] (const juce::StringArray& paths, std::function<void()> finish)
    { drags.emplace_back (paths, std::move (finish)); };

    addFileSystem();
    compile (R"(var panel = Content.addPanel('Panel', 0, 0);
                var child = panel.addChildPanel();
                const var temp = FileSystem.getFolder(FileSystem.Temp);)");

    // An empty list and a value that is neither a text, a file nor an array are turned down with
    // false, and nothing is handed on.
    EXPECT_FALSE (evaluate ("panel.startExternalFileDrag([], false, function() {})"));
    EXPECT_FALSE (evaluate ("panel.startExternalFileDrag(5, false, function() {})"));
    EXPECT_TRUE (evaluate ("panel.startExternalFileDrag('kick.wav', true, function() { calls.push('done ' + this.getId()); })"));
    // A text is passed on as it stands, a File object becomes its full path, and the 3 is left out
    // without failing the whole drag.
    EXPECT_TRUE (evaluate (
        "child.startExternalFileDrag(['snare.wav', 3, temp.getChildFile('hat.wav')], false, function() { calls.push('child'); })"));
    EXPECT_TRUE (evaluate ("panel.startExternalFileDrag(temp.getChildFile('ride.wav'), false, 0)"));
    ASSERT_TRUE (pumpUntil ([&] { return drags.size() == 3; }));
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    EXPECT_EQ (drags[0].first, juce::StringArray ("kick.wav"));
    EXPECT_EQ (drags[1].first, juce::StringArray ("snare.wav", temp.getChildFile ("hat.wav").getFullPathName()));
    EXPECT_EQ (drags[2].first, juce::StringArray (temp.getChildFile ("ride.wav").getFullPathName()));
    // Without a script function the end function is empty, so whoever does the drag must check it
    // before calling it.
    EXPECT_EQ (drags[2].second, nullptr);

    takeCalls();
    drags[0].second();
    // Reads the record without emptying it, so the later takeCalls() can show that nothing has
    // been added since.
    EXPECT_EQ (text ("calls.join(' ')"), "done Panel");

    const juce::WeakReference<ScriptPanel> child (get<ScriptPanel> ("Panel").getChildPanels().front().get());
    // Both the parent's hold and the script's variable have to go before the child can be
    // released.
    run ("child.removeFromParent(); child = undefined;");
    ASSERT_TRUE (pumpUntil ([&] { return child == nullptr; }));
    // The drag outlasted its panel. Its end function must do nothing then, neither call the script
    // nor touch the panel that is gone.
    drags[1].second();
    EXPECT_EQ (takeCalls(), "done Panel");

    controller.getService<ContentFactories>().dragFilesOut = nullptr;
    EXPECT_FALSE (evaluate ("panel.startExternalFileDrag('kick.wav', false, 0)")) << "nothing can drag them out";
}

TEST_F (ComponentTypeTest, APanelsAnimationComesThroughTheControllersOneInitialisedManager)
{
    // Nothing has made the manager yet; the first animation is what brings it into being.
    EXPECT_EQ (controller.getServices().find<VexaRLottieManager>(), nullptr);
    compile ("var panel = Content.addPanel('Panel', 0, 0);");
    get<ScriptPanel> ("Panel").setAnimation (R"({ "v": "5.5.2", "fr": 30, "ip": 0, "op": 60, "w": 10, "h": 10, "layers": [] })");

    const auto* made = controller.getServices().find<VexaRLottieManager>();
    ASSERT_NE (made, nullptr);
    const auto manager = getRLottieManager (controller);
    // Asking for the manager afterwards gives the same object and not a second one.
    EXPECT_EQ (manager.get(), made);
    EXPECT_EQ (manager->getInitError(), "");
    EXPECT_FALSE (controller.getLastOverlayMessage().has_value());
}

TEST_F (ComponentTypeTest, AFloatingTileOffersThePanelsThatAnInterfaceMayEmbed)
{
    compile ("Content.addFloatingTile('Tile', 0, 0);");
    const auto options = get ("Tile").getOptionsFor ("ContentType");
    EXPECT_EQ (options[0], "Empty");
    EXPECT_TRUE (options.contains ("PresetBrowser"));
    EXPECT_FALSE (options.contains ("Spacer")) << "a layout panel";
}

TEST_F (ComponentTypeTest, AFloatingTileGathersItsPropertiesIntoThePanelsDescription)
{
    compile ("const var tile = Content.addFloatingTile('Tile', 0, 0);");
    // Writes the description on one line, so it can be compared as text. That also pins the order
    // of the properties.
    const auto description = [this]
    { return juce::JSON::toString (get<ScriptFloatingTile> ("Tile").getContentData(), true).toStdString(); };
    EXPECT_FALSE (get<ScriptFloatingTile> ("Tile").getContentData().isObject());

    run ("tile.set('ContentType', 'Keyboard');");
    EXPECT_EQ (description(), R"({"Type": "Keyboard"})");

    // The colour goes into the ColourData object under the name itemColour1, as the number
    // 0xFF00FF00 = 4278255360. The properties of the Data text are merged at the top level. The
    // second text is no object, so Index stays from the first.
    run ("tile.set('itemColour', 0xFF00FF00); tile.set('Data', JSON.stringify({ Index: 2 })); tile.set('Data', 'no object');");
    EXPECT_EQ (description(), R"({"Type": "Keyboard", "ColourData": {"itemColour1": 4278255360}, "Index": 2})");

    // The 5 discards the whole description, type and colour included. The font then starts a new
    // one.
    run ("tile.setContentData(5); tile.set('Font', 'Oxygen');");
    EXPECT_EQ (description(), R"({"Font": "Oxygen"})") << "what is no object gives way to one";
}

TEST_F (ComponentTypeTest, ContentDataAnnouncesItsTypeEvenWhenItStaysTheSame)
{
    struct Announcements final : juce::ValueTree::Listener
    {
        // Adds 1 for the type and 0 for any other property.
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override { types += id == juce::Identifier ("ContentType"); }
        int types = 0;
    };

    compile ("const var tile = Content.addFloatingTile('Tile', 0, 0);");
    auto tree = get<ScriptFloatingTile> ("Tile").getPropertyValueTree();
    Announcements announcements;
    tree.addListener (&announcements);

    // The view builds its panel anew on each, so that a description of the same type is shown too.
    run ("tile.setContentData({ Type: 'Keyboard' });");
    // The first type is a real change and may be announced more than once, so just a lower limit
    // is checked. The exact count follows for the repeated type.
    EXPECT_GE (announcements.types, 1);
    announcements.types = 0;
    run ("tile.setContentData({ Type: 'Keyboard', Index: 1 }); tile.setContentData(5);");
    // One announcement for two calls: the description of the same type sends it, the 5 doesn't and
    // leaves the stored type alone.
    EXPECT_EQ (announcements.types, 1);
    EXPECT_EQ (get<ScriptFloatingTile> ("Tile").getScriptObjectProperty (ScriptFloatingTile::ContentType).toString(), "Keyboard");
    tree.removeListener (&announcements);
}

TEST_F (ComponentTypeTest, AWebViewKeepsItsPageThroughARebuild)
{
    // The index file is given as a text and not as a File object, so no folder is set up for the
    // page.
    compile ("Content.addWebView('Page', 0, 0).setIndexFile('/not/a/file/object.html'); Content.addWebView('Other', 0, 0);");
    // Holding a counted reference keeps the old data alive over the rebuild. Its address can't be
    // given to a new object then, so equal addresses really mean the same page.
    const WebViewData::Ptr page = &get<ScriptWebView> ("Page").getData();
    EXPECT_EQ (page->getResourceMode(), WebViewData::ResourceMode::None);

    content().rebuildComponents();
    EXPECT_EQ (&get<ScriptWebView> ("Page").getData(), page.get());
    EXPECT_NE (&get<ScriptWebView> ("Other").getData(), page.get());
}
TEST_F (ComponentTypeTest, AWebViewServesTheFolderOfItsIndexFileAndForgetsWhatItReadWhenTheCacheGoesOff)
{
    const TemporaryFolder folder;
    const auto index = folder / "site/index.html";
    // create() also makes the missing site folder, without which the text could not be written.
    ASSERT_TRUE (index.create().wasOk() && index.replaceWithText ("one"));

    addFileSystem();
    compile ("const var page = Content.addWebView('Page', 0, 0); page.set('enableCache', true);"
             "page.setIndexFile(FileSystem.getFolder(FileSystem.Temp).getChildFile('"
             + folder.get().getFileName() + "/site/index.html'));");
    auto& data = get<ScriptWebView> ("Page").getData();
    EXPECT_TRUE (module->softErrors.isEmpty()) << module->softErrors.joinIntoString ("; ");
    EXPECT_EQ (data.getResourceMode(), WebViewData::ResourceMode::RootDirectory);
    // The root is the folder that holds the index file, one level below the temporary folder.
    EXPECT_EQ (data.getRootDirectory(), folder / "site");

    // "/" stands for the index file itself.
    const auto page = [&] { return data.lookupResource ("/").data.toString(); };
    EXPECT_EQ (page(), "one");
    ASSERT_TRUE (index.replaceWithText ("two"));
    EXPECT_EQ (page(), "one") << "kept from the first read";

    // Turning the cache off must also drop what has been read so far, or the page would go on
    // showing "one".
    run ("page.set('enableCache', false);");
    EXPECT_EQ (page(), "two");
}
} // namespace
} // namespace vexa::test
