/*
 * Checks how a script makes receivers that follow a modulator living in a global container, and
 * what it gets when that can't be done. The tests register the modulator modules, add a container
 * "GC" and a synth "Sine", and then compile a script that looks both up by id, so the modules must
 * exist before the compilation. Script expressions and error texts are then compared. A wrong
 * argument or chain index yields null, while a reference that is a modulator but no usable source
 * raises an error.
 */
#include "core/processors/registry/ModuleRegistry.h"
#include "modules/modulators/GlobalModulatorContainer.h"
#include "modules/modulators/ModulatorModules.h"
#include "modules/synths/SineSynth.h"
#include "scripting/processors/ScriptFixture.h"
#include "support/MessageLoop.h"

namespace vexa::test
{
namespace
{
using GlobalModulatorReferences = ScriptFixture;
} // namespace

TEST_F (GlobalModulatorReferences, AReceiverIsAddedConnectedToItsSource)
{
    // The script below names its modulators by type, such as "LFO" and "SimpleEnvelope", so the
    // types are registered before it compiles.
    registerModulatorModules (controller.getModuleRegistry());
    add<GlobalModulatorContainer> (chain(), "GC", 4);
    add<SineSynth> (chain(), "Sine", 4);

    compile ("const var gc = Synth.getChildSynth(\"GC\");\n"
             "const var lfo = gc.addModulator(1, \"LFO\", \"Lfo\");\n"
             "const var env = gc.addModulator(1, \"SimpleEnvelope\", \"Env\");\n"
             "const var sine = Synth.getChildSynth(\"Sine\");\n"
             "const var rx = sine.addGlobalModulator(1, lfo, \"Rx\");\n"
             "const var still = sine.addStaticGlobalModulator(2, lfo, \"Still\");\n"
             "const var gone = Synth.getModulator(\"Nowhere\");");

    // The same source gives two receiver types, depending on the method that adds it. The failed
    // connection to "Nope" comes before the good one, so rx ends up connected to GC:Lfo again. A
    // source is no receiver and so names no source itself.
    expectInOrder ({ { "[rx.getType(), rx.getGlobalModulatorId()]", "[GlobalTimeVariantModulator, GC:Lfo]" },
                     { "[still.getType(), still.getGlobalModulatorId()]", "[GlobalStaticTimeVariantModulator, GC:Lfo]" },
                     { "lfo.getGlobalModulatorId()", "" },
                     { "[rx.connectToGlobalModulator(\"GC\", \"Nope\"), rx.connectToGlobalModulator(\"GC\", \"Lfo\")]", "[false, true]" } });

    // The envelope does live in the container, but its kind can't be a source.
    EXPECT_EQ (run ("sine.addGlobalModulator(1, env, \"Rx2\");"), "Not a global modulator");
    expectInOrder ({ { "[sine.addGlobalModulator(1, sine, \"Rx3\"), sine.addStaticGlobalModulator(1, 5, \"Rx3\")]", "[null, null]" },
                     // A chain index that names no modulator chain adds nothing and gives void; its chain is a reference to
                     // no module.
                     { "[sine.addGlobalModulator(9, lfo, \"Rx3\"), sine.addStaticGlobalModulator(9, lfo, \"Rx3\")]", "[null, null]" },
                     { "[sine.addModulator(9, \"LFO\", \"Deep\"), lfo.addModulator(7, \"LFO\", \"Deep\")]", "[null, null]" },
                     { "[typeof sine.getModulatorChain(9), sine.getModulatorChain(9).getId()]", "[object, ]" },
                     { "[gone.addModulator(1, \"LFO\", \"Deep\"), gone.addGlobalModulator(1, lfo, \"Rx3\")]", "[null, null]" } });
    // As the parent, gone gives null in the row above; as the source, it raises an error.
    EXPECT_EQ (run ("sine.addGlobalModulator(1, gone, \"Rx3\");"), "Global Modulator does not exist");
    EXPECT_EQ (run ("sine.addGlobalModulator(1, rx, \"Rx4\");"),
               "The modulator you passed in is not a global modulator. You must specify a modulator in a Global Modulator Container");

    // A receiver whose source has gone names none.
    ASSERT_EQ (run ("Synth.removeModulator(lfo);"), "");
    // The wait pumps messages until lfo has lost its id, because the removal need not be complete
    // when the script call returns.
    EXPECT_TRUE (pumpUntil ([&] { return evaluate ("lfo.getId()").isEmpty(); }));
    expectInOrder ({ { "rx.getGlobalModulatorId()", "" } });
}

TEST_F (GlobalModulatorReferences, AVoiceStartSourceGetsAVoiceStartReceiverAndATakenIdIsRefused)
{
    registerModulatorModules (controller.getModuleRegistry());
    add<GlobalModulatorContainer> (chain(), "GC", 4);
    add<SineSynth> (chain(), "Sine", 4);

    // The LFO called "Taken" sits in chain 1 of the synth, the same chain that the last check
    // tries to add a receiver to.
    compile ("const var gc = Synth.getChildSynth(\"GC\");\n"
             "const var velocity = gc.addModulator(1, \"Velocity\", \"Vel\");\n"
             "const var sine = Synth.getChildSynth(\"Sine\");\n"
             "const var rx = sine.addStaticGlobalModulator(1, velocity, \"Rx\");\n"
             "const var plain = sine.addModulator(1, \"LFO\", \"Taken\");");

    expectInOrder ({ { "[rx.getType(), rx.getGlobalModulatorId()]", "[GlobalVoiceStartModulator, GC:Vel]" } });

    // The id names a module of the chain that is no receiver: it is found, not made.
    EXPECT_EQ (run ("sine.addGlobalModulator(1, velocity, \"Taken\");"), "Global modulator can't be created");
}

TEST_F (GlobalModulatorReferences, AReceiverThatCannotReachItsSourceIsRefused)
{
    registerModulatorModules (controller.getModuleRegistry());
    add<GlobalModulatorContainer> (chain(), "GC", 4);
    add<SineSynth> (chain(), "Sine", 4);
    // The reference to Lfo is made while there is one container, so it stays a valid source when
    // the second "GC" arrives. What fails below is the lookup by id, not the argument.
    compile ("const var gc = Synth.getChildSynth(\"GC\");\n"
             "const var lfo = gc.addModulator(1, \"LFO\", \"Lfo\");\n"
             "const var sine = Synth.getChildSynth(\"Sine\");");

    // A later container of the same id is the one that a connection looks in, and it has no such source.
    add<GlobalModulatorContainer> (chain(), "GC", 4);
    EXPECT_EQ (run ("sine.addGlobalModulator(1, lfo, \"Rx\");"), "Can't connect to global modulator");
}
} // namespace vexa::test
