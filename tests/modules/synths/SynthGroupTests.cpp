/*
 * Plays notes through a synth group with real child generators and checks the samples, the voice
 * counts and the restored state. The fixture holds one group without an envelope; a test adds
 * children, changes settings through set, which waits for deferred work, then calls render,
 * reading the left side from its result and the right side from the fixture's member. Children are
 * numbered from 1. getActiveVoices lists the group's own voices while getNumActiveVoices counts
 * the child voices under them, so one note with two unison copies and one child is one voice in
 * the first and two in the second.
 */
#include "core/processors/ProcessorHelpers.h"
#include "core/controller/KillStateHandler.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/SamplerModules.h"
#include "modules/synths/ModulatorSynthGroup.h"
#include "modules/synths/SynthFixture.h"
#include "modules/synths/WavetableSynth.h"
#include "support/MessageLoop.h"

#include <numbers>

namespace vexa::test
{
namespace
{
using Group = ModulatorSynthGroup;

struct SynthGroup : SynthFixture
{
    // The group member is initialised before this body runs, and the base constructor has
    // registered the module types before that. A test that sets the unison amount gets a new limit
    // in place of this one.
    SynthGroup() { group.setAttribute (ModulatorSynth::VoiceLimit, 64.0f, juce::dontSendNotification); }

    ModulatorSynth& addChild (const juce::Identifier& type, const juce::String& id, float gain = 1.0f)
    {
        // No envelope is added to the child, so its voices last exactly as long as the group's
        // voice that plays them.
        auto& child = addModule<ModulatorSynth> (group, type, id);
        child.setGain (gain);
        return child;
    }

    /** The FM settings are taken up while no audio runs, which may be on the loading thread once blocks are rendered. */
    void set (int index, float value)
    {
        group.setAttribute (index, value, juce::dontSendNotification);
        settle();
    }

    /** Renders until the work deferred to the loading thread is done and the audio runs again. */
    void settle()
    {
        // ASSERT_TRUE returns from the function it stands in, so this function has to return void,
        // and a timeout here does not end the calling test by itself.
        const auto& killState = controller.getKillStateHandler();
        ASSERT_TRUE (pumpUntil (
            [&]
            {
                controller.render (blockSize);
                return killState.getState() == MainController::KillStateHandler::State::Running && ! killState.hasPendingTickets();
            }));
    }

    // In cycles per sample, not radians: note 69 gives 440 / 44100, about 0.00998, so callers
    // multiply by 2 pi.
    static double phaseStep (int note) { return 440.0 * std::exp2 ((note - 69) / 12.0) / sampleRate; }

    // Without an envelope a note-off ends the voice within the block that brings it, which the
    // tests use to clear one note before the next.
    Group& group = addSynth<Group> ("SynthGroup", "Group", false);
};

TEST_F (SynthGroup, ASynthCreatedInTheGroupGetsNoDefaultEnvelope)
{
    // The same helper creates the same type in two parents, so the difference in the gain chain
    // can only come from the parent.
    auto* inGroup = dynamic_cast<ModulatorSynth*> (ProcessorHelpers::createProcessorInChain (&group, "SineSynth", -1));
    ASSERT_NE (inGroup, nullptr);
    EXPECT_EQ (inGroup->getChildProcessor (ModulatorSynth::GainModulation)->getNumChildProcessors(), 0);

    auto* inChain = dynamic_cast<ModulatorSynth*> (ProcessorHelpers::createProcessorInChain (controller.getMainSynthChain(), "SineSynth", -1));
    ASSERT_NE (inChain, nullptr);
    EXPECT_EQ (inChain->getChildProcessor (ModulatorSynth::GainModulation)->getNumChildProcessors(), 1);
}

TEST_F (SynthGroup, AChildPlaysThroughTheGroupAtItsPitchAndEndsWithItsNote)
{
    addChild ("SineSynth", "Sine");
    // 172 blocks of 256 samples are 44032 samples, just under a second, enough for a close reading
    // of the frequency.
    const auto samples = render (group, 172, { noteOn (69) });
    EXPECT_NEAR (measureFrequency (samples), 440.0, 1.5);
    EXPECT_NEAR (peak (samples), 1.0f, 1e-3f);
    EXPECT_EQ (group.getNumActiveVoices(), 1);

    render (group, 1, { noteOff (69) });
    EXPECT_EQ (group.getNumActiveVoices(), 0);
    // Compared with exact zero: no tail of the note may be left after the block with the note-off.
    EXPECT_EQ (peak (render (group, 2)), 0.0f);
}

TEST_F (SynthGroup, APitchFadeOnTheNoteReachesItsChildVoicesAndItsDetuneCountsOnce)
{
    addChild ("SineSynth", "Sine");
    auto note = noteOn (69);
    note.setCoarseDetune (12);
    // Twelve semitones above 440 Hz is 880 Hz. If the group and the child both applied the detune,
    // it would be 1760 Hz.
    EXPECT_NEAR (measureFrequency (render (group, 20, { note })), 880.0, 3.0);

    // Down two octaves, to a quarter of the note's pitch, over half a second: a third of the way in it has left its start.
    const auto fading = render (group, 30, { VexaEvent::makePitchFade (69, 500, -12, 0) });
    // The 30 blocks are 7680 samples or 174 ms, and only their last 2048 samples are measured,
    // since the start is still near 880 Hz.
    EXPECT_LT (measureFrequency ({ fading.end() - 2048, fading.end() }), 750.0);

    // With the 30 blocks before, 90 blocks or 522 ms have passed, so the 500 ms fade is over
    // before the pitch is measured. The fade's -12 replaces the note's +12, giving 220 Hz; added
    // to it, it would give 440 Hz.
    render (group, 60);
    EXPECT_NEAR (measureFrequency (render (group, 20)), 220.0, 1.5);
}

TEST_F (SynthGroup, AtItsVoiceLimitTheOldestGroupVoiceFadesOutWithItsChildVoices)
{
    addChild ("SineSynth", "Sine");
    set (ModulatorSynth::VoiceLimit, 3.0f);

    // One note a block gives the voices different ages, so that note 60 is clearly the oldest.
    for (const auto note : { 60, 62, 64 })
        render (group, 1, { noteOn (note) });

    // Six blocks, about 35 ms, let the voice that was pushed out finish its fade and leave the
    // active list.
    render (group, 6);

    std::vector<int> notes;

    for (auto* voice : group.getActiveVoices())
        notes.push_back (voice->getCurrentlyPlayingNote());

    // Sorted so that the test does not depend on the order in which the group keeps its active
    // voices.
    std::sort (notes.begin(), notes.end());
    EXPECT_EQ (notes, (std::vector<int> { 62, 64 }));
    EXPECT_EQ (group.getNumActiveVoices(), 2);
}

TEST_F (SynthGroup, ACopyForAChildWithNoFreeVoiceIsLeftOutAndTheOtherChildrenPlayEveryCopy)
{
    auto& many = addChild ("SineSynth", "Many");
    // addChild takes no voice amount, so this child is created through the registry with two
    // voices and handed to the group's handler directly.
    auto* few = dynamic_cast<ModulatorSynth*> (group.getHandler()->add (
        controller.getModuleRegistry().create ("SineSynth", { &controller, "Few", 2, ModulationMode::GainMode })));
    ASSERT_NE (few, nullptr);
    few->setGain (1.0f);
    set (Group::UnisonoVoiceAmount, 4.0f);

    // Four copies of the note, and a child of two voices: no other note holds one that could be freed.
    render (group, 1, { noteOn (69) });
    EXPECT_EQ (many.getNumActiveVoices(), 4);
    EXPECT_EQ (few->getNumActiveVoices(), 2);
    // All four copies belong to a single group voice; only the children spend a voice on each
    // copy.
    EXPECT_EQ (group.getActiveVoices().size(), 1);
    EXPECT_GT (peak (render (group, 1)), 0.0f);

    render (group, 1, { noteOff (69) });
    EXPECT_EQ (group.getNumActiveVoices(), 0);
}

TEST_F (SynthGroup, UnisonCopiesAreDetunedToTheEndsOfTheSpreadAndPannedThere)
{
    addChild ("SineSynth", "Sine");
    set (Group::UnisonoVoiceAmount, 2.0f);
    set (Group::UnisonoDetune, 12.0f);
    // The limit is divided among the copies: 256 / 2 = 128.
    EXPECT_EQ (group.getAttribute (ModulatorSynth::VoiceLimit), 128.0f);

    // Infinities, as a script may send, would make the copies' pitch and pan not a number: the last values stay.
    set (Group::UnisonoDetune, std::numeric_limits<float>::infinity());
    set (Group::UnisonoSpread, -std::numeric_limits<float>::infinity());

    // With the full spread the lower copy is all left and the upper all right, each at 1 / sqrt (2) times sqrt (2).
    const auto left = render (group, 172, { noteOn (69) });
    // The detune is the distance from the note to either end, not between the ends: 12 semitones
    // below 440 Hz is 220 Hz, 12 above is 880 Hz.
    EXPECT_NEAR (measureFrequency (left), 220.0, 1.0);
    EXPECT_NEAR (measureFrequency (right), 880.0, 3.0);
    EXPECT_NEAR (peak (left), 1.0f, 1e-3f);
    EXPECT_EQ (group.getNumActiveVoices(), 2);
}

TEST_F (SynthGroup, FourCopiesSitAtTheirPositionsWithHalfTheGainEach)
{
    addChild ("SineSynth", "Sine");
    set (Group::UnisonoVoiceAmount, 4.0f);
    EXPECT_EQ (group.getAttribute (ModulatorSynth::VoiceLimit), 64.0f);

    // Without detune the copies are in phase: each side is a sine times the sum of its pan gains, at 0.5 a copy.
    float leftGain = 0.0f, rightGain = 0.0f;

    for (const auto position : { -1.0f, -1.0f / 3.0f, 1.0f / 3.0f, 1.0f })
    {
        // The position from -1 to 1 becomes an angle from 0 to a quarter turn. The left gains are
        // 0.707, 0.612, 0.354 and 0, which add up to about 1.673, and the right side has the same
        // gains in reverse.
        leftGain += 0.5f * std::cos ((position + 1.0f) * std::numbers::pi_v<float> * 0.25f) * std::numbers::sqrt2_v<float>;
        rightGain += 0.5f * std::sin ((position + 1.0f) * std::numbers::pi_v<float> * 0.25f) * std::numbers::sqrt2_v<float>;
    }

    const auto left = render (group, 1, { noteOn (69) });
    // A voice starts at phase zero, so sample 20 is 20 steps on, 0.1995 of a cycle, where the sine
    // is about 0.95 and a wrong gain shows clearly.
    const auto sine = std::sin (2.0 * std::numbers::pi * phaseStep (69) * 20.0);
    EXPECT_NEAR (left[20], leftGain * sine, 1e-4);
    EXPECT_NEAR (right[20], rightGain * sine, 1e-4);

    // Without spread there is no pan law at all.
    set (Group::UnisonoSpread, 0.0f);
    // The old note has to end first, so that sample 20 of the next block is again 20 steps from
    // the start of a single voice.
    render (group, 1, { noteOff (69) });
    const auto centred = render (group, 1, { noteOn (69) });
    // Four copies at 0.5 add up to 2.0 on both sides, against 1.673 with the full spread.
    EXPECT_NEAR (centred[20], 2.0 * sine, 1e-4);
    EXPECT_NEAR (right[20], 2.0 * sine, 1e-4);

    set (Group::UnisonoVoiceAmount, 40.0f);
    EXPECT_EQ (group.getAttribute (Group::UnisonoVoiceAmount), 16.0f) << "no more copies than a voice has slots";
}

TEST_F (SynthGroup, ForceMonoSumsTheSidesOfEachChild)
{
    // A child whose right side is silent.
    auto& child = dynamic_cast<WavetableSynth&> (addChild ("WavetableSynth", "Wavetable"));
    juce::AudioSampleBuffer table (2, 512);
    table.clear();

    for (int i = 0; i < 512; ++i)
        table.setSample (0, i, std::sin (2.0f * std::numbers::pi_v<float> * (float) i / 512.0f));

    // The table holds one cycle of a sine on the left and zeros on the right.
    child.loadWavetable (table, 512);
    auto left = render (group, 1, { noteOn (69) });
    EXPECT_GT (std::abs (left[20]), 0.5f);
    EXPECT_EQ (right[20], 0.0f);

    set (Group::ForceMono, 1.0f);
    render (group, 1, { noteOff (69) });
    left = render (group, 1, { noteOn (69) });
    EXPECT_GT (std::abs (left[20]), 0.25f);
    // The right side of the table is silent, so equal sides mean that the left signal has reached
    // both.
    EXPECT_FLOAT_EQ (left[20], right[20]);
}

TEST_F (SynthGroup, TheModulatorBendsTheCarrierSampleBySampleAndIsNotHeard)
{
    addChild ("SineSynth", "Carrier");
    addChild ("SineSynth", "Modulator", 0.5f);
    set (Group::EnableFM, 1.0f);
    set (Group::CarrierIndex, 1.0f);
    set (Group::ModulatorIndex, 2.0f);
    ASSERT_TRUE (group.isFmCorrectlySetup());

    const auto samples = render (group, 16, { noteOn (69) });

    double carrier = 0.0, modulator = 0.0;
    // The reference starts both oscillators at phase zero, as a new note does, and is compared
    // from the first sample on.
    const auto step = phaseStep (69);

    for (size_t i = 0; i < samples.size(); ++i)
    {
        ASSERT_NEAR (samples[i], std::sin (2.0 * std::numbers::pi * carrier), 2e-4) << i;
        // With the modulator at gain 0.5 the factor runs from 0.5 to 1.5, so the carrier's step
        // swings between half and one and a half times its own and the clamp does not take effect
        // here.
        const auto multiplier = std::clamp (1.0 + 0.5 * std::sin (2.0 * std::numbers::pi * modulator), 1e-8, 1000.0);
        // The carrier is compared before it advances: the modulator's value at one sample sets the
        // carrier's step to the next.
        carrier += step * multiplier;
        modulator += step;
        carrier -= std::floor (carrier);
        modulator -= std::floor (modulator);
    }

    EXPECT_EQ (group.getNumActiveVoices(), 2) << "the carrier's voice and the modulator's";

    // Without its modulator the voice is silent, and plays on once the modulator is back; released, it ends.
    const auto bypassModulator = [&] (bool bypassed)
    {
        group.getChild (2)->setBypassed (bypassed);
        settle();
    };

    bypassModulator (true);
    EXPECT_EQ (peak (render (group, 2)), 0.0f);
    // The silent voice still counts for both children, which lets it resume without a new note.
    EXPECT_EQ (group.getNumActiveVoices(), 2);

    bypassModulator (false);
    EXPECT_GT (peak (render (group, 1)), 0.5f);

    // The note-off comes while the modulator is bypassed, since a silent voice must still notice
    // its release.
    bypassModulator (true);
    EXPECT_EQ (peak (render (group, 1, { noteOff (69) })), 0.0f);
    EXPECT_EQ (group.getNumActiveVoices(), 0);
}

TEST_F (SynthGroup, FmNeedsTwoDifferentChildrenAndTheCarrierAlonePlaysOtherwise)
{
    addChild ("SineSynth", "First");
    addChild ("SineSynth", "Second", 0.5f);

    EXPECT_NEAR (peak (render (group, 20, { noteOn (69) })), 1.5f, 1e-3f) << "both children, in phase";
    render (group, 1, { noteOff (69) });

    // With FM off, a carrier index other than zero plays that child alone.
    set (Group::CarrierIndex, 2.0f);
    EXPECT_NEAR (peak (render (group, 20, { noteOn (69) })), 0.5f, 1e-3f) << "only the second child";
    render (group, 1, { noteOff (69) });

    set (Group::EnableFM, 1.0f);
    // Carrier and modulator are now the same child, so FM is refused and the carrier is heard
    // unmodulated at its own gain of 0.5.
    set (Group::ModulatorIndex, 2.0f);
    EXPECT_FALSE (group.isFmCorrectlySetup());
    EXPECT_NEAR (peak (render (group, 20, { noteOn (69) })), 0.5f, 1e-3f);
    render (group, 1, { noteOff (69) });

    set (Group::ModulatorIndex, 3.0f);
    EXPECT_FALSE (group.isFmCorrectlySetup()) << "there is no third child";
}

TEST_F (SynthGroup, ALongBlockRendersWhole)
{
    constexpr int longBlock = 4096;
    addChild ("SineSynth", "Carrier");
    // A modulator at gain zero leaves the carrier's step unchanged, so the FM path must yield a
    // plain sine that can be computed directly.
    addChild ("SineSynth", "Modulator", 0.0f);
    set (Group::EnableFM, 1.0f);
    set (Group::CarrierIndex, 1.0f);
    set (Group::ModulatorIndex, 2.0f);

    // The fixture's render uses blocks of 256 samples, so the group is prepared again and rendered
    // by hand, with the buffer and the events made before the guard forbids allocation.
    group.prepareToPlay (sampleRate, longBlock);
    juce::AudioSampleBuffer block (2, longBlock);
    block.clear();
    const auto events = bufferOf ({ noteOn (69) });
    controller.render (longBlock);

    {
        const AllocationGuard guard;
        group.renderBlockWithModulators (block, events);
    }

    // Sample 4000 lies far beyond a usual block: 39.909 cycles have passed, and fmod keeps the
    // 0.909.
    EXPECT_NEAR (block.getSample (0, 4000), std::sin (2.0 * std::numbers::pi * std::fmod (phaseStep (69) * 4000.0, 1.0)), 1e-3);
}

TEST_F (SynthGroup, ANinthChildIsDeletedAndARemovedChildFallsSilentAtOnce)
{
    for (int i = 0; i < 8; ++i)
        addChild ("SineSynth", "Child" + juce::String (i));

    auto& factory = *group.getFactoryType();
    EXPECT_EQ (group.getHandler()->add (factory.createProcessor (factory.getProcessorTypeIndex ("SineSynth"), "Ninth")), nullptr);
    EXPECT_EQ (group.getNumChildren(), 8);
    // Six chains of the group's own come before the eight children, so the first child has
    // processor index 6 but child number 1.
    EXPECT_EQ (group.getNumChildProcessors(), 14);
    EXPECT_EQ (group.getChildProcessor (6)->getId(), "Child0");

    render (group, 1, { noteOn (60) });
    EXPECT_EQ (group.getNumActiveVoices(), 8);

    group.getHandler()->remove (group.getChild (3));
    // No block is rendered in between: the removal itself ends the child voices of the note,
    // including those of the children that stay.
    EXPECT_EQ (group.getNumActiveVoices(), 0);
    EXPECT_EQ (group.getNumChildren(), 7);
}

TEST_F (SynthGroup, ASamplerOfAnotherVoiceAmountIsGivenTheGroupsOrTakenOutAsTheUserAnswers)
{
    registerSamplerModules (controller);
    auto& prompts = controller.testPrompts;

    for (const auto resize : { true, false })
    {
        SCOPED_TRACE (resize ? "resized" : "taken out");
        prompts.titles.clear();
        prompts.agrees = resize;

        // Created with the group's voice amount and changed afterwards, so the mismatch exists
        // before the sampler is added.
        auto made = controller.getModuleRegistry().create (ModulatorSampler::typeId, { &controller, "Sampler", group.getVoiceAmount(), {} });
        made->setAttribute (ModulatorSampler::VoiceAmount, 4.0f, juce::dontSendNotification);
        auto* sampler = group.getHandler()->add (std::move (made), nullptr);
        ASSERT_NE (sampler, nullptr);
        ASSERT_NE (group.getNumVoices(), 4);

        ASSERT_TRUE (pumpUntil ([&] { return ! prompts.titles.isEmpty(); }));
        EXPECT_EQ (prompts.titles[0], "Different Voice Amount detected");

        if (resize)
        {
            EXPECT_TRUE (pumpUntil ([&] { return (int) sampler->getAttribute (ModulatorSampler::VoiceAmount) == group.getNumVoices(); }));
            EXPECT_EQ (group.getNumChildren(), 1);
            // Empties the group for the second pass, which waits for the number of children to
            // fall to zero.
            group.getHandler()->remove (sampler);
        }
        else
        {
            // The refusal takes the sampler out of the group, so its pointer is not used from here
            // on.
            EXPECT_TRUE (pumpUntil ([&] { return group.getNumChildren() == 0; }));
        }
    }

    // One with the group's voices is not asked about, by the time that a message posted after the add has come.
    prompts.titles.clear();
    auto made = controller.getModuleRegistry().create (ModulatorSampler::typeId, { &controller, "Sampler", group.getVoiceAmount(), {} });
    made->setAttribute (ModulatorSampler::VoiceAmount, (float) group.getNumVoices(), juce::dontSendNotification);
    group.getHandler()->add (std::move (made), nullptr);

    // The callback shares ownership of the flag, which stays valid even if the wait gives up
    // before the message arrives.
    auto posted = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([posted] { *posted = true; });
    ASSERT_TRUE (pumpUntil ([&] { return posted->load(); }));
    EXPECT_TRUE (prompts.titles.isEmpty());
}

TEST_F (SynthGroup, ItsUnisonChainsHaveColoursOfTheirOwn)
{
    EXPECT_EQ (group.getChildProcessor (Group::DetuneModulation)->getColour(), juce::Colour (0xff880022));
    EXPECT_EQ (group.getChildProcessor (Group::SpreadModulation)->getColour(), juce::Colour (0xff22aa88));
    EXPECT_EQ (group.getChildProcessor (Group::SpreadModulation)->getId(), "Spread Mod");
}

TEST_F (SynthGroup, ANewGroupHasItsUnisonChainsOnAndAVoiceLimitOfItsVoicesUntilTheUnisonIsSet)
{
    // A second group is needed because the fixture has already set the voice limit of its own.
    auto& fresh = addSynth<Group> ("SynthGroup", "Fresh", false);
    EXPECT_FALSE (fresh.getChildProcessor (Group::DetuneModulation)->isBypassed());
    EXPECT_FALSE (fresh.getChildProcessor (Group::SpreadModulation)->isBypassed());
    EXPECT_EQ (fresh.getAttribute (ModulatorSynth::VoiceLimit), (float) fresh.getNumVoices());
    EXPECT_EQ (fresh.getAttribute (Group::UnisonoVoiceAmount), 1.0f);

    // Setting the value it already has still takes effect: one copy needs no detune or spread, so
    // both chains are bypassed, and the limit becomes 256 / 1.
    fresh.setAttribute (Group::UnisonoVoiceAmount, 1.0f, juce::dontSendNotification);
    EXPECT_TRUE (fresh.getChildProcessor (Group::DetuneModulation)->isBypassed());
    EXPECT_EQ (fresh.getAttribute (ModulatorSynth::VoiceLimit), 256.0f);
}

TEST_F (SynthGroup, ContainersCannotBeChildren)
{
    const auto& factory = *group.getFactoryType();

    // The group's own type is among them, so groups cannot be nested.
    for (const auto* type : { "SynthChain", "GlobalModulatorContainer", "SynthGroup" })
        EXPECT_FALSE (factory.allowType (type)) << type;

    EXPECT_TRUE (factory.allowType ("WaveSynth"));
}

TEST_F (SynthGroup, ItsStateHoldsItsChildren)
{
    addChild ("SineSynth", "Sine", 0.5f);
    addChild ("WaveSynth", "Wave");
    set (Group::CarrierIndex, 2.0f);

    auto& copy = addSynth<Group> ("SynthGroup", "Copy", false);
    copy.restoreFromValueTree (group.exportAsValueTree());
    ASSERT_EQ (copy.getNumChildren(), 2);
    EXPECT_EQ (copy.getChild (1)->getType().toString(), "SineSynth");
    EXPECT_EQ (copy.getChild (1)->getGain(), 0.5f);
    EXPECT_EQ (copy.getChild (2)->getId(), "Wave");
    // The carrier has to be the copy's own second child, found by its index after the children are
    // restored.
    EXPECT_EQ (copy.getFmCarrier(), copy.getChild (2));
}

TEST_F (SynthGroup, MissingKeysRestoreAsZeroAndTheUnisonSetsTheVoiceLimit)
{
    set (Group::UnisonoVoiceAmount, 4.0f);
    set (Group::UnisonoDetune, 0.5f);
    set (Group::KillSecondVoices, 1.0f);

    auto& copy = addSynth<Group> ("SynthGroup", "Copy", false);
    copy.restoreFromValueTree (group.exportAsValueTree());
    EXPECT_EQ (copy.getAttribute (Group::UnisonoVoiceAmount), 4.0f);
    EXPECT_EQ (copy.getAttribute (Group::UnisonoDetune), 0.5f);
    EXPECT_EQ (copy.getAttribute (ModulatorSynth::VoiceLimit), 64.0f);

    // The copy now holds four unison copies, a detune of 0.5 and KillSecondVoices on, so zeros
    // after the second restore cannot be values left at zero from before.
    auto bare = group.exportAsValueTree();

    for (const auto* key : { "EnableFM", "CarrierIndex", "ModulatorIndex", "UnisonoVoiceAmount", "UnisonoDetune", "UnisonoSpread",
                             "KillSecondVoices" })
        bare.removeProperty (key, nullptr);

    copy.restoreFromValueTree (bare);
    EXPECT_EQ (copy.getAttribute (Group::UnisonoSpread), 0.0f);
    EXPECT_EQ (copy.getAttribute (Group::CarrierIndex), 0.0f);
    EXPECT_EQ (copy.getAttribute (Group::ModulatorIndex), 0.0f);
    EXPECT_EQ (copy.getAttribute (Group::KillSecondVoices), 0.0f);
    // A missing unison amount gives the same limit as a single copy.
    EXPECT_EQ (copy.getAttribute (ModulatorSynth::VoiceLimit), 256.0f);
    EXPECT_FALSE (copy.exportAsValueTree().hasProperty ("ForceMono"));
}
} // namespace
} // namespace vexa::test
