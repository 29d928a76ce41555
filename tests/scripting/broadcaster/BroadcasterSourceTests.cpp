/*
 * Runs small scripts that attach a script broadcaster to a component, module, table, button group,
 * menu or the processing specification, then changes that source and checks what a script listener
 * records. Most tests compile through a helper that attaches the source first and adds the
 * listener second, so the replay of current values is kept apart in `initial` and later messages
 * collect in `seen`. Changes come either from script code run under the script lock or from direct
 * C++ calls, and tests pump messages until the log matches the expected text. Many tests end by
 * removing the source and repeating a change that must leave the log empty. The later tests turn
 * to targets that write to components, to repeated equal messages, and to the errors that misuse
 * reports.
 */
#include "modules/effects/CurveEq.h"
#include "scripting/broadcaster/BroadcasterItems.h"
#include "scripting/content/ScriptComponent.h"
#include "scripting/processors/ScriptFixture.h"
#include "support/MessageLoop.h"

namespace vexa::test
{
namespace
{
using ScriptingObjects::ScriptBroadcaster;

/** Each test attaches a broadcaster "b" to one kind of source, whose messages a listener writes to "seen", components by
    their ids.
*/
class BroadcasterSource : public ScriptFixture
{
protected:
    // Needs `attach` to refer to the broadcaster as `b`, and to use the id 'src' if the test later
    // calls expectSilentAfterRemoval. `arguments` is the bracketed list placed between the call's
    // parentheses. `objectName` is a script expression over `x`, pasted into `named`, so a test
    // can log objects that should not be asked for an id.
    void compileWith (const juce::String& arguments, const juce::String& setup, const juce::String& attach,
                      const juce::String& objectName = "x.getId()")
    {
        // The order of the pieces matters: setup creates the components, attach connects the
        // source, and only then is the listener added. What the listener hears on being added goes
        // into `initial`, and `seen` is emptied for the changes to come. The listener logs three
        // values whatever the broadcaster's argument count, so a message of two arguments ends in
        // "undefined", as in "k 0.5 undefined".
        compile (setup + R"(
            var seen = [];
            function named(x) { return typeof x == "object" ? )"
                 + objectName + R"( : x; }
            const b = Engine.createBroadcaster()"
                 + arguments + R"();
            )" + attach
                 + R"(
            b.addListener("", "log", function(p, q, r) { seen.push([named(p), named(q), named(r)].join(" ")); });
            const initial = seen.join(" | ");
            seen = [];)");
    }

    // Returns a copy, so a test can go on calling the listener's functions after the source has
    // been removed. A component without listeners gives a default-constructed value, which is why
    // callers that depend on a listener should check the list size first.
    static ScriptComponent::MouseListenerData firstMouseListener (ScriptComponent& c)
    {
        std::optional<ScriptComponent::MouseListenerData> first;
        c.getMouseListeners().forEach (
            [&] (const auto& listener)
            {
                // The lambda has no way to end the iteration, so it runs for later listeners too
                // and must not overwrite the first one.
                if (! first)
                    first = listener;
            });
        return first.value_or (ScriptComponent::MouseListenerData());
    }

    // Runs code in the engine that the last compile set up, so it sees that script's variables.
    // The fatal assertion leaves only this helper: after a script error the calling test carries
    // on with its next line.
    void run (const juce::String& code)
    {
        // Code run from the test takes the script lock for the whole call, and gives it up before
        // the caller starts pumping messages.
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        const auto result = script->getScriptEngine()->runCode (code);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    }

    juce::String seen() { return evaluate ("seen.join(' | ')"); }

    // Compares the whole log since it was last cleared, not just its last entry. An unexpected
    // message that arrives before the expected one therefore makes the match fail, and tests use
    // this to prove that something was not sent.
    bool pumpUntilSeen (const juce::String& expected)
    {
        return pumpUntil ([&] { return seen() == expected; });
    }

    /** After the source is removed, the same change is heard no more. */
    void expectSilentAfterRemoval (const std::function<void()>& change)
    {
        // The log is cleared and the source removed in one run, with no pumping between them.
        // `change` must differ from the present state, since setting an equal value could be
        // silent even with the source still attached.
        run ("seen = []; b.removeSource('src');");
        change();
        // Silence cannot be waited for as a condition, so whatever is pending is delivered first
        // and the log is read afterwards.
        pumpPending();
        EXPECT_EQ (seen(), "");
    }

    ScriptComponent* component (const juce::String& name)
    {
        return script->getScriptingContent()->getComponentByName (toIdentifier (name)).get();
    }
};

TEST_F (BroadcasterSource, ComponentValue)
{
    compileWith (R"(["component", "value"])", "var k = Content.addKnob('k', 0, 0);", "b.attachToComponentValue('k', 'src');");
    // The knob's starting value is replayed to the listener when it is added, although nothing has
    // changed yet.
    EXPECT_EQ (evaluate ("initial"), "k 0.0 undefined");

    run ("k.setValue(0.5);");
    EXPECT_TRUE (pumpUntilSeen ("k 0.5 undefined"));
    expectSilentAfterRemoval ([this] { run ("k.setValue(0.75);"); });
}

TEST_F (BroadcasterSource, AValueSetOnTheAudioThreadReachesTheBroadcasterFromTheMessageThread)
{
    // The listener ignores values other than 0.9, so the replay of the knob's starting value adds
    // no entry. It pushes true when the delivering thread is not the audio thread, so "[true]"
    // means one delivery, made elsewhere.
    compile (R"(var threads = [];
                var k = Content.addKnob('k', 0, 0);
                const b = Engine.createBroadcaster(["component", "value"]);
                b.attachToComponentValue('k', 'src');
                b.addListener("", "log", function(c, v) { if (v == 0.9) threads.push(Threads.getCurrentThread() != Threads.Audio); });)");

    auto* knob = component ("k");
    std::atomic<bool> sent { false };
    {
        // The callback can run more than once; the atomic exchange lets just the first run set the
        // value, which keeps the expected result at a single entry. The inner scope destroys the
        // audio thread object before the script is evaluated below.
        const TestAudioThread audio (controller,
                                     [&] (const auto&)
                                     {
                                         if (! sent.exchange (true))
                                             knob->setValue (0.9);
                                     });

        // `sent` turns true before setValue is called, so this wait shows only that the callback
        // was reached. The delivery itself is waited for separately, after the scope.
        ASSERT_TRUE (pumpUntil ([&] { return sent.load(); }));
    }

    ASSERT_TRUE (pumpUntil ([&] { return evaluate ("threads.length") != "0"; }));
    EXPECT_EQ (evaluate ("threads"), "[true]");
}

TEST_F (BroadcasterSource, ComponentVisibilityFollowsTheParents)
{
    compileWith (R"(["id", "isVisible"])",
                 "var p = Content.addPanel('p', 0, 0); var button = Content.addButton('button', 0, 0); button.set('parentComponent', 'p');",
                 "b.attachToComponentVisibility('button', 'src');");
    EXPECT_EQ (evaluate ("initial"), "button 1 undefined");

    // Only the parent is hidden and the button's own property is left alone, so the 0 in the next
    // line comes from the button's visibility combined with its parent's.
    run ("p.set('visible', false);");
    EXPECT_TRUE (pumpUntilSeen ("button 0 undefined"));
    expectSilentAfterRemoval ([this] { run ("p.set('visible', true);"); });
}

TEST_F (BroadcasterSource, AValueOrVisibilitySourceOfTheWrongSizeIsKeptAndToldOnTheErrorChannel)
{
    // One argument is too few for both kinds of source below, which need two.
    compile ("var k = Content.addKnob('k', 0, 0); const one = Engine.createBroadcaster(['x']);");

    const std::pair<const char*, const char*> cases[] {
        { "one.attachToComponentValue('k', 'value');",
          "If you want to attach a broadcaster to value events, it needs two parameters (component, value)" },
        { "one.attachToComponentVisibility('k', 'visibility');",
          "If you want to attach a broadcaster to visibility events, it needs two parameters (id, isVisible)" },
    };

    auto broadcaster = objectAs<ScriptBroadcaster> (script->getScriptEngine()->evaluate ("one"));

    // The two cases share one broadcaster, so its list of sources grows with each pass and the
    // newest source is at the back.
    for (const auto& [code, message] : cases)
    {
        run (code);
        const auto& [item, text] = broadcaster->errorChannel.getLastValues();
        EXPECT_EQ (text, message) << code;
        ASSERT_FALSE (broadcaster->getSources().empty());
        // The error channel names the source the error belongs to. Comparing it with the last
        // source shows that the mismatched source was added and not dropped.
        EXPECT_EQ (item, broadcaster->getSources().back().get()) << code;
    }

    // Both attachments remain, even though each one reported an error.
    EXPECT_EQ (broadcaster->getSources().size(), 2u);
}

TEST_F (BroadcasterSource, ComponentPropertiesAndAnIllegalId)
{
    compileWith (R"(["component", "property", "value"])", "var k = Content.addKnob('k', 0, 0);",
                 "b.attachToComponentProperties('k', ['text', 'noSuchProperty'], 'src');");

    // Attaching has already happened during compile, so the error is read back from the channel's
    // last values. The unknown id does not spoil the list: 'text' is still watched, as the next
    // step shows.
    auto broadcaster = objectAs<ScriptBroadcaster> (script->getScriptEngine()->evaluate ("b"));
    EXPECT_EQ (std::get<1> (broadcaster->errorChannel.getLastValues()), "Illegal property id: noSuchProperty");

    run ("seen = []; k.set('text', 'Level');");
    EXPECT_TRUE (pumpUntilSeen ("k text Level"));
    expectSilentAfterRemoval ([this] { run ("k.set('text', 'Other');"); });
}

TEST_F (BroadcasterSource, ModuleParameterSendsEachRealChangeAndEnabledSendsTheInvertedBypass)
{
    auto* gain = add<GainEffect> (chain().getEffectChain(), "Gain1");
    compileWith (R"(["processorId", "parameterId", "value"])", "", "b.attachToModuleParameter('Gain1', ['Gain', 'Enabled'], 'src');");
    // The replay puts Enabled before Gain, although the attachment lists Gain first. Enabled is
    // the bypass inverted: an effect that is not bypassed is sent as 1.0, and bypassing it below
    // sends 0.0.
    EXPECT_EQ (evaluate ("initial"), "Gain1 Enabled 1.0 | Gain1 Gain 0.5");

    gain->setAttribute (0, 0.25f, juce::sendNotificationAsync);
    ASSERT_TRUE (pumpUntilSeen ("Gain1 Gain 0.25"));
    // Gain is already 0.25, so this call must send nothing. The bypass that follows serves as a
    // marker: had the repeat been sent, a second "Gain1 Gain 0.25" would stand in the log and the
    // exact comparison would fail.
    gain->setAttribute (0, 0.25f, juce::sendNotificationAsync);
    gain->setBypassed (true, juce::sendNotificationAsync);
    ASSERT_TRUE (pumpUntilSeen ("Gain1 Gain 0.25 | Gain1 Enabled 0.0"));

    expectSilentAfterRemoval (
        [gain]
        {
            // Both calls move away from the current state (0.25 and bypassed), so either would be
            // heard if its listener were still in place.
            gain->setAttribute (0, 0.75f, juce::sendNotificationAsync);
            gain->setBypassed (false, juce::sendNotificationAsync);
        });
}

TEST_F (BroadcasterSource, APropertySetBackToItsDefaultIsSentAsTheDefault)
{
    // A knob's default text is its own id. Starting from 'Level' makes the later change to 'k' a
    // real change that also returns the property to its default.
    compileWith (R"(["component", "property", "value"])", "var k = Content.addKnob('k', 0, 0); k.set('text', 'Level');",
                 "b.attachToComponentProperties('k', 'text', 'src');");

    // The component's tree keeps no default, so the source hears the property go and sends what the component now has.
    run ("k.set('text', 'k');");
    EXPECT_FALSE (component ("k")->getPropertyValueTree().hasProperty ("text"));
    EXPECT_TRUE (pumpUntilSeen ("k text k")) << seen();
}

TEST_F (BroadcasterSource, ModuleParameterSendsAModulatorsIntensityAndABypassAsIs)
{
    auto* gain = add<GainEffect> (chain().getEffectChain(), "Gain1");
    // The cast to a reference throws if the gain modulation slot is not a chain, so a wrong setup
    // stops here instead of handing on a null pointer.
    auto& gainChain = dynamic_cast<Chain&> (*chain().getChildProcessor (ModulatorSynth::GainModulation));
    auto* lfo = add<SteadyModulator> (gainChain, "LFO", ModulationMode::GainMode);

    // The two attachments share the id 'src', and removing by id takes one source at a time. The
    // test therefore ends with removeAllSources and not with expectSilentAfterRemoval.
    compileWith (R"(["processorId", "parameterId", "value"])", "",
                 "b.attachToModuleParameter('LFO', 'Intensity', 'src'); b.attachToModuleParameter('Gain1', 'Bypassed', 'src');");
    // 'Bypassed' passes the state on unchanged, so an active effect reads 0.0, the opposite of
    // what 'Enabled' gives for the same state.
    EXPECT_EQ (evaluate ("initial"), "LFO Intensity 1.0 | Gain1 Bypassed 0.0");

    lfo->setIntensity (0.5f);
    // Waiting here before the bypass changes fixes the order of the two entries in the log.
    ASSERT_TRUE (pumpUntilSeen ("LFO Intensity 0.5")) << seen();
    gain->setBypassed (true, juce::sendNotificationAsync);
    ASSERT_TRUE (pumpUntilSeen ("LFO Intensity 0.5 | Gain1 Bypassed 1.0")) << seen();

    run ("seen = []; b.removeAllSources();");
    lfo->setIntensity (0.25f);
    gain->setBypassed (false, juce::sendNotificationAsync);
    pumpPending();
    EXPECT_EQ (seen(), "");
}

TEST_F (BroadcasterSource, ModuleParameterLeavesOutWhatItCannotFind)
{
    add<GainEffect> (chain().getEffectChain(), "Gain1");
    // Two modules and three parameters could give six pairs. The missing module, the unknown name
    // and the number 7 each drop out, which leaves the single pair of Gain1 and Gain.
    compileWith (R"(["processorId", "parameterId", "value"])", "",
                 "b.attachToModuleParameter(['Gain1', 'Nowhere'], ['Gain', 'Unknown', 7], 'src');");
    EXPECT_EQ (evaluate ("initial"), "Gain1 Gain 0.5");
}

TEST_F (BroadcasterSource, EqEvents)
{
    auto* eq = add<CurveEq> (chain().getEffectChain(), "EQ");
    // The invalid type 'Sideways' stands beside a valid one to show that 'BandAdded' is still
    // attached.
    compileWith (R"(["eventType", "value"])", "", "b.attachToEqEvents('EQ', ['BandAdded', 'Sideways'], 'src');");

    eq->addFilterBand (1000.0, 3.0);
    // The value sent with the event is the index of the new band, 0 for the first one.
    EXPECT_TRUE (pumpUntilSeen ("BandAdded 0 undefined"));
    expectSilentAfterRemoval ([eq] { eq->addFilterBand (2000.0, 3.0); });
}

TEST_F (BroadcasterSource, ModulesOfTwoTypesAreBothWatched)
{
    add<GainEffect> (chain().getEffectChain(), "Gain1");
    // The parameter is given as the number 0, so one list can serve two modules whose parameter
    // names differ.
    compileWith (R"(["processorId", "parameterId", "value"])", "", "b.attachToModuleParameter(['Gain1', 'Master Chain'], [0], 'src');");
    // Only the start of the text is compared, so the check does not depend on the name or value of
    // the chain's first parameter.
    EXPECT_TRUE (evaluate ("initial").startsWith ("Gain1 Gain 0.5 | Master Chain ")) << evaluate ("initial");
}

TEST_F (BroadcasterSource, EqEventsWithoutTypesHearEveryType)
{
    auto* eq = add<CurveEq> (chain().getEffectChain(), "EQ");

    // An empty list, an empty string and undefined must all mean that no type is filtered out.
    for (const auto* types : { "[]", "''", "undefined" })
    {
        compileWith (R"(["eventType", "value"])", "", juce::String ("b.attachToEqEvents('EQ', ") + types + ", 'src');");
        eq->addFilterBand (1000.0, 3.0);
        // Each pass compiles a new script, but the EQ and its bands stay. The index of the added
        // band therefore grows from pass to pass (0, then 1, then 2) and is worked out from the
        // current number of bands.
        EXPECT_TRUE (pumpUntilSeen ("BandAdded " + juce::String (eq->getNumFilterBands() - 1) + " undefined")) << types << ": " << seen();
    }
}

TEST_F (BroadcasterSource, ComplexDataQueuesOnlyForMoreThanOneItem)
{
    // With one index, a message equal to the last one is dropped, so two sends give one delivery.
    // With two indexes the queue is on and both are delivered.
    const std::pair<const char*, const char*> cases[] { { "0", "1" }, { "[0, 1]", "2" } };

    for (const auto& [indexes, deliveries] : cases)
    {
        compile (juce::String ("var count = 0; Engine.createAndRegisterTableData(0); Engine.createAndRegisterTableData(1);"
                               "const b = Engine.createBroadcaster(['processorId', 'index', 'value']);"
                               "b.attachToComplexData('Table.Content', 'Script', ")
                 + indexes + ", 'src'); b.addListener('', 'count', function(p, i, v) { count++; });");

        // Adding the listener may already have counted a replay, so the count starts again just
        // before the two equal messages.
        run ("count = 0; b.sendSyncMessage(['Script', 0, 'x']); b.sendSyncMessage(['Script', 0, 'x']);");
        EXPECT_EQ (evaluate ("count"), deliveries) << indexes;
    }
}

TEST_F (BroadcasterSource, TableContent)
{
    compileWith (R"(["processorId", "index", "value"])", "const table = Engine.createAndRegisterTableData(0);",
                 "b.attachToComplexData('Table.Content', 'Script', 0, 'src');");
    EXPECT_TRUE (evaluate ("initial").startsWith ("Script 0 "));

    run ("table.addTablePoint(0.5, 0.25);");
    const auto text = evaluate ("table.getTablePointsAsArray().length");
    // The encoded table content is long and not known in advance, so the wait asks only for an
    // entry with the right prefix that differs from the replayed one.
    ASSERT_TRUE (pumpUntil ([&] { return seen().startsWith ("Script 0 ") && seen() != evaluate ("initial"); }));
    // `text` holds the number of points read after the addition, not the content of the message.
    // It shows that the script's table did take the new point.
    EXPECT_EQ (text, "3");
    // The value sent is the table's complete content in its Base64 form, compared with the same
    // table read directly from the processor.
    EXPECT_EQ (seen(), "Script 0 " + script->getComplexBaseType (plyx::ExternalData::DataType::Table, 0)->toBase64String());
    expectSilentAfterRemoval ([this] { run ("table.addTablePoint(0.75, 0.25);"); });
}

TEST_F (BroadcasterSource, TableDisplaySendsOnlyWhereItIsRead)
{
    compileWith (R"(["processorId", "index", "value"])", "const table = Engine.createAndRegisterTableData(0);",
                 "b.attachToComplexData('Table.Display', 'Script', 0, 'src');");

    auto* table = script->getComplexBaseType (plyx::ExternalData::DataType::Table, 0);
    table->sendDisplayIndexMessage (0.5f);
    ASSERT_TRUE (pumpUntilSeen ("Script 0 0.5")) << seen();

    // A change of content, sent before the next position, reaches no display source.
    run ("table.addTablePoint(0.5, 0.25);");
    table->sendDisplayIndexMessage (0.75f);
    // The two positions bracket the change of content. A display source that also reacted to
    // content would have put an entry between them.
    EXPECT_TRUE (pumpUntilSeen ("Script 0 0.5 | Script 0 0.75")) << seen();
}

TEST_F (BroadcasterSource, ComplexDataRefusesAnUnknownType)
{
    compileWith (R"(["processorId", "index", "value"])", "Engine.createAndRegisterTableData(0);",
                 "b.attachToComplexData('ConstantLookup.Content', 'Script', 0, 'src');");
    // removeSource returns false when no source has the id, so the refused type left nothing
    // attached.
    EXPECT_EQ (evaluate ("b.removeSource('src')"), "false");
}

TEST_F (BroadcasterSource, ProcessingSpecsAfterAPrepare)
{
    compileWith (R"(["sampleRate", "blockSize"])", "", "b.attachToProcessingSpecs('src');");
    // With no specification to replay, the target is still called once, but without values, so all
    // three logged fields are undefined.
    EXPECT_EQ (evaluate ("initial"), "undefined undefined undefined") << "a target added before any specification hears an empty list";

    controller.setBufferSpecifications (48000.0, 128);
    // The sample rate arrives as a floating-point number and the block size as an integer, which
    // is why they print as 48000.0 and 128.
    EXPECT_TRUE (pumpUntilSeen ("48000.0 128 undefined"));
    expectSilentAfterRemoval ([this] { controller.setBufferSpecifications (44100.0, 256); });
}

TEST_F (BroadcasterSource, RadioGroupSendsTheIndexOfTheButtonSwitchedOnAndFollowsItsMessages)
{
    // The second button is switched on before the source attaches, so the group has an index to
    // start from and the replay sends 1.
    compileWith (R"(["index"])",
                 "var buttons = [];"
                 "for (i = 0; i < 3; i++) { buttons.push(Content.addButton('r' + i, 0, 0)); buttons[i].set('radioGroup', 4); }"
                 "buttons[1].setValue(1);",
                 "b.attachToRadioGroup(4, 'src');");
    EXPECT_EQ (evaluate ("initial"), "1 undefined undefined");

    auto* third = component ("r2");
    third->setValue (true);
    // Switching on the third button also switches off the second, yet the log holds one entry: the
    // button going off sends no index of its own.
    EXPECT_TRUE (pumpUntilSeen ("2 undefined undefined"));
    EXPECT_EQ (evaluate ("[buttons[0].getValue(), buttons[1].getValue(), buttons[2].getValue()]"), "[false, false, true]");

    // Switching off the active button leaves the group with none on. No index describes that
    // state, so nothing is sent and the earlier entry stays alone in the log.
    third->setValue (false);
    pumpPending();
    EXPECT_EQ (seen(), "2 undefined undefined");
    expectSilentAfterRemoval ([this] { component ("r0")->setValue (true); });
}

TEST_F (BroadcasterSource, ARadioGroupWithNoButtonOnStartsAtTheDefaultValue)
{
    // The broadcaster is created with a default of 2 for its argument and no button is on. The
    // source must take its starting index from that default.
    compile (R"(for (i = 0; i < 3; i++) Content.addButton('r' + i, 0, 0).set('radioGroup', 2);
                const b = Engine.createBroadcaster({"id": "radio", "args": {"index": 2}});
                b.attachToRadioGroup(2, 'src');)");

    auto broadcaster = objectAs<ScriptBroadcaster> (script->getScriptEngine()->evaluate ("b"));
    auto* radio = broadcaster->findSource<ScriptBroadcaster::RadioGroupListener>();
    ASSERT_NE (radio, nullptr);
    EXPECT_EQ (radio->currentIndex.load(), 2);
    EXPECT_EQ (radio->getInitialArguments (0), juce::Array<juce::var> { 2 });
}

TEST_F (BroadcasterSource, ModuleParametersGivenAsNumbersAreSentAsNumbersAndReplayedByName)
{
    auto* gain = add<GainEffect> (chain().getEffectChain(), "Gain1");
    compileWith (R"(["processorId", "parameterId", "value"])", "", "b.attachToModuleParameter('Gain1', [0], 'src');");
    // The same parameter is known in two ways: the replay to a new target uses its name, while
    // live changes below carry the number 0 that the script passed.
    EXPECT_EQ (evaluate ("initial"), "Gain1 Gain 0.5") << "a target added later hears the name";

    gain->setAttribute (0, 0.25f, juce::sendNotificationAsync);
    ASSERT_TRUE (pumpUntilSeen ("Gain1 0 0.25"));

    auto broadcaster = objectAs<ScriptBroadcaster> (script->getScriptEngine()->evaluate ("b"));
    auto* source = broadcaster->findSource<ScriptBroadcaster::ModuleParameterListener>();
    ASSERT_NE (source, nullptr);
    // These arguments also keep the number, unlike the replay by name, and hold the current value
    // of 0.25 and not the 0.5 heard at first.
    EXPECT_EQ (source->getInitialArguments (0), (juce::Array<juce::var> { "Gain1", 0, 0.25 }));
}

TEST_F (BroadcasterSource, ContextMenuPicksAndItemStates)
{
    // The one state function answers every question about an item: for "text" it returns the
    // label, and for other questions whether the index equals `ticked`. Item 1 therefore reads as
    // both ticked and enabled, and the others as neither.
    compileWith (R"(["component", "menuItemIndex"])", "var k = Content.addKnob('k', 0, 0); var ticked = 1;",
                 R"(b.attachToContextMenu('k', function(what, index) { return what == "text" ? "Item " + index : index == ticked; },
                                          ["A", "B", "C"], 'src', false);)");

    auto* knob = component ("k");
    ASSERT_EQ (knob->getMouseListeners().size(), 1);
    const auto listener = firstMouseListener (*knob);
    EXPECT_EQ (listener.itemsFunction(), juce::StringArray ({ "A", "B", "C" }));
    EXPECT_EQ (listener.textFunction (2).toString(), "Item 2");
    EXPECT_TRUE (listener.tickedFunction (1));
    EXPECT_FALSE (listener.enabledFunction (0));
    EXPECT_FALSE (listener.tickedFunction (3));
    // The menu has items 0 to 2. An index on either side of that range gives false as a bool, not
    // a text.
    EXPECT_TRUE (listener.textFunction (-1).isBool() && ! listener.textFunction (-1)) << "beyond the states, as without a source";
    EXPECT_TRUE (listener.textFunction (3).isBool());
    // The last argument of the attachment picks the mouse button: false stands for the right one.
    EXPECT_EQ (listener.popupModifiers, juce::ModifierKeys::rightButtonModifier);

    {
        // A menu pick is imitated by calling the listener's function directly, so the test takes
        // the script lock itself. The argument array is passed by pointer with its length of 2 and
        // has to live until the call returns; it holds the component and the index of the picked
        // item.
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        const juce::var arguments[] { knob, 2 };
        listener.callable->callWithThisObject (*script->getScriptEngine(), { {}, arguments, 2 }, nullptr, nullptr);
    }

    EXPECT_TRUE (pumpUntilSeen ("k 2 undefined"));

    // The states are asked again on demand, and after each delivery.
    run ("ticked = 0; b.refreshContextMenuState();");
    // The answers are stored and not asked for on each read, so a new value of `ticked` shows only
    // after a refresh.
    EXPECT_TRUE (listener.tickedFunction (0));
    // No refresh is requested here: delivering the message is enough to have the states asked
    // again, and item 2 becomes the ticked one.
    run ("ticked = 2; b.sendSyncMessage([k, 1]);");
    EXPECT_TRUE (listener.tickedFunction (2));
    EXPECT_FALSE (listener.tickedFunction (0));

    run ("b.removeSource('src');");
    EXPECT_EQ (knob->getMouseListeners().size(), 0);
    // `listener` is a copy that outlives its registration, so its functions can still be called.
    // With the source gone they must answer false and not use the states kept before.
    EXPECT_FALSE (listener.tickedFunction (2)) << "no menu source is left to ask";
    EXPECT_EQ (listener.textFunction (0), juce::var (false));
}

TEST_F (BroadcasterSource, MouseEventsRegisterAtTheirLevel)
{
    compileWith (R"(["component", "event"])", "var k = Content.addKnob('k', 0, 0);",
                 "b.attachToComponentMouseEvents('k', 'Clicks Only', 'src');");

    auto* knob = component ("k");
    ASSERT_EQ (knob->getMouseListeners().size(), 1);
    // The level's name is translated to its number, and 'Clicks Only' is 2.
    EXPECT_EQ (firstMouseListener (*knob).callbackLevel, 2);
    run ("b.removeSource('src');");
    EXPECT_EQ (knob->getMouseListeners().size(), 0);
}

TEST_F (BroadcasterSource, RoutingMatrix)
{
    add<SteadyModulator> (dynamic_cast<Chain&> (*chain().getChildProcessor (ModulatorSynth::GainModulation)), "LFO",
                          ModulationMode::GainMode);
    // The last argument makes `named` log the word "matrix" for an object, so the matrix is never
    // asked for an id.
    compileWith (R"(["processorId", "matrix"])", "", "b.attachToRoutingMatrix(['Master Chain', 'LFO'], 'src');", "'matrix'");
    // The modulator has no routing matrix, but it still gets an entry in the replay, with
    // undefined in place of the matrix.
    EXPECT_EQ (evaluate ("initial"), "Master Chain matrix undefined | LFO undefined undefined");

    run ("seen = [];");
    chain().getMatrix().addConnection (0, 1);
    // The change message is sent explicitly, so the broadcast does not depend on whether adding a
    // connection sends one.
    chain().getMatrix().sendChangeMessage();
    EXPECT_TRUE (pumpUntil ([&] { return seen().startsWith ("Master Chain "); }));
    expectSilentAfterRemoval ([this] { chain().getMatrix().sendChangeMessage(); });
}

//==============================================================================
TEST_F (BroadcasterSource, ComponentTargetsSetValuesPropertiesAndRefresh)
{
    // Here the broadcasters drive components instead of listening to them. Without a function, the
    // value target passes on the value it is sent; with one, the function's result is set. A
    // target with a single component calls its function with index -1, so 0.2 becomes 0.4; any
    // other index would give 0.
    compile (R"(var a = Content.addKnob('a', 0, 0);
                var c = Content.addKnob('c', 0, 0);
                const values = Engine.createBroadcaster(["component", "value"]);
                values.addComponentValueListener(['a', 'c'], 'value', undefined);
                const scaled = Engine.createBroadcaster(["value"]);
                scaled.addComponentValueListener('c', 'scaled', function(index, value) { return index == -1 ? value * 2 : 0; });
                const props = Engine.createBroadcaster(["component", "property", "value"]);
                props.addComponentPropertyListener(['a', 'c'], ['text'], 'linked', undefined);
                const empty = Engine.createBroadcaster(["value"]);
                empty.addComponentValueListener('a', 'nothing', function(index, value) {});)");

    // The steps build on each other and must stay in this order: the last one expects `a` to hold
    // the 0.25 set by the first. In the property step, the component named in the message keeps
    // its own text and only the other one is changed, whereas the value step leaves both at 0.25.
    const std::tuple<const char*, const char*, const char*> steps[] {
        { "values.sendSyncMessage([a, 0.25]);", "[a.getValue(), c.getValue()]", "[0.25, 0.25]" },
        { "scaled.sendSyncMessage(0.2);", "c.getValue()", "0.4" },
        { "props.sendSyncMessage([a, 'text', 'Linked']);", "[a.get('text'), c.get('text')]", "[a, Linked]" },
        { "empty.sendSyncMessage(0.9);", "a.getValue()", "0.25" },
    };

    for (const auto& [code, expression, expected] : steps)
    {
        run (code);
        EXPECT_EQ (evaluate (expression), expected) << code;
    }

    auto empty = objectAs<ScriptBroadcaster> (script->getScriptEngine()->evaluate ("empty"));
    // A function that returns nothing leaves the component alone. The error is kept as the result
    // of the delivery, and the script that sent the message still ran without failing.
    EXPECT_EQ (empty->getLastDeliveryResult().getErrorMessage(), "You need to return a value");

    // A property target that the display switched off sets nothing.
    auto props = objectAs<ScriptBroadcaster> (script->getScriptEngine()->evaluate ("props"));
    props->getTargets().front()->enabled = false;
    run ("props.sendSyncMessage([a, 'text', 'Off']);");
    EXPECT_EQ (evaluate ("c.get('text')"), "Linked");
}

TEST_F (BroadcasterSource, APropertyTargetSetsWhatItCanBeforeAnIllegalPropertyAndTakesWhatItsFunctionGives)
{
    compile (R"(var a = Content.addKnob('a', 0, 0);
                var c = Content.addKnob('c', 0, 0);
                const props = Engine.createBroadcaster(["component", "property", "value"]);
                props.addComponentPropertyListener(['a', 'c'], ['text', 'noSuch'], 'bad', undefined);
                const made = Engine.createBroadcaster(["value"]);
                made.addComponentPropertyListener(['a', 'c'], 'text', 'made', function(index, value) { return "T" + index + value; });)");

    run ("props.sendSyncMessage([a, 'text', 'X']);");
    // `a` is the component in the message and is skipped. `c` takes the text before the illegal
    // property ends the delivery, so what was set by then is not undone.
    EXPECT_EQ (evaluate ("[a.get('text'), c.get('text')]"), "[a, X]");
    auto props = objectAs<ScriptBroadcaster> (script->getScriptEngine()->evaluate ("props"));
    EXPECT_EQ (props->getLastDeliveryResult().getErrorMessage(), "illegal property noSuch");

    run ("made.sendSyncMessage(5);");
    // This broadcaster has one argument and its message names no component, so both knobs are set.
    // With two components the function gets their positions, giving "T" + 0 + 5 and "T" + 1 + 5.
    EXPECT_EQ (evaluate ("[a.get('text'), c.get('text')]"), "[T05, T15]");
}

TEST_F (BroadcasterSource, AValueFunctionOfOneComponentGetsTheIndexMinusOneAndARefreshCallsTheControlCallback)
{
    // The body of the control callback is set before compile, and it uses the `changes` array that
    // the compiled script declares.
    setCallback (JavascriptMidiProcessor::onControl, "changes.push(number.getId());");
    compile (R"(var changes = [];
                var indexes = [];
                var a = Content.addKnob('a', 0, 0);
                const values = Engine.createBroadcaster(["value"]);
                values.addComponentValueListener(['a'], 'list of one', function(index, value) { indexes.push(index); return value; });
                const refresh = Engine.createBroadcaster(["value"]);
                refresh.addComponentRefreshListener(['a'], 'changed', 'refresh');)");

    run ("indexes = []; changes = []; values.sendSyncMessage(0.3);");
    // A list with one name is treated like a single name, so the index is -1 and not 0.
    EXPECT_EQ (evaluate ("indexes"), "[-1]");
    EXPECT_EQ (evaluate ("a.getValue()"), "0.3");

    // A component coalesces the changes it is told of before its callback runs: each send waits for the last one's.
    for (const auto* send : { "refresh.sendSyncMessage(1);", "refresh.sendSyncMessage(2);" })
    {
        // The count is read again before each send, so each wait asks for exactly one callback
        // more than there was.
        const auto before = evaluate ("changes.length").getIntValue();
        run (send);
        ASSERT_TRUE (pumpUntil ([&] { return evaluate ("changes.length").getIntValue() == before + 1; })) << send;
    }

    EXPECT_EQ (evaluate ("changes"), "[a, a]");
}

TEST_F (BroadcasterSource, ItsAttachModeDecidesWhetherAnEqualMessageIsDeliveredAgain)
{
    // The expected count is kept as text because evaluate returns text. The order of the fields
    // has to match the structured binding in the loop below.
    struct Case
    {
        const char *arguments, *attach, *message, *deliveries;
    };

    // A count of "2" means that the attachment turned the queue on and the equal message was
    // delivered again; "1" means that the repeat was dropped. Mouse, menu, module parameter and
    // routing sources belong to the first kind, the processing specification and the component
    // value to the second.
    const Case cases[] {
        { "['component', 'event']", "b.attachToComponentMouseEvents('k', 'Clicks Only', 'src');", "['k', 1]", "2" },
        { "['component', 'menuItemIndex']", "b.attachToContextMenu('k', function(what, index) { return false; }, ['A'], 'src', false);",
          "['k', 1]", "2" },
        { "['processorId', 'parameterId', 'value']", "b.attachToModuleParameter('Gain1', 'Gain', 'src');", "['Gain1', 'Gain', 0.1]",
          "2" },
        { "['processorId', 'matrix']", "b.attachToRoutingMatrix('Master Chain', 'src');", "['Master Chain', 1]", "2" },
        { "['sampleRate', 'blockSize']", "b.attachToProcessingSpecs('src');", "[44100, 512]", "1" },
        { "['component', 'value']", "b.attachToComponentValue('k', 'src');", "['k', 0.3]", "1" },
    };

    add<GainEffect> (chain().getEffectChain(), "Gain1");

    for (const auto& [arguments, attach, message, deliveries] : cases)
    {
        // The pieces are joined without separators, so each `attach` text has to end with its own
        // semicolon. Each case compiles a fresh broadcaster, so no queue setting carries over from
        // the one before.
        compile (juce::String ("var count = 0; var k = Content.addKnob('k', 0, 0); const b = Engine.createBroadcaster(") + arguments
                 + ");" + attach + "b.addListener('', 'count', function(a, b, c) { count++; });");

        run (juce::String ("count = 0; b.sendSyncMessage(") + message + "); b.sendSyncMessage(" + message + ");");
        EXPECT_EQ (evaluate ("count"), deliveries) << attach;
    }
}

TEST_F (BroadcasterSource, RemovingASourceByAnIdTwoShareTakesTheEarlierOne)
{
    compileWith (R"(["component", "value"])", "var k = Content.addKnob('k', 0, 0); var j = Content.addKnob('j', 0, 0);",
                 "b.attachToComponentValue('k', 'src'); b.attachToComponentValue('j', 'src');");

    // `k` changes before `j`, so if the source for `k` had survived, its message would stand in
    // the log ahead of the entry for `j`.
    run ("b.removeSource('src'); seen = []; k.setValue(0.25); j.setValue(0.5);");
    EXPECT_TRUE (pumpUntilSeen ("j 0.5 undefined"));
    // The first removal left the source for `j` under the same id. This call takes that one, and
    // the next finds nothing and returns false.
    EXPECT_EQ (evaluate ("b.removeSource('src')"), "true");
    EXPECT_EQ (evaluate ("b.removeSource('src')"), "false");
}

// The property listeners report each current value as they register; the attachment makes no initial calls besides.
TEST_F (BroadcasterSource, ComponentPropertiesAreReportedOnceAsTheyAttach)
{
    // The listener is added before the attachment, the reverse of compileWith, because the reports
    // made while attaching are what is tested.
    compile (R"(var seen = [];
                var k = Content.addKnob('k', 0, 0);
                const b = Engine.createBroadcaster(["component", "property", "value"]);
                b.addListener("", "log", function(c, p, v) { seen.push(p); });
                b.attachToComponentProperties('k', ['text', 'visible'], 'src');)");
    EXPECT_TRUE (pumpUntilSeen ("text | visible"));
    // The wait above ends as soon as the log matches. Pumping once more gives a second report of
    // the same values the chance to show up.
    pumpPending();
    EXPECT_EQ (seen(), "text | visible");

    run ("seen = []; b.addListener('', 'late', function(c, p, v) { seen.push('late ' + p); });");
    // The log is read without pumping, so the replay to the late target has to happen within
    // addListener itself.
    EXPECT_EQ (seen(), "late text | late visible") << "a later target hears each property";
}

TEST_F (BroadcasterSource, AContextMenuWhoseStateFunctionCannotBeCalledShowsItsItemsOffAndWithoutText)
{
    // The number 5 stands where the state function belongs and cannot be called. The final true
    // selects the left mouse button for the menu.
    compileWith (R"(["component", "menuItemIndex"])", "var k = Content.addKnob('k', 0, 0);",
                 "b.attachToContextMenu('k', 5, ['A', 'B'], 'src', true);");

    const auto listener = firstMouseListener (*component ("k"));
    EXPECT_EQ (listener.itemsFunction(), juce::StringArray ({ "A", "B" }));
    EXPECT_EQ (listener.popupModifiers, juce::ModifierKeys::leftButtonModifier);

    for (int i = 0; i < 2; ++i)
    {
        EXPECT_FALSE (listener.tickedFunction (i)) << i;
        EXPECT_FALSE (listener.enabledFunction (i)) << i;
        // An item that exists but has no answer gives an empty string, unlike an index outside the
        // items, which gives false.
        EXPECT_TRUE (listener.textFunction (i).isString() && listener.textFunction (i).toString().isEmpty()) << i;
    }
}

TEST_F (BroadcasterSource, AVisibilityChangeInAnotherTreeSendsNothing)
{
    compileWith (R"(["id", "isVisible"])",
                 "var p = Content.addPanel('p', 0, 0); var q = Content.addPanel('q', 0, 0); var button = Content.addButton('button', 0, 0);"
                 "button.set('parentComponent', 'p');",
                 "b.attachToComponentVisibility('button', 'src'); b.setEnableQueue(true);");

    // With the queue on, a message equal to the last is delivered too: what is not heard was not sent.
    run ("q.set('visible', false); p.set('visible', false);");
    // The panel `q` is not a parent of the button and is hidden first. Had that been heard, the
    // log would hold more than this one entry.
    EXPECT_TRUE (pumpUntilSeen ("button 0 undefined")) << seen();
}

TEST_F (BroadcasterSource, WhatNamesNoComponentIsLeftOutQuietly)
{
    compile ("var seen = []; var k = Content.addKnob('k', 0, 0); const b = Engine.createBroadcaster(['component', 'value']);");
    // Errors collected during compile are taken out here, so that the check at the end covers just
    // the code run below.
    takeSoftErrors();

    // The list mixes a valid name, a number and a name no component has. Only the knob is
    // attached, so the new listener hears one replay, for 'k'.
    run ("b.attachToComponentValue(['k', 5, 'nothing'], 'v');"
         "b.addListener('', 'log', function(c, v) { seen.push(c.getId()); });");
    EXPECT_EQ (evaluate ("seen"), "[k]");
    EXPECT_EQ (takeSoftErrors().joinIntoString (" | "), "");
}

TEST_F (BroadcasterSource, MisuseIsReportedAndTheCallGoesOn)
{
    // Each module is the wrong kind for some case below: the gain effect is no EQ and holds no
    // tables, the EQ differs in type from the gain effect, and the modulator has no routing
    // matrix.
    add<GainEffect> (chain().getEffectChain(), "Gain1");
    add<CurveEq> (chain().getEffectChain(), "EQ1");
    add<SteadyModulator> (dynamic_cast<Chain&> (*chain().getChildProcessor (ModulatorSynth::GainModulation)), "LFO",
                          ModulationMode::GainMode);
    // The broadcasters are named after their number of arguments, which decides the attachments
    // they accept. A single table is registered, so index 0 is valid for 'Script' and index 1 is
    // not.
    compile ("var k = Content.addKnob('k', 0, 0); const one = Engine.createBroadcaster(['x']); Engine.createAndRegisterTableData(0);"
             "const three = Engine.createBroadcaster(['a', 'b', 'c']); const two = Engine.createBroadcaster(['a', 'b']);");
    takeSoftErrors();

    // Some cases are wrong in two ways and fix which check comes first: the argument count before
    // the callback level, and the refresh mode before the component lookup. The level 'Clicks
    // only' is refused for its lower-case letter, since 'Clicks Only' is accepted elsewhere.
    const std::pair<const char*, const char*> cases[] {
        { "one.sendSyncMessage([1, 2]);", "argument amount mismatch. Expected: 1" },
        { "one.attachToComponentMouseEvents('k', 'Clicks only', 'm');",
          "If you want to attach a broadcaster to mouse events, it needs two parameters (component, event)" },
        { "two.attachToComponentMouseEvents('k', 'Clicks only', 'm');", "illegal callback level: Clicks only" },
        { "three.attachToModuleParameter('Gain1', 'Nope', 'p');", "unknown parameter ID: Nope" },
        { "three.attachToModuleParameter('Nowhere', 'Gain', 'p');", "Can't find module with ID Nowhere" },
        { "two.attachToEqEvents('Gain1', 'BandAdded', 'e');", "Gain1 is not an EQ" },
        { "three.attachToComplexData('SliderPack', 'Script', 0, 'c');", "dataTypeAndEvent must be formatted like `AudioFile.Content`" },
        { "three.attachToComplexData('Table.Content', 'Gain1', 0, 'c');", "Gain1 is not a complex data module" },
        { "one.attachToRadioGroup(9, 'r');", "No buttons with radio group 9 found" },
        { "one.attachToOtherBroadcaster(5, undefined, false, 'o');", "not a broadcaster" },
        { "one.callWithDelay(10, 5, function() {});", "argArray must be an array" },
        { "one.addComponentRefreshListener('nothing', 'sideways', 'r');", "Unknown refresh mode: sideways" },
        { "one.addComponentRefreshListener('nothing', 'repaint', 'r');", "Can't find components for the given componentId object" },
        { "three.addComponentPropertyListener('k', ['text', 'noSuch'], 'p', undefined);", "illegal property: noSuch" },
        { "one.addComponentPropertyListener('k', 'text', 'p', undefined);",
          "A Component property target must be added to a broadcaster with three arguments (component, property, value)" },
        { "three.attachToModuleParameter(['Gain1', 'EQ1'], 'Gain', 'p');", "the modules must have the same type" },
        { "three.attachToModuleParameter([k], 'Gain', 'p');",
          "The module list parameter must be a list of ID strings, not object references..." },
        { "two.attachToRoutingMatrix('LFO', 'm');", "the modules must have a routing matrix" },
        { "two.attachToEqEvents('EQ1', ['BandAdded', 'Sideways'], 'e');",
          "Sideways is not a valid EQ event type. Supported Types: BandAdded, BandRemoved, BandSelected, FFTEnabled" },
        { "three.attachToComplexData('Table.Content', 'Script', [0, 1], 'c');", "illegal index: 1" },
        { "var unknown = one.y;", "This broadcaster doesn't have a y property" },
    };

    for (const auto& [code, message] : cases)
    {
        // run also asserts that the code finished without a script error, so each misuse has to be
        // reported and then let the script go on.
        run (code);
        const auto errors = takeSoftErrors();
        // The message must be among the errors but need not be the only one. They are taken in
        // each pass, so a message from an earlier case cannot satisfy a later one.
        EXPECT_TRUE (errors.contains (message)) << code << " gave " << errors.joinIntoString (" / ");
    }
}
} // namespace
} // namespace vexa::test
