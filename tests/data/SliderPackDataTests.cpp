/*
 * Checks how a slider pack resizes, stores, restores, shares and reports its values. The fixture
 * pairs one pack with an event log, so a test can write through JSON, float arrays, text or script
 * buffers and then compare both the values and the events. In these tests log.take() yields what
 * has been delivered so far, while log.tick() first lets pending events through.
 */
#include "data/EventLog.h"
#include "data/ExternalData.h"
#include "data/FloatText.h"
#include "data/SliderPackData.h"
#include "support/AllocationGuard.h"

namespace vexa
{
namespace
{
using Values = std::vector<float>;

struct SliderPack : testing::Test
{
    Values values() const
    {
        juce::Array<float> copy;
        pack.writeToFloatArray (copy);
        return { copy.begin(), copy.end() };
    }

    void set (const char* json) { pack.setFromVar (juce::JSON::parse (json)); }

    SliderPackData pack;
    // Refers to the pack, so it must be declared after it and is destroyed before it.
    test::EventLog log { pack };
};

TEST_F (SliderPack, ResizingKeepsValuesAndFillsWithTheDefault)
{
    EXPECT_EQ (values(), Values (16, 1.0f));
    set ("[1, 2, 3]");
    // A new default applies to sliders added from now on; the three existing values stay.
    pack.setDefaultValue (0.5);

    // 3 is the current count, and 0 and -1 are not valid counts, so none of them may resize the
    // pack or notify.
    for (const auto unchanged : { 3, 0, -1 })
        pack.setNumSliders (unchanged);

    EXPECT_EQ (log.tick(), "");

    // Shrinking drops the 3 for good: growing back to 4 fills indices 2 and 3 with 0.5.
    pack.setNumSliders (2);
    EXPECT_EQ (log.take(), "redirected, index 1");
    pack.setNumSliders (4);
    EXPECT_EQ (values(), (Values { 1, 2, 0.5f, 0.5f }));
    EXPECT_EQ (pack.getValue (4), 0.5f);
    EXPECT_EQ (pack.getValue (-1), 0.5f);
}

TEST_F (SliderPack, SurvivesItsTextFormAndIgnoresGarbage)
{
    set ("[0.25, -7, 3]");
    const auto text = pack.toBase64String();
    // JUCE's text form starts with the byte count, and 3 floats of 4 bytes make 12.
    EXPECT_TRUE (text.startsWith ("12."));
    EXPECT_EQ (SliderPackData::base64ToVarArray (text), juce::JSON::parse ("[0.25, -7.0, 3.0]"));
    EXPECT_EQ (SliderPackData::varArrayToBase64 (juce::JSON::parse ("[0.25, -7, 3]")), text);

    set ("[1]");
    EXPECT_TRUE (pack.fromBase64String (text));
    EXPECT_EQ (log.take(), "redirected, index 1");

    pack.fromBase64 ({});

    for (const auto& garbage : test::garbageTexts)
        pack.fromBase64 (garbage);

    EXPECT_EQ (values(), (Values { 0.25f, -7, 3 }));
    EXPECT_EQ (log.tick(), "");
}

TEST_F (SliderPack, StoresZeroForWhatIsNoNormalNumber)
{
    pack.fromBase64 (encodeFloats (Values { 1, 1, NAN, 4 }));
    pack.setValue (1, INFINITY);
    // 1.0e-40 is below the smallest normal float, so 0 is stored. The array has one element and
    // leaves the rest alone: 1, 1, 0, 4 became 1, 0, 0, 4 through the infinity and now becomes 0,
    // 0, 0, 4.
    pack.setFromFloatArray ({ 1.0e-40f });
    EXPECT_FALSE (pack.setValue (4, 9.0f));
    EXPECT_EQ (values(), (Values { 0, 0, 0, 4 }));
}

TEST_F (SliderPack, EditsCanBeUndone)
{
    juce::UndoManager undo;
    pack.setUndoManager (&undo);
    set ("[1, 2, 3]");

    pack.setValue (0, 5.0f);
    EXPECT_FALSE (undo.canUndo());

    EXPECT_TRUE (pack.setValue (1, 6.0f, juce::sendNotificationSync, true));
    // Without a new transaction, one undo would take back both edits.
    undo.beginNewTransaction();
    pack.setFromFloatArray ({ 8.0f, 9.0f }, juce::sendNotificationSync, true);
    EXPECT_EQ (values(), (Values { 8, 9, 3 }));
    log.take();

    undo.undo();
    EXPECT_EQ (values(), (Values { 5, 6, 3 }));
    undo.undo();
    EXPECT_EQ (values(), (Values { 5, 2, 3 }));
    // Undoing the array edit reports -1, for the whole content; undoing the single edit reports
    // its slider index.
    EXPECT_EQ (log.take(), "change -1, index 1, change 1, index 1");
}

TEST_F (SliderPack, PreallocatedItResizesOnTheAudioThread)
{
    set ("[1, 2]");
    pack.setPreallocatedLength (4);
    EXPECT_EQ (values(), (Values { 1, 2 }));

    // The count is capped at the reserved 4, and sliders revealed there hold 0, not the default of
    // 1.
    pack.setNumSliders (9);
    EXPECT_EQ (values(), (Values { 1, 2, 0, 0 }));
    set ("[5, 6, 7, 8, 9]");
    EXPECT_EQ (values(), (Values { 5, 6, 7, 8 }));

    pack.setPreallocatedLength (0);
    pack.setNumSliders (5);
    EXPECT_EQ (values(), (Values { 5, 6, 7, 8, 1 }));

    // Has no log attached, because a resize notifies synchronously and a listener would then run
    // inside the guard.
    SliderPackData unobserved;
    unobserved.setPreallocatedLength (32);

    {
        const test::AllocationGuard audioThread;
        unobserved.setNumSliders (20);
        unobserved.setValue (19, 0.5f, juce::sendNotificationAsync);
        unobserved.setDisplayedIndex (19);
    }

    EXPECT_EQ (unobserved.getValue (19), 0.5f);
}

TEST_F (SliderPack, ScriptBuffersAndViewsOutliveItsStorage)
{
    set ("[1, 2]");
    pack.setPreallocatedLength (4);

    const VariantBuffer::Ptr held = VariantBuffer::fromVar (pack.getDataArray());
    const plyx::ExternalData view (&pack);

    // The held buffer follows the pack to the larger storage, so writing 7 reaches the pack. The
    // view keeps the first storage alive and still reads 1.
    pack.setPreallocatedLength (8);
    held->setSample (0, 7.0f);
    EXPECT_EQ (pack.getValue (0), 7.0f);

    // Leaving preallocated mode separates the two: the pack goes on with storage of its own and
    // the buffer keeps its 7.
    pack.setPreallocatedLength (0);
    pack.setValue (0, 8.0f);
    EXPECT_EQ (held->getSample (0), 7.0f);
    EXPECT_EQ (view.getChannelBlock (0)[0], 1.0f);
}

TEST_F (SliderPack, SharesAScriptBufferButNeverDependsOnIt)
{
    const auto buffer = VariantBuffer::copyOf (Values { 1, 2 });
    pack.setFromVar (buffer.get());
    buffer->setSample (1, 5.0f);
    buffer->detach();
    VariantBuffer::fromVar (pack.getDataArray())->setSample (0, 4.0f);
    EXPECT_EQ (values(), (Values { 4, 5 }));

    Values block { 6, 7 };
    // Memory that the buffer merely refers to is copied, since the pack could not keep it alive.
    // Clearing the block afterwards must not show.
    pack.setFromVar (new VariantBuffer (block.data(), 2));
    block[0] = 0.0f;
    EXPECT_EQ (values(), (Values { 6, 7 }));
}

TEST_F (SliderPack, ItsListenerHearsEachKindOfEvent)
{
    struct : SliderPackData::Listener
    {
        void sliderValuesChanged (SliderPackData* data, int index) override { heard << "value " << data->getValue (index) << ";"; }
        void sliderCountChanged (SliderPackData* data) override { heard << "count " << data->getNumSliders() << ";"; }
        void displayedIndexChanged (SliderPackData*, int index) override { heard << "at " << index << ";"; }
        juce::String heard;
    } listener;

    pack.addListener (&listener);
    pack.setDisplayedIndex (3);
    log.tick();
    pack.setValue (2, 0.5f, juce::sendNotificationSync);
    pack.setNumSliders (4);
    pack.removeListener (&listener);
    pack.setNumSliders (5);

    EXPECT_EQ (listener.heard, "at 3;value 0.5;at 3;count 4;at 3;");
}
} // namespace
} // namespace vexa
