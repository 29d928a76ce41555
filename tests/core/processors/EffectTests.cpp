/*
 * Drives the effects of a small processor tree block by block and checks what reaches the buffer:
 * the crossfade of a soft bypass, kill tails, suspension in silence, channel routing and the order
 * of the chain. The fixture adds one gain effect that halves its input and prepares the root. Each
 * call of render then refills the buffer with a constant and sends it through the root, so that
 * one sample tells which effects ran and how far a fade has come. Fades and counters carry over
 * from one render to the next.
 */
#include "core/processors/ScopedSoftBypassDisabler.h"
#include "core/processors/TreeFixture.h"
#include "support/AllocationGuard.h"

namespace vexa::test
{
namespace
{
struct Effects : TreeFixture
{
    Effects() { prepare (44100.0, 512); }

    void prepare (double sampleRate, int blockSize)
    {
        root.prepareToPlay (sampleRate, blockSize);
        buffer.setSize (2, blockSize);
    }

    /** Returns the first sample of the left channel. */
    float render (float input = 1.0f, const VexaEventBuffer& events = {})
    {
        // Effects work in place, so each block needs fresh input. The guard comes after the
        // filling and does not cover it.
        fill (buffer, input);
        const AllocationGuard guard;
        root.renderBlockWithModulators (buffer, events);
        return buffer.getSample (0, 0);
    }

    EffectProcessorChain& chain = root.getEffectChain();
    GainEffect& effect = addGain ("Gain");
    juce::AudioSampleBuffer buffer;
};
} // namespace

TEST_F (Effects, BypassingCrossfadesToDryInEightBlocksAndBack)
{
    effect.gain = 0.0f;
    EXPECT_EQ (render(), 0.0f);
    effect.setBypassed (true);

    for (int block = 0; block < 8; ++block)
    {
        EXPECT_TRUE (effect.isFadeOutPending());
        EXPECT_EQ (effect.numKills, 0);
        render();

        // The effect itself is silent at a gain of 0, so only the dry share is heard. It grows
        // with each sample over 8 * 512 = 4096 samples: sample 100 of block 3 is at 1636 / 4096,
        // about 0.4.
        for (const auto i : { 0, 100, 511 })
            EXPECT_NEAR (buffer.getSample (1, i), (float) (block * 512 + i) / 4096.0f, 1e-4f);
    }

    effect.numCalls = 0;
    EXPECT_EQ (render(), 1.0f);
    EXPECT_EQ (effect.numCalls, 0);
    EXPECT_EQ (effect.numKills, 1);

    effect.setBypassed (false);

    for (int block = 0; block <= 8; ++block)
        EXPECT_NEAR (render(), 1.0f - (float) block / 8.0f, 1e-6f);

    EXPECT_EQ (effect.getSoftBypassState(), SoftBypass::State::active);
    EXPECT_EQ (effect.numKills, 1);
}

TEST_F (Effects, TheMetersShowTheOutputUntilTheEffectHasFadedOut)
{
    render (-0.5f);
    EXPECT_EQ (effect.getDisplayValues().outL, 0.25f);
    EXPECT_EQ (effect.getDisplayValues().outR, 0.25f);

    effect.setBypassed (true);

    for (int block = 0; block < 8; ++block)
        render();

    EXPECT_EQ (effect.getDisplayValues().outL, 0.0f);
}

TEST_F (Effects, AFadeTurnsRoundWithoutAJump)
{
    effect.setBypassed (true);
    render();
    render();
    // After two of eight blocks the output is near 0.5 + 0.5 * 0.25 = 0.625. The way back goes on
    // from there, and its second block starts lower, near 0.56.
    const auto last = buffer.getSample (0, 511);

    effect.setBypassed (false);
    EXPECT_NEAR (render(), last, 1e-3f);
    EXPECT_LT (render(), last);
}

TEST_F (Effects, ThereIsNoFadeWhileRestoringOrUnprepared)
{
    {
        const ScopedSoftBypassDisabler disabler (&controller);
        effect.setBypassed (true);
        EXPECT_TRUE (effect.isSoftBypassed());
    }

    effect.setBypassed (false);
    EXPECT_EQ (effect.getSoftBypassState(), SoftBypass::State::fading);

    GainEffect unprepared (&controller, "Unprepared");
    // Without a sample rate a fade has no length, so the bypass takes hold at once.
    unprepared.setBypassed (true);
    EXPECT_TRUE (unprepared.isSoftBypassed());
}

TEST_F (Effects, ASendFadesToSilenceAndNotToDry)
{
    auto& sends = addModule<ModulatorSynth> (root, "SendContainer", "Send").getEffectChain();
    addModule (sends, "SimpleGain", "Return").setBypassed (true);

    for (int block = 0; block < 8; ++block)
    {
        fill (buffer, 1.0f);
        sends.renderMasterEffects (buffer);
    }

    // A fade to dry would end at the input's 1.0 instead.
    EXPECT_NEAR (buffer.getSample (0, 511), 0.0f, 1e-3f);
}

TEST_F (Effects, AKillTailEndsAfter120Milliseconds)
{
    root.killAllVoices();
    EXPECT_FALSE (root.isActive()) << "nothing has a tail";
    effect.tail = true;

    // 120 ms are 5292 samples at 44.1 kHz, or 10.3 blocks of 512, rounded up to 11. At 48 kHz they
    // are exactly 45 blocks of 128.
    for (const auto& [sampleRate, blockSize, numBlocks] : { std::tuple { 44100.0, 512, 11 }, { 48000.0, 128, 45 } })
    {
        prepare (sampleRate, blockSize);
        effect.numKills = 0;
        root.killAllVoices();
        int count = 0;

        for (; root.isActive() && count < 100; ++count)
        {
            render();

            // A second kill during the tail neither prolongs it nor adds to the count of kills.
            if (count == 3)
                root.killAllVoices();
        }

        EXPECT_EQ (count, numBlocks);
        EXPECT_EQ (effect.numKills, 2) << "once faded out, and once at the end";
        // The effect returns with a fade that starts from the dry signal and moves towards the
        // halved one.
        EXPECT_EQ (render(), 1.0f);
        EXPECT_LT (render(), 1.0f);
    }
}

TEST_F (Effects, AKillTailEndsEvenIfTheChainIsBypassedMeanwhile)
{
    effect.tail = true;
    root.killAllVoices();
    chain.setBypassed (true);

    // The bypassed chain leaves the signal dry, but its blocks still count down the tail.
    for (int block = 0; block < 11; ++block)
        EXPECT_EQ (render(), 1.0f);

    EXPECT_FALSE (root.isActive());
}

TEST_F (Effects, HalfASecondOfSilenceSuspendsUntilThereIsInput)
{
    effect.suspends = true;
    effect.prepareToPlay (0.0, 512); // a rate of 0 leaves the count of blocks as it was

    for (int block = 0; block < 60; ++block)
        render (5e-6f); // four frames of it add up to less than -90 dB

    // Half a second is 22050 samples or 43.1 blocks, so 44 blocks reach the effect and the other
    // 16 are skipped.
    EXPECT_EQ (effect.numCalls, 44);
    EXPECT_TRUE (effect.isCurrentlySuspended());

    EXPECT_EQ (render(), 0.5f);
    EXPECT_FALSE (effect.isCurrentlySuspended());
    EXPECT_EQ (effect.getDisplayValues().outR, 0.5f);
}

TEST_F (Effects, AVoiceIsSkippedAfterHalfASecondOfSilenceAndResumesWithItsInput)
{
    OffsetVoiceEffect voiceEffect (&controller, "Voice", 4);
    voiceEffect.prepareToPlay (4000.0, 1000); // two blocks of silence are half a second
    voiceEffect.startVoice (1, noteOn (60));
    juce::AudioSampleBuffer voice (1, 64);

    const auto process = [&] (float input)
    {
        fill (voice, input);
        // Each call counts as one block of the prepared size, although only 64 samples are passed.
        voiceEffect.applyEffect (1, voice, 0, 64);
        return voice.getSample (0, 63);
    };

    for (int block = 0; block < 3; ++block)
        EXPECT_EQ (process (0.0f), 0.0f);

    EXPECT_FALSE (voiceEffect.isCurrentlySuspended());
    // The offset is heard whenever the effect runs, so a 0 in the next line shows that the voice
    // was skipped.
    voiceEffect.offset = 0.25f;
    EXPECT_EQ (process (0.0f), 0.0f);
    EXPECT_TRUE (voiceEffect.isCurrentlySuspended());

    EXPECT_EQ (process (1.0f), 1.25f);
    EXPECT_FALSE (voiceEffect.isCurrentlySuspended());
    EXPECT_EQ (process (0.0f), 0.25f);
}

TEST_F (Effects, OnlyTheRoutedChannelsAreProcessedAndOnlyIfTheBufferHasThem)
{
    buffer.setSize (1, 512);
    EXPECT_EQ (render(), 1.0f);

    root.getMatrix().setNumSourceChannels (4);
    effect.getMatrix().applyPreset (RoutableProcessor::MatrixData::Preset::SecondStereo);
    buffer.setSize (2, 512);
    render();
    EXPECT_EQ (effect.numCalls, 0);

    buffer.setSize (4, 512);
    EXPECT_EQ (render(), 1.0f);
    EXPECT_EQ (buffer.getSample (3, 0), 0.5f);

    effect.getMatrix().clearAllConnections();
    render();
    // This is still the one call from the block with four channels: without connections the effect
    // does not run.
    EXPECT_EQ (effect.numCalls, 1);

    effect.getMatrix().setNumAllowedConnections (16);
    effect.getMatrix().addConnection (0, 0);
    EXPECT_EQ (render(), 0.5f);
    EXPECT_EQ (effect.numChannelsSeen, 1);
}

TEST_F (Effects, AChannelOnBothSidesOfThePairIsFadedOnce)
{
    // Wet and dry are equal at a gain of 1, so shares that add up to 1 leave the input unchanged
    // throughout the fade.
    effect.gain = 1.0f;
    effect.getMatrix().clearAllConnections();
    effect.getMatrix().addConnection (0, 0);
    effect.setBypassed (true);

    for (int block = 0; block < 8; ++block)
        EXPECT_NEAR (render(), 1.0f, 1e-5f);
}

TEST_F (Effects, ChildrenAreGroupedByKindAndOnlyMasterEffectsMove)
{
    auto& mono = addModule<HalvingMonoEffect> (chain, "HarmonicFilterMono", "Mono");
    auto& last = addGain ("Offset");
    auto& voice = addModule (chain, "PolyphonicFilter", "Voice");
    last.gain = last.offset = 1.0f;

    // These moves would leave the group of master effects or concern a voice effect, so the order
    // stays as it is.
    chain.getHandler()->moveProcessor (&last, 1);
    chain.getHandler()->moveProcessor (&effect, -1);
    chain.getHandler()->moveProcessor (&voice, 1);
    EXPECT_EQ (order (chain), "Voice Mono Gain Offset");
    EXPECT_EQ (chain.getChildProcessor (-1), nullptr);
    // The mono effect gives 0.5 and the gain 0.25, and the last one adds 1. The mono effect gets
    // the block in slices of 64 samples at most.
    EXPECT_EQ (render(), 1.25f);
    EXPECT_EQ (mono.longestSlice, 64);

    chain.getHandler()->moveProcessor (&last, -5);
    EXPECT_EQ (order (chain), "Voice Mono Offset Gain");
    EXPECT_EQ (render(), 0.75f);
}

TEST_F (Effects, TheBlockPassRunsEffectsInTheOrderTheyWereAdded)
{
    struct Squaring : Plain<MonophonicEffectProcessor>
    {
        Squaring (MainController* controller, const juce::String& id) : Plain ("HarmonicFilterMono", controller, id) {}
        bool hasTail() const override { return false; }

        void applyEffect (juce::AudioSampleBuffer& channels, int start, int num) override
        {
            for (int i = start; i < start + num; ++i)
                channels.setSample (0, i, channels.getSample (0, i) * channels.getSample (0, i));
        }
    };

    effect.gain = 1.0f;
    auto* halving = chain.getHandler()->add (std::make_unique<HalvingMonoEffect> (&controller, "Half"));
    chain.getHandler()->add (std::make_unique<Squaring> (&controller, "Square"), halving);

    EXPECT_EQ (order (chain), "Square Half Gain");
    // Halving comes first, as it was added first: 1.5 squared is 2.25. The order of the list would
    // give 9 / 2 = 4.5.
    EXPECT_EQ (render (3.0f), 2.25f);
}

TEST_F (Effects, TheRootRendersItsEffectsAndNothingElse)
{
    auto& synth = addModule<ModulatorSynth> (root, "SineSynth", "Sine");
    synth.createDefaultEnvelope();
    addModule (effect.getChain(), "LFO", "Half");
    root.setGain (0.1f);
    root.setBalance (1.0f);

    // The effect gives 0.5, which its own LFO halves again. Neither the synth nor the root's gain
    // and balance has a part in it.
    EXPECT_EQ (render (1.0f, bufferOf ({ noteOn (60) })), 0.25f);
    EXPECT_EQ (root.getNumActiveVoices(), 0);
    EXPECT_EQ (effect.events.getNumUsed(), 1);

    auto second = noteOn (61);
    second.setChannel (2);
    root.getChannelFilter().setAllChannelsEnabled (false);
    // The index counts from 0, so 1 stands for channel 2.
    root.getChannelFilter().setChannelEnabled (1, true);
    effect.events.clear();
    render (1.0f, bufferOf ({ noteOn (60), second }));
    ASSERT_EQ (effect.events.getNumUsed(), 1);
    EXPECT_EQ (effect.events.getEvent (0), second);
}

TEST_F (Effects, TheTreeCanBeEditedWhileAnotherThreadRendersIt)
{
    root.setIsOnAir (true);
    // Declared before the thread, so that it is destroyed only after the thread has been stopped
    // and joined.
    std::atomic<int> numBlocks { 0 };

    const std::jthread audio (
        [&] (std::stop_token stop)
        {
            while (! stop.stop_requested())
            {
                // Gives way before taking the lock again, or this loop could keep the editing
                // thread waiting.
                std::this_thread::yield();
                const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::AudioLock);
                EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (render(), 1.0001f));
                ++numBlocks;
            }
        });

    for (int i = 0; i < 100 || numBlocks < 100; ++i)
    {
        auto& added = addGain ("Added");
        auto& modulator = addModule<Modulator> (added.getChain(), "LFO", "Wobble");
        modulator.setIntensity (0.5f);
        modulator.setBypassed (true);
        effect.setBypassed (i % 2 == 0);
        added.getMatrix().removeConnection (0, 0);
        chain.getHandler()->moveProcessor (&added, -1);
        chain.getHandler()->remove (&added);
    }
}
} // namespace vexa::test
