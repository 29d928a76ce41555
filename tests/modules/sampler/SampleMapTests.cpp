#include "modules/sampler/SamplerFixture.h"

namespace vexa::test
{
using SampleMapTest = SamplerFixture;

TEST_F (SampleMapTest, ATreeBecomesTheMapWithItsCrossfadeGammaAndMicPositions)
{
    auto map = mapOf ({ sample (writeFile ("a.wav")) });
    load (map);

    EXPECT_EQ ((double) sampler.getSampleMap().getValueTree()["CrossfadeGamma"], 1.0);
    EXPECT_EQ (sampler.getNumSamplerSounds(), 1);
    EXPECT_EQ (sampler.getNumMicPositions(), 1);

    auto named = mapOf ({ sample (writeFile ("b.wav")) });
    named.setProperty ("MicPositions", "Close;Room;", nullptr);
    load (named);
    EXPECT_EQ (sampler.getNumMicPositions(), 2);
    EXPECT_EQ (sampler.getChannelData (1).suffix, "Room");

    auto threeMics = mapOf ({ juce::ValueTree ("sample") });

    for (auto* name : { "x.wav", "y.wav", "z.wav" })
        threeMics.getChild (0).appendChild (juce::ValueTree ("file", { { "FileName", writeFile (name).getFullPathName() } }), nullptr);

    load (threeMics);
    EXPECT_EQ (sampler.getNumMicPositions(), 3);
    EXPECT_EQ (soundAt (0).getNumMics(), 3);
}

TEST_F (SampleMapTest, SoundsFollowTheChildrenOfTheTree)
{
    load (mapOf ({ sample (writeFile ("a.wav")), sample (writeFile ("b.wav")), sample (writeFile ("c.wav")) }));
    auto data = sampler.getSampleMap().getValueTree();
    const ModulatorSamplerSound::Ptr last = sampler.getSamplerSound (2);

    data.removeChild (1, nullptr);
    ASSERT_EQ (sampler.getNumSamplerSounds(), 2);
    EXPECT_EQ (sampler.getSamplerSound (1), last);

    data.getChild (0).appendChild (juce::ValueTree ("file"), nullptr);
    EXPECT_EQ (sampler.getNumSamplerSounds(), 2);

    data.appendChild (sample (writeFile ("d.wav")), nullptr);
    EXPECT_EQ (sampler.getNumSamplerSounds(), 3);

    data.getChild (2).setProperty (SampleIds::Volume, -6, nullptr);
    EXPECT_NEAR (soundAt (2).getGainFactor(), 0.501f, 0.001f);
}

TEST_F (SampleMapTest, SoundsOfTheSameFileShareOneStreamedSampleUnlessSharingIsOff)
{
    const auto file = writeFile ("a.wav");
    load (mapOf ({ sample (file), sample (file) }));

    EXPECT_EQ (soundAt (0).getSampleForMic (0), soundAt (1).getSampleForMic (0));
    EXPECT_FALSE ((bool) soundAt (0).getData()["Duplicate"]);
    EXPECT_TRUE ((bool) soundAt (1).getData()["Duplicate"]);

    auto& pool = sampler.getSampleMap().getSoundPool();
    pool.setAllowDuplicateSamples (false);
    load (mapOf ({ sample (file), sample (file) }));
    pool.setAllowDuplicateSamples (true);

    EXPECT_NE (soundAt (0).getSampleForMic (0), soundAt (1).getSampleForMic (0));
    EXPECT_FALSE ((bool) soundAt (1).getData()["Duplicate"]);

    sampler.clearSampleMap();
    pool.removeUnusedEntries();
    EXPECT_EQ (pool.getNumLoadedEntries(), 0);
}

TEST_F (SampleMapTest, AMissingFileMakesASoundThatDoesNotPlayAndIsReported)
{
    auto map = mapOf ({ sample (folder / "gone.wav") });
    load (map);

    ASSERT_EQ (sampler.getNumSamplerSounds(), 1);
    EXPECT_FALSE (soundAt (0).appliesToNote (60));
    EXPECT_EQ (soundAt (0).getPropertyText (SampleIds::SampleState), "Missing");

    EXPECT_EQ (SampleMap::findMissingSampleReference (controller, map, folder.get(), {}), (folder / "gone.wav").getFullPathName());
    EXPECT_EQ (SampleMap::findMissingSampleReference (controller, map, folder / "nowhere", {}), "Sample Root folder does not exist");
    EXPECT_EQ (SampleMap::findMissingSampleReference (controller, juce::ValueTree ("samplemap"), folder.get(), {}), "");
}
} // namespace vexa::test
