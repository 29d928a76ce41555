/*
 * Tests the script's Content object and its components: adding them, storing and rebuilding
 * layouts, properties, presets, screenshots and use from several threads. Layouts go in as value
 * trees through restoreInterfaceData() or setContentProperties(), while control values travel in a
 * separate tree through exportAsValueTree() and restoreControlValuesFromPreset(). Results are read
 * from the script with number() and text(), or from C++ with get() and content(). Where a test
 * stands in for the script thread it uses a std::thread, and then pumps the message loop, where
 * notices and the deletion of components are completed.
 */
#include "ContentFixture.h"
#include "core/controller/SampleManager.h"
#include "core/controller/settings/AudioProcessorDriver.h"
#include "scripting/content/components/ComplexDataScriptComponent.h"
#include "scripting/content/components/ScriptPanel.h"
#include "support/TemporaryFolder.h"
#include "support/Threads.h"

#include <thread>

namespace vexa::test
{
namespace
{
using ContentTest = ContentFixture;

// A trip through XML text leaves the properties as strings, as they would be when read from a
// file. Types that a tree in memory would keep must therefore be recovered by the reader.
juce::ValueTree throughXml (const juce::ValueTree& tree) { return juce::ValueTree::fromXml (tree.toXmlString()); }

TEST_F (ContentTest, AScriptAddsEveryType)
{
    // The order matters: the component with index i must be of the i-th type, both after the add
    // calls and after the layout is restored.
    const std::pair<const char*, const char*> types[] = {
        { "addButton", "ScriptButton" },
        { "addKnob", "ScriptSlider" },
        { "addLabel", "ScriptLabel" },
        { "addComboBox", "ScriptComboBox" },
        { "addTable", "ScriptTable" },
        { "addImage", "ScriptImage" },
        { "addViewport", "ScriptedViewport" },
        { "addPanel", "ScriptPanel" },
        { "addAudioWaveform", "ScriptAudioWaveform" },
        { "addSliderPack", "ScriptSliderPack" },
        { "addFloatingTile", "ScriptFloatingTile" },
        { "addWebView", "ScriptWebView" },
    };

    juce::String code;

    for (const auto& [method, type] : types)
        code << "Content." << method << "('" << type << "1', 10, 20);\n";

    compile (code);

    // A second time from the stored layout alone.
    for (const auto* stage : { "added", "stored" })
    {
        // Twelve is the number of pairs in the table above.
        ASSERT_EQ (content().getNumComponents(), 12) << stage;

        for (int i = 0; i < 12; ++i)
        {
            const auto component = content().getComponentAt (i);
            EXPECT_EQ (component->getObjectName().toString(), types[i].second) << stage;
            EXPECT_EQ (component->getPosition().getPosition(), juce::Point (10, 20)) << types[i].second;
            EXPECT_EQ (module->getScriptParameterId (i).toString(), juce::String (types[i].second) + "1");

            // Where the debugger jumps to: the add call's opening parenthesis, in the text of onInit.
            DebugableObjectBase::Location found;
            updateLocationFromValue (found, juce::var (component.get()));
            // For the first entry that is 31 characters of preamble, 8 for "Content." and 9 for
            // "addButton", so the parenthesis is at position 48.
            const auto call = (int) strlen (preamble) + code.indexOf (types[i].first) + (int) strlen (types[i].first);
            // A component that is built from the layout has no add call, so its position is 0.
            EXPECT_EQ (found.position, juce::String (stage) == "added" ? call : 0) << types[i].second << " " << stage;
            EXPECT_EQ (found.fileName, "");
        }

        // Prepares the next round. The components are dropped and built again from the XML,
        // without the script being run.
        module->restoreInterfaceData (throughXml (content().getContentProperties()));
    }
}

TEST_F (ContentTest, ValuesSurviveARecompileARebuildAndAPreset)
{
    // Saving is switched on by hand for the label and the panel and off for the last knob, so
    // three of the four controls belong in a preset.
    const auto* code = R"(var knob = Content.addKnob('Knob', 0, 0);
                          var label = Content.addLabel('Label', 0, 0);
                          label.set('saveInPreset', true);
                          var panel = Content.addPanel('Panel', 0, 0);
                          panel.set('saveInPreset', true);
                          var unsaved = Content.addKnob('Unsaved', 0, 0);
                          unsaved.set('saveInPreset', false);)";

    const auto expectValues = [&] (const char* stage)
    {
        EXPECT_EQ ((double) get ("Knob").getValue(), 0.25) << stage;
        EXPECT_EQ (get ("Label").getValue().toString(), "007") << stage;
        EXPECT_EQ ((int) get ("Panel").getValue()["steps"][1], 5) << stage;
    };

    compile (code);
    run ("knob.setValue(0.25); label.setValue('007'); panel.setValue({ steps: [3, 5] }); unsaved.setValue(0.5);");
    // The script sets no values itself, so what is found after this second compilation was carried
    // over from the first.
    compile (code);
    expectValues ("recompiled");
    content().rebuildComponents();
    expectValues ("rebuilt");

    const auto saved = throughXml (content().exportAsValueTree());
    // Knob, Label and Panel. The knob with saveInPreset switched off is left out.
    EXPECT_EQ (saved.getNumChildren(), 3);

    // The controls are then set to other values, so that the saved ones can only come back from
    // the preset. The label's "007" must return as text and not as the number 7.
    compile (code);
    run ("knob.setValue(1); label.setValue('other'); panel.setValue(0); unsaved.setValue(0.75);");
    content().restoreControlValuesFromPreset (saved);
    expectValues ("restored");
    // The unsaved knob keeps the 0.75 it was given after the preset was made, and gets no callback
    // either.
    EXPECT_EQ (number ("unsaved.getValue()"), 0.75);
    EXPECT_EQ (takeCalls(), "Knob Label Panel");
}

TEST_F (ContentTest, APropertyAtItsDefaultLeavesTheTree)
{
    compile ("var knob = Content.addKnob('Knob', 0, 0); knob.set('max', 50); knob.set('suffix', '0'); knob.set('nothing', 1);");
    const auto node = content().findComponentTree ("Knob");
    EXPECT_EQ ((int) node["max"], 50);
    // The text "0" differs from the default, the empty text, so it has to be stored.
    EXPECT_EQ (node["suffix"].toString(), "0");
    EXPECT_FALSE (node.hasProperty ("nothing"));
    // The one error is for 'nothing', which is no property of a knob and is not stored.
    EXPECT_EQ (module->softErrors.size(), 1);

    // 1 is the default of max and the empty text that of suffix, so both keys are removed. Reading
    // max afterwards still gives 1, now from the default.
    run ("knob.set('max', 1); knob.set('suffix', ''); knob.set('width', 128);");
    EXPECT_FALSE (node.hasProperty ("max"));
    EXPECT_FALSE (node.hasProperty ("suffix"));
    EXPECT_EQ (number ("knob.get('max')"), 1);
    EXPECT_TRUE (node.hasProperty ("width")) << "the position is always stored";
}

// Going back to the default is announced once more, even where the tree's own removal has told of it; a number 0 is not
// the empty text that a property has by default; and a key of the node that is no property is read from the node.
TEST_F (ContentTest, GoingBackToTheDefaultIsAnnouncedAndTheNodesOtherKeysAreRead)
{
    struct Counter final : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override { heard.add (id.toString()); }
        juce::StringArray heard;
    };

    compile ("var knob = Content.addKnob('Knob', 0, 0); knob.set('max', 50);");
    auto& knob = get ("Knob");
    // A juce::ValueTree keeps its listeners in the handle they were added to, so this variable has
    // to live until removeListener().
    auto node = content().findComponentTree ("Knob");
    Counter counter;
    node.addListener (&counter);

    knob.setScriptObjectProperty (ScriptComponent::max, 1);
    EXPECT_FALSE (node.hasProperty ("max"));
    // The first "max" is the tree removing the key, the second is the announcement that follows.
    EXPECT_EQ (counter.heard.joinIntoString (" "), "max max");

    counter.heard.clear();
    knob.setScriptObjectProperty (ScriptComponent::max, 1);
    // With the key already gone, the tree has nothing to tell of. The call before this one
    // announces once, and this one is asked not to, so a single "max" is heard.
    knob.setScriptObjectProperty (ScriptComponent::max, 1, juce::dontSendNotification);
    EXPECT_EQ (counter.heard.joinIntoString (" "), "max");

    knob.setScriptObjectProperty (ScriptComponent::tooltip, 0.0);
    EXPECT_EQ (knob.getScriptObjectProperty ("tooltip").toString(), "0.0");
    node.removeListener (&counter);

    // "type" is a key of the node and not a property, so the answer comes from the node. A name
    // found in neither gives void.
    EXPECT_EQ (knob.getScriptObjectProperty ("type").toString(), node["type"].toString());
    EXPECT_FALSE (node["type"].toString().isEmpty());
    EXPECT_TRUE (knob.getScriptObjectProperty ("nothing").isVoid());
}

TEST_F (ContentTest, TheSizeQueriesAndThePropertyListAnswerFromTheProperties)
{
    compile ("var knob = Content.addKnob('Knob', 0, 0); knob.setPosition(0, 0, 20, 100); var label = Content.addLabel('Label', 0, 0);");

    EXPECT_EQ (number ("knob.getWidth()"), 20);
    EXPECT_EQ (number ("knob.getHeight()"), 100);
    // Taking 10 from each side of 20 by 100 leaves a width of 0 and a height of 80, at 10, 10.
    EXPECT_EQ (text ("knob.getLocalBounds(10).join(',')"), "10.0,10.0,0.0,80.0");
    EXPECT_EQ (text ("knob.getLocalBounds(0).join(',')"), "0.0,0.0,20.0,100.0");

    // A label is no host parameter, and hides its range as well.
    const auto names = text ("label.getAllProperties().join(',')");
    // rfind() with position 0 looks at the very start, so this checks that the list begins with
    // these names in this order.
    EXPECT_EQ (names.rfind ("text,visible,enabled,locked,x,y,width,height,tooltip,", 0), 0u) << names;

    for (const auto* hidden : { "isPluginParameter", "min", "max", "defaultValue" })
        EXPECT_EQ (names.find (hidden), std::string::npos) << hidden;

    EXPECT_NE (names.find ("fontName"), std::string::npos) << names;

    // The tooltip is stored without telling the tree's listeners, once the tree holds one.
    run ("knob.setTooltip('first');");
    // The first call has already put the key into the tree, and the listener is added after it, so
    // whatever it heard could only come from the second call.
    auto node = get ("Knob").getPropertyValueTree();
    EXPECT_EQ (node["tooltip"].toString(), "first");

    struct Counter final : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override { heard += id.toString() + " "; }
        juce::String heard;
    } counter;

    node.addListener (&counter);
    run ("knob.setTooltip('second');");
    EXPECT_EQ (node["tooltip"].toString(), "second");
    EXPECT_EQ (counter.heard, "");
    node.removeListener (&counter);
}

TEST_F (ContentTest, AStoredValueIsReadAsJsonAsTextOrAsANumberOfSinglePrecision)
{
    const auto array = juce::JSON::parse ("[1, 2]");

    // One conversion: the value as it is stored, whether plain text may stay text, and what must
    // come out.
    struct Case
    {
        juce::var stored;
        bool keepText;
        juce::var expected;
    };

    // 0.1 comes back as the double that equals 0.1f. 1.0e300 is too large for a float, 1.0e-40 is
    // below the smallest normal one, and these, like a NaN, become 0. "four" gives 0 unless text
    // is kept, while text that starts with JSON is parsed in either case.
    for (const auto& [stored, keepText, expected] :
         { Case { 0.1, false, (double) 0.1f }, Case { 1.0e300, false, 0.0 }, Case { std::nan (""), false, 0.0 },
           Case { 1.0e-40, false, 0.0 }, Case { "4", false, 4.0 }, Case { "four", false, 0.0 }, Case { "four", true, "four" },
           Case { "JSON[1, 2]", false, array }, Case { "JSON[1, 2]", true, array }, Case { {}, false, 0.0 } })
    {
        const auto restored = ScriptComponent::convertStoredValue (stored, keepText);
        EXPECT_EQ (juce::JSON::toString (restored, true), juce::JSON::toString (expected, true))
            << stored.toString() << (keepText ? " keeping text" : "");
        EXPECT_EQ (restored.isString(), expected.isString()) << stored.toString();
    }
}

TEST_F (ContentTest, AComponentsMethodsForItsPlaceItsMacroItsCallbackAndItsFade)
{
    compile (R"(var panel = Content.addPanel('Panel', 100, 20);
                var knob = Content.addKnob('Knob', 10, 5); knob.set('parentComponent', 'Panel');
                var other = Content.addKnob('Other', 10, 5);)");
    // The knob's own 10, 5 plus its parent's 100, 20. The knob without a parent keeps its 10.
    EXPECT_EQ (number ("knob.getGlobalPositionX()"), 110);
    EXPECT_EQ (number ("knob.getGlobalPositionY()"), 25);
    EXPECT_EQ (number ("other.getGlobalPositionX()"), 10);

    const auto macroControl = text ("knob.get('macroControl')");
    run ("knob.addToMacroControl(2);");
    EXPECT_EQ (get ("Knob").getMacroIndex(), 2);
    // addToMacroControl() changes the macro index but not the property, which still reads as it
    // did before the call.
    EXPECT_EQ (text ("knob.get('macroControl')"), macroControl);

    // Only an inline function of two parameters replaces the callback; undefined removes it.
    run ("inline function onKnob(c, v) {} inline function withOne(c) {} function regular(c, v) {} knob.setControlCallback(onKnob);");
    const auto callback = get ("Knob").getCustomControlCallback();
    ASSERT_TRUE (callback.isObject());
    module->softErrors.clear();
    run ("knob.setControlCallback(withOne); knob.setControlCallback(regular); knob.setControlCallback(5);");
    // The three refused functions leave the first callback in place, and each adds one soft error
    // in the order of the calls.
    EXPECT_EQ (get ("Knob").getCustomControlCallback(), callback);
    EXPECT_EQ (module->softErrors.joinIntoString ("|"), "Control Callback function must have 2 parameters: component and value|"
                                                        "Control Callback function must be a inline function|"
                                                        "Control Callback function must be a inline function");
    run ("knob.setControlCallback(undefined);");
    EXPECT_TRUE (get ("Knob").getCustomControlCallback().isVoid() || get ("Knob").getCustomControlCallback().isUndefined());

    // A fade to what the component already shows sends nothing.
    auto& fades = get ("Other").getFadeBroadcaster();
    // The broadcaster takes an object that can be weakly referenced, hence the macro. The lambda
    // counts the messages and keeps the last duration.
    struct Wrapper
    {
        int count = 0, milliseconds = 0;
        JUCE_DECLARE_WEAK_REFERENCEABLE (Wrapper)
    } wrapper;

    fades.addListener (wrapper, [] (Wrapper& w, bool, int time) { ++w.count, w.milliseconds = time; }, false);
    run ("other.set('visible', false); other.fadeComponent(false, 200);");
    // The time of the last message is still 0 and not 200, so the fade of an already hidden
    // component was not sent.
    EXPECT_EQ (std::get<1> (fades.getLastValues()), 0);
    run ("other.set('visible', true); other.fadeComponent(false, 300);");
    // The property changes within the call, while the message to the listeners comes later through
    // the message loop.
    EXPECT_FALSE ((bool) get ("Other").get ("visible"));
    ASSERT_TRUE (pumpUntil ([&] { return wrapper.count > 0; }));
    EXPECT_EQ (wrapper.count, 1);
    EXPECT_EQ (wrapper.milliseconds, 300);
    // The wrapper is on the stack, so it leaves the broadcaster before it is destroyed.
    fades.removeListener (&wrapper);
}

TEST_F (ContentTest, AColourIsStoredAsItsLowThirtyTwoBitsSigned)
{
    compile ("var button = Content.addButton('Button', 0, 0);");
    const auto node = content().findComponentTree ("Button");

    // The low 32 bits are read as a signed number: 0xFFFFFFFF becomes -1 and 0xFF000000 becomes
    // -16777216. 0x20304050 has its top bit clear and stays as it is.
    const struct
    {
        const char* call;
        const char* property;
        juce::int64 stored;
    } cases[] = { { "3, 0xFFFFFFFF", "textColour", -1 },
                  { "0, 0xFF000000", "bgColour", -16777216 },
                  { "1, 0x20304050", "itemColour", 0x20304050 },
                  { "2, -2", "itemColour2", -2 } };

    for (const auto& [call, property, stored] : cases)
    {
        run (juce::String ("button.setColour(") + call + ");");
        EXPECT_EQ ((juce::int64) node[property], stored) << call;
    }

    EXPECT_TRUE (node.hasProperty ("textColour")) << "the default colour in its signed form is kept";

    // A deep copy, because the node itself changes with the component and would match itself in
    // any case.
    const auto before = node.createCopy();
    // The indices 0 to 3 name the four colours used above. An index of 4 changes nothing in the
    // node.
    run ("button.setColour(4, 0xFF000000);");
    EXPECT_TRUE (node.isEquivalentTo (before));
}

// Level lies inside Page and is connected to the gain effect, and Odd has a type that is not
// built. The layout therefore has four nodes at its top level and also makes four components, but
// not the same four: Level is counted in the second and Odd in the first.
constexpr auto storedLayout = R"(
    <ContentProperties>
      <Component type="ScriptPanel" id="Page" x="100.0" y="10.0">
        <Component type="ScriptSlider" id="Level" x="5.0" y="6.0" min="0.0" max="4.0" processorId="Gain" parameterId="Gain"
                   parentComponent="Page"/>
      </Component>
      <Component type="ScriptComboBox" id="Choice" x="0" y="0" items="a&#10;b&#10;c" max="3"/>
      <Component type="ScriptSlider" id="Newer" x="0" y="0" defaultValue="0.5"/>
      <Component type="Unknown" id="Odd"/>
    </ContentProperties>)";

TEST_F (ContentTest, AStoredLayoutNeedsNoAddCallAndItsValuesReachModulesAndCallbacks)
{
    module->restoreInterfaceData (juce::ValueTree::fromXml (storedLayout));
    compile ("var chosen; inline function onChoice(c, v) { chosen = c.getItemText(); }"
             "Content.getComponent('Choice').setControlCallback(onChoice);");

    ASSERT_EQ (content().getNumComponents(), 4);
    // Page's 100, 10 plus the knob's own 5, 6.
    EXPECT_EQ (get ("Level").getGlobalPosition(), juce::Point (105, 16));
    EXPECT_EQ ((float) get ("Level").getValue(), gain->gain.load());

    // As when the host restores its state, the callbacks have run when the call returns.
    {
        // The script lock is held around the restore, and is released again before the results are
        // checked.
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        content().restoreControlValuesFromPreset (
            juce::ValueTree::fromXml (R"(<Content><Control type="ScriptSlider" id="Level" value="3.0"/>
                                                                               <Control type="ScriptComboBox" id="Choice" value="2.0"/></Content>)"));
    }

    // Checked before any queue is run: the connected knob has moved the gain, and the combo box's
    // own callback has already stored its text. Items count from one, so the value 2 is "b".
    EXPECT_EQ (gain->gain, 3.0f);
    EXPECT_EQ (text ("chosen"), "b");
    // Newer has no entry in the preset, so it is set to its default of 0.5 and calls onControl
    // with that.
    EXPECT_EQ (number ("lastValue"), 0.5);
    EXPECT_EQ (takeCalls(), "Newer");
}

TEST_F (ContentTest, AnAddCallReusesTheStoredNodeAndIsSilentAfterOnInit)
{
    content().setContentProperties (juce::ValueTree::fromXml (storedLayout), false);
    // The layout has been set but not built, and the index is already known: Page is 0, Level 1
    // and Choice 2.
    EXPECT_EQ (module->getScriptParameterIndex ("Choice"), 2);

    // The stored node keeps its position; a later call of the name only moves the component, whatever its type.
    compile ("var level = Content.addKnob('Level', 7, 8); var stored = [level.get('x'), level.get('y')];"
             "var again = Content.addKnob('Level', 9, 10); var moved = [level.get('x'), level.get('y')];"
             "var wrong = Content.addButton('Level', 11, 12);");
    // The max comes from the stored node, so the add call has used that node and not made a new
    // one.
    EXPECT_EQ (number ("level.get('max')"), 4.0);
    EXPECT_EQ (juce::Point (number ("stored[0]"), number ("stored[1]")), juce::Point (5.0, 6.0));
    // The second call of the same name returns the same component and moves it to 9, 10.
    EXPECT_TRUE ((bool) evaluate ("again == level"));
    EXPECT_EQ (juce::Point (number ("moved[0]"), number ("moved[1]")), juce::Point (9.0, 10.0));
    // A button of that name does not fit the stored slider, so the script gets undefined. The
    // position is changed all the same, as the next check shows.
    EXPECT_FALSE (isDefined (evaluate ("wrong")));
    EXPECT_EQ (get ("Level").getPosition().getPosition(), juce::Point (11, 12));
    // evaluate() expects success, so an add call after onInit gives undefined without raising an
    // error.
    EXPECT_FALSE (isDefined (evaluate ("Content.addKnob('Late', 0, 0)")));

    content().rebuildComponents();
    // Still four after a rebuild: the add calls have left no second node in the layout.
    EXPECT_EQ (content().getNumComponents(), 4);
}

TEST_F (ContentTest, ADescriptionReplacesItsNodeInPlaceAndLeavesTheComponentsAlone)
{
    content().setContentProperties (juce::ValueTree::fromXml (storedLayout), true);
    const auto layout = content().getContentProperties();
    // Remembered as a plain pointer, to see later that the component is the same object and was
    // not built anew.
    auto* choice = &get ("Choice");
    juce::UndoManager undo;

    content().replaceComponentTree ("Choice", juce::JSON::parse (R"({ "type": "ScriptComboBox", "id": "Choice", "x": 40 })"), &undo);
    // The new node sits at the index of the old one, between Page and Newer.
    const auto replaced = layout.getChild (1);
    EXPECT_EQ (replaced["id"].toString(), "Choice");
    EXPECT_EQ ((int) replaced["x"], 40);
    // The description replaces the node and is not merged with it, so a key that it does not name
    // is gone.
    EXPECT_FALSE (replaced.hasProperty ("items"));
    EXPECT_EQ (layout.getNumChildren(), 4);
    EXPECT_EQ (&get ("Choice"), choice);
    // The node says 40 while the component is still at 0, because nothing has been rebuilt.
    EXPECT_EQ (choice->getPosition().getX(), 0);

    // A name with no node and a description that is no object change nothing.
    const auto before = layout.toXmlString();
    content().replaceComponentTree ("Missing", juce::JSON::parse (R"({ "type": "ScriptSlider", "id": "Missing" })"), &undo);
    content().replaceComponentTree ("Newer", 5, &undo);
    EXPECT_EQ (layout.toXmlString(), before);

    // One undo puts the whole old node back, including the items that the description had dropped.
    undo.undo();
    EXPECT_EQ (layout.getChild (1)["items"].toString(), "a\nb\nc");
}

TEST_F (ContentTest, TheValuePopupsLookStaysThroughANewLayout)
{
    compile ("Content.addKnob('Knob', 0, 0); Content.setValuePopupData({ fontSize: 20 });");
    module->restoreInterfaceData (juce::ValueTree::fromXml (storedLayout));
    // The layout says nothing about popups, and the script is not run again, so the data must have
    // been kept outside the layout.
    EXPECT_EQ ((int) content().getValuePopupData()["fontSize"], 20);
}

TEST_F (ContentTest, ALayoutNotYetBuiltNamesTheParametersThatItsBuildWillMake)
{
    // Odd is of an unknown type, so neither it nor the slider below it makes a parameter. The
    // folder is no component, but what it holds is built. That leaves Button as 0 and Knob as 1.
    content().setContentProperties (juce::ValueTree::fromXml (R"(
        <ContentProperties>
          <Component type="Unknown" id="Odd"><Component type="ScriptSlider" id="Below"/></Component>
          <Folder><Component type="ScriptButton" id="Button"/></Folder>
          <Component type="ScriptSlider" id="Knob"/>
        </ContentProperties>)"),
                                    false);

    // The first round asks the bare layout and ends with the build, so the second asks the
    // components. Both must give the same answers.
    for (const auto* stage : { "before the build", "after it" })
    {
        EXPECT_EQ (module->getNumScriptParameters(), 2) << stage;
        EXPECT_EQ (module->getScriptParameterIndex ("Knob"), 1) << stage;
        EXPECT_EQ (module->getScriptParameterIndex ("Below"), -1) << stage;
        EXPECT_EQ (module->getScriptParameterId (0), juce::Identifier ("Button")) << stage;
        content().rebuildComponents();
    }
}

TEST_F (ContentTest, ALayoutWatcherComesWithTheEndOfEachOnInitAndWithEachLayout)
{
    EXPECT_EQ (content().getUpdateWatcher(), nullptr) << "none before the first onInit has ended";

    compile ("Content.addKnob('Level', 0, 0);");
    const auto* afterOnInit = content().getUpdateWatcher();
    EXPECT_NE (afterOnInit, nullptr);

    content().setContentProperties (juce::ValueTree::fromXml (storedLayout), false);
    EXPECT_NE (content().getUpdateWatcher(), nullptr);

    // One that a caller delays may go meanwhile: the delay's end then does nothing.
    {
        // beginInitialization() takes the watcher away while this delay still refers to it. The
        // scope ends before endInitialization(), so no new watcher is there either when the delay
        // ends.
        const ValueTreeUpdateWatcher::ScopedDelay delay (content().getUpdateWatcher());
        content().beginInitialization();
        EXPECT_EQ (content().getUpdateWatcher(), nullptr);
        content().getContentProperties().appendChild (juce::ValueTree ("Component", { { "id", "Late" } }), nullptr);
    }

    content().endInitialization();
    EXPECT_NE (content().getUpdateWatcher(), nullptr);
}

TEST_F (ContentTest, OnlyOnInitSetsTheSizeAndOnlyUpToItsLimits)
{
    // The code to compile, the soft error it should cause, or an empty text for none, and the size
    // that should result.
    struct Case
    {
        const char *code, *complaint;
        int width, height;
    };

    const Case cases[] = {
        { "Content.setWidth(1280); Content.setHeight(800);", "", 1280, 800 },
        { "Content.setWidth(1281);", "Go easy on the width! (1280px is enough)", 600, 50 },
        { "Content.setHeight(801);", "Go easy on the height! (800px is enough)", 600, 50 },
        { "Content.makeFrontInterface(2000, 1000);", "", 2000, 1000 },
    };

    for (const auto& [code, complaint, width, height] : cases)
    {
        module->softErrors.clear();
        // Starts from 600 by 50 in each case, so a refused size shows as these numbers and not as
        // what the case before has left.
        content().makeFrontInterface (600, 50);
        compile (code);
        // compile() has already checked that the script ran to its end, so going over a limit is
        // reported without stopping it.
        EXPECT_EQ (module->softErrors.joinIntoString ("|"), complaint) << code;
        EXPECT_EQ (content().getContentWidth(), width) << code;
        EXPECT_EQ (content().getContentHeight(), height) << code;
    }

    module->softErrors.clear();
    run ("Content.setWidth(300); Content.setHeight(200);");
    EXPECT_EQ (module->softErrors.joinIntoString ("|"),
               "the width can't be changed after onInit()|the height can't be changed after onInit()");
    // The last case left a width of 2000, and the refused calls have not changed it.
    EXPECT_EQ (content().getContentWidth(), 2000);

    run ("Content.makeFrontInterface(700, 300);");
    EXPECT_EQ (content().getContentWidth(), 700) << "which has no limits, and may come later";
}

TEST_F (ContentTest, AGuideIsALineAcrossTheWholeInterfaceOrARectangle)
{
    compile (R"(Content.setWidth(600); Content.setHeight(400);
                Content.addVisualGuide([0, 100], 0xFFFF0000);
                Content.addVisualGuide([50, 0], '0xFF00FF00');
                Content.addVisualGuide([3, 4], 0);
                Content.addVisualGuide([1, 2, 3, 4], 0);)");

    const auto guides = content().getVisualGuides();
    ASSERT_EQ (guides.size(), 4u);

    using Kind = Content::VisualGuide::Kind;
    // An x of 0 asks for a horizontal line: at a y of 100, as wide as the interface and 1 high. In
    // the same way a y of 0 gives a vertical line, here at an x of 50 and 400 high.
    EXPECT_EQ (guides[0].area, juce::Rectangle<float> (0, 100, 600, 1));
    EXPECT_EQ (guides[0].kind, Kind::HorizontalLine);
    EXPECT_EQ (guides[0].colour, juce::Colour (0xffff0000));
    EXPECT_EQ (guides[1].area, juce::Rectangle<float> (50, 0, 1, 400));
    EXPECT_EQ (guides[1].kind, Kind::VerticalLine);
    // This colour was given as text and the one before as a number. Both forms are read.
    EXPECT_EQ (guides[1].colour, juce::Colour (0xff00ff00));
    EXPECT_TRUE (guides[2].area.isEmpty()) << "a point is no line";
    EXPECT_EQ (guides[3].area, juce::Rectangle<float> (1, 2, 3, 4));
    EXPECT_EQ (guides[3].kind, Kind::Rectangle);

    // A single number in place of the array removes all guides.
    run ("Content.addVisualGuide(0);");
    EXPECT_TRUE (content().getVisualGuides().empty());
}

TEST_F (ContentTest, ALayoutSkipsWhatIsNoComponentAndEveryTypeItDoesNotKnow)
{
    // Mixes what is built with what is not: a panel with a knob inside, a type that does not exist
    // with a slider below it, a folder that holds a button, and a second button with the same
    // name.
    juce::ValueTree layout ("ContentProperties");
    juce::ValueTree panel ("Component", { { "type", "ScriptPanel" }, { "id", "Panel" } });
    panel.appendChild ({ "Component", { { "type", "ScriptSlider" }, { "id", "Knob" } } }, nullptr);
    layout.appendChild (panel, nullptr);

    juce::ValueTree unknown ("Component", { { "type", "ScriptDial" }, { "id", "Dial" } });
    unknown.appendChild ({ "Component", { { "type", "ScriptSlider" }, { "id", "BelowDial" } } }, nullptr);
    layout.appendChild (unknown, nullptr);

    juce::ValueTree folder ("Folder");
    folder.appendChild ({ "Component", { { "type", "ScriptButton" }, { "id", "Twin" } } }, nullptr);
    layout.appendChild (folder, nullptr);
    layout.appendChild ({ "Component", { { "type", "ScriptButton" }, { "id", "Twin" } } }, nullptr);

    content().setContentProperties (layout, true);

    juce::StringArray names;

    for (const auto& component : content().getComponents())
        names.add (component->getName().toString());

    // The components are in the order of the tree. The unknown type takes its child with it, the
    // folder passes its child on, and the double name is built twice.
    EXPECT_EQ (names.joinIntoString (" "), "Panel Knob Twin Twin");
    EXPECT_EQ (get ("Knob").getParentScriptComponent(), &get ("Panel"));
    EXPECT_EQ (get ("Panel").getPosition(), juce::Rectangle<int> (4, 5, 100, 50)) << "a panel's own defaults";

    compile ("Content.setPropertiesFromJSON('Twin', { text: 'both' });");
    // The call goes by name, so it reaches both of the buttons that share it.
    EXPECT_EQ (content().getComponentAt (2)->getScriptObjectProperty (ScriptComponent::text).toString(), "both");
    EXPECT_EQ (content().getComponentAt (3)->getScriptObjectProperty (ScriptComponent::text).toString(), "both");

    content().setContentProperties (juce::ValueTree ("ContentProperties"), false);
    // The layout was set without asking for a build, and the old components are gone nevertheless.
    EXPECT_EQ (content().getNumComponents(), 0);
}

TEST_F (ContentTest, AllComponentsWhoseNameThePatternFinds)
{
    compile ("Content.addKnob('Knob1', 0, 0); Content.addKnob('Knob2', 0, 0); Content.addButton('Button1', 0, 0);");

    // The pattern may match anywhere in the name, so 'nob' finds both knobs. It is held against
    // names and not types, so 'Slider' finds none. A wrong number of arguments gives undefined and
    // no script error.
    const std::pair<const char*, const char*> cases[] {
        { "Content.getAllComponents('.*').length", "3" },
        { "Content.getAllComponents('nob').length", "2" },
        { "Content.getAllComponents('^B')[0].getId()", "Button1" },
        { "Content.getAllComponents('Slider').length", "0" },
        { "typeof Content.getAllComponents('.*', 1)", "undefined" },
        { "typeof Content.getAllComponents()", "undefined" },
    };

    for (const auto& [expression, expected] : cases)
        EXPECT_EQ (evaluate (expression).toString(), expected) << expression;
}

TEST_F (ContentTest, TheMethodsAreListedInTheirOwnOrder)
{
    // The whole list is compared as one text, so a method that is added, removed or moved changes
    // the result.
    const auto expected = juce::StringArray::fromTokens (
        "addButton addKnob addLabel addComboBox addTable addImage addViewport addPanel addAudioWaveform addSliderPack "
        "addFloatingTile addWebView setContentTooltip setToolbarProperties setHeight setWidth createScreenshot addVisualGuide "
        "makeFrontInterface makeFullScreenInterface showModalTextInput setName getComponent getAllComponents "
        "setPropertiesFromJSON setValuePopupData storeAllControlsAsPreset restoreAllControlsFromPreset "
        "setUseHighResolutionForPanels setColour clear isCtrlDown createPath createShader setSuspendTimerCallback "
        "setKeyPressCallback createMarkdownRenderer createSVG getScreenBounds getCurrentTooltip createLocalLookAndFeel "
        "isMouseDown getComponentUnderMouse callAfterDelay getComponentUnderDrag refreshDragImage",
        " ", "");

    juce::StringArray names;

    for (const auto& property : content().getProperties())
        names.add (property.name.toString());

    EXPECT_EQ (names.joinIntoString (" "), expected.joinIntoString (" "));
}

TEST_F (ContentTest, ClearKeepsTheMethods)
{
    // clear() is called in the middle of onInit. The add call after it, and the lookup that
    // follows, need the object's methods to be still there.
    compile ("Content.addKnob('Knob', 0, 0); Content.clear(); Content.addButton('Button', 0, 0);");
    EXPECT_EQ (text ("Content.getComponent('Button').getId()"), "Button");
}

TEST_F (ContentTest, ParentsNestAndRefuseRings)
{
    // The last two lines would close a ring: Outer below Knob, which is already two levels below
    // Outer, and Outer below itself.
    compile (R"(var outer = Content.addPanel('Outer', 10, 10);
                var inner = Content.addPanel('Inner', 5, 5);
                var knob = Content.addKnob('Knob', 1, 2);
                inner.set('parentComponent', 'Outer');
                knob.set('parentComponent', 'Inner');
                outer.set('parentComponent', 'Knob');
                outer.set('parentComponent', 'Outer');)");

    // 10 + 5 + 1 across and 10 + 5 + 2 down, through both parents.
    EXPECT_EQ (get ("Knob").getGlobalPosition(), juce::Point (16, 17));
    EXPECT_EQ (get ("Outer").getParentScriptComponent(), nullptr);
    // The children of children count as well: Inner and Knob.
    EXPECT_EQ (number ("outer.getChildComponents().length"), 2);

    run ("outer.showControl(false);");
    // By default a hidden parent hides what is below it. With false just the component's own state
    // is asked, and the knob itself was not hidden.
    EXPECT_FALSE (get ("Knob").isShowing());
    EXPECT_TRUE (get ("Knob").isShowing (false));
}

// A component given where its name belongs is taken as text, as any value is, and the script is told what it should give.
TEST_F (ContentTest, AComponentGivenForANameIsReportedAndTakenAsText)
{
    compile (R"(var panel = Content.addPanel('Panel', 0, 0);
                var knob = Content.addKnob('Knob', 0, 0);
                knob.set('parentComponent', panel);
                knob.set('linkedTo', panel);
                knob.set('linkedTo', 'Panel');)");

    const auto wanted = "You must specify the unique component name, not the object itself";
    juce::StringArray reported;

    // Other messages are left out of the count, since a failed link may be reported in its own
    // way.
    for (const auto& message : module->softErrors)
        if (message == wanted)
            reported.add (message);

    // One for the parent and one for the link that were given the object. The last call gives a
    // name and adds none.
    EXPECT_EQ (reported.size(), 2) << module->softErrors.joinIntoString ("\n");
    // The object's text is not the name of a component, so the knob stays without a parent.
    EXPECT_EQ (get ("Knob").getParentScriptComponent(), nullptr);
}

TEST_F (ContentTest, APresetFileIsReadBackAndAMissRestoresTheDefaultsWithoutAScriptError)
{
    const TemporaryFolder folder;
    const auto path = (folder / "values.xml").getFullPathName();
    const auto notXml = folder / "broken.xml";
    ASSERT_TRUE (notXml.replaceWithText ("no markup at all"));
    compile (R"(var knob = Content.addKnob('Knob', 0, 0); knob.set('defaultValue', 0.5); knob.setValue(0.25);
                var kept = Content.addKnob('Kept', 0, 0); kept.set('saveInPreset', false);)");
    ASSERT_TRUE (content().storeAllControlsAsPreset (path).wasOk());

    // Moves both knobs away from what was stored, so that a restored value can be told from one
    // that was left alone.
    run ("knob.setValue(0.75); kept.setValue(0.75);");
    takeCalls();
    module->softErrors.clear();
    run ("Content.restoreAllControlsFromPreset('" + (folder / "none.xml").getFullPathName() + "');");
    // No such file exists, so the saved knob goes to its default of 0.5 and not to the 0.25 that
    // the other file holds.
    EXPECT_EQ (number ("knob.getValue()"), 0.5);
    EXPECT_EQ (number ("kept.getValue()"), 0.75) << "a control that is not saved keeps its value";
    EXPECT_EQ (takeCalls(), "Knob");

    run ("Content.restoreAllControlsFromPreset('" + path + "');");
    EXPECT_EQ (number ("knob.getValue()"), 0.25);

    run ("Content.storeAllControlsAsPreset('" + notXml.getFullPathName() + "');");
    // The target exists and is no XML, so it is reported and left as it was, not overwritten.
    EXPECT_EQ (notXml.loadFileAsString(), "no markup at all");
    // One message for the file that was not found and one for the broken one. run() has checked
    // that neither stopped the script.
    EXPECT_EQ (module->softErrors.joinIntoString ("|"), "Preset ID not found|" + notXml.getFullPathName() + " is not a valid .xml file");

    // values.xml is a file, so nothing can be stored below it.
    EXPECT_TRUE (content().storeAllControlsAsPreset (path + "/below-a-file.xml").failed());
    EXPECT_TRUE (content().storeAllControlsAsPreset ("../outside.xml").failed());
}

TEST_F (ContentTest, APresetThatTheControllerHoldsIsRestoredAndTheLastEntryOfItsNameWins)
{
    compile ("var knob = Content.addKnob('Knob', 0, 0); knob.setValue(0.75);");

    auto& stored = controller.getSampleManager().getStoredPresets();
    // Two entries fit both the file name and the module, with 0.1 and 0.2. The 0.9 belongs to
    // another file and the 0.3 to another module, although that entry is the very last.
    stored = juce::ValueTree::fromXml (R"(<Presets>
                                            <Preset FileName="held.xml"><Content Processor="Interface"><Control type="ScriptSlider" id="Knob" value="0.1"/></Content></Preset>
                                            <Preset FileName="other.xml"><Content Processor="Interface"><Control type="ScriptSlider" id="Knob" value="0.9"/></Content></Preset>
                                            <Preset FileName="held.xml"><Content Processor="Interface"><Control type="ScriptSlider" id="Knob" value="0.2"/></Content></Preset>
                                            <Preset FileName="held.xml"><Content Processor="Elsewhere"><Control type="ScriptSlider" id="Knob" value="0.3"/></Content></Preset>
                                          </Presets>)");

    EXPECT_TRUE (content().restoreAllControlsFromPreset ("held.xml").wasOk());
    // The value is read back in single precision, so 0.2 is met closely but not exactly.
    EXPECT_NEAR (number ("knob.getValue()"), 0.2, 1e-6);
    stored = {};
}

TEST_F (ContentTest, StoringAgainReplacesTheModulesEntryInPlaceBesideThoseOfOtherModules)
{
    const TemporaryFolder folder;
    const auto path = (folder / "shared.xml").getFullPathName();
    auto& second = addModule<InterfaceModule> (controller.getMainSynthChain()->getMidiProcessorChain(), "ScriptProcessor", "Second");
    // Compiled through the module itself and not the fixture, so this script has no list of calls
    // and no onControl.
    ASSERT_TRUE (second.compile ("Content.addKnob('Other', 0, 0).setValue(0.5);").wasOk());

    compile ("var knob = Content.addKnob('Knob', 0, 0); knob.setValue(0.25);");
    ASSERT_TRUE (content().storeAllControlsAsPreset (path).wasOk());
    ASSERT_TRUE (second.getScriptingContent()->storeAllControlsAsPreset (path).wasOk());
    run ("knob.setValue(0.75);");
    // The third store meets a file that already holds entries of both modules. It must replace the
    // first one and leave the second alone.
    ASSERT_TRUE (content().storeAllControlsAsPreset (path).wasOk());

    const auto preset = juce::ValueTree::fromXml ((folder / "shared.xml").loadFileAsString());
    ASSERT_EQ (preset.getNumChildren(), 2) << preset.toXmlString();
    // Still the first child, so the entry was replaced where it stood and not added at the end.
    EXPECT_EQ (preset.getChild (0)["Processor"].toString(), "Interface");
    EXPECT_EQ ((double) preset.getChild (0).getChildWithProperty ("id", "Knob")["value"], 0.75);
    EXPECT_EQ (preset.getChild (1)["Processor"].toString(), "Second");
    EXPECT_EQ ((double) preset.getChild (1).getChildWithProperty ("id", "Other")["value"], 0.5);

    run ("knob.setValue(0.0); Content.restoreAllControlsFromPreset('" + path + "');");
    EXPECT_EQ (number ("knob.getValue()"), 0.75);
}

TEST_F (ContentTest, ComponentsThatOutliveTheirModuleAreHarmless)
{
    compile ("Content.addKnob('Knob', 0, 0).set('processorId', 'Gain'); Content.addPanel('Panel', 0, 0).startTimer(10);");
    // The copied list keeps the components alive after the module has gone.
    const auto survivors = content().getComponents();
    // From here on the fixture's module pointer must not be used, nor the helpers that go through
    // it.
    controller.getMainSynthChain()->getMidiProcessorChain().getHandler()->remove (module);
    // The components see that their owner is gone once the message loop has run.
    ASSERT_TRUE (pumpUntil ([&] { return survivors[0]->getOwner() == nullptr; }));

    for (const auto& component : survivors)
    {
        component->setValue (1);
        component->changed();
        component->setValueWithUndo (0);
        component->set ("parentComponent", "Panel");
        component->set ("linkedTo", "Knob");
        component->sendRepaintMessage();
        EXPECT_EQ (component->getContent(), nullptr);
    }

    // Lets whatever these calls have posted arrive while the components still exist.
    pumpPending();
}

TEST_F (ContentTest, OtherThreadsMayReadWhileAScriptWrites)
{
    compile ("var panel = Content.addPanel('Panel', 0, 0);");
    std::atomic<bool> done { false };
    std::atomic<int> numTorn { 0 };

    std::thread reader (
        [&]
        {
            while (! done)
            {
                const auto panel = content().getComponentAt (0);
                const auto value = panel->getValue();
                // The value changes between text, array and number, so just a text can be judged
                // here. One that does not begin with "text" was read half written.
                numTorn += value.isString() && ! value.toString().startsWith ("text");
                // The longest tooltip is "tip1999" with 7 characters, so more than 8 cannot come
                // from a complete write.
                numTorn += panel->getScriptObjectProperty (ScriptComponent::tooltip).toString().length() > 8;
            }
        });

    run ("for (var i = 0; i < 2000; i++) { panel.setValue('text' + i); panel.setValue([i]); panel.setValue(i); panel.set('tooltip', 'tip' "
         "+ i); }");
    done = true;
    // The reader is joined before the count is looked at, so it is final.
    reader.join();
    EXPECT_EQ (numTorn, 0);
}

// A number is kept apart from texts and objects, so that the host may set it without a lock: each kind still comes back as
// what it was, and an object given up for a number is let go, even one that holds the component.
TEST_F (ContentTest, AValueKeepsItsKindAndLetsGoOfAnObjectItGivesUp)
{
    compile ("var knob = Content.addKnob('Knob', 0, 0);");
    auto& knob = get ("Knob");

    // 2.0 must stay a double although it is whole, and true must not become the number 1. 1 << 40
    // is too large for an int and comes back with its 64 bits.
    for (const auto& [given, expected] : std::vector<std::pair<juce::var, std::string>> {
             { 3, "int 3" }, { 0.25, "double 0.25" }, { 2.0, "double 2.0" }, { true, "bool 1" }, { false, "bool 0" },
             { juce::var(), "void " }, { "007", "text 007" }, { juce::int64 (1) << 40, "int64 1099511627776" } })
    {
        knob.setValue (given);
        const auto read = knob.getValue();
        const auto kind = read.isInt() ? "int" : read.isDouble() ? "double" : read.isBool() ? "bool" : read.isVoid() ? "void" : read.isInt64() ? "int64" : "text";
        EXPECT_EQ (kind + std::string (" ") + read.toString().toStdString(), expected);
    }

    // getValue() hands out the array itself and not a copy, so what the script pushes into it
    // shows in the component's value.
    run ("knob.setValue([1, 2]); var kept = knob.getValue(); kept.push(3);");
    EXPECT_EQ (text ("knob.getValue().join(' ')"), "1 2 3");

    // The knob now holds an object that holds the knob, a ring that reference counting alone would
    // never free.
    run ("knob.setValue({ me: knob });");
    const auto given = knob.getValue();
    ASSERT_NE (given.getDynamicObject(), nullptr);
    knob.setValue (0.5);
    // The local variable is the last owner. A count of 2 would mean that the component still holds
    // the object behind its number.
    EXPECT_EQ (given.getDynamicObject()->getReferenceCount(), 1);
}

TEST_F (ContentTest, ASaveWaitsForTheScriptThatChangesAnObjectValue)
{
    compile ("var panel = Content.addPanel('Panel', 0, 0); panel.set('saveInPreset', true); panel.setValue([0, 0]); var pair = "
             "panel.getValue();");
    std::atomic<bool> done { false };
    std::atomic<int> numSaves { 0 }, numTorn { 0 };

    std::thread saver (
        [&]
        {
            while (! done)
            {
                // The panel is the first control in the tree, and its array is stored as text,
                // which the next line turns back into an array.
                const auto saved = content().exportAsValueTree().getChild (0)["value"];
                const auto pair = ScriptComponent::convertStoredValue (saved, false);
                // The script writes the same number to both places, so two different numbers mean
                // that the save came between the two writes.
                numTorn += pair.size() != 2 || pair[0] != pair[1];
                ++numSaves;
            }
        });

    // As a callback runs: holding the script lock.
    while (numSaves == 0)
        std::this_thread::yield();

    {
        // Held for the whole loop, so a save sees the pair as it was before the loop or after it.
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        run ("for (var i = 0; i < 20000; i++) { pair[0] = i; pair[1] = i; }");
    }

    done = true;
    saver.join();
    EXPECT_EQ (numTorn, 0);
}

TEST_F (ContentTest, EachViewHearsOfARebuildOnceAndOneThatWentIsDroppedAtTheNext)
{
    struct View final : Content::RebuildListener
    {
        void contentWasRebuilt() override { ++rebuilds; }
        int rebuilds = 0;
    };

    compile ("Content.addKnob('Knob', 0, 0);");
    View kept;
    auto gone = std::make_unique<View>();
    content().addRebuildListener (&kept);
    // Adding the same view again must not make it hear twice.
    content().addRebuildListener (&kept);
    content().addRebuildListener (gone.get());

    // From the script thread the notice waits for the message thread, and two rebuilds make one.
    std::thread (
        [&]
        {
            content().rebuildComponents();
            content().rebuildComponents();
        })
        .join();
    // The thread has ended and nothing was announced on it.
    EXPECT_EQ (kept.rebuilds, 0);
    ASSERT_TRUE (pumpUntil ([&] { return kept.rebuilds > 0; }));
    // Pumps on after the first notice, so that a second one would show up in the count.
    pumpPending();
    EXPECT_EQ (kept.rebuilds, 1);
    EXPECT_EQ (gone->rebuilds, 1);

    // A view that goes without removing itself still counts as one until the next notice.
    content().removeRebuildListener (&kept);
    gone.reset();
    // Starting a drag succeeds while a view is registered. The destroyed view still counts here,
    // as its entry has not been cleared out yet.
    EXPECT_TRUE (content().startComponentDrag (&get ("Knob"), {}));
    content().rebuildComponents();
    // The rebuild on this thread gave its notice at once and dropped the dead entry, so no view is
    // left to take the drag.
    EXPECT_FALSE (content().startComponentDrag (&get ("Knob"), {}));
    // Still 1, as this view was removed before the last rebuild.
    EXPECT_EQ (kept.rebuilds, 1);
    pumpPending();
}

TEST_F (ContentTest, DroppedComponentsDieOnTheMessageThread)
{
    compile ("var held = Content.addKnob('Held', 0, 0); Content.addPanel('Dropped', 0, 0);");
    // Weak references show whether the objects still exist without keeping them alive.
    const juce::WeakReference<ScriptComponent> held = &get ("Held"), dropped = &get ("Dropped");

    // As a restore on the script thread would, while the script still holds one of them.
    std::thread ([&] { content().setContentProperties (juce::ValueTree ("ContentProperties")); }).join();
    // The components leave the content within the call. What is put off is their destruction.
    EXPECT_EQ (content().getNumComponents(), 0);
    // Gives up the script's reference, also away from the message thread. Both objects must still
    // outlive their last user until the loop is pumped.
    std::thread ([&] { run ("held = undefined;"); }).join();

    EXPECT_NE (held.get(), nullptr);
    EXPECT_NE (dropped.get(), nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return held == nullptr && dropped == nullptr; }));
}

TEST_F (ContentTest, ComponentsOfAContentDestroyedOffTheMessageThreadStillDieThere)
{
    compile ("var held = Content.addKnob('Held', 0, 0);");
    const juce::WeakReference<ScriptComponent> held = &get ("Held");
    // Watches the content itself, to be sure that it has really died on the other thread before
    // the knob is let go.
    const juce::WeakReference<Content> gone = &content();

    // Another script object that has kept the knob lets go after the content has died on the script thread.
    ScriptComponent::Ptr keptElsewhere = held.get();
    std::thread ([&] { module->dropEngineAndContent(); }).join();
    EXPECT_EQ (gone, nullptr);
    // Runs whatever the end of the content has posted. The knob must live through it, because it
    // is still held here.
    pumpPending();
    ASSERT_NE (held.get(), nullptr);
    // The last reference goes on another thread, at a time when there is no content left to help
    // with the deletion.
    std::thread ([&] { keptElsewhere = nullptr; }).join();

    EXPECT_NE (held.get(), nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return held == nullptr; }));
}

TEST_F (ContentTest, TheScreenIsKnownToAnOnInitOffTheMessageThread)
{
    // Read here on the message thread, to compare with what a script on another thread is told.
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);

    std::thread ([&] { compile ("var total = Content.getScreenBounds(true); var free = Content.getScreenBounds(false);"); }).join();
    // The array holds x, y, width and height, so the indices 2 and 3 are the size. true asks for
    // the whole display and false for the part that applications may use.
    EXPECT_EQ (number ("total[2]"), display->totalArea.getWidth());
    EXPECT_EQ (number ("total[3]"), display->totalArea.getHeight());
    EXPECT_EQ (number ("free[2]"), display->userArea.getWidth());
}

TEST_F (ContentTest, AScreenshotStaysInItsFolder)
{
    // Notes the file that each screenshot would be written to and writes nothing.
    struct Camera final : ScreenshotListener
    {
        void makeScreenshot (const juce::File& target, juce::Rectangle<float>) override { targets.add (target.getFullPathName()); }
        juce::StringArray targets;
    };

    const TemporaryFolder folder;
    Camera camera;
    content().addScreenshotListener (&camera);
    addFileSystem();
    // The script finds the folder by its name below the temporary folder. The "shots" folder
    // inside it is the one that screenshots may not leave.
    compile ("const var shots = FileSystem.getFolder(FileSystem.Temp).getChildFile('" + folder.get().getFileName() + "/shots');");

    // The first two names stay inside the folder. The next two climb out of it through "..", one
    // of them by way of a subfolder, and the last is an absolute path.
    for (const auto* name : { "first", "sub/second.jpg", "../escaped", "sub/../../escaped", "/absolute" })
        run ("Content.createScreenshot([0, 0, 10, 10], shots, '" + juce::String (name) + "');");

    // A path in place of the file object is no folder.
    run ("Content.createScreenshot([0, 0, 10, 10], shots.toString(0), 'text');");

    // The listener is told through the message loop, so no target is known before this.
    pumpPending();
    // Just two targets have arrived, in the order of the calls. The ending is .png in both, even
    // where the script asked for .jpg.
    EXPECT_EQ (camera.targets.joinIntoString ("\n"),
               (folder / "shots/first.png").getFullPathName() + "\n" + (folder / "shots/sub/second.png").getFullPathName());
    EXPECT_TRUE ((folder / "shots/sub").isDirectory());
}

TEST_F (ContentTest, AScreenshotOfAComponentTakesItsPlaceOnTheWholeInterface)
{
    // Notes the area of each screenshot, since this test is not concerned with the files.
    struct Camera final : ScreenshotListener
    {
        void makeScreenshot (const juce::File&, juce::Rectangle<float> area) override { areas.push_back (area); }
        std::vector<juce::Rectangle<float>> areas;
    };

    const TemporaryFolder folder;
    Camera camera;
    content().addScreenshotListener (&camera);
    addFileSystem();
    compile (R"(const var outer = Content.addPanel('Outer', 100, 20);
                const var inner = Content.addPanel('Inner', 30, 10); inner.set('parentComponent', 'Outer');
                const var knob = Content.addKnob('Knob', 10, 5); knob.set('parentComponent', 'Inner');
                knob.set('width', 64); knob.set('height', 48);
                const var shots = FileSystem.getFolder(FileSystem.Temp).getChildFile(')"
             + folder.get().getFileName() + "');");

    run ("Content.createScreenshot(knob, shots, 'knob'); Content.createScreenshot([1, 2, 3, 4], shots, 'area');");
    pumpPending();
    ASSERT_EQ (camera.areas.size(), 2u);
    // The knob's 10, 5 plus Inner's 30, 10 and Outer's 100, 20 make 140, 35. The size is the
    // knob's own.
    EXPECT_EQ (camera.areas[0], juce::Rectangle<float> (140.0f, 35.0f, 64.0f, 48.0f));
    // An area given as an array is taken as it stands.
    EXPECT_EQ (camera.areas[1], juce::Rectangle<float> (1.0f, 2.0f, 3.0f, 4.0f));
}

TEST_F (ContentTest, APanelsCanvasFollowsTheGlobalScaleTwiceOverAtHighResolutionButNoFurtherThanTwo)
{
    compile ("const var p = Content.addPanel('P', 0, 0); p.set('width', 100); p.set('height', 50);");
    const auto& panel = get<ScriptPanel> ("P");
    auto& settings = controller.getSettingManager();
    // Kept so that the setting can be put back at the end.
    const auto scaleBefore = settings.getGlobalScaleFactor();

    struct Case
    {
        bool highResolution;
        double globalScale;
        float canvasScale;
    };

    // The canvas scale is the global scale, doubled at high resolution and cut off at 2. 0.75
    // gives 1.5, while 1.5 would give 3 and is held at 2, as is a global scale of 3 without
    // doubling.
    for (const auto& [highResolution, globalScale, canvasScale] :
         { Case { false, 1.0, 1.0f }, Case { true, 1.0, 2.0f }, Case { false, 1.5, 1.5f }, Case { true, 1.5, 2.0f },
           Case { false, 3.0, 2.0f }, Case { true, 0.75, 1.5f } })
    {
        run (juce::String ("Content.setUseHighResolutionForPanels(") + (highResolution ? "true" : "false") + ");");
        settings.setGlobalScaleFactor (globalScale);
        EXPECT_FLOAT_EQ (panel.getScaleFactorForCanvas(), canvasScale) << highResolution << " " << globalScale;
        // The image grows with the scale: 100 by 50 at 1.5 becomes 150 by 75.
        EXPECT_EQ (panel.getBoundsForImage(), juce::Rectangle<int> ((int) (100 * canvasScale), (int) (50 * canvasScale)))
            << highResolution << " " << globalScale;
    }

    settings.setGlobalScaleFactor (scaleBefore);
}

TEST_F (ContentTest, AComponentMayGoWhileAnotherThreadTellsItThatItsDataWasReplaced)
{
    // As the reverb's loader does when it has decoded the file that a waveform shows, while the interface goes.
    compile ("Content.addAudioWaveform('Waveform', 0, 0); Content.addTable('Table', 0, 0); Content.addSliderPack('Pack', 0, 0);");
    // Weak references, so the test does not itself keep the components alive past the drop below.
    std::vector<juce::WeakReference<ComplexDataScriptComponent>> components;
    std::vector<std::unique_ptr<Repeater>> announcers;

    for (const auto* name : { "Waveform", "Table", "Pack" })
    {
        auto* component = dynamic_cast<ComplexDataScriptComponent*> (module->getScriptingContent()->getComponentByName (name).get());
        ASSERT_NE (component, nullptr) << name;
        components.emplace_back (component);
        // The function captures the data object and not the component, so it can go on announcing
        // after the component has gone.
        announcers.push_back (
            std::make_unique<Repeater> ([data = component->getUsedDataObject()] { data->getUpdater().sendContentRedirectedMessage(); }));
    }

    // Waits until the three announcers are well under way. Otherwise the components might be gone
    // before the first announcement, and nothing would overlap.
    for (const auto& announcer : announcers)
        announcer->waitForCalls (100);

    // The announcers are still running while the engine and the components go.
    module->dropEngineAndContent();

    // No pumping is needed here, since this thread is the message thread and the components die
    // within the call.
    for (const auto& component : components)
        EXPECT_EQ (component.get(), nullptr);
}
} // namespace
} // namespace vexa::test
