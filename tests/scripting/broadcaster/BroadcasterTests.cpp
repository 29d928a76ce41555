/*
 * Exercises the scripting broadcaster through short scripts: what it stores, which listeners it
 * calls and in which order, and what it does when bypassed, delayed, attached to sources or run
 * from the audio thread. A test usually compiles a script whose listeners push what they hear into
 * an array such as "seen", sends messages, and then reads that array back as text. That array and
 * the broadcaster live in the script engine, so they carry over from one run to the next until a
 * script resets them. Direct use of the engine takes the script lock first. Deliveries that are
 * queued or timed need the message loop, so those tests pump it until a condition holds instead of
 * sleeping.
 */
#include "scripting/broadcaster/BroadcasterItems.h"
#include "scripting/processors/ScriptFixture.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"

namespace vexa::test
{
namespace
{
using ScriptingObjects::ScriptBroadcaster;

// Adds to the script fixture the helpers shared by the tests below: reaching the C++ object behind
// a script variable, running more code in the compiled script, and sending from a simulated audio
// thread. A script must have been compiled before get or run has anything to work on.
class Broadcaster : public ScriptFixture
{
protected:
    // Evaluates the name as a script expression and returns the object as a counted pointer, which
    // keeps the broadcaster alive for as long as the caller holds it. Tests that need the object
    // to die must not keep the result.
    ScriptBroadcaster::Ptr get (const juce::String& name)
    {
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        return objectAs<ScriptBroadcaster> (script->getScriptEngine()->evaluate (name));
    }

    // Runs code in the script that is already compiled, so its variables persist. The assertion
    // returns from this helper only: after a failure the calling test is marked as failed but goes
    // on. Code whose result must not be checked goes to runCode directly.
    void run (const juce::String& code)
    {
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        const auto result = script->getScriptEngine()->runCode (code);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    }

    // One row of a script's story. The code may be empty when the expression itself does the work,
    // as in "e.removeListener('T4')". Later rows start from the state that earlier ones left.
    struct Step
    {
        const char *code, *expression, *expected;
    };

    /** Runs each step's code, and then reads its expression. */
    void runSteps (std::initializer_list<Step> steps)
    {
        for (const auto& [code, expression, expected] : steps)
        {
            run (code);
            // Values are compared as text, so an array reads as "[2, 2]" and a number as "1". The
            // code is printed on failure because several rows often share an expression.
            EXPECT_EQ (evaluate (expression).toStdString(), expected) << code;
        }
    }

    /** A broadcaster "b" in realtime mode, whose inline listener adds the given amount to "count". */
    ScriptBroadcaster::Ptr compileRealtimeCounter (const juce::String& amount)
    {
        // The amount is pasted in as script text: "x" adds the value that was sent, while "1"
        // counts deliveries and keeps count a number even when text is sent. Realtime mode goes on
        // before the listener is added, because a listener is checked for being an inline function
        // as it is added.
        compile (R"(reg count = 0;
                    const b = Engine.createBroadcaster(["x"]);
                    inline function onValue(x) { count = count + )"
                 + amount + R"(; }
                    b.setRealtimeMode(true);
                    b.addListener("", "l", onValue);)");

        return get ("b");
    }

    /** Sends the value from the audio thread until it has sent it that many times, while the message thread does what it is told. */
    void sendFromTheAudioThread (ScriptBroadcaster& broadcaster, int numMessages, const std::function<void()>& meanwhile = {})
    {
        // Atomic because the audio thread counts up while the message thread polls it. It is
        // declared before the audio thread object, whose callback refers to it, and so is
        // destroyed after it.
        std::atomic<int> numSent { 0 };
        const TestAudioThread audio (controller,
                                     [&] (const auto&)
                                     {
                                         // The callback can come again after the last message, so
                                         // it checks the count itself; otherwise it would send
                                         // more than the caller asked for.
                                         if (numSent < numMessages)
                                         {
                                             // Into the slots it has, and to an inline function: nothing to allocate, and,
                                             // while no other thread puts values there, nothing to free.
                                             std::optional<AllocationGuard> guard;

                                             // The guard lives in the optional until the end of
                                             // the enclosing block, so it covers the send and the
                                             // count. With work going on in the meantime it stays
                                             // empty, and the send runs unguarded.
                                             if (meanwhile == nullptr)
                                                 guard.emplace();

                                             broadcaster.sendMessageInternal (1, true);
                                             // Counted only after the send has returned, so once
                                             // the total is reached the caller can read what the
                                             // last send did.
                                             ++numSent;
                                         }
                                     });

        // Without other work this loop ends at once and the wait below does the pumping. With it,
        // the work is repeated for as long as messages are still going out, so that the two
        // threads overlap.
        while (meanwhile != nullptr && numSent < numMessages)
            meanwhile();

        ASSERT_TRUE (pumpUntil ([&] { return numSent == numMessages; }));
    }
};

// Covers the accepted shapes: "args" as a list names arguments that start undefined, "args" as an
// object also gives them values, an object without "args" turns its properties into arguments, a
// plain list holds names, and a bare value such as 7 becomes the only argument's value.
TEST_F (Broadcaster, TakesItsArgumentsFromWhatItIsMadeOf)
{
    compile (R"(var named = Engine.createBroadcaster({"id": "b", "args": ["component", "value"]});
                var withDefaults = Engine.createBroadcaster({"id": "d", "args": {"x": 4, "y": 5}});
                var properties = Engine.createBroadcaster({"a": 1, "b": 2});
                var list = Engine.createBroadcaster(["p", "q", "r"]);
                var single = Engine.createBroadcaster(7);)");

    expectInOrder ({ { "named.component", "undefined" },
                     { "withDefaults.y", "5" },
                     { "properties.a", "1" },
                     { "list.r", "undefined" },
                     { "single.isBypassed()", "false" } });

    EXPECT_EQ (get ("named")->getNumArguments(), 2);
    EXPECT_EQ (get ("list")->getNumArguments(), 3);
    EXPECT_EQ (get ("single")->getCurrentValues(), juce::Array<juce::var> { 7 });
    EXPECT_EQ (get ("named")->getMetadata().id.toString(), "b");

    // A bare value brings no name, so its argument is called arg0 after its index.
    const auto child = get ("single")->getChildElement (0);
    EXPECT_EQ (child->getCodeExpression(), "%PARENT%.arg0");
}

TEST_F (Broadcaster, ReadsItsMetadata)
{
    using Metadata = ScriptBroadcaster::ItemMetadata;

    const auto fromText = Metadata::fromVar ("first", true);
    EXPECT_EQ (fromText.id.toString(), "first");
    EXPECT_EQ (fromText.colour, 0xff808080u);
    // The colour is written as an unsigned decimal: 0xff808080 is 4286611584. Priority and
    // visibility are not part of the written object.
    EXPECT_EQ (juce::JSON::toString (fromText.toScriptObject(), true),
               R"({"id": "first", "comment": "", "colour": 4286611584, "tags": []})");

    const auto object = juce::JSON::parse (R"({"id": "x", "comment": "c", "priority": 3, "tags": ["a", "b"], "visible": false})");
    const auto fromObject = Metadata::fromVar (object, true);
    EXPECT_EQ (fromObject.priority, 3);
    EXPECT_FALSE (fromObject.visible);
    // An object that gives no colour gets 4292072403, which is 0xffd3d3d3, and not the 0xff808080
    // that plain text gets.
    EXPECT_EQ (juce::JSON::toString (fromObject.toScriptObject(), true),
               R"({"id": "x", "comment": "c", "colour": 4292072403, "tags": ["a", "b"]})");
    // The two count as equal although their comment, priority, tags, colour and visibility differ;
    // what they share is the id. Code that looks items up by metadata can therefore pass just the
    // id.
    EXPECT_EQ (fromObject, Metadata::fromVar ("x", true));

    EXPECT_EQ (juce::JSON::toString (Metadata().toScriptObject(), true), R"({"id": "", "comment": "", "colour": 0, "tags": []})");
    EXPECT_TRUE (Metadata().visible);

    // Each value is paired with the full text of its error, so a change to the wording has to be
    // made here too.
    const std::pair<juce::var, const char*> invalid[] { { "", "metadata string must not be empty" },
                                                        { 5, "metadata must be a JSON object with `id`, [`commment` and `colour`]" },
                                                        { juce::JSON::parse (R"({"comment": "x"})"),
                                                          "metadata must have at least a id property" } };

    for (const auto& [value, message] : invalid)
        EXPECT_EQ (Metadata::fromVar (value, true).error.getErrorMessage(), message);

    // The second argument decides whether a bad value is an error: the same 5 that failed above
    // passes when it is false.
    EXPECT_TRUE (Metadata::fromVar (5, false).error.wasOk());

    // A colour of -1 asks for one derived from the id. Only the top byte is compared: the mask
    // keeps the low 32 bits of the hash, and the shift by 24 leaves bits 24 to 31 of them.
    const auto hashed = Metadata::fromVar (juce::JSON::parse (R"({"id": "h", "colour": -1})"), true);
    EXPECT_NE (hashed.colour, 0xffd3d3d3u);
    EXPECT_EQ (hashed.colour >> 24, (juce::uint32) (juce::String ("h").hashCode64() & 0xffffffff) >> 24);
}

TEST_F (Broadcaster, AttachedSlidersCallANewListenerAtOnceAndEqualValuesDeliverNothing)
{
    // Adding the listener replays one message per attached slider, in the order of the list: 0.0
    // from s1, 0.5 from s2, 0.0 from s3. The result is joined into text within the same script,
    // before anything later can add to it.
    compile (R"(var sliders = [Content.addKnob('s1', 0, 0), Content.addKnob('s2', 0, 0), Content.addKnob('s3', 0, 0)];
                sliders[1].setValue(0.5);
                var seen = [];
                const b = Engine.createBroadcaster({"id": "b", "args": ["component", "value"]});
                b.attachToComponentValue(['s1', 's2', 's3'], "sliders");
                b.addListener("", "l", function(component, value) { seen.push(value); });
                const atAttach = seen.join(",");)");

    EXPECT_EQ (evaluate ("atAttach"), "0.0,0.5,0.0");
    // The last replayed message came from the third slider, so sending that slider with its
    // unchanged value equals the stored values and is dropped. Changing only the value to 0.25 is
    // enough to get through.
    runSteps ({ { "seen = []; b.sendSyncMessage([sliders[2], sliders[2].getValue()]);", "seen.length", "0" },
                { "b.sendSyncMessage([sliders[2], 0.25]);", "seen", "[0.25]" } });
}

// By default, sends that are waiting are merged into one delivery that uses the latest values.
// With the queue on, each send keeps its own delivery and values.
TEST_F (Broadcaster, AsynchronousSendsCoalesceUnlessTheQueueIsOn)
{
    compile (R"(var seen = [];
                const b = Engine.createBroadcaster(["x", "y"]);
                b.addListener("", "l", function(x, y) { seen.push(x + y); });)");

    const TestAudioThread audio (controller);
    // The three sends come from one run, before any is delivered, so only [3, 3] is heard, as 6.
    // The [4, 4] sent afterwards adds 8.
    run ("b.sendAsyncMessage([1, 1]); b.sendAsyncMessage([2, 2]); b.sendAsyncMessage([3, 3]);");
    ASSERT_TRUE (pumpUntil ([&] { return evaluate ("seen.length") == "1"; }));

    // A later send queues a delivery of its own, and the coalesced one has not run twice.
    run ("b.sendAsyncMessage([4, 4]);");
    ASSERT_TRUE (pumpUntil ([&] { return evaluate ("seen.length") == "2"; }));
    EXPECT_EQ (evaluate ("seen"), "[6, 8]");

    // The second argument is 0 so that each sum shows which send it came from.
    run ("seen = []; b.setEnableQueue(true); b.sendAsyncMessage([1, 0]); b.sendAsyncMessage([2, 0]); b.sendAsyncMessage([3, 0]);");
    ASSERT_TRUE (pumpUntil ([&] { return evaluate ("seen.length") == "3"; }));
    EXPECT_EQ (evaluate ("seen"), "[1, 2, 3]");
}

TEST_F (Broadcaster, ASendFromATargetOnTheScriptingThreadIsDeliveredToo)
{
    // Each delivery sends the next number while it is still running: 1 sends 2, 2 sends 3, and 3
    // stops. A nested send must not be merged into the delivery that is under way, or the chain
    // would end early.
    compile (R"(var seen = [];
                const b = Engine.createBroadcaster(["x"]);
                b.addListener("", "l", function(x) { seen.push(x); if (x < 3) b.sendAsyncMessage(x + 1); });)");

    const TestAudioThread audio (controller);
    run ("b.sendAsyncMessage(1);");
    ASSERT_TRUE (pumpUntil ([&] { return evaluate ("seen.length") == "3"; })) << evaluate ("seen");
    EXPECT_EQ (evaluate ("seen"), "[1, 2, 3]");
}

TEST_F (Broadcaster, ATargetThatRemovesTargetsWhileItRunsFinishesItsDelivery)
{
    // The priorities fix the calling order. The first target removes itself, which must not make
    // the delivery skip the second; the second removes everything, so the third is never reached.
    compile (R"(var seen = [];
                const b = Engine.createBroadcaster(["x"]);
                b.addListener("", {"id": "first", "priority": 2}, function(x) { seen.push("first " + x); b.removeListener("first"); });
                b.addListener("", {"id": "second", "priority": 1}, function(x) { seen.push("second " + x); b.removeAllListeners(); });
                b.addListener("", {"id": "third", "priority": 0}, function(x) { seen.push("third " + x); });
                seen = [];)");

    // The targets taken off go once the delivery is over, and those that it had still to call are passed over.
    run ("b.sendSyncMessage(1);");
    EXPECT_EQ (evaluate ("seen"), "[first 1, second 1]");
    EXPECT_TRUE (get ("b")->getTargets().empty());

    // The value changes to 2 so that silence here comes from the empty target list and not from
    // the dropping of equal values.
    run ("seen = []; b.sendSyncMessage(2);");
    EXPECT_EQ (evaluate ("seen"), "[]");
}

TEST_F (Broadcaster, CallsItsTargetsByPriorityAndEqualOnesAsTheyWereInserted)
{
    // Higher priorities are called first. Among equal ones a newcomer is placed right after the
    // first of them: T1, then T1 T2, then T1 T3 T2, and finally T1 T4 T3 T2. Scripts can come to
    // depend on this order, so keep it when changing how targets are inserted.
    compile (R"(var order = [];
                const b = Engine.createBroadcaster(["x"]);
                function record(name) { return function [name] (x) { order.push(name); }; }
                b.addListener("", {"id": "p0", "priority": 0}, record("p0"));
                b.addListener("", {"id": "p10", "priority": 10}, record("p10"));
                b.addListener("", {"id": "p5", "priority": 5}, record("p5"));
                const e = Engine.createBroadcaster(["x"]);
                e.addListener("", "T1", record("T1"));
                e.addListener("", "T2", record("T2"));
                e.addListener("", "T3", record("T3"));
                e.addListener("", "T4", record("T4"));)");

    runSteps ({ { "order = []; b.sendSyncMessage(1);", "order", "[p10, p5, p0]" },
                { "order = []; e.sendSyncMessage(1);", "order", "[T1, T4, T3, T2]" },
                { "", "e.removeListener('nothing')", "false" },
                { "", "e.removeListener('T4')", "true" },
                { "order = []; e.sendSyncMessage(2);", "order", "[T1, T3, T2]" } });
}

TEST_F (Broadcaster, AFailingTargetStopsTheDeliveryAndReportsAgainstItself)
{
    // The second target calls a method that does not exist. The first has already run by then and
    // the third must not run, which leaves [1].
    compile (R"(var order = [];
                const b = Engine.createBroadcaster({"id": "bus", "args": ["x"]});
                b.addListener("", {"id": "first", "priority": 3}, function(x) { order.push(1); });
                b.addListener("", {"id": "second", "priority": 2}, function(x) { var u = x; u.missingMethod(); });
                b.addListener("", {"id": "third", "priority": 1}, function(x) { order.push(3); });)");

    auto broadcaster = get ("b");
    juce::String reported;
    // The error channel's listener is registered together with an object. The JUCE macro gives
    // that object what weak references need, so they turn null when it is destroyed.
    struct Watcher
    {
        JUCE_DECLARE_WEAK_REFERENCEABLE (Watcher)
    } watcher;

    // The callback receives the target that failed, and its id is put before the text. The text
    // itself starts with the broadcaster's id, hence "second | bus: ".
    broadcaster->errorChannel.addListener (
        watcher,
        [&] (Watcher&, ScriptBroadcaster::ItemBase* item, const juce::String& text)
        { reported = item->metadata.id.toString() + " | " + text; },
        false);

    // This run must succeed although a target fails: the failure does not reach the script that
    // sent the message, and shows only on the error channel and in the last delivery result.
    run ("b.sendSyncMessage(5);");
    EXPECT_EQ (evaluate ("order"), "[1]");
    EXPECT_TRUE (reported.startsWith ("second | bus: ")) << reported;
    EXPECT_TRUE (broadcaster->getLastDeliveryResult().failed());
}

TEST_F (Broadcaster, ATargetWhoseFunctionHasGoneFailsTheDeliveryAndSaysSo)
{
    compile (R"(function f(x) {}
                const b = Engine.createBroadcaster({"id": "bus", "args": ["x"]});
                b.addListener("", "held weakly", f);)");

    auto broadcaster = get ("b");
    juce::String reported;
    struct Watcher
    {
        JUCE_DECLARE_WEAK_REFERENCEABLE (Watcher)
    } watcher;

    broadcaster->errorChannel.addListener (
        watcher, [&] (Watcher&, ScriptBroadcaster::ItemBase*, const juce::String& text) { reported = text; }, false);

    run ("b.sendSyncMessage(1);");
    EXPECT_TRUE (broadcaster->getLastDeliveryResult().wasOk());

    // The script variable held the function until now. Assigning 0 releases it, and the listener
    // does not keep it alive, so the next delivery finds no function. The channel's text has the
    // id in front, while the stored result has the plain message.
    run ("f = 0; b.sendSyncMessage(2);");
    EXPECT_EQ (reported, "bus: function not found");
    EXPECT_EQ (broadcaster->getLastDeliveryResult().getErrorMessage(), "function not found");
}

// Follows one broadcaster through states in which it stores values without delivering them. The
// second argument of setBypassed asks for a resend when it is enabled again, and the third makes
// that resend synchronous.
TEST_F (Broadcaster, BypassUndefinedValuesAndResends)
{
    compile (R"(var seen = [];
                const b = Engine.createBroadcaster(["x", "y"]);
                b.addListener("", "l", function(x, y) { seen.push(x); });)");

    // An undefined value holds the delivery back but is stored, so b.x reads 1. The [2, 2] sent
    // while bypassed is stored too and arrives on enabling. A resend delivers although nothing
    // changed, and assigning b.y sends the whole list again with x still 2. The .bypass(b)
    // statement lasts only for its block: afterwards the 9 has arrived once and b is no longer
    // bypassed.
    runSteps ({ { "b.sendSyncMessage([1, undefined]);", "seen", "[]" },
                { "", "b.x", "1" },
                { "b.setBypassed(true, false, false); b.sendSyncMessage([2, 2]);", "seen", "[]" },
                { "", "b.isBypassed()", "true" },
                { "b.setBypassed(false, true, true);", "seen", "[2]" },
                { "b.resendLastMessage(true);", "seen", "[2, 2]" },
                { "b.y = 3;", "seen", "[2, 2, 2]" },
                { "{ .bypass(b); b.sendSyncMessage([9, 9]); }", "seen", "[2, 2, 2, 9]" },
                { "", "b.isBypassed()", "false" } });
}

// The 7 is sent while bypassed, so it is only stored; enabling with a resend but without the
// synchronous flag must queue it.
TEST_F (Broadcaster, EnablingItResendsAsynchronouslyUnlessAskedToBeSynchronous)
{
    compile (R"(var seen = [];
                const b = Engine.createBroadcaster(["x"]);
                b.addListener("", "l", function(x) { seen.push(x); });
                b.setBypassed(true, false, false);
                b.sendSyncMessage(7);)");

    const TestAudioThread audio (controller);
    // Looked at in the same run, which holds the script lock that the resend waits for: read after it, the resend may
    // already have come.
    run ("b.setBypassed(false, true, false); var atOnce = seen.length;");
    EXPECT_EQ (evaluate ("atOnce"), "0") << "not at once";
    EXPECT_TRUE (pumpUntil ([&] { return evaluate ("seen") == "[7]"; })) << evaluate ("seen");
}

TEST_F (Broadcaster, AssigningANameThatIsNoArgumentIsRefusedAndSendsNothing)
{
    compile (R"(var seen = [];
                const b = Engine.createBroadcaster(["x"]);
                b.addListener("", "l", function(x) { seen.push(x); });)");
    // Discards what the compilation may have reported, so that the check below sees only what the
    // assignment caused.
    takeSoftErrors();

    {
        // Goes to the engine directly because the refusal is checked through the soft errors and
        // not through the result of the run.
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        script->getScriptEngine()->runCode ("b.z = 3;");
    }

    EXPECT_TRUE (takeSoftErrors().contains ("This broadcaster doesn't have a z property"));
    EXPECT_EQ (evaluate ("seen"), "[]");
    // The refused name must not have been added as a new argument either.
    EXPECT_EQ (get ("b")->getCurrentValues().size(), 1);
}

TEST_F (Broadcaster, ItsFlagsResetAndThisObject)
{
    // The text comes before the numbers, so x and y are joined to it and not added: 1 and 2 give
    // "me 12". Both listeners keep the object they were given as "this", even after
    // setReplaceThisReference(false).
    compile (R"(var seen = [];
                const b = Engine.createBroadcaster({"id": "flags", "args": {"x": 1, "y": 2}});
                b.addListener({"name": "me"}, "l", function(x, y) { seen.push(this.name + " " + x + y); });
                b.setReplaceThisReference(false);
                b.addDelayedListener(0, {"name": "now"}, "d", function(x, y) { seen.push(this.name + " " + x + y); });)");

    // A listener with a delay of 0 is called along with the others. The reset delivers the initial
    // 1 and 2, yet b.x and b.y still read 3 and 4 afterwards. Enabling without a resend stays
    // silent. Forced synchronous execution skips the wait of 1000. With the queue on, assigning y
    // the 6 it already has is delivered, so equal values are no longer dropped.
    runSteps ({ { "", "seen", "[me 12, now 12]" },
                { "seen = []; b.sendSyncMessage([3, 4]);", "seen", "[me 34, now 34]" },
                { "seen = []; b.reset();", "seen", "[me 12, now 12]" },
                { "", "[b.x, b.y]", "[3, 4]" },
                { "seen = []; b.setBypassed(true, false, false); b.setBypassed(false, false, true);", "seen", "[]" },
                { "b.setForceSynchronousExecution(true); b.sendMessageWithDelay([5, 6], 1000);", "seen", "[me 56, now 56]" },
                { "seen = []; b.setEnableQueue(true); b.y = 6;", "seen", "[me 56, now 56]" },
                { "seen = []; b.removeAllSources(); b.removeAllListeners(); b.sendSyncMessage([7, 8]);", "seen", "[]" } });

    EXPECT_EQ (get ("b")->getChildElement (1)->getCodeExpression(), "%PARENT%.y");
    EXPECT_GT (get ("b")->getActivity(), 0);
}

TEST_F (Broadcaster, OfTwoDelayedSendsOnlyTheSecondArrives)
{
    compile (R"(var seen = [];
                const b = Engine.createBroadcaster(["x"]);
                b.addListener("", "l", function(x) { seen.push(x); });)");

    // Both sends come before the message loop runs, so the first one's wait cannot have ended.
    run ("b.sendMessageWithDelay(1, 20); b.sendMessageWithDelay(2, 20);");
    ASSERT_TRUE (pumpUntil ([&] { return evaluate ("seen.length") != "0"; }));

    // A further send and more pumping give a leftover 1 another chance to appear. The list must
    // still hold only 2 and 3.
    run ("b.sendMessageWithDelay(3, 1);");
    ASSERT_TRUE (pumpUntil ([&] { return evaluate ("seen.length") != "1"; }));
    EXPECT_EQ (evaluate ("seen"), "[2, 3]");
}

TEST_F (Broadcaster, RemovingItsSourcesKeepsItsTargetsAndLastValues)
{
    compile (R"(var seen = [];
                const knob = Content.addKnob("k", 0, 0);
                const b = Engine.createBroadcaster({"id": "b", "args": ["component", "value"]});
                b.attachToComponentValue("k", "src");
                b.addListener("", "l", function(c, v) { seen.push(v); });)");

    // Lets whatever the attachment left on the message queue run now, so that it cannot land in
    // "seen" after the reset.
    pumpPending();
    // The stored 0.25 has to survive the removal of the sources, and the removal itself must not
    // cause a delivery.
    run ("b.sendSyncMessage([knob, 0.25]); seen = []; b.removeAllSources();");
    EXPECT_TRUE (get ("b")->getSources().empty());
    EXPECT_EQ (evaluate ("b.value"), "0.25");
    EXPECT_EQ (evaluate ("seen"), "[]");

    run ("b.sendSyncMessage([knob, 0.5]);");
    EXPECT_EQ (evaluate ("seen"), "[0.5]");
}

TEST_F (Broadcaster, ANewTargetHearsUndefinedValuesOnlyWhenAskedTo)
{
    // The stored y is undefined, so "quiet" is not called when it is added. Once the flag is on,
    // "told" is called at once with 1 and undefined. Turning the flag on does not make up for the
    // call that "quiet" missed.
    compile (R"(var seen = [];
                const b = Engine.createBroadcaster(["x", "y"]);
                b.sendSyncMessage([1, undefined]);
                b.addListener("", "quiet", function(x, y) { seen.push("quiet " + x); });
                b.setSendMessageForUndefinedArgs(true);
                b.addListener("", "told", function(x, y) { seen.push("told " + x + " " + typeof y); });)");

    EXPECT_EQ (evaluate ("seen"), "[told 1 undefined]");
}

TEST_F (Broadcaster, AsAFunctionItSendsItsArgumentsOrFails)
{
    compile (R"(var seen = [];
                const b = Engine.createBroadcaster({"id": "fn", "args": ["a", "b", "c"]});
                b.addListener("", "l", function(x, y, z) { seen.push(x + y + z); });)");

    auto broadcaster = get ("b");
    // The same numbers with and without the third one, to match and to miss the three declared
    // arguments.
    const juce::var three[] { 1, 2, 3 }, two[] { 1, 2 };
    auto& engine = *script->getScriptEngine();

    // Held to the end of the test, since the calls and the final read go straight to the engine.
    const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
    EXPECT_TRUE (broadcaster->callWithThisObject (engine, { {}, three, 3 }, nullptr, nullptr).wasOk());
    EXPECT_EQ (broadcaster->callWithThisObject (engine, { {}, two, 2 }, nullptr, nullptr).getErrorMessage(),
               "fn - argument amount mismatch for connected callback. Expected: 3");
    // Only the complete call was delivered, as 1 + 2 + 3; the refused one left nothing behind.
    EXPECT_EQ (juce::JSON::toString (engine.evaluate ("seen"), true), "[6]");
}

TEST_F (Broadcaster, ADelayedListenerFiresOnceWithTheLastValues)
{
    // The 0 is sent before the listener is added, so there is a value it could hear. The delay
    // must hold it back, and the later sends must replace it.
    compile (R"(var seen = [];
                const b = Engine.createBroadcaster(["x"]);
                b.sendSyncMessage(0);
                b.addDelayedListener(200, "", "late", function(x) { seen.push(x); });)");

    EXPECT_EQ (evaluate ("seen"), "[]");

    // Each send starts the wait again with its values. The timer fires only on this thread, so none can run between
    // the sends, however slowly they go.
    for (const auto* send : { "b.sendSyncMessage(1);", "b.sendSyncMessage(2);", "b.sendSyncMessage(3);" })
        run (send);

    ASSERT_TRUE (pumpUntil ([&] { return evaluate ("seen.length") != "0"; }));
    // Gives any extra firing a chance to show before the list is checked.
    pumpPending();
    EXPECT_EQ (evaluate ("seen"), "[3]");
}

TEST_F (Broadcaster, CallWithDelayRunsOnlyTheLastValidCall)
{
    // The second call replaces the first while that is still waiting, so "first" is never pushed
    // and only 2 is.
    compile (R"(var seen = [];
                const b = Engine.createBroadcaster(["x"]);
                b.callWithDelay(30, [1], function(x) { seen.push("first"); });
                b.callWithDelay(30, [2], function(x) { seen.push(x); });)");

    ASSERT_TRUE (pumpUntil ([&] { return evaluate ("seen.length") != "0"; }));
    EXPECT_EQ (evaluate ("seen"), "[2]");

    // The second call passes a bare 4 where the others pass a list. Once the delayed send has set
    // b.x to 5, neither of these two calls may have pushed anything.
    run ("b.callWithDelay(30, [3], function(x) { seen.push(x); }); b.callWithDelay(30, 4, function(x) { seen.push(x); });"
         "b.sendMessageWithDelay(5, 20);");
    ASSERT_TRUE (pumpUntil ([&] { return evaluate ("b.x") == "5"; }));
    pumpPending();
    EXPECT_EQ (evaluate ("seen"), "[2]");
}

TEST_F (Broadcaster, ABypassedBroadcasterDropsItsDelayedCall)
{
    // The second broadcaster serves as a clock: its wait of 60 is longer than the 10 of the
    // bypassed one, so when "later" appears the other call's time has passed. It has to be a
    // separate object, as another call on b would replace the one under test.
    compile (R"(var seen = [];
                const b = Engine.createBroadcaster(["x"]);
                const later = Engine.createBroadcaster(["x"]);
                b.callWithDelay(10, [1], function(x) { seen.push("bypassed"); });
                b.setBypassed(true, false, false);
                later.callWithDelay(60, [2], function(x) { seen.push("later"); });)");

    ASSERT_TRUE (pumpUntil ([&] { return evaluate ("seen.length") != "0"; }));
    EXPECT_EQ (evaluate ("seen"), "[later]");
}

// Send calls are recorded by their place in the code and not by how often they run.
TEST_F (Broadcaster, NotesThePlacesThatSendItsMessages)
{
    compile ("const b = Engine.createBroadcaster(['x']);\n"
             "function send(x) { b.sendMessage(x, true); }\n"
             "b.sendMessage(1, true);");

    run ("send(2); send(3); b.sendMessage(4, true);");
    auto* calls = get ("b")->findSource<ScriptBroadcaster::ScriptCallListener>();
    ASSERT_NE (calls, nullptr);
    // Five sends come from three places: the body of send, which ran twice, the last line of the
    // compiled script, and the code run afterwards. All three are kept under a single source.
    EXPECT_EQ (calls->createChildArray().size(), 3);
    EXPECT_EQ (get ("b")->getSources().size(), 1u);
}

TEST_F (Broadcaster, AnswersWhetherItNotedACallSite)
{
    compile ("const b = Engine.createBroadcaster(['x']);");
    auto b = get ("b");

    // One call to record. The position tells places apart, "realtime" is the mode to set
    // beforehand, and "noted" is the expected answer.
    struct Call
    {
        const char* method;
        int position;
        bool realtime, noted;
    };

    // The repeated position 10 is refused as already known. Assigning the argument x counts as a
    // send and adding a listener does not. In realtime mode nothing is recorded, even at a new
    // position.
    for (const auto& [method, position, realtime, noted] : { Call { "sendMessage", 10, false, true },
                                                             Call { "sendMessage", 10, false, false },
                                                             Call { "x", 20, false, true },
                                                             Call { "addListener", 30, false, false },
                                                             Call { "sendMessage", 40, true, false } })
    {
        // The mode is set for every row, so a row does not depend on the one before it.
        run (realtime ? "b.setRealtimeMode(true);" : "b.setRealtimeMode(false);");
        EXPECT_EQ (b->recordCallLocation (method, { "Script.js", position }), noted) << method << " " << position;
    }

    auto* calls = b->findSource<ScriptBroadcaster::ScriptCallListener>();
    ASSERT_NE (calls, nullptr);
    EXPECT_EQ (calls->createChildArray().size(), 2);
}

TEST_F (Broadcaster, AnObjectThatCallsItIsASourceThatReplaysOnlyDefinedValues)
{
    // Setting the broadcaster as the timer's callback is enough to register a source named after
    // that callback. The timer is never started, so the values below come only from the explicit
    // sends.
    compile (R"(var seen = [];
                const b = Engine.createBroadcaster(["x"]);
                const t = Engine.createTimerObject();
                t.setTimerCallback(b);
                b.addListener("", "early", function(x) { seen.push("early " + x); });)");

    const auto sources = get ("b")->getSources();
    ASSERT_EQ (sources.size(), 1u);
    EXPECT_EQ (sources.front()->getItemKind().toString(), "onTimerCallback");
    EXPECT_EQ (evaluate ("seen"), "[]");

    // Before the first send the value is undefined, so "early" heard nothing when it was added.
    // After it, "late" hears the stored 1 as it is added, while "early" is not called again.
    runSteps ({ { "b.sendSyncMessage(1);", "seen", "[early 1]" },
                { "b.addListener('', 'late', function(x) { seen.push('late ' + x); });", "seen", "[early 1, late 1]" } });
}

TEST_F (Broadcaster, ItsTargetsHearTheValuesOfEachBroadcasterItComesToFollowInOrder)
{
    // Both sources already hold a value when the destination attaches, so each is passed on at
    // once in list order. The reset just before the attachment leaves only those two in "seen".
    compile (R"(var seen = [];
                const first = Engine.createBroadcaster(["x"]);
                const second = Engine.createBroadcaster(["x"]);
                first.sendSyncMessage(1);
                second.sendSyncMessage(2);
                const destination = Engine.createBroadcaster({"id": "dest", "args": ["x"]});
                destination.addListener("", "l", function(x) { seen.push(x); });
                seen = [];
                destination.attachToOtherBroadcaster([first, second], undefined, false, "other");)");

    EXPECT_EQ (evaluate ("seen"), "[1, 2]");
}

TEST_F (Broadcaster, ForwardsToAnotherBroadcasterThroughItsTransform)
{
    // The 5 in the list is no broadcaster and does not keep the real source from being attached.
    // The transform returns a list to forward, or 0 for values above 10.
    compile (R"(var seen = [];
                const source = Engine.createBroadcaster(["x"]);
                const destination = Engine.createBroadcaster({"id": "dest", "args": ["x"]});
                destination.attachToOtherBroadcaster([source, 5], function(x) { return x > 10 ? 0 : [x * 2]; }, true, "other");
                destination.addListener("", "l", function(x) { seen.push(x); });)");

    // 4 is forwarded as 8. For 40 the transform gives no list, so nothing is forwarded. Removing
    // the source from the destination does not stop the forwarding, and 3 still arrives as 6; it
    // ends only when the source removes the listener, which carries the destination's id.
    runSteps ({ { "seen = []; source.sendSyncMessage(4);", "seen", "[8]" },
                { "source.sendSyncMessage(40);", "seen", "[8]" },
                { "", "destination.removeSource('other')", "true" },
                { "source.sendSyncMessage(3);", "seen", "[8, 6]" },
                { "", "source.removeListener('dest')", "true" },
                { "source.sendSyncMessage(5);", "seen", "[8, 6]" } });
}

// The forwarding targets are the source's, whatever becomes of the destination's sources: two attachments of one source
// forward twice, and the destination losing its sources leaves both in place.
TEST_F (Broadcaster, ItsForwardingTargetsStayWithTheSourceWhenTheDestinationLosesItsSources)
{
    // The transforms give different results on purpose: if both gave 11, the second would equal
    // the values the destination already holds and would be dropped.
    compile (R"(var seen = [];
                const source = Engine.createBroadcaster(["x"]);
                const destination = Engine.createBroadcaster({"id": "dest", "args": ["x"]});
                destination.addListener("", "l", function(x) { seen.push(x); });
                destination.attachToOtherBroadcaster(source, function(x) { return [x + 1]; }, true, "plus one");
                destination.attachToOtherBroadcaster(source, function(x) { return [x + 2]; }, true, "plus two");
                seen = [];)");

    runSteps ({ { "source.sendSyncMessage(10);", "seen", "[11, 12]" },
                { "", "destination.removeSource('plus one')", "true" },
                { "seen = []; source.sendSyncMessage(20);", "seen", "[21, 22]" },
                { "destination.removeAllSources(); seen = []; source.sendSyncMessage(30);", "seen", "[31, 32]" } });
}

TEST_F (Broadcaster, AForwardingTargetGoesAfterTargetsOfAnyPriorityWithAPriorityOfItsOwnOfZero)
{
    compile (R"(var order = [];
                const source = Engine.createBroadcaster(["x"]);
                source.addListener("", {"id": "low", "priority": -5}, function(x) { order.push("low"); });
                source.addListener("", {"id": "lower", "priority": -9}, function(x) { order.push("lower"); });
                const destination = Engine.createBroadcaster({"id": "dest", "priority": 9, "args": ["x"]});
                destination.addListener("", "d", function(x) { order.push("forwarded"); });
                destination.attachToOtherBroadcaster(source, undefined, true, "other");
                order = [];)");

    // Zero is higher than -5 and -9, so going by priority alone would put the forward first. It is
    // placed last regardless.
    run ("source.sendSyncMessage(1);");
    EXPECT_EQ (evaluate ("order"), "[low, lower, forwarded]");

    const auto targets = get ("source")->getTargets();
    ASSERT_EQ (targets.size(), 3u);
    EXPECT_EQ (targets.back()->getItemKind().toString(), "Other Broadcaster");
    // The destination's own priority of 9 is not carried over to the forwarding target, but its id
    // is.
    EXPECT_EQ (targets.back()->metadata.priority, 0);
    EXPECT_EQ (targets.back()->metadata.id.toString(), "dest");
}

// The target holds its destination as its object, so only a teardown empties its reference; a target left so fails.
TEST_F (Broadcaster, AForwardWhoseDestinationHasGoneFails)
{
    compile ("var unused;");
    // Built in C++ and not in the script, so the test holds the references. Because "destination"
    // keeps its object alive, clearing the target's member later empties only that one reference.
    ScriptBroadcaster::Ptr source = new ScriptBroadcaster (script, juce::Array<juce::var> { "x" });
    ScriptBroadcaster::Ptr destination = new ScriptBroadcaster (script, juce::Array<juce::var> { "x" });
    // This target is called directly and is never added to the source's list. The empty var stands
    // where a transform would go, and the value 5 passes through unchanged.
    ScriptBroadcaster::OtherBroadcasterTarget forward (*source, *destination, juce::var(), true);

    {
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        EXPECT_TRUE (forward.callSync ({ 5 }).wasOk());
    }

    EXPECT_EQ (destination->getCurrentValues(), ScriptBroadcaster::Values { 5 });

    // Its reference empties as when the destination has gone.
    forward.destination = nullptr;

    const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
    const auto result = forward.callSync ({ 6 });
    EXPECT_TRUE (result.failed());
    EXPECT_EQ (result.getErrorMessage(), "no broadcaster");
}

TEST_F (Broadcaster, InRealtimeModeAListenerThatIsNoInlineFunctionIsReportedAndStillAdded)
{
    // With an inline function in realtime mode no error may be reported, so the one checked below
    // belongs to the "slow" listener.
    compile (R"(var heard = 0;
                const b = Engine.createBroadcaster(["x"]);
                b.setRealtimeMode(true);
                inline function fast(x) { heard = heard + 1; }
                b.addListener("", "fast", fast);)");
    EXPECT_TRUE (takeSoftErrors().isEmpty());

    run (R"(b.addListener("", "slow", function(x) { heard = heard + 10; });)");
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ({ "You need to use inline functions in order to ensure realtime safe execution" }));

    // Adds 1 from "fast" and 10 from "slow", which shows that the reported listener is called as
    // well.
    run ("b.sendSyncMessage(1);");
    EXPECT_EQ (evaluate ("heard"), "11");
}

TEST_F (Broadcaster, SendsFromTheAudioThreadInRealtimeMode)
{
    auto broadcaster = compileRealtimeCounter ("x");
    // The ten sends carry the same 1, and each must be delivered to reach 10; the dropping of
    // equal values must not apply here.
    sendFromTheAudioThread (*broadcaster, 10);
    EXPECT_EQ (evaluate ("count"), "10");
}

TEST_F (Broadcaster, ARealtimeSendLeavesTheValuesAloneWhileAnotherThreadChangesThem)
{
    auto broadcaster = compileRealtimeCounter ("1");

    // Each of these swaps in a new list of values, as the audio thread writes into the old one.
    auto i = 0;
    // The texts differ on each pass, so no send is dropped as equal to the last. The counter needs
    // no atomic because only this thread touches it.
    sendFromTheAudioThread (*broadcaster, 200,
                            [&] { broadcaster->sendMessageInternal (juce::String ("value") + juce::String (i++), false); });

    // How the values interleave is left to chance, so only the shape is checked: there must still
    // be exactly one value.
    EXPECT_EQ (broadcaster->getCurrentValues().size(), 1);
}

TEST_F (Broadcaster, AJobQueuedForABroadcasterThatHasGoneIsDangling)
{
    compile ("var b = Engine.createBroadcaster(['x']); b.addListener('', 'l', function(x) {});");
    const TestAudioThread audio (controller);
    // Both statements are in one run, which holds the script lock, so the variable lets go of the
    // broadcaster before the queued job is delivered. Fetching it with get and keeping the result
    // would hold it alive and defeat the test.
    run ("b.sendAsyncMessage(1); b = undefined;");
    ASSERT_TRUE (pumpUntil ([&] { return script->getLastErrorMessage().contains ("dangling listener"); }));
}

TEST_F (Broadcaster, SurvivesARecompileWhileItsJobsAreQueued)
{
    compile ("const b = Engine.createBroadcaster(['x']); var seen = 0; b.addListener('', 'l', function(x) { seen = x; });");
    const TestAudioThread audio (controller);
    juce::WeakReference<ScriptBroadcaster> old;
    auto compiled = false;
    {
        // One lock spans the sends, the new source text and the compile request, so the two jobs
        // are still waiting when the compilation is asked for.
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        // The counted pointer from get lasts only for this statement. What stays is a weak
        // reference, which can show later whether the object has been destroyed.
        old = get ("b").get();
        script->getScriptEngine()->runCode ("b.sendAsyncMessage(1); b.sendAsyncMessage(2);");
        script->getSnippet (JavascriptMidiProcessor::onInit)->replaceContent ("var seen = 'new';");
        script->compileScript ([&] (const auto&) { compiled = true; });
    }

    // The compilation drops what was queued for the old script, and the old broadcaster with it.
    ASSERT_TRUE (pumpUntil ([&] { return compiled; }));
    // The new script's own value must be intact: an old listener that still ran could have put a
    // number in its place.
    EXPECT_EQ (evaluate ("seen"), "new");
    EXPECT_EQ (old.get(), nullptr);
}
} // namespace
} // namespace vexa::test
