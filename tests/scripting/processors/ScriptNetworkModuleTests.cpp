/*
 * Runs script modules whose sound or modulation comes from a node network, and checks how voices,
 * attributes, saved state and chain values pass between module, script and network. The first
 * tests hold single modules and call them as a synth would; the later fixtures put them into a
 * processor tree and render blocks. Networks are built as value trees, restored into a module and
 * adjusted through their parameters, mostly before the module is prepared. Voices are ended by a
 * network's envelope through its voice manager, which in a synthesiser needs a voice killer to
 * reach the voice. Script texts are likewise set first and compiled after.
 */
#include "core/controller/LockHelpers.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/registry/ModuleRegistry.h"
#include "core/support/TestController.h"
#include "modules/modulators/GlobalModulatorContainer.h"
#include "modules/modulators/LfoModulator.h"
#include "modules/modulators/ModulatorModules.h"
#include "modules/modulators/VoiceStartModulators.h"
#include "modules/synths/NodalisVoiceKiller.h"
#include "modules/synths/SynthFixture.h"
#include "nodes/graph/NetworkHolder.h"
#include "nodes/graph/network/DspNetwork.h"
#include "nodes/graph/node/InterpretedNode.h"
#include "nodes/graph/node/Parameter.h"
#include "scripting/language/VexaJavascriptEngine.h"
#include "scripting/processors/JavascriptEnvelopeModulator.h"
#include "scripting/processors/JavascriptMasterEffect.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/JavascriptPolyphonicEffect.h"
#include "scripting/processors/JavascriptSynthesiser.h"
#include "scripting/processors/JavascriptTimeVariantModulator.h"
#include "scripting/processors/JavascriptVoiceStartModulator.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"

#include <thread>

#include <gtest/gtest.h>

namespace vexa::test
{
namespace
{
// At 44100 Hz one such block lasts about 1.45 ms, which sets the scale for the block counts of the
// tests that drive single modules.
constexpr int blockSize = 64;

/** Blocks of that length to the first whole one after the 50 ms in which a time-variant modulator that joins a prepared
    chain fades in. */
constexpr int blocksPastFadeIn (int length) { return 44100 / 20 / length + 2; }

/** Adds 1, shapes it with an envelope of 30 ms release, whose end asks the voice manager to end the voice. */
juce::ValueTree makeVoiceNetwork()
{
    // The chain runs its nodes in this order. The tests feed it silence, so the add node supplies
    // the steady signal that the envelope shapes, and a voice sounds only while its envelope is
    // open. The amount and the release time are set afterwards through the parameters.
    return makeNetwork ("dsp", makeNode ("container.chain", "dsp",
                                         { makeNode ("math.add", "add"), makeVoiceEndingEnvelope ("env", "voices"),
                                           makeNode ("envelope.voice_manager", "voices") }));
}

// Builds the shape that restoreNetworks is given: a "State" tree with one "Networks" child that
// holds the networks in the order passed. A value tree has one parent at a time, so each call
// needs networks that belong to no other tree.
juce::ValueTree withNetworks (std::initializer_list<juce::ValueTree> networks)
{
    juce::ValueTree state ("State");
    juce::ValueTree list ("Networks");

    for (const auto& network : networks)
        list.addChild (network, -1, nullptr);

    state.addChild (list, -1, nullptr);
    return state;
}

// The node must exist in the network. A parameter that doesn't is reported by name and ends this
// helper, while the test itself goes on.
void setParameter (nodalis::DspNetwork& network, const char* node, const char* parameter, double value)
{
    auto* p = network.getNodeWithId (node)->findParameterById (parameter);
    ASSERT_NE (p, nullptr) << node << "." << parameter;
    p->setValueWithUndo (value);
}

// The event id is what ties a note-off to the voice of its note-on, so both must be built with the
// same one. Ids are kept in 16 bits, and a note-off gets velocity 0.
VexaEvent noteWithId (bool on, int number, int id)
{
    VexaEvent event (on ? VexaEvent::Type::NoteOn : VexaEvent::Type::NoteOff, number, on ? 100 : 0);
    event.setEventId ((std::uint16_t) id);
    return event;
}

// The largest magnitude, so negative samples count too. Without samples it is 0, the same as
// silence.
float peakOf (const float* samples, int numSamples)
{
    float peak = 0.0f;

    for (int i = 0; i < numSamples; ++i)
        peak = std::max (peak, std::abs (samples[i]));

    return peak;
}

// Holds the controller and the record of voices, while each test makes its modules as locals,
// which are gone before the controller is. The script types must be registered before a test asks
// the registry for one of them.
struct ScriptNetworks : testing::Test
{
    ScriptNetworks()
    {
        registerScriptProcessors (controller);
        controller.setBufferSpecifications (44100.0, blockSize);
    }

    // Restores the network first, since there is no active one to adjust before that, then sets
    // its parameters and channel count and prepares the module last. The reference returned
    // belongs to the module and must not be used after it.
    template <typename Module>
    nodalis::DspNetwork& addVoiceNetwork (Module& module, int numChannels)
    {
        module.restoreNetworks (module, withNetworks ({ makeVoiceNetwork() }));
        auto& network = *module.getActiveNetwork();
        setParameter (network, "add", "Value", 1.0);
        setParameter (network, "env", "Release", 30.0);
        network.setNumChannels (numChannels);
        module.prepareToPlay (44100.0, blockSize);
        return network;
    }

    /** Two voices started at block 0, with note-ons of event ids 5 and 6, released at blocks 10 and 20. The function
        renders a voice's block and says whether it sounded; each block also reports which voices are still active.
    */
    template <typename Render, typename Handle, typename IsActive>
    void playTwoVoices (Render&& render, Handle&& handle, IsActive&& isActive)
    {
        // A note-off is handed over before the voices of its block are rendered, so block 10
        // already plays the release of voice 1, and block 20 that of voice 2.
        for (int block = 0; block < 60; ++block)
        {
            if (block == 10)
                handle (noteWithId (false, 60, 5));

            if (block == 20)
                handle (noteWithId (false, 61, 6));

            for (const auto voice : { 1, 2 })
            {
                // A voice that has ended is not rendered again, so its network can't be what
                // brings it back.
                if (! isActive (voice))
                    continue;

                const auto sounded = render (voice);

                if (block == 0)
                {
                    EXPECT_TRUE (sounded) << "voice " << voice << " hears its note-on at its first block";
                }
            }

            // The state is recorded after both voices have been rendered. A voice that ends during
            // block 15 is therefore recorded with 14 as its last active block.
            for (const auto voice : { 1, 2 })
                if (isActive (voice))
                    lastActiveBlock[(size_t) voice] = block;
        }
    }

    TestController controller;
    // Indexed by voice. The tests use voices 1 and 2, so entry 0 stays unused.
    std::array<int, 3> lastActiveBlock {};
};

TEST_F (ScriptNetworks, APolyphonicEffectsNetworkHearsEachVoiceAndEndsIt)
{
    JavascriptPolyphonicEffect effect (&controller, "Poly", 8);
    EXPECT_FALSE (effect.hasTail()) << "without a network";
    addVoiceNetwork (effect, 2);
    EXPECT_TRUE (effect.hasTail());

    // The effect learns the voice and the event together here, which lets the later note-offs find
    // their voice by id 5 or 6.
    effect.startVoice (1, noteWithId (true, 60, 5));
    effect.startVoice (2, noteWithId (true, 61, 6));
    EXPECT_EQ (effect.getNumActiveVoices(), 2);

    // Starts out true so that the first block of each voice is rendered at all; after that each
    // render replaces the entry.
    std::array<bool, 3> keptAlive { true, true, true };
    juce::AudioSampleBuffer buffer (2, blockSize);

    playTwoVoices (
        [&] (int voice)
        {
            // The effect works on the buffer in place. Cleared input means that what sounds
            // afterwards came from the network.
            buffer.clear();
            effect.renderVoice (voice, buffer, 0, blockSize);
            // The question names no voice, so it has to be asked right after the render of the
            // voice it is meant for.
            keptAlive[(size_t) voice] = effect.isTailActive();
            return peakOf (buffer.getReadPointer (0), blockSize) > 0.0f;
        },
        [&] (const VexaEvent& event) { effect.handleVexaEvent (event); },
        [&] (int voice) { return keptAlive[(size_t) voice]; });

    // 30 ms of release is 21 blocks: each voice ends after its own note-off, and only then.
    EXPECT_GT (lastActiveBlock[1], 10);
    EXPECT_LT (lastActiveBlock[1], 20 + 1) << "the second note-off did not end the first voice";
    // Voice 1 must be last active in blocks 11 to 20 and voice 2 in blocks 21 to 43. The lower
    // limits show that neither stops at its note-off but plays a release.
    EXPECT_GT (lastActiveBlock[2], 20);
    EXPECT_LT (lastActiveBlock[2], 20 + 24);
    EXPECT_EQ (effect.getNumActiveVoices(), 0);
}

TEST_F (ScriptNetworks, AnEnvelopesNetworkIsItsSignalAndEndsItsVoices)
{
    JavascriptEnvelopeModulator envelope (&controller, "Env", 8, ModulationMode::GainMode);
    std::vector<float> values (blockSize);
    // The modulator writes into memory that the test owns, so the vector has to keep its size and
    // outlive the rendering.
    envelope.setInternalBufferTarget (values.data(), blockSize);
    addVoiceNetwork (envelope, 1);

    for (const auto& [voice, note, id] : { std::tuple { 1, 60, 5 }, { 2, 61, 6 } })
    {
        // Starting a voice passes only its index. The note-on with the event id goes in just
        // before, so that the voice and the id can be brought together.
        envelope.handleVexaEvent (noteWithId (true, note, id));
        envelope.startVoice (voice);
    }

    playTwoVoices (
        [&] (int voice)
        {
            // Calculating a block names no voice either, so the voice is chosen first. Otherwise
            // both voices would go through the state of the one chosen last.
            envelope.setCurrentVoice (voice);
            envelope.calculateBlock (0, blockSize);
            return peakOf (envelope.getCalculatedValues(), blockSize) > 0.0f;
        },
        [&] (const VexaEvent& event)
        {
            envelope.handleVexaEvent (event);

            // The synth tells its envelopes of the note-off; that alone ends nothing.
            envelope.stopVoice (event.getEventId() == 5 ? 1 : 2);
        },
        [&] (int voice) { return envelope.isPlaying (voice); });

    EXPECT_GT (lastActiveBlock[1], 10);
    EXPECT_LT (lastActiveBlock[1], 20 + 1);
    EXPECT_GT (lastActiveBlock[2], 20);
    EXPECT_LT (lastActiveBlock[2], 20 + 24);
    EXPECT_EQ (envelope.getNumActiveVoices(), 0);
}

TEST_F (ScriptNetworks, AnEnvelopeWithoutANetworkPlaysUntilItIsReset)
{
    JavascriptEnvelopeModulator envelope (&controller, "Env", 8, ModulationMode::GainMode);
    envelope.prepareToPlay (44100.0, blockSize);
    envelope.startVoice (0);
    envelope.startVoice (3);
    // Stopping the voice is not enough to end it: without a network there is no envelope to close,
    // so voice 0 plays on and two voices remain. The reset with false ends the voice given, and
    // the one with true ends all of them, whatever the index.
    envelope.stopVoice (0);

    EXPECT_TRUE (envelope.isPlaying (0));
    EXPECT_EQ (envelope.getNumActiveVoices(), 2);

    envelope.onVoiceReset (false, 3);
    EXPECT_FALSE (envelope.isPlaying (3));
    envelope.onVoiceReset (true, -1);
    EXPECT_EQ (envelope.getNumActiveVoices(), 0);

    EXPECT_EQ (envelope.getIdentifierForParameterIndex (0).toString(), "Monophonic");
    EXPECT_EQ (envelope.getIdentifierForParameterIndex (1).toString(), "Retrigger");
}

TEST_F (ScriptNetworks, ATimeVariantNetworkIsHeldBetweenZeroAndOne)
{
    JavascriptTimeVariantModulator modulator (&controller, "LFO", ModulationMode::GainMode);
    modulator.restoreNetworks (modulator, withNetworks ({ makeNetwork ("dsp", makeNode ("container.chain", "dsp", { makeNode ("math.add", "add") })) }));
    modulator.prepareToPlay (44100.0, blockSize);
    std::vector<float> values (blockSize);
    modulator.setInternalBufferTarget (values.data(), blockSize);
    auto& network = *modulator.getActiveNetwork();
    // The test sets no channel count here, as the modulator's signal has a single channel.
    EXPECT_EQ (network.getNumChannels(), 1);

    // A sum of 3 is cut to 1 and one of -2 to 0, while 0.25 lies inside the range and passes
    // unchanged.
    for (const auto& [value, expected] : { std::pair { 3.0, 1.0f }, { -2.0, 0.0f }, { 0.25, 0.25f } })
    {
        setParameter (network, "add", "Value", value);
        modulator.calculateBlock (0, blockSize);
        EXPECT_EQ (modulator.getCalculatedValues()[blockSize - 1], expected) << value;
    }

    // Its attributes are the network's, and the first one is the network's first parameter.
    EXPECT_EQ (modulator.getNumParameters(), network.getCurrentParameterHandler()->getNumParameters());
}

TEST_F (ScriptNetworks, AMasterEffectsNetworkRendersItsConnectedChannels)
{
    JavascriptMasterEffect effect (&controller, "FX");
    effect.restoreNetworks (effect, withNetworks ({ makeNetwork ("dsp", makeNode ("container.chain", "dsp", { makeNode ("math.add", "add") })) }));
    // Four channels go in and out, but only 1, 2 and 3 are connected, and not in ascending order.
    // The network must get three channels, the connected ones, and leave channel 0 as it was.
    auto& matrix = effect.getMatrix();
    matrix.setNumSourceChannels (4);
    matrix.setNumDestinationChannels (4);
    matrix.clearAllConnections();
    matrix.addConnection (1, 1);
    matrix.addConnection (3, 3);
    matrix.addConnection (2, 2);
    effect.prepareToPlay (44100.0, blockSize);

    auto& network = *effect.getActiveNetwork();
    EXPECT_EQ (network.getNumChannels(), 3);
    setParameter (network, "add", "Value", 0.5);

    juce::AudioSampleBuffer buffer (4, blockSize);
    buffer.clear();

    {
        // The inner scope keeps the guard to the render call alone, so the checks that follow are
        // outside it.
        const AllocationGuard guard;
        effect.renderWholeBuffer (buffer);
    }

    EXPECT_EQ (buffer.getSample (0, 10), 0.0f);

    for (const auto channel : { 1, 2, 3 })
    {
        EXPECT_EQ (buffer.getSample (channel, 10), 0.5f) << channel;
    }

    EXPECT_TRUE (effect.hasTail()) << "a network has a tail unless it says otherwise";
    EXPECT_FALSE (effect.isSuspendedOnSilence());
}

TEST_F (ScriptNetworks, SwitchingAMasterEffectOnResetsItsNetworkAndSwitchingItOffDoesNot)
{
    JavascriptMasterEffect effect (&controller, "FX");
    auto ramp = makeNode ("core.ramp", "ramp");
    effect.restoreNetworks (effect, withNetworks ({ makeNetwork ("dsp", makeNode ("container.chain", "dsp", { ramp })) }));
    auto& matrix = effect.getMatrix();
    matrix.setNumSourceChannels (3);
    matrix.setNumDestinationChannels (3);
    matrix.clearAllConnections();
    matrix.addConnection (0, 0);
    effect.prepareToPlay (44100.0, blockSize);
    // A period of 1000 ms is 44100 samples, or about 689 blocks. The six blocks of this test stay
    // well within the first rise, so a lower value can only come from a reset and not from the
    // ramp starting over.
    setParameter (*effect.getActiveNetwork(), "ramp", "PeriodTime", 1000.0);

    // The ramp rises from 0 after each reset of the network, and goes on rising otherwise.
    juce::AudioSampleBuffer buffer (3, blockSize);
    const auto renderFirstSample = [&]
    {
        // Clearing the buffer leaves the ramp as its only content. Sample 0 shows the point at
        // which the ramp stands when the block begins.
        buffer.clear();
        effect.renderWholeBuffer (buffer);
        return buffer.getSample (0, 0);
    };

    const auto first = renderFirstSample();
    EXPECT_GT (renderFirstSample(), first);

    effect.setBypassed (true);
    // The render call still runs the network of an effect that is switched off, which is how the
    // test can see that its ramp has gone on.
    const auto whileOff = renderFirstSample();
    EXPECT_GT (whileOff, first) << "switching off does not reset";

    // The effect is off already, so this call changes nothing. The next one is the change from off
    // to on, and the ramp is back at the value of the very first block.
    effect.setBypassed (true);
    effect.setBypassed (false);
    EXPECT_EQ (renderFirstSample(), first);

    effect.setBypassed (false);
    EXPECT_GT (renderFirstSample(), first) << "only a change from off to on resets";

    // Killing the voices clears the effect's tail, which starts its network afresh.
    effect.voicesKilled();
    EXPECT_EQ (renderFirstSample(), first);
}

TEST_F (ScriptNetworks, APolyphonicEffectSuspendsASilentVoiceUntilItsInputSounds)
{
    JavascriptPolyphonicEffect effect (&controller, "Poly", 8);
    auto network = makeNetwork ("dsp", makeNode ("container.chain", "dsp", { makeNode ("math.add", "add") }));
    // The property has to be in the tree before the network is restored from it, as the assertion
    // below expects the effect to know of it by then.
    network.setProperty ("SuspendOnSilence", true, nullptr);
    effect.restoreNetworks (effect, withNetworks ({ network }));
    effect.getActiveNetwork()->setNumChannels (2);
    effect.prepareToPlay (44100.0, blockSize);
    ASSERT_TRUE (effect.isSuspendedOnSilence());
    effect.startVoice (1, noteWithId (true, 60, 5));

    juce::AudioSampleBuffer buffer (2, blockSize);
    const auto render = [&] (float input)
    {
        // The result is the input plus the add node's value when the network runs, and the bare
        // input when it doesn't. That makes one sample enough to tell whether the voice is
        // suspended.
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), input, blockSize);

        effect.renderVoice (1, buffer, 0, blockSize);
        return buffer.getSample (1, blockSize - 1);
    };

    // The network adds nothing: the voice's output is silent, block after block.
    setParameter (*effect.getActiveNetwork(), "add", "Value", 0.0);

    // 400 blocks of 64 samples are 25600 samples, or 0.58 s. Half a second is 22050 samples, about
    // 345 blocks, so the limit is passed within the loop.
    for (int block = 0; block < 400; ++block)
        ASSERT_EQ (render (0.0f), 0.0f) << block;

    // Past the base's limit of silent blocks (half a second of them), silent input is left alone: the network does not run.
    setParameter (*effect.getActiveNetwork(), "add", "Value", 1.0);
    EXPECT_EQ (render (0.0f), 0.0f);
    EXPECT_EQ (render (0.0f), 0.0f);

    // Input that sounds wakes the voice at once.
    EXPECT_EQ (render (0.5f), 1.5f);
    // Silent input, but the network runs and adds its 1. If the voice had fallen back into
    // suspension at once, the result would be 0.
    EXPECT_EQ (render (0.0f), 1.0f) << "the count of silent blocks starts again";

    // Without SuspendOnSilence a voice is never suspended.
    effect.getActiveNetwork()->getValueTree().setProperty ("SuspendOnSilence", false, nullptr);
    setParameter (*effect.getActiveNetwork(), "add", "Value", 0.0);

    // The same 0.58 s of silence as before, now with the property off. The value of 1 set
    // afterwards shows up in the next block, so the network was still running.
    for (int block = 0; block < 400; ++block)
        render (0.0f);

    setParameter (*effect.getActiveNetwork(), "add", "Value", 1.0);
    EXPECT_EQ (render (0.0f), 1.0f);
}

TEST_F (ScriptNetworks, AVoiceTableRecordsAtMost255Voices)
{
    JavascriptPolyphonicEffect effect (&controller, "Poly", 256);
    addVoiceNetwork (effect, 2);

    // All notes have the same number and differ in their ids, 1000 to 1255. The last one belongs
    // to voice 255, the 256th, which finds the table full.
    for (int voice = 0; voice < 256; ++voice)
        effect.startVoice (voice, noteWithId (true, 60, 1000 + voice));

    EXPECT_EQ (effect.getNumActiveVoices(), 255);

    // The 256th voice gets no note-off through the table, and the network keeps none of them alive for it.
    effect.handleVexaEvent (noteWithId (false, 60, 1255));
    EXPECT_EQ (effect.getNumActiveVoices(), 255);

    // Rendering the unrecorded voice works, but the effect reports no tail for it, so its owner
    // has no reason to keep it going.
    juce::AudioSampleBuffer buffer (2, blockSize);
    buffer.clear();
    effect.renderVoice (255, buffer, 0, blockSize);
    EXPECT_FALSE (effect.isTailActive());

    effect.onVoiceReset (true, -1);
    EXPECT_EQ (effect.getNumActiveVoices(), 0);
}

TEST_F (ScriptNetworks, TheSixModulesShareOneIcon)
{
    // The first module supplies the icon that the others are compared with. It has to be a
    // non-empty one, or the next module would take its place as the reference.
    juce::Path shared;

    for (const auto* type : { "ScriptVoiceStartModulator", "ScriptTimeVariantModulator", "ScriptEnvelopeModulator", "ScriptFX",
                              "PolyScriptFX", "ScriptSynth" })
    {
        auto module = controller.getModuleRegistry().create (type, { &controller, type, 8, ModulationMode::GainMode });
        const auto symbol = module->getSymbol();
        EXPECT_FALSE (symbol.isEmpty()) << type;

        if (shared.isEmpty())
            shared = symbol;

        EXPECT_EQ (symbol, shared) << type;
    }

    JavascriptMasterEffect effect (&controller, "FX");
    // The qualified call goes past the override and asks the base class for its own icon, which
    // must be a different one.
    EXPECT_NE (shared, effect.MasterEffectProcessor::getSymbol()) << "not the icon of the effects";
}

TEST_F (ScriptNetworks, TheVoiceStartAndTimeVariantModulatorsCountKeysAndTheEnvelopeDoesNot)
{
    for (const auto& [type, expected] :
         { std::pair { "ScriptVoiceStartModulator", "1" }, { "ScriptTimeVariantModulator", "1" }, { "ScriptEnvelopeModulator", "0" } })
    {
        auto module = controller.getModuleRegistry().create (type, { &controller, type, 8, ModulationMode::GainMode });
        auto& script = dynamic_cast<JavascriptProcessor&> (*module);
        // No text has been set, but compiling comes first all the same, so that there is an engine
        // to evaluate the expression below.
        script.compileScript();
        dynamic_cast<Modulator&> (*module).handleVexaEvent (noteWithId (true, 60, 5));

        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        EXPECT_EQ (script.getScriptEngine()->evaluate ("Synth.getNumPressedKeys()").toString(), expected) << type;
    }
}

TEST_F (ScriptNetworks, AModulatorsScriptMayChangeItsCopyOfTheEvent)
{
    // The callbacks are cast to int because they come from the enums of two classes, and the pairs
    // in one list need a single type.
    for (const auto& [type, callback] : { std::pair { "ScriptVoiceStartModulator", (int) JavascriptVoiceStartModulator::onController },
                                          { "ScriptTimeVariantModulator", (int) JavascriptTimeVariantModulator::onController } })
    {
        auto module = controller.getModuleRegistry().create (type, { &controller, type, 8, ModulationMode::GainMode });
        auto& script = dynamic_cast<JavascriptProcessor&> (*module);
        auto& snippet = *script.getSnippet (callback);
        // The callback raises its copy from 40 to 41 and reads it back. The variable starts at -1,
        // so a callback that didn't run can't be mistaken for one that read the unchanged 40.
        snippet.replaceContent (snippet.getHeader() + ") { Message.setControllerValue(Message.getControllerValue() + 1); seen = Message.getControllerValue(); }");
        script.getSnippet (0)->replaceContent ("var seen = -1;");
        script.compileScript();
        ASSERT_EQ (script.getLastErrorMessage(), "") << type;

        const VexaEvent controllerEvent (VexaEvent::Type::Controller, 1, 40);
        dynamic_cast<Modulator&> (*module).handleVexaEvent (controllerEvent);

        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        EXPECT_EQ (script.getScriptEngine()->evaluate ("seen").toString(), "41") << type;
    }
}

TEST_F (ScriptNetworks, AModulatorsCopyOfTheEventTakesNoIdAndIsNotSentOut)
{
    struct Case
    {
        const char* type;
        int callback;
        VexaEvent event;
    };

    // The time-variant modulator appears twice because its note-on and controller callbacks each
    // get a copy of their own event.
    const Case cases[] = {
        { "ScriptVoiceStartModulator", JavascriptVoiceStartModulator::onController, { VexaEvent::Type::Controller, 1, 40 } },
        { "ScriptTimeVariantModulator", JavascriptTimeVariantModulator::onController, { VexaEvent::Type::Controller, 1, 40 } },
        { "ScriptTimeVariantModulator", JavascriptTimeVariantModulator::onNoteOn, { VexaEvent::Type::NoteOn, 60, 100 } },
    };

    // Compiled before the first block, on this thread.
    for (const auto& [type, callback, event] : cases)
    {
        auto module = controller.getModuleRegistry().create (type, { &controller, type, 8, ModulationMode::GainMode });
        auto& script = dynamic_cast<JavascriptProcessor&> (*module);
        auto& snippet = *script.getSnippet (callback);
        // One callback tries everything a copy must not do: take an id, become artificial and go
        // out as MIDI. The first two must give 0 and false, which JSON keeps apart.
        snippet.replaceContent (snippet.getHeader() + ") { made = [Message.makeArtificialOrLocal(), Message.isArtificial()]; Message.sendToMidiOut(); }");
        script.getSnippet (0)->replaceContent ("var made;");
        script.compileScript();
        ASSERT_EQ (script.getLastErrorMessage(), "") << type;

        dynamic_cast<Modulator&> (*module).handleVexaEvent (event);

        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        EXPECT_EQ (juce::JSON::toString (script.getScriptEngine()->evaluate ("made"), true).toStdString(), "[0, false]") << type;
    }

    // The block is rendered after the loop, as a message sent out by one of the scripts would turn
    // up in its MIDI buffer. It also has to come after the compiling, which would no longer run on
    // this thread once a block had been rendered.
    juce::AudioBuffer<float> block (2, blockSize);
    block.clear();
    juce::MidiBuffer midi;
    controller.renderBlock (block, midi);
    EXPECT_TRUE (midi.isEmpty());
}

TEST_F (ScriptNetworks, EachModuleSeesTheObjectsOfItsKind)
{
    // The names found are joined in this order and compared as one text, so each expected list
    // below must keep to the same order.
    const juce::StringArray names { "Content", "Message", "Engine", "Console", "Synth", "Settings", "FileSystem", "Threads", "Libraries", "Buffer" };

    const std::pair<const char*, const char*> seen[] {
        { "ScriptVoiceStartModulator", "Content Message Engine Console Synth" },
        { "ScriptTimeVariantModulator", "Content Message Engine Console Synth Libraries Buffer" },
        { "ScriptEnvelopeModulator", "Content Message Engine Console Synth Settings FileSystem Threads Libraries Buffer" },
        { "ScriptFX", "Content Engine Console Settings FileSystem Threads Libraries Buffer" },
        { "PolyScriptFX", "Content Engine Console Settings FileSystem Threads Libraries Buffer" },
        { "ScriptSynth", "Content Engine Console Settings FileSystem Threads Libraries Buffer" },
    };

    for (const auto& [type, expected] : seen)
    {
        auto module = controller.getModuleRegistry().create (type, { &controller, type, 8, ModulationMode::GainMode });
        auto& script = dynamic_cast<JavascriptProcessor&> (*module);
        script.compileScript();

        juce::StringArray found;
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);

        // In JavaScript "typeof" gives "undefined" for an unknown name instead of raising an
        // error, so the loop can go on past the objects that a module lacks.
        for (const auto& name : names)
            if (script.getScriptEngine()->evaluate ("typeof " + name).toString() != "undefined")
                found.add (name);

        EXPECT_EQ (found.joinIntoString (" "), expected) << type;
    }
}

TEST_F (ScriptNetworks, EachModuleExportsAndRestoresItsControlsAlone)
{
    for (const auto* type : { "ScriptVoiceStartModulator", "ScriptTimeVariantModulator", "ScriptEnvelopeModulator", "ScriptFX", "PolyScriptFX",
                              "ScriptSynth" })
    {
        auto module = controller.getModuleRegistry().create (type, { &controller, type, 8, ModulationMode::GainMode });
        auto& script = dynamic_cast<JavascriptProcessor&> (*module);
        script.getSnippet (0)->replaceContent ("Content.addKnob (\"Knob\", 0, 0);");
        script.compileScript();

        auto& content = *dynamic_cast<ProcessorWithScriptingContent&> (*module).getScriptingContent();
        auto& knob = *content.getComponentByName ("Knob");
        knob.setValue (0.25);
        // The state is taken at 0.25 and the knob then moved to 0.75. Only a restore that reaches
        // the control can bring the first value back.
        const auto saved = ProcessorHelpers::getBase64State (module.get(), true);
        EXPECT_TRUE (saved.isNotEmpty()) << type;

        knob.setValue (0.75);
        EXPECT_TRUE (ProcessorHelpers::restoreFromBase64State (module.get(), saved, true)) << type;
        EXPECT_EQ ((double) knob.getValue(), 0.25) << type;
    }
}

/** A network whose root has two parameters, "Depth" and "Rate". */
juce::ValueTree makeParameterNetwork()
{
    auto root = makeNode ("container.chain", "dsp");
    juce::ValueTree parameters ("Parameters");

    // The order decides the indexes: "Depth" is parameter 0 with 0.25, and "Rate" is parameter 1
    // with 2 out of a range up to 10. The tests tell the two apart by these values.
    for (const auto& [name, maximum, value] : { std::tuple { "Depth", 1.0, 0.25 }, { "Rate", 10.0, 2.0 } })
        parameters.addChild (juce::ValueTree ("Parameter", { { "ID", name }, { "MinValue", 0.0 }, { "MaxValue", maximum }, { "Value", value } }), -1,
                             nullptr);

    root.addChild (parameters, -1, nullptr);
    return makeNetwork ("dsp", root);
}

TEST_F (ScriptNetworks, AttributesGoToTheNetworkOrTheInterfaceByTheModulesRule)
{
    JavascriptSynthesiser synth (&controller, "Synth", 4);
    synth.getSnippet (JavascriptSynthesiser::onInit)->replaceContent ("Content.addKnob (\"Knob\", 0, 0);");
    synth.compileScript();
    ASSERT_EQ (synth.getLastErrorMessage(), "");

    // Without a network, attribute 4 is the first control.
    synth.setAttribute (4, 0.75f, juce::dontSendNotification);
    // The synthesiser's own attributes take 0 to 3, so the script's first control follows at 4.
    EXPECT_EQ ((double) synth.getScriptingContent()->getComponentByName ("Knob")->getValue(), 0.75);
    EXPECT_EQ (synth.getIdentifierForParameterIndex (4).toString(), "Knob");

    synth.restoreNetworks (synth, withNetworks ({ makeParameterNetwork() }));
    auto& network = *synth.getActiveNetwork();
    ASSERT_EQ (network.getCurrentParameterHandler()->getNumParameters(), 2);

    // A network that does not forward leaves the attributes to the interface, but names its own parameters by index.
    network.setForwardControlsToParameters (false);
    EXPECT_EQ (synth.getIdentifierForParameterIndex (4).toString(), "Knob");
    // The two lookups count differently. A name gives the network's index, here 1 for "Rate",
    // while an index given to the other lookup includes the four attributes in front, so "Rate" is
    // found at 5 once the network takes the controls.
    EXPECT_EQ (synth.getParameterIndexForIdentifier ("Rate"), 1);
    EXPECT_EQ (synth.getNumParameters(), 2);

    network.setForwardControlsToParameters (true);
    EXPECT_EQ (synth.getIdentifierForParameterIndex (5).toString(), "Rate");
    EXPECT_EQ (synth.getNumAttributes(), 4 + 2);
    synth.setAttribute (4, 0.5f, juce::dontSendNotification);
    // Attribute 4 less the four own ones is parameter 0 of the network.
    EXPECT_EQ (network.getCurrentParameterHandler()->getParameter (0), 0.5f);
    EXPECT_EQ (synth.getAttribute (ModulatorSynth::Gain), synth.ModulatorSynth::getAttribute (ModulatorSynth::Gain)) << "the own four stay";

    // The envelope names the network's parameters by the network's index, and its own two come first.
    JavascriptEnvelopeModulator envelope (&controller, "Env", 4, ModulationMode::GainMode);
    envelope.restoreNetworks (envelope, withNetworks ({ makeParameterNetwork() }));
    EXPECT_EQ (envelope.getParameterIndexForIdentifier ("Depth"), 0);
    EXPECT_EQ (envelope.getIdentifierForParameterIndex (2).toString(), "Depth");
    // The envelope has "Monophonic" and "Retrigger" in front, so attribute 3 is parameter 1 of the
    // network, "Rate", with its value of 2.
    EXPECT_EQ (envelope.getAttribute (3), 2.0f);

    // The time-variant modulator's attributes are its network's whenever it has one.
    JavascriptTimeVariantModulator modulator (&controller, "LFO", ModulationMode::GainMode);
    modulator.restoreNetworks (modulator, withNetworks ({ makeParameterNetwork() }));
    // This modulator puts nothing in front, so attribute 0 is "Depth" itself. It follows the
    // network without being told to forward the controls.
    EXPECT_EQ (modulator.getAttribute (0), 0.25f);
    EXPECT_EQ (modulator.getAttribute (7), 0.0f) << "outside the root's parameters";

    // An effect's ids, indexes and count follow its attributes: the interface's, unless its network takes the controls.
    JavascriptMasterEffect effect (&controller, "FX");
    effect.getSnippet (JavascriptMasterEffect::onInit)->replaceContent ("Content.addKnob (\"Knob\", 0, 0);");
    effect.compileScript();
    ASSERT_EQ (effect.getLastErrorMessage(), "");
    effect.restoreNetworks (effect, withNetworks ({ makeParameterNetwork() }));

    // An effect has no attributes in front either. The same module answers with its knob at index
    // 0 while the network leaves the controls alone, and with "Rate" at index 1 of 2 once it takes
    // them.
    for (const auto forwards : { false, true })
    {
        effect.getActiveNetwork()->setForwardControlsToParameters (forwards);
        const auto* name = forwards ? "Rate" : "Knob";
        const auto index = effect.getParameterIndexForIdentifier (name);
        EXPECT_EQ (index, forwards ? 1 : 0) << name;
        EXPECT_EQ (effect.getIdentifierForParameterIndex (index).toString(), name);
        EXPECT_EQ (effect.getNumParameters(), forwards ? 2 : 1) << name;
    }
}

/** A sine generator under the root, whose gain chain holds script modulators. */
struct ScriptModulatorsInASynth : SynthFixture
{
    // The comma expression registers the script types before the synth is added, all within the
    // member's initialiser. The controller it uses belongs to the base class and exists by then.
    ModulatorSynth& synth = (registerScriptProcessors (controller), addSynth ("SineSynth", "Sine"));

    // Adds the modulator, completes the open parameter list of the callback's header, compiles and
    // only then prepares the synth. The reference returned belongs to the gain chain.
    template <typename Modulator>
    Modulator& addScript (const juce::Identifier& type, int callback, const juce::String& arguments, const juce::String& body)
    {
        auto& modulator = addModule<Modulator> (synth.getGainChain(), type, type.toString());
        auto& snippet = *modulator.getSnippet (callback);
        snippet.replaceContent (snippet.getHeader() + arguments + ") { " + body + " }");
        compile (modulator);
        synth.prepareToPlay (sampleRate, blockSize);
        return modulator;
    }

    void compile (JavascriptProcessor& script)
    {
        // Once blocks have been rendered, it runs on the script thread while the audio is suspended, which takes blocks.
        bool compiled = false;
        script.compileScript ([&] (const JavascriptProcessor::SnippetResult&) { compiled = true; });
        const auto& killState = controller.getKillStateHandler();
        // Pumping and rendering in turn lets the suspension come about, the script thread finish
        // and the audio resume. Waiting for the compile alone would not do: blocks rendered while
        // tickets are pending or the state isn't running again would not show the new script. The
        // callback writes to a local, so the helper must not return before it has run.
        EXPECT_TRUE (pumpUntil (
            [&]
            {
                controller.render (blockSize);
                return compiled && killState.getState() == MainController::KillStateHandler::State::Running
                       && ! killState.hasPendingTickets();
            }));
        EXPECT_EQ (script.getLastErrorMessage(), "");
    }

    /** The peak of a fresh note's first few blocks. */
    float playNote()
    {
        // Each call plays the next note number, and the count goes up only with the note-off, so
        // that both events name the same note.
        const auto played = peak (render (synth, 4, { noteOn (60 + numNotes) }));
        render (synth, 1, { noteOff (60 + numNotes++) });
        return played;
    }

    int numNotes = 0;
};

TEST_F (ScriptModulatorsInASynth, AVoiceStartValueAndAProcessBlockScaleTheSynthsGain)
{
    const auto unmodulated = playNote();
    // The checks below allow a difference of 0.01. The unmodulated peak must be well above that
    // for half and a quarter of it to be told apart.
    ASSERT_GT (unmodulated, 0.5f);

    auto& voiceStart = addScript<JavascriptVoiceStartModulator> (JavascriptVoiceStartModulator::typeId,
                                                                 JavascriptVoiceStartModulator::onVoiceStart, "voiceIndex", "return 0.5;");
    EXPECT_NEAR (playNote(), 0.5f * unmodulated, 0.01f);

    addScript<JavascriptTimeVariantModulator> (JavascriptTimeVariantModulator::typeId, JavascriptTimeVariantModulator::processBlock,
                                               "buffer", "for (var i = 0; i < buffer.length; i++) buffer[i] = 0.5;");
    // The second modulator joins a prepared chain and fades in, so the peak is near a quarter (0.5
    // times 0.5) only after these blocks.
    render (synth, blocksPastFadeIn (blockSize));
    EXPECT_NEAR (playNote(), 0.25f * unmodulated, 0.01f);

    // A voice-start callback that returns nothing gives its voices 0.
    auto& snippet = *voiceStart.getSnippet (JavascriptVoiceStartModulator::onVoiceStart);
    // The body computes a number but has no return statement, so the voice gets 0. The gain is a
    // product, and the process block's 0.5 can't make up for it.
    snippet.replaceContent (snippet.getHeader() + "voiceIndex) { voiceIndex + 1; }");
    compile (voiceStart);
    EXPECT_EQ (playNote(), 0.0f);
}

/** A script synthesiser under the root, whose voices its network renders, with a voice killer in its gain chain. */
struct ScriptSynthesiser : SynthFixture
{
    // The registration has to come first here too, as the synth is created by its script type. The
    // voice killer is left to each test, since where and when it arrives is what several of them
    // check.
    JavascriptSynthesiser& synth = (registerScriptProcessors (controller), addSynth<JavascriptSynthesiser> ("ScriptSynth", "Synth", false));
};

TEST_F (ScriptSynthesiser, ItsNetworkHearsEachVoiceAndEndsItThroughTheVoiceKiller)
{
    addModule (synth.getGainChain(), NodalisVoiceKiller::typeId, "Killer");
    synth.restoreNetworks (synth, withNetworks ({ makeVoiceNetwork() }));
    auto& network = *synth.getActiveNetwork();
    setParameter (network, "add", "Value", 0.5);
    setParameter (network, "env", "Release", 30.0);
    synth.prepareToPlay (sampleRate, blockSize);
    EXPECT_EQ (network.getNumChannels(), 2);

    // The note-ons have the event ids 60 and 61.
    const auto first = render (synth, 1, { noteOn (60), noteOn (61) });
    EXPECT_GT (peak (first), 0.5f) << "both voices sound from their first block";
    EXPECT_EQ (synth.getNumActiveVoices(), 2);

    // Counts the blocks after the first by the number of voices still active, from none to two.
    std::array<int, 3> counts {};
    int block = 1;

    for (; block < 60; ++block)
    {
        // Each list lives only as long as its call.
        if (block == 10)
            render (synth, 1, { noteOff (60) });
        else if (block == 20)
            render (synth, 1, { noteOff (61) });
        else
            render (synth, 1);

        // The count is clamped so that it stays a valid index into the three entries.
        ++counts[(size_t) std::clamp (synth.getNumActiveVoices(), 0, 2)];

        if (block == 19)
        {
            EXPECT_EQ (synth.getNumActiveVoices(), 1) << "the first note-off ended its own voice alone";
        }
    }

    EXPECT_EQ (synth.getNumActiveVoices(), 0);
    // Both voices are held in blocks 1 to 9, which makes at least nine blocks with two. Together
    // with the blocks with one voice there must be fewer than 44, so both releases have to end.
    EXPECT_GT (counts[2], 8);
    EXPECT_GT (counts[1], 2);
    EXPECT_LT (counts[2] + counts[1], 20 + 24);
}

TEST_F (ScriptSynthesiser, ANetworkLearnsOfTheVoiceKillerAsEachVoiceStarts)
{
    addModule (synth.getGainChain(), NodalisVoiceKiller::typeId, "Killer");
    synth.restoreNetworks (synth, withNetworks ({ makeVoiceNetwork() }));
    auto& network = *synth.getActiveNetwork();
    setParameter (network, "add", "Value", 0.5);
    setParameter (network, "env", "Release", 30.0);
    synth.prepareToPlay (sampleRate, blockSize);
    ASSERT_NE (network.getVoiceResetter(), nullptr);

    // A network that lost its resetter since the killer was bound gets the holder's again at the next voice start.
    network.setVoiceResetter (nullptr);
    // The note-on is the only thing between the lost resetter and the check, so it is the start of
    // the voice that binds it again.
    render (synth, 1, { noteOn (60) });
    EXPECT_EQ (network.getVoiceResetter(), synth.getVoiceResetter());
    render (synth, 1, { noteOff (60) });

    // Stops as soon as the voice has ended, and after 40 blocks at the latest, so a voice that
    // hangs fails the check below instead of blocking the test.
    for (int block = 0; block < 40 && synth.getNumActiveVoices() > 0; ++block)
        render (synth, 1);

    EXPECT_EQ (synth.getNumActiveVoices(), 0) << "the network ended the voice through the killer";
}

TEST_F (ScriptSynthesiser, ADeletedVoiceKillerLeavesNoResetterBehind)
{
    auto& killer = addModule<NodalisVoiceKiller> (synth.getGainChain(), NodalisVoiceKiller::typeId, "Killer");
    synth.restoreNetworks (synth, withNetworks ({ makeVoiceNetwork() }));
    auto& network = *synth.getActiveNetwork();
    setParameter (network, "add", "Value", 0.5);
    setParameter (network, "env", "Release", 30.0);
    synth.prepareToPlay (sampleRate, blockSize);
    // The killer is cast to its resetter base, as that is the type of pointer which the synth and
    // the network hold.
    ASSERT_EQ (network.getVoiceResetter(), static_cast<plyx::Types::VoiceResetter*> (&killer));

    // The killer is deleted here, so its reference must not be used from now on. The synth and its
    // network must both have dropped their pointers by the time the call returns.
    synth.getGainChain().getHandler()->remove (&killer);
    EXPECT_EQ (synth.getVoiceResetter(), nullptr);
    EXPECT_EQ (network.getVoiceResetter(), nullptr);

    // The envelope inside closes its gate after the note-off, and its call finds no killer to reach.
    render (synth, 1, { noteOn (60) });
    render (synth, 1, { noteOff (60) });

    for (int block = 0; block < 40; ++block)
        render (synth, 1);

    EXPECT_EQ (network.getVoiceResetter(), nullptr);
}

TEST_F (ScriptSynthesiser, AVoiceKillerBindsItselfFromTheGainChainAlone)
{
    synth.restoreNetworks (synth, withNetworks ({ makeVoiceNetwork() }));

    auto& inPitchChain = addModule<NodalisVoiceKiller> (synth.getPitchChain(), NodalisVoiceKiller::typeId, "Elsewhere");
    // A killer registers itself through the message loop, so the test has to pump first. Without
    // waiting, the missing resetter would prove nothing, as the killer might not have had its
    // turn.
    ASSERT_TRUE (pumpUntil ([&] { return inPitchChain.isRegisteredWithSynth(); }));
    EXPECT_EQ (synth.getVoiceResetter(), nullptr);

    auto& killer = addModule<NodalisVoiceKiller> (synth.getGainChain(), NodalisVoiceKiller::typeId, "Killer");
    ASSERT_TRUE (pumpUntil ([&] { return killer.isRegisteredWithSynth(); }));
    EXPECT_EQ (synth.getVoiceResetter(), static_cast<plyx::Types::VoiceResetter*> (&killer));
    // The synth isn't prepared again in this test: the killer's own registration reaches the synth
    // and the network that is already there.
    EXPECT_EQ (synth.getActiveNetwork()->getVoiceResetter(), synth.getVoiceResetter());
}

TEST_F (ScriptSynthesiser, APreparedSynthFindsAVoiceKillerAnywhereBelowItsGainChain)
{
    // The LFO used below is one of the real modules, which must be in the registry before it can
    // be added.
    registerModulatorModules (controller.getModuleRegistry());
    synth.restoreNetworks (synth, withNetworks ({ makeVoiceNetwork() }));

    // A killer inside another modulator's chain does not bind itself, but the synth's own search reaches it.
    auto& lfo = addModule<LfoModulator> (synth.getGainChain(), LfoModulator::typeId, "Lfo");
    auto& intensity = dynamic_cast<Chain&> (*lfo.getChildProcessor (LfoModulator::IntensityChain));
    auto& killer = addModule<NodalisVoiceKiller> (intensity, NodalisVoiceKiller::typeId, "Nested");
    // The nested killer counts as registered although the synth has no resetter yet. That leaves
    // the search in prepareToPlay as the only way for it to be found.
    ASSERT_TRUE (pumpUntil ([&] { return killer.isRegisteredWithSynth(); }));
    ASSERT_EQ (synth.getVoiceResetter(), nullptr);

    synth.prepareToPlay (sampleRate, blockSize);
    EXPECT_EQ (synth.getVoiceResetter(), static_cast<plyx::Types::VoiceResetter*> (&killer));
    EXPECT_EQ (synth.getActiveNetwork()->getVoiceResetter(), synth.getVoiceResetter());
}

TEST_F (ScriptSynthesiser, ARestoredStateBindsTheVoiceKillerItHolds)
{
    synth.restoreNetworks (synth, withNetworks ({ makeVoiceNetwork() }));
    addModule (synth.getGainChain(), NodalisVoiceKiller::typeId, "Killer");
    const auto state = synth.exportAsValueTree();
    // Clearing the chain deletes the killer, so the one found after the restore is a new object
    // with a new registration ahead of it.
    synth.getGainChain().getHandler()->clear();
    ASSERT_EQ (synth.getVoiceResetter(), nullptr);

    // Nothing is pumped, so the killer that the state brings back has not bound itself yet.
    synth.restoreFromValueTree (state);
    auto* killer = dynamic_cast<NodalisVoiceKiller*> (synth.getGainChain().getHandler()->getProcessor (0));
    ASSERT_NE (killer, nullptr);
    // Being unregistered while the synth already points to it shows that the restore did the
    // binding, and not the message loop.
    EXPECT_FALSE (killer->isRegisteredWithSynth());
    EXPECT_EQ (synth.getVoiceResetter(), static_cast<plyx::Types::VoiceResetter*> (killer));
}

TEST_F (ScriptSynthesiser, ItsGainChainScalesWhatTheNetworkRendersBeforeItsVoiceEffects)
{
    auto& other = addSynth<JavascriptSynthesiser> ("ScriptSynth", "Other", false);

    for (auto* each : { static_cast<JavascriptSynthesiser*> (&synth), &other })
    {
        addModule (each->getGainChain(), NodalisVoiceKiller::typeId, "Killer");
        addModule (each->getGainChain(), "Velocity", "Level");
        each->restoreNetworks (*each, withNetworks ({ makeVoiceNetwork() }));
        setParameter (*each->getActiveNetwork(), "add", "Value", 0.5);
    }

    // The same voice in both, at full level in one and at half in the other, which also offsets its voices.
    addModule<OffsetVoiceEffect> (other.getEffectChain(), "PolyphonicFilter", "Offset").offset = 0.25f;
    synth.prepareToPlay (sampleRate, blockSize);
    other.prepareToPlay (sampleRate, blockSize);

    // Velocity 50 gives half the level through the velocity modulator, while the first synth plays
    // the same note with the default velocity.
    auto quiet = noteOn (60);
    quiet.setVelocity (50);
    const auto full = render (synth, 4, { noteOn (60) });
    const auto halved = render (other, 4, { quiet });
    ASSERT_EQ (full.size(), halved.size());
    ASSERT_GT (peak (full), 0.1f);

    // The order shows in the constant part. With the gain applied first, a sample is half the full
    // one plus 0.25; with the offset first, it would be halved too and add only 0.125. The
    // comparison starts with the second block.
    for (size_t i = (size_t) blockSize; i < full.size(); ++i)
        ASSERT_NEAR (halved[i], 0.5f * full[i] + 0.25f, 1.0e-4f) << "sample " << i << ": the voice's effect comes after its gain";
}

TEST_F (ScriptSynthesiser, ItsChainsAreReadForTheVoiceAtAnySampleOrWhereTheVoiceStarted)
{
    synth.restoreNetworks (synth,
                           withNetworks ({ makeNetwork ("dsp", makeNode ("container.chain", "dsp", { makeNode ("math.add", "add") })) }));
    synth.getActiveNetwork()->setNumChannels (2);

    addModule<GateEnvelope> (synth.getGainChain(), "SimpleEnvelope", "Env").level = 0.75f;

    // A ramp in the first extra chain, from 0.5 up by one thousandth a sample from the start of each range that the synth
    // renders: the voice's range starts at its note-on.
    auto& extra1 = dynamic_cast<Chain&> (*synth.getChildProcessor (JavascriptSynthesiser::Extra1));
    auto& ramp = addModule<JavascriptTimeVariantModulator> (extra1, JavascriptTimeVariantModulator::typeId, "Ramp");
    auto& processBlock = *ramp.getSnippet (JavascriptTimeVariantModulator::processBlock);
    processBlock.replaceContent (processBlock.getHeader()
                                 + "buffer) { for (var i = 0; i < buffer.length; i++) buffer[i] = 0.5 + i * 0.001; }");
    ramp.compileScript();
    ASSERT_EQ (ramp.getLastErrorMessage(), "");
    synth.prepareToPlay (sampleRate, blockSize);
    // For blocks of 256 samples this makes 2205 / 256 + 2 = 10 blocks: nine reach sample 2304,
    // past the 2205 samples of the fade, and the tenth is whole.
    render (synth, blocksPastFadeIn (blockSize));

    // The note starts at sample 100 of its block, so the voice's range and the ramp begin there
    // and not at the start of the block.
    render (synth, 1, { noteOn (60, 100) });
    ASSERT_EQ (synth.getNumActiveVoices(), 1);

    // Chains by their place in the synthesiser's set: 0 gain, 1 pitch, 2 and 3 the extra ones.
    const std::tuple<int, int, float> cases[] {
        { 0, 150, 0.75f },             // the gain chain's envelope
        { 1, 150, 1.0f },              // the pitch chain, empty: a factor that changes nothing
        { 2, -1, 0.5f },               // where the voice started in the block
        { 2, 200, 0.6f },              // within the voice's range
        { 2, blockSize + 50, 0.655f }, // beyond the block: its last sample
        { 3, 200, 1.0f },              // an empty chain: its constant
        { 4, 200, 0.0f },              // no such chain
    };

    // The ramp's cases follow from the start at sample 100. Sample -1 reads the start itself, 0.5.
    // Sample 200 is 100 steps on, so 0.5 + 0.1 = 0.6. An index past the end is held at the last
    // sample, 255 in a block of 256, which is 155 steps on and gives 0.655.
    for (const auto& [chain, sample, expected] : cases)
        EXPECT_NEAR (synth.getModValueForChain (chain, sample), expected, 1.0e-6f) << chain << " " << sample;
}

/** Fills every block of a chain with one value, through a script modulator. */
void addSteadyScript (Chain& chain, const juce::String& id, double value)
{
    // Neither prepares the chain nor waits for the fade-in; both are left to the caller. It has to
    // be called before the first rendered block, while compiling still runs directly and the error
    // can be read on the next line.
    auto& steady = addModule<JavascriptTimeVariantModulator> (chain, JavascriptTimeVariantModulator::typeId, id);
    auto& processBlock = *steady.getSnippet (JavascriptTimeVariantModulator::processBlock);
    processBlock.replaceContent (processBlock.getHeader() + "buffer) { for (var i = 0; i < buffer.length; i++) buffer[i] = "
                                 + juce::String (value) + "; }");
    steady.compileScript();
    ASSERT_EQ (steady.getLastErrorMessage(), "");
}

/** A network of a reader whose modulation drives the "Value" of an add node, which reads 0 to 1 as it is. */
nodalis::Parameter& connectReader (JavascriptProcessor& module, const char* readerPath)
{
    // The holder is passed as a processor, which the script interface is not by itself, hence the
    // cast. It throws if the module is no processor.
    module.restoreNetworks (dynamic_cast<Processor&> (module),
                            withNetworks ({ makeNetwork ("dsp", makeNode ("container.chain", "dsp",
                                                                          { makeNode (readerPath, "reader"), makeNode ("math.add", "add") })) }));
    auto& network = *module.getActiveNetwork();
    network.setNumChannels (2);
    auto* value = network.getNodeWithId ("add")->findParameterById ("Value");
    // Joins the reader's first output to the parameter, so the value that the reader hands on can
    // be read back from there. The parameter returned belongs to the module's network.
    dynamic_cast<nodalis::ModulationSourceNode&> (*network.getNodeWithId ("reader")).addConnectionTo (0, value);
    return *value;
}

juce::String readerErrorOf (JavascriptProcessor& module)
{
    // An empty text means that the reader has found its source. The tests ask after preparing the
    // module.
    auto& network = *module.getActiveNetwork();
    return network.getErrorList().getErrorMessage (network.getNodeWithId ("reader"));
}

TEST_F (ScriptSynthesiser, AnExtraChainReaderInItsNetworkHandsOnTheValueOfItsChain)
{
    auto& value = connectReader (synth, "core.extra_mod");
    addModule<GateEnvelope> (synth.getGainChain(), "SimpleEnvelope", "Env");
    addSteadyScript (dynamic_cast<Chain&> (*synth.getChildProcessor (JavascriptSynthesiser::Extra1)), "Quarter", 0.25);
    addSteadyScript (dynamic_cast<Chain&> (*synth.getChildProcessor (JavascriptSynthesiser::Extra2)), "Half", 0.5);
    synth.prepareToPlay (sampleRate, blockSize);
    EXPECT_EQ (readerErrorOf (synth), "");

    // The values must have faded in before they are compared, and the note gives the network a
    // voice to render.
    render (synth, blocksPastFadeIn (blockSize), { noteOn (60) });
    EXPECT_NEAR (value.getValue(), 0.25, 1.0e-6) << "Extra 1";

    // The index counts the extra chains from 0, so 1 selects the second. Two more blocks are
    // enough for the change, as both chains have long faded in.
    setParameter (*synth.getActiveNetwork(), "reader", "Index", 1.0);
    render (synth, 2);
    EXPECT_NEAR (value.getValue(), 0.5, 1.0e-6) << "Extra 2";
}

struct GlobalReader : SynthFixture
{
    GlobalReader() { registerScriptProcessors (controller); }

    // Member initialisers run before the constructor's body, so the real modules are registered
    // inside this one: the container is created from the registry by its type name.
    GlobalModulatorContainer& container = (registerModulatorModules (controller.getModuleRegistry()),
                                           addSynth<GlobalModulatorContainer> ("GlobalModulatorContainer", "Global", false));
};

TEST_F (GlobalReader, AScriptEffectReadsAModulatorOfTheTreesGlobalContainer)
{
    addSteadyScript (container.getModulatorChain(), "Quarter", 0.25);
    addSteadyScript (container.getModulatorChain(), "Half", 0.5);
    // The real modules now stand under the test modules' names.
    auto& synth = addSynth ("SineSynth", "Sine", false);
    addModule (synth.getGainChain(), "SimpleEnvelope", "Env");
    auto& effect = addModule<JavascriptMasterEffect> (synth.getEffectChain(), JavascriptMasterEffect::typeId, "FX");
    auto& value = connectReader (effect, "core.global_mod");
    // Modulators are counted from 0 in the order in which they were added, so 1 means "Half".
    setParameter (*effect.getActiveNetwork(), "reader", "Index", 1.0);
    container.prepareToPlay (sampleRate, blockSize);
    synth.prepareToPlay (sampleRate, blockSize);
    EXPECT_EQ (readerErrorOf (effect), "");

    for (int block = 0; block < blocksPastFadeIn (blockSize); ++block)
    {
        // The container goes first in each block, so that its modulators have calculated their
        // values before the effect in the synth reads them.
        render (container, 1);
        render (synth, 1, { noteOn (60) });
    }

    EXPECT_NEAR (value.getValue(), 0.5, 1.0e-6) << "the second modulator of the container";
}

TEST_F (GlobalReader, AReaderKeepsToItsModulatorWhenOneBeforeItGoesAndReadsNothingOnceItHasGone)
{
    for (const auto& [id, level] : { std::pair ("Quarter", 0.25), std::pair ("Half", 0.5), std::pair ("ThreeQuarters", 0.75) })
        addSteadyScript (container.getModulatorChain(), id, level);

    auto& synth = addSynth ("SineSynth", "Sine", false);
    addModule (synth.getGainChain(), "SimpleEnvelope", "Env");
    auto& effect = addModule<JavascriptMasterEffect> (synth.getEffectChain(), JavascriptMasterEffect::typeId, "FX");
    auto& value = connectReader (effect, "core.global_mod");
    // Index 1 chooses "Half", the middle one of the three, so there is a modulator on either side
    // of it.
    setParameter (*effect.getActiveNetwork(), "reader", "Index", 1.0);
    container.prepareToPlay (sampleRate, blockSize);
    synth.prepareToPlay (sampleRate, blockSize);

    // Renders long enough for a fade-in to be over each time, with the container ahead of the
    // synth as the reader needs it.
    const auto play = [&]
    {
        for (int block = 0; block < blocksPastFadeIn (blockSize); ++block)
        {
            render (container, 1);
            render (synth, 1, { noteOn (60) });
        }
    };

    play();
    EXPECT_NEAR (value.getValue(), 0.5, 1.0e-6);

    auto& handler = *container.getModulatorChain().getHandler();
    // Removing "Quarter" moves "Half" to place 0 and "ThreeQuarters" to place 1. A reader that
    // went by its index would now give 0.75.
    handler.remove (handler.getProcessor (0));
    play();
    EXPECT_NEAR (value.getValue(), 0.5, 1.0e-6) << "the modulator chosen, not the one in its place now";

    // The first place now belongs to "Half", the modulator being read. The value must fall to 0
    // and not pass to "ThreeQuarters", which is still in the container.
    handler.remove (handler.getProcessor (0));
    play();
    EXPECT_EQ (value.getValue(), 0.0);
    EXPECT_EQ (handler.getNumProcessors(), 1);
}

/** Script modules whose networks hand the pitch factor of their sound generator to the smoothing of a gain node. */
struct PitchReader : SynthFixture
{
    PitchReader() { registerScriptProcessors (controller); }

    JavascriptMasterEffect& addReader (Chain& effectChain)
    {
        return giveReader (addModule<JavascriptMasterEffect> (effectChain, JavascriptMasterEffect::typeId, "FX"));
    }

    // Works for effects and synthesisers alike and returns the module, so that the call can be
    // chained. Each call points the fixture's parameter to the newest network, so a test with two
    // readers can read only the later one through it.
    template <typename Module>
    Module& giveReader (Module& module)
    {
        module.restoreNetworks (
            module,
            withNetworks ({ makeNetwork (
                "dsp", makeNode ("container.chain", "dsp", { makeNode ("core.pitch_mod", "pitch"), makeNode ("core.gain", "g") })) }));
        auto& network = *module.getActiveNetwork();
        smoothing = network.getNodeWithId ("g")->findParameterById ("Smoothing");
        dynamic_cast<nodalis::ModulationSourceNode&> (*network.getNodeWithId ("pitch")).addConnectionTo (0, smoothing);
        return module;
    }

    static juce::String errorOf (JavascriptProcessor& module)
    {
        auto& network = *module.getActiveNetwork();
        return network.getErrorList().getErrorMessage (network.getNodeWithId ("pitch"));
    }

    void addOctave (ModulatorSynth& synth)
    {
        // In pitch mode an intensity of 1 is one octave, a factor of 2. The modulator is made for
        // as many voices as the synth has and then belongs to the pitch chain.
        auto octave = std::make_unique<ConstantModulator> (&controller, "Octave", synth.getNumVoices(), ModulationMode::PitchMode);
        octave->setIntensity (1.0f);
        synth.getPitchChain().getHandler()->add (std::move (octave));
    }

    // Belongs to the network of the module last given a reader, and is null until then.
    nodalis::Parameter* smoothing = nullptr;
};

TEST_F (PitchReader, AScriptEffectReadsThePitchOfTheSoundGeneratorThatHoldsIt)
{
    auto& synth = addSynth ("SineSynth", "Sine");
    addOctave (synth);
    auto& effect = addReader (synth.getEffectChain());
    synth.prepareToPlay (sampleRate, blockSize);
    EXPECT_EQ (errorOf (effect), "");

    render (synth, 2, { noteOn (60) });
    EXPECT_FLOAT_EQ (synth.getConstantPitchValue(), 2.0f);
    EXPECT_NEAR (smoothing->getValue(), 2.0, 1.0e-6) << "an octave up, as a factor";

    // A pitch fade overwrites the voice's values, from 1 down towards its target, and the reader follows them.
    synth.setPitchFadeForEventId (60, 1000, 0.5);
    render (synth, 1);
    // The fade has only just begun to leave 1 after one block, so a value within 0.01 of 1 is the
    // fade's. The chain's constant would still give 2.
    EXPECT_NEAR (smoothing->getValue(), 1.0, 1.0e-2) << "the fade's values, not the chain's constant";
}

TEST_F (PitchReader, AScriptSynthesisersOwnNetworkReadsItsPitch)
{
    auto& synth = giveReader (addSynth<JavascriptSynthesiser> ("ScriptSynth", "Synth"));
    addOctave (synth);
    // The synthesiser's two channels are set by hand before it is prepared, so the network is
    // prepared with them.
    synth.getActiveNetwork()->setNumChannels (2);
    synth.prepareToPlay (sampleRate, blockSize);
    EXPECT_EQ (errorOf (synth), "");

    render (synth, 2, { noteOn (60) });
    EXPECT_NEAR (smoothing->getValue(), 2.0, 1.0e-6);
}

TEST_F (PitchReader, OutsideASoundGeneratorTheReaderSaysWhyAndReadsNothing)
{
    // The two cases fail for different reasons, and each has its own message: this effect sits in
    // the root container, while the one below has no parent at all.
    auto& inContainer = addReader (root.getEffectChain());
    root.prepareToPlay (sampleRate, blockSize);
    EXPECT_EQ (errorOf (inContainer), "pitch - the pitch_mod node cannot be used in a container");

    JavascriptMasterEffect alone (&controller, "Alone");
    giveReader (alone).prepareToPlay (sampleRate, blockSize);
    EXPECT_EQ (errorOf (alone), "pitch - the pitch_mod node must only be used in a sound generator with a pitch chain");
}

TEST_F (ScriptSynthesiser, RendersWhileTheInterfaceSetsTheControlsOfItsScriptModules)
{
    addModule (synth.getGainChain(), NodalisVoiceKiller::typeId, "Killer");
    synth.restoreNetworks (synth, withNetworks ({ makeVoiceNetwork() }));
    auto& envelope = addModule<JavascriptEnvelopeModulator> (synth.getGainChain(), JavascriptEnvelopeModulator::typeId, "Env");
    envelope.restoreNetworks (envelope, withNetworks ({ makeVoiceNetwork() }));
    auto& lfo = addModule<JavascriptTimeVariantModulator> (synth.getGainChain(), JavascriptTimeVariantModulator::typeId, "LFO");
    auto& poly = addModule<JavascriptPolyphonicEffect> (synth.getEffectChain(), JavascriptPolyphonicEffect::typeId, "Poly");
    poly.restoreNetworks (poly, withNetworks ({ makeVoiceNetwork() }));
    auto& fx = addModule<JavascriptMasterEffect> (synth.getEffectChain(), JavascriptMasterEffect::typeId, "FX");
    auto& arp = addModule (synth.getMidiProcessorChain(), "Arpeggiator", "Arp");

    // Compiled while nothing is rendering yet, so the error can be read straight after. The
    // arpeggiator is left out, as it has no script of its own to fill.
    for (auto* script : std::initializer_list<JavascriptProcessor*> { &synth, &envelope, &lfo, &poly, &fx })
    {
        script->getSnippet (0)->replaceContent ("Content.addKnob (\"Knob\", 0, 0); Content.addButton (\"Button\", 0, 50);");
        script->compileScript();
        ASSERT_EQ (script->getLastErrorMessage(), "");
    }

    auto& processBlock = *fx.getSnippet (JavascriptMasterEffect::processBlock);
    processBlock.replaceContent (processBlock.getHeader()
                                 + "channels) { for (var k = 0; k < channels.length; k++) { var c = channels[k]; "
                                   "for (var i = 0; i < c.length; i++) c[i] = c[i] * 0.5; } }");
    fx.compileScript();
    synth.prepareToPlay (sampleRate, blockSize);

    // The two flags are the only variables of the test that both threads write or read while they
    // run, hence atomic.
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    // No assertion that returns early may stand between here and the join: destroying a thread
    // that has not been joined ends the program.
    std::thread audio ([&]
                       {
                           juce::AudioSampleBuffer buffer (2, blockSize);

                           for (int note = 0; ! stop; ++note, ++blocks)
                           {
                               controller.render (blockSize);
                               buffer.clear();
                               // Each note is held for four blocks out of eight. The note number
                               // follows from the block count divided by 8, so on and off agree:
                               // block 8 starts note 61 and block 12 releases it. After twelve
                               // notes it begins again at 60.
                               auto events = note % 8 == 0   ? bufferOf ({ noteOn (60 + (note / 8) % 12) })
                                             : note % 8 == 4 ? bufferOf ({ noteOff (60 + (note / 8) % 12) })
                                                             : bufferOf ({});

                               // As the controller renders: under the audio lock, which changes to the tree take.
                               if (const juce::ScopedTryLock lock (controller.getLock()); lock.isLocked())
                                   synth.renderBlockWithModulators (buffer, events);
                           }
                       });

    const std::initializer_list<Processor*> modules { &synth, &envelope, &lfo, &poly, &fx, &arp };

    // Runs at least 200 rounds, and longer if the audio thread hasn't reached 100 blocks, so that
    // both sides have really overlapped.
    for (int round = 0; round < 200 || blocks < 100; ++round)
    {
        for (auto* module : modules)
            if (const auto count = module->getNumAttributes(); count > 0)
                module->setAttribute (round % count, (float) (round % 5) * 0.25f, juce::sendNotificationSync);

        pumpPending();
    }

    // The flag comes before the join, as the thread would otherwise run on forever. The join comes
    // before the end of the test, as the thread uses its locals.
    stop = true;
    audio.join();
    EXPECT_GE (blocks.load(), 100);
}

TEST_F (ScriptSynthesiser, WithoutANetworkItsVoicesAreSilentAndItsAttributesComeAfterTheFour)
{
    addModule (synth.getGainChain(), "SimpleEnvelope", "Env");
    const auto block = render (synth, 2, { noteOn (60) });
    EXPECT_EQ (peak (block), 0.0f);
    // The voice is silent but still counts as active, since its life depends on the envelope in
    // the gain chain and not on whether it sounds.
    EXPECT_EQ (synth.getNumActiveVoices(), 1);

    EXPECT_EQ (synth.getNumChildProcessors(), 6);
    EXPECT_EQ (synth.getChildProcessor (JavascriptSynthesiser::Extra1)->getId(), "Extra1");
    EXPECT_EQ (synth.getIdentifierForParameterIndex (3).toString(), "KillFadeTime");
    synth.setAttribute (ModulatorSynth::Gain, 0.25f, juce::dontSendNotification);
    EXPECT_EQ (synth.getAttribute (ModulatorSynth::Gain), 0.25f);
    // The script's parameters follow the four of the synthesiser itself, whose last one is
    // "KillFadeTime" at index 3.
    EXPECT_EQ (synth.getNumAttributes(), 4 + synth.getNumParameters());
}
} // namespace
} // namespace vexa::test
