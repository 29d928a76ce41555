/*
 * Compiles small scripts that create broadcasters, asks createSpecialBodies for the components
 * that display a source or target, and checks their kind, size and content. The fixture looks a
 * broadcaster up by its script variable and keeps it alive, while the returned vector owns the
 * bodies. Most tests call timerCallback by hand, so a body takes up a new value at a known moment.
 * Where a value arrives through the message loop, the test pumps it first. The last test stacks
 * several bodies in one column and saves a picture.
 */
#include "modules/effects/GainEffect.h"
#include "scripting/processors/ScriptFixture.h"
#include "support/MessageLoop.h"
#include "support/Painting.h"
#include "support/SyntheticInput.h"
#include "ui/debugging/BroadcasterItemBodies.h"
#include "ui/debugging/JavascriptCodeEditor.h"
#include "ui/debugging/PrefferedSizeWrapper.h"
#include "ui/debugging/VarBodies.h"
#include "ui/style/Fonts.h"
#include "ui/widgets/editors/EditorBase.h"

namespace vexa
{
namespace
{
using ScriptingObjects::ScriptBroadcaster;
using Bodies = std::vector<std::unique_ptr<ComponentWithPreferredSize>>;

class BroadcasterBodies : public test::ScriptFixture
{
protected:
    // Evaluates the name in the compiled script, so it has to be a variable that holds a
    // broadcaster. The object is added to kept, which makes the returned reference good until the
    // end of the test.
    ScriptBroadcaster& get (const juce::String& name)
    {
        // Held while the engine evaluates the name, so that nothing else runs in the script engine
        // meanwhile.
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        kept.add (objectAs<ScriptBroadcaster> (script->getScriptEngine()->evaluate (name)));
        return *kept.getLast();
    }

    /** The bodies of the broadcaster's first source, or of its first target. */
    Bodies sourceBodies (const juce::String& name)
    {
        auto& broadcaster = get (name);
        // Takes the first source, so the script has to attach one before this is called. The same
        // holds for targets below.
        return createSpecialBodies (broadcaster, *broadcaster.getSources().front().get());
    }

    Bodies targetBodies (const juce::String& name)
    {
        auto& broadcaster = get (name);
        return createSpecialBodies (broadcaster, *broadcaster.getTargets().front().get());
    }

    // Gives null both for an index past the end and for a body of another class, so one null check
    // covers the two. The pointer belongs to the vector, which has to outlive it.
    template <typename Body>
    static Body* as (const Bodies& bodies, size_t index)
    {
        return index < bodies.size() ? dynamic_cast<Body*> (bodies[index].get()) : nullptr;
    }

    static juce::Point<int> sizeOf (ComponentWithPreferredSize& body) { return { body.getPreferredWidth(), body.getPreferredHeight() }; }

    juce::ReferenceCountedArray<ScriptBroadcaster> kept;
};

// Placed in front of a test's own script, because the lines after it refer to the knob by its id
// 'k'.
constexpr auto knobs = "const var k = Content.addKnob('k', 0, 0); k.set('max', 10); k.set('text', 'Gain');\n";

TEST_F (BroadcasterBodies, ComponentSourcesAndTargetsShowTheirComponentsValuesAndProperties)
{
    // One broadcaster for each kind of component source. "values" and "properties" also get a
    // listener, so their targets can be compared with their sources.
    compile (juce::String (knobs) + R"(
        const values = Engine.createBroadcaster({ id: "v", args: ["component", "value"] });
        values.attachToComponentValue('k', 'src');
        values.addComponentValueListener('k', 'tgt', function(index, c, v) { return v; });
        const properties = Engine.createBroadcaster({ id: "p", args: ["component", "property", "value"] });
        properties.attachToComponentProperties('k', ['text', 'max'], 'src');
        properties.addComponentPropertyListener('k', ['text'], 'tgt', function(index, c, p, v) { return v; });
        const visible = Engine.createBroadcaster({ id: "s", args: ["id", "isVisible"] });
        visible.attachToComponentVisibility('k', 'src');
        const mouse = Engine.createBroadcaster({ id: "m", args: ["component", "event"] });
        mouse.attachToComponentMouseEvents('k', 'All Callbacks', 'src');)");

    // A value source and a value target have the same body, so one set of checks serves both.
    for (const auto& bodies : { sourceBodies ("values"), targetBodies ("values") })
    {
        ASSERT_NE (as<ComponentValueDisplay> (bodies, 0), nullptr);
        EXPECT_EQ (bodies.size(), 1u);
        EXPECT_EQ (sizeOf (*bodies[0]), juce::Point (170, 52));
    }

    // Kept in named variables because the raw pointers taken from them are used until the end of
    // the test.
    const auto propertySource = sourceBodies ("properties"), propertyTarget = targetBodies ("properties");
    auto* sourceItem = as<ComponentPropertyMapItem> (propertySource, 0);
    auto* targetItem = as<ComponentPropertyMapItem> (propertyTarget, 0);
    ASSERT_NE (sourceItem, nullptr);
    ASSERT_NE (targetItem, nullptr);
    // One child for each property named in the script: 'text' and 'max' at the source, 'text'
    // alone at the target.
    EXPECT_EQ (sourceItem->children.size(), 2);
    EXPECT_EQ (targetItem->children.size(), 1);
    // The item's height follows its rows: a fixed 29 plus the heights of both children.
    EXPECT_EQ (sourceItem->getPreferredHeight(),
               24 + 5 + sourceItem->children[0]->getPreferredHeight() + sourceItem->children[1]->getPreferredHeight());

    const auto visibility = sourceBodies ("visible");
    auto* visibilityItem = as<ComponentPropertyMapItem> (visibility, 0);
    ASSERT_NE (visibilityItem, nullptr);
    // Visibility uses the same item as the properties do, with a single row.
    EXPECT_EQ (visibilityItem->children.size(), 1);

    // Mouse events have no special body, and the result is then an empty vector instead of one
    // with a null in it.
    EXPECT_TRUE (sourceBodies ("mouse").empty());
}

TEST_F (BroadcasterBodies, ARadioGroupShowsEachButtonLitWhileItIsOn)
{
    // The buttons are kept in a script variable, so that scripts run later in this test can set
    // their values.
    compile (R"(var buttons = [];
        for (i = 0; i < 3; i++) { buttons.push(Content.addButton('r' + i, 0, 0)); buttons[i].set('radioGroup', 4); buttons[i].set('text', 'Mode ' + i); }
        const b = Engine.createBroadcaster({ id: "radio", args: ["index"] });
        b.attachToRadioGroup(4, 'src');)");

    const auto bodies = sourceBodies ("b");
    ASSERT_EQ (bodies.size(), 3u);
    EXPECT_EQ (sizeOf (*bodies[2]), juce::Point (100, 28));

    // Sets the three values by script, lets each button read its own, and returns the lit state as
    // a string of digits.
    const auto lit = [&] (const char* buttonValues)
    {
        // The array literal is indexed on the spot: for "[0, 1, 0]" the loop runs
        // buttons[i].setValue([0, 1, 0][i]). An empty result means the script ran without an
        // error.
        EXPECT_EQ (run (juce::String ("for (i = 0; i < 3; i++) buttons[i].setValue(") + buttonValues + "[i]);"), "");
        juce::String shown;

        for (const auto& body : bodies)
        {
            // The cast to a reference throws if a body is of another class, which fails the test
            // at once.
            auto& button = dynamic_cast<RadioButtonItem&> (*body);
            // Called directly, so the button takes up the new value now and not at some later
            // tick.
            button.timerCallback();
            shown << (button.isOn() ? "1" : "0");
        }

        return shown;
    };

    EXPECT_EQ (lit ("[0, 1, 0]"), "010");
    // The second pattern shows that a button also goes out again when its value returns to 0.
    EXPECT_EQ (lit ("[0, 0, 1]"), "001");
}

TEST_F (BroadcasterBodies, AModuleParameterRowReadsItsValueWithOneDecimalAndFadesItsHighlight)
{
    // The module has to exist before the script is compiled, because the script attaches to it by
    // its id.
    auto* gain = add<GainEffect> (chain().getEffectChain(), "Gain1");
    compile (R"(const b = Engine.createBroadcaster({ id: "p", args: ["processorId", "parameterId", "value"] });
        b.attachToModuleParameter('Gain1', ['Gain'], 'src');)");

    // Set before the bodies are made, so the row has the right text from the start, without a
    // tick.
    gain->setAttribute (0, -6.0f, juce::dontSendNotification);
    const auto bodies = sourceBodies ("b");
    ASSERT_EQ (bodies.size(), 1u);
    ASSERT_EQ (bodies[0]->children.size(), 1);
    auto* row = dynamic_cast<ModuleParameterRow*> (bodies[0]->children[0]);
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getPreferredHeight(), 24);
    EXPECT_EQ (bodies[0]->getPreferredHeight(), 24);
    EXPECT_EQ (row->getText(), "Gain1.Gain: -6.0");

    gain->setAttribute (0, -12.3f, juce::dontSendNotification);
    // The tick finds a changed value, renews the text and sets the highlight to full.
    row->timerCallback();
    EXPECT_EQ (row->getText(), "Gain1.Gain: -12.3");
    EXPECT_FLOAT_EQ (row->getHighlight(), 1.0f);

    // Each tick without a change takes 0.05 off: 19 of them bring 1.0 down to 0.05.
    for (int i = 0; i < 19; ++i)
        row->timerCallback();

    EXPECT_NEAR (row->getHighlight(), 0.05f, 1.0e-4f);
    row->timerCallback();
    // Repeated subtraction of 0.05 may leave a tiny rest after the twentieth step. One more tick
    // takes it away, so the last check can ask for exactly 0.
    row->timerCallback();
    EXPECT_EQ (row->getHighlight(), 0.0f);
}

TEST_F (BroadcasterBodies, ARefreshTargetLightsAtEachRefreshAndItsLabelIsItsType)
{
    compile (juce::String (knobs) + R"(const b = Engine.createBroadcaster({ id: "r", args: ["x"] });
        b.addComponentRefreshListener(['k'], 'repaint', 'refresh');)");

    const auto bodies = targetBodies ("b");
    auto* refresh = as<ComponentRefreshDisplay> (bodies, 0);
    ASSERT_NE (refresh, nullptr);
    EXPECT_EQ (refresh->getPreferredHeight(), 32);
    // The label is the refresh type from the script, so the width is that of "repaint" in this
    // font, rounded up, plus 50.
    EXPECT_EQ (refresh->getPreferredWidth(), (int) std::ceil (fonts::monospace (14.0f).getStringWidthFloat ("repaint")) + 50);

    // A tick before any refresh must not light the display.
    refresh->timerCallback();
    EXPECT_EQ (refresh->getHighlight(), 0.0f);

    // The millisecond counter may not have moved since the target was made.
    ASSERT_TRUE (test::pumpUntil (
        [&]
        {
            // Each pass sends a new random value synchronously and then ticks, until a refresh is
            // seen to be later than the last one known.
            get ("b").sendMessageInternal (juce::Array<juce::var> { juce::Random().nextInt() }, true);
            refresh->timerCallback();
            return refresh->getHighlight() == 1.0f;
        }));
    // No message was sent since the last tick, so the fade begins with its first step of 0.05.
    refresh->timerCallback();
    EXPECT_FLOAT_EQ (refresh->getHighlight(), 0.95f);
}

TEST_F (BroadcasterBodies, ComplexDataShowsItsEditorInAFrameOfTwoHundredByOneHundred)
{
    // The table has to be registered under index 0 first, as the broadcaster then attaches to that
    // index of the 'Script' processor.
    compile (R"(const table = Engine.createAndRegisterTableData(0);
        const b = Engine.createBroadcaster({ id: "t", args: ["processorId", "index", "value"] });
        b.attachToComplexData('Table.Content', 'Script', 0, 'src');
        const specs = Engine.createBroadcaster({ id: "s", args: ["sampleRate", "blockSize"] });
        specs.attachToProcessingSpecs('specs');)");

    const auto bodies = sourceBodies ("b");
    using Wrapper = PrefferedSizeWrapper<ComplexDataUIBase::EditorBase, 200, 100>;
    auto* wrapper = as<Wrapper> (bodies, 0);
    ASSERT_NE (wrapper, nullptr);
    ASSERT_NE (wrapper->getContent(), nullptr);

    // The content fills whatever size the wrapper is given, while the preferred size stays at the
    // 200 by 100 of the template arguments.
    wrapper->setSize (300, 120);
    EXPECT_EQ (wrapper->getContentComponent().getBounds(), juce::Rectangle<int> (0, 0, 300, 120));
    EXPECT_EQ (sizeOf (*wrapper), juce::Point (200, 100));

    controller.setBufferSpecifications (48000.0, 128);
    // The new specifications may reach the broadcaster through the message loop. The body is
    // created only once both values have arrived, so that the box has something to show.
    ASSERT_TRUE (test::pumpUntil ([&] { return get ("specs").getSources().front()->createChildArray()[0].size() == 2; }));
    const auto spec = sourceBodies ("specs");
    ASSERT_EQ (spec.size(), 1u);
    auto* box = as<ProcessingSpecBox> (spec, 0);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (sizeOf (*box), juce::Point (128, 50));
    // The sample rate stays a floating point number and the block size an integer, which the JSON
    // text makes visible.
    EXPECT_EQ (juce::JSON::toString (box->specs, true), "[48000.0, 128]");
}

/** A holder that takes the places its "goto" buttons hand it. */
struct EditingHolder final : ApiProviderBase::Holder, ScriptEditorHooks
{
    // The rows tested here don't need a provider, so there is none.
    ApiProviderBase* getProvider() override { return nullptr; }
    // Records the place instead of opening an editor, so a test can count the calls and compare
    // the locations.
    void gotoLocation (const DebugableObjectBase::Location& location) override { shown.push_back (location); }

    std::vector<DebugableObjectBase::Location> shown;
};

TEST_F (BroadcasterBodies, CallSitesAndACallingObjectAreRowsWhoseButtonsHandTheirPlaceToTheHolder)
{
    compile (R"(const b = Engine.createBroadcaster({ id: "c", args: ["x"] });
        b.sendMessage(1, true);
        b.sendMessage(2, true);
        const t = Engine.createTimerObject();
        t.setTimerCallback(b);)");

    auto& broadcaster = get ("b");
    const auto sources = broadcaster.getSources();
    // The two sendMessage calls together form one source. The timer object that uses the
    // broadcaster as its callback is the other.
    ASSERT_EQ (sources.size(), 2u);

    const auto calls = createSpecialBodies (broadcaster, *sources[0].get());
    ASSERT_EQ (calls.size(), 2u);
    auto* first = as<GotoRow> (calls, 0);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->text, "sendMessage");
    EXPECT_EQ (first->getPreferredHeight(), 24);
    EXPECT_GT (first->location.position, 0);
    // The positions follow the script text, so the first call comes before the second. This shows
    // that each row has its own place and not a shared one.
    EXPECT_LT (first->location.position, as<GotoRow> (calls, 1)->location.position);

    const auto object = createSpecialBodies (broadcaster, *sources[1].get());
    ASSERT_EQ (object.size(), 1u);
    EXPECT_EQ (as<GotoRow> (object, 0)->getPreferredHeight(), 28);

    // A script processor is no editor: its button does nothing. A holder that edits takes the place.
    EditingHolder holder;
    // A row built by hand with the first call's location. It gets the recording holder instead of
    // the script processor.
    GotoRow row ("sendMessage", 24, first->location, &holder);
    row.setSize (200, 24);
    // The row is put in a window so that the click can travel the usual way to the button. It is
    // taken off the desktop again before the results are checked.
    test::showInWindow (row);
    test::WindowMouse (row).click (row.gotoButton.getBounds().getCentre().toFloat());
    row.removeFromDesktop();
    ASSERT_EQ (holder.shown.size(), 1u);
    EXPECT_EQ (holder.shown[0].position, first->location.position);
    EXPECT_EQ (holder.shown[0].fileName, first->location.fileName);
}

TEST_F (BroadcasterBodies, AScriptCallbackShowsAnArrayOfPlainValuesElementByElementAndAnythingElseOnOneLine)
{
    // Three kinds of target object: an array of numbers, an array with an object in it, and a
    // single string.
    compile (R"(const plain = Engine.createBroadcaster({ id: "plain", args: ["x"] });
        const numbers = [1, 2, 3];
        plain.addListener(numbers, "numbers", function(x) {});
        const mixed = Engine.createBroadcaster({ id: "mixed", args: ["x"] });
        mixed.addListener([{ a: 1 }, "two"], "mixed", function(x) {});
        const text = Engine.createBroadcaster({ id: "text", args: ["x"] });
        text.addListener("a target", "text", function(x) {});)");

    const auto plain = targetBodies ("plain");
    ASSERT_EQ (plain.size(), 1u);
    auto* elements = as<PrimitiveArrayDisplay> (plain, 0);
    ASSERT_NE (elements, nullptr);
    // One text line for each of the three numbers, plus 16 in all. The line height is rounded
    // before it is multiplied.
    EXPECT_EQ (elements->getPreferredHeight(), 3 * juce::roundToInt (fonts::monospace (14.0f).getHeight()) + 16);
    EXPECT_TRUE (elements->isTimerRunning()) << "it follows the array at the ticks of the controller's updater";

    // An array that holds an object shows each element on its own.
    const auto mixed = targetBodies ("mixed");
    // One body for each of the two elements. The string "two" gets a separate one as well,
    // although it is a plain value, because the object beside it rules out the common display.
    ASSERT_EQ (mixed.size(), 2u);

    for (size_t i = 0; i < mixed.size(); ++i)
    {
        EXPECT_NE (as<SimpleVarBody> (mixed, i), nullptr) << i;
        EXPECT_EQ (as<PrimitiveArrayDisplay> (mixed, i), nullptr) << i;
    }

    // A target that is no array is treated as a single value and gives one body.
    const auto text = targetBodies ("text");
    ASSERT_EQ (text.size(), 1u);
    EXPECT_NE (as<SimpleVarBody> (text, 0), nullptr);
    EXPECT_EQ (as<PrimitiveArrayDisplay> (text, 0), nullptr);
}

TEST_F (BroadcasterBodies, APictureOfTheBodies)
{
    add<GainEffect> (chain().getEffectChain(), "Gain1");
    compile (juce::String (knobs) + R"(const v = Engine.createBroadcaster({ id: "v", args: ["component", "value"] });
        v.attachToComponentValue('k', 'src');
        v.addComponentRefreshListener(['k'], 'changed', 'refresh');
        const p = Engine.createBroadcaster({ id: "p", args: ["processorId", "parameterId", "value"] });
        p.attachToModuleParameter('Gain1', ['Gain', 'Balance'], 'src');
        p.sendMessage(['Gain1', 'Gain', 1], true);
        const s = Engine.createBroadcaster({ id: "s", args: ["sampleRate", "blockSize"] });
        s.attachToProcessingSpecs('specs');)");

    // Stacks the bodies with gaps of 4 and a margin of 6. Its preferred size comes from its
    // children, so they have to be added before resetSize is called.
    struct Column final : juce::Component, ComponentWithPreferredSize
    {
        Column()
        {
            childLayout = Layout::Rows;
            stretchChildren = false;
            childGap = 4;
            marginTop = marginLeft = marginRight = marginBottom = 6;
        }

        int getPreferredWidth() const override { return getWidestChildWidth(); }
        int getPreferredHeight() const override { return getStackedChildHeight(); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff262626)); }
        void resized() override { layoutChildren(); }
    } column;

    controller.setBufferSpecifications (48000.0, 128);
    // Waits as above, so that the specifications box is not created before its values are there.
    ASSERT_TRUE (test::pumpUntil ([&] { return get ("s").getSources().front()->createChildArray()[0].size() == 2; }));
    ASSERT_EQ (run ("k.setValue(0.5);"), "");

    // Creates the bodies with the column as the third argument and moves each one into the column,
    // which owns them from then on.
    auto addAll = [&] (ScriptBroadcaster& broadcaster, const BroadcasterItem& item)
    {
        for (auto& body : createSpecialBodies (broadcaster, item, &column))
            column.addChildWithPreferredSize (std::move (body));
    };

    auto& v = get ("v");
    addAll (v, *v.getSources().front().get());
    addAll (v, *v.getTargets().front().get());
    auto& p = get ("p");
    addAll (p, *p.getSources().front().get());
    auto& s = get ("s");
    // The second source of "p" is its sendMessage call, which adds a row with a button to the
    // picture.
    addAll (p, *p.getSources()[1].get());
    addAll (s, *s.getSources().front().get());
    // Value source, refresh target, parameter source, call row and specifications box. The two
    // parameters, 'Gain' and 'Balance', are rows inside a single body and count once.
    ASSERT_EQ (column.children.size(), 5);

    column.resetSize();
    // One tick by hand lets the value display take up the knob's 0.5 before the picture is
    // painted.
    dynamic_cast<ComponentValueDisplay&> (*column.children[0]).timerCallback();
    test::savePicture (test::paintToImage (column), "BroadcasterBodies");
}
} // namespace
} // namespace vexa
