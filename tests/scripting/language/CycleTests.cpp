/*
 * Lets scripts build reference cycles and checks that replacing the engine frees them, while
 * whatever is held from outside the engine stays usable. Scripts hang counted objects from
 * Probe.make() on their cycles, and the count before and after createEngine() tells what went. The
 * probe belongs to the fixture and not to an engine, so its count and kept values carry over, but
 * a new engine must be given it again before a script can name it.
 */
#include "scripting/language/objects/ScriptingObject.h"
#include "scripting/language/support/TestScript.h"
#include "support/WaitGuard.h"

#include <gtest/gtest.h>

namespace vexa::test
{
namespace
{
using juce::var;

/** "Probe.make()" gives a native object that counts itself; "Probe.keep (x)" holds x as a module would. */
struct Probe final : ConstScriptingObject
{
    struct Counted final : juce::ReferenceCountedObject
    {
        // The counter lies in the Probe that made this object, so a Counted must not outlive that
        // Probe.
        explicit Counted (int& counter) : numAlive (counter) { ++numAlive; }
        ~Counted() override { --numAlive; }
        int& numAlive;
    };

    explicit Probe (ScriptHost* owner) : ConstScriptingObject (owner)
    {
        addMethod ("make", [] (Probe& self) { return var (new Counted (self.numAlive)); });
        addMethod ("keep", [] (Probe& self, const var& value) { self.kept.add (value); });
    }

    juce::Identifier getObjectName() const override { return "Probe"; }

    int numAlive = 0;
    juce::Array<var> kept;
};

struct Cycles : testing::Test, TestScript
{
    Cycles() { engine->addApiClass (probe.get()); }

    const juce::ReferenceCountedObjectPtr<Probe> probe = new Probe (this);
};
} // namespace

TEST_F (Cycles, ThoseThatAScriptLeavesAreFreedWithItsEngine)
{
    const char* scripts[] {
        "var a = [Probe.make()]; a.push (a);",
        "var o = { t: Probe.make() }; o.self = o;",
        "var a = [Probe.make()], o = { a: a }, b = [o]; a.push (b);",
        "const var c = [Probe.make(), {}]; c[1].back = c;",
        "reg r = { t: Probe.make() }; r.self = [r];",
        "namespace N { const var l = [Probe.make()]; l.push (l); }",
        "var o = { t: Probe.make() }; o.f = function [o] () {};",
        "function f() {} f.t = Probe.make(); f.self = f;",
        "function make() { return function () {}; } var g = make(); g.t = Probe.make(); g.maker = make; g = 0;",
        "var all = []; for (i = 0; i < 3; i++) { var o = { t: Probe.make(), all: all }; all.push (o); } o = 0;",
    };

    for (const auto* script : scripts)
    {
        ASSERT_EQ (run (script), "") << script;
        // With a count of 0 here, the 0 expected after the engine has gone would prove nothing.
        ASSERT_GT (probe->numAlive, 0) << script;
        createEngine();
        EXPECT_EQ (probe->numAlive, 0) << script;
        engine->addApiClass (probe.get());
    }
}

TEST_F (Cycles, ALongCycleIsFreedWithoutRecursion)
{
    ASSERT_EQ (run (R"(
        var head = [Probe.make()], b = head;

        for (i = 0; i < 200000; i++)
        {
            b[1] = [];
            b = b[1];
        }

        b[1] = { back: head, t: Probe.make() };
        b = 0;
    )"),
               "");

    // One object hangs on the first array, one on the end that points back to it. Freeing 200000
    // nested arrays with a nested call per level could exhaust the stack.
    ASSERT_EQ (probe->numAlive, 2);
    createEngine();
    EXPECT_EQ (probe->numAlive, 0);
}

TEST_F (Cycles, WhatSomethingElseHoldsStaysWhole)
{
    ASSERT_EQ (run (R"(
        var kept = { t: Probe.make() };
        kept.self = kept;
        kept.list = [kept, [1, 2]];
        Probe.keep (kept);

        var shared = [1, 2, 3];
        var dropped = { shared: shared, t: Probe.make() };
        dropped.self = dropped;
        Probe.keep (shared);

        Globals.g = { t: Probe.make(), n: 7 };
        Globals.g.self = Globals.g;
    )"),
               "");

    ASSERT_EQ (probe->numAlive, 3);
    createEngine();
    // Just dropped's object goes: the probe holds kept, and Globals outlives the engine.
    EXPECT_EQ (probe->numAlive, 2);

    const auto kept = probe->kept[0];
    EXPECT_EQ (kept["self"].getDynamicObject(), kept.getDynamicObject());
    EXPECT_EQ (kept["list"][0].getDynamicObject(), kept.getDynamicObject());
    EXPECT_EQ (kept["list"][1].size(), 2);
    EXPECT_EQ (probe->kept[1].size(), 3);
    EXPECT_EQ (show ("[Globals.g.self.n, Globals.g.self == Globals.g]"), "[7, true]");

    kept.getDynamicObject()->clear();
    probe->kept.clear();
    // The cycle has to be broken by hand before the globals are cleared, or g would go on holding
    // itself.
    run ("Globals.g.self = 0;");
    EXPECT_EQ (probe->numAlive, 1);
    globals->clear();
    EXPECT_EQ (probe->numAlive, 0);
}

TEST_F (Cycles, RecompilingAgainAndAgainLeavesMemoryFlat)
{
    const auto recompile = [this]
    {
        // A failed ASSERT leaves just this lambda; the loops below go on.
        ASSERT_EQ (run (R"(
            var all = [];
            for (i = 0; i < 2000; i++)
            {
                var o = { n: i, list: [i] };
                o.self = o;
                o.list.push (o);
                all.push (o);
            }
            all.push (all);
        )"),
                   "");
        createEngine();
    };

    // These runs come before the measurement, so that what is allocated once and then kept does
    // not count as growth.
    for (int i = 0; i < 3; ++i)
        recompile();

    const auto before = getHeapBytesInUse();

    for (int i = 0; i < 20; ++i)
        recompile();

    // The 20 runs make 40000 cyclic objects, so even two bytes left by each, 80000 in sum, would
    // exceed the 65536 allowed.
    EXPECT_LT (getHeapBytesInUse() - before, 64 * 1024);
}
} // namespace vexa::test
