/*
 * Renders blocks through a master effect whose processing is a script callback, and checks which
 * channels the script reaches, what becomes of errors and of values that are not finite, and that
 * rendering does not allocate. Blocks of ones go in, so a script that halves its channels leaves
 * 0.5 where it ran and 1.0 where it did not. The routing matrix decides which channels the script
 * gets. The effect is prepared before a script is compiled, and compiling comes before rendering.
 */
#include "core/controller/LockHelpers.h"
#include "core/processors/registry/ModuleRegistry.h"
#include "core/support/TestController.h"
#include "modules/effects/EffectModules.h"
#include "modules/effects/SlotFX.h"
#include "nodes/graph/network/DspNetwork.h"
#include "scripting/language/VexaJavascriptEngine.h"
#include "scripting/processors/JavascriptMasterEffect.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

namespace vexa::test
{
namespace
{
constexpr int blockSize = 64;

// Holds one effect outside any chain, prepared at 44100 Hz with blocks of 64, and the helpers to
// compile, route and render it.
struct MasterScriptFX : testing::Test
{
    MasterScriptFX()
    {
        registerScriptProcessors (controller);
        controller.setBufferSpecifications (44100.0, blockSize);
        effect.prepareToPlay (44100.0, blockSize);
    }

    // Puts the body into the processBlock callback, with its argument named "channels", and
    // compiles it together with the onInit text. The default onInit declares the array that the
    // halving script pushes to, so a test that passes its own text must declare what its body
    // uses.
    void compile (const juce::String& processBlockBody, const juce::String& onInit = "var numChannels = [];")
    {
        auto& snippet = *effect.getSnippet (JavascriptMasterEffect::processBlock);
        snippet.replaceContent (snippet.getHeader() + "channels) { " + processBlockBody + " }");
        effect.getSnippet (JavascriptMasterEffect::onInit)->replaceContent (onInit);
        effect.compileScript();
        ASSERT_EQ (effect.getLastErrorMessage(), "");
    }

    // Returns the value as JSON on one line, which lets whole arrays be compared as text.
    juce::String evaluate (const juce::String& expression)
    {
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        return juce::JSON::toString (effect.getScriptEngine()->evaluate (expression), true);
    }

    /** Each channel of ones, rendered once; the first sample of each channel. */
    std::vector<float> renderOnes (int numChannels)
    {
        juce::AudioSampleBuffer buffer (numChannels, blockSize);

        for (int channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 1.0f, blockSize);

        effect.renderWholeBuffer (buffer);
        // Kept so that a test can look at more than the one sample per channel that is returned.
        lastBlock = buffer;

        std::vector<float> firsts;

        // The value is read at index 63, the end of the block, so a script that stopped early
        // would show.
        for (int channel = 0; channel < numChannels; ++channel)
            firsts.push_back (buffer.getSample (channel, blockSize - 1));

        return firsts;
    }

    // Replaces the routing: each listed channel is connected to the destination with the same
    // number, and the others stay unconnected.
    void connect (std::initializer_list<int> sources, int numChannels)
    {
        auto& matrix = effect.getMatrix();
        matrix.setNumSourceChannels (numChannels);
        matrix.setNumDestinationChannels (numChannels);
        matrix.clearAllConnections();

        for (const auto source : sources)
            matrix.addConnection (source, source);
    }

    // Notes how many channels it was given, then halves each sample in place. The count grows by
    // one entry per call, so it also tells how often the callback ran.
    static constexpr auto halve = "numChannels.push(channels.length); for (var k = 0; k < channels.length; k++) { var c = channels[k]; "
                                  "for (var i = 0; i < c.length; i++) c[i] = c[i] * 0.5; }";

    // The effect holds a pointer to the controller, so the controller is declared first and
    // destroyed last.
    TestController controller;
    JavascriptMasterEffect effect { &controller, "FX" };
    juce::AudioSampleBuffer lastBlock;
};

TEST (ScriptFXInASlot, IsCompiledWhenTheSlotTakesIt)
{
    TestController controller;
    registerEffectModules (controller.getModuleRegistry());
    registerScriptProcessors (controller);

    SlotFX slot (&controller, "Slot");
    slot.prepareToPlay (44100.0, blockSize);
    ASSERT_TRUE (slot.setEffect ("ScriptFX"));
    EXPECT_TRUE (slot.holdsScriptEffect());
    EXPECT_EQ (slot.getCurrentEffectId(), "ScriptFX");

    auto* script = dynamic_cast<JavascriptMasterEffect*> (slot.getCurrentEffect());
    ASSERT_NE (script, nullptr);
    EXPECT_TRUE (script->wasLastCompileOk());
    // The slot puts its own id before the effect's type.
    EXPECT_EQ (script->getId(), "Slot_ScriptFX");
    EXPECT_EQ (script->getParentProcessor(), &slot);

    ASSERT_TRUE (slot.setEffect ("SimpleGain"));
    EXPECT_FALSE (slot.holdsScriptEffect());
}

TEST_F (MasterScriptFX, ProcessBlockHalvesTheConnectedChannelsAndLeavesTheOthers)
{
    EXPECT_TRUE (controller.getModuleRegistry().canCreate (JavascriptMasterEffect::typeId));
    compile (halve);

    // The default stereo routing goes through the base, with its soft bypass.
    EXPECT_EQ (renderOnes (2), (std::vector<float> { 0.5f, 0.5f }));

    // The script sees the connected channels packed together: its channels 0, 1 and 2 are the
    // buffer's 0, 2 and 5.
    connect ({ 0, 2, 5 }, 6);
    EXPECT_EQ (effect.getConnectedChannels(), (std::vector<int> { 0, 2, 5 }));
    EXPECT_EQ (renderOnes (6), (std::vector<float> { 0.5f, 1.0f, 0.5f, 1.0f, 1.0f, 0.5f }));

    connect ({ 3 }, 6);
    EXPECT_EQ (renderOnes (6), (std::vector<float> { 1.0f, 1.0f, 1.0f, 0.5f, 1.0f, 1.0f }));
    // One entry for each of the three blocks: the stereo one, the one with three channels and the
    // one with a single channel.
    EXPECT_EQ (evaluate ("numChannels"), "[2, 3, 1]");
}

// The network made last is the active one. Both must have 3 channels, the number connected, and
// not the 6 of the matrix.
TEST_F (MasterScriptFX, EveryNetworkTakesTheConnectedChannelsAlsoWhileAnotherIsActive)
{
    auto* waiting = effect.getOrCreate (effect, "waiting");
    auto* active = effect.getOrCreate (effect, "active");
    ASSERT_EQ (effect.getActiveNetwork(), active);

    connect ({ 0, 2, 5 }, 6);
    EXPECT_EQ (active->getNumChannels(), 3);
    EXPECT_EQ (waiting->getNumChannels(), 3);
}

TEST_F (MasterScriptFX, AfterAnErrorTheAudioPassesUntilItCompiles)
{
    // The first call brings the array to one entry and passes. The second brings it to two, and
    // fails only after its loop has halved the samples, so that block is still 0.5. The third
    // block is not processed and stays at 1.0.
    compile (juce::String (halve) + " if (numChannels.length > 1) undefinedFunction();");
    connect ({ 0, 1, 2 }, 3);

    EXPECT_EQ (renderOnes (3), (std::vector<float> { 0.5f, 0.5f, 0.5f }));
    EXPECT_EQ (renderOnes (3), (std::vector<float> { 0.5f, 0.5f, 0.5f })) << "the failing call's own changes stay";
    EXPECT_NE (effect.getLastErrorMessage(), "");
    EXPECT_EQ (renderOnes (3), (std::vector<float> { 1.0f, 1.0f, 1.0f }));

    compile (halve);
    EXPECT_EQ (renderOnes (3), (std::vector<float> { 0.5f, 0.5f, 0.5f }));
}

// The script writes a NaN, both infinities and 3.0. The first three become 0, while 3.0 stays, so
// finite values above 1 are not clipped.
TEST_F (MasterScriptFX, WhatIsNotFiniteBecomesZeroAndTheBuffersLetGo)
{
    compile ("kept = channels; var c = channels[0]; c[0] = 0.0 / 0.0; c[1] = 1.0 / 0.0; c[2] = -1.0 / 0.0; c[3] = 3.0;",
             "var kept = [];");

    // Stereo routing and wider routing are both tried, since stereo is rendered through the base.
    for (const auto& sources : { std::vector<int> { 0, 1 }, std::vector<int> { 0, 1, 2 } })
    {
        // connect() takes only a braced list, so here it just sets the size and clears, and the
        // channels are added one by one.
        connect ({}, (int) sources.size());

        for (auto source : sources)
            effect.getMatrix().addConnection (source, source);

        renderOnes ((int) sources.size());
        const auto* left = lastBlock.getReadPointer (0);
        EXPECT_EQ (left[0], 0.0f);
        EXPECT_EQ (left[1], 0.0f);
        EXPECT_EQ (left[2], 0.0f);
        EXPECT_EQ (left[3], 3.0f);
        EXPECT_EQ (evaluate ("kept[0].length"), "0") << "a kept buffer no longer reaches the block";
    }
}

TEST_F (MasterScriptFX, APartOfABlockIsProcessedWhereItStands)
{
    compile (halve);
    juce::AudioSampleBuffer buffer (2, blockSize);

    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 1.0f, blockSize);

    // Starting at 16 with 32 samples, indices 16 to 47 are halved, and both sides of that part
    // must stay at 1.0.
    effect.applyEffect (buffer, 16, 32);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (buffer.getSample (channel, i), i >= 16 && i < 48 ? 0.5f : 1.0f) << channel << ", " << i;
}

// The constructor prepared the effect before this script existed, so the first entry can only come
// from compiling. The second comes from preparing again, and the first is still there because
// nothing was compiled in between.
TEST_F (MasterScriptFX, APrepareToPlayCallbackHearsTheSpecificationsAtEachCompilation)
{
    auto& prepare = *effect.getSnippet (JavascriptMasterEffect::prepareToPlayCallback);
    prepare.replaceContent (prepare.getHeader() + "sampleRate, blockSize) { heard.push([sampleRate, blockSize]); }");
    compile (halve, "var numChannels = []; var heard = [];");
    EXPECT_EQ (evaluate ("heard"), "[[44100.0, 64]]") << "a new script is prepared at once, with a double and an integer";

    effect.prepareToPlay (48000.0, 128);
    EXPECT_EQ (evaluate ("heard"), "[[44100.0, 64], [48000.0, 128]]");
}

TEST_F (MasterScriptFX, RenderingAllocatesNothing)
{
    // This is the halving loop without its push, since growing an array on each block could
    // allocate.
    compile ("for (var k = 0; k < channels.length; k++) { var c = channels[k]; for (var i = 0; i < c.length; i++) c[i] = c[i] * 0.5; }");
    connect ({ 0, 2, 5 }, 6);
    // One block is rendered before the guard, so that what is set up on first use does not count.
    renderOnes (6);

    juce::AudioSampleBuffer buffer (6, blockSize);
    buffer.clear();
    // Declared after the buffer, whose own allocation must not count, so that the guard covers
    // just the render.
    const AllocationGuard guard;
    effect.renderWholeBuffer (buffer);
}
} // namespace
} // namespace vexa::test
