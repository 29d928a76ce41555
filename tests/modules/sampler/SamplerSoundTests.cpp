/*
 * Checks how a sampler sound turns edits into clamped properties, playback factors, streaming
 * positions and entries in the sampler's group table. The fixture loads a single sound before each
 * test body; tests that need other material build a map and load that instead. Edits enter through
 * setSampleProperty and are read back from getData(), which shows what was stored, or from
 * getters, which can fill in defaults. Changes to purge states are followed by rebuildSoundIndex
 * before the table is asked again.
 */
#include "core/controller/files/FrontendHandler.h"
#include "modules/sampler/SamplerFixture.h"

namespace vexa::test
{
using namespace SampleIds;

// The sample is 10000 samples long, the upper limit that the range tests count on. sound() looks
// up index 0 on each call, so after another load() it gives the first sound of the new map.
struct SamplerSoundTest : SamplerFixture
{
    SamplerSoundTest() { load (mapOf ({ sample (writeFile ("a.wav", 10000)) })); }

    ModulatorSamplerSound& sound() { return soundAt (0); }
};

TEST_F (SamplerSoundTest, MissingRangesReadTheirDefaultsAndLimitsFollowTheOtherEnd)
{
    // A juce::ValueTree is a handle to shared data, so edits to this copy reach the sound without
    // passing the clamping in setSampleProperty.
    auto tree = sound().getData();
    tree.removeProperty (HiKey, nullptr);
    tree.setProperty (LoKey, 60, nullptr);

    EXPECT_EQ ((int) sound().getSampleProperty (HiKey), 127);
    EXPECT_EQ ((int) sound().getSampleProperty (HiVel), 127);
    EXPECT_EQ (sound().getPropertyLimits (HiKey), juce::Range<int> (60, 127));
    EXPECT_EQ ((int) sound().getSampleProperty (SampleEnd), 10000);
    EXPECT_EQ (sound().getPropertyLimits (SampleEnd), juce::Range<int> (0, 10000));
}

TEST_F (SamplerSoundTest, EditsAreClampedIntoTheirLimits)
{
    // A value that is no number leaves the one before it.
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // The rows run in order on one sound: Root 200 is stored as 127, and the nan after it must
    // find and leave that 127. Keep each nan row behind its partner.
    const std::tuple<juce::Identifier, juce::var, int> cases[] = {
        { Volume, 30, 18 },        { Volume, -200, -100 }, { Pan, 150, 100 },          { Pitch, -300, -100 }, { RRGroup, 0, 1 },
        { Root, 200, 127 },        { Root, nan, 127 },     { NumQuarters, 500, 128 }, { NumQuarters, nan, 128 },
        { SampleEnd, 50000, 10000 }, { SampleEnd, nan, 10000 },
    };

    for (const auto& [id, requested, stored] : cases)
    {
        sound().setSampleProperty (id, requested);
        EXPECT_EQ ((int) sound().getData()[id], stored) << id.toString();
    }

    // The upper limit of RRGroup is the sampler's group amount, so 9 is stored as 4.
    sampler.setRRGroupAmount (4);
    sound().setSampleProperty (RRGroup, 9);
    EXPECT_EQ ((int) sound().getData()[RRGroup], 4);
    EXPECT_EQ (sound().getRRGroup(), 4);
}

TEST_F (SamplerSoundTest, ANewSampleStartMovesTheLoopOutOfItsWayFirst)
{
    sound().setSampleProperty (LoopEnd, 9000);
    sound().setSampleProperty (LoopStart, 4000);
    sound().setSampleProperty (LoopXFade, 1500);
    ASSERT_EQ ((int) sound().getData()[LoopXFade], 1500);

    // The loop start of 4000 has to move up to 5000. That leaves 5000 - 5000 = 0 samples between
    // sample start and loop start, so the crossfade of 1500 has to go as well.
    sound().setSampleProperty (SampleStart, 5000);

    EXPECT_EQ ((int) sound().getData()[LoopXFade], 0);
    EXPECT_EQ ((int) sound().getData()[LoopStart], 5000);
    EXPECT_EQ ((int) sound().getData()[SampleStart], 5000);
    // The streaming sound may receive the positions later than the tree, hence the wait. Once the
    // start has arrived, the loop start must be there too.
    ASSERT_TRUE (pumpUntil ([this] { return sound().getSampleForMic (0)->getSampleStart() == 5000; }));
    EXPECT_EQ (sound().getSampleForMic (0)->getLoopStart(), 5000);
}

TEST_F (SamplerSoundTest, VolumePanAndPitchBecomeTheFactorsThatVoicesRead)
{
    // -100 counts as silence, so the factor is exactly 0 and not the 0.00001 that 10^(-100/20)
    // would give. From -99 on the decibel formula applies.
    sound().setSampleProperty (Volume, -100);
    EXPECT_EQ (sound().getGainFactor(), 0.0f);

    sound().setSampleProperty (Volume, -99);
    EXPECT_FLOAT_EQ (sound().getGainFactor(), std::pow (10.0f, -99.0f / 20.0f));
    EXPECT_EQ (sound().getPropertyText (Volume), "-99.0 dB");

    sound().setSampleProperty (Pan, -100);
    EXPECT_NEAR (sound().getBalanceGain (false), std::sqrt (2.0f), 1.0e-5f);
    EXPECT_NEAR (sound().getBalanceGain (true), 0.0f, 1.0e-5f);
    EXPECT_EQ (sound().getPropertyText (Pan), "100 L");

    // Pitch is in cents: 100 make one semitone, a factor of about 1.0595.
    sound().setSampleProperty (Pitch, 100);
    EXPECT_NEAR (sound().getPitchFactor(), std::pow (2.0, 1.0 / 12.0), 1.0e-9);

    EXPECT_EQ (sound().getPropertyText (Root), "C3");
}

TEST_F (SamplerSoundTest, VelocityCrossfadesFadeAtTheUpperEdge)
{
    sound().setSampleProperty (HiVel, 100);
    sound().setSampleProperty (UpperVelocityXFade, 10);

    // The fade starts 10 below HiVel, at 90, so 89 has full gain. At 91 it is (100 - 91) / 10 =
    // 0.9.
    EXPECT_FLOAT_EQ (sound().getVelocityCrossfadeGain (89), 1.0f);
    EXPECT_FLOAT_EQ (sound().getVelocityCrossfadeGain (91), 0.9f);
    EXPECT_FLOAT_EQ (sound().getVelocityCrossfadeGain (100), 1.0f);
}

TEST_F (SamplerSoundTest, NormalisingSilenceGivesZeroAndStoresThePeak)
{
    juce::AudioBuffer<float> silence (2, 1000);
    silence.clear();
    juce::WavAudioFormat format;
    const auto file = folder / "silent.wav";
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (file.createOutputStream().release(), 44100.0, 2, 32, {}, 0));
    writer->writeFromAudioSampleBuffer (silence, 0, 1000);
    // Destroying the writer completes the WAV header and closes the file, which must happen before
    // load() reads it.
    writer = nullptr;

    load (mapOf ({ sample (file) }));
    sound().setSampleProperty (Normalized, true);

    // A gain of 1 / peak has no finite value for a peak of 0.
    EXPECT_EQ (sound().getNormalizationGain(), 0.0f);
    EXPECT_EQ ((double) sound().getData()[NormalizedPeak], 0.0);
}

TEST_F (SamplerSoundTest, TheGroupTableHoldsTheHighestGroupAndRefusesIndexesOutside)
{
    // Both sounds cover key 61, where the higher group, 3, wins. Key 300 and velocity 500 lie
    // beyond 127 and are cut to the table, so key 127 still reports group 3.
    auto map = mapOf ({ sample (writeFile ("b.wav"), 60, 61, 60, 2), sample (writeFile ("c.wav"), 61, 300, 60, 3) });
    map.getChild (1).setProperty (HiVel, 500, nullptr);
    map.setProperty ("RRGroupAmount", 3, nullptr);
    load (map);

    EXPECT_EQ (sampler.getRRGroupsForKey (60, 0), 2);
    EXPECT_EQ (sampler.getRRGroupsForKey (61, 127), 3);
    EXPECT_EQ (sampler.getRRGroupsForKey (127, 127), 3);
    EXPECT_EQ (sampler.getRRGroupsForKey (10, 10), 0);
    // -1 marks a key or velocity outside 0 to 127, while 0 means that no sound covers a valid
    // pair.
    EXPECT_EQ (sampler.getRRGroupsForKey (128, 0), -1);
    EXPECT_EQ (sampler.getRRGroupsForKey (0, -1), -1);
}

TEST_F (SamplerSoundTest, TheGroupTableKeepsASoundWithAPurgedMicPositionAndLeavesOutAPurgedSound)
{
    auto twoMics = sample (writeFile ("b.wav"), 60, 61, 60, 2);
    twoMics.removeProperty ("FileName", nullptr);

    for (auto* name : { "close.wav", "room.wav" })
        twoMics.appendChild (juce::ValueTree ("file", { { "FileName", writeFile (name).getFullPathName() } }), nullptr);

    auto map = mapOf ({ twoMics });
    map.setProperty ("RRGroupAmount", 2, nullptr).setProperty ("MicPositions", "Close;Room;", nullptr);
    load (map);
    ASSERT_EQ (sampler.getRRGroupsForKey (60, 64), 2);

    // The sound plays its other position meanwhile, and its group with it.
    sound().setMicPurged (0, true);
    sampler.rebuildSoundIndex();
    EXPECT_EQ (sampler.getRRGroupsForKey (60, 64), 2);

    sound().setSoundPurged (true);
    sampler.rebuildSoundIndex();
    EXPECT_EQ (sampler.getRRGroupsForKey (60, 64), 0);

    sound().setSoundPurged (false);
    sampler.rebuildSoundIndex();
    EXPECT_EQ (sampler.getRRGroupsForKey (60, 64), 2);
}

TEST_F (SamplerSoundTest, PatternsSelectByFileNameAndAllPartsOfAJoinMustMatch)
{
    load (mapOf ({ sample (writeFile ("kick_soft.wav")), sample (writeFile ("kick_hard.wav")), sample (writeFile ("snare_hard.wav")) }));

    juce::Array<ModulatorSamplerSound::Ptr> selection;
    // Each call works on the selection left by the one before: snare_hard is selected, kick_hard
    // is added and taken out again, then snare_hard goes.
    ModulatorSamplerSound::selectSoundsByPattern ("snare", sampler, selection);
    ASSERT_EQ (selection.size(), 1);

    ModulatorSamplerSound::selectSoundsByPattern ("add:kick&hard", sampler, selection);
    EXPECT_EQ (selection.size(), 2);
    EXPECT_TRUE (selection.contains (sampler.getSoundAt (1)));

    // A join after "sub:" takes out what every part matches.
    ModulatorSamplerSound::selectSoundsByPattern ("sub:kick&hard", sampler, selection);
    ASSERT_EQ (selection.size(), 1);
    EXPECT_TRUE (selection.contains (sampler.getSoundAt (2)));

    ModulatorSamplerSound::selectSoundsByPattern ("sub:hard", sampler, selection);
    EXPECT_TRUE (selection.isEmpty());

    ModulatorSamplerSound::selectSoundsByPattern ("add:([", sampler, selection);
    EXPECT_TRUE (selection.isEmpty());
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (SamplerSoundTest, TheFileNameTextIsTheFullNameOfTheFileThatPlaysAndPatternsMatchIt)
{
    const auto samples = folder / "Samples";
    samples.createDirectory();
    // The location must be set before load(), because the {PROJECT_FOLDER} reference is resolved
    // against it.
    ASSERT_TRUE (controller.getFrontendHandler().setSampleLocation (samples).wasOk());
    const auto kick = writeSignalFile (samples.getChildFile ("kick.wav"), 1000);

    auto referenced = sample (kick);
    referenced.setProperty (FileName, "{PROJECT_FOLDER}kick.wav", nullptr);
    load (mapOf ({ referenced, sample (writeFile ("snare.wav")) }));

    EXPECT_EQ (sound().getPropertyText (FileName), kick.getFullPathName());

    juce::Array<ModulatorSamplerSound::Ptr> selection;
    // The folder's name is part of the full path but not of the stored reference, so a match
    // proves that patterns see the resolved name.
    ModulatorSamplerSound::selectSoundsByPattern (samples.getFileName() + "/kick", sampler, selection);
    ASSERT_EQ (selection.size(), 1);
    EXPECT_EQ (selection[0].get(), &sound());
}

TEST_F (SamplerSoundTest, ANewFileNameIsKeptAsTextAndTheIndexIsNeverStored)
{
    sound().setSampleProperty (FileName, "other.wav");
    // The index follows from the sound's place in the map, 0 here, so writing 7 must leave no
    // trace.
    sound().setSampleProperty (ID, 7);

    EXPECT_EQ (sound().getData()[FileName], juce::var ("other.wav"));
    EXPECT_FALSE (sound().getData().hasProperty (ID));
    EXPECT_EQ ((int) sound().getSampleProperty (ID), 0);

    auto tree = sound().getData();
    tree.removeProperty (FileName, nullptr);
    EXPECT_TRUE (sound().getSampleProperty (FileName).isString());
}
} // namespace vexa::test
