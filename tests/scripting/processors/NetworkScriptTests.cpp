/*
 * Builds node networks from script code and checks them from C++: values that spread through
 * connections, saving and restoring, rendering, and which names and parameters the module reports.
 * The script and the C++ side work on the same network object, which the script reaches under the
 * name "network". Several tests turn on whether the network takes the controls, which it does
 * until setForwardControlsToParameters (false) is called. Rendering is compared sample by sample
 * on noise that can be made again exactly.
 */
#include "data/VariantBuffer.h"
#include "nodes/graph/node/Parameter.h"
#include "scripting/processors/ScriptFixture.h"
#include "support/Signals.h"

namespace vexa::test
{
namespace
{
// Gives each test an empty compiled script, a two-channel network "dsp" and the script name for
// it, so that the test's own code can start building at once.
struct NetworkScript : ScriptFixture
{
    NetworkScript()
    {
        compile ("");
        network = script->getOrCreate (*script, "dsp");
        network->setNumChannels (2);

        // The object is added after the compile, straight to the engine that run() uses later, and
        // under the script lock like the other engine calls here.
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        script->getScriptEngine()->addNativeObject ("network", network);
    }

    // Returns "" when the code ran through, so tests that build on its result assert on that
    // first.
    juce::String run (const juce::String& code)
    {
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        return script->getScriptEngine()->runCode (code).getErrorMessage();
    }

    nodalis::DspNetwork* network = nullptr;
};

// Makes an array with one noise buffer per size. The seed starts at 1 and goes up with each
// channel, so two calls with { 512, 512 } give separate buffers with the same samples, which lets
// two networks be compared on equal input.
juce::var makeBuffers (std::initializer_list<int> sizes)
{
    juce::Array<juce::var> buffers;

    for (int seed = 1; const auto size : sizes)
    {
        // The noise ends with this pass of the loop, so the buffer needs samples of its own.
        const auto noise = makeNoise (1, size, seed++, 0.5f);
        buffers.add (juce::var (VariantBuffer::copyOf ({ noise.getReadPointer (0), (size_t) size }).get()));
    }

    return buffers;
}

// Copies the channels one after another into one vector, 512 and 256 samples giving 768 values.
// The copy stays as it is when the buffers are processed later. The value must be an array that
// holds only buffers, since neither is checked.
std::vector<float> samplesOf (const juce::var& buffers)
{
    std::vector<float> samples;

    for (const auto& buffer : *buffers.getArray())
        for (const auto sample : VariantBuffer::fromVar (buffer)->getSamples())
            samples.push_back (sample);

    return samples;
}
} // namespace

// The note is a soft error and not a script error, so run() returns "" even when the callback is
// noted. Taking the soft errors also empties the list, so each check sees only what its own step
// reported.
TEST_F (ScriptFixture, AControlCallbackIsKeptButNotedWhileANetworkTakesTheControls)
{
    compile ("const var knob = Content.addKnob('Knob', 0, 0); inline function onKnob(c, v) {}");
    auto* network = script->getOrCreate (*script, "dsp");
    const auto* knob = script->getScriptingContent()->getComponentByName ("Knob").get();
    const auto noted = juce::StringArray { "This script processor has a network that consumes the parameters" };

    EXPECT_EQ (run ("knob.setControlCallback(onKnob);"), "");
    EXPECT_EQ (takeSoftErrors(), noted);
    EXPECT_FALSE (knob->getCustomControlCallback().isVoid());

    // Removing the callback is not noted, although the network still takes the controls.
    EXPECT_EQ (run ("knob.setControlCallback(undefined);"), "");
    EXPECT_EQ (takeSoftErrors(), juce::StringArray());
    EXPECT_TRUE (knob->getCustomControlCallback().isVoid());

    network->setForwardControlsToParameters (false);
    EXPECT_EQ (run ("knob.setControlCallback(onKnob);"), "");
    EXPECT_EQ (takeSoftErrors(), juce::StringArray());
}

TEST_F (ScriptFixture, AControlKeepsItsIdWhileANetworkTakesTheControls)
{
    compile ("Content.addKnob('Knob', 0, 0);");
    auto* network = script->getOrCreate (*script, "dsp");

    {
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        script->getScriptEngine()->addNativeObject ("network", network);
    }

    // The root has the network's id, and asking it for a parameter that it lacks adds one. Index 0
    // then has two names: "Volume" as the module's parameter and "Knob" as the control.
    ASSERT_EQ (run ("network.get (\"dsp\").getParameter (\"Volume\");"), "");
    EXPECT_EQ (script->getIdentifierForParameterIndex (0).toString(), "Volume");
    EXPECT_EQ (script->getScriptComponentId (0).toString(), "Knob");

    // An id's index and an index's id come from the same side.
    EXPECT_EQ (script->getParameterIndexForIdentifier ("Volume"), 0);
    EXPECT_EQ (script->getParameterIndexForIdentifier ("Knob"), -1);
    // There is one knob, so index 1 is past the end and gives an invalid id.
    EXPECT_FALSE (script->getScriptComponentId (1).isValid());
}

TEST_F (NetworkScript, BuildsConnectsRendersAndRestoresANetwork)
{
    // The macro at 5 in a range of 0 to 10 is half way. The filter's range is set to 0 to 100 with
    // a skew of 1, so half way is 50. The gain keeps its own range, where half way is -12.
    ASSERT_EQ (run (R"(
        const var chain = network.createAndAdd ("container.chain", "inner", network);
        const var gain = network.createAndAdd ("core.gain", "", chain);
        const var filter = network.createAndAdd ("filters.one_pole", "", chain);
        const var macro = chain.getParameter ("Macro");
        macro.setRangeFromObject ({ "MinValue": 0, "MaxValue": 10 });
        filter.getParameter ("Frequency").setRangeFromObject ({ "MinValue": 0, "MaxValue": 100, "SkewFactor": 1 });
        chain.connectTo (gain.getParameter ("Gain"), "Macro");
        chain.connectTo (filter.getParameter ("Frequency"), "Macro");
        macro.setValueSync (5);

        inline function render (buffers) { network.processBlock (buffers); }
    )"),
               "");

    // Nodes created with an empty id are found under the last part of their type: "core.gain" as
    // "gain", "filters.one_pole" as "one_pole".
    auto* gain = network->getNodeWithId ("gain");
    auto* filter = network->getNodeWithId ("one_pole");
    ASSERT_NE (gain, nullptr);
    ASSERT_NE (filter, nullptr);
    EXPECT_NEAR (gain->findParameterById ("Gain")->getValue(), -12.0, 1.0e-3);
    EXPECT_NEAR (filter->findParameterById ("Frequency")->getValue(), 50.0, 1.0e-9);
    EXPECT_TRUE ((bool) gain->findParameterById ("Gain")->getTreeWithValue()["Automated"]);

    const auto state = script->exportAsValueTree();
    ASSERT_TRUE (state.getChildWithName ("Networks").getChild (0).isEquivalentTo (network->getValueTree()));

    // The copy lives in a second module beside the first, so both networks exist at once and can
    // render the same input.
    auto* restored = add<JavascriptMidiProcessor> (chain().getMidiProcessorChain(), "Restored");
    restored->restoreFromValueTree (state);
    auto* copy = restored->getActiveNetwork();
    ASSERT_NE (copy, nullptr);
    ASSERT_NE (copy, network);
    copy->setNumChannels (2);
    EXPECT_NEAR (copy->getNodeWithId ("gain")->findParameterById ("Gain")->getValue(), -12.0, 1.0e-3);
    EXPECT_NEAR (copy->getNodeWithId ("one_pole")->findParameterById ("Frequency")->getValue(), 50.0, 1.0e-9);

    // Both are prepared with the same values before either renders, so that the filters start
    // alike.
    for (auto* n : { network, copy })
        n->prepareToPlay (44100.0, 512.0);

    // Three sets of the same noise: one to keep, one for each network, as processing changes
    // buffers in place.
    const auto original = makeBuffers ({ 512, 512 });
    auto first = makeBuffers ({ 512, 512 }), second = makeBuffers ({ 512, 512 });
    {
        // Through the script, as an interface script would.
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        auto* engine = script->getScriptEngine();
        auto result = juce::Result::ok();
        engine->callInlineFunction (engine->evaluate ("render"), std::array { first }, &result);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    }

    copy->processBlock (second);

    EXPECT_NE (samplesOf (first), samplesOf (original));
    EXPECT_EQ (samplesOf (first), samplesOf (second));

    // With unequal lengths the whole call must leave the samples alone, also in the channel that
    // has the full 512.
    auto mismatched = makeBuffers ({ 512, 256 });
    const auto before = samplesOf (mismatched);
    network->processBlock (mismatched);
    EXPECT_EQ (samplesOf (mismatched), before);
}
TEST_F (NetworkScript, ANetworkThatTakesTheControlsServesTheModulesParameters)
{
    ASSERT_EQ (run ("network.get (\"dsp\").getParameter (\"Volume\");"), "");
    ASSERT_EQ (script->getNumParameters(), 1);
    EXPECT_EQ (script->getIdentifierForParameterIndex (0).toString(), "Volume");

    // 0.25 is exact both as float and as double, so the values can be compared without a
    // tolerance.
    script->setAttribute (0, 0.25f, juce::dontSendNotification);
    EXPECT_EQ (network->getRootNode()->getParameterAt (0)->getValue(), 0.25);
    EXPECT_EQ (script->getAttribute (0), 0.25f);

    // The module now counts its own controls again, and the empty script has none.
    ASSERT_EQ (run ("network.setForwardControlsToParameters (false);"), "");
    EXPECT_EQ (script->getNumParameters(), 0);
}

} // namespace vexa::test
