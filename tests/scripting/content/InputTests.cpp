/*
 * Runs scripts in the content fixture and drives them from outside with keys, suspension, delays,
 * text input and the editor's selection. A test compiles a script, acts on content(), a component
 * or the edit broadcaster, and compares what came of it. Where a script has to report, it pushes
 * words to calls, and takeCalls() hands back what was pushed since it was last asked, joined by
 * spaces. Delayed calls and text input answers are read after the message loop has been pumped.
 * The editing tests work on the components and the property tree directly, and undo through the
 * broadcaster's own undo manager.
 */
#include "ContentFixture.h"
#include "scripting/content/ScriptComponentEditBroadcaster.h"
#include "scripting/content/components/ScriptPanel.h"
#include "support/MessageLoop.h"

namespace vexa::test
{
namespace
{
using ContentInputTest = ContentFixture;

TEST_F (ContentInputTest, KeysReachTheFunctionsThatAskForThem)
{
    // The panel's function decides by its result whether the key counts as handled, so the script
    // compares the character and returns that. The content's function is bound to one key and
    // returns nothing.
    compile (R"(Content.addPanel('Panel', 0, 0).setKeyPressCallback(function(key) { return key.character == 'a'; });
                Content.setKeyPressCallback('F5', function(key) { calls.push(key.description); });)");

    EXPECT_TRUE (get ("Panel").handleKeyPress ({ 'a', {}, 'a' }));
    EXPECT_FALSE (get ("Panel").handleKeyPress ({ 'b', {}, 'b' }));
    // The content reports a registered key as handled although its function gives no result, while
    // F6 has no entry and is passed on.
    EXPECT_TRUE (content().handleKeyPress (juce::KeyPress (juce::KeyPress::F5Key)));
    EXPECT_FALSE (content().handleKeyPress (juce::KeyPress (juce::KeyPress::F6Key)));
    EXPECT_EQ (takeCalls(), "F5");

    // The panel can still be found after an empty script. What goes is the key function of the
    // earlier script, along with the content's entry for F5.
    compile ("");
    EXPECT_FALSE (get ("Panel").wantsKeyPresses());
    EXPECT_FALSE (content().handleKeyPress (juce::KeyPress (juce::KeyPress::F5Key)));
}

TEST_F (ContentInputTest, AKeyRegisteredAgainTakesTheFirstEqualEntryInItsPlace)
{
    // Codes below 256 are one key to registration whatever their case, while dispatch asks for the exact code.
    compile (R"(Content.setKeyPressCallback({ keyCode: 65 }, function(key) { calls.push('first'); });
                Content.setKeyPressCallback({ keyCode: 66 }, function(key) { calls.push('b'); });
                Content.setKeyPressCallback({ keyCode: 97 }, function(key) { calls.push('second'); });)");

    // The entry for 65 was made first, and 97 is the same letter in the other case, so the third
    // call puts its function into that entry and the code stays 65. Dispatching 65 therefore runs
    // 'second', and 97 matches no entry.
    EXPECT_TRUE (content().handleKeyPress (juce::KeyPress (65)));
    EXPECT_FALSE (content().handleKeyPress (juce::KeyPress (97)));
    EXPECT_TRUE (content().handleKeyPress (juce::KeyPress (66)));
    EXPECT_EQ (takeCalls(), "second b");

    // Passing undefined removes the entry equal to the key. Here 97 takes out the one stored under
    // 65 and leaves 66 alone.
    run ("Content.setKeyPressCallback({ keyCode: 97 }, undefined);");
    EXPECT_FALSE (content().handleKeyPress (juce::KeyPress (65)));
    EXPECT_TRUE (content().handleKeyPress (juce::KeyPress (66)));
    EXPECT_EQ (takeCalls(), "b");
}

TEST_F (ContentInputTest, ASuspensionReachesTheScriptAndHoldsThePanelTimers)
{
    // The last call passes a number instead of a function. Since 'off' and 'on' are still expected
    // below, it must leave the function set before it in place.
    compile (R"(const var ticking = Content.addPanel('Ticking', 0, 0);
                ticking.setTimerCallback(function() {});
                ticking.startTimer(50);
                Content.addPanel('Idle', 0, 0);
                Content.setSuspendTimerCallback(function(suspended) { calls.push(suspended ? 'off' : 'on'); });
                Content.setSuspendTimerCallback(5);)");

    auto& ticking = get<ScriptPanel> ("Ticking");
    auto& idle = get<ScriptPanel> ("Idle");
    ASSERT_TRUE (ticking.isTimerRunning());

    content().suspendStateChanged (true);
    EXPECT_FALSE (ticking.isTimerRunning());
    // Nothing pumps the message loop in between, so the script's function has run by the time
    // suspendStateChanged returns.
    EXPECT_EQ (takeCalls(), "off");

    content().suspendStateChanged (false);
    EXPECT_TRUE (ticking.isTimerRunning());
    // Resuming brings back a timer that the suspension stopped. Idle had none running, so it must
    // not gain one.
    EXPECT_FALSE (idle.isTimerRunning());
    EXPECT_EQ (takeCalls(), "on");
}

TEST_F (ContentInputTest, ADelayedCallComesLaterWithTheObjectItWasGiven)
{
    compile ("const var knob = Content.addKnob('Knob', 0, 0);");
    // Even a delay of 0 waits for the message loop: 'now' is pushed first although it stands after
    // the delayed call. The third argument becomes this inside the function.
    run ("Content.callAfterDelay(0, function() { calls.push(this.getId()); }, knob); calls.push('now');");
    EXPECT_EQ (takeCalls(), "now");

    std::string later;
    // takeCalls() empties the list each time the condition is polled, so its result is added to
    // later. Otherwise the word that ends the wait would be lost to the check.
    ASSERT_TRUE (pumpUntil ([&] { return ! (later += takeCalls()).empty(); }));
    EXPECT_EQ (later, "Knob");
}

TEST_F (ContentInputTest, TheCommandFlagOfAKeyIsTheCommandKeyOnMacOSAndTheControlKeyElsewhere)
{
    compile ("var cmd; Content.addPanel('Panel', 0, 0).setKeyPressCallback(function(key) { cmd = key.cmd; return true; });");

#if JUCE_MAC
    constexpr auto controlIsCommand = false;
#else
    constexpr auto controlIsCommand = true;
#endif

    // JUCE gives the command modifier a bit of its own on macOS and the same bit as control
    // elsewhere, so off macOS the first two rows test equal flags. The last row shows that other
    // modifiers do not set the flag.
    const std::pair<int, bool> cases[] {
        { juce::ModifierKeys::commandModifier, true },
        { juce::ModifierKeys::ctrlModifier, controlIsCommand },
        { juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier, false },
    };

    for (const auto& [modifiers, expected] : cases)
    {
        // The function returns true after storing the flag, so this also proves that cmd was
        // written in this pass and is not left over from the row before.
        ASSERT_TRUE (get ("Panel").handleKeyPress ({ 'a', juce::ModifierKeys (modifiers), 'a' }));
        EXPECT_EQ ((bool) evaluate ("cmd"), expected) << modifiers;
    }
}

TEST_F (ContentInputTest, ATextInputAnswersOnce)
{
    compile ("");

    // One pass answers with return and the other with escape. Both then press return once more,
    // which must not answer again.
    for (const auto confirms : { true, false })
    {
        run ("Content.showModalTextInput({ text: 'old' }, function(ok, text) { calls.push(ok ? text : 'cancelled'); });");
        // The script's call only publishes a request. The test plays the part of the interface: it
        // fetches the last request and shows it in a component of its own.
        const auto request = std::get<0> (content().getTextInputBroadcaster().getLastValues());
        ASSERT_NE (request, nullptr);

        juce::Component window;
        window.setSize (300, 200);
        const auto editor = request->show (window);
        EXPECT_EQ (editor->getText(), "old");

        editor->setText ("new");
        editor->keyPressed (juce::KeyPress (confirms ? juce::KeyPress::returnKey : juce::KeyPress::escapeKey));
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // Pending messages are run before the calls are read, so a second answer would show up
        // here as a second word.
        pumpPending();
        EXPECT_EQ (takeCalls(), confirms ? "new" : "cancelled");
        // An answered request is spent, and showing it again yields no editor.
        EXPECT_EQ (request->show (window), nullptr);
    }
}

TEST_F (ContentInputTest, ATextInputEditorTakesItsPlaceColoursAndFontFromTheProperties)
{
    compile ("");

    // Rows that leave out the justification expect centred text.
    struct Case
    {
        const char* properties;
        juce::Rectangle<int> bounds;
        juce::uint32 background, text;
        float fontHeight;
        int justification = juce::Justification::centred;
    };

    // Colours are read as numbers: "0x" and six digits is a colour without alpha.
    for (const auto& [properties, bounds, background, text, fontHeight, justification] : {
             // A height of 0 makes the area empty, so x, y and width are dropped along with it. A
             // font size counts only beside a font name: 30 alone stays at 14, while 30 with the
             // unknown 'Nowhere' gives 30. An unknown alignment falls back to centred.
             Case { "{}", { 0, 0, 300, 20 }, 0x88000000, 0xaaffffff, 14.0f },
             Case { "{ x: 4, y: 6, width: 50, height: 0, fontSize: 30 }", { 0, 0, 300, 20 }, 0x88000000, 0xaaffffff, 14.0f },
             Case { "{ x: 4, y: 6, width: 50, height: 25, bgColour: 0xff102030, textColour: '0x00ff00', alignment: 'right' }",
                    { 4, 6, 50, 25 },
                    0xff102030,
                    0x0000ff00,
                    14.0f,
                    juce::Justification::right },
             Case { "{ textColour: '0xff00ff00', fontName: 'Nowhere', fontSize: 30, alignment: 'sideways' }",
                    { 0, 0, 300, 20 },
                    0x88000000,
                    0xff00ff00,
                    30.0f },
         })
    {
        run (juce::String ("Content.showModalTextInput(") + properties + ", function(ok, text) {});");
        const auto request = std::get<0> (content().getTextInputBroadcaster().getLastValues());
        ASSERT_NE (request, nullptr);

        juce::Component window;
        window.setSize (300, 200);
        const auto editor = request->show (window);
        ASSERT_NE (editor, nullptr) << properties;

        EXPECT_EQ (editor->getBounds(), bounds) << properties;
        EXPECT_EQ (editor->getParentComponent(), &window) << properties;
        EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId).getARGB(), background) << properties;
        EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId).getARGB(), text) << properties;
        EXPECT_EQ (editor->findColour (juce::CaretComponent::caretColourId).getARGB(), text) << properties;
        // The highlight is the text colour with its alpha replaced by 0x80, so 0xaaffffff gives
        // 0x80ffffff, and the transparent 0x0000ff00 gives 0x8000ff00.
        EXPECT_EQ (editor->findColour (juce::TextEditor::highlightColourId).getARGB(), (text & 0x00ffffff) | 0x80000000) << properties;
        EXPECT_EQ (editor->findColour (juce::TextEditor::highlightedTextColourId).getARGB(), 0xff000000) << properties;
        EXPECT_EQ (editor->findColour (juce::TextEditor::focusedOutlineColourId).getARGB(), 0u) << properties;
        EXPECT_FLOAT_EQ (editor->getFont().getHeight(), fontHeight) << properties;
        EXPECT_EQ (editor->getBorder(), juce::BorderSize<int>()) << properties;
        EXPECT_EQ (editor->getJustificationType().getFlags(), justification) << properties;
    }
}

TEST_F (ContentInputTest, AnEditOfTheSelectionIsUndoneAsOne)
{
    compile ("Content.addKnob('A', 0, 0).set('text', 'first'); Content.addKnob('B', 0, 0).set('text', 'second');");
    auto& editing = controller.getService<ScriptComponentEditBroadcaster>();
    const auto texts = [this] { return (get ("A").get ("text").toString() + " " + get ("B").get ("text").toString()).toStdString(); };

    editing.setSelectionList (content().getComponents());
    // Both components change in one call, which has to form one undo step, as a single undo() must
    // bring back both texts.
    editing.setPropertyOfSelection ("text", "same");
    EXPECT_EQ (texts(), "same same");

    editing.getUndoManager().undo();
    EXPECT_EQ (texts(), "first second");

    // A selection does not outlive a rebuild of the components it was made from.
    content().rebuildComponents();
    EXPECT_TRUE (editing.getSelection().empty());
}
/** Counts what the editing state tells it of one module. */
struct EditListener final : ScriptComponentEditListener
{
    using ScriptComponentEditListener::ScriptComponentEditListener;

    void scriptComponentSelectionChanged() override { ++selectionChanges; }

    // Keeps component and property as one word, such as Other.text, so that the order and number
    // of notices can be compared in a single string.
    void scriptComponentPropertyChanged (ScriptComponent* component, const juce::Identifier& property, const juce::var&) override
    {
        properties.add (component->getName() + "." + property);
    }

    int selectionChanges = 0;
    juce::StringArray properties;
};

TEST_F (ContentInputTest, ASelectedPanelStandsForItsChildrenAndOnlyItsModulesListenersHear)
{
    compile (R"(Content.addPanel('Panel', 0, 0); Content.addKnob('Child', 0, 0).set('parentComponent', 'Panel');
                Content.addKnob('Other', 0, 0);)");
    auto& editing = controller.getService<ScriptComponentEditBroadcaster>();
    // Both listeners join the same broadcaster and differ only in the module they are made for, so
    // whatever the second one does not hear was held back because of its module.
    EditListener own (module), elsewhere (gain);
    editing.addListener (&own);
    editing.addListener (&elsewhere);

    const auto selected = [&]
    {
        juce::StringArray names;

        for (const auto& component : editing.getSelection())
            names.add (component->getName().toString());

        return names.joinIntoString (" ").toStdString();
    };

    editing.setSelection (&get ("Panel"));
    // Child already counts through its selected parent, so adding it changes nothing.
    editing.addToSelection (&get ("Child"));
    EXPECT_EQ (selected(), "Panel");

    editing.setSelection (&get ("Child"));
    editing.addToSelection (&get ("Other"));
    // The other way round, adding the parent takes Child out and appends Panel, which turns "Child
    // Other" into "Other Panel".
    editing.addToSelection (&get ("Panel"));
    EXPECT_EQ (selected(), "Other Panel") << "the panel replaces its child";

    // The selection steps above have already been counted, so the counter restarts and holds just
    // the clearing below.
    own.selectionChanges = 0;
    // With two components selected this gives two times two notices, in the order of the
    // selection. Child is not among them although its panel is edited.
    editing.setPropertyOfSelection ("text", "edited");
    editing.clearSelection();
    // Each component's change goes to the listener for every selected one.
    EXPECT_EQ (own.properties.joinIntoString (" "), "Other.text Panel.text Other.text Panel.text");
    EXPECT_EQ (own.selectionChanges, 1);
    EXPECT_EQ (elsewhere.selectionChanges, 0);
    EXPECT_TRUE (elsewhere.properties.isEmpty());

    // The broadcaster was given the addresses of two locals, so both are taken out before they go
    // out of scope.
    editing.removeListener (&own);
    editing.removeListener (&elsewhere);
}

TEST_F (ContentInputTest, ALearnTakesOverTheParametersRangeAndConnection)
{
    compile (R"(var knob = Content.addKnob('Knob', 0, 0); knob.set('max', 100); knob.set('middlePosition', 40);
                Content.addComboBox('Choice', 0, 0);)");
    auto& editing = controller.getService<ScriptComponentEditBroadcaster>();

    // The last field is compared with the mode for a knob and with the items, one to a line, for a
    // combo box. The middle position is checked for knobs only.
    struct Case
    {
        const char* target;
        double skew;
        const char* mode;
        double middlePosition;
        const char* modeOrItems;
    };

    // A skew of 1 leaves the middle where it was; a mode that is not given, the mode.
    for (const auto& [target, skew, mode, middlePosition, modeOrItems] :
         { Case { "Knob", 1.0, "Frequency", 40.0, "Frequency" }, Case { "Knob", 0.5, "", 25.0, "Frequency" },
           Case { "Choice", 0.5, "Frequency", 0.0, "One\nTwo" } })
    {
        // The rows share one knob and their order matters: the second gives no mode and expects
        // the one that the first has set.
        SCOPED_TRACE (std::string (target) + " with skew " + std::to_string (skew));
        editing.startLearn (&get (target));
        ScriptComponentEditBroadcaster::LearnData data;
        data.processorId = "Gain";
        data.parameterId = "Gain";
        data.text = "Level";
        data.min = 10.0;
        data.max = 110.0;
        data.skew = skew;
        data.mode = mode;
        data.items = { "One", "Two" };
        // The data goes to the component that startLearn named, and applying it also ends the
        // learning, so no target is left afterwards.
        editing.applyLearnData (data);

        const auto& component = get (target);
        const auto isKnob = std::string (target) == "Knob";
        EXPECT_EQ (editing.getLearnTarget(), nullptr);
        EXPECT_EQ (component.get ("text").toString() + " " + component.get ("processorId").toString() + "."
                       + component.get ("parameterId").toString(),
                   "Level Gain.Gain");
        EXPECT_EQ ((double) component.get ("min"), 10.0);
        EXPECT_EQ ((double) component.get ("max"), 110.0);
        EXPECT_EQ (component.get (isKnob ? "mode" : "items").toString(), modeOrItems);

        if (isKnob)
        {
            // With a skew the row holds the distance from the minimum. Half way along, a skew of
            // 0.5 gives 0.5 to the power of 1 / 0.5, or 0.25, of the range from 10 to 110. That is
            // 25, so the middle is 35.
            EXPECT_DOUBLE_EQ ((double) component.get ("middlePosition"), skew == 1.0 ? middlePosition : 10.0 + middlePosition);
        }
    }
}

TEST_F (ContentInputTest, DescriptionsReplaceTheNodesOfTheSelectionInPlaceAndAreUndoneTogether)
{
    compile ("Content.addKnob('A', 0, 0); Content.addKnob('B', 0, 0); Content.addKnob('C', 0, 0);");
    auto& editing = controller.getService<ScriptComponentEditBroadcaster>();
    // Lists the nodes in tree order as id@x, so a node that moved in the tree would show as well
    // as one that changed.
    const auto layout = [this]
    {
        juce::StringArray nodes;

        for (const auto& node : content().getContentProperties())
            nodes.add (node["id"].toString() + "@" + node["x"].toString());

        return nodes.joinIntoString (" ").toStdString();
    };

    // The selection and the descriptions both name C before A, yet the tree has to keep the order
    // A, B, C. B is not selected and must stay untouched.
    editing.setSelectionList ({ &get ("C"), &get ("A") });
    // Starts a step of its own, so that the one undo() below takes back both replacements and
    // nothing that came before them.
    editing.getUndoManager().beginNewTransaction();
    editing.applyComponentDescriptions (juce::JSON::parse (R"([ { "type": "ScriptSlider", "id": "C", "x": 30 },
                                                                 { "type": "ScriptSlider", "id": "A", "x": 10 } ])"));
    EXPECT_EQ (layout(), "A@10 B@0 C@30");

    editing.getUndoManager().undo();
    EXPECT_EQ (layout(), "A@0 B@0 C@0");

    // A string is not a list of descriptions, so the nodes stay as they are even with a selection
    // in place.
    editing.applyComponentDescriptions ("no list");
    EXPECT_EQ (layout(), "A@0 B@0 C@0");
}
} // namespace
} // namespace vexa::test
