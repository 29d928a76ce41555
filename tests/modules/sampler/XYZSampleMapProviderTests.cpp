/*
 * Checks how sample maps, SFZ files and monoliths are turned into the key, velocity and group
 * ranges of a multichannel sampler buffer, along with the audio behind each range. Test audio is
 * either constant, a ramp or the fixture's known signal, so a single sample value reveals which
 * gain was applied or which source position was read. The providers take a reference string with a
 * type prefix, look up the map or file it names, and append items whose audio comes from the
 * shared pool or from a changed copy. Files, pools and expansions have to be in place before parse
 * is called, so each test builds them first.
 */
#include "core/controller/files/FrontendHandler.h"
#include "modules/sampler/SamplerFixture.h"
#include "pools/PoolFixtures.h"
#include "pools/expansions/ExpansionHandler.h"
#include "modules/sampler/XYZSampleMapProvider.h"
#include "modules/sampler/sfz/SfzImporter.h"

namespace vexa::test
{
struct XYZProviderTest : SamplerFixture
{
    using SampleReference = MultiChannelAudioBuffer::SampleReference;

    // Both channels hold 1.0 throughout, so any sample of a processed copy reads directly as the
    // gain that was applied to it.
    static SampleReference::Ptr ones (int length)
    {
        SampleReference::Ptr sample = new SampleReference (true, "x.wav");
        sample->buffer.setSize (2, length);

        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (sample->buffer.getWritePointer (channel), 1.0f, length);

        return sample;
    }

    // The result is null when the properties leave the audio as it is, which tells the caller to
    // keep using the source. Pitch is written to the item and not to the audio.
    static SampleReference::Ptr apply (const SampleReference& source, const juce::ValueTree& sample, MultiChannelAudioBuffer::XYZItem& item)
    {
        return XYZSampleMapProvider::applySampleProperties (source, sample, item, false);
    }

    // GoogleTest builds a new fixture for each test, so nothing pooled here carries over from one
    // test to the next.
    MultiChannelAudioBuffer::XYZPool::Ptr pool = new MultiChannelAudioBuffer::XYZPool();
};

TEST_F (XYZProviderTest, AnUnchangedSampleStaysPooledAndAChangedOneGetsACopy)
{
    const auto pooled = ones (1000);
    MultiChannelAudioBuffer::XYZItem item;

    EXPECT_EQ (apply (*pooled, juce::ValueTree ("sample"), item), nullptr);

    // -6 dB is a gain of 10^(-6/20) = 0.501. Full right pan silences the left channel and scales
    // the right by sqrt(2), giving about 0.709.
    const auto louder = apply (*pooled, juce::ValueTree ("sample", { { "Volume", -6 }, { "Pan", 100 }, { "Pitch", 50 } }), item);
    ASSERT_NE (louder, nullptr);
    EXPECT_NEAR (louder->buffer.getSample (0, 10), 0.0f, 1.0e-5f);
    EXPECT_NEAR (louder->buffer.getSample (1, 10), 0.501f * std::sqrt (2.0f), 1.0e-3f);
    // The pooled buffer may be shared by other items, so the gain must go into a copy and leave
    // the source at 1.0.
    EXPECT_EQ (pooled->buffer.getSample (0, 10), 1.0f);
    // Pitch is in cents and is subtracted from the root: without a Root property, 50 gives 0 - 50
    // / 100 = -0.5.
    EXPECT_DOUBLE_EQ (item.root, -0.5);

    // The volume has a decimal, and -100 dB or less is silence.
    for (const auto& [volume, gain] : { std::pair (-6.5, 0.473f), { 2.5, 1.334f }, { -100.0, 0.0f } })
    {
        const auto changed = apply (*pooled, juce::ValueTree ("sample", { { "Volume", volume } }), item);
        ASSERT_NE (changed, nullptr) << volume;
        EXPECT_NEAR (changed->buffer.getSample (0, 10), gain, 1.0e-3f) << volume;
    }
}

TEST_F (XYZProviderTest, RangesAndLoopsAreKeptInsideTheSample)
{
    const auto pooled = ones (1000);
    MultiChannelAudioBuffer::XYZItem item;

    // The end is clipped from 5000 to the 1000 samples that exist, so 1000 - 100 = 900 remain.
    const auto cut = apply (*pooled, juce::ValueTree ("sample", { { "SampleStart", 100 }, { "SampleEnd", 5000 } }), item);
    ASSERT_NE (cut, nullptr);
    EXPECT_EQ (cut->buffer.getNumSamples(), 900);

    // On the left channel each sample's value is its own index, so a value read back names the
    // position it came from.
    const auto counting = ones (1000);

    for (int i = 0; i < 1000; ++i)
        counting->buffer.setSample (0, i, (float) i);

    const auto looped = apply (*counting,
                               juce::ValueTree ("sample", { { "LoopEnabled", true }, { "LoopStart", 50 }, { "LoopEnd", 600 }, { "LoopXFade", 400 } }),
                               item);
    ASSERT_NE (looped, nullptr);
    // Shortening the cross-fade leaves the loop itself as requested.
    EXPECT_EQ (looped->loopRange, juce::Range<int> (50, 600));

    // The cross-fade is limited to the 50 samples before the loop start, so that it reads nothing before the sample.
    EXPECT_FLOAT_EQ (looped->buffer.getSample (0, 575), 575.0f * 0.5f + 25.0f * 0.5f);
    // The fade covers the last 50 samples of the loop, 550 to 599. At 575 it is halfway and mixes
    // in the sample one loop length of 550 earlier, number 25, so the result is 300. Sample 549
    // lies just before the fade and keeps its value.
    EXPECT_FLOAT_EQ (looped->buffer.getSample (0, 549), 549.0f);
    EXPECT_FLOAT_EQ (counting->buffer.getSample (0, 575), 575.0f);
}

TEST_F (XYZProviderTest, AnInstrumentFileBecomesItemsOverKeysVelocitiesAndGroups)
{
    writeFile ("low.wav", 500);
    writeFile ("high.wav", 500);
    const auto sfz = folder / "kit.sfz";
    // The first region changes nothing about its audio, while the second has a volume and a key
    // range whose end lies below its start.
    sfz.replaceWithText ("<group>\n<region> sample=low.wav lokey=60 hikey=60 pitch_keycenter=60\n"
                         "<group>\n<region> sample=high.wav lokey=70 hikey=65 lovel=10 hivel=20 volume=-6\n");

    XYZSFZProvider provider (&controller, pool);
    juce::Array<MultiChannelAudioBuffer::XYZItem> items;

    // An SFZ reference needs an absolute path; a relative one is refused with false and not with
    // an exception.
    EXPECT_FALSE (provider.parse ("{XYZ::SFZ}relative/kit.sfz", items));
    ASSERT_TRUE (provider.parse ("{XYZ::SFZ}" + sfz.getFullPathName(), items));
    ASSERT_EQ (items.size(), 2);

    // The upper bounds of an SFZ are inclusive but those of juce::Range are not, so key 60 alone
    // becomes 60 to 61 and velocity 20 ends at 21. Groups count from 1 in the order of their
    // headers.
    EXPECT_EQ (items[0].keyRange, juce::Range<int> (60, 61));
    EXPECT_EQ (items[0].rrGroup, 1);
    // juce::Range moves an end that lies below the start up to the start, so keys 70 to 65 become
    // an empty range at 70 and the region still yields an item.
    EXPECT_TRUE (items[1].keyRange.isEmpty());
    EXPECT_EQ (items[1].keyRange.getStart(), 70);
    EXPECT_EQ (items[1].veloRange, juce::Range<int> (10, 21));
    EXPECT_EQ (items[1].rrGroup, 2);
    EXPECT_NEAR (items[1].data->buffer.getSample (0, 100), 0.501f * signalAt (0, 100), 1.0e-3f);

    // Parsing twice with the same pool shows what is shared: the unchanged sample is the same
    // object both times, while the one with a volume gets a new copy at each parse.
    juce::Array<MultiChannelAudioBuffer::XYZItem> again;
    ASSERT_TRUE (provider.parse ("{XYZ::SFZ}" + sfz.getFullPathName(), again));
    EXPECT_EQ (again[0].data, items[0].data);
    EXPECT_NE (again[1].data, items[1].data);

    (folder / "broken.sfz").replaceWithText ("lokey 60\n");
    // Malformed text and a missing sample throw different types, SfzParsingError and juce::String,
    // so a caller has to handle both.
    EXPECT_THROW (provider.parse ("{XYZ::SFZ}" + (folder / "broken.sfz").getFullPathName(), items), SfzImporter::SfzParsingError);

    (folder / "lost.sfz").replaceWithText ("<region> sample=nothing.wav\n");
    EXPECT_THROW (provider.parse ("{XYZ::SFZ}" + (folder / "lost.sfz").getFullPathName(), items), juce::String);
}

TEST_F (XYZProviderTest, APooledMapBecomesItemsWhoseSamplesComeFromTheirReferences)
{
    // The sample location must be set before the Samples folder is asked for, because the map's
    // {PROJECT_FOLDER} reference is resolved against it.
    ASSERT_TRUE (controller.getFrontendHandler().setSampleLocation (folder / "Samples").wasOk());
    const auto samples = controller.getFrontendHandler().getSubDirectory (FileHandlerBase::Samples);
    ASSERT_TRUE (samples.createDirectory());
    writeSignalFile (samples.getChildFile ("inside.wav"), 400);
    const auto outside = writeFile ("outside.wav", 300);

    const auto file = folder / "Kit.xml";
    juce::ValueTree map ("samplemap", { { "ID", "Kit" }, { "SaveMode", 0 } });
    map.appendChild (juce::ValueTree ("sample", { { "FileName", "{PROJECT_FOLDER}inside.wav" }, { "LoKey", 36 }, { "HiKey", 40 }, { "Root", 38 } }),
                     nullptr);
    // An absolute path is accepted beside a project reference. The two files differ in length, 400
    // and 300 samples, so a mix-up would show.
    map.appendChild (juce::ValueTree ("sample", { { "FileName", outside.getFullPathName() }, { "LoKey", 60 }, { "HiKey", 60 }, { "RRGroup", 2 } }),
                     nullptr);
    ASSERT_TRUE (map.createXml()->writeTo (file));
    // The provider finds the map in the pool, so the XML has to be packed and restored into it
    // before parsing.
    ASSERT_TRUE (controller.getPools().getSampleMapPool().getDataProvider().restorePool (packPool (FileHandlerBase::SampleMaps, { file })));

    XYZSampleMapProvider provider (&controller, pool);
    juce::Array<MultiChannelAudioBuffer::XYZItem> items;
    ASSERT_TRUE (provider.parse ("{XYZ::SampleMap}{PROJECT_FOLDER}Kit.xml", items));
    ASSERT_EQ (items.size(), 2);

    EXPECT_EQ (items[0].keyRange, juce::Range<int> (36, 41));
    EXPECT_DOUBLE_EQ (items[0].root, 38.0);
    ASSERT_NE (items[0].data, nullptr);
    EXPECT_EQ (items[0].data->buffer.getNumSamples(), 400);
    EXPECT_FLOAT_EQ (items[0].data->buffer.getSample (1, 100), signalAt (1, 100));

    EXPECT_EQ (items[1].rrGroup, 2);
    ASSERT_NE (items[1].data, nullptr);
    EXPECT_EQ (items[1].data->buffer.getNumSamples(), 300);
}

// A monolith holds each sample of its map at the map's place; one it does not hold is not found.
TEST_F (XYZProviderTest, AMonolithGivesTheRangeOfEachSampleOfItsMap)
{
    ASSERT_TRUE (controller.getFrontendHandler().setSampleLocation (folder / "Samples").wasOk());
    const auto samples = controller.getFrontendHandler().getSubDirectory (FileHandlerBase::Samples);
    ASSERT_TRUE (samples.createDirectory());
    // The slash in the map's ID becomes an underscore in the name of the monolith file.
    writeMonolith (samples.getChildFile ("Kit_Drums.ch1"), 1000);

    juce::ValueTree map ("samplemap", { { "ID", "Kit/Drums" }, { "SaveMode", 2 } });
    map.appendChild (juce::ValueTree ("sample", { { "FileName", "kick.wav" }, { "MonolithOffset", 0 }, { "MonolithLength", 1000 },
                                                  { "SampleRate", 44100.0 }, { "SampleStart", 100 }, { "SampleEnd", 600 } }),
                     nullptr);

    XYZSampleMapProvider::MonolithDataProvider provider (&controller, map);
    const auto kick = provider.loadFile ("kick.wav");
    ASSERT_TRUE (kick->r.wasOk());
    // SampleStart and SampleEnd are applied on top of the monolith entry: 600 - 100 = 500 samples,
    // and the first one is sample 100 of the signal.
    ASSERT_EQ (kick->buffer.getNumSamples(), 500);
    EXPECT_NEAR (kick->buffer.getSample (0, 0), signalAt (0, 100), 1.0e-4f);

    // A name the map does not contain still gives an object to read the error from, not a null
    // pointer.
    const auto missing = provider.loadFile ("snare.wav");
    EXPECT_FALSE (missing->r.wasOk());
    EXPECT_EQ (missing->r.getErrorMessage(), "not found");
}

// A map that the reference places in no expansion comes from the pool of the expansion that is selected.
TEST (XYZSampleMapProvider, AMapOfNoNamedExpansionIsTakenFromTheCurrentOne)
{
    auto project = makeTestProject();
    // The controller is constructed from the project, so the expansion type has to be chosen
    // before that.
    project.expansionType = ProjectInfo::ExpansionType::FilesOnly;
    TestController controller (project);
    TemporaryFolder folder;

    auto& expansions = controller.getExpansionHandler();
    const auto root = expansions.getExpansionFolder().getChildFile ("Caves");
    ASSERT_TRUE (root.getChildFile ("SampleMaps").createDirectory());
    ASSERT_TRUE (root.getChildFile ("expansion_info.xml").replaceWithText ("<ExpansionInfo Name=\"Caves\"/>"));
    // The refresh picks up the folder and its info file, so both must be on disk by now, and the
    // expansion can be selected by name only afterwards.
    expansions.refreshExpansions();
    ASSERT_TRUE (expansions.setCurrentExpansionByName ("Caves"));

    const auto file = folder / "Kit.xml";
    juce::ValueTree map ("samplemap", { { "ID", "Kit" }, { "SaveMode", 0 } });
    map.appendChild (juce::ValueTree ("sample", { { "FileName", writeSignalFile (folder / "kick.wav", 300).getFullPathName() },
                                                  { "LoKey", 36 }, { "HiKey", 40 } }),
                     nullptr);
    ASSERT_TRUE (map.createXml()->writeTo (file));
    // Only the expansion's own pool receives the map, so a successful parse shows that the lookup
    // went there.
    auto& maps = expansions.getCurrentExpansion()->getPools().getSampleMapPool();
    ASSERT_TRUE (maps.getDataProvider().restorePool (packPool (FileHandlerBase::SampleMaps, { file })));

    MultiChannelAudioBuffer::XYZPool::Ptr pool = new MultiChannelAudioBuffer::XYZPool();
    XYZSampleMapProvider provider (&controller, pool);
    juce::Array<MultiChannelAudioBuffer::XYZItem> items;
    ASSERT_TRUE (provider.parse ("{XYZ::SampleMap}{PROJECT_FOLDER}Kit.xml", items));
    ASSERT_EQ (items.size(), 1);
    EXPECT_EQ (items[0].keyRange, juce::Range<int> (36, 41));
    ASSERT_NE (items[0].data, nullptr);
    EXPECT_EQ (items[0].data->buffer.getNumSamples(), 300);
}

TEST_F (XYZProviderTest, AMapThatNoPoolHoldsGivesNothing)
{
    XYZSampleMapProvider provider (&controller, pool);
    juce::Array<MultiChannelAudioBuffer::XYZItem> items;

    // A map that is not found is reported by false with no items added; nothing is thrown.
    EXPECT_FALSE (provider.parse ("{XYZ::SampleMap}{PROJECT_FOLDER}Nothing", items));
    EXPECT_TRUE (items.isEmpty());
    // Text without the prefix gives an empty string and not the text unchanged, so a reference of
    // another type cannot pass as a path.
    EXPECT_EQ (XYZSampleMapProvider::removePrefix ("no prefix", "{XYZ::SampleMap}"), "");
}
} // namespace vexa::test
