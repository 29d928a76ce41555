/*
 * Builds a tree of modules from a script and checks it from two sides: through the script's
 * references and through the controller's own chains. The builder names modules by index, with 0
 * for the master chain; a script passes the index it got from create or getExisting on to get,
 * setAttributes or a further create. New modules may join the master chain later than the script's
 * calls, so the tests pump messages until a module, a change or an empty id shows up before they
 * look at the tree.
 */
#include "core/controller/ProcessorChangeHandler.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/registry/ModuleRegistry.h"
#include "modules/modulators/ModulatorModules.h"
#include "modules/effects/EffectModules.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/SamplerModules.h"
#include "scripting/processors/ScriptFixture.h"
#include "support/MessageLoop.h"

namespace vexa::test
{
namespace
{
// Registers the sampler, modulator and effect modules before a script compiles, since create
// answers -1 for a type that the registry lacks: in the first test SineSynth is refused though the
// builder has a constant for it.
class Builders : public ScriptFixture
{
protected:
    /** What the controller says of changes to the tree of modules. */
    struct TreeChanges final : MainController::ProcessorChangeHandler::Listener
    {
        explicit TreeChanges (MainController& c) : controller (c) { controller.getProcessorChangeHandler().addListener (this); }
        ~TreeChanges() override { controller.getProcessorChangeHandler().removeListener (this); }

        void moduleListChanged (Processor* p, MainController::ProcessorChangeHandler::EventType type) override
        {
            // Gives entries such as "Master Chain:2", which a flush leads to, or "Master Chain:3"
            // from b.clear. The tests wait for these exact texts, so the numbers of the event
            // types matter here.
            heard.add (p->getId() + ":" + juce::String ((int) type));
        }

        MainController& controller;
        juce::StringArray heard;
    };

    Builders()
    {
        registerSamplerModules (controller);
        registerModulatorModules (controller.getModuleRegistry());
        registerEffectModules (controller.getModuleRegistry());
    }
};
} // namespace

TEST_F (Builders, ASamplerWithAnLfoIsBuiltDrivenAndCleared)
{
    compile ("const var b = Synth.createBuilder();\n"
             "const var s = b.create(b.SoundGenerators.StreamingSampler, \"Built\", 0, b.ChainIndexes.Direct);\n"
             "const var l = b.create(b.Modulators.LFO, \"Lfo\", s, b.ChainIndexes.Gain);\n"
             "const var again = b.create(\"Whatever\", \"Lfo\", s, b.ChainIndexes.Gain);\n"
             "const var refused = b.create(\"Nope\", \"N\", s, b.ChainIndexes.Gain);\n"
             "const var unregistered = b.create(b.SoundGenerators.SineSynth, \"Sine\", 0, b.ChainIndexes.Direct);\n"
             "b.setAttributes(s, { \"Gain\": 0.5, \"NoSuchAttribute\": 1, \"Balance\": 0.25 });\n"
             "b.flush();\n"
             "const var sampler = b.get(s, b.InterfaceTypes.Sampler);\n"
             "const var synth = b.get(s, \"ChildSynth\");\n"
             "const var lfo = b.get(l, \"Modulator\");\n"
             "const var notAnEffect = b.get(l, \"Effect\");");

    // The sampler takes index 1 and the LFO 2. A create with the LFO's id finds it again, whatever
    // type it asks for, but still takes 3; the two refusals take none. getExisting gives 1 for the
    // sampler, already held there, while an unknown id takes 4, behind which there is nothing.
    // After the compilation create answers -1 even for a type it took before.
    expectInOrder ({ { "[s, l, again, refused, unregistered, notAnEffect]", "[1, 2, 3, -1, -1, undefined]" },
                     { "b.create(\"LFO\", \"Late\", 1, 1)", "-1" },
                     { "[synth.getId(), lfo.getId(), sampler.getNumAttributes() > 0]", "[Built, Lfo, true]" },
                     { "[synth.getAttribute(synth.Gain), synth.getAttribute(synth.Balance)]", "[0.5, 0.0]" },
                     { "b.getExisting(\"Built\")", "1" },
                     { "b.getExisting(\"Nowhere\")", "4" },
                     { "[b.get(4, \"Modulator\"), b.InterfaceTypes.SlotFX, b.ChainIndexes.GlobalMod]", "[undefined, SlotFX, 1]" } });

    // The master chain holds script processors, so a module joins it between the scripting thread's tasks.
    ModulatorSampler* built = nullptr;
    ASSERT_TRUE (pumpUntil ([&] { return (built = dynamic_cast<ModulatorSampler*> (ProcessorHelpers::findProcessorWithId (&chain(), "Built"))) != nullptr; }));
    // Its default envelope first, then the LFO.
    ASSERT_EQ (built->getGainChain().getHandler()->getNumProcessors(), 2);

    run ("sampler.setAttribute(sampler.getAttributeIndex(\"OneShot\"), 1); lfo.setAttribute(lfo.getAttributeIndex(\"Frequency\"), 2);");
    EXPECT_EQ (built->getAttribute (ModulatorSampler::OneShot), 1.0f);
    auto* builtLfo = built->getGainChain().getHandler()->getProcessor (1);
    EXPECT_EQ (builtLfo->getAttribute (builtLfo->getParameterIndexForIdentifier ("Frequency")), 2.0f);

    // Index 1 is the sampler and chain 1 its gain chain. The chain is empty when the call returns,
    // the envelope included; the script's reference to the LFO is given time to lose its module.
    run ("b.clearChildren(1, 1);");
    EXPECT_EQ (built->getGainChain().getHandler()->getNumProcessors(), 0);
    ASSERT_TRUE (pumpUntil ([&] { return evaluate ("lfo.getId()") == ""; }));

    // A second script processor for b.clear to remove. The one that runs the call must be kept, or
    // the script would take itself away in mid-call.
    add<JavascriptMidiProcessor> (chain().getMidiProcessorChain(), "Other");
    const TreeChanges changes (controller);
    run ("b.clear();");
    ASSERT_TRUE (pumpUntil ([&] { return changes.heard.contains ("Master Chain:3"); }));
    ASSERT_TRUE (pumpUntil ([&] { return evaluate ("synth.getId()") == ""; }));
    EXPECT_EQ (chain().getHandler()->getNumProcessors(), 0);
    ASSERT_EQ (chain().getMidiProcessorChain().getHandler()->getNumProcessors(), 1);
    EXPECT_EQ (chain().getMidiProcessorChain().getHandler()->getProcessor (0), script);
}

TEST_F (Builders, AFlushHasTheMasterChainsViewsRebuiltAndTellsWhoWatchesItsModules)
{
    using Event = MainController::ProcessorChangeHandler::EventType;

    struct Views final : Processor::DeleteListener
    {
        void processorDeleted (Processor*) override {}
        void updateChildEditorList (bool) override { ++rebuilds; }
        int rebuilds = 0;
    } views;

    struct Modules final : MainController::ProcessorChangeHandler::Listener
    {
        void moduleListChanged (Processor* p, Event type) override { heard.emplace_back (p, type); }
        std::vector<std::pair<Processor*, Event>> heard;
    } modules;

    compile ("const var b = Synth.createBuilder();");
    // Empties the queue of what the compilation left, so that the rebuild and the event awaited
    // below come from the flush.
    pumpPending();

    chain().addDeleteListener (&views);
    controller.getProcessorChangeHandler().addListener (&modules);

    ASSERT_EQ (run ("b.flush();"), "");
    ASSERT_TRUE (pumpUntil ([&] { return views.rebuilds > 0 && ! modules.heard.empty(); }));
    EXPECT_EQ (modules.heard.back().first, &chain());
    EXPECT_EQ ((int) modules.heard.back().second, 2);

    controller.getProcessorChangeHandler().removeListener (&modules);
    chain().removeDeleteListener (&views);
}

// A second create of an id that is still on its way into the tree finds the first module. Each new sound generator has an
// envelope of its own, under an id of its own.
TEST_F (Builders, ASoundGeneratorIsBuiltOnceWithAnEnvelopeOfItsOwn)
{
    // The second create asks for an effect, yet gets the sampler named A under a new index, 2. No
    // SimpleGain joins the tree, which the empty effect chain shows further down.
    compile ("const var b = Synth.createBuilder();\n"
             "const var first = b.create(b.SoundGenerators.StreamingSampler, \"A\", 0, b.ChainIndexes.Direct);\n"
             "const var twice = b.create(b.Effects.SimpleGain, \"A\", 0, b.ChainIndexes.FX);\n"
             "const var other = b.create(b.SoundGenerators.StreamingSampler, \"B\", 0, b.ChainIndexes.Direct);\n"
             "const var same = b.get(first, \"ChildSynth\"); const var again = b.get(twice, \"ChildSynth\");");

    expectInOrder ({ { "[first, twice, other]", "[1, 2, 3]" }, { "[same.getId(), again.getId()]", "[A, A]" } });

    // B is the last module created. The pending messages are then run so that anything still on
    // its way, such as a second A, would be counted too.
    ASSERT_TRUE (pumpUntil ([&] { return ProcessorHelpers::findProcessorWithId (&chain(), "B") != nullptr; }));
    pumpPending();

    juce::StringArray ids, envelopes;

    for (int i = 0; i < chain().getHandler()->getNumProcessors(); ++i)
    {
        auto& synth = dynamic_cast<ModulatorSynth&> (*chain().getHandler()->getProcessor (i));
        ids.add (synth.getId());

        ASSERT_EQ (synth.getGainChain().getHandler()->getNumProcessors(), 1) << synth.getId();
        auto& envelope = *synth.getGainChain().getHandler()->getProcessor (0);
        EXPECT_EQ (envelope.getType().toString(), "SimpleEnvelope");
        envelopes.add (envelope.getId());
    }

    EXPECT_EQ (ids.joinIntoString (" "), "A B");
    EXPECT_EQ (chain().getEffectChain().getHandler()->getNumProcessors(), 0);
    ASSERT_EQ (envelopes.size(), 2);
    EXPECT_NE (envelopes[0], envelopes[1]);
}

// A script processor that the builder knows loads its text from an embedded file and runs it; a flush tells of the tree.
TEST_F (Builders, ConnectsAScriptToItsFileAndTellsOfTheTreeWhenFlushed)
{
    const juce::String callbacks = "function onNoteOn(){}function onNoteOff(){}function onController(){}function onTimer(){}"
                                   "function onControl(number, value){}";
    controller.setEmbeddedScripts ({ "ExternalScripts", {}, { { "Script", { { "FileName", "Other.js" }, { "Content", "var fromFile = 3;" + callbacks } } } } });
    auto* other = add<JavascriptMidiProcessor> (chain().getMidiProcessorChain(), "Other");
    const TreeChanges changes (controller);

    // Index 0 is the master chain, which is no script processor: connecting it doesn't stop the
    // script, as the flush after it is still heard.
    compile ("const var b = Synth.createBuilder(); const var o = b.getExisting('Other');"
             "b.connectToScript(o, 'Other.js'); b.connectToScript(0, 'Other.js'); b.flush();");

    EXPECT_EQ (other->getScriptEngine()->evaluate ("fromFile").toString(), "3");
    // The saved state names the file and doesn't hold its text. The file's variable lives in the
    // other processor's engine and is unknown to the script that made the connection.
    EXPECT_EQ (other->exportAsValueTree()["Script"].toString(), "{EXTERNAL_SCRIPT}Other.js");
    EXPECT_EQ (evaluate ("typeof fromFile"), "undefined");
    ASSERT_TRUE (pumpUntil ([&] { return changes.heard.contains ("Master Chain:2"); }));
}
} // namespace vexa::test
