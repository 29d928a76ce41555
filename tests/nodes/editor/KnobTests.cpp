/*
 * Drives the node editor's parameter knobs through a real node tree and checks their values,
 * labels, icons and range warnings, along with the clone overlay, the mode box and the layout of a
 * container's knob row. A test typically edits the tree, clicks or presses a key, pumps the
 * message loop until the interface has followed, then reads the tree or the component back. The
 * Knobs fixture sets up one macro that drives one gain, and tests that need another network call
 * build again before they make or show knobs. The value trees are the state that editor, knobs and
 * undo manager share.
 */
#include "nodes/editor/CloneOptionComponent.h"
#include "nodes/editor/ComboBoxWithModeProperty.h"
#include "nodes/editor/ContainerComponent.h"
#include "nodes/editor/EditorFixture.h"
#include "nodes/editor/MacroParameterSlider.h"
#include "nodes/editor/ParameterKnobLookAndFeel.h"
#include "nodes/editor/ParameterSlider.h"
#include "nodes/graph/containers/CloneNode.h"
#include "support/Painting.h"
#include "ui/widgets/ComponentTree.h"

namespace vexa::test
{
using namespace nodalis;

namespace
{
// Drive spans -100 to 0, rests at its middle of -50 and has a single connection, to the Gain of
// gain1. It is the first parameter of its container, which is why macroKnob() can take the first
// knob of the row.
struct Knobs : EditorFixture
{
    Knobs()
    {
        auto macros = makeNode ("container.chain", "macros", { makeNode ("core.gain", "gain1") });
        macros.setProperty ("ShowParameters", true, nullptr);
        macros.addChild (
            juce::ValueTree (
                "Parameters", {},
                { juce::ValueTree (
                    "Parameter", { { "ID", "Drive" }, { "MinValue", -100.0 }, { "MaxValue", 0.0 }, { "Value", -50.0 } },
                    { juce::ValueTree ("Connections", {},
                                       { juce::ValueTree ("Connection", { { "NodeId", "gain1" }, { "ParameterId", "Gain" } }) }) }) }),
            -1, nullptr);

        build (makeNode ("container.chain", "net", { macros }));
    }

    ContainerComponent& macroContainer() const { return dynamic_cast<ContainerComponent&> (*componentOf ("macros")); }

    // Looks the knob up afresh on each call, so a lambda that polls it still finds the right one
    // after the row has been rebuilt. It gives null when the row is empty or its first knob is of
    // another type.
    MacroParameterSlider* macroKnob() const
    {
        auto& knobs = macroContainer().getParameterComponent().getKnobs();
        return knobs.isEmpty() ? nullptr : dynamic_cast<MacroParameterSlider*> (knobs.getFirst());
    }

    // A juce::ValueTree is a handle to shared data, so setting a property on the returned copy
    // changes the node's own parameter.
    juce::ValueTree gainTree() const { return node ("gain1")->findParameterById ("Gain")->getTreeWithValue(); }
};

/** Counts the value changes that a slider announces. */
struct ChangeCounter : juce::Slider::Listener
{
    // Counts announcements of whatever value, so a count of 0 means that the slider stayed silent,
    // not that its value stayed the same.
    void sliderValueChanged (juce::Slider*) override { ++count; }
    int count = 0;
};
} // namespace

TEST_F (Knobs, AKnobFollowsItsValueWithoutAnnouncingItAndIsDisabledWhileAConnectionDrivesIt)
{
    showEditor();
    // This knob stands outside the editor and is bound directly to parameter 0 of the gain, so
    // what it shows can come only from the tree.
    ParameterSlider knob (node ("gain1"), 0);
    ChangeCounter counter;
    knob.addListener (&counter);

    ASSERT_TRUE (pumpUntil ([&] { return ! knob.isEnabled(); }));
    EXPECT_TRUE (knob.isModulated());

    // The edit gets a transaction of its own, so that undo takes back this one change and nothing
    // that came before it.
    undo().beginNewTransaction();
    gainTree().setProperty ("Value", -12.0, &undo());
    undo().beginNewTransaction();
    EXPECT_TRUE (undo().undo());
    // By now the tree holds the value from before the edit, so the knob is compared with the tree
    // and not with -12. Neither the edit nor its undo may reach the listener, or a change of the
    // tree would come back as if the user had made it.
    ASSERT_TRUE (pumpUntil ([&] { return knob.getValue() == (double) gainTree()["Value"]; }));
    EXPECT_EQ (counter.count, 0);

    // The macro's connection stays in place here. Flipping the Automated property is enough to
    // enable the knob and to disable it again.
    gainTree().setProperty ("Automated", false, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return knob.isEnabled(); }));
    gainTree().setProperty ("Automated", true, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return ! knob.isEnabled(); }));

    // The counter is declared after the knob and is destroyed before it, so it has to leave the
    // listener list while both still exist.
    knob.removeListener (&counter);
}

TEST_F (Knobs, AMacroKnobWarnsOfARangeThatDiffersFromItsTargets)
{
    showEditor();
    ASSERT_NE (macroKnob(), nullptr);

    // -100 to 0 against the gain's own range.
    const auto sameRange = vexa::ParameterRange::fromValueTree (gainTree())
                           == vexa::ParameterRange::fromValueTree (macroKnob()->getSlider().getParameterTree());
    macroKnob()->checkAllParametersForWarning();
    // The expectation comes from comparing the two ranges, so the check holds even if the gain's
    // own range should change.
    EXPECT_EQ (macroKnob()->getWarningButton().isVisible(), ! sameRange);

    auto macroTree = macroKnob()->getSlider().getParameterTree();
    // Nothing asks for a check from here on: the knob has to notice by itself that its own tree
    // has taken the gain's range.
    vexa::ParameterRange::fromValueTree (gainTree()).storeToValueTree (macroTree, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return ! macroKnob()->getWarningButton().isVisible(); }));

    // The skew belongs to the range as well, so limits that agree are not enough. This time the
    // change happens in the target's tree and not in the macro's.
    gainTree().setProperty ("SkewFactor", 2.0, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return macroKnob()->getWarningButton().isVisible(); }));
}

TEST_F (Knobs, ClickingTheRangeWarningAsksAndCopiesTheFirstTargetsRangeUndoably)
{
    showEditor();
    ASSERT_NE (macroKnob(), nullptr);
    auto& prompts = controller.testPrompts;
    // The tree is a live handle while the two ranges below are snapshots, so later comparisons set
    // the current state against the state from before the clicks.
    auto macroTree = macroKnob()->getSlider().getParameterTree();
    const auto macroRange = vexa::ParameterRange::fromValueTree (macroTree);
    const auto gainRange = vexa::ParameterRange::fromValueTree (gainTree());
    ASSERT_FALSE (macroRange == gainRange);
    macroKnob()->checkAllParametersForWarning();
    ASSERT_TRUE (macroKnob()->getWarningButton().isVisible());

    // "No" leaves the macro's range as it is.
    prompts.agrees = false;
    macroKnob()->getWarningButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return prompts.titles.size() == 1; }));
    // Once the prompt has been recorded, its answer may still be on its way. Pumping again gives a
    // wrongly accepted answer the time to show up in the range.
    pumpPending();
    EXPECT_EQ (prompts.titles[0], juce::String ("Range mismatch"));
    // The question has to name the range that a "yes" would copy, which is the gain's and not the
    // macro's.
    EXPECT_TRUE (prompts.texts[0].contains (gainRange.toString())) << prompts.texts[0];
    EXPECT_TRUE (vexa::ParameterRange::fromValueTree (macroTree) == macroRange);

    prompts.agrees = true;
    macroKnob()->getWarningButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return vexa::ParameterRange::fromValueTree (macroTree) == gainRange; }));
    ASSERT_TRUE (pumpUntil ([&] { return ! macroKnob()->getWarningButton().isVisible(); }));

    undo().beginNewTransaction();
    // A range is made up of several properties, yet a single undo must bring back the whole of it.
    // The copy therefore has to be one transaction.
    ASSERT_TRUE (undo().undo());
    EXPECT_TRUE (vexa::ParameterRange::fromValueTree (macroTree) == macroRange);
}

TEST_F (Knobs, DeleteOnAMacroKnobRemovesItsParameterUnlessShiftIsHeld)
{
    showEditor();
    auto* knob = macroKnob();
    ASSERT_NE (knob, nullptr);
    // Separates the removal below from earlier actions, so that the one undo at the end brings
    // back just the parameter.
    undo().beginNewTransaction();

    // Returning false leaves the key to other components. Removal happens later than the key
    // press, so the queue is pumped before the count is trusted to be unchanged.
    EXPECT_FALSE (knob->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey, juce::ModifierKeys::shiftModifier, 0)));
    pumpPending();
    EXPECT_EQ (node ("macros")->getNumParameters(), 1);

    // Backspace counts as Delete. The knob belongs to the parameter that goes away, so its pointer
    // is not used after this call.
    EXPECT_TRUE (knob->keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)));
    ASSERT_TRUE (pumpUntil ([&] { return node ("macros")->getNumParameters() == 0; }));

    EXPECT_TRUE (undo().undo());
    EXPECT_EQ (node ("macros")->getNumParameters(), 1);
}

TEST_F (Knobs, TheAddButtonAsksForANewNameUntilItIsFreeAndACancelledNameMakesNothing)
{
    showEditor();
    auto* toolbar = dynamic_cast<ContainerComponent::MacroToolbar*> (macroContainer().getParameterComponent().getTabComponent());
    ASSERT_NE (toolbar, nullptr);
    auto& prompts = controller.testPrompts;

    // Drive is taken, so the answers lead through name, alert, name, alert, name. That makes five
    // titles, with the alerts at index 1 and 3, and Tone is accepted at the end.
    prompts.textAnswers.addArray ({ "Drive", "Drive", "Tone" });
    toolbar->getAddButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return node ("macros")->findParameterById ("Tone") != nullptr; }));
    EXPECT_EQ (prompts.titles.size(), 5); // three names and two alerts
    EXPECT_EQ (prompts.titles[1], "Already there");
    EXPECT_EQ (prompts.titles[3], "Already there");

    // Cancelled: no parameter with an empty id. The new parameter has rebuilt the canvas.
    const auto before = node ("macros")->getNumParameters();
    pumpPending();
    // The toolbar is fetched again after pumping, because the earlier pointer belongs to a row
    // that the new parameter has caused to be replaced.
    toolbar = dynamic_cast<ContainerComponent::MacroToolbar*> (macroContainer().getParameterComponent().getTabComponent());
    ASSERT_NE (toolbar, nullptr);
    toolbar->getAddButton().triggerClick();
    // The three answers are used up, so this sixth prompt comes back as cancelled. It must lead
    // neither to an alert nor to another round of asking.
    ASSERT_TRUE (pumpUntil ([&] { return prompts.titles.size() == 6; }));
    pumpPending();
    EXPECT_EQ (node ("macros")->getNumParameters(), before);
    EXPECT_EQ (node ("macros")->findParameterById (""), nullptr);
}

TEST_F (Knobs, TheDragButtonMakesTheMacroKnobsDragSources)
{
    showEditor();
    auto* toolbar = dynamic_cast<ContainerComponent::MacroToolbar*> (macroContainer().getParameterComponent().getTabComponent());
    ASSERT_NE (toolbar, nullptr);

    // The button is a toggle: the first click puts the macro knob into edit mode and disables its
    // slider, so that a drag no longer turns the value, and the second click reverts the mode.
    toolbar->getDragButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return macroKnob()->isInEditMode(); }));
    EXPECT_FALSE (macroKnob()->getSlider().isEnabled());

    toolbar->getDragButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! macroKnob()->isInEditMode(); }));
}

TEST_F (Knobs, ACancelledRangeOfClonesLeavesTheShownClonesAsTheyWere)
{
    auto clone = makeNode ("container.clone", "clones",
                           { makeNode ("container.chain", "c1", { makeNode ("core.gain", "g1") }),
                             makeNode ("container.chain", "c2", { makeNode ("core.gain", "g2") }) });
    clone.setProperty ("ShowClones", false, nullptr);
    // One of the two clones is displayed, so the overlay has to count 2 - 1 = 1 as hidden.
    clone.setProperty ("DisplayedClones", "1", nullptr);
    build (makeNode ("container.chain", "net", { clone }));
    showEditor();

    auto* overlay = dynamic_cast<DuplicateComponent*> (dynamic_cast<ContainerComponent&> (*componentOf ("clones")).getCloneOverlay());
    ASSERT_NE (overlay, nullptr);
    EXPECT_EQ (overlay->getHiddenCount(), 1);

    auto& prompts = controller.testPrompts;
    // No answer is queued, so the prompt is cancelled. The property must keep its text "1" and not
    // be overwritten with an empty range.
    Mouse (*overlay).click ({ 5.0f, 5.0f });
    ASSERT_TRUE (pumpUntil ([&] { return prompts.titles.size() == 1; }));
    pumpPending();
    EXPECT_EQ (node ("clones")->getValueTree()["DisplayedClones"].toString(), "1");

    // The same click with an answer shows that the first one changed nothing because of the
    // cancelling, and not because the overlay ignored the mouse.
    prompts.textAnswers.add ("1-2");
    Mouse (*overlay).click ({ 5.0f, 5.0f });
    ASSERT_TRUE (pumpUntil ([&] { return node ("clones")->getValueTree()["DisplayedClones"].toString() == "1-2"; }));
}

TEST_F (Knobs, AModeBoxWritesItsChoiceOnceBoundAndFollowsTheTreeLater)
{
    build (makeNode ("container.chain", "net", { makeNode ("container.fix_blockx", "fix") }));
    showEditor();

    // The tab is made on its own and not taken from the canvas. The box is bound as soon as the
    // constructor returns, while its text may take a turn of the message loop to arrive.
    FixBlockXComponent tab (*node ("fix"));
    auto& box = tab.getComboBox();
    EXPECT_TRUE (box.isBound());
    EXPECT_EQ (box.getNumItems(), 6);
    ASSERT_TRUE (pumpUntil ([&] { return box.getText() == "64"; }));

    undo().beginNewTransaction();
    // With a synchronous notification the box writes to the tree inside this call, so the entry
    // can be read in the next step without pumping. Item 5 is the one that reads 128.
    box.setSelectedId (5, juce::sendNotificationSync);

    const auto entry = node ("fix")->getValueTree().getChildWithName ("Properties").getChildWithProperty ("ID", "BlockSize");
    EXPECT_EQ (entry["Value"].toString(), "128");

    // The tree is back at 64 as soon as undo returns, whereas the box catches up later, which is
    // why just the box is waited for.
    EXPECT_TRUE (undo().undo());
    EXPECT_EQ (entry["Value"].toString(), "64");
    ASSERT_TRUE (pumpUntil ([&] { return box.getText() == "64"; }));

    // A text that is no item is shown as it is.
    node ("fix")
        ->getValueTree()
        .getChildWithName ("Properties")
        .getChildWithProperty ("ID", "BlockSize")
        .setProperty ("Value", "77", nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return box.getText() == "77"; }));
    // A juce::ComboBox reports the id 0 when its text matches none of its items, so 77 is shown
    // without counting as a choice.
    EXPECT_EQ (box.getSelectedId(), 0);
}

/** A container's own parameters show the names of their values, and take them as text. */
TEST_F (EditorFixture, AKnobOfAContainersOwnParameterNamesItsValues)
{
    build (makeNode ("container.chain", "net",
                     { makeNode ("container.clone", "clone", { makeNode ("container.chain", "c1") }),
                       makeNode ("container.oversample", "os") }));

    ParameterSlider split (node ("clone"), 1);
    // The slider is made by index, so this makes sure that index 1 is still the parameter whose
    // names are tested below.
    ASSERT_EQ (node ("clone")->getParameterAt (1)->getId(), "SplitSignal");
    EXPECT_EQ (split.getTextFromValue (2.0), "Copy");
    EXPECT_EQ (split.getValueFromText ("Parallel"), 1.0);

    ParameterSlider factor (node ("os"), 0);
    EXPECT_EQ (factor.getTextFromValue (0.0), "None");
    // The value is an exponent of two: 3 gives 2 to the power of 3, shown as 8x, while 0 means no
    // oversampling and reads None.
    EXPECT_EQ (factor.getTextFromValue (3.0), "8x");

    // One without names shows its number.
    ParameterSlider numClones (node ("clone"), 0);
    // The text is turned back into a number for the comparison, so "3" and "3.0" would both pass.
    EXPECT_EQ (numClones.getTextFromValue (3.0).getDoubleValue(), 3.0);
}

TEST_F (Knobs, TheLabelShowsTheNameAtRestAndTheValueUnderTheMouse)
{
    // The gain has no macro here, so its knob is not driven by a connection while the mouse is
    // over it.
    build (makeNode ("container.chain", "net", { makeNode ("core.gain", "plain") }));
    showEditor();

    juce::Array<ParameterSlider*> knobs;
    collectShowingComponents (knobs, *getGraph());
    auto* knob = *std::find_if (knobs.begin(), knobs.end(), [] (ParameterSlider* k) { return k->getName() == "Gain"; });

    juce::Array<ParameterKnobLookAndFeel::SliderLabel*> labels;
    collectShowingComponents (labels, *knob);
    // Exactly one label may be showing. The same label has to switch between name and value, so
    // there must not be a second one for the value.
    ASSERT_EQ (labels.size(), 1);
    EXPECT_EQ (labels[0]->getText(), "Gain");

    WindowMouse mouse (*knob);
    mouse.move (knob->getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE (pumpUntil ([&] { return labels[0]->getText() == knob->getTextFromValue (knob->getValue()); }));

    // The coordinates are relative to the knob, so -200 lies well outside of it and counts as
    // leaving.
    mouse.move ({ -200.0f, -200.0f });
    ASSERT_TRUE (pumpUntil ([&] { return labels[0]->getText() == "Gain"; }));
}

TEST_F (Knobs, AKnobOfAnInputThatItsNodeTypeTakesUnscaledShowsTheUnscaledIcon)
{
    // A macro whose range differs from both of its targets'.
    auto macros = makeNode ("container.chain", "macros", { makeNode ("control.pma_unscaled", "pmu"), makeNode ("control.pma", "pm") });
    macros.setProperty ("ShowParameters", true, nullptr);
    macros.addChild (
        juce::ValueTree ("Parameters", {},
                         { juce::ValueTree ("Parameter", { { "ID", "Drive" }, { "MinValue", -100.0 }, { "MaxValue", 0.0 } },
                                            { juce::ValueTree ("Connections", {},
                                                               { juce::ValueTree ("Connection", { { "NodeId", "pmu" },
                                                                                                  { "ParameterId", "Value" } }) }) }) }),
        -1, nullptr);
    build (makeNode ("container.chain", "net", { macros }));
    showEditor();

    // Blank pixels in the corner that the icon takes; the knob's own square lies well inside a knob this wide.
    const auto blankCorner = [&] (const juce::String& nodeId, const juce::String& parameterId)
    {
        auto* n = node (nodeId);
        // ParameterSlider wants the position of a parameter, so the id is translated through the
        // order of the children in the node's parameter tree.
        const auto index = n->getParameterTree().indexOf (n->findParameterById (parameterId)->getTreeWithValue());
        ParameterSlider knob (n, index);
        knob.setSize (100, 60);
        EXPECT_EQ (knob.isUnscaled(), Parameter::isUnscaled (knob.getParameterTree()));
        // The area covers x from 90 to 99 and y from 0 to 9, which is 100 pixels. A count of 100
        // means that nothing was painted there, and a count below 90 that more than ten pixels
        // were.
        return countPixels (paintToImage (knob), { 90, 0, 10, 10 }, juce::Colours::transparentBlack, 0);
    };

    // Being unscaled belongs to the single input and not to the whole node: on the same node Value
    // and Add carry the icon while Multiply does not. The plain pma shows none on Value, although
    // the parameter has the same name.
    EXPECT_LT (blankCorner ("pmu", "Value"), 90);
    EXPECT_LT (blankCorner ("pmu", "Add"), 90);
    EXPECT_EQ (blankCorner ("pmu", "Multiply"), 100);
    EXPECT_EQ (blankCorner ("pm", "Value"), 100);
    EXPECT_FALSE (Parameter::isUnscaled (node ("pm")->findParameterById ("Value")->getTreeWithValue()));
    EXPECT_TRUE (Parameter::isUnscaled (node ("pmu")->findParameterById ("Add")->getTreeWithValue()));

    // An unscaled target never warns of its range; a scaled one does.
    ASSERT_NE (macroKnob(), nullptr);
    macroKnob()->checkAllParametersForWarning();
    EXPECT_FALSE (macroKnob()->getWarningButton().isVisible());

    // The new connection leads to a scaled input whose range differs from -100 to 0. Adding it to
    // the tree has to bring up the warning without a call to check.
    macroKnob()
        ->getSlider()
        .getParameterTree()
        .getChildWithName ("Connections")
        .appendChild (juce::ValueTree ("Connection", { { "NodeId", "pm" }, { "ParameterId", "Value" } }), nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return macroKnob()->getWarningButton().isVisible(); }));
}

TEST_F (EditorFixture, AMacroKnobWarnsWhileAnyTargetsRangeDiffersEvenIfALaterOneMatches)
{
    auto macros = makeNode ("container.chain", "macros", { makeNode ("core.gain", "g1"), makeNode ("core.gain", "g2") });
    macros.setProperty ("ShowParameters", true, nullptr);
    juce::ValueTree connections ("Connections");

    // The order matters: g1 comes first and g2 last, so a check that let the last target decide
    // would miss a mismatch of g1.
    for (const auto* id : { "g1", "g2" })
        connections.appendChild (juce::ValueTree ("Connection", { { "NodeId", id }, { "ParameterId", "Gain" } }), nullptr);

    // Drive is given no range of its own here, so the macro has whatever ParameterRange reads from
    // a tree without limits.
    macros.appendChild (
        juce::ValueTree ("Parameters", {}, { juce::ValueTree ("Parameter", { { "ID", "Drive" }, { "Value", 0.5 } }, { connections }) }),
        nullptr);
    build (makeNode ("container.chain", "net", { macros }));
    showEditor();

    auto& container = dynamic_cast<ContainerComponent&> (*componentOf ("macros"));
    auto* knob = dynamic_cast<MacroParameterSlider*> (container.getParameterComponent().getKnobs().getFirst());
    ASSERT_NE (knob, nullptr);

    const auto gainTree = [&] (const char* id) { return node (id)->findParameterById ("Gain")->getTreeWithValue(); };
    auto macroTree = knob->getSlider().getParameterTree();

    // The second target takes the macro's range; the first keeps its own.
    auto second = gainTree ("g2");
    vexa::ParameterRange::fromValueTree (macroTree).storeToValueTree (second, nullptr);

    // g1 differs and g2 matches at this point. The result has to combine both targets and not be
    // overwritten by the second.
    knob->checkAllParametersForWarning();
    EXPECT_TRUE (knob->getWarningButton().isVisible());

    // A change of the matching one's range keeps the warning of the other.
    gainTree ("g2").setProperty ("SkewFactor", 1.0, nullptr);
    // Just the matching target is passed in. Its own result is "no warning", but hiding the button
    // on that ground would lose the mismatch of g1.
    knob->checkParameterForWarning (gainTree ("g2"));
    EXPECT_TRUE (knob->getWarningButton().isVisible());

    auto first = gainTree ("g1");
    // With g1 aligned as well no mismatch is left, and the warning goes away without another call
    // to check.
    vexa::ParameterRange::fromValueTree (macroTree).storeToValueTree (first, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return ! knob->getWarningButton().isVisible(); }));
}

TEST_F (EditorFixture, TheKnobsLabelTakesItsNameLaterEditsTheValueTextAndIsLeftAloneOnceGone)
{
    build (makeNode ("container.chain", "net", { makeNode ("core.gain", "g") }));
    juce::Component parent;
    parent.setSize (100, 66);
    auto knob = std::make_unique<ParameterSlider> (node ("g"), 0);
    parent.addAndMakeVisible (*knob);
    knob->setBounds (0, 0, 100, 66);
    showInWindow (parent);

    ParameterKnobLookAndFeel::SliderLabel* label = nullptr;

    // The text box is a direct child of the slider, so it can be found among the children whether
    // or not it is showing.
    for (auto* c : knob->getChildren())
        if (auto* l = dynamic_cast<ParameterKnobLookAndFeel::SliderLabel*> (c))
            label = l;

    ASSERT_NE (label, nullptr);
    // The label gets its name through a posted call, so it can't be relied on before the queue has
    // run.
    pumpPending();
    EXPECT_EQ (label->getText(), "Gain");

    label->showEditor();
    auto* editor = label->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    // While the editor is open, updateTextFlag is off, so the switching between name and value
    // must not touch the text being edited. It comes back on when the editor is hidden.
    EXPECT_FALSE (label->updateTextFlag);
    EXPECT_EQ (editor->getText(), knob->getTextFromValue (knob->getValue()));
    // The whole value text is selected, so the first typed character replaces it.
    EXPECT_EQ (editor->getHighlightedRegion().getLength(), editor->getText().length());
    EXPECT_EQ (editor->getBounds(), label->getLocalBounds());

    // Passing true discards what is in the editor, so closing it doesn't set a new value.
    label->hideEditor (true);
    EXPECT_TRUE (label->updateTextFlag);

    // A label that goes before its posted name arrives is left alone.
    ParameterKnobLookAndFeel laf;
    juce::Slider other;
    other.setName ("Other");
    // The label is deleted while its posted call is still waiting. There is nothing to compare
    // afterwards: the test passes if the pumping gets through without touching the deleted label.
    delete laf.createSliderTextBox (other);
    pumpPending();

    // The posted call shows the name the slider has by then.
    juce::Slider late;
    std::unique_ptr<juce::Label> lateLabel (laf.createSliderTextBox (late));
    // The slider is renamed between the posting and the running of the call, so a name captured
    // when the label was made would fail here.
    late.setName ("Named later");
    pumpPending();
    EXPECT_EQ (lateLabel->getText(), "Named later");
}
} // namespace vexa::test

namespace vexa::test
{
using ParameterRows = EditorFixture;

// Adding a parameter marks the row at once, but the knobs are rebuilt later, so isRebuildPending()
// is read directly after the edit and the knobs only after pumping.
TEST_F (ParameterRows, ARowRebuildsForNewParametersAndConnectionsButNotForAConnectionListOrFixedParameters)
{
    auto macros = makeNode ("container.chain", "macros", { makeNode ("core.gain", "gain1") });
    macros.setProperty ("ShowParameters", true, nullptr);
    macros.addChild (juce::ValueTree ("Parameters", {}, { juce::ValueTree ("Parameter", { { "ID", "A" }, { "MinValue", 0.0 }, { "MaxValue", 1.0 }, { "Value", 0.5 } }) }),
                     -1, nullptr);
    auto clones = makeNode ("container.clone", "clones", { makeNode ("core.gain", "g") });
    clones.setProperty ("ShowParameters", true, nullptr);
    build (makeNode ("container.chain", "net", { macros, clones }));
    openEditor();

    // Asks for the row by id on each use, so no reference to a replaced component is kept across a
    // rebuild.
    const auto rowOf = [&] (const char* id) -> ContainerComponent::ParameterComponent&
    { return dynamic_cast<ContainerComponent&> (*componentOf (id)).getParameterComponent(); };

    const auto makeParameter = [] (const char* id)
    { return juce::ValueTree ("Parameter", { { "ID", id }, { "MinValue", 0.0 }, { "MaxValue", 1.0 }, { "Value", 0.5 } }); };

    auto parameters = node ("macros")->getParameterTree();
    auto extra = makeParameter ("B");
    parameters.appendChild (extra, nullptr);
    EXPECT_TRUE (rowOf ("macros").isRebuildPending());
    ASSERT_TRUE (pumpUntil ([&] { return rowOf ("macros").getKnobs().size() == 2 && ! rowOf ("macros").isRebuildPending(); }));

    // A list of connections alone asks for no knobs; a connection in it does.
    juce::ValueTree connections ("Connections");
    // The empty list is attached first and filled afterwards, so the two steps can be told apart:
    // attaching has no effect on the row, and the connection put into it asks for a rebuild.
    extra.appendChild (connections, nullptr);
    EXPECT_FALSE (rowOf ("macros").isRebuildPending());

    connections.appendChild (juce::ValueTree ("Connection", { { "NodeId", "gain1" }, { "ParameterId", "Gain" } }), nullptr);
    EXPECT_TRUE (rowOf ("macros").isRebuildPending());

    // A row 250 wide: the toolbar, two whole knobs, what is left for the third, nothing for the fourth.
    parameters.appendChild (makeParameter ("C"), nullptr);
    parameters.appendChild (makeParameter ("D"), nullptr);
    // A, B, C and D make four knobs. The row is fetched and resized after this wait, so that a
    // pending rebuild doesn't undo the layout being measured.
    ASSERT_TRUE (pumpUntil ([&] { return rowOf ("macros").getKnobs().size() == 4; }));
    auto& row = rowOf ("macros");
    row.setSize (250, 86);
    const auto& knobs = row.getKnobs();
    // The first knob starts where the toolbar ends, so its x is the toolbar's width. If that were
    // 30, the third knob would get 250 - 30 - 200 = 20 and the fourth 0, as widths are cut off at
    // the edge of the row and not squeezed evenly.
    const auto tab = knobs[0]->getX();
    EXPECT_EQ (knobs[0]->getY(), 15);
    EXPECT_EQ (knobs[0]->getWidth(), 100);
    EXPECT_EQ (knobs[1]->getWidth(), 100);
    EXPECT_EQ (knobs[2]->getWidth(), 250 - tab - 200);
    EXPECT_EQ (knobs[3]->getWidth(), 0);

    // The clone container's parameters are its own: a tree added to them asks for no knobs.
    node ("clones")->getParameterTree().appendChild (makeParameter ("Extra"), nullptr);
    EXPECT_FALSE (rowOf ("clones").isRebuildPending());
}
} // namespace vexa::test

namespace vexa::test
{
namespace
{
// Makes a parameter from 0 to 1 at 0.5 with one connection for each pair, in the given order and
// with repeated nodes kept. An empty list of targets still yields a Connections child.
juce::ValueTree makeMacro (const juce::String& id, std::initializer_list<std::pair<const char*, const char*>> targets)
{
    juce::ValueTree connections ("Connections");

    for (const auto& [nodeId, parameterId] : targets)
        connections.appendChild (juce::ValueTree ("Connection", { { "NodeId", nodeId }, { "ParameterId", parameterId } }), nullptr);

    return juce::ValueTree ("Parameter", { { "ID", id }, { "MinValue", 0.0 }, { "MaxValue", 1.0 }, { "Value", 0.5 } }, { connections });
}
} // namespace

TEST_F (Knobs, F11OnAMacroKnobSelectsEachNodeItDrivesOnceAndWithShiftIsNotTaken)
{
    auto macros = makeNode ("container.chain", "macros",
                            { makeNode ("core.gain", "gain1"), makeNode ("core.gain", "gain2"), makeNode ("core.gain", "gain3") });
    macros.setProperty ("ShowParameters", true, nullptr);
    macros.addChild (
        juce::ValueTree ("Parameters", {}, { makeMacro ("Drive", { { "gain1", "Gain" }, { "gain1", "Smoothing" }, { "gain2", "Gain" } }) }),
        -1, nullptr);
    build (makeNode ("container.chain", "net", { macros }));
    showEditor();

    auto* knob = macroKnob();
    ASSERT_NE (knob, nullptr);
    auto& selection = network->getSelection();
    // Starting from a node that the macro doesn't drive shows both outcomes: the refused key
    // leaves gain3 selected, and the accepted one replaces it.
    selection.selectOnly (node ("gain3"));

    EXPECT_FALSE (knob->keyPressed (juce::KeyPress (juce::KeyPress::F11Key, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (selection.getItemArray(), (juce::Array<NodeBase::WeakPtr> { node ("gain3") }));

    // gain1 is driven twice and still ends up selected.
    EXPECT_TRUE (knob->keyPressed (juce::KeyPress (juce::KeyPress::F11Key)));
    // Three connections lead to two nodes, so the selection has to hold 2 items. It also proves
    // that gain3 is gone, because both of those are checked below.
    EXPECT_EQ (selection.getNumSelected(), 2);
    EXPECT_TRUE (selection.isSelected (node ("gain1")));
    EXPECT_TRUE (selection.isSelected (node ("gain2")));
}

TEST_F (Knobs, TheKnobShowsItsValueThroughTheSkewBipolarForASymmetricRangeAndHighlightedWhileAutomated)
{
    // The proportion is (value - min) / (max - min), raised to the power of the skew. So 0.5 in -1
    // to 2 gives 1.5 / 3 = 0.5, and 0.25 in 0 to 1 with a skew of 0.5 gives 0.5 as well. Just -1
    // to 1 is bipolar: a value in the middle is not enough, the limits have to mirror each other
    // around zero.
    const struct
    {
        double min, max, skew, value;
        bool automated;
        double proportion;
        bool bipolar;
    } cases[] = {
        { -1.0, 1.0, 1.0, 0.0, false, 0.5, true },      { -1.0, 2.0, 1.0, 0.5, false, 0.5, false },
        { 0.0, 1.0, 0.5, 0.25, false, 0.5, false },     { 0.0, 1.0, 1.0, 0.25, true, 0.25, false },
        { -100.0, 0.0, 1.0, -50.0, false, 0.5, false },
    };

    for (const auto& c : cases)
    {
        // There are no targets, and Automated is set by hand below, so the highlight depends on
        // that property and not on a connection.
        auto parameter = makeMacro ("P", {});
        parameter.setProperty ("MinValue", c.min, nullptr);
        parameter.setProperty ("MaxValue", c.max, nullptr);
        parameter.setProperty ("SkewFactor", c.skew, nullptr);
        parameter.setProperty ("Value", c.value, nullptr);
        parameter.setProperty ("Automated", c.automated, nullptr);

        auto container = makeNode ("container.chain", "net");
        container.addChild (juce::ValueTree ("Parameters", {}, { parameter }), -1, nullptr);
        build (container);

        // The knob lives for one pass of the loop and is gone before the next build makes another
        // network.
        ParameterSlider knob (node ("net"), 0);
        const auto state = ParameterKnobLookAndFeel::getKnobState (knob);
        ASSERT_TRUE (state.has_value());
        EXPECT_NEAR (state->value, c.proportion, 1.0e-6) << c.min << ".." << c.max << " skew " << c.skew;
        EXPECT_EQ (state->bipolar, c.bipolar) << c.min << ".." << c.max;
        // No mouse is involved here: the hover look is reused to mark an automated parameter.
        EXPECT_EQ (state->hover, c.automated) << c.min << ".." << c.max;
        EXPECT_FALSE (state->down);
    }

    juce::Slider plain;
    // A slider that is not bound to a parameter has no such state, so callers have to handle an
    // empty result.
    EXPECT_FALSE (ParameterKnobLookAndFeel::getKnobState (plain).has_value());
}
} // namespace vexa::test
