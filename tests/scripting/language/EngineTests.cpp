/*
 * Runs scripts in an engine whose host is the test fixture, and compares error texts, shown values
 * and recorded host calls with what is expected. In most tests run() compiles a script and gives
 * its error text, empty on success, then show() evaluates an expression or runCallback() enters
 * onControl. The fixture's Native object lets a script throw, stop, signal another thread or store
 * a function for the test to call later. Other tests work without the fixture, on syntax trees,
 * debugger entries, namespaces and cycle checks. createEngine() replaces the engine while the
 * fixture, its Native and the stored holders live on.
 */
#include "scripting/language/debug/DebugEntries.h"
#include "scripting/language/debug/ManualObjects.h"
#include "scripting/language/runtime/RootObject.h"
#include "scripting/language/support/ScriptCases.h"
#include "support/AllocationGuard.h"
#include "support/Threads.h"

namespace vexa::test
{
namespace
{
using juce::String, juce::var;

// Gives "join" one overload for each argument count from 0 to 5, so the count alone picks the
// target. A leading Native& parameter receives the object itself and is not counted as an
// argument.
class Native final : public ConstScriptingObject, public BypassableObject, public AssignableDotObject, public BufferProcessingObject
{
public:
    explicit Native (ScriptHost* owner) : ConstScriptingObject (owner)
    {
        addConstant ("ANSWER", 42);
        addMethod<&Native::nothing> ("join");
        addMethod ("join", [] (int a) { return a; });
        addMethod ("join", [] (float a, bool b) { return b ? a : -a; });
        addMethod ("join", [] (const String& a, juce::int64 b, const var& c) { return a + String (b) + String (c.size()); });
        addMethod ("join", [] (Native& self, int, int, int, int) { return &self; });
        addMethod<&Native::sum> ("join");
        addMethod ("fail", [] { raiseScriptError ("It broke"); });
        addMethod ("stop", [] { throw script::Breakpoint { {}, 3, 4, 0, 0, {}, {} }; });
        addMethod ("check", [] (Native& self) { return self.checkValidObject(); });
        // Holders are stored in the order of the calls, which is why the tests can address them by
        // index.
        addMethod ("hold", [] (Native& self, const var& f) { self.holders.emplace_back (self.getScriptHost(), &self, f, 1); });
        addMethod ("signal", [] (Native& self) { self.reached.signal(); });
        // Enters onControl again from native code, so that a script can call this while its own
        // callback is still running.
        addMethod ("rerun", [] (Native& self, const var& a, const var& b)
                   { return dynamic_cast<TestScript&> (*self.getScriptHost()).runCallback (a, b); });
    }

    void nothing() {}
    double sum (double a, double b, double c, double d, double e) const noexcept { return a + b + c + d + e; }

    juce::Identifier getObjectName() const override { return "Native"; }
    bool isBypassed() const override { return bypassed; }
    void setBypassedByScope (bool shouldBeBypassed) override { bypassed = shouldBeBypassed; }
    void resendLastMessageAfterScope() override { ++numResends; }
    // The value's truth decides whether the assignment is accepted: assigning 0 is refused, and
    // the script gets an error.
    bool assignDotProperty (const juce::Identifier&, const var& value) override { return value; }
    // Ignores the name, so whatever property a script reads here, such as object.isOff, gives the
    // bypass state.
    var getDotProperty (const juce::Identifier&) const override { return bypassed; }
    // Needs a buffer, for the result of fromVar is used without a test. Both >> and << between the
    // object and a buffer end up here.
    void processBuffers (const var& buffers) override { VariantBuffer::fromVar (buffers)->add (1.0f); }

    std::vector<WeakCallbackHolder> holders;
    // The event resets itself once a wait has returned, so one test can use it for several threads
    // in turn.
    juce::WaitableEvent reached;
    bool bypassed = false;
    int numResends = 0;
};

/** Has one Native, both as the namespace "Native" and as the variable "object". */
struct Engine : testing::Test, TestScript
{
    Engine()
    {
        engine->addApiClass (native.get());
        engine->addNativeObject ("object", native.get());
    }

    // Throws a String for the message lock, which a script asks for with .lock (0). For other
    // kinds it gives true just when the lock was free, so a nested request gets false and does not
    // count as a lock taken.
    bool acquireScriptedLock (LockKind kind) override
    {
        if (kind == LockKind::MessageLock)
            throw String ("WhyULockMessageThread");

        return ! std::exchange (isLocked, true);
    }

    void releaseScriptedLock (LockKind) override
    {
        isLocked = false;
        ++numReleases;
    }

    // Keeps the order of the calls, so a deferral that is undone shows as true followed by false.
    void setDispatchDeferred (const dispatch::HashedPath&, bool deferred) override { deferrals.push_back (deferred); }
    void setOptimisationReport (const String& text) override { report = text; }

    // Members are built after the TestScript base and before the constructor's body, so the engine
    // and this object both exist when the constructor registers it.
    const juce::ReferenceCountedObjectPtr<Native> native = new Native (this);
    bool isLocked = false;
    int numReleases = 0;
    std::vector<bool> deferrals;
    String report;
};

// A holder whose function is gone still reports success, so the result starts as "untouched" to
// tell a call that did nothing from one that returned undefined.
var callWith (const WeakCallbackHolder& holder, const var& argument)
{
    var result ("untouched");
    EXPECT_TRUE (holder.callSynchronously (&argument, 1, &result).wasOk());
    return result;
}
} // namespace

TEST_F (Engine, ANativeClassIsANamespaceAndAnObject)
{
    // Arguments are converted to the overload's types: -2.9 becomes the int -2, and '0.5' with 0
    // becomes 0.5 and false, hence -0.5. Three arguments are joined as text, "1" + "4294967296" +
    // "2", the 2 being the array's size.
    const String calls (
        "[X.ANSWER, X.join(), X.join (-2.9), X.join ('0.5', 0), X.join (1, 0x100000000, [0, 0]), X.join (0, 0, 0, 0) == object,"
        " X.join (1, 2, 3, 4, 5)]");

    for (const auto* name : { "Native", "object" })
        EXPECT_EQ (show (calls.replace ("X.", String (name) + ".")), R"([42, undefined, -2, -0.5, "142949672962", true, 15.0])");

    ASSERT_EQ (run ("const var c = object; function missing() { c.missing(); } function wrong() { c.fail (1, 2, 3, 4, 5, 6); }"), "");

    // The second round runs the same call sites after they have failed once, and they must give
    // the same error again.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ (show ("missing()"), "function not found");
        EXPECT_EQ (show ("wrong()"), "argument amount mismatch: 6, Expected: 0");
    }

    // Native does not override the test for its target, so the check fails with a soft error and
    // not an exception. Without an instance name the object's name stands twice in the message.
    EXPECT_EQ (show ("object.check()"), "false");
    EXPECT_EQ (softErrors, juce::StringArray ("Native Native does not exist.")) << "an object without a target says so";
    EXPECT_EQ (show ("object.x = 0"), "Cannot assign to x property");
    EXPECT_EQ (run ("var b = Buffer.create (1); object >> b; object << b;"), "");
    // The new buffer holds 0, and each of the two operators adds 1.
    EXPECT_EQ (show ("b[0]"), "2.0");
}

TEST_F (Engine, ErrorsCarryTheirPositions)
{
    externalScripts["Lib.js"] = "\n\ninline function inFile (x) { Native.fail(); }";
    ASSERT_EQ (run ("include ('Lib.js'); inline function own (x)\n{ object.fail(); }"), "");
    // The accented letter takes two bytes but counts as one column: Native begins at column 28,
    // where counting bytes would give 29.
    ASSERT_TRUE (
        engine->runCode (String::fromUTF8 ("function onControl (a, b)\n{\n  if (a) inFile (1); /*\xc3\xa9*/ Native.fail();\n}"), false));

    EXPECT_EQ (runCallback (false), "onControl() - Line 3, column 28: It broke ");
    // With a true first argument the error rises in inFile, on the third line of the included
    // file, and the message names that file instead of the callback.
    EXPECT_EQ (runCallback (true), "Lib.js (3): It broke ");

    auto result = juce::Result::ok();
    engine->callInlineFunction (engine->findInlineFunction ("own"), {}, &result);
    // A call on an object is placed at its opening bracket, column 14 here, while the call on the
    // Native namespace above was placed where its name begins.
    EXPECT_EQ (result.getErrorMessage(), "Line 2, column 14: It broke ");
    // A value that is no function is refused through the result, without an exception.
    engine->callInlineFunction (5, {}, &result);
    EXPECT_EQ (result.getErrorMessage(), "No valid function");

    engine->enableCallStack (true);
    // With the call stack switched on, the message comes first and the positions follow as a list
    // of frames.
    EXPECT_EQ (runCallback (false), "It broke \n:\t\t\tonControl() - Line 3, column 28\t\n");

    const script::SourceLocation location { "a\nbc", "Sub\\Lib.js", 3 };
    EXPECT_EQ (location.locationText(), "Sub\\Lib.js - Line 2, column 2");
    EXPECT_EQ (location.callbackNameOfLocation(), "Lib.js");
    EXPECT_EQ (location.encodedLocation ("Id", {}), "{" + juce::Base64::toBase64 ("Id|Sub\\Lib.js|3|2|2") + "}");

    // A file given by its path is named from the folder; a callback's name stands as it is.
    const auto folder = juce::File::getCurrentWorkingDirectory();
    const script::SourceLocation inFolder { "x", folder.getChildFile ("Sub/Lib.js").getFullPathName(), 0 };
    EXPECT_EQ (inFolder.encodedLocation ("Id", folder), "{" + juce::Base64::toBase64 ("Id|Sub/Lib.js|0|1|1") + "}");
    EXPECT_EQ ((script::SourceLocation { "x", "onNoteOn()", 0 }.encodedLocation ("Id", folder)),
               "{" + juce::Base64::toBase64 ("Id|onNoteOn()|0|1|1") + "}");

    // Text that starts with the word function gives that function's name, even without a bracket
    // and ahead of the file name. "functions" is not that word and gives an empty name. Other text
    // gives the file name, or onInit when there is none.
    const std::pair<script::SourceLocation, String> callbackNames[] { { { "function onTimer(a) {}", "Lib.js", 0 }, "onTimer" },
                                                                      { { "function onTimer", "", 0 }, "onTimer" },
                                                                      { { "functions", "", 0 }, "" },
                                                                      { { "var x = 1;", "", 0 }, "onInit" },
                                                                      { { "var x = 1;", "Lib.js", 0 }, "Lib.js" } };

    for (const auto& [named, name] : callbackNames)
        EXPECT_EQ (named.callbackNameOfLocation(), name) << named.program;
}

TEST_F (Engine, ACallbackStartsAfreshEachTime)
{
    // A result that still says "untouched" proves that no run took place: at first onControl has
    // no body, and no callback has the index 7.
    auto result = juce::Result::fail ("untouched");
    engine->runCallback (onControl, &result);
    engine->runCallback (7, &result);
    EXPECT_EQ (result.getErrorMessage(), "untouched");

    ASSERT_EQ (run ("var seen = []; function onControl (a, b) { if (a) local kept = b; seen.push (kept); }"), "");
    runCallback (true, 5);
    runCallback (false, 6);
    // The second run skips the declaration of the local, so a 5 in its place would mean that a
    // local had outlived its run.
    EXPECT_EQ (show ("seen"), "[5, null]");

    // A body without a statement leaves the callback undefined, and it is not run.
    ASSERT_EQ (run ("function onControl (a, b) { .set (seen, 0) }"), "");
    result = juce::Result::fail ("untouched");
    EXPECT_TRUE (engine->runCallback (onControl, &result).isVoid());
    EXPECT_EQ (result.getErrorMessage(), "untouched");
    EXPECT_EQ (show ("seen"), "[5, null]");
}

TEST_F (Engine, ACallbackThatDefinesItselfAnewRunsToItsEndAndThenRunsTheNewBody)
{
    // The exec replaces the body that is executing it. The old body must stay alive until it has
    // pushed its 1; only the next run reaches the new one and pushes 2.
    ASSERT_EQ (run ("var seen = []; function onControl (a, b) { exec ('function onControl (a, b) { seen.push (2); }'); seen.push (1); }"),
               "");
    EXPECT_EQ (runCallback (1), "");
    EXPECT_EQ (runCallback (1), "");
    EXPECT_EQ (show ("seen"), "[1, 2]");
}

TEST_F (Engine, ACallbackDefinedAnewWhileNoneOfItsRunsIsInProgressLetsItsEarlierBodyGo)
{
    // The local makes the holder's reference a weak one, which leaves the body the function's only owner.
    ASSERT_EQ (run ("function onControl (a, b) { local f = function (x) { return 7; }; Native.hold (f); }"), "");
    EXPECT_EQ (runCallback (1), "");
    ASSERT_EQ (native->holders.size(), 1u);
    EXPECT_EQ (callWith (native->holders[0], 0), var (7));

    // Nothing runs onControl at this point, so the earlier body can be dropped at once, and the
    // function literal it owned goes with it.
    ASSERT_EQ (run ("exec ('function onControl (a, b) { }');"), "");
    EXPECT_EQ (callWith (native->holders[0], 0), var ("untouched")) << "the function made by the earlier body went with it";
}

TEST_F (Engine, ACallbackEnteredAgainKeepsItsArgumentsAndLocals)
{
    // The inner run ends before the outer one pushes, so its entry comes first. Were arguments or
    // locals shared between the runs, the outer entry would show 0 and "inner" as well.
    ASSERT_EQ (run ("var seen = []; function onControl (a, b) { local x = b; if (a) Native.rerun (0, 'inner'); seen.push ([a, b, x]); }"), "");
    EXPECT_EQ (runCallback (1, "outer"), "");
    EXPECT_EQ (show ("seen"), R"([[0, "inner", "inner"], [1, "outer", "outer"]])");
}

TEST_F (Engine, ABreakpointExposesTheVariablesAndTellsTheListeners)
{
    // Listeners get the index counted from 0, while the message counts from 1.
    struct Listener final : script::Breakpoint::Listener
    {
        void onBreakpointHit (int index) override { hits.push_back (index); }
        std::vector<int> hits;
    } listener;

    engine->addBreakpointListener (&listener);
    ASSERT_EQ (run ("inline function f (p) { Native.stop(); } function onControl (a, b) { local l = 2; if (a) f (9); Native.stop(); }"),
               "");

    EXPECT_EQ (runCallback (0, 1), "onControl() - Line 3, column 4: Breakpoint 1 was hit ");
    runCallback (1);
    // The values are read after the run has ended, so a hit must leave them behind. f (9) stops
    // first, which is why p, the parameter of the inline function, shows 9 next to the callback's
    // own local.
    EXPECT_EQ (show ("[args.b, locals.l, p]"), "[1, 2, 9]");
    EXPECT_EQ (listener.hits, (std::vector { 0, 0 }));

    // What the debugger evaluates for a token may run into a breakpoint too: it shows nothing, and stops nobody.
    EXPECT_EQ (engine->getHoverText ("f (5)"), "");
    EXPECT_EQ (engine->findDebugObject ("f (7)"), nullptr);
    // Had either evaluation replaced the variables on show, p would now be 5 or 7.
    EXPECT_EQ (show ("p"), "9");
    EXPECT_EQ (listener.hits, (std::vector { 0, 0 }));
}

TEST_F (Engine, ScopedStatementsAreUndoneHoweverTheBlockIsLeft)
{
    ASSERT_EQ (run (R"(
        var x = 0;
        function nest (n) { .set (x, n) .lock (4) .if (n == 0): set (x, 50) return n == 0 ? x : nest (n - 1) + x; }
        function failing() { .set (x, 1) .defer ("*.*.*.*") .bypass (object) .before (nothing(), 1) x = object.isOff; Native.fail(); }
        function refused() { .set (x, 1) .lock (0) }
        var o = {};
        function lost() { .set (x, 1) .set (o.a, 1) o = 0; }
    )"),
               "");

    // The innermost call sets x to 50 and returns it, then its undo brings back 1. The next adds
    // that 1 to give 51, the outermost adds its 2 to give 53, and x ends at 0 again.
    EXPECT_EQ (show ("[nest (2), x]"), "[53, 0]");
    // Three nested calls asked for the lock, but just the outermost obtained it, so there is one
    // release.
    EXPECT_EQ (numReleases, 1);

    EXPECT_EQ (show ("failing()"), "It broke");
    // The script error leaves the block early, yet the deferral is switched off again and the
    // bypass is taken back, followed by one resend.
    EXPECT_EQ (deferrals, (std::vector { true, false }));
    EXPECT_FALSE (native->bypassed);
    EXPECT_EQ (native->numResends, 1);

    EXPECT_EQ (show ("refused()"), "Error at acquiring MessageLock: WhyULockMessageThread");
    // This also covers the two functions before: had failing() or refused() left its own value in
    // x, lost() would have restored that value and x would not be 0.
    EXPECT_EQ (show ("[lost(), x]"), "[null, 0]");
    // With o set to 0 there is no o.a left to restore. That failure goes to the console and not to
    // the caller, and the undo of x still takes place.
    EXPECT_EQ (console, juce::StringArray { "Line 7, column 40 - Error at scope cleanup: Cannot assign to this expression!" });

    EXPECT_EQ (run ("{ .bypass (x) }"), "expression is not a broadcaster");
    EXPECT_EQ (run ("if (1) .before (1, 2)"), "assert before failed. Expected: 1, actual: 2");
}

TEST_F (Engine, AScopedStatementAwayFromABlocksStartIsDoneButTakesAndHoldsBackNothing)
{
    ASSERT_EQ (run ("var x = 0; function f (c) { if (c) .set (x, 7); if (c) .lock (4); if (c) .defer (\"*.*.*.*\"); return x; }"), "");

    // Here .set is the body of an if and does not open a block, so x keeps its 7 after f has
    // returned.
    EXPECT_EQ (show ("[f (true), x]"), "[7, 7]");
    EXPECT_FALSE (isLocked);
    EXPECT_TRUE (deferrals.empty());
}

TEST_F (Engine, AHolderKeepsItsCapturesAndDoesNothingOnceItsFunctionHasGoneOrAfterARecompile)
{
    ASSERT_EQ (run (R"(
        for (i = 0; i < 2; i++)
            Native.hold (function [i] (x) { i += x; return i; });

        var seen;
        inline function note (x) { seen = [x, this.ANSWER]; }
        function named (x) { return 1; }
        Native.hold (note);
        Native.hold (named);
        Native.hold (5);
    )"),
               "");

    // In order of the calls: 0 and 1 are the functions from the loop, 2 is note, 3 is named and 4
    // is the number 5, which can't be called.
    auto& holders = native->holders;
    EXPECT_EQ (callWith (holders[0], 10), var (10));
    // The function adds to a copy of its captured i, made afresh for each call. Were the change
    // kept, this second call would give 20.
    EXPECT_EQ (callWith (holders[0], 10), var (10));
    EXPECT_EQ (callWith (holders[1], 10), var (11));
    EXPECT_EQ (callWith (holders[4], 0), var ("untouched"));

    run ("named = 0;");
    // The holder keeps no claim on a function that the script owned by name, so overwriting that
    // name ends it.
    EXPECT_EQ (callWith (holders[3], 0), var ("untouched"));

    // The source object becomes "this" during the call, which is how note can read ANSWER as 42.
    holders[2].setSourceObject (native.get());
    holders[2].setHighPriority();
    // Queues the call with the fixture instead of running it. "seen" stays undefined until the
    // test runs the task itself.
    holders[2].callWithString ("later");
    ASSERT_EQ (tasks.size(), 1u);
    EXPECT_EQ (tasks[0].second, Priority::High);
    EXPECT_EQ (show ("seen"), "undefined");
    EXPECT_TRUE (tasks[0].first().wasOk());
    EXPECT_EQ (show ("seen"), R"(["later", 42])");
    EXPECT_EQ (show ("this.ANSWER"), "undefined") << "the object that a call was given goes with the call";

    createEngine();
    EXPECT_EQ (callWith (holders[0], 10), var ("untouched"));
    // The task queued for the old engine is still in the list. Running it now must report success
    // and do nothing.
    EXPECT_TRUE (tasks[0].first().wasOk());
    // Whether the function is still there is asked where the queued call runs, so the call is queued and does nothing.
    holders[0].callWithBool (true);
    ASSERT_EQ (tasks.size(), 2u);
    EXPECT_TRUE (tasks[1].first().wasOk());
}

TEST_F (Engine, AHolderKeepsAFunctionAliveOnlyWhenItIsTheFunctionsOnlyOwnerOrIsToldTo)
{
    ASSERT_EQ (run (R"(
        var kept = function (x) { return 1; };
        Native.hold (kept);
        Native.hold (function (x) { return 2; });
        function named (x) { return 3; }
        function strong (x) { return 4; }
        Native.hold (named);
        Native.hold (strong);
    )"),
               "");

    auto& holders = native->holders;
    // This has to come before the script lets go of its functions below. Afterwards there would be
    // no function left to hold on to.
    holders[3].holdCallableStrongly();
    ASSERT_EQ (run ("kept = 0; named = 0; strong = 0;"), "");

    // The holders follow the order of the hold calls: kept and named had an owner in the script
    // and are gone, the literal had none and was kept by its holder, and strong was kept on
    // request.
    EXPECT_EQ (callWith (holders[0], 0), var ("untouched"));
    EXPECT_EQ (callWith (holders[1], 0), var (2));
    EXPECT_EQ (callWith (holders[2], 0), var ("untouched"));
    EXPECT_EQ (callWith (holders[3], 0), var (4));
}

TEST (CallableObjectManager, ForgetsItsCallablesAndTellsItsListenersAsARecompilationStarts)
{
    struct Callable final : juce::ReferenceCountedObject, WeakCallbackHolder::CallableObject
    {
        bool isRealtimeSafe() const override { return true; }
    };

    struct Owner
    {
        int numSignals = 0;
        JUCE_DECLARE_WEAK_REFERENCEABLE (Owner)
    } owner;

    WeakCallbackHolder::CallableObjectManager manager;
    manager.getRecompileBroadcaster().addListener (owner, [] (Owner& o) { ++o.numSignals; }, false);

    // These objects live on the stack, so they must not be shared through counted pointers:
    // letting go of the last one would delete them.
    Callable first, second;
    manager.registerCallableObject (&first);
    manager.registerCallableObject (&second);
    // Registering the same object again adds no second entry, so two remain.
    manager.registerCallableObject (&first);
    ASSERT_EQ (manager.getRegisteredCallableObjects().size(), 2u);
    EXPECT_EQ (owner.numSignals, 0);

    manager.clearCallableObjects();
    EXPECT_TRUE (manager.getRegisteredCallableObjects().empty());
    EXPECT_EQ (owner.numSignals, 1);
}

TEST_F (Engine, AFunctionOutlivesItsEngine)
{
    ASSERT_EQ (run (R"(
        reg count = 1;
        const var text = 'a';
        inline function twice (x) { return 2 * x; }
        global old = function () { return [count, text, twice (1)]; };
        global gone = function () { return Math.abs (1); };
        var owner = {};
        owner.f = function [owner] () {};
    )"),
               "");

    // The two functions survive because they are stored as globals, which do not belong to the
    // engine. What they refer to does: the register, the constant and the inline function read as
    // null, and the call into Math fails with an error.
    createEngine();
    EXPECT_EQ (show ("old()"), "[null, null, null]");
    EXPECT_EQ (show ("gone()"), "API class does not exist");
}

TEST_F (Engine, AbortEndsALoopOnAnotherThread)
{
    String error;
    std::thread runner ([&] { error = run ("Native.signal(); while (true) {}"); });
    // Waits until the script is running, since an abort sent earlier could come before there is
    // anything to end.
    native->reached.wait();
    engine->abort();
    runner.join();

    EXPECT_EQ (error, "Execution aborted");
    // The abort ends just the run it was meant for; a later loop on the same engine completes.
    EXPECT_EQ (run ("for (i = 0; i < 2; i++) {}"), "");
}

TEST_F (Engine, PlainFunctionsReportErrorsWhereTheyRiseAndEndWhenAborted)
{
    ASSERT_TRUE (engine->runCode ("function c (o) { var m = 1;\n  return o.missing (m); }\nfunction b (o) { return c (o); }\n"
                                  "function a() { var o = {}; return b (o); }\nfunction onControl (x, y) { a(); }",
                                  false));
    EXPECT_EQ (runCallback(), "onControl() - Line 2, column 20: Unknown function 'missing' ");

    ASSERT_EQ (run ("function inner (p) { var q = p + 1; Native.stop(); } function outer() { var p = 3; inner (p); }"), "");
    EXPECT_EQ (show ("outer()"), "Line 3, column 4: Breakpoint 1 was hit ");
    // The variables on show are those of inner, where the run stopped: its p is 3 and its q is 3 +
    // 1.
    EXPECT_EQ (show ("[p, q]"), "[3, 4]");

    String error;
    std::thread runner ([&] { error = run ("function spin() { var n = 0; Native.signal(); while (true) n++; } function wrap() { spin(); } wrap();"); });
    native->reached.wait();
    engine->abort();
    runner.join();
    EXPECT_EQ (error, "Execution aborted");

    // The same from functions that call nothing, which keep their variables out of a scope object.
    ASSERT_TRUE (engine->runCode ("function c (o) { var m = 1;\n  return m + missing++; }\nfunction b (o) { return c (o); }\n"
                                  "function a() { var o = {}; return b (o); }\nfunction onControl (x, y) { a(); }",
                                  false));
    EXPECT_EQ (runCallback(), "onControl() - Line 2, column 14: Unqualified assignments are not supported anymore. Use `var` or "
                              "`const var` or `reg` for definitions ");

    // Here the signal is given outside spin(), because a call within it would make it a function
    // that does call something.
    std::thread spinner ([&] { error = run ("function spin() { var n = 0; while (true) n++; } Native.signal(); spin();"); });
    native->reached.wait();
    engine->abort();
    spinner.join();
    EXPECT_EQ (error, "Execution aborted");
}

TEST (SyntaxTree, AReplacedChildIsHandedBackAndAForeignOneChangesNothing)
{
    const script::SourceLocation location { "x", "Test.js", 0 };
    // Child 0 is a value and child 1 a plain statement. The difference matters below, as a value's
    // place takes only something that can be read as a value.
    script::Statement node (location, script::Statement::Ptr (std::make_unique<script::LiteralValue> (location, 1)),
                            std::make_unique<script::Statement> (location));
    auto* const oldValue = node.childAt (0);
    auto* const oldStatement = node.childAt (1);
    const script::Statement foreign (location);

    // replaceChild swaps: on success the holder ends up with the old child, on refusal it keeps
    // the new one. Either way nothing is destroyed by the call, so the raw pointers compared here
    // stay valid.
    script::Statement::Ptr holder = std::make_unique<script::LiteralValue> (location, 2);
    auto* const newValue = holder.get();
    EXPECT_FALSE (node.replaceChild (holder, &foreign));
    EXPECT_EQ (holder.get(), newValue);
    EXPECT_EQ (std::pair (node.childAt (0), node.childAt (1)), std::pair (oldValue, oldStatement));

    holder = std::make_unique<script::Statement> (location);
    auto* const notAValue = holder.get();
    EXPECT_FALSE (node.replaceChild (holder, oldValue)) << "a statement can't stand where a value is read";
    EXPECT_EQ (std::pair (holder.get(), node.childAt (0)), std::pair (notAValue, oldValue));

    EXPECT_TRUE (node.replaceChild (holder, oldStatement));
    EXPECT_EQ (std::pair (holder.get(), node.childAt (1)), std::pair (oldStatement, notAValue));

    holder = std::make_unique<script::LiteralValue> (location, 3);
    auto* const value = holder.get();
    EXPECT_TRUE (node.replaceChild (holder, oldValue));
    EXPECT_EQ (std::pair (holder.get(), node.childAt (0)), std::pair (oldValue, value));
}

// A pass that offers a plain statement for every child: a value's place refuses it, a statement's takes it.
TEST (SyntaxTree, APassCountsOnlyTheReplacementsThatTookPlace)
{
    struct OfferStatements final : script::OptimizationPass
    {
        String getName() const override { return "OfferStatements"; }

        script::Statement::Ptr createReplacement (const script::Statement&, const script::Statement& child) override
        {
            return std::make_unique<script::Statement> (child.location);
        }
    };

    const script::SourceLocation location { "x", "Test.js", 0 };
    script::Statement node (location, script::Statement::Ptr (std::make_unique<script::LiteralValue> (location, 1)),
                            std::make_unique<script::Statement> (location));
    auto* const value = node.childAt (0);
    auto* const statement = node.childAt (1);

    OfferStatements pass;
    // Two replacements were offered and one was refused, so the count is 1.
    EXPECT_EQ (pass.executePass (&node), 1);
    EXPECT_EQ (node.childAt (0), value);
    EXPECT_NE (node.childAt (1), statement);
    EXPECT_EQ (pass.executePass (nullptr), 0);
}

TEST_F (Engine, APassMayReplaceTheNamesThatAFunctionReadsAndWrites)
{
    struct Rename final : script::OptimizationPass
    {
        String getName() const override { return "Rename"; }

        script::Statement::Ptr createReplacement (const script::Statement&, const script::Statement& child) override
        {
            // None of the new names is itself a key, so a tree that has already been renamed is
            // not changed again.
            static const std::map<String, String> renamed { { "a", "b" }, { "o", "p" }, { "t", "u" } };
            const auto* name = dynamic_cast<const script::UnqualifiedName*> (&child);
            const auto found = name != nullptr ? renamed.find (name->name.toString()) : renamed.end();
            // A null result leaves the child as it is.
            return found != renamed.end() ? std::make_unique<script::UnqualifiedName> (child.location, found->second) : nullptr;
        }
    };

    engine->getRoot().optimisationPasses.push_back (std::make_unique<Rename>());
    ASSERT_EQ (run ("function f() { var a = 1; var b = 10; a += 5; a++; var o = { x: 1 }; var p = { x: 2 }; o.x += 1; o.x = o.x * 10;"
                    "var t = [1]; var u = [2]; t[0] = t[0] + 5; return [a, b, o.x, p.x, t.length, u]; }"),
               "");

    // Uses of a, o and t act on b, p and u: b goes 10, 15, 16, p.x goes 2, 3, 30, and u[0] becomes
    // 2 + 5. The two calls agree because f sets its variables anew each time.
    EXPECT_EQ (show ("[f(), f()]"), "[[16, 16, 30, 30, 1, [7]], [16, 16, 30, 30, 1, [7]]]");
}

TEST_F (Engine, APassMayReplaceWhatAnElementOrAPropertyIsReadFrom)
{
    struct Replace final : script::OptimizationPass
    {
        String getName() const override { return "Replace"; }

        // Turns the literal 0 into 1 and any reference to a constant into an array of three. A
        // register reference is of another kind and stays as it is.
        script::Statement::Ptr createReplacement (const script::Statement&, const script::Statement& child) override
        {
            if (const auto* literal = dynamic_cast<const script::LiteralValue*> (&child);
                literal != nullptr && literal->value.isIntegerLike() && literal->value.getInteger() == 0)
                return std::make_unique<script::LiteralValue> (child.location, 1);

            if (const auto* name = dynamic_cast<const script::VariableReference*> (&child);
                name != nullptr && name->kind == script::VariableReference::Kind::Constant)
                return std::make_unique<script::LiteralValue> (child.location, var (juce::Array<var> { 7, 8, 9 }));

            return nullptr;
        }
    };

    engine->getRoot().optimisationPasses.push_back (std::make_unique<Replace>());
    ASSERT_EQ (run ("const var t = [1, 2]; reg r = [3, 4]; function f() { return [t[0], t.length, r[0], r.length]; }"), "");

    // t[0] has become [7, 8, 9][1], hence 8, and t.length is 3. r keeps its own array but is read
    // at index 1, hence 4, with its length of 2.
    EXPECT_EQ (show ("f()"), "[8, 3, 4, 2]");
}

TEST_F (Engine, APassCannotReplaceWhatADefinedTestTests)
{
    struct Undefine final : script::OptimizationPass
    {
        String getName() const override { return "Undefine"; }

        script::Statement::Ptr createReplacement (const script::Statement&, const script::Statement& child) override
        {
            if (const auto* literal = dynamic_cast<const script::LiteralValue*> (&child);
                literal != nullptr && literal->value.isIntegerLike() && literal->value.getInteger() == 0)
                return std::make_unique<script::LiteralValue> (child.location, var::undefined());

            return nullptr;
        }
    };

    engine->getRoot().optimisationPasses.push_back (std::make_unique<Undefine>());
    ASSERT_EQ (run ("function f() { return [0, isDefined (0)]; }"), "");

    // The first 0 shows that the pass did run. Had the 0 inside isDefined been replaced too, the
    // second value would be false.
    EXPECT_EQ (show ("f()"), "[undefined, true]");
}

TEST_F (Engine, ThreadsShareAFunctionButNotItsFrames)
{
    ASSERT_EQ (run (R"(
        const var steps = [1, 2, 3];
        inline function add (a, b) { return a + b; }
        inline function work (n) { local sum = 0; for (s in steps) switch (s) { case 2: break; default: sum = add (sum, n * s); } return sum; }
    )"),
               "");

    const auto work = engine->findInlineFunction ("work");

    runOnThreads (4,
                  [&] (int index)
                  {
                      const var argument[] { index };

                      // The loop skips 2 and adds n * 1 and n * 3, which makes 4 * n. Each thread
                      // passes its own n, so a frame shared between threads would show up as a
                      // wrong total.
                      for (int i = 0; i < 2000; ++i)
                          ASSERT_EQ ((int) engine->callInlineFunction (work, argument), 4 * index);
                  });
}

TEST_F (Engine, AnInlineFunctionShowsWhatItsLastCallOnTheCallingThreadReturned)
{
    ASSERT_EQ (run ("inline function add (a, b) { if (a > 0) return a + b; }"), "");

    const auto function = engine->findInlineFunction ("add");
    const auto* add = dynamic_cast<const script::InlineFunction*> (function.getObject());
    ASSERT_NE (add, nullptr);
    // The text is empty as long as the function has returned nothing on this thread.
    EXPECT_EQ (add->describeValue(), "");

    EXPECT_EQ (show ("add (1, 2)"), "3");
    EXPECT_EQ (add->describeValue(), "3");

    const var arguments[] { 4, 5 }, refused[] { -1, 1 };
    engine->callInlineFunction (function, arguments);
    engine->callInlineFunction (function, refused);
    // The refused call falls off the end of the function without returning a value. Made from
    // native code, it leaves the 9 of the call before it in place.
    EXPECT_EQ (add->describeValue(), "9");

    runOnThreads (1,
                  [&] (int)
                  {
                      // The remembered value belongs to a thread: this one starts empty although
                      // the main thread already has 9.
                      EXPECT_EQ (add->describeValue(), "");
                      const var others[] { 2, 3 };
                      engine->callInlineFunction (function, others);
                      engine->callInlineFunction (function, refused);
                      EXPECT_EQ (add->describeValue(), "5");
                  });

    EXPECT_EQ (show ("add (-1, 1)"), "null");
    // The same call without a return value, made by a script this time, does clear the text.
    EXPECT_EQ (add->describeValue(), "");
}

TEST_F (Engine, ARealtimeCallbackAllocatesNothing)
{
    ASSERT_EQ (run (R"(
        const var buffer = Buffer.create (64);
        const var table = [1, 2, 3];
        const var factory = Fix.factory ({ key: 0 });
        factory.setCompareFunction ('key');
        const var stack = factory.createStack (8);
        const var record = factory.create();
        reg i, phase = 0.0;

        inline function shape (x, drive) { local y = x * drive; return Math.tanh (y); }

        function onControl (gain, key)
        {
            local step = 0.01 * table[1];

            for (i = 0; i < buffer.length; i++)
                buffer[i] = shape (Math.sin (phase += step), gain);

            for (sample in buffer)
                sample *= object.join (0.5, true);

            buffer * 2;
            table[0] = table.indexOf (3) + parseInt (1.5);
            record.key = key;
            stack.insert (record);
            stack.sort();

            switch (key) { case 1: return buffer[63]; default: return stack[0].key; }
        }
    )"),
               "");

    // The result and the values are made before the guard, so that within its scope just the
    // setting of arguments and the runs themselves are measured.
    auto result = juce::Result::ok();
    var values[2];

    {
        const AllocationGuard guard;

        // Key 1 has to run first. Its expected value depends on a phase that starts at 0, and the
        // phase goes on growing in the second run.
        for (const auto key : { 1, 0 })
        {
            engine->setCallbackArgument (onControl, 0, 2.0);
            engine->setCallbackArgument (onControl, 1, key);
            values[key] = engine->runCallback (onControl, &result);
        }
    }

    EXPECT_EQ (result.getErrorMessage(), "");
    // The step is 0.01 * 2, so after 64 steps the phase is 1.28, and the gain is 2. The loop
    // halves each sample and buffer * 2 doubles it again, which leaves the last one at tanh (2 *
    // sin (1.28)).
    EXPECT_NEAR (values[1], std::tanh (2.0 * std::sin (1.28)), 1e-6);
    // Key 0 takes the default branch, which returns the lowest key of the sorted stack.
    EXPECT_EQ (values[0], var (0));
}

TEST_F (Engine, APassRewritesFunctionsAndIsReported)
{
    struct FoldCalls final : script::OptimizationPass
    {
        String getName() const override { return "Folding"; }

        script::Statement::Ptr createReplacement (const script::Statement&, const script::Statement& child) override
        {
            // Literals are constant as well but have no children, so they are passed over. The -1
            // differs from any real result here and marks the places that were rewritten.
            return child.hasConstantValue() && child.getNumChildren() > 0 ? std::make_unique<script::LiteralValue> (child.location, -1)
                                                                          : nullptr;
        }
    };

    engine->getRoot().optimisationPasses.push_back (std::make_unique<FoldCalls>());
    ASSERT_EQ (run ("inline function f (x) { return [Math.abs (2), x + 1, Math.randInt (4, 4)]; } function g() { return 1 + 2; }"), "");

    // Math.abs (2) and 1 + 2 are folded, which makes the two in the report. x + 1 depends on an
    // argument, and Math.randInt is not constant even with constant arguments, so these are still
    // calculated.
    EXPECT_EQ (show ("[f (1), g()]"), "[[-1, 2, 4], -1]");
    EXPECT_TRUE (report.startsWith ("Folding: 2\nOptimization Duration: ")) << report;
}

TEST_F (Engine, APassSeesTheTreesInTheirOrderOnlyOnceARunHasEnded)
{
    struct Names final : script::OptimizationPass
    {
        String getName() const override { return "Names"; }

        script::Statement::Ptr createReplacement (const script::Statement&, const script::Statement& child) override
        {
            if (const auto* name = dynamic_cast<const script::UnqualifiedName*> (&child))
                seen.add (name->name.toString());

            return nullptr;
        }

        juce::StringArray seen;
    };

    // The root owns the pass. The reference stays valid if the list grows, since the list moves
    // pointers and not the passes themselves.
    auto& names = dynamic_cast<Names&> (*engine->getRoot().optimisationPasses.emplace_back (std::make_unique<Names>()));
    ASSERT_EQ (run ("function onControl (a, b) { fromCallback; exec ('inner;'); } namespace N { inline function f() { inSpace; } }"
                    "function g() { fromVariable; } inline function h() { fromRoot; }"),
               "");
    // The order goes by where a function is kept, not by the source: functions of the root
    // namespace, those in variables, those of other namespaces, then callbacks. The text given to
    // exec is not part of the callback's tree, so its name is missing.
    EXPECT_EQ (names.seen.joinIntoString (" "), "fromRoot fromVariable inSpace fromCallback exec");
    EXPECT_EQ (report, "") << "a pass that replaces nothing is not reported";

    // An exec inside a running callback leaves the trees alone until the outermost run has ended.
    names.seen.clear();
    runCallback();
    EXPECT_EQ (names.seen.joinIntoString (" "), "");
}

TEST_F (Engine, WithoutPassesARunRewritesNothingAndReportsNothing)
{
    // An empty report would look the same as none at all, so a marker is set first.
    report = "untouched";
    ASSERT_EQ (run ("function g() { return 1 + 2; }"), "");
    EXPECT_EQ (show ("g()"), "3");
    EXPECT_EQ (report, "untouched");
}

TEST_F (Engine, ListsWhatAScriptDeclaresForTheDebugger)
{
    ASSERT_EQ (run (R"(
        /** The levels. */ const var levels = [1, { a: 2 }];
        reg count = 5;
        global shared = 1;
        var plain = { b: 1 };
        function helper (a) {}
        namespace N { reg x; inline function one (p) {} const var c = Buffer.create (513); }
        inline function two (p, q) {}
        function onControl (a, b) { local l; }
    )"),
               "");

    engine->refreshDebugInformation();
    juce::StringArray names;

    // Each entry is written as its name and type number. The indices used further down are places
    // in this list, counted from 0.
    for (int i = 0; i < engine->countDebugEntries(); ++i)
        names.add (engine->getDebugEntry (i)->getNameText() + ":" + String (engine->getDebugEntry (i)->getEntryType()));

    EXPECT_EQ (names.joinIntoString (" "),
               "levels:2 count:0 Math:6 Fix:6 Native:6 shared:4 AsyncNotification:1 AsyncHiPriorityNotification:1 "
               "SyncNotification:1 Array:1 String:1 Buffer:1 object:1 plain:1 helper:7 N:8 two(p, q):3 onControl():5 g:0 event:2");

    const auto levels = engine->getDebugEntry (0), count = engine->getDebugEntry (1), space = engine->getDebugEntry (15);
    const auto element = levels->getChildElement (1);
    EXPECT_EQ (levels->getRichDescription().getText(), "The levels.");
    // Child names are full expressions, so an entry at any depth can be evaluated by its name: the
    // property a of the second element is levels[1].a.
    EXPECT_EQ (element->getChildElement (0)->getNameText() + "=" + element->getChildElement (0)->getValueText(), "levels[1].a=2");
    EXPECT_EQ (space->getChildElement (0)->getNameText(), "N.x");
    EXPECT_EQ (space->getChildElement (2)->getKindText(), "Buffer");
    // A buffer of 513 samples is too long to be listed and shows no children.
    EXPECT_EQ (space->getChildElement (2)->countChildElements(), 0);
    const auto callback = engine->getDebugEntry (17);
    EXPECT_EQ (callback->getValueText(), "0.00%");
    // The callback's arguments a and b come first among its children, so index 2 is the first
    // local.
    EXPECT_EQ (callback->getChildElement (2)->getNameText(), "%PARENT%.l");
    const auto pastTheLocals = callback->getChildElement (3);
    // An index past the locals still gives an entry, with an empty name and value, so here null is
    // no sign of the end.
    ASSERT_NE (pastTheLocals, nullptr);
    EXPECT_EQ (pastTheLocals->getNameText() + "=" + pastTheLocals->getValueText(), "%PARENT%.=");
    EXPECT_EQ (engine->getDebugEntry (19)->getChildElement (19)->getNameText(), "event.ctrlDown");
    EXPECT_EQ (engine->listOneParameterInlineFunctions(), juce::StringArray { "N.one" });
    // The search by object returns the very entry that the list holds, not an equal copy.
    EXPECT_EQ (findDebugInformation (*engine, native.get()), engine->getDebugEntry (4));

    // Just the name yields a text; the number and the lone bracket add nothing to the joined
    // string.
    EXPECT_EQ (engine->getHoverText ("count") + engine->getHoverText ("5") + engine->getHoverText ("("), "count: 5");
    EXPECT_EQ (engine->findDebugObject ("levels")->getObjectName().toString(), "Array");
    EXPECT_EQ (engine->findDebugObject ("count"), nullptr);

    run ("count = 6;");
    // An entry reads its value when asked, so one fetched earlier follows the change.
    EXPECT_EQ (count->getValueText(), "6");
    createEngine();
    // Entries may be held longer than their engine. They then answer with empty texts instead of
    // reaching for what is gone.
    EXPECT_EQ (count->getValueText(), "");
    EXPECT_EQ (space->getNameText(), "");
}

TEST (DebugObjects, DescribeTheGraphicsAndTheEventOfTheCallbacks)
{
    ManualGraphicsObject graphics;
    EXPECT_EQ (graphics.getObjectName().toString() + " " + graphics.getExpressionName().toString(), "Graphics g");
    EXPECT_EQ (graphics.getChildCount(), -1);
    EXPECT_TRUE (graphics.showsInWatchTable());
    EXPECT_EQ (graphics.getChildElement (0), nullptr);
    EXPECT_EQ (graphics.createMemberInfo ("x"), nullptr);

    ManualEventObject event;
    EXPECT_EQ (event.getObjectName().toString() + " " + event.getExpressionName().toString(), "event event");
    // Valid indices run from 0 to 19. Outside them, and for an unknown name, the answer is null.
    EXPECT_EQ (event.getChildCount(), 20);
    EXPECT_TRUE (event.showsInWatchTable());
    EXPECT_EQ (event.getChildElement (20), nullptr);
    EXPECT_EQ (event.getChildElement (-1), nullptr);
    EXPECT_EQ (event.createMemberInfo ("mouseUpX"), nullptr);

    const auto first = event.getChildElement (0), byName = event.createMemberInfo ("result");
    ASSERT_NE (first, nullptr);
    ASSERT_NE (byName, nullptr);
    EXPECT_EQ (first->getEntryType(), 2);
    EXPECT_EQ (first->getNameText() + " " + first->getCodeExpression() + " " + first->getDataTypeText(), "event.mouseDownX event.mouseDownX int");
    EXPECT_EQ (first->getAuxiliaryText(), "Event Callback property");
    EXPECT_EQ (first->getRichDescription().getText(), "\nThe x - position of the mouse click");
    EXPECT_EQ (first->getRichDescription().getAttribute (0).font.getHeight(), 14.0f);
    EXPECT_EQ (first->getValueText(), "");
    EXPECT_EQ (byName->getNameText() + " " + byName->getDataTypeText() + " " + byName->getRichDescription().getText().trim(),
               "event.result int the result of the popup menue");

    juce::Array<juce::Identifier> names;
    graphics.listConstantNames (names);
    EXPECT_TRUE (names.isEmpty());
    event.listConstantNames (names);
    juce::StringArray texts;

    for (const auto& name : names)
        texts.add (name.toString());

    EXPECT_EQ (texts.joinIntoString (" "), "mouseDownX mouseDownY x y clicked doubleClick rightClick mouseUp drag isDragOnly dragX dragY "
                                           "insideDrag hover result itemText shiftDown cmdDown altDown ctrlDown");
}

TEST (DebugObjects, AValueEntryShowsBoundedChildrenThatReadThroughIt)
{
    const auto entryOf = [] (juce::var value)
    {
        // The lambda holds a copy of the var. For a buffer, array or object that copy shares the
        // data, so the entry sees later changes to it.
        return DebugInformationBase::Ptr (new LambdaValueInformation ([value] { return value; }, "v", "N", DebugInformation::Register));
    };

    // The raw pointer is used again further down. It stays valid because the var inside the entry
    // called buffer owns the samples.
    auto* samples = new VariantBuffer (512);
    samples->setSample (3, 0.5f);
    const DebugInformationBase::Ptr buffer = entryOf (var (samples)), longBuffer = entryOf (var (new VariantBuffer (513)));
    EXPECT_EQ (buffer->countChildElements(), 512);
    // One sample over 512 means no children at all, not a list cut short.
    EXPECT_EQ (longBuffer->countChildElements(), 0);
    EXPECT_EQ (buffer->getChildElement (3)->getNameText() + "=" + buffer->getChildElement (3)->getValueText(), "N.%PARENT%[3]=0.5");

    const auto pastTheEnd = buffer->getChildElement (600);
    EXPECT_EQ (pastTheEnd->getValueText(), "0.0");

    juce::Array<var> elements;

    for (int i = 0; i < 200; ++i)
        elements.add (i * 2);

    const DebugInformationBase::Ptr array = entryOf (elements);
    // An array is cut short instead: 128 of its 200 elements are counted, yet a child beyond the
    // count can still be fetched by index, as 150 with its value 300 shows.
    EXPECT_EQ (array->countChildElements(), 128);
    EXPECT_EQ (array->getChildElement (150)->getNameText() + "=" + array->getChildElement (150)->getValueText(), "N.v[150]=300");

    auto* object = new PlainObject;

    for (const auto* name : { "a", "b", "c" })
        object->setProperty (name, name);

    const DebugInformationBase::Ptr holder = entryOf (var (object));
    EXPECT_EQ (holder->countChildElements(), 3);
    EXPECT_EQ (holder->getChildElement (1)->getNameText() + "=" + holder->getChildElement (1)->getValueText(), "N.v.b=b");
    const auto beyond = holder->getChildElement (5);
    ASSERT_NE (beyond, nullptr);
    // An object asked for a child past its last property gives a placeholder, not null.
    EXPECT_EQ (beyond->getNameText() + " " + beyond->getValueText() + " " + juce::String (beyond->countChildElements()), "undefined empty 0");
    EXPECT_TRUE (holder->isOfferedForCompletion());
    EXPECT_FALSE (entryOf (7)->isOfferedForCompletion());

    // A child reads through its parent, and answers undefined once the parent is gone.
    const auto sample = buffer->getChildElement (3);
    const auto member = holder->getChildElement (0);
    samples->setSample (3, 0.25f);
    EXPECT_EQ (sample->getValueText(), "0.25");
    const auto orphan = [&]
    {
        const DebugInformationBase::Ptr parent = entryOf (var (new VariantBuffer (4)));
        // The parent is destroyed as the lambda returns, so the child that comes out has nothing
        // left to read from.
        return parent->getChildElement (1);
    }();
    // The text itself is not compared; the call has to get through without a parent.
    orphan->getValueText();
    EXPECT_TRUE (dynamic_cast<LambdaValueInformation&> (*orphan).getValueCopy().isUndefined());
    EXPECT_EQ (member->getValueText(), "a");

    struct Kinds final : DebugInformation
    {
        using DebugInformation::DebugInformation;
    };

    juce::StringArray texts;

    for (int kind = DebugInformation::Register; kind <= DebugInformation::Namespace; ++kind)
        texts.add (Kinds ((DebugInformation::Kind) kind).getKindText());

    // One kind between Callback and ExternalFunction has no text, hence the two bars in a row.
    EXPECT_EQ (texts.joinIntoString ("|"), "Register|Variables|Constant|InlineFunction|Globals|Callback||ExternalFunction|Namespace");
}

TEST (ScriptingObjects, AnObjectWhoseTargetWentSaysItWasDeleted)
{
    struct Handle final : ConstScriptingObject
    {
        using ConstScriptingObject::ConstScriptingObject;
        juce::Identifier getObjectName() const override { return "Handle"; }
        bool objectExists() const override { return exists; }
        bool objectDeleted() const override { return deleted; }
        bool exists = true, deleted = false;
    };

    TestScript script;
    Handle handle (&script);
    handle.setInstanceName ("Knob");
    EXPECT_TRUE (handle.checkValidObject());
    handle.deleted = true;
    EXPECT_FALSE (handle.checkValidObject());
    // The object is still marked as deleted at this point, so the second message shows that a
    // missing target is tested first.
    handle.exists = false;
    EXPECT_FALSE (handle.checkValidObject());
    EXPECT_EQ (script.softErrors.joinIntoString (" | "), "Handle Knob was deleted | Handle Knob does not exist.");
}

TEST (CycleCheck, NamesTheFirstCycle)
{
    const auto check = [] (const char* code, const char* breakCycle, bool stops = false)
    {
        TestScript script;
        EXPECT_EQ (script.run (code), "");

        CycleCheckContext context;
        context.shouldStop = [stops] { return stops; };
        const auto passed = script.engine->getRoot().runCycleCheck (context);
        // Breaks the cycle after the check, so that the script's objects can be freed. The outcome
        // is kept in the context and can still be read afterwards.
        script.run (breakCycle);
        return passed ? "passed" : context.hasOverflowed() ? "overflow" : context.getCycleText();
    };

    EXPECT_EQ (check ("var a = {}; a.b = a;", "a.b = 0;"), "Reference: a -> a.b.b");
    EXPECT_EQ (check ("var a = {}, b = { y: a }; a.x = b;", "a.x = 0;"), "Reference: a -> a.x.y");
    EXPECT_EQ (check ("namespace N { const var l = []; l[0] = l; }", "N.l.clear();"), "Reference: N.l -> N.l[0][0]");
    // The same array reached twice is shared, not cyclic, and must pass.
    EXPECT_EQ (check ("var s = [[]], a = [s, s];", ""), "passed");
    // A check that is told to stop does not pass, but it names no cycle and reports no overflow
    // either, so the text is empty.
    EXPECT_EQ (check ("var a = [[]];", "", true), "");
    EXPECT_EQ (check ("const var c = {}; c.self = c;", "c.self = 0;"), "Reference: root.c -> root.c.self.self");
    // This chain has no cycle. Its 201 levels go deeper than the check will follow, which is
    // reported apart from a found cycle.
    EXPECT_EQ (check ("var deep = []; var end = deep; for (i = 0; i < 201; i++) { end.push ([]); end = end[0]; }", "deep = 0;"),
               "overflow");
}

TEST (Namespace, ReachesItsRegistersBySlot)
{
    const script::JavascriptNamespace::Ptr space (new script::JavascriptNamespace ("N", {}));

    for (int i = 0; i < 33; ++i)
        if (auto* declared = space->addRegister ("r" + String (i), {}))
            declared->value = script::Value (i);

    EXPECT_EQ (space->getNumRegisters(), 32) << "the 33rd is not stored";
    space->addRegister ("r3", {})->value = script::Value (99);
    EXPECT_EQ (space->getNumRegisters(), 32) << "a name again is the same slot";

    const struct
    {
        int index;
        const char* name;
        String value;
    } slots[] { { 0, "r0", "0" }, { 3, "r3", "99" }, { 31, "r31", "31" }, { 32, "", "" }, { -1, "", "" } };

    for (const auto& slot : slots)
    {
        EXPECT_EQ (space->getRegisterName (slot.index).toString(), slot.name) << slot.index;
        EXPECT_EQ (space->getRegisterValue (slot.index).toString(), slot.value) << slot.index;
        // Empty text in the table stands for a slot that holds no register, and its value must
        // then not count as defined.
        EXPECT_EQ (space->getRegisterValue (slot.index).isDefined(), slot.value.isNotEmpty()) << slot.index;
    }

    EXPECT_EQ (space->getRegisterIndex ("r31"), 31);
    EXPECT_EQ (space->getRegisterIndex ("r32"), -1);

    // A slot within the 32 that holds no register reads as one outside them.
    const script::JavascriptNamespace::Ptr small (new script::JavascriptNamespace ("S", {}));
    small->addRegister ("a", {});
    EXPECT_EQ (small->getNumRegisters(), 1);
    // A register that was declared but not set is Undefined, while an unused slot is Void. This is
    // how the two can be told apart.
    EXPECT_EQ (small->getRegisterValue (0).getKind(), script::Value::Kind::Undefined);
    EXPECT_EQ (small->getRegisterValue (1).getKind(), script::Value::Kind::Void);
    EXPECT_TRUE (small->getRegisterName (1).isNull());
}

TEST (CycleCheck, ReportsEachNamespaceAndItsShareOfTheWay)
{
    TestScript script;
    ASSERT_EQ (script.run ("namespace A { const var x = 1; } namespace B { reg y = [2]; } namespace C {}"), "");

    CycleCheckContext context;
    juce::StringArray reports;
    context.onStatus = [&] (const String& text) { reports.add (text); };
    // Writing both kinds of report into one list lets the comparison below check their order too.
    context.onProgress = [&] (double share) { reports.add (String (share, 2)); };
    EXPECT_TRUE (script.engine->getRoot().runCycleCheck (context));
    // Each share follows the name of its namespace: one of three gives 0.33 and two of three 0.67.
    // None follows the last one, the empty C.
    EXPECT_EQ (reports.joinIntoString (" | "), "Checking root variables | Checking root namespace | Checking namespace rootNamespace | 0.00 | "
                                               "Checking namespace A | 0.33 | Checking namespace B | 0.67 | Checking namespace C");
    EXPECT_GT (context.getNumExaminedValues(), 0);
}
} // namespace vexa::test
