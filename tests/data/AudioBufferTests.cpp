/*
 * Tests how an audio buffer takes its content from a reference: a single file, a set of samples
 * mapped to keys, or embedded data. The fixture writes two small files whose samples state their
 * own position, so one value tells which file, channel and index was read. FolderProvider decodes
 * them and notes the thread of each decoding, ListProvider builds sample sets through a shared
 * pool, and an EventLog gathers what the buffer announces. The tests go from loading at once and
 * loading later to ranges, undo, reading on several threads and finding the sample for a note.
 */
#include "base/events/VexaEvent.h"
#include "data/EventLog.h"
#include "data/ExternalData.h"
#include "data/VariantBuffer.h"
#include "data/audio/NotePlayData.h"
#include "data/audio/XYZProvider.h"
#include "support/AllocationGuard.h"
#include "support/TemporaryFolder.h"

#include <map>
#include <thread>

namespace vexa
{
namespace
{
using Audio = MultiChannelAudioBuffer;
using Range = juce::Range<int>;

/** Reads the files of one folder, and spells their names in lower case. */
struct FolderProvider final : Audio::DataProvider
{
    explicit FolderProvider (const juce::File& folder)
    {
        formatManager.registerBasicFormats();
        setRootDirectory (folder);
    }

    Audio::SampleReference::Ptr loadFile (const juce::String& reference) override
    {
        // Only an empty reference gives null. A file that can't be read still gives a sample,
        // whose result carries the error.
        if (reference.isEmpty())
            return nullptr;

        // The sample gets the lower-case name as its reference, so a buffer that was asked for
        // "HALL.wav" reports "hall.wav" once it is decoded.
        auto sample = loadFileFromDisk (normaliseReference (reference), reference.toLowerCase());
        sample->loopRange = loop;

        // Taken only after the decoding, so that another thread looking for a loaded file doesn't
        // have to wait for the disk.
        const std::scoped_lock guard (lock);
        // One entry for each decoding. The size tells how often a file was decoded, and the
        // entries tell on which threads.
        decodedOn.add (std::this_thread::get_id());
        held[reference.toLowerCase()] = sample;
        return sample;
    }

    Audio::SampleReference::Ptr findLoadedFile (const juce::String& reference) override
    {
        const std::scoped_lock guard (lock);
        const auto found = held.find (reference.toLowerCase());
        // Null here means that the file has yet to be decoded. A load that failed is held too, and
        // is found like any other.
        return found != held.end() ? found->second : nullptr;
    }

    juce::File normaliseReference (const juce::String& reference) override
    {
        return getRootDirectory().getChildFile (reference.toLowerCase());
    }

    Range loop;

    std::mutex lock;
    std::map<juce::String, Audio::SampleReference::Ptr> held;
    juce::Array<std::thread::id> decodedOn;
};

/** Puts the files of a comma-separated list on the keys from 60 up. */
struct ListProvider final : Audio::XYZProviderBase
{
    ListProvider (Audio::XYZPool::Ptr sharedPool, Audio::DataProvider::Ptr fileLoader) : XYZProviderBase (sharedPool), loader (fileLoader)
    {
    }

    juce::Identifier getId() const override { return "List"; }
    Audio::DataProvider* getDataProvider() override { return loader.get(); }

    bool parse (const juce::String& reference, juce::Array<Audio::XYZItem>& items) override
    {
        // The size is read before the item is added, so the first name gets key 60, the second 61
        // and so on. Each item covers the whole velocity range, with root note 48 and group 1. The
        // same name twice gives two items with one pooled sample.
        for (const auto& name : juce::StringArray::fromTokens (reference.substring (getReferencePrefix().length()), ",", ""))
            items.add ({ { 0, 128 }, Range (60, 61) + items.size(), 48.0, 1, loadFromPool (name) });

        // A file that is missing doesn't change this result. It shows only in the data of its
        // item.
        return true;
    }

    Audio::DataProvider::Ptr loader;
};

// Gives each test a folder of its own with a stereo file of 1000 samples and a mono file of 300,
// and a buffer that can load them singly or as a list.
struct AudioFile : testing::Test
{
    AudioFile()
    {
        writeFile ("hall.wav", 2, 1000, 48000.0);
        writeFile ("room.wav", 1, 300, 44100.0);
        audio.setProvider (provider);
        audio.registerXYZProvider ("List", [this] { return new ListProvider (pool, provider); });
    }

    /** Each sample says where it lies: its index, and 10000 for each channel. */
    void writeFile (const char* name, int numChannels, int length, double sampleRate) const
    {
        juce::AudioBuffer<float> samples (numChannels, length);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < length; ++i)
                samples.setSample (channel, i, (float) (channel * 10000 + i));

        // JUCE writes 32-bit WAV samples as floats, so values far beyond 1 survive unclipped. The
        // writer owns the stream and is destroyed at the end of this statement, which completes
        // the file before anyone reads it.
        std::unique_ptr<juce::AudioFormatWriter> (juce::WavAudioFormat().createWriterFor (new juce::FileOutputStream (folder / name),
                                                                                          sampleRate, (unsigned) numChannels, 32, {}, 0))
            ->writeFromAudioSampleBuffer (samples, 0, length);
    }

    // Declared first because the provider is made from it, and destroyed last, after the buffer
    // and the provider.
    test::TemporaryFolder folder;
    juce::ReferenceCountedObjectPtr<FolderProvider> provider = new FolderProvider (folder.get());
    Audio::XYZPool::Ptr pool = new Audio::XYZPool();
    Audio audio;
};

TEST_F (AudioFile, LoadsThroughItsProviderOnce)
{
    test::EventLog log (audio);
    // Reaches beyond the 1000 samples of the file, so the loop is expected to be cut to 900 to
    // 1000.
    provider->loop = { 900, 5000 };

    EXPECT_TRUE (audio.fromBase64String ("HALL.wav"));
    EXPECT_EQ (log.take(), "redirected, index 1");
    EXPECT_EQ (audio.toBase64String(), "hall.wav");
    EXPECT_EQ (audio.getSampleRate(), 48000.0);
    EXPECT_EQ (audio.getCurrentRange(), Range (0, 1000));
    EXPECT_EQ (audio.getLoopRange(), Range (900, 1000));
    EXPECT_EQ (audio.getBuffer().getSample (1, 999), 10999.0f);
    // The file has channels 0 and 1, so asking for index 2 gives undefined.
    EXPECT_TRUE (audio.getChannelBuffer (2, true).isUndefined());

    // The spelling differs from the first request but matches the reference now held, so nothing
    // is loaded or announced.
    EXPECT_FALSE (audio.fromBase64String ("hall.wav"));
    EXPECT_EQ (log.tick(), "");
}

TEST_F (AudioFile, AFailedLoadKeepsTheReferenceAndEmptiesTheBuffer)
{
    test::EventLog log (audio);
    (folder / "text.wav").replaceWithText ("no audio");

    // Its header claims two gigabytes.
    juce::MemoryBlock bytes;
    (folder / "room.wav").loadFileAsData (bytes);
    // In a WAV file the four letters of a chunk's name are followed by its size in four bytes,
    // lowest first. Offset 7 is therefore the highest byte of the size: 1200 bytes, or 0x000004b0,
    // becomes 0x7f0004b0.
    const auto dataChunk = std::string_view ((const char*) bytes.getData(), bytes.getSize()).find ("data");
    bytes[dataChunk + 7] = 0x7f;
    (folder / "liar.wav").replaceWithData (bytes.getData(), bytes.getSize());

    for (const auto* reference : { "missing.wav", "text.wav", "liar.wav", "" })
    {
        // Each round starts with a good file, so that there is something to empty, and clears the
        // log of that load's event.
        audio.fromBase64String ("hall.wav");
        log.take();

        EXPECT_FALSE (audio.fromBase64String (reference)) << reference;
        EXPECT_EQ (audio.toBase64String(), reference);
        EXPECT_TRUE (audio.isEmpty());
        EXPECT_EQ (audio.getBuffer().getNumChannels(), 0);
        EXPECT_EQ (audio.getCurrentRange(), Range());
        // The failure is announced like a load, since listeners would otherwise go on showing the
        // previous file.
        EXPECT_EQ (log.take(), "redirected, index 1");
    }

    EXPECT_EQ (provider->loadFile ("text.wav")->r.getErrorMessage(), "text.wav can't be loaded not found");
}

TEST_F (AudioFile, ADeferredLoadTakesTheReferenceAtOnceAndIsDecodedWhereItIsCompleted)
{
    test::EventLog log (audio);
    audio.setDefersDecoding (true);

    // True means that the reference was taken, not that the file can be read. Until it is decoded,
    // the reference keeps the spelling of the request.
    EXPECT_TRUE (audio.fromBase64String ("HALL.wav"));
    EXPECT_EQ (log.take(), "redirected, index 1");
    EXPECT_EQ (audio.toBase64String(), "HALL.wav");
    // Neither getBuffer() nor a view sets off the decoding, as the empty list of threads below
    // confirms.
    EXPECT_EQ (audio.getBuffer().getNumChannels(), 0);
    EXPECT_TRUE (plyx::ExternalData (&audio).isEmpty());
    EXPECT_TRUE (provider->decodedOn.isEmpty());

    const auto load = audio.getDeferredLoad();
    ASSERT_NE (load, nullptr);
    // Joined at once, so the lines below can read the provider's list without its lock.
    std::thread ([&] { EXPECT_TRUE (audio.completeLoad (load)->isOk()); }).join();

    ASSERT_EQ (provider->decodedOn.size(), 1);
    EXPECT_NE (provider->decodedOn[0], std::this_thread::get_id());
    // The second event of the same load: one came when the reference was taken, and this one comes
    // with the samples.
    EXPECT_EQ (log.take(), "redirected, index 1");
    EXPECT_EQ (audio.getDeferredLoad(), nullptr);
    EXPECT_EQ (audio.toBase64String(), "hall.wav");
    EXPECT_EQ (audio.getBuffer().getSample (1, 999), 10999.0f);
    EXPECT_EQ (plyx::ExternalData (&audio).numSamples, 1000);

    // Done once, it is done.
    audio.completeLoad (load);
    EXPECT_EQ (log.take(), "");
    EXPECT_EQ (provider->decodedOn.size(), 1);

    // A file that the provider holds already is loaded at once.
    EXPECT_TRUE (audio.fromBase64String ("room.wav"));
    // This file waits because it has never been decoded. The next load replaces it before anyone
    // asks for its samples, so the count of decodings stays at 1.
    EXPECT_NE (audio.getDeferredLoad(), nullptr);
    EXPECT_TRUE (audio.fromBase64String ("hall.wav"));
    EXPECT_EQ (audio.getDeferredLoad(), nullptr);
    EXPECT_EQ (audio.getBuffer().getNumSamples(), 1000);
    EXPECT_EQ (provider->decodedOn.size(), 1);
}

TEST_F (AudioFile, WhoeverAsksForTheSamplesOfADeferredLoadHasThemAtOnceAndALaterLoadWins)
{
    audio.setDefersDecoding (true);
    audio.fromBase64String ("room.wav");
    test::EventLog log (audio);

    // Unlike getBuffer(), this question needs the file, so it is decoded here on the calling
    // thread. The range after it finds the work done: one decoding and one event for both.
    EXPECT_EQ (audio.getSampleRate(), 44100.0);
    EXPECT_EQ (audio.getCurrentRange(), Range (0, 300));
    EXPECT_EQ (log.take(), "redirected, index 1");
    ASSERT_EQ (provider->decodedOn.size(), 1);
    EXPECT_EQ (provider->decodedOn[0], std::this_thread::get_id());

    // One that another load has overtaken is decoded for whoever waited for it, and changes nothing.
    audio.fromBase64String ("hall.wav");
    const auto overtaken = audio.getDeferredLoad();
    // Already held by the provider, so it is loaded at once and leaves the load of "hall.wav"
    // without a buffer to fill.
    audio.fromBase64String ("room.wav");
    log.take();

    // The caller gets the 1000 samples that it waited for, while the buffer keeps its 300.
    EXPECT_EQ (audio.completeLoad (overtaken)->buffer.getNumSamples(), 1000);
    EXPECT_EQ (log.take(), "");
    EXPECT_EQ (audio.toBase64String(), "room.wav");
    EXPECT_EQ (audio.getBuffer().getNumSamples(), 300);

    // One that gives no audio keeps its reference and empties the buffer, as a load at once does.
    audio.fromBase64String ("missing.wav");
    EXPECT_TRUE (audio.isEmpty());
    EXPECT_EQ (audio.toBase64String(), "missing.wav");
    EXPECT_EQ (audio.getDeferredLoad(), nullptr);
    // One event for taking the reference, and one when isEmpty() had the file decoded and it gave
    // nothing.
    EXPECT_EQ (log.take(), "redirected, index 1, redirected, index 1");

    // Nor is an unload or a sample set left for later.
    audio.fromBase64String ({});
    EXPECT_EQ (audio.getDeferredLoad(), nullptr);
}

TEST_F (AudioFile, WhatComesAfterADeferredLoadIsNotUndoneByItsDecoding)
{
    juce::AudioBuffer<float> recording (1, 50);
    recording.clear();

    // Each case acts on a buffer whose load of "HALL.wav" is still pending. The length is the end
    // of the total range afterwards, which is 0 for a sample set, as its samples belong to its
    // items.
    const struct
    {
        const char* what;
        std::function<void (Audio&)> call;
        juce::String reference;
        int length;
        bool xyz;
    } cases[] = {
        { "embedded data", [&] (Audio& a) { a.loadFromEmbeddedData (recording, 22050.0); }, "{INTERNAL}", 50, false },
        { "a sample set", [] (Audio& a) { a.fromBase64String ("{XYZ::List}room.wav"); }, "{XYZ::List}room.wav", 0, true },
        { "an unknown set", [] (Audio& a) { a.fromBase64String ("{XYZ::Unknown}room.wav"); }, "{XYZ::Unknown}room.wav", 0, false },
        { "no provider",
          [] (Audio& a)
          {
              a.setProvider (nullptr);
              a.fromBase64String ("room.wav");
          },
          "room.wav", 0, false },
        // The file stays what the buffer holds, behind the set's mode.
        { "a provider", [] (Audio& a) { a.setXYZProvider ("List"); }, "hall.wav", 1000, true },
    };

    for (const auto& c : cases)
    {
        // Each with a provider that has decoded nothing yet.
        const juce::ReferenceCountedObjectPtr<FolderProvider> source = new FolderProvider (folder.get());
        // A fresh buffer too, since neither a mode nor a reference may carry over from the case
        // before.
        Audio file;
        file.setProvider (source);
        file.registerXYZProvider ("List", [&] { return new ListProvider (pool, source); });
        file.setDefersDecoding (true);
        file.fromBase64String ("HALL.wav");
        // Held on to past the call below, so that it can be completed after the buffer has moved
        // on.
        const auto pending = file.getDeferredLoad();
        ASSERT_NE (pending, nullptr);

        c.call (file);
        EXPECT_EQ (file.getTotalRange().getEnd(), c.length) << c.what;
        EXPECT_EQ (file.toBase64String(), c.reference) << c.what;
        EXPECT_EQ (file.isXYZ(), c.xyz) << c.what;

        // Whoever holds the load may still finish it.
        file.completeLoad (pending);
        // The same expectations as before the late completion: it must not bring back the file,
        // its reference or the single-file mode.
        EXPECT_EQ (file.toBase64String(), c.reference) << c.what;
        EXPECT_EQ (file.isXYZ(), c.xyz) << c.what;
        EXPECT_EQ (file.getDeferredLoad(), nullptr) << c.what;
    }
}

TEST_F (AudioFile, AFileWithChannelsAndNoSamplesIsBothEmptyAndNotEmpty)
{
    // Two channels of length 0. isEmpty() goes by the samples and isNotEmpty() by the channels, so
    // both are true here and neither can stand for the opposite of the other.
    writeFile ("silence.wav", 2, 0, 48000.0);

    for (const auto& [reference, isEmpty, isNotEmpty] :
         { std::tuple ("hall.wav", false, true), { "silence.wav", true, true }, { "missing.wav", true, false } })
    {
        audio.fromBase64String (reference);
        EXPECT_EQ (audio.isEmpty(), isEmpty) << reference;
        EXPECT_EQ (audio.isNotEmpty(), isNotEmpty) << reference;
    }
}

TEST_F (AudioFile, RangeAndLoopAreClipped)
{
    audio.fromBase64String ("hall.wav");
    test::EventLog log (audio);

    // Cut to the whole file, 0 to 1000, which is the range already in use. So there is no event,
    // and setting the loop gives none either.
    audio.setRange ({ -100, 1000000000 });
    audio.setLoopRange ({ 100, 900 });
    EXPECT_EQ (log.tick(), "");

    audio.setRange ({ 200, 800 });
    EXPECT_EQ (log.take(), "redirected, index 1");
    // The loop of 100 to 900 is cut to the new range. With false it is given in positions of the
    // file, and with true it is counted from the start of the range: 200 to 800 becomes 0 to 600.
    EXPECT_EQ (audio.getLoopRange (false), Range (200, 800));
    EXPECT_EQ (audio.getLoopRange (true), Range (0, 600));
    EXPECT_EQ (audio.getTotalRange(), Range (0, 1000));

    const plyx::ExternalData view (&audio);
    EXPECT_EQ (view.numSamples, 600);
    EXPECT_EQ (view.sampleRate, 48000.0);
    // A channel index beyond the file is allowed. Index 5 gives the second channel here, whose
    // first sample in the range is 10000 + 200.
    EXPECT_EQ (view.getChannelBlock (5)[0], 10200.0f);
    // The view counts from the start of the range, so index 599 is sample 200 + 599 of the file.
    EXPECT_EQ (view.toAudioBuffer().getSample (0, 599), 799.0f);

    // Cut to 700 to 800, which is 500 to 600 when counted from 200.
    audio.setLoopRange ({ 700, 5000 });
    EXPECT_EQ (audio.getLoopRange (true), Range (500, 600));
    // Nothing of the loop from 700 to 800 lies within the new range, so the loop becomes the whole
    // range.
    audio.setRange ({ 100, 700 });
    EXPECT_EQ (audio.getLoopRange(), Range (100, 700));

    // juce::Range raises an end that lies before its start to the start, so this is an empty range
    // at 500, not one from 200 to 500.
    audio.setRange ({ 500, 200 });
    EXPECT_EQ (audio.getCurrentRange(), Range (500, 500));
    EXPECT_EQ (audio.getBuffer().getNumSamples(), 0);
}

TEST_F (AudioFile, LoadsAndUnloadsCanBeUndone)
{
    juce::UndoManager undo;
    audio.setUndoManager (&undo);
    // An undo manager alone doesn't make loads undoable. This one leaves no step, and so it is the
    // state that the last undo below returns to.
    audio.fromBase64String ("room.wav");
    EXPECT_FALSE (undo.canUndo());

    audio.setUseUndoForLoads (true);

    for (const auto* reference : { "hall.wav", "", "room.wav" })
    {
        // Unloading gives no audio, which the result says, as it does without undo.
        undo.beginNewTransaction();
        // The expected result is false only for the empty reference, whose first character is the
        // terminating 0. The repeated load is false each time, because nothing changes.
        EXPECT_EQ (audio.fromBase64String (reference), *reference != 0) << reference;
        EXPECT_FALSE (audio.fromBase64String (reference));
    }

    // Backwards from "room.wav": first the unloaded state with 0 samples, then "hall.wav" with
    // 1000, then the first "room.wav" with 300.
    for (const auto length : { 0, 1000, 300 })
    {
        undo.undo();
        EXPECT_EQ (audio.getTotalRange().getEnd(), length);
    }

    undo.redo();
    EXPECT_EQ (audio.toBase64String(), "hall.wav");

    // A load that gives no audio has still emptied the buffer, and undo brings the file back.
    undo.beginNewTransaction();
    EXPECT_FALSE (audio.fromBase64String ("missing.wav"));
    EXPECT_TRUE (audio.isEmpty());
    undo.undo();
    EXPECT_EQ (audio.toBase64String(), "hall.wav");
    EXPECT_EQ (audio.getTotalRange().getEnd(), 1000);
}

TEST_F (AudioFile, AnUndoStepDoesNotKeepItsBuffer)
{
    juce::UndoManager undo;
    Audio::Ptr other = new Audio();
    // Watches the buffer without keeping it alive, so it turns null as soon as the last owner lets
    // go.
    const juce::WeakReference<Audio> watcher (other.get());

    other->setProvider (provider);
    other->setUndoManager (&undo);
    other->setUseUndoForLoads (true);
    other->fromBase64String ("room.wav");
    other = nullptr;
    // The step finds its buffer gone and can't be carried out. JUCE clears the history when an
    // undo fails, so there is nothing to redo either.
    undo.undo();

    EXPECT_EQ (watcher.get(), nullptr);
    EXPECT_FALSE (undo.canRedo());
}

TEST_F (AudioFile, WhatWasHandedOutOutlivesTheNextLoad)
{
    audio.fromBase64String ("hall.wav");
    audio.setRange ({ 10, 20 });

    // Spans the whole file in spite of the range, as index 999 shows below. The view covers only
    // the ten samples from 10 to 19.
    const auto channel = audio.getChannelBuffer (1, true);
    const plyx::ExternalData view (&audio);

    juce::AudioBuffer<float> recording (1, 50);
    recording.clear();
    audio.loadFromEmbeddedData (recording, 22050.0);

    EXPECT_EQ (audio.toBase64String(), "{INTERNAL}");
    EXPECT_EQ (audio.getCurrentRange(), Range (0, 50));
    // Both still read the old file after the new load, so whoever holds them needs no notice of
    // the change.
    EXPECT_EQ (VariantBuffer::fromVar (channel)->getSample (999), 10999.0f);
    EXPECT_EQ (view.getChannelBlock (0)[9], 19.0f);

    audio.replaceBuffer (juce::AudioBuffer<float> (2, 7));
    // Replacing the buffer changes only the samples of the range. The whole file stays the
    // recording of 50 samples.
    EXPECT_EQ (audio.getRangeSamples()->getNumSamples(), 7);
    EXPECT_EQ (audio.getWholeFile()->getNumSamples(), 50);
}

TEST_F (AudioFile, ReadersOnOtherThreadsAlwaysSeeAWholeFile)
{
    struct Node final : Audio::Listener
    {
        explicit Node (Audio& file) : view (&file) {}
        // The player reads this view while it holds the data lock for reading, so the replacement
        // has to happen while that lock is held for writing.
        void bufferWasLoaded() override { view = plyx::ExternalData (view.obj); }
        void bufferWasModified() override {}
        plyx::ExternalData view;
    } node (audio);

    juce::UndoManager undo;
    audio.addListener (&node);
    audio.setUndoManager (&undo);
    audio.setUseUndoForLoads (true);
    // Loaded before the threads start, so the player never meets an empty block, on which front()
    // and back() would be undefined. It is also what each undo below returns to.
    audio.fromBase64String ("room.wav");

    std::atomic<bool> done { false };
    std::atomic<int> numBlocks { 0 }, numDrawings { 0 }, numTorn { 0 };

    std::thread player (
        [&]
        {
            // The allocation guard is made once and lasts for the whole loop, so it covers each
            // block. The lock is only tried: when a load holds it, the player skips its turn, as
            // an audio thread must not wait.
            for (const test::AllocationGuard audioThread; ! done; std::this_thread::yield())
                if (const SpinReadWriteLock::ScopedTryReadLock guard (&audio.getDataLock()); guard)
                {
                    const auto range = audio.getCurrentRange();
                    const auto block = node.view.getChannelBlock (0);
                    // Channel 0 holds its own indices, so a block for 200 to 800 must begin with
                    // 200 and end with 799. Any other pair means that the range and the samples
                    // come from different moments.
                    numTorn += block.front() != (float) range.getStart() || block.back() != (float) (range.getEnd() - 1)
                               || ! range.contains (audio.getLoopRange());
                    ++numBlocks;
                }
        });

    std::thread thumbnail (
        [&]
        {
            for (; ! done; ++numDrawings)
            {
                // Read without the data lock. The yield invites a load in between, and the file in
                // hand must still be whole: its peak is its last index, 299 or 999.
                const auto file = audio.getWholeFile();
                std::this_thread::yield();
                numTorn += file->getMagnitude (0, 0, file->getNumSamples()) != (float) (file->getNumSamples() - 1)
                           || audio.toBase64String().isEmpty();
            }
        });

    // Goes on beyond 100 rounds until both readers have had 100 turns, so the loads overlap with
    // reading on a slow machine too.
    for (int round = 0; round < 100 || numBlocks < 100 || numDrawings < 100; ++round)
    {
        undo.beginNewTransaction();
        EXPECT_TRUE (audio.fromBase64String ("hall.wav"));
        audio.setRange ({ 200, 800 });
        audio.setLoopRange ({ 300, 400 });
        // The load and both range changes belong to one transaction, so a single undo brings back
        // "room.wav" with its full range.
        undo.undo();
        EXPECT_EQ (audio.getCurrentRange(), Range (0, 300));
    }

    done = true;
    player.join();
    thumbnail.join();
    EXPECT_EQ (numTorn, 0);
}

TEST_F (AudioFile, ASampleSetIsBuiltFromThePoolAndLookedUpByNote)
{
    provider->loop = { 10, 20 };
    EXPECT_TRUE (audio.fromBase64String ("{XYZ::List}hall.wav,room.wav,hall.wav"));
    EXPECT_EQ (audio.getXYZProviderId(), "List");
    // "hall.wav" is listed twice, on keys 60 and 62, and both items share one sample from the
    // pool.
    EXPECT_EQ ((*audio.getXYZItems())[2].data, audio.getFirstXYZSample());

    const plyx::ExternalData view (&audio);
    // For a set, numSamples counts the items, here 3. The channels and the sample rate are those
    // of the first sample.
    EXPECT_EQ (std::tuple (view.isXYZ, view.numSamples, view.numChannels, view.sampleRate), std::tuple (true, 3, 2, 48000.0));

    VexaEvent event (VexaEvent::Type::NoteOn, 63, 100);
    NotePlayData note;
    // The three items end at key 62, so 63 finds nothing and leaves the note as it was.
    EXPECT_FALSE (Audio::findXYZSample (view, note, event));
    EXPECT_EQ (note.rootNote, -1.0);

    // The transposition counts in the lookup: 63 - 2 is 61, the key of "room.wav" with its 300
    // samples. The root note is the item's 48, not the key.
    event.setTransposeAmount (-2);
    ASSERT_TRUE (Audio::findXYZSample (view, note, event));
    EXPECT_EQ (std::tuple (note.rootNote, note.noteNumber, note.loopRange, note.channels[1].size()),
               std::tuple (48.0, 61.0, Range (10, 20), 300u));
    EXPECT_EQ (note.channels[0].data(), note.channels[1].data());

    // The items are in group 1, so the same key finds nothing for group 2.
    note.rrGroup = 2;
    EXPECT_FALSE (Audio::findXYZSample (view, note, event));

    audio.getXYZProvider()->removeFromPool (audio.getFirstXYZSample());
    EXPECT_FALSE (pool->loadFile ("hall.wav")->isOk());

    // Unloading empties the set but stays in its mode, with no items to find.
    EXPECT_TRUE (audio.fromBase64String ({}));
    EXPECT_TRUE (audio.isXYZ());
    EXPECT_EQ (plyx::ExternalData (&audio).numSamples, 0);
}

TEST_F (AudioFile, AMatchingItemWithoutSamplesIsPassedOverForTheNextOneThatHasThem)
{
    Audio::SampleReference::Ptr silent (new Audio::SampleReference()), sounding (new Audio::SampleReference());
    sounding->buffer.setSize (1, 100);
    sounding->buffer.clear();

    const Range all (0, 128);
    // Each item matches any key and velocity, so only the data sets them apart: none, a sample
    // with an empty buffer, and one that can sound.
    std::array<Audio::XYZItem, 3> items { Audio::XYZItem { all, all, 40.0, 1, nullptr }, Audio::XYZItem { all, all, 50.0, 1, silent },
                                          Audio::XYZItem { all, all, 60.0, 1, sounding } };

    plyx::ExternalData view (&audio);
    view.isXYZ = true;
    // The view is filled by hand and points into the array, which has to outlive it.
    view.data = items.data();
    view.numSamples = (int) items.size();

    NotePlayData note;
    ASSERT_TRUE (Audio::findXYZSample (view, note, VexaEvent (VexaEvent::Type::NoteOn, 64, 100)));
    EXPECT_EQ (note.rootNote, 60.0);
    EXPECT_EQ (note.channels[0].size(), 100u);
    EXPECT_EQ (note.channels[1].data(), note.channels[0].data()) << "a mono sample plays on both sides";
    EXPECT_EQ (note.loopRange, Range (0, 100)) << "a sample without a loop plays whole";

    // Leaves out the third item, so the lookup runs out of candidates and fails.
    view.numSamples = 2;
    EXPECT_FALSE (Audio::findXYZSample (view, note, VexaEvent (VexaEvent::Type::NoteOn, 64, 100)));
}

TEST_F (AudioFile, ASingleFilePlaysEveryNoteAtItsOwnSpeedUnlessALoadIsUnderWay)
{
    audio.fromBase64String ("{XYZ::List}room.wav");
    // Loading a plain file after a set returns the buffer to single-file mode.
    audio.fromBase64String ("hall.wav");
    audio.setRange ({ 100, 500 });
    audio.setLoopRange ({ 150, 200 });

    const plyx::ExternalData view (&audio);
    const VexaEvent event (VexaEvent::Type::NoteOn, 72, 100);
    NotePlayData note;

    ASSERT_TRUE (Audio::findXYZSample (view, note, event));
    // The root note is the note itself, so there is no change of pitch. The loop is counted from
    // the start of the range: 150 to 200 becomes 50 to 100.
    EXPECT_EQ (std::tuple (note.rootNote, note.loopRange, note.channels[1][0]), std::tuple (72.0, Range (50, 100), 10100.0f));
    EXPECT_FALSE (Audio::findXYZSample ({}, note, event));

    const SpinReadWriteLock::ScopedWriteLock loading (audio.getDataLock());
    // The lookup must give up and not wait for the lock. This thread keeps the lock until after
    // join(), so a lookup that waited would never return.
    std::thread ([&] { EXPECT_FALSE (Audio::findXYZSample (view, note, event)); }).join();
}

TEST_F (AudioFile, ANoteFindsNothingWhileAFileWaitsToBeDecodedAndDecodesNothing)
{
    audio.setDefersDecoding (true);
    EXPECT_TRUE (audio.fromBase64String ("HALL.wav"));

    const plyx::ExternalData view (&audio);
    NotePlayData note;
    // The lookup reports failure and leaves the load pending for someone else to complete, unlike
    // getSampleRate(), which would decode the file here.
    EXPECT_FALSE (Audio::findXYZSample (view, note, VexaEvent (VexaEvent::Type::NoteOn, 60, 100)));
    EXPECT_TRUE (provider->decodedOn.isEmpty()) << "the audio thread decodes nothing";
    EXPECT_NE (audio.getDeferredLoad(), nullptr);
}

TEST_F (AudioFile, ASetWithAMissingSampleIsEmptyAndAnnounced)
{
    // Starts from a set that works, so that the failing one has items to clear.
    audio.fromBase64String ("{XYZ::List}room.wav");
    test::EventLog log (audio);

    EXPECT_FALSE (audio.fromBase64String ("{XYZ::List}hall.wav,missing.wav"));
    EXPECT_EQ (audio.toBase64String(), "{XYZ::List}hall.wav,missing.wav");
    // One missing file discards the whole set: "hall.wav" could be read, but its item isn't kept.
    EXPECT_TRUE (audio.getXYZItems()->isEmpty());
    EXPECT_EQ (log.take(), "redirected, index 1");
}

TEST_F (AudioFile, AProviderThatIsNotOnOfferLeavesTheAudioAlone)
{
    audio.fromBase64String ("hall.wav");
    // Registering the same id again adds no second entry, so the list stays at one.
    audio.registerXYZProvider ("List", nullptr);
    EXPECT_EQ (audio.getAvailableXYZProviders().size(), 1);
    EXPECT_TRUE (Audio().getAvailableXYZProviders().isEmpty()) << "a provider belongs to one plug-in instance";

    audio.setXYZProvider ("List");
    EXPECT_TRUE (audio.isXYZ());
    // A deactivated provider is no longer listed or available to a reference, although it is still
    // registered.
    audio.setDeactivatedXYZProviders ({ juce::Identifier ("List") });
    EXPECT_TRUE (audio.getAvailableXYZProviders().isEmpty());

    // A deactivated provider, a name that was never registered, and a reference without its
    // closing brace. Each is refused, ends the set mode that was on before, and leaves the 1000
    // samples of "hall.wav" in place.
    for (const auto* reference : { "{XYZ::List}room.wav", "{XYZ::Single Sample}", "{XYZ::Unknown" })
    {
        EXPECT_FALSE (audio.fromBase64String (reference));
        EXPECT_FALSE (audio.isXYZ());
        EXPECT_EQ (audio.getBuffer().getNumSamples(), 1000);
    }
}
} // namespace
} // namespace vexa
