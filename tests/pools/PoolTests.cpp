/*
 * Checks the pools that load audio, images, sample maps and MIDI files and share them through
 * handles. The fixture owns a temporary folder, a controller and a stereo file on disk, and
 * listens to the audio pool. Tests load either from that disk file or from a pool file packed in
 * memory and restored into the pool's data provider, which has to happen before the load. The load
 * mode then decides whether an entry is reused, kept, replaced or left out of the pool. Later
 * tests cover damage, references, slots that share samples, and several instances and threads.
 */
#include "PoolFixtures.h"
#include "compression/wavoc/VexaLosslessAudioFormat.h"
#include "data/EventLog.h"
#include "data/ExternalData.h"
#include "data/VariantBuffer.h"

#include "core/controller/files/FrontendHandler.h"
#include "core/processors/data/AudioSampleProcessor.h"
#include "pools/PoolCompressor.h"
#include "pools/PooledAudioFileDataProvider.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"
#include "support/Threads.h"

namespace vexa
{
namespace
{
using namespace test;
using enum FileHandlerBase::SubDirectories;
using PoolHelpers::Reference;
using Mode = Reference::Mode;

// Compares sample by sample without a tolerance, since the pool's own coding is lossless. Sizes
// are compared first, so that no channel is read past its end.
bool isSame (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    auto same = a.getNumChannels() == b.getNumChannels() && a.getNumSamples() == b.getNumSamples();

    for (int channel = 0; same && channel < a.getNumChannels(); ++channel)
        same = std::equal (a.getReadPointer (channel), a.getReadPointer (channel) + a.getNumSamples(), b.getReadPointer (channel));

    return same;
}

struct Pools : testing::Test, PoolBase::Listener
{
    // Listens to the audio pool alone; the other kinds leave nothing in the events.
    Pools() { audio.addListener (this); }

    void poolEntryAdded() override { events.add ("added"); }
    void poolEntryRemoved() override { events.add ("removed"); }
    void poolEntryChanged (const Reference&) override { events.add ("changed"); }
    void poolEntryReloaded (const Reference&) override { events.add ("reloaded"); }

    juce::String takeEvents()
    {
        // Entry events such as "added" wait in the message loop, so they have to be pumped before
        // the list is read. Reading also empties the list, so each call gives what happened since
        // the last one.
        pumpPending();
        return std::exchange (events, {}).joinIntoString (" ");
    }

    void embed (FileHandlerBase::SubDirectories kind, std::initializer_list<juce::File> files)
    {
        ASSERT_TRUE (pools.getPool (kind)->getDataProvider().restorePool (packPool (kind, files)));
    }

    Reference refer (const juce::String& text, FileHandlerBase::SubDirectories kind = AudioFiles) const
    {
        return { &controller, text, kind };
    }

    // The order of the members matters: the audio file needs the folder, and its reference needs
    // both the controller and the file. The folder is destroyed last, after all that may still use
    // its files.
    const TemporaryFolder folder;
    TestController controller;
    PoolCollection& pools = controller.getPools();
    AudioFilePool& audio = pools.getAudioFilePool();
    const juce::File hall = writeAudio (folder / "Hall.wav", 2, 44100);
    const Reference onDisk { &controller, hall, AudioFiles };
    juce::StringArray events;
};

TEST_F (Pools, EveryKindReadsBackFromAPoolFile)
{
    embed (AudioFiles, { hall, writeFile (folder / "Room.flac", encodeAudio (juce::FlacAudioFormat(), makeNote (1, 300))) });
    embed (Images, { writeImage (folder / "Back.jpg", juce::Colours::white) });
    embed (SampleMaps, { writeSampleMap (folder / "Piano.xml") });
    embed (MidiFiles, { writeMidi (folder / "Riff.mid") });

    // The same audio by two ways, from the pool file and from disk, makes two entries with equal
    // samples. Loading the embedded one again gives the very same data.
    const auto embedded = audio.loadFromReference (refer ("{PROJECT_FOLDER}Hall.wav")), original = audio.loadFromReference (onDisk);
    ASSERT_TRUE (embedded && original);
    EXPECT_TRUE (isSame (*embedded.getData(), *original.getData()));
    EXPECT_EQ ((int) embedded.getMetadata()["SampleRate"], 48000);
    EXPECT_EQ (audio.loadFromReference (refer ("{PROJECT_FOLDER}Hall.wav")).getData(), embedded.getData());
    // 44100 samples in 2 channels of 4 bytes are 352800 bytes. Twice that is 705600, or 0.67 MB at
    // 1048576 bytes each.
    EXPECT_EQ (audio.getSizeSummary(), "Size: 2 (0.67 MB)");
    // Two embedded files and the one loaded from disk; the embedded "Room.flac" is listed without
    // having been loaded yet.
    EXPECT_EQ (audio.collectReferences().size(), 3);
    EXPECT_EQ (audio.loadFromReference (refer ("{PROJECT_FOLDER}Room.flac")).copyData().getNumSamples(), 300);

    const auto image = pools.getImagePool().loadFromReference (refer ("{PROJECT_FOLDER}Back.jpg", Images));
    // JPEG is lossy, so the white is tested by brightness and not for an exact colour.
    EXPECT_GT (image.copyData().getPixelAt (5, 5).getBrightness(), 0.9f);
    // 100 by 50 pixels of 4 bytes are 20000 bytes, or 19.5 kB.
    EXPECT_EQ (image.getTextColumns().joinIntoString ("|"), "{PROJECT_FOLDER}Back.jpg|19.5 kB|2");

    // Loads through the current pool and reads from the product's own, which are the same here
    // because no expansion is current. The weak handle then has an entry to refer to.
    controller.getCurrentSampleMapPool().loadAllFromEmbeddedData();
    EXPECT_EQ (
        (int) pools.getSampleMapPool().getWeakHandle (refer ("{PROJECT_FOLDER}Piano.xml", SampleMaps)).copyData().getChild (1)["Root"], 62);

    const auto midi = pools.getMidiFilePool().loadFromReference (refer ("{PROJECT_FOLDER}Riff.mid", MidiFiles));
    EXPECT_EQ (midi.getSizeFigure(), 8);
    EXPECT_EQ (midi.copyData().getId(), "Riff");

    juce::MemoryOutputStream chunk;
    juce::AudioBuffer<float> back;
    // Writes one entry as the pool would store it and decodes it again with the provider's
    // compressor, which must give back each sample.
    EXPECT_TRUE (audio.writeEntryToStream (chunk, onDisk));
    EXPECT_TRUE (audio.getDataProvider().getCompressor().read (std::make_unique<juce::MemoryInputStream> (chunk.getMemoryBlock()), back));
    EXPECT_TRUE (isSame (back, *original.getData()));
}

TEST_F (Pools, WhatIsMissingGivesAnEmptyHandle)
{
    EXPECT_FALSE (audio.loadFromReference (refer ((folder / "Gone.wav").getFullPathName())));
    // The file is there on disk, but this mode looks among the loaded entries alone, and none is
    // loaded yet.
    EXPECT_FALSE (audio.loadFromReference (onDisk, PoolLoadMode::ExistingOnly));

    const auto missing = audio.loadFromReference (refer ("{PROJECT_FOLDER}Nowhere.wav"));
    EXPECT_TRUE (missing.getData() == nullptr && missing.getMetadata().isVoid() && missing.getTextColumns().isEmpty());
    // The pool is empty, so index 0 is out of range and gives an invalid reference.
    EXPECT_EQ (audio.getEntryReference (0).getMode(), Mode::Invalid);

    // A missing file on disk is logged. A missing embedded one is not, and neither is asking for
    // an entry that isn't loaded.
    const auto log = readDebugLog (controller);
    EXPECT_TRUE (log.contains ("Gone.wav wasn't found."));
    EXPECT_FALSE (log.contains ("Nowhere.wav") || log.contains ("Hall.wav"));
}

TEST_F (Pools, ADamagedPoolFileIsAnErrorAndNeverWrongData)
{
    const auto file = packPool (AudioFiles, { writeAudio (folder / "A.wav", 1, 50) });
    const auto reference = refer ("{PROJECT_FOLDER}A.wav");
    auto& provider = audio.getDataProvider();

    // Cuts the pool file at each length short of the full one, from 0 bytes up, and each of these
    // has to be refused.
    for (size_t size = 0; size < file.getSize(); ++size)
        ASSERT_FALSE (provider.restorePool (std::as_bytes (std::span (file.begin(), size)))) << size;

    ASSERT_TRUE (provider.restorePool (std::as_bytes (std::span (file.begin(), file.getSize()))));
    // A detached load leaves no entry behind, so each later load has to decode the restored bytes
    // anew instead of finding this one.
    const auto original = audio.loadFromReference (reference, PoolLoadMode::FreshDetached).copyData();
    ASSERT_EQ (original.getNumSamples(), 50);

    for (size_t position = 0; position < file.getSize(); ++position)
    {
        auto damaged = file;
        // Flips two bits of a single byte, which surely changes it. Either the whole file is
        // refused, or the entry is missing, or its samples are still exactly right; anything else
        // would be wrong data.
        damaged[position] ^= 0x14;

        if (provider.restorePool (damaged).failed())
            continue;

        const auto entry = audio.loadFromReference (reference, PoolLoadMode::FreshDetached);
        ASSERT_TRUE (! entry || isSame (*entry.getData(), original)) << position;
    }

    EXPECT_TRUE (readDebugLog (controller).contains ("{PROJECT_FOLDER}A.wav is damaged."));
}

TEST_F (Pools, AnEntryLivesAsLongAsItsModeSays)
{
    auto first = audio.loadFromReference (onDisk);
    EXPECT_EQ (takeEvents(), "added");

    auto second = audio.loadFromReference (onDisk);
    const auto weak = audio.getWeakHandle (onDisk);
    // One of two holders lets go, which changes the entry but doesn't remove it, so the weak
    // handle still sees the data.
    first = {};
    EXPECT_EQ (takeEvents(), "changed");
    EXPECT_EQ (weak.getData(), second.getData());
    // A fresh load gives other data although an entry exists, and that entry stays as it was.
    EXPECT_NE (audio.loadFromReference (onDisk, PoolLoadMode::FreshWeak).getData(), second.getData());

    // With the last holder gone the entry is removed. The weak handle doesn't keep it alive and
    // turns empty.
    second = {};
    EXPECT_EQ (takeEvents(), "removed");
    EXPECT_FALSE (weak);
    EXPECT_EQ (audio.getNumLoadedEntries(), 0);

    // The returned handle is dropped at once, but this mode has the pool keep the entry without a
    // holder until the entries are cleared.
    audio.loadFromReference (onDisk, PoolLoadMode::ReuseKeep);
    EXPECT_EQ (takeEvents(), "changed");
    EXPECT_TRUE (audio.loadFromReference (onDisk, PoolLoadMode::ExistingOnly));

    audio.clearEntries();
    EXPECT_EQ (takeEvents(), "removed");
    EXPECT_EQ (audio.getSizeSummary(), "Size: 0 (0.00 MB)");
}

TEST_F (Pools, AReloadReachesHoldersAndModules)
{
    AudioSampleProcessor module (&controller);
    const auto held = audio.loadFromReference (onDisk);
    // The module loads by the reference text and uses the same pool entry as the handle above.
    module.getBuffer().fromBase64String (onDisk.getReferenceString());
    EXPECT_EQ (module.getBuffer().getCurrentRange().getLength(), 44100);

    writeAudio (hall, 1, 200);
    audio.loadFromReference (onDisk, PoolLoadMode::ReloadWeak);
    // Read without pumping: a reload is reported within the call, while the earlier "added" is
    // still waiting in the message loop. That is why it comes first.
    EXPECT_EQ (events[0], "reloaded");
    // The handle was made before the reload and shows the new samples without being loaded again.
    EXPECT_EQ (held.getData()->getNumSamples(), 200);
    EXPECT_EQ (module.getBuffer().getCurrentRange().getLength(), 200);

    // With the file gone the reload gives an empty handle, but those who hold the old data keep
    // it.
    hall.deleteFile();
    EXPECT_FALSE (audio.loadFromReference (onDisk, PoolLoadMode::ReloadWeak));
    EXPECT_EQ (held.getData()->getNumSamples(), 200);
}

TEST_F (Pools, TheProviderGivesAudioWithItsRateAndLoop)
{
    embed (AudioFiles, { hall });
    const MultiChannelAudioBuffer::DataProvider::Ptr provider = new PooledAudioFileDataProvider (&controller);

    const auto sample = provider->loadFile ("{PROJECT_FOLDER}Hall.wav");
    ASSERT_TRUE (sample != nullptr);
    EXPECT_EQ (sample->sampleRate, 48000.0);
    // The file names 89 as the last sample of the loop, and the range has an open end, so it
    // becomes 90.
    EXPECT_TRUE (sample->loopRange == juce::Range (10, 90));

    // A file below the provider's root is referred to by a wildcard in place of its full path, and
    // that text leads back to the same file.
    const auto own = writeAudio (provider->getRootDirectory().getChildFile ("Mine/Own.wav"), 1, 100);
    EXPECT_EQ (provider->loadFile (own.getFullPathName())->reference, "{AUDIO_FILES}Mine/Own.wav");
    EXPECT_EQ (provider->loadFile ("{AUDIO_FILES}Mine/Own.wav")->buffer.getNumSamples(), 100);
    EXPECT_TRUE (provider->normaliseReference ("{AUDIO_FILES}Mine/Own.wav") == own);

    // Three ways to fail give null: no reference at all, an embedded file that isn't there, and
    // 4001 zero bytes that are no audio in spite of their name.
    for (const auto& text : { juce::String(), juce::String ("{PROJECT_FOLDER}No.wav"),
                              writeFile (folder / "Noise.wav", juce::MemoryBlock (4001, true)).getFullPathName() })
        EXPECT_TRUE (provider->loadFile (text) == nullptr) << text;
}

TEST_F (Pools, TheFrameworksLosslessAudioReadsUnderAnyName)
{
    const auto encoded = encodeAudio (wavoc::VexaLosslessAudioFormat(), makeNote (1, 300));
    const auto read = [&] (const char* name) {
        return audio.loadFromReference ({ &controller, writeFile (folder / name, encoded), AudioFiles }).copyData();
    };

    const auto expected = read ("Drip.wavoc");
    // The decoded audio may be longer than the 300 samples that went in, so this first result
    // serves as the measure for the others.
    ASSERT_GE (expected.getNumSamples(), 300);

    // Neither an unknown extension nor a missing one gives a hint of the format, so it has to be
    // recognised by the content.
    for (const auto* name : { "Drip.bin", "Drip" })
        EXPECT_TRUE (isSame (read (name), expected)) << name;

    EXPECT_EQ (audio.loadFromReference (onDisk).copyData().getNumSamples(), 44100) << "the other formats come first";
}

TEST_F (Pools, TheProviderFindsWhatThePoolHoldsWithoutDecodingIt)
{
    embed (AudioFiles, { hall });
    const MultiChannelAudioBuffer::DataProvider::Ptr provider = new PooledAudioFileDataProvider (&controller);
    const auto embedded = juce::String ("{PROJECT_FOLDER}Hall.wav");
    const auto own = writeAudio (provider->getRootDirectory().getChildFile ("Own.wav"), 1, 100).getFullPathName();

    // Neither is loaded yet, so both give null. The count of entries after the loop shows that
    // asking didn't load them.
    for (const auto& text : { embedded, own })
        EXPECT_TRUE (provider->findLoadedFile (text) == nullptr) << text;

    EXPECT_EQ (audio.getNumLoadedEntries(), 0);

    // The pool keeps what is embedded, and a file on disk for as long as someone holds it.
    const auto loaded = provider->loadFile (embedded);
    auto handle = audio.loadFromReference (refer (own));

    for (const auto& [text, samples] : { std::pair { embedded, loaded->shareSamples() }, std::pair { own, handle.shareData() } })
    {
        const auto found = provider->findLoadedFile (text);
        ASSERT_TRUE (found != nullptr) << text;
        // Compares the shared pointers, so the provider must give the pool's own samples and not
        // equal ones.
        EXPECT_EQ (found->shareSamples(), samples) << text;
    }

    EXPECT_EQ (provider->findLoadedFile (embedded)->sampleRate, 48000.0);
    // The loop's list held a share of the samples too, but it ended with the loop. This handle is
    // therefore the last holder, and the file on disk leaves the pool while the embedded one
    // stays.
    handle = {};
    EXPECT_TRUE (provider->findLoadedFile (own) == nullptr);
    EXPECT_TRUE (provider->findLoadedFile ({}) == nullptr);
}

TEST_F (Pools, SlotsShareThePooledAudioAndWriteOnlyTheirOwn)
{
    const Reference onDisk { &controller, hall, AudioFiles };
    const auto held = audio.loadFromReference (onDisk);
    std::array<MultiChannelAudioBuffer, 2> slots;

    for (auto& slot : slots)
    {
        // Each slot gets a provider of its own, so what they share comes from the controller's
        // pool.
        slot.setProvider (new PooledAudioFileDataProvider (&controller));
        ASSERT_TRUE (slot.fromBase64String (onDisk.getReferenceString()));
    }

    // One set of samples, and no copy of it, but for one who asks for a copy.
    const auto pooled = held.shareData();
    const auto original = held.copyData();
    EXPECT_NE (original.getReadPointer (0), pooled->getReadPointer (0));

    for (auto& slot : slots)
    {
        // Equal addresses show that both slots play the pool's samples directly, once as the whole
        // file and once as the range.
        EXPECT_EQ (slot.getWholeFile()->getReadPointer (1), pooled->getReadPointer (1));
        EXPECT_EQ (slot.getRangeSamples()->getReadPointer (1), pooled->getReadPointer (1));
        EXPECT_TRUE (slot.isWholeFile (slot.getRangeSamples().get()));
    }

    // A script writes to what one slot plays: that slot takes samples of its own first, and tells its nodes.
    test::EventLog log (slots[0]);
    const auto channel = slots[0].getChannelBuffer (1, false);
    auto* const written = VariantBuffer::fromVar (channel);
    ASSERT_NE (written, nullptr);
    // Asking for a channel to write to is enough to move the slot to its own samples, before
    // anything is written.
    EXPECT_EQ (log.take(), "redirected, index 1");
    written->setSample (5, -1.0f);

    // The write shows in what the slot plays, also through the view that nodes use. The slot's
    // whole file, the other slot and the pool keep the original samples.
    EXPECT_EQ (slots[0].getBuffer().getSample (1, 5), -1.0f);
    EXPECT_EQ (plyx::ExternalData (&slots[0]).getChannelBlock (1)[5], -1.0f);
    EXPECT_FALSE (slots[0].isWholeFile (slots[0].getRangeSamples().get()));
    EXPECT_TRUE (isSame (*slots[0].getWholeFile(), original));
    EXPECT_TRUE (isSame (*slots[1].getRangeSamples(), original));
    EXPECT_TRUE (isSame (*pooled, original));

    // Once they are its own, it writes to them as they are.
    EXPECT_EQ (slots[0].getWritePointers()[1], written->getSamples().data());
    // No second message, as the slot already owns its samples and doesn't move again.
    EXPECT_EQ (log.take(), "");

    // A reload gives the pool new samples, and leaves alone what a slot plays.
    writeAudio (hall, 1, 200);
    audio.loadFromReference (onDisk, PoolLoadMode::ReloadWeak);
    // The handle follows the reload, whereas the pointer taken from it earlier keeps the old
    // samples alive for as long as it is held.
    EXPECT_EQ (held.shareData()->getNumSamples(), 200);
    EXPECT_TRUE (isSame (*pooled, original));
    EXPECT_TRUE (isSame (*slots[1].getRangeSamples(), original));
}

TEST_F (Pools, AnAiffLoopRunsBetweenItsMarkers)
{
    juce::StringPairArray markers;
    // The markers are listed against their order in time, so that index and identifier differ. The
    // loop starts at identifier 1, which is cue 1 at 10, and ends at identifier 2, which is cue 0
    // at 90. Taking identifiers for indices would not give 10 to 90. The end is a position between
    // samples, so nothing is added to it as for a WAV file.
    markers.addMap ({ { "MidiUnityNote", "60" },
                      { "NumCuePoints", "2" },
                      { "Cue0Identifier", "2" },
                      { "Cue0Offset", "90" },
                      { "Cue1Identifier", "1" },
                      { "Cue1Offset", "10" },
                      { "Loop0Type", "1" },
                      { "Loop0StartIdentifier", "1" },
                      { "Loop0EndIdentifier", "2" } });

    const auto file = writeFile (folder / "Loop.aif", encodeAudio (juce::AiffAudioFormat(), makeNote (1, 100), 44100.0, 16, markers));
    const auto sample = PooledAudioFileDataProvider (&controller).loadFile (file.getFullPathName());
    ASSERT_TRUE (sample != nullptr);
    EXPECT_TRUE (sample->loopRange == juce::Range (10, 90));
}

TEST_F (Pools, ReferencesStayInsideTheirFolders)
{
    (folder / "Samples").createDirectory();
    ASSERT_TRUE (controller.getFrontendHandler().setSampleLocation (folder / "Samples"));

    // A path may contain ".." as long as it ends inside its folder, as "Sub/../a.wav" does. One
    // that climbs out is invalid, with a slash or a backslash, and so is an absolute path behind a
    // wildcard or the name of an unknown expansion.
    const std::tuple<const char*, FileHandlerBase::SubDirectories, Mode> cases[] {
        { "", Images, Mode::Invalid },
        { "{PROJECT_FOLDER}a.png", Images, Mode::EmbeddedResource },
        { "{PROJECT_FOLDER}Sub/../a.wav", Samples, Mode::ProjectPath },
        { "{SAMPLE_FOLDER}a.wav", AudioFiles, Mode::ProjectPath },
        { "{PROJECT_FOLDER}../Hall.wav", Samples, Mode::Invalid },
        { "{SAMPLE_FOLDER}..\\Hall.wav", AudioFiles, Mode::Invalid },
        { "{AUDIO_FILES}/etc/passwd", AudioFiles, Mode::Invalid },
        { "{EXP::Unknown}a.wav", AudioFiles, Mode::Invalid },
        { "C:\\Other\\a.wav", AudioFiles, Mode::AbsolutePath },
    };

    for (const auto& [text, kind, mode] : cases)
    {
        const auto reference = refer (text, kind);
        EXPECT_EQ (reference.getMode(), mode) << text;
        // Both project paths come down to the same file in the sample folder; the other cases have
        // no file.
        EXPECT_TRUE (reference.getFile() == (mode == Mode::ProjectPath ? folder / "Samples/a.wav" : juce::File())) << text;
        EXPECT_FALSE (audio.loadFromReference (reference));
    }

    // A reference survives being turned into a drag description and back, with its text, kind and
    // file.
    const Reference dragged (Reference (&controller, folder / "Samples/Sub/a.wav", Samples).createDragDescription());
    EXPECT_EQ (dragged.getReferenceString(), "{PROJECT_FOLDER}Sub/a.wav");
    EXPECT_TRUE (dragged.isValid() && dragged.getKind() == Samples && dragged.getFile() == folder / "Samples/Sub/a.wav");
}

TEST_F (Pools, InstancesShareAnImageOnlyIfItIsTheSame)
{
    // Restores a pool file with one image into the given instance and loads it. The name is the
    // same each time, so the colour is the one difference.
    const auto loadIn = [&] (MainController& instance, juce::Colour colour)
    {
        auto& images = instance.getPools().getImagePool();
        images.getDataProvider().restorePool (packPool (Images, { writeImage (folder / "Back.png", colour) }));
        return images.loadFromReference (refer ("{PROJECT_FOLDER}Back.png", Images));
    };

    const auto mine = loadIn (controller, juce::Colours::red);
    PooledImage twins, strangers;

    {
        // Both instances end with this block, while the handles outside go on holding their
        // images.
        TestController twin, stranger;
        twins = loadIn (twin, juce::Colours::red);
        strangers = loadIn (stranger, juce::Colours::blue);
    }

    // The same address shows that equal images are held once across instances. The blue one has
    // the same reference but different content and must not be mixed up with it.
    EXPECT_EQ (twins.getData(), mine.getData());
    EXPECT_TRUE (strangers.getData()->getPixelAt (0, 0) == juce::Colours::blue);
}

TEST_F (Pools, ThreadsAndInstancesLoadAndReleaseAtOnce)
{
    TestController other;
    const auto maps = packPool (SampleMaps, { writeSampleMap (folder / "Piano.xml") });
    const Reference image (&controller, writeImage (folder / "A.png", juce::Colours::red), Images),
        small (&controller, writeAudio (folder / "A.wav", 1, 100), AudioFiles);
    pools.getSampleMapPool().getDataProvider().restorePool (maps);
    other.getPools().getSampleMapPool().getDataProvider().restorePool (maps);
    // A reload calls listeners on the thread that loads, and the fixture's list of events isn't
    // made for several threads at once.
    audio.removeListener (this);

    runOnThreads (
        4,
        [&] (int thread)
        {
            // Even threads use the fixture's pools and odd ones the other instance's, so images
            // and sample maps are loaded in both. The audio comes from one pool for all threads.
            auto& own = thread % 2 == 0 ? pools : other.getPools();

            for (int i = 0; i < 100; ++i)
            {
                EXPECT_TRUE (own.getImagePool().loadFromReference (image));
                EXPECT_EQ (
                    own.getSampleMapPool().loadFromReference (refer ("Piano.xml", SampleMaps), PoolLoadMode::FreshDetached).getSizeFigure(),
                    2);
                // Each third round reloads the file while other threads may be reading the entry,
                // and each of them must still see all 100 samples.
                EXPECT_EQ (audio.loadFromReference (small, i % 3 == 0 ? PoolLoadMode::ReloadWeak : PoolLoadMode::ReuseWeak)
                               .copyData()
                               .getNumSamples(),
                           100);
            }
        });

    // Each audio handle was a temporary and neither mode keeps an entry, so none may be left over.
    EXPECT_EQ (audio.getNumLoadedEntries(), 0);
}
} // namespace
} // namespace vexa
