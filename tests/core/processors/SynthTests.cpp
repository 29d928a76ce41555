/*
 * Renders a sound generator and the container above it block by block, and compares exact samples,
 * voice lists and states with worked-out values. The Synth fixture renders one generator directly
 * into a cleared buffer, where a plain note adds 1.0 for as long as it sounds, so a sample's value
 * tells how many voices play and at what level. The Container fixture renders the whole root over
 * an input of 0.5 instead, with generators at their default gain. In both, events are passed in
 * with the block, and the state they leave carries over to the next one.
 */
#include "base/platform/DeviceSimulator.h"
#include "core/controller/settings/AudioProcessorDriver.h"
#include "core/processors/TreeFixture.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"

namespace vexa::test
{
namespace
{
struct Synth : TreeFixture
{
    static constexpr int blockSize = 256;

    // The generator and its envelope are member initialisers, so both are already in the tree when
    // the block size and limits are set here. The multiplier of 1 keeps the soft voice limit equal
    // to the limit a test asks for.
    Synth()
    {
        controller.setBufferSpecifications (44100.0, blockSize);
        controller.getSettingManager().voiceAmountMultiplier = 1;
        synth.setVoiceLimit (maxNumVoices);
        synth.setGain (1.0f);

        // The tests render the generator themselves; the controller's block only keeps its uptime going.
        root.setRendersChildren (false);
    }

    /** Renders a block, which must not allocate, and returns its last sample on the left. */
    float render (std::initializer_list<VexaEvent> input = {})
    {
        // The controller's own block keeps its uptime going, by which voices age.
        controller.render (blockSize);
        output.clear();

        // The event buffer is built before the guard exists, so that only the generator's own
        // rendering is held to the rule against allocating.
        const auto events = bufferOf (input);
        const AllocationGuard guard;
        synth.renderBlockWithModulators (output, events);
        return at (blockSize - 1);
    }

    float at (int sample, int channel = 0) const { return output.getSample (channel, sample); }

    /** The sounding notes in order, with a minus for those that are fading out. */
    std::vector<int> notes() const
    {
        std::vector<int> found;

        for (auto* voice : synth.getActiveVoices())
            found.push_back (voice->getCurrentlyPlayingNote() * (voice->isBeingKilled() ? -1 : 1));

        std::sort (found.begin(), found.end());
        return found;
    }

    ModulatorSynth& synth = addModule<ModulatorSynth> (root, "SineSynth", "Sine");
    GateEnvelope& envelope = addModule<GateEnvelope> (synth.getGainChain(), "SimpleEnvelope", "Envelope");
    juce::AudioSampleBuffer output { 2, blockSize };
};

using ::testing::ElementsAre;
} // namespace

TEST_F (Synth, NotesSoundFromTheirSampleToTheirNoteOff)
{
    auto ignored = noteOn (62, 5);
    ignored.ignoreEvent (true);
    render ({ ignored, noteOn (60, 37), noteOn (61, 100), noteOff (60, 100), noteOn (63, 200) });

    // Note 60 sounds alone from sample 37. At 100 it ends just as 61 starts, so the sum stays at
    // 1.0 without a gap or overlap, and 63 raises it to 2.0 at 200. The ignored note 62 must add
    // nothing.
    for (int i = 0; i < blockSize; ++i)
        ASSERT_EQ (at (i), i < 37 ? 0.0f : i < 200 ? 1.0f : 2.0f) << i;

    EXPECT_EQ (synth.getNumActiveVoices(), 2);
    EXPECT_EQ (render ({ { VexaEvent::Type::AllNotesOff, 0, 0 } }), 0.0f);
    EXPECT_EQ (synth.getNumActiveVoices(), 0);
    EXPECT_FALSE (synth.isActive());
}

TEST_F (Synth, AnEvent300SamplesAheadArrivesInTheNextBlockAt44)
{
    EXPECT_EQ (render ({ noteOn (60, 300) }), 0.0f);
    // No event is passed in this time: the generator itself has kept the note, with 300 - 256 = 44
    // samples left to wait.
    render();
    EXPECT_EQ (at (43), 0.0f);
    EXPECT_EQ (at (44), 1.0f);
}

TEST_F (Synth, WithoutAnEnvelopeNothingStarts)
{
    // This is the only envelope in the gain chain, so bypassing it leaves the generator with none
    // that is active.
    envelope.setBypassed (true);
    EXPECT_EQ (render ({ noteOn (60) }), 0.0f);
    EXPECT_EQ (synth.getNumActiveVoices(), 0);
}

TEST_F (Synth, AtTheLimitTheOldestVoiceFadesOutOverTheKillTime)
{
    synth.setVoiceLimit (3);
    render ({ noteOn (1) });
    render ({ noteOn (2) });
    // The third voice reaches the limit of 3, and that alone makes the oldest fade. The fading
    // voice still counts as active, so only two notes go on sounding in full.
    render ({ noteOn (3) });
    EXPECT_THAT (notes(), ElementsAre (-1, 2, 3));

    // 20 ms are 882 samples, over which the voice falls by 60 dB.
    for (int block = 0; block < 3; ++block, render())
    {
        EXPECT_EQ (synth.getNumActiveVoices(), 3);
        EXPECT_NEAR (at (99), 2.0f + std::pow (0.001f, (float) (block * blockSize + 100) / 882.0f), 1e-4f);
    }

    EXPECT_THAT (notes(), ElementsAre (2, 3));
}

TEST_F (Synth, ReleasedVoicesAreStolenFirstAndFadingOnesAreCutWhenNoneIsFree)
{
    // The long release keeps note 2 active after its note-off, so that it is there to be stolen.
    envelope.releaseSamples = 100000;
    synth.setVoiceLimit (4);
    render ({ noteOn (1) });
    render ({ noteOn (2) });
    render ({ noteOn (3), noteOff (2, 10) });

    // Note 1 is older, but note 2 has been released and so goes first.
    render ({ noteOn (4) });
    EXPECT_THAT (notes(), ElementsAre (-2, 1, 3, 4));

    // Notes 1, 3 and 4 and the fading 2 hold all four voices. Note 2 is cut at once to make room,
    // and note 1, now the oldest, starts to fade.
    render ({ noteOn (5) });
    EXPECT_THAT (notes(), ElementsAre (-1, 3, 4, 5));
}

TEST_F (Synth, TheVoicesOfOneNoteGoTogether)
{
    // A second sound makes each note start two voices, so three notes fill the limit of 6 and both
    // voices of note 1 must fade.
    synth.addSound (new ModulatorSynthSound);
    synth.setVoiceLimit (6);
    render ({ noteOn (1) });
    render ({ noteOn (2) });
    render ({ noteOn (3) });
    EXPECT_THAT (notes(), ElementsAre (-1, -1, 2, 2, 3, 3));
}

TEST_F (Synth, AFloodOfNotesNeverPassesTheLimitOrLeavesAVoiceHanging)
{
    // The notes repeat after 128 ids, and with retrigger killing on, the repeats would end earlier
    // voices and disturb the count.
    synth.setKillRetriggeredNote (false);
    render();

    for (int id = 1; id <= 600; ++id)
    {
        // The events go straight in with no rendering between them, so no fade can finish and free
        // a voice during the flood.
        synth.processEvent (makeEvent (VexaEvent::Type::NoteOn, id, 0, id % 128));
        ASSERT_EQ (synth.getNumActiveVoices(), std::min (id, maxNumVoices));
    }

    synth.killAllVoices();

    // Four blocks are 1024 samples, enough for the 882-sample kill fade to end.
    for (int block = 0; block < 4; ++block)
        render();

    // Looks at each voice the generator owns, not just those in its active list, so that a voice
    // dropped from the list while still playing would be found.
    for (int i = 0; i < synth.getNumVoices(); ++i)
        EXPECT_TRUE (synth.getSynthVoice (i)->isInactive()) << i;
}

TEST_F (Synth, ARetriggeredNoteIsKilledUnlessThatIsSwitchedOff)
{
    // Both events are for note 60 but have different ids, 60 and 2, so they are two separate notes
    // on one key.
    render ({ noteOn (60), makeEvent (VexaEvent::Type::NoteOn, 2, 0, 60) });
    EXPECT_THAT (notes(), ElementsAre (-60, 60));

    synth.resetAllVoices();
    synth.setKillRetriggeredNote (false);
    render ({ noteOn (60), makeEvent (VexaEvent::Type::NoteOn, 2, 0, 60) });
    EXPECT_THAT (notes(), ElementsAre (60, 60));
}

TEST_F (Synth, TheSustainPedalHoldsNotesEvenOnAChannelOutOfRange)
{
    for (const auto channel : { 1, 0, 200 })
    {
        const auto on = [=] (VexaEvent event) { return event.setChannel (channel), event; };

        // The pedal goes down before the note starts. The note-off at sample 10 must therefore
        // leave it sounding to the end of the block, until the pedal comes up in the next one.
        EXPECT_EQ (render ({ on ({ VexaEvent::Type::Controller, 64, 127 }), on (noteOn (60)), on (noteOff (60, 10)) }), 1.0f);
        EXPECT_EQ (render ({ on ({ VexaEvent::Type::Controller, 64, 0 }) }), 0.0f);
    }
}

TEST_F (Synth, VoiceLimitsAreClampedAndScaled)
{
    // The rows hold the multiplier, the limit asked for, the limit stored and the soft limit.
    // Limits are held between 2 and 256. The soft limit is the limit divided by the multiplier, 64
    // / 4 = 16, but 10 / 8 still gives 8, while a limit of 2 stays at 2.
    for (const auto& [multiplier, asked, limit, soft] :
         { std::array { 1, 1, 2, 2 }, { 1, 300, 256, 256 }, { 4, 64, 64, 16 }, { 8, 10, 10, 8 } })
    {
        controller.getSettingManager().voiceAmountMultiplier = multiplier;
        synth.setAttribute (ModulatorSynth::VoiceLimit, (float) asked, juce::dontSendNotification);
        EXPECT_EQ (synth.getAttribute (ModulatorSynth::VoiceLimit), (float) limit);
        EXPECT_EQ (synth.getSoftVoiceLimit(), soft);
    }
}

TEST (RenderBuffers, GrowOnlyOnTheDesktopAndFollowTheBlockSizeInAMobilePlugin)
{
    using DeviceSimulator::DeviceType;

    // The rows hold the device, the present size, the new block size and the size expected. Only
    // the AUv3 rows shrink from 512 to 256; a block size of 0 or -1 leaves the present size alone.
    for (const auto& [device, current, blockSize, expected] :
         { std::tuple { DeviceType::Desktop, 256, 512, 512 }, { DeviceType::Desktop, 512, 256, 512 }, { DeviceType::iPad, 512, 256, 512 },
           { DeviceType::iPadAUv3, 512, 256, 256 }, { DeviceType::iPhoneAUv3, 256, 512, 512 }, { DeviceType::iPhoneAUv3, 512, 0, 512 },
           { DeviceType::Desktop, 0, -1, 0 } })
    {
        DeviceSimulator::setDeviceType (device);
        EXPECT_EQ (getPreparedBufferSize (current, blockSize), expected) << (int) device << " " << current << " " << blockSize;
    }

    // The device type is shared by the whole program, so it must be put back for the tests that
    // follow.
    DeviceSimulator::setDesktop();
}

TEST_F (Synth, GainBalanceAndRoutingShapeTheOutput)
{
    render ({ noteOn (60) });
    synth.setGain (0.5f);

    // The factors follow an equal-power curve scaled to 1.0 in the centre: at 0.5 they are 1.4142
    // times the cosine and sine of 67.5 degrees, or 0.5412 and 1.3066. A balance of 2.0 is clamped
    // to 1.0, fully right.
    for (const auto& [balance, left, right] :
         { std::array { 0.0f, 1.0f, 1.0f }, { -1.0f, 1.4142f, 0.0f }, { 2.0f, 0.0f, 1.4142f }, { 0.5f, 0.5412f, 1.3066f } })
    {
        synth.setAttribute (ModulatorSynth::Balance, balance, juce::dontSendNotification);
        EXPECT_NEAR (render(), 0.5f * left, 1e-4f);
        EXPECT_NEAR (at (0, 1), 0.5f * right, 1e-4f);
    }

    synth.setBalance (0.0f);
    // Both sources now go to the left, 0.5 + 0.5 = 1.0, and nothing is left on the right.
    synth.getMatrix().addConnection (1, 0);
    EXPECT_EQ (render(), 1.0f);
    EXPECT_EQ (at (0, 1), 0.0f);
}

TEST_F (Synth, ModulationChainsAndEffectsAllApply)
{
    addModule (synth.getGainChain(), "Velocity", "Velocity");
    // Velocities 50 and 30 scale the two voices to 0.5 and 0.3.
    EXPECT_FLOAT_EQ (render ({ noteOn (60, 0, 50), noteOn (61, 0, 30) }), 0.8f);

    addModule (synth.getGainChain(), "LFO", "Half");
    EXPECT_FLOAT_EQ (render(), 0.4f);

    addModule<SteadyModulator> (synth.getPitchChain(), "LFO", "Octave").value = 1.0f;
    // One octave up doubles the level, as the generator's output follows its pitch factor. The
    // second block shows that the factor does not build up from block to block.
    EXPECT_FLOAT_EQ (render(), 0.8f);
    EXPECT_FLOAT_EQ (render(), 0.8f);

    addModule<OffsetVoiceEffect> (synth.getEffectChain(), "PolyphonicFilter", "Voice").offset = 1.0f;
    addModule (synth.getEffectChain(), "HarmonicFilterMono", "Mono");
    addModule (synth.getEffectChain(), "SimpleGain", "Master");
    // The offset of 1.0 is added to both voices and halved by the LFO, like the notes: 0.8 + 2 *
    // 0.5 = 1.8. The other two effects halve that once each.
    EXPECT_FLOAT_EQ (render(), 1.8f / 4.0f);

    synth.getEffectChain().setBypassed (true);
    EXPECT_FLOAT_EQ (render(), 0.8f);
}

TEST_F (Synth, AVoiceEffectsTailKeepsTheVoiceAlive)
{
    auto& effect = addModule<OffsetVoiceEffect> (synth.getEffectChain(), "PolyphonicFilter", "Voice");
    effect.offset = 0.25f;
    // The note is over by sample 10, so the 0.25 at the end of the block comes from the effect
    // alone, which holds the voice open.
    EXPECT_EQ (render ({ noteOn (60), noteOff (60, 10) }), 0.25f);
    EXPECT_FALSE (effect.isCurrentlySuspended());

    effect.offset = 0.0f;
    render();
    EXPECT_EQ (synth.getNumActiveVoices(), 0);
    EXPECT_TRUE (effect.isCurrentlySuspended());
}

TEST_F (Synth, ABypassedEffectChainStartsNoVoicesAndHasNoTail)
{
    auto& first = addModule<OffsetVoiceEffect> (synth.getEffectChain(), "PolyphonicFilter", "First");
    auto& second = addModule<OffsetVoiceEffect> (synth.getEffectChain(), "PolyphonicFilter", "Second");
    first.offset = 1.0f;
    second.offset = 0.25f;
    first.setBypassed (true);
    synth.getEffectChain().setBypassed (true);

    EXPECT_EQ (render ({ noteOn (60) }), 1.0f);
    EXPECT_TRUE (second.isCurrentlySuspended());

    synth.getEffectChain().setBypassed (false);
    // Both voices pass through the second effect only.
    EXPECT_EQ (render ({ noteOn (61) }), 2.5f);
    EXPECT_FALSE (second.isCurrentlySuspended());
    EXPECT_TRUE (first.isCurrentlySuspended());
    EXPECT_TRUE (synth.getEffectChain().hasTailingVoiceEffects());

    synth.getEffectChain().setBypassed (true);
    EXPECT_FALSE (synth.getEffectChain().hasTailingVoiceEffects());
}

TEST_F (Synth, EventsCarryGainAndPitchAndFadeThem)
{
    auto note = noteOn (60);
    note.setGain (-20);
    note.setCoarseDetune (12);
    // A gain of -20 dB is 0.1, and 12 semitones double it to 0.2.
    EXPECT_FLOAT_EQ (render ({ note }), 0.2f);
    // The fade to 0 dB takes no time and leaves only the pitch factor of 2.0. The second fade
    // names an id that no voice has, so it must not touch note 60.
    EXPECT_FLOAT_EQ (render ({ VexaEvent::makeVolumeFade (60, 0, 0), VexaEvent::makeVolumeFade (61, 0, -100) }), 2.0f);

    // 10 ms are 441 samples.
    EXPECT_NEAR (render ({ VexaEvent::makePitchFade (60, 10, 0, 0) }), 2.0f - 256.0f / 441.0f, 1e-4f);
    EXPECT_FLOAT_EQ (render(), 1.0f);
    EXPECT_FLOAT_EQ (render(), 1.0f);

    // The fade runs in a straight line to true zero rather than to the tiny gain of -100 dB, and a
    // voice faded out this way is then killed.
    EXPECT_NEAR (render ({ VexaEvent::makeVolumeFade (60, 10, -100) }), 1.0f - 256.0f / 441.0f, 1e-4f);
    EXPECT_EQ (render(), 0.0f);
    render();
    EXPECT_THAT (notes(), ElementsAre (-60));
}

TEST_F (Synth, TimersReachTheMidiChainUntilAllNotesOff)
{
    int numTicks = 0;
    addModule<LambdaMidiProcessor> (synth.getMidiProcessorChain(), "Transposer", "Script").onEvent = [&] (VexaEvent& e)
    { numTicks += e.isTimerEvent(); };
    render();
    synth.startSynthTimer (0, 0.01, 0);

    for (int block = 0; block < 10; ++block)
        render();

    // Ten blocks are 2560 samples and the interval is 441. Six ticks span 2205 samples, so they
    // fit only if the first comes within the first 355 samples.
    EXPECT_EQ (numTicks, 6);
    render ({ { VexaEvent::Type::AllNotesOff, 0, 0 } });
    EXPECT_EQ (synth.getTimerInterval (0), 0.0);
}

TEST_F (Synth, AContainersHandlerChoosesTheVoiceIndex)
{
    render();
    root.setUseUniformVoiceHandler (true);
    auto& handler = *synth.getUniformVoiceHandler();
    handler.assignVoiceIndex (noteOn (1));
    handler.assignVoiceIndex (noteOn (2));

    // Only note 2 is started, yet it must take index 1, the one the handler gave it, although
    // index 0 has no voice playing.
    synth.processEvent (noteOn (2));
    EXPECT_EQ (synth.getLastStartedVoice()->getVoiceIndex(), 1);
    render();
    // Note 1 was given an index but never started a voice, so rendering a block frees its index
    // again.
    EXPECT_EQ (handler.getVoiceIndex (noteOn (1)), -1);
    EXPECT_EQ (handler.getVoiceIndex (noteOn (2)), 1);

    render ({ noteOff (2) });
    render();
    EXPECT_EQ (handler.getVoiceIndex (noteOn (2)), -1);

    root.setUseUniformVoiceHandler (false);
    EXPECT_EQ (synth.getUniformVoiceHandler(), nullptr);
}

TEST_F (Synth, ABypassedGeneratorFallsSilent)
{
    render ({ noteOn (60) });
    synth.setBypassed (true);

    // The comma operator renders a block on each poll before asking whether the soft bypass is
    // complete, as the flag alone decides when the silence can be checked.
    ASSERT_TRUE (pumpUntil ([&] { return controller.render (blockSize), synth.isSoftBypassed(); }));
    EXPECT_FALSE (synth.isActive());
    EXPECT_EQ (render(), 0.0f);
}
} // namespace vexa::test

namespace vexa::test
{
namespace
{
/** The root as the controller renders it: over the host's input, with its children and its effects. */
struct Container : TreeFixture
{
    static constexpr int blockSize = 256;

    Container()
    {
        controller.setBufferSpecifications (44100.0, blockSize);
        controller.render (blockSize);
    }

    /** Renders a block over an input of 0.5 and returns the left side. */
    std::vector<float> render (std::initializer_list<VexaEvent> input = {})
    {
        juce::AudioSampleBuffer buffer (2, blockSize);
        fill (buffer, 0.5f);
        const auto events = bufferOf (input);

        {
            const AllocationGuard guard;
            root.renderBlockWithModulators (buffer, events);
        }

        EXPECT_EQ (buffer.getSample (1, blockSize - 1), buffer.getSample (0, blockSize - 1));
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize };
    }

    ModulatorSynth& addSynth (const juce::String& id)
    {
        auto& synth = addModule<ModulatorSynth> (root, "SineSynth", id);
        addModule<GateEnvelope> (synth.getGainChain(), "SimpleEnvelope", id + " Envelope");
        return synth;
    }
};
} // namespace

TEST_F (Container, AnEmptyTreeLeavesTheInputAsItWas)
{
    for (const auto sample : render ({ noteOn (60, 10) }))
        ASSERT_EQ (sample, 0.5f);
}

TEST_F (Container, ItsGeneratorsAddTheirNotesToTheInputBeforeItsEffects)
{
    auto& first = addSynth ("First");
    addSynth ("Second").setGain (0.5f);
    auto& effect = addGain ("Gain");
    effect.gain = 2.0f;

    // Each adds itself at its gain, 0.25 by default.
    auto left = render ({ noteOn (60, 100) });
    // The effect doubles the input too, 0.5 * 2 = 1.0. With the notes it is (0.5 + 0.25 + 0.5) * 2
    // = 2.5, and without the first generator (0.5 + 0.5) * 2 = 2.0.
    EXPECT_EQ (left[99], 1.0f);
    EXPECT_EQ (left[100], 2.5f);
    EXPECT_EQ (root.getNumActiveVoices(), 2);

    first.setBypassed (true);
    ASSERT_TRUE (pumpUntil ([&] { return controller.render (blockSize), first.isSoftBypassed(); }));
    left = render();
    EXPECT_EQ (left[0], 2.0f);
}

TEST_F (Container, ItsGeneratorsPlayTheEventsThatItsMidiProcessorsLeave)
{
    addSynth ("Synth");
    addModule<LambdaMidiProcessor> (root.getMidiProcessorChain(), "Transposer", "Filter").onEvent = [] (VexaEvent& event)
    {
        if (event.getNoteNumber() == 61)
            event.ignoreEvent (true);
    };

    const auto left = render ({ noteOn (61, 0), noteOn (62, 200) });
    // Note 61 would have raised the level from sample 0, so 0.5 at sample 199 shows that it was
    // dropped.
    EXPECT_EQ (left[199], 0.5f);
    EXPECT_EQ (left[200], 0.75f);
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (Container, ANestedContainerAddsItsChildrenThroughItsOwnEffectsAndGain)
{
    auto& nested = addModule<ModulatorSynthChain> (root, "SynthChain", "Nested");
    // Built by hand, since addSynth() puts its generators directly under the root.
    auto& synth = addModule<ModulatorSynth> (nested, "SineSynth", "Synth");
    addModule<GateEnvelope> (synth.getGainChain(), "SimpleEnvelope", "Envelope");
    addModule<GainEffect> (nested.getEffectChain(), "SimpleGain", "Doubler").gain = 2.0f;
    nested.setGain (0.5f);

    // The input stays as it is; the note, at the generator's 0.25, is doubled by the nested effect and halved by its gain.
    const auto left = render ({ noteOn (60, 100) });
    EXPECT_EQ (left[99], 0.5f);
    EXPECT_EQ (left[100], 0.75f);
}
} // namespace vexa::test
