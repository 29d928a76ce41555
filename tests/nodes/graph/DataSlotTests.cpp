/*
 * Checks how a node's data slot chooses between an object embedded in it and one that the
 * network's holder owns, and what follows when that choice or the object changes. The slot's tree
 * drives it: Index -1 stands for the embedded object, 0 for the holder's first, and a write to the
 * property rebinds the slot before the call returns. Tests reach the slot through WrapperNode and
 * often compare pointers, since the holder's object is shared. Where a loader or an asynchronous
 * message is involved, they pump the message loop before reading the result.
 */
#include "core/services/XYZProviderRegistry.h"
#include "data/FilterDataObject.h"
#include "data/SliderPackData.h"
#include "data/Table.h"
#include "data/ring/SimpleRingBuffer.h"
#include "nodes/graph/NetworkFixture.h"
#include "nodes/graph/data/DynamicDataSlot.h"
#include "nodes/graph/node/InterpretedNode.h"
#include "nodes/graph/node/Parameter.h"
#include "nodes/library/filters/Convolution.h"
#include "support/MessageLoop.h"
#include "support/Signals.h"
#include "support/Threads.h"

namespace vexa::test
{
using namespace nodalis;

namespace
{
// Records the new source of each change it hears of, in order, so a test can compare the whole
// sequence and catch a missing, doubled or misplaced notice.
struct SourceCounter : ComplexDataUIBase::SourceListener
{
    void sourceHasChanged (ComplexDataUIBase*, ComplexDataUIBase* newSource) override { sources.push_back (newSource); }

    std::vector<ComplexDataUIBase*> sources;
};

struct AudioFileSlot : NetworkFixture
{
    AudioFileSlot() { holder.audioFile->loadFromEmbeddedData (makeNoise (2, 1000, 4, 0.1f), 44100.0); }

    DspNetwork::Ptr build (const juce::ValueTree& convolution)
    {
        DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net", { convolution })), false));
        network->setEnableUndoManager (true);
        return network;
    }

    // The caller must have built a node with this id; the reference cast throws std::bad_cast if
    // it is not a WrapperNode.
    static data::pimpl::dynamic_base& getSlot (DspNetwork& network)
    {
        return *dynamic_cast<WrapperNode&> (*network.getNodeWithId ("convolution")).getDataSlot();
    }

    // Nests the properties as ComplexData, AudioFiles, AudioFile, where a slot finds its stored
    // state when the network is built. With an Index of 0 the node starts out on the holder's file
    // instead of its embedded one.
    static juce::ValueTree withAudioFile (const juce::NamedValueSet& properties)
    {
        auto node = makeNode ("filters.convolution", "convolution");
        juce::ValueTree file ("AudioFile");

        for (const auto& [id, value] : properties)
            file.setProperty (id, value, nullptr);

        node.addChild (juce::ValueTree ("ComplexData", {}, { juce::ValueTree ("AudioFiles", {}, { file }) }), -1, nullptr);
        return node;
    }
};
} // namespace

TEST_F (AudioFileSlot, BindsTheHoldersFileByIndexAndTheEmbeddedOneAgainThroughUndo)
{
    auto network = build (makeNode ("filters.convolution", "convolution"));
    auto& slot = getSlot (*network);
    auto* embedded = slot.getInternalData();
    EXPECT_EQ (slot.getCurrentlyUsedData(), embedded);
    EXPECT_EQ ((int) slot.getSlotTree()["Index"], -1);

    SourceCounter editor;
    slot.getSourceWatcher().addSourceListener (&editor);

    auto* node = network->getNodeWithId ("convolution");
    ASSERT_TRUE (node->setComplexDataIndex ("AudioFile", 0, 0));
    EXPECT_EQ (slot.getCurrentlyUsedData(), holder.audioFile.get());
    // Closes the first step, so that the undo below takes back the return to -1 alone and lands on
    // the holder's file, not on the state before the binding.
    network->getUndoManager (true)->beginNewTransaction();

    slot.getSlotTree().setProperty ("Index", -1, network->getUndoManager());
    EXPECT_EQ (slot.getCurrentlyUsedData(), embedded);
    network->getUndoManager (true)->beginNewTransaction();

    ASSERT_TRUE (network->undo());
    EXPECT_EQ (slot.getCurrentlyUsedData(), holder.audioFile.get());
    // One notice for each of the three rebinds, the undone one included: holder, embedded, holder.
    EXPECT_EQ (editor.sources, (std::vector<ComplexDataUIBase*> { holder.audioFile.get(), embedded, holder.audioFile.get() }));

    // A convolution has no table slot, and 1 is out of range where 0 was accepted above; both
    // calls answer false.
    EXPECT_FALSE (node->setComplexDataIndex ("Table", 0, 0));
    EXPECT_FALSE (node->setComplexDataIndex ("AudioFile", 1, 0));
    slot.getSourceWatcher().removeSourceListener (&editor);
}

/** Told by its processor that the host renders offline, a network's convolution hands a new impulse over where it would
    in real time, 100 ms after the next block starts, waiting for its loader there if need be, so that a render comes out
    the same each time. */
TEST_F (AudioFileSlot, AConvolutionRenderedOfflineHandsANewImpulseOverWhereItWouldLive)
{
    holder.audioFile->loadFromEmbeddedData (makeConstant (2, 2000, 0.5f), 44100.0);
    auto network = build (withAudioFile ({ { "Index", 0 } }));
    network->setNumChannels (2);
    network->prepareToPlay (44100.0, 512.0);

    // The static_cast is not checked at run time, so the template arguments must name exactly the
    // type behind the node's opaque object.
    auto& convolution = static_cast<wrap::data<filters::convolution, data::dynamic::audiofile>*> (
                            dynamic_cast<InterpretedNode&> (*network->getNodeWithId ("convolution")).getOpaqueNode().getObjectPtr())
                            ->node;
    ASSERT_TRUE (pumpUntil ([&] { return ! convolution.isReloading(); }));

    // A click ends each block, so that the input is never silent for long enough that the reverb rests, which would put a
    // change in force at once. The response to a unit impulse is half its level, and the sample read hears two clicks.
    const auto respond = [&]
    {
        auto block = makeConstant (2, 4096, 0.0f);
        block.setSample (0, 4095, 1.0f);
        network->process (block); // a swap's crossfade ends in here
        block.clear();
        block.setSample (0, 0, 1.0f);
        block.setSample (0, 4095, 1.0f);
        network->process (block);
        // Sample 100 comes 100 samples after the click at 0 and 101 after the one that ended the
        // block before, both within the 2000 samples of the impulse. At level 0.5 each adds 0.25,
        // which makes 0.5; the click at 4095 is still to come.
        return block.getSample (0, 100);
    };

    EXPECT_NEAR (respond(), 0.5f, 1.0e-4);

    // The processor tree tells the processor, and the network its nodes with the next block.
    holder.nonRealtimeModeChanged (true);
    respond();

    const auto handOver = [&] (float level)
    {
        holder.audioFile->loadFromEmbeddedData (makeConstant (2, 2000, level), 44100.0);
        getSlot (*network).updateExternalData();
    };

    // The first of respond()'s two blocks comes before the hand-over, the second too, 4096 samples on.
    for (const auto offline : { true, false })
    {
        SCOPED_TRACE (offline ? "offline" : "live");
        holder.nonRealtimeModeChanged (offline);
        // The mode travels with a block, so one response runs before the file changes and the
        // hand-over starts under the mode being tested.
        respond();
        handOver (offline ? -0.5f : 1.0f);
        // 100 ms are 4410 samples at 44100 Hz. The value is read at 4096 + 100 = 4196 samples
        // after the first block starts, which is still the old impulse.
        EXPECT_NEAR (respond(), offline ? 0.5f : -0.5f, 1.0e-4) << "the old impulse";
        // This call's first block begins at 8192, past the 4410, and takes the rest of the
        // crossfade; its second reads the new impulse alone. The live pass starts from the -0.5
        // that the offline pass left behind.
        EXPECT_NEAR (respond(), offline ? -0.5f : 1.0f, 1.0e-4);
    }
}

TEST (AudioFileSlotLifetime, ASlotMayGoWhileAnotherThreadTellsItThatItsFileWasReplaced)
{
    // As the reverb's loader does when it has decoded the slot's file, while the node goes.
    struct Sink
    {
        void setExternalData (const plyx::ExternalData&, int) {}
    } sink;

    auto slot = std::make_unique<data::dynamic::audiofile> (data::DataReceiver::bind (sink), 0);
    ASSERT_NE (slot->getCurrentlyUsedData(), nullptr);

    // The lambda owns a counted reference to the file, taken before the thread starts, so the file
    // lives on when the slot goes and only the slot's own end is put to the test.
    const Repeater announcer ([file = ComplexDataUIBase::Ptr (slot->getCurrentlyUsedData())]
                              { file->getUpdater().sendContentRedirectedMessage(); });
    // Makes sure that the other thread is in full swing, so the reset falls among its messages and
    // not before them.
    announcer.waitForCalls (100);
    // Nothing is expected after this: a failure shows as a crash or a hang. The announcer is still
    // alive here, as it goes out of scope later.
    slot.reset();
}

TEST_F (AudioFileSlot, KeepsAStoredRangeAfterLoading)
{
    // The range 100 to 200 lies inside the 1000 samples that the fixture loaded. Binding must
    // apply it to the buffer and leave the stored values as they are.
    auto network = build (withAudioFile ({ { "Index", 0 }, { "EmbeddedData", -1 }, { "MinValue", 100 }, { "MaxValue", 200 } }));
    auto& slot = getSlot (*network);

    ASSERT_EQ (slot.getCurrentlyUsedData(), holder.audioFile.get());
    EXPECT_EQ (holder.audioFile->getCurrentRange(), juce::Range<int> (100, 200));
    EXPECT_EQ ((int) slot.getSlotTree()["MinValue"], 100);
    EXPECT_EQ ((int) slot.getSlotTree()["MaxValue"], 200);
}

TEST_F (AudioFileSlot, AFreshNodeStoresAnEmbeddedSlot)
{
    auto network = build (makeNode ("filters.one_pole", "convolution"));
    const auto slots = network->getNodeWithId ("convolution")->getValueTree().getChildWithName ("ComplexData").getChildWithName ("Filters");

    ASSERT_EQ (slots.getNumChildren(), 1);
    EXPECT_EQ ((int) slots.getChild (0)["Index"], -1);
    EXPECT_EQ ((int) slots.getChild (0)["EmbeddedData"], -1);

    // It answers for the object that it holds, as the holder of a module does.
    EXPECT_TRUE (dynamic_cast<WrapperNode&> (*network->getNodeWithId ("convolution")).getDataSlot()->confirmDataObject());
}
TEST_F (AudioFileSlot, AFileOfTheHolderWithoutAnUpdaterGetsThePooledOneAndSendsItsEventsThroughIt)
{
    struct EventCounter : ComplexDataUIUpdaterBase::EventListener
    {
        void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var) override
        {
            contentEvents += type == ComplexDataUIUpdaterBase::EventType::ContentChange ? 1 : 0;
        }

        int contentEvents = 0;
    };

    // Were an updater already set, the comparison after the build would prove nothing about who
    // set it.
    ASSERT_EQ (holder.audioFile->getUpdater().getGlobalUIUpdater(), nullptr);
    auto network = build (withAudioFile ({ { "Index", 0 } }));
    auto& slot = getSlot (*network);
    ASSERT_EQ (slot.getCurrentlyUsedData(), holder.audioFile.get());
    EXPECT_EQ (holder.audioFile->getUpdater().getGlobalUIUpdater(), controller.getGlobalUIUpdater());

    // Without a timer an event from another thread would wait for ever.
    EventCounter counter;
    holder.audioFile->getUpdater().addEventListener (&counter);
    holder.audioFile->getUpdater().sendContentChangeMessage (juce::sendNotificationAsync, -1);
    EXPECT_TRUE (pumpUntil ([&] { return counter.contentEvents > 0; }));
    holder.audioFile->getUpdater().removeEventListener (&counter);
}

TEST_F (AudioFileSlot, AChangeOfOneSlotMakesTheOthersOfTheSameObjectLookAgain)
{
    // Both nodes need ids of their own, so the one from withAudioFile() is overwritten.
    // setProperty() returns a reference to a temporary, but the lambda returns a plain ValueTree,
    // a copy that shares the same data.
    const auto file = [] (const char* id) { return withAudioFile ({ { "Index", 0 } }).setProperty ("ID", id, nullptr); };
    DspNetwork::Ptr network (
        new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net", { file ("first"), file ("second") })), false));
    auto& first = *dynamic_cast<WrapperNode&> (*network->getNodeWithId ("first")).getDataSlot();
    auto& second = *dynamic_cast<WrapperNode&> (*network->getNodeWithId ("second")).getDataSlot();
    ASSERT_EQ (second.getCurrentlyUsedData(), holder.audioFile.get());

    SourceCounter editor;
    second.getSourceWatcher().addSourceListener (&editor);

    // The holder's own file is replaced behind the slots' backs; the first slot's next change makes the second see it.
    holder.audioFile = new MultiChannelAudioBuffer();
    first.getSlotTree().setProperty ("Index", -1, nullptr);
    EXPECT_EQ (second.getCurrentlyUsedData(), holder.audioFile.get());

    first.getSlotTree().setProperty ("Index", 0, nullptr);
    // Setting the first slot back to 0 leaves the second on the object it already had, so no
    // further notice comes and the list still has one entry.
    EXPECT_EQ (editor.sources, (std::vector<ComplexDataUIBase*> { holder.audioFile.get() }));
    second.getSourceWatcher().removeSourceListener (&editor);
}

TEST_F (NetworkFixture, ADisplaySlotPassesItsStoredPropertiesToTheBuffer)
{
    DspNetwork::Ptr network (
        new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net", { makeNode ("core.peak", "peak") })), false));
    auto& slot = *dynamic_cast<WrapperNode&> (*network->getNodeWithId ("peak")).getDataSlot();
    auto* buffer = slot.getDisplayBuffer (0);
    ASSERT_NE (buffer, nullptr);

    const auto ids = buffer->getPropertyIds();
    ASSERT_TRUE (ids.contains ("BufferLength"));

    slot.getSlotTree().setProperty ("BufferLength", 4096, nullptr);
    EXPECT_EQ ((int) buffer->getProperty ("BufferLength"), 4096);
}

TEST_F (NetworkFixture, ASliderPackSlotTakesItsStoredSliderCountAndIgnoresOneBelowOne)
{
    auto pack = makeNode ("math.pack", "pack");
    juce::ValueTree stored ("SliderPack", { { "Index", -1 }, { "EmbeddedData", -1 }, { "NumParameters", 8 } });
    pack.addChild (juce::ValueTree ("ComplexData", {}, { juce::ValueTree ("SliderPacks", {}, { stored }) }), -1, nullptr);

    DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net", { pack })), false));
    auto& slot = *dynamic_cast<WrapperNode&> (*network->getNodeWithId ("pack")).getDataSlot();
    auto* sliders = slot.getSliderPack (0);
    ASSERT_NE (sliders, nullptr);
    EXPECT_EQ (sliders->getNumSliders(), 8);

    // The rows run on one pack and build on each other: 0 and -3 leave the 8 from loading, 5 is
    // taken, and 1 is the lowest count accepted.
    for (const auto& [count, expected] : std::vector<std::pair<int, int>> { { 0, 8 }, { -3, 8 }, { 5, 5 }, { 1, 1 } })
    {
        slot.getSlotTree().setProperty ("NumParameters", count, nullptr);
        EXPECT_EQ (sliders->getNumSliders(), expected) << "NumParameters " << count;
    }
}

/** Holds one filter display besides the audio file. */
struct FilterHolderEffect : NetworkHolderEffect
{
    using NetworkHolderEffect::NetworkHolderEffect;

    int getNumDataObjects (plyx::ExternalData::DataType type) const override
    {
        return type == plyx::ExternalData::DataType::Filter ? 1 : NetworkHolderEffect::getNumDataObjects (type);
    }

    FilterDataObject* getFilterData (int index) override { return index == 0 ? filter.get() : nullptr; }

    FilterDataObject::Ptr filter { new FilterDataObject() };
};

TEST (FilterSlot, AFilterThatGoesLeavesTheSharedDisplayToTheOthers)
{
    TestController controller;
    FilterHolderEffect holder { &controller };

    // Stores Index 0 in the node's filter slot, so the nodes of both networks share the holder's
    // one display.
    const auto filterOn = [] (const juce::String& id)
    {
        auto node = makeNode ("filters.one_pole", id);
        juce::ValueTree slot ("Filter", { { "Index", 0 }, { "EmbeddedData", -1 } });
        node.addChild (juce::ValueTree ("ComplexData", {}, { juce::ValueTree ("Filters", {}, { slot }) }), -1, nullptr);
        return node;
    };

    DspNetwork::Ptr kept (new DspNetwork (holder, makeNetwork ("kept", makeNode ("container.chain", "kept", { filterOn ("a") })), false));
    DspNetwork::Ptr going (new DspNetwork (holder, makeNetwork ("going", makeNode ("container.chain", "going", { filterOn ("b") })), false));
    ASSERT_EQ (dynamic_cast<WrapperNode&> (*kept->getNodeWithId ("a")).getDataSlot()->getFilterData (0), holder.filter.get());
    EXPECT_EQ (holder.filter->getNumProviders(), 2);

    // Dropping the last reference destroys the network and its nodes, which must take off their
    // own registration and leave the other's: 2 becomes 1, then 0.
    going = nullptr;
    EXPECT_EQ (holder.filter->getNumProviders(), 1);

    kept = nullptr;
    EXPECT_EQ (holder.filter->getNumProviders(), 0);
}

TEST_F (AudioFileSlot, OffersTheSampleSetsThatTheControllerKnows)
{
    // Just the name is looked for below, so a maker that returns null will do.
    controller.getService<XYZProviderRegistry>().add ("SampleMap", [] { return nullptr; });
    auto network = build (makeNode ("filters.convolution", "convolution"));
    auto* embedded = dynamic_cast<MultiChannelAudioBuffer*> (getSlot (*network).getInternalData());

    ASSERT_NE (embedded, nullptr);
    EXPECT_TRUE (embedded->getAvailableXYZProviders().contains ("SampleMap"));
}

TEST_F (NetworkFixture, AnEditOfTheEmbeddedTableIsStoredAndUndone)
{
    DspNetwork::Ptr network (
        new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net", { makeNode ("core.table", "table") })), false));
    network->setEnableUndoManager (true);

    auto& slot = *dynamic_cast<WrapperNode&> (*network->getNodeWithId ("table")).getDataSlot();
    auto* table = slot.getTable (0);
    ASSERT_NE (table, nullptr);
    const auto before = table->toBase64String();

    network->getUndoManager (true)->beginNewTransaction();
    table->addTablePoint (0.5f, 0.25f);
    EXPECT_NE (table->toBase64String(), before);
    // The edit reaches the slot's tree later, by way of the message loop. The wait has to come
    // before the next transaction starts, so that the stored change belongs to the step that is
    // undone.
    ASSERT_TRUE (pumpUntil ([&] { return slot.getSlotTree()["EmbeddedData"].toString() == table->toBase64String(); }));

    network->getUndoManager (true)->beginNewTransaction();
    ASSERT_TRUE (network->undo());
    // The undo has to reach the table itself, not just the stored string.
    EXPECT_EQ (table->toBase64String(), before);
}

} // namespace vexa::test
