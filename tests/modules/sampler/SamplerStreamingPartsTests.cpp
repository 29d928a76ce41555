/*
 * Checks the parts beneath sampler playback: stretch options, the search for monolith files, their
 * metadata and readers, and the voices, loaders and sounds that stream from them. The monolith
 * tests share monolithMap, whose ID of Drums_Kit has to match the names of the files they write.
 * Metadata from that map goes into a WavocMonolithInfo through fillMetadataInfo, and readers or a
 * streaming sound are then made from the info. Tests on StreamingFixture use its pools and folder
 * and compare what comes out with signalAt, the signal expected at a given channel and position.
 */
#include "compression/wavoc/VexaLosslessAudioFormat.h"
#include "compression/wavoc/WavocReaders.h"
#include "modules/sampler/TimestretchOptions.h"
#include "modules/sampler/StreamingFixture.h"

namespace vexa::test
{
TEST (TimestretchOptions, ReadsTheScriptFormWithDefaultsAndClampsTheTonality)
{
    TimestretchOptions options;
    options.fromJSON (juce::JSON::parse (R"({"Mode": "TempoSynced", "Tonality": 1.7})"));
    EXPECT_EQ (options.mode, TimestretchOptions::Mode::TempoSynced);
    EXPECT_EQ (options.tonality, 1.0);
    EXPECT_FALSE (options.skipLatency);
    EXPECT_FALSE (options.preferredEngine.isValid());

    // Mode names match by exact case, so "temposynced" becomes Unknown, which is written back as
    // an empty name.
    options.fromJSON (juce::JSON::parse (R"({"Mode": "temposynced", "Tonality": -0.2})"));
    EXPECT_EQ (options.mode, TimestretchOptions::Mode::Unknown);
    EXPECT_EQ (options.tonality, 0.0);
    EXPECT_EQ (options.toJSON()["Mode"].toString(), "");
    EXPECT_EQ (juce::JSON::toString (options.toJSON(), true),
               R"({"Tonality": 0.0, "SkipLatency": false, "Mode": "", "NumQuarters": 0.0, "PreferredEngine": ""})");

    // Both fields start away from 0, so a nan that merely left them alone would show. The object
    // is built by hand because JSON text has no form for nan; the juce::var takes over its
    // ownership.
    options.tonality = 0.5;
    options.numQuarters = 4.0;
    auto* notANumber = new juce::DynamicObject();
    notANumber->setProperty ("Tonality", std::numeric_limits<double>::quiet_NaN());
    notANumber->setProperty ("NumQuarters", std::numeric_limits<double>::quiet_NaN());
    options.fromJSON (juce::var (notANumber));
    EXPECT_EQ (options.tonality, 0.0);
    EXPECT_EQ (options.numQuarters, 0.0) << "counted from the sample, as when none is given";
}

TEST (TimestretchOptions, SurvivesItsTreeAndResetsFromAnyOther)
{
    TimestretchOptions options;
    options.mode = TimestretchOptions::Mode::TimeVariant;
    options.tonality = 0.5;
    options.skipLatency = true;
    options.numQuarters = 4.0;
    options.preferredEngine = "signalsmith";

    TimestretchOptions restored;
    restored.restoreFromValueTree (options.exportAsValueTree());
    EXPECT_EQ (restored, options);

    // restored still holds the values of the first restore, so this shows that a tree of another
    // type clears them and does not just get ignored.
    restored.restoreFromValueTree (juce::ValueTree ("Other"));
    EXPECT_EQ (restored, TimestretchOptions());
}

//==============================================================================
namespace
{
// Describes one sample of 20000 samples at offset 0. Each call builds a new tree, so a test can
// change its map without touching another's. Passing 0 for numSplitParts leaves the split property
// out altogether.
juce::ValueTree monolithMap (int numMics, int numSplitParts)
{
    juce::ValueTree map ("samplemap");
    map.setProperty ("ID", "Drums_Kit", nullptr);
    map.setProperty ("SaveMode", 2, nullptr);

    if (numSplitParts > 0)
        map.setProperty ("MonolithSplitAmount", numSplitParts, nullptr);

    juce::ValueTree sample ("sample");
    sample.setProperty ("FileName", "kick.wav", nullptr);
    sample.setProperty ("MonolithOffset", 0, nullptr);
    sample.setProperty ("MonolithLength", 20000, nullptr);
    sample.setProperty ("SampleRate", 44100.0, nullptr);

    // A single microphone is named by the sample's own FileName; file nodes are added from two
    // microphones up.
    for (int mic = 0; mic < numMics && numMics > 1; ++mic)
        sample.appendChild (juce::ValueTree ("file", { { "FileName", "kick_" + juce::String (mic) + ".wav" } }), nullptr);

    map.appendChild (sample, nullptr);
    return map;
}

std::vector<juce::String> namesOf (const juce::Array<juce::File>& files)
{
    std::vector<juce::String> names;

    for (const auto& file : files)
        names.push_back (file.getFileName());

    return names;
}
} // namespace

TEST (MonolithFileLocator, FindsEveryPartOfEveryMicrophone)
{
    TemporaryFolder folder;

    // The locator finds these files by name, so one letter of text is enough content.
    for (const auto* name : { "Drums_Kit.ch1a", "Drums_Kit.ch1b", "Drums_Kit.ch1c", "Drums_Kit.ch2a", "Drums_Kit.ch2b", "Drums_Kit.ch2c",
                              "Drums_Kit.ch1", "Drums_Kit.ch2", "Drums_Kit.ch3" })
        (folder / name).replaceWithText ("x");

    struct Case
    {
        int mics, parts;
        std::vector<juce::String> names;
    };

    // The number in ch1 to ch3 counts parts when one microphone is split, and microphones when
    // three are unsplit. With several of both, the number is the microphone and a letter is the
    // part. The order is compared too: the parts of one microphone come before those of the next.
    for (const auto& [mics, parts, names] :
         { Case { 2, 3, { "Drums_Kit.ch1a", "Drums_Kit.ch1b", "Drums_Kit.ch1c", "Drums_Kit.ch2a", "Drums_Kit.ch2b", "Drums_Kit.ch2c" } },
           Case { 1, 3, { "Drums_Kit.ch1", "Drums_Kit.ch2", "Drums_Kit.ch3" } }, Case { 3, 0, { "Drums_Kit.ch1", "Drums_Kit.ch2", "Drums_Kit.ch3" } } })
    {
        MonolithFileLocator locator (monolithMap (mics, parts));
        locator.addSampleRoot (folder.get());
        juce::Array<juce::File> files;
        locator.getAllFiles (files);
        EXPECT_EQ (namesOf (files), names) << mics << " microphones in " << parts << " parts";
        EXPECT_TRUE (locator.isMonolith());
    }

    // A fourth microphone needs a ch4 file, which the folder lacks, and the second locator has no
    // root to search. Both failures arrive as a thrown juce::Result.
    MonolithFileLocator lost (monolithMap (4, 0));
    lost.addSampleRoot (folder.get());
    juce::Array<juce::File> files;
    EXPECT_THROW (lost.getAllFiles (files), juce::Result);

    MonolithFileLocator nowhere (monolithMap (1, 0));
    EXPECT_THROW (nowhere.getFile(), juce::Result);
}

TEST (WavocMonolithInfo, RefusesMissingMetadataAndEmptyFiles)
{
    TemporaryFolder folder;
    const auto empty = folder / "Drums_Kit.ch1";
    empty.create();

    WavocMonolithInfo info (juce::Array<juce::File> { empty });
    // The id is the file name without its extension and with the underscore turned into a slash.
    // matchesId also accepts the underscore form.
    EXPECT_EQ (info.getId(), juce::Identifier ("Drums/Kit"));
    EXPECT_TRUE (info.matchesId ("Drums_Kit"));

    auto map = monolithMap (1, 0);
    // The file is empty as well, so this first error shows that missing metadata is reported ahead
    // of an unreadable file.
    map.getChild (0).removeProperty ("MonolithOffset", nullptr);

    try
    {
        info.fillMetadataInfo (map);
        FAIL() << "no error";
    }
    catch (const StreamingSamplerSound::LoadingError& error)
    {
        EXPECT_EQ (error.fileName, "kick.wav");
        EXPECT_TRUE (error.errorDescription.contains ("no monolith metadata"));
    }

    try
    {
        info.fillMetadataInfo (monolithMap (1, 0));
        FAIL() << "no error";
    }
    catch (const StreamingSamplerSound::LoadingError& error)
    {
        EXPECT_EQ (error.errorDescription, "File is corrupt");
    }
}

TEST_F (StreamingFixture, AMonolithSamplePlaysItsSixteenBitDataAtItsTrueLevel)
{
    constexpr int length = 20000;
    WavocMonolithInfo::Ptr info = new WavocMonolithInfo (juce::Array<juce::File> { writeMonolith (folder / "Drums_Kit.ch1", length) });
    info->fillMetadataInfo (monolithMap (1, 0));

    StreamingSamplerSound::Ptr sound = new StreamingSamplerSound (info, 0, 0, &soundPool);
    sound->applyPreloadSize (2048, true);
    EXPECT_EQ (sound->getStatusName(), "Normal");
    EXPECT_FALSE (sound->getPreloadBuffer().isFloatingPoint());
    EXPECT_EQ (sound->getSampleLength(), length);
    EXPECT_EQ (sound->getFileName(), "kick.wav");

    juce::AudioBuffer<float> replacement (2, 100);
    replacement.clear();
    const auto before = (folder / "Drums_Kit.ch1").getSize();
    EXPECT_FALSE (sound->replaceFileWith (replacement)) << "a monolith's file holds every sample of the map";
    EXPECT_EQ ((folder / "Drums_Kit.ch1").getSize(), before);

    StreamingSamplerVoice voice (&threadPool);
    // The loader and the voice buffer are switched to 16 bit to match the sound, whose preload
    // buffer holds no floats.
    voice.getLoader().setBufferFormat (false);
    wavoc::MixedSampleBuffer voiceBuffer (false, 2, 0);
    StreamingSamplerVoice::ensureCapacity (voiceBuffer, 1024, 8.0);
    voice.setWorkBuffers (&voiceBuffer, nullptr);

    // Asking for twice the length lets the voice run past the end of the sample.
    const auto played = play (voice, *sound, 60, 60, 2 * length);
    ASSERT_GE ((int) played[0].size(), length - 1);

    // The tolerance of 1/16384 is two steps of 16 bit data. It leaves room for rounding, while a
    // wrong scale would fail.
    for (int i = 0; i < length - 1; ++i)
        ASSERT_NEAR (played[1][(size_t) i], signalAt (1, i), 1.0 / 16384.0) << "at " << i;
}

TEST_F (StreamingFixture, AStandaloneMonolithReaderStartsAtTheOffsetAndEndsWhereTheFileEnds)
{
    const auto file = writeMonolith (folder / "Drums_Kit.ch1", 20000);
    // The coded file may hold more than the 20000 samples written, so the limits below use the
    // length read back from it.
    const auto fileLength = wavoc::VexaLosslessAudioFormatReader (file.createInputStream().release()).lengthInSamples;
    ASSERT_GE (fileLength, 20000);

    WavocMonolithInfo info (juce::Array<juce::File> { file });
    auto map = monolithMap (1, 0);
    map.getChild (0).setProperty ("MonolithOffset", 5000, nullptr);

    // 10000 fits behind the offset of 5000, but 30000 is cut to fileLength - 5000, which is 15000
    // or more. The second pass fills the same info again, so the new length has to replace the old
    // one.
    for (const juce::int64 storedLength : { 10000, 30000 })
    {
        map.getChild (0).setProperty ("MonolithLength", storedLength, nullptr);
        info.fillMetadataInfo (map);
        const auto reader = info.createStandaloneReader (0, 0);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, std::min (storedLength, fileLength - 5000)) << "stored length " << storedLength;
        EXPECT_TRUE (reader->usesFloatingPointData);

        std::vector<float> samples (2);
        float* channels[] = { samples.data(), nullptr };
        // Position 9998 lies at 5000 + 9998 = 14998 in the file. With a stored length of 10000
        // these are the last two samples of the section.
        reader->read (channels, 1, 9998, 2);
        EXPECT_NEAR (samples[0], signalAt (0, 14998), 1.0 / 16384.0);
        EXPECT_NEAR (samples[1], signalAt (0, 14999), 1.0 / 16384.0);
    }

    // Playback's reader covers the stored section as it stands.
    const auto section = info.createSectionReader (0, 0);
    ASSERT_NE (section, nullptr);
    EXPECT_EQ (section->getStartSample(), 5000);
    // The info still holds the length of 30000 from the last pass of the loop.
    EXPECT_EQ (section->lengthInSamples, std::min<juce::int64> (30000, fileLength - 5000));
    // The map has one sample and one microphone, so an index of 1 is out of range in either place.
    // The answer is null or an empty juce::File, not an exception.
    EXPECT_EQ (info.createSectionReader (0, 1), nullptr);
    EXPECT_EQ (info.createSectionReader (1, 0), nullptr);

    EXPECT_EQ (info.getMonolithFile (0, 0), file);
    EXPECT_EQ (info.getMonolithFile (1, 0), juce::File());
    EXPECT_EQ (info.getMonolithFile (0, 1), juce::File());
    EXPECT_EQ (info.createStandaloneReader (0, 1), nullptr);
}

TEST_F (StreamingFixture, WhileStretchingABlockConsumesTheRatioOfItsLength)
{
    auto sound = makeSound (100000, 4096);
    StreamingSamplerVoice voice (&threadPool);
    voice.getTimeStretcher().setEnabled (true);
    voice.setStretchRatio (2.0);
    voice.prepare (44100.0, 512);
    voice.setPitchFactor (60, 60, sound.get(), 1.0);
    voice.startNote (60, 1.0f, sound.get(), 8192);
    // Waiting for the background refill keeps the result from depending on thread timing.
    waitForRefill (voice);

    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    voice.renderNextBlock (block, 0, 512);
    // 512 samples of output at a ratio of 2.0 use up 512 * 2 = 1024 samples of the sound.
    EXPECT_EQ (voice.getVoicePosition(), 1024.0);
    voice.resetVoice();
}
TEST_F (StreamingFixture, LoaderBuffersGrowButNeverShrink)
{
    SampleLoader loader (&threadPool);
    EXPECT_EQ (loader.getBufferSize(), 4096);

    // A request below the present size changes nothing. The minimum set next is a floor, and it
    // makes the buffers grow at once.
    loader.setBufferSize (2048);
    EXPECT_EQ (loader.getBufferSize(), 4096);

    loader.setMinimumBufferSize (8 * 1024);
    EXPECT_EQ (loader.getBufferSize(), 8192);
    EXPECT_EQ (loader.getMemoryFootprint(), 8192u * 4u);

    // A change of format makes new buffers of the size asked for now, not of the length the old ones had grown to.
    loader.setMinimumBufferSize (0);
    loader.setBufferSize (4096);
    EXPECT_EQ (loader.getBufferSize(), 8192);
    // This gives 4096 only because the floor was cleared before; a minimum of 8192 would still
    // apply to new buffers.
    loader.setBufferFormat (false);
    EXPECT_EQ (loader.getBufferSize(), 4096);

    loader.setBufferSize (6000);
    loader.setBufferFormat (true);
    EXPECT_EQ (loader.getBufferSize(), 6000);
    // Setting the format that is already in use keeps the size, and 6000 shows that sizes are not
    // rounded to a power of two.
    loader.setBufferFormat (true);
    EXPECT_EQ (loader.getBufferSize(), 6000);
}

TEST_F (StreamingFixture, ThePeakAndAReversedReadCoverThePlayedRange)
{
    auto sound = makeSound (10000, 4096);
    // The played range runs from 1000 up to, but not including, 8000. Its peak is therefore at
    // sample 1000, 0.5 - 1000 / 30011 or about 0.4667, where the whole file would give 0.5.
    sound->setSampleStart (1000);
    sound->setSampleEnd (8000);

    // The signal is furthest from 0 at the start of the file, which is not played.
    EXPECT_NEAR (sound->computePeak(), 0.5f - 1000.0f / 30011.0f, 1.0e-6f);

    // Reversed, position 0 is the last played sample, 7999, and not the file's last, 9999.
    // Position 2 is then 7997.
    sound->setReversed (true);
    wavoc::MixedSampleBuffer buffer (true, 2, 3);
    sound->getFileAccess().read (buffer, 0, 3, 0, true);
    EXPECT_EQ (buffer.getFloats (0)[0], signalAt (0, 7999));
    EXPECT_EQ (buffer.getFloats (0)[2], signalAt (0, 7997));

    // The five numbers all differ, so two fields read the wrong way round would show.
    const SampleMappingRange range (juce::ValueTree ("sample", { { "LoKey", 36 }, { "HiKey", 48 }, { "LoVel", 1 }, { "HiVel", 127 }, { "Root", 40 } }));
    EXPECT_EQ (std::vector<int> ({ range.lowKey, range.highKey, range.lowVelocity, range.highVelocity, range.rootNote }),
               std::vector<int> ({ 36, 48, 1, 127, 40 }));
}
} // namespace vexa::test
