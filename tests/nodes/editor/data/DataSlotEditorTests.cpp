/*
 * Drives the editors of node data slots with real clicks, posted messages and painted pixels, and
 * checks the look and feel that draws their contents. The DataSlotEditors fixture builds a network
 * around one node, shows an editor for that node's slot in a window and answers the slot's popup
 * menu from a queue of choices. A choice changes the slot's "Index" property, while the editor
 * rebuilds later on the message loop, so tests pump messages between a change and what they expect
 * to see. The NodeDataLookAndFeel tests need no network: they paint into images and compare
 * pixels.
 */
#include "data/SliderPackData.h"
#include "data/Table.h"
#include "data/ring/SimpleRingBuffer.h"
#include "nodes/editor/EditorFixture.h"
#include "nodes/editor/ModulationSourceBaseComponent.h"
#include "nodes/editor/NodeComponent.h"
#include "nodes/editor/NodeComponentTable.h"
#include "nodes/editor/data/DataSlotEditor.h"
#include "nodes/editor/data/OpaqueNodeDataEditor.h"
#include "nodes/editor/data/RingBufferPropertyEditor.h"
#include "nodes/runtime/OpaqueNode.h"
#include "nodes/graph/NetworkHolder.h"
#include "nodes/graph/node/InterpretedNode.h"
#include "support/MessageLoop.h"
#include "support/Painting.h"
#include "support/Signals.h"
#include "support/SyntheticInput.h"
#include "core/support/TestController.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/JSONEditor.h"
#include "ui/widgets/ComponentTree.h"
#include "ui/widgets/audio/MultiChannelAudioBufferDisplay.h"
#include "ui/widgets/audio/VexaAudioThumbnail.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace vexa::test
{
using namespace nodalis;
using namespace nodalis::data::ui::pimpl;

namespace
{
/** A holder of shared tables and slider packs that makes the one past the last when it is asked for it. */
struct SharedDataHolder : NetworkHolderEffect
{
    using NetworkHolderEffect::NetworkHolderEffect;

    // The counts come from the arrays themselves, so the slot menu lists the tables and packs made
    // so far and nothing more. Other data types keep the answer of the base class.
    int getNumDataObjects (plyx::ExternalData::DataType type) const override
    {
        switch (type)
        {
            case plyx::ExternalData::DataType::Table: return tables.size();
            case plyx::ExternalData::DataType::SliderPack: return packs.size();
            default: return NetworkHolderEffect::getNumDataObjects (type);
        }
    }

    // Index equal to the size appends one table: on an empty holder, index 0 makes the first. An
    // index further out makes nothing, and the array's bounds-checked access then yields null.
    Table* getTable (int index) override
    {
        if (index == tables.size())
            tables.add (new SampleLookupTable());

        return tables[index].get();
    }

    SliderPackData* getSliderPack (int index) override
    {
        if (index == packs.size())
            packs.add (new SliderPackData());

        return packs[index].get();
    }

    // The arrays hold a reference to every object they made, so the raw pointers handed out by the
    // getters stay valid for the life of the holder, even after the node that used them is gone.
    juce::ReferenceCountedArray<Table> tables;
    juce::ReferenceCountedArray<SliderPackData> packs;
};

/** Notes the menus that it is shown, and answers each with the next of its choices. */
struct MenuPrompts : TestPrompts
{
    // Records the menu before answering it, so a test sees the texts and ticks as they were when
    // the menu opened, not as the choice leaves them. Separators are left out, so a position in
    // the lists counts real entries.
    void chooseFromMenu (const juce::PopupMenu& menu, juce::Component*, Reply<int> reply) override
    {
        juce::StringArray texts;
        juce::Array<bool> ticks;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator)
            {
                texts.add (it.getItem().text);
                ticks.add (it.getItem().isTicked);
            }

        items.push_back (texts);
        ticked.push_back (ticks);
        // An empty queue answers 0, which is also what a menu gives when it is dismissed without a
        // choice.
        const auto answer = choices.empty() ? 0 : choices.front();

        if (! choices.empty())
            choices.erase (choices.begin());

        // The reply is posted instead of called here, so the code that opened the menu returns
        // first, as it does with a real asynchronous menu. Both values are captured by copy
        // because this call is over when the message runs.
        juce::MessageManager::callAsync ([reply, answer] { reply (answer); });
    }

    // Runs parallel to the ticks: entry n of both describes the n-th menu shown, and within it
    // position k of both describes the same item.
    std::vector<juce::StringArray> items;
    std::vector<juce::Array<bool>> ticked;
    // Consumed from the front. A choice is the result of a menu item and not its position: 1
    // answers "Embedded" at position 0, and 9000 answers "Edit Properties" at the end.
    std::vector<int> choices;
};

/** The pixels of the area that are clearly brighter in the first image than in the second. */
int countBrighter (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    // Brightness runs from 0 to 1, and the margin of 0.2 passes over faint differences: a pixel of
    // 0.5 counts against one of 0.25, but not against one of 0.35.
    int n = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y).getPerceivedBrightness() > b.getPixelAt (x, y).getPerceivedBrightness() + 0.2f)
                ++n;

    return n;
}

struct DataSlotEditors : ::testing::Test
{
    DataSlotEditors() { controller.setPrompts (&prompts); }

    // The editor goes first because it shows a slot of the network. The messages posted up to then
    // are delivered while the network still exists, and the network is let go last.
    ~DataSlotEditors() override
    {
        editor.reset();
        pumpPending();
        network = nullptr;
    }

    // Replaces the fixture's network with a chain that holds the one given node. References to
    // nodes or slots taken before this call belong to the earlier network and must not be used
    // after it. Undo is switched on so that a change of slot can be taken back.
    DspNetwork& build (const juce::ValueTree& node)
    {
        network = new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net", { node })), false);
        network->setEnableUndoManager (true);
        pumpPending();
        return *network;
    }

    // The id must name an existing WrapperNode that has a data slot. A node of another type throws
    // std::bad_cast here; a missing slot is not checked for.
    data::pimpl::dynamic_base& slotOf (const juce::String& id) const
    {
        return *dynamic_cast<WrapperNode&> (*network->getNodeWithId (id)).getDataSlot();
    }

    // The fixture keeps the editor, so the returned reference holds until the next call or until
    // the editor is reset. The final cast also makes sure that the default editor is a
    // slot_editor.
    slot_editor& show (const juce::String& id, bool withDragArea = false)
    {
        editor = createDefaultSlotEditor (slotOf (id), controller.getGlobalUIUpdater(), withDragArea);
        showInWindow (*editor);
        pumpPending();
        return dynamic_cast<slot_editor&> (*editor);
    }

    /** A real click on the slot button, and the menu's answer delivered. */
    void openSlotMenu (slot_editor& e, int choice)
    {
        // The answer is queued before the click, because the prompts take it at the moment the
        // menu opens. The last pump delivers the posted reply, so the choice has been acted on
        // when this returns. A failed ASSERT leaves this helper, but not the test that called it.
        prompts.choices.push_back (choice);
        const auto menusBefore = prompts.items.size();
        // The button's bounds are relative to the slot editor, which is also the component
        // clicked. At 512 by 130 the centre is (487 + 11, 105 + 11), so the click lands at (498,
        // 116).
        WindowMouse (e).click (e.getSlotButton().getBounds().getCentre().toFloat());
        ASSERT_TRUE (pumpUntil ([&] { return prompts.items.size() > menusBefore; }));
        pumpPending();
    }

    // Members are destroyed from the bottom up, so each goes before what it was built on: the
    // editor before the network, the network before the holder, the holder before the controller.
    TestController controller;
    MenuPrompts prompts;
    SharedDataHolder holder { &controller };
    DspNetwork::Ptr network;
    std::unique_ptr<juce::Component> editor;
};
} // namespace

TEST_F (DataSlotEditors, ATableSlotSwitchesToANewSharedTableAndBackThroughUndo)
{
    build (makeNode ("core.table", "table"));
    auto& slot = slotOf ("table");
    auto& e = show ("table");
    auto* embeddedEditor = e.getDataEditor();
    ASSERT_NE (dynamic_cast<TableEditor*> (embeddedEditor), nullptr);
    EXPECT_EQ (e.getBounds().getWidth(), 512);
    EXPECT_EQ (e.getBounds().getHeight(), 130);
    // The button is 22 pixels square and keeps 3 pixels from the right and bottom edges: 487 + 22
    // = 509 of 512, and 105 + 22 = 127 of 130.
    EXPECT_EQ (e.getSlotButton().getBounds(), juce::Rectangle<int> (512 - 25, 130 - 25, 22, 22));
    EXPECT_EQ (e.getSlotButton().getName(), juce::String ("Table"));
    // A margin of 28 on both sides leaves 512 - 56 = 456 pixels of width. The table starts 3
    // pixels from the top and reaches the bottom edge.
    EXPECT_EQ (embeddedEditor->getBounds(), juce::Rectangle<int> (28, 3, 512 - 56, 127));

    // Painted before anything changes, as the baseline against which the frame and the number are
    // counted later.
    const auto plain = paintToImage (e);
    // With no shared table yet, result 2 is "Add new external Table". It sets index 0, which
    // equals the holder's count, so looking up that index makes the table.
    openSlotMenu (e, 2);
    ASSERT_EQ (prompts.items.size(), 1u);
    EXPECT_EQ (prompts.items[0], (juce::StringArray { "Embedded", "Add new external Table" }));
    EXPECT_EQ (prompts.ticked[0], (juce::Array<bool> { true, false }));

    EXPECT_EQ ((int) slot.getSlotTree()["Index"], 0);
    ASSERT_EQ (holder.tables.size(), 1);
    EXPECT_EQ (slot.getCurrentlyUsedData(), holder.tables[0].get());

    // The posted rebuild shows the shared table, under the dashed frame and its number.
    ASSERT_TRUE (pumpUntil ([&] { return e.getDataEditor() != embeddedEditor; }));
    EXPECT_TRUE (e.getSlotButton().getToggleState());
    EXPECT_FALSE (e.getOutline().isEmpty());
    const auto shared = paintToImage (e);
    savePicture (shared, "data_slot_editor_shared_table");
    // The frame's dashes along the left edge, and the number in the top left corner.
    const auto frameLine = juce::Rectangle<int> (27, 3, 2, 127);
    // The strip is 2 by 127, or 254 pixels, and dashes cover a part of it, so 40 bright ones are
    // enough to tell a frame from none.
    EXPECT_GT (countBrighter (shared, plain, frameLine), 40);
    EXPECT_GT (countBrighter (shared, plain, { 33, 8, 20, 16 }), 20);

    // One undo step takes the index from 0 back to -1, the value that stands for the node's own
    // data. The shared table stays in the holder.
    network->getUndoManager (true)->beginNewTransaction();
    ASSERT_TRUE (network->undo());
    EXPECT_EQ ((int) slot.getSlotTree()["Index"], -1);
    EXPECT_EQ (slot.getCurrentlyUsedData(), slot.getInternalData());
    ASSERT_TRUE (pumpUntil ([&] { return ! e.getSlotButton().getToggleState() || e.getDataEditor() == nullptr; }));
    EXPECT_EQ (countBrighter (paintToImage (e), plain, frameLine), 0);
}

TEST_F (DataSlotEditors, ADragSourceTakesTheBottomBarUntilItIsHiddenAndNoPartGetsANegativeSize)
{
    build (makeNode ("core.table", "table"));
    auto& e = show ("table", true);
    juce::Component* dragSource = nullptr;

    for (auto* child : e.getChildren())
        if (dynamic_cast<ModulationSourceBaseComponent*> (child) != nullptr)
            dragSource = child;

    ASSERT_NE (dragSource, nullptr);
    ASSERT_EQ (e.getLocalBounds(), juce::Rectangle<int> (0, 0, 512, 130));
    // The bottom 28 pixels: its left 28 empty, the drag source reduced by 2, the button in the right cell.
    EXPECT_EQ (dragSource->getBounds(), juce::Rectangle<int> (30, 104, 452, 24));
    // The right cell of the bar is 28 by 28 at (484, 102), and the 22 pixel button is centred in
    // it with 3 pixels around, hence (487, 105).
    EXPECT_EQ (e.getSlotButton().getBounds(), juce::Rectangle<int> (487, 105, 22, 22));
    // The 41 pixels are 3 above the table, a gap of 10 below it and the bar of 28. The table
    // therefore ends at y 92 and the bar starts at y 102.
    EXPECT_EQ (e.getDataEditor()->getBounds(), juce::Rectangle<int> (0, 3, 512, 130 - 41));

    // The layout is worked out again by the change of size, and a hidden drag source then takes no
    // room: the table gets back its side margins of 28, and its full height less the 3 at the top.
    dragSource->setVisible (false);
    e.setSize (300, 100);
    EXPECT_EQ (e.getSlotButton().getBounds(), juce::Rectangle<int> (275, 75, 22, 22));
    EXPECT_EQ (e.getDataEditor()->getBounds(), juce::Rectangle<int> (28, 3, 300 - 56, 97));

    // A size of 40 by 20 is smaller than the fixed margins: 40 - 56 would be -16 wide, and a bar
    // of 28 does not fit into 20. Both layouts have to limit their parts to the editor.
    for (const auto visible : { true, false })
    {
        dragSource->setVisible (visible);
        e.setSize (40, 20);

        for (auto* part : { (juce::Component*) &e.getSlotButton(), e.getDataEditor(), dragSource })
        {
            EXPECT_GE (part->getWidth(), 0) << visible;
            EXPECT_GE (part->getHeight(), 0) << visible;
            EXPECT_TRUE (e.getLocalBounds().contains (part->getBounds())) << visible << " " << part->getBounds().toString();
        }
    }
}

TEST_F (DataSlotEditors, ChoosingASlotClearsTheNodesReusedBufferErrorAndRecordsAnErrorThatTheChangeThrows)
{
    build (makeNode ("core.table", "table"));
    auto& node = *network->getNodeWithId ("table");
    auto& slot = slotOf ("table");
    auto& e = show ("table");
    auto& errors = network->getErrorList();

    // The ticked item changes nothing but the node's errors of code 13.
    errors.recordError (node, { ErrorCode::BufferReused });
    ASSERT_EQ (errors.getError (node).code, ErrorCode::BufferReused);
    openSlotMenu (e, 1);
    EXPECT_EQ ((int) slot.getSlotTree()["Index"], -1);
    EXPECT_TRUE (errors.getError (node).isOk());

    // An error of another code stays.
    errors.recordError (node, { ErrorCode::InitialisationError });
    openSlotMenu (e, 1);
    EXPECT_EQ (errors.getError (node).code, ErrorCode::InitialisationError);
    // Starts the next part without an error, so that the one found after the refused change can
    // come from nowhere else.
    errors.clearErrors (&node);

    // Whatever the change of index throws is kept for the node, and the menu goes on working.
    struct Refuser : juce::ValueTree::Listener
    {
        // Listeners of a ValueTree are called inside setProperty, so this exception travels out
        // through the very call that changes the index, into the code that handles the menu's
        // answer.
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override
        {
            if (id == juce::Identifier ("Index"))
                throw Error { ErrorCode::BufferReused };
        }
    } refuser;

    // A ValueTree keeps listeners per handle and not with the shared data, so the listener is
    // added to and removed from this one named handle.
    auto slotTree = slot.getSlotTree();
    slotTree.addListener (&refuser);
    openSlotMenu (e, 2);
    // Removed before the next choice, which has to succeed, and before the listener goes out of
    // scope.
    slotTree.removeListener (&refuser);
    EXPECT_EQ (errors.getError (node).code, ErrorCode::BufferReused);

    openSlotMenu (e, 1);
    EXPECT_EQ ((int) slot.getSlotTree()["Index"], -1);
    EXPECT_TRUE (errors.getError (node).isOk());
}

TEST_F (DataSlotEditors, TheMenuOfTwoSharedSliderPacksTicksTheSecondForIndexOne)
{
    // Made before the editor is shown, so that the menu finds two shared packs to list ahead of
    // the entry that adds another.
    holder.packs.add (new SliderPackData());
    holder.packs.add (new SliderPackData());
    build (makeNode ("math.pack", "pack"));
    auto& slot = slotOf ("pack");
    // Written straight to the tree instead of through the menu, without an undo manager. The slot
    // follows the property whoever sets it.
    slot.getSlotTree().setProperty ("Index", 1, nullptr);
    EXPECT_EQ (slot.getCurrentlyUsedData(), holder.packs[1].get());

    auto& e = show ("pack");
    EXPECT_NE (dynamic_cast<SliderPack*> (e.getDataEditor()), nullptr);
    openSlotMenu (e, 0);
    EXPECT_EQ (prompts.items[0],
               (juce::StringArray { "Embedded", "External SliderPack Slot #1", "External SliderPack Slot #2", "Add new external SliderPack" }));
    // "Embedded" takes position 0, so index n is ticked at position n + 1: index 1 ticks the third
    // of the four entries.
    EXPECT_EQ (prompts.ticked[0], (juce::Array<bool> { false, false, true, false }));

    // Dismissed, the menu changes nothing; "Embedded" goes back to the node's own pack.
    EXPECT_EQ ((int) slot.getSlotTree()["Index"], 1);
    openSlotMenu (e, 1);
    EXPECT_EQ ((int) slot.getSlotTree()["Index"], -1);
    EXPECT_EQ (slot.getCurrentlyUsedData(), slot.getInternalData());
}

TEST_F (DataSlotEditors, ADisplayBufferMenuEndsWithEditPropertiesWhoseEditorAppliesOnlyObjects)
{
    build (makeNode ("analyse.oscilloscope", "scope"));
    auto& slot = slotOf ("scope");

    // Inside a tile, whose root popup shows the properties.
    FloatingTile root { &controller, nullptr };
    root.setSize (900, 600);
    editor = createDefaultSlotEditor (slot, controller.getGlobalUIUpdater(), false);
    auto& e = dynamic_cast<slot_editor&> (*editor);
    // The tile becomes the parent but not the owner; the fixture's pointer still owns the editor.
    // That is why it is taken out of the tile at the end, before the tile goes.
    root.addAndMakeVisible (e);
    showInWindow (root);
    pumpPending();

    openSlotMenu (e, 9000);
    ASSERT_FALSE (prompts.items[0].isEmpty());
    EXPECT_EQ (prompts.items[0][prompts.items[0].size() - 1], "Edit Properties");
    EXPECT_EQ (slot.getIndex(), -1) << "the slot keeps its data";

    juce::Array<JSONEditor*> shown;
    // The properties open some time after the menu's answer, so the tile is searched again on each
    // pass until exactly one JSON editor is showing.
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            shown.clear();
            collectShowingComponents (shown, root);
            return shown.size() == 1;
        }));
    auto& json = *shown.getFirst();
    EXPECT_EQ (json.getWidth(), 500);
    EXPECT_EQ (json.getHeight(), 400);

    auto* rb = dynamic_cast<SimpleRingBuffer*> (slot.getCurrentlyUsedData());
    ASSERT_NE (rb, nullptr);

    // The array is valid JSON but not an object, so applying it must leave the buffer as it was.
    // The length is read first to have something to compare with.
    const auto before = (int) rb->getProperty (SimpleRingBuffer::PropertyObject::bufferLengthId);
    json.getDocument().replaceAllContent ("[1, 2]");
    json.executeCallback();
    EXPECT_EQ ((int) rb->getProperty (SimpleRingBuffer::PropertyObject::bufferLengthId), before);

    // Picks a length that differs from the present one, so the check cannot pass without a write:
    // 4096 becomes 8192, and anything else becomes 4096.
    const auto wanted = before == 4096 ? 8192 : 4096;
    json.getDocument().replaceAllContent ("{ \"BufferLength\": " + juce::String (wanted) + " }");
    json.executeCallback();
    EXPECT_EQ ((int) rb->getProperty (SimpleRingBuffer::PropertyObject::bufferLengthId), wanted);
    // The property could be stored without effect, so the number of samples is checked as well:
    // the buffer itself has to have the new length.
    EXPECT_EQ (rb->getNumSamples(), wanted);

    root.showComponentInRootPopup (nullptr, nullptr, {});
    root.removeChildComponent (&e);
}

TEST_F (DataSlotEditors, TheNodeTypesWithASlotGetItsEditorFromTheTable)
{
    // Has to come before the table is asked for components, since it is what registers them.
    registerNodeComponents();
    build (makeNode ("container.chain", "inner",
                     { makeNode ("core.table", "table"), makeNode ("filters.svf", "svf"), makeNode ("filters.convolution", "conv"),
                       makeNode ("analyse.fft", "fft") }));

    // Pairs a node id with a test of the kind of data editor. The lambdas capture nothing, so they
    // convert to plain function pointers. For the convolution any editor will do, as long as there
    // is one.
    const std::pair<const char*, bool (*) (juce::Component*)> cases[] = {
        { "table", [] (juce::Component* c) { return dynamic_cast<TableEditor*> (c) != nullptr; } },
        { "svf", [] (juce::Component* c) { return dynamic_cast<FilterGraph*> (c) != nullptr; } },
        { "conv", [] (juce::Component* c) { return c != nullptr; } },
        { "fft", [] (juce::Component* c) { return dynamic_cast<RingBufferComponentBase*> (c) != nullptr; } },
    };

    for (const auto& [id, isRightEditor] : cases)
    {
        auto extra = NodeComponentTable::createExtraComponent (*network->getNodeWithId (id));
        auto* e = dynamic_cast<slot_editor*> (extra.get());
        ASSERT_NE (e, nullptr) << id;
        EXPECT_TRUE (isRightEditor (e->getDataEditor())) << id;

        // Whatever its kind, the data editor must also be drawn with the look and feel for nodes,
        // which it gives out through its EditorBase side.
        auto* eb = dynamic_cast<ComplexDataUIBase::EditorBase*> (e->getDataEditor());
        ASSERT_NE (eb, nullptr) << id;
        EXPECT_NE (eb->getEditorLookAndFeel<complex_ui_laf>(), nullptr) << id;
    }
}

/** Every registered type that keeps a data slot shows an editor; one with no editor of its own shows the slot's, with
    the strip to drag its output from where it has an output.
*/
TEST_F (DataSlotEditors, EveryNodeTypeWithASlotShowsAnEditorAndASourceCanBeDraggedFromIt)
{
    registerNodeComponents();
    // The gain node is not tested itself; it gives the network some content, and the network is
    // what makes a node of every registered type below.
    build (makeNode ("core.gain", "gain"));
    // Collects the types that got past the skip below. Without it, a type that lost its data slot
    // would be skipped silently and the test would still pass.
    juce::StringArray withSlot;

    for (const auto& path : network->getListOfAllAvailableModuleIds())
    {
        auto* node = dynamic_cast<WrapperNode*> (network->create (path, "").getObject());

        // Casting a failed creation gives null too, so this skips types that are not made, are not
        // WrapperNodes or keep no slot.
        if (node == nullptr || node->getDataSlot() == nullptr)
            continue;

        withSlot.add (path);
        auto extra = NodeComponentTable::createExtraComponent (*node);
        EXPECT_NE (extra, nullptr) << path;

        // A type with an editor of its own fails this cast and has then met its one demand, that
        // there is a component at all.
        if (auto* e = dynamic_cast<slot_editor*> (extra.get()))
        {
            bool hasDragArea = false;

            for (auto* child : e->getChildren())
                hasDragArea = hasDragArea || dynamic_cast<ModulationSourceBaseComponent*> (child) != nullptr;

            // Compares both ways: a modulation source without the strip fails, and so does a strip
            // on a node that is not a source.
            EXPECT_EQ (hasDragArea, dynamic_cast<ModulationSourceNode*> (node) != nullptr) << path;
        }
    }

    // The types that no row names.
    for (const auto* path : { "dynamics.gate", "dynamics.comp", "dynamics.limiter", "dynamics.envelope_follower", "jdsp.jcompressor",
                              "core.ramp", "core.clock_ramp", "core.extra_mod", "core.pitch_mod", "core.global_mod", "core.stretch_player",
                              "control.pack2_writer", "control.pack8_writer" })
        EXPECT_TRUE (withSlot.contains (path)) << path;
}

TEST_F (DataSlotEditors, ARebuildPostedForADeletedEditorOrNodeDoesNothing)
{
    build (makeNode ("core.table", "table"));
    auto& slot = slotOf ("table");
    show ("table");
    // Asks for a rebuild, which is still waiting in the message queue when the editor is deleted
    // on the next line. The pump then delivers it with no editor left.
    slot.getSlotTree().setProperty ("Index", 0, nullptr);
    editor.reset();
    pumpPending();
    // With no editor at all, the slot itself still has to follow its property back to the node's
    // own table.
    slot.getSlotTree().setProperty ("Index", -1, nullptr);
    pumpPending();
    EXPECT_EQ (slot.getCurrentlyUsedData(), slot.getInternalData());

    // The node goes, with its slot, while the editor waits for its rebuild: it shows the shared table it was told of.
    auto& e = show ("table");
    slot.getSlotTree().setProperty ("Index", 0, nullptr);
    // Releasing the network deletes the node and its slot, and the assertion makes sure that the
    // editor has noticed: its object is null before the posted rebuild runs.
    network = nullptr;
    ASSERT_EQ (e.getObject(), nullptr);
    pumpPending();
    // Called directly because no timer is waited for: a tick that comes after the slot has gone
    // must also be harmless.
    e.timerCallback();
    auto* table = dynamic_cast<TableEditor*> (e.getDataEditor());
    ASSERT_NE (table, nullptr);
    // The holder owns the shared table, so it is still there to be edited although the node that
    // pointed to it is not.
    EXPECT_EQ (table->getTable(), holder.tables[0].get());
    paintToImage (e);
}
} // namespace vexa::test

namespace vexa::test
{
namespace
{
// A node that does nothing except declare its data slots: the three numbers go into its traits, so
// DataProbe<1, 0, 1> has a table and an audio file, two slots in all.
template <int numTables, int numPacks, int numFiles>
struct DataProbe : nodalis::VexaDspBase
{
    static constexpr nodalis::NodeTraits traits { .id = "probe",
                                                  .numDataObjects = { .tables = numTables, .sliderPacks = numPacks, .audioFiles = numFiles } };

    void createParameters (nodalis::NodeParameterDataList&) {}
    void setExternalData (const plyx::ExternalData&, int) {}
    void process (const nodalis::ProcessDataDyn&) noexcept {}
};
} // namespace

TEST_F (DataSlotEditors, AHostedNodesEditorPairsAnEvenNumberOfSlotsAndStacksAnOddOne)
{
    build (makeNode ("core.gain", "host"));
    auto& host = *network->getNodeWithId ("host");

    // The order of declaration matters: the holder refers to the node and the editor to the
    // holder, so the editor is destroyed first and the node last.
    nodalis::OpaqueNode two;
    two.create<DataProbe<1, 0, 1>>();
    nodalis::OpaqueNodeDataHolder twoSlots (two, host);
    EXPECT_FALSE (twoSlots.confirmDataObject());
    nodalis::OpaqueNodeDataHolder::Editor pairs (&twoSlots, controller.getGlobalUIUpdater(), false);
    ASSERT_EQ (pairs.getNumEditors(), 2);
    EXPECT_EQ (pairs.getWidth(), 440);
    // Heights are set to 0 on both sides to leave them out of the comparison, as they depend on
    // the kind of data. Two halves of 220 make the width of 440, and the taller editor sets the
    // height.
    EXPECT_EQ (pairs.getEditor (0)->getBounds().withHeight (0), juce::Rectangle<int> (0, 0, 220, 0));
    EXPECT_EQ (pairs.getEditor (1)->getBounds().withHeight (0), juce::Rectangle<int> (220, 0, 220, 0));
    EXPECT_EQ (pairs.getHeight(), juce::jmax (pairs.getEditor (0)->getHeight(), pairs.getEditor (1)->getHeight()));
    EXPECT_NE (dynamic_cast<TableEditor*> (dynamic_cast<slot_editor&> (*pairs.getEditor (0)).getDataEditor()), nullptr);

    nodalis::OpaqueNode three;
    // One table and two slider packs make three slots. An odd number cannot be paired, so the
    // editors go below one another.
    three.create<DataProbe<1, 2, 0>>();
    nodalis::OpaqueNodeDataHolder threeSlots (three, host);
    nodalis::OpaqueNodeDataHolder::Editor stack (&threeSlots, controller.getGlobalUIUpdater(), true);
    ASSERT_EQ (stack.getNumEditors(), 3);
    int widest = 0, sum = 0;

    for (int i = 0; i < 3; ++i)
    {
        widest = juce::jmax (widest, stack.getEditor (i)->getWidth());
        sum += stack.getEditor (i)->getHeight();
    }

    EXPECT_EQ (stack.getWidth(), widest);
    // The editors' own heights are followed by a gap of 10 and the dragger's bar of 28, which is
    // there because the last constructor argument is true.
    EXPECT_EQ (stack.getHeight(), sum + 10 + 28);
    ASSERT_NE (stack.getDragger(), nullptr);
    EXPECT_EQ (stack.getDragger()->getBounds(), juce::Rectangle<int> (0, sum + 10, widest, 28));

    // The 38 is the gap of 10 plus the bar of 28. The editors follow one another without gaps, and
    // a narrower one is stretched to the full width.
    stack.setSize (widest, sum + 38);
    EXPECT_EQ (stack.getEditor (1)->getY(), stack.getEditor (0)->getHeight());
    EXPECT_EQ (stack.getEditor (2)->getWidth(), widest);
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (DataSlotEditors, ARingBufferPropertyEditorWritesTheChosenValueIntoTheSlotAndOnToTheBuffer)
{
    build (makeNode ("analyse.oscilloscope", "scope"));
    auto& slot = dynamic_cast<nodalis::data::dynamic::displaybuffer&> (slotOf ("scope"));
    auto* rb = dynamic_cast<SimpleRingBuffer*> (slot.getCurrentlyUsedData());
    ASSERT_NE (rb, nullptr);

    RingBufferPropertyEditor properties (slot);
    const auto ids = rb->getPropertyIds();
    // There is one item per property, in the order of the ids, so the position of an id in the
    // list also finds its item.
    ASSERT_EQ (properties.getNumItems(), ids.size());
    ASSERT_TRUE (ids.contains (SimpleRingBuffer::PropertyObject::numChannelsId));

    const auto index = ids.indexOf (SimpleRingBuffer::PropertyObject::numChannelsId);
    auto& box = properties.getItem (index).getComboBox();
    EXPECT_EQ (box.getNumItems(), 2);
    EXPECT_EQ (box.getItemText (0), "1");
    EXPECT_EQ (box.getItemText (1), "2");
    EXPECT_EQ (properties.getItem (index).getHeight(), 28);

    // Takes whichever of the two channel counts the buffer does not have, so that the choice is a
    // real change.
    const auto wanted = rb->getNumChannels() == 2 ? 1 : 2;
    // An id of this box equals the value it stands for. The synchronous notification runs the
    // whole write before it returns, so no messages have to be pumped before the checks.
    box.setSelectedId (wanted, juce::sendNotificationSync);
    // Compared as text, so the check holds whether the tree stores the value as a number or as a
    // string.
    EXPECT_EQ (slot.getSlotTree()[SimpleRingBuffer::PropertyObject::numChannelsId].toString(), juce::String (wanted));
    EXPECT_EQ (rb->getNumChannels(), wanted);
}
} // namespace vexa::test

namespace vexa::test
{
TEST (NodeDataLookAndFeel, ASliderPackOfFourSlidersIn100PixelsGetsSeparatorsAtAQuarterLessOne)
{
    juce::ReferenceCountedObjectPtr<SliderPackData> data (new SliderPackData());
    data->setNumSliders (4);
    SliderPack pack (data.get());
    pack.setEditorLookAndFeel (new complex_ui_laf(), true);
    pack.setSize (100, 60);

    const auto image = paintToImage (pack);
    savePicture (image, "slider_pack_with_node_look");
    const juce::Colour outline (complex_ui_laf::boxOutline), background (complex_ui_laf::boxBackground);

    // A slider is 100 / 4 = 25 pixels wide and its separator is its last column: 25 - 1 = 24, then
    // 49 and 74. Four rows are looked at, and all four must have the outline's colour.
    for (const int x : { 24, 49, 74 })
        EXPECT_EQ (countPixels (image, { x, 1, 1, 4 }, outline, 4), 4) << x;

    // The middles of the four sliders, 25n + 12, must not have that colour. This shows that the
    // separators are narrow lines and not a fill.
    for (const int x : { 12, 37, 62, 87 })
        EXPECT_EQ (countPixels (image, { x, 1, 1, 4 }, outline, 4), 0) << x;

    EXPECT_GT (countPixels (image, { 5, 1, 15, 4 }, background, 12), 0);
}

TEST (NodeDataLookAndFeel, AHorizontalSliderStaysBlankAndOutsideANodeTheColourIsTheGreyFallback)
{
    complex_ui_laf laf;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&laf);
    slider.setSize (100, 20);
    const auto image = paintToImage (slider);
    EXPECT_EQ (countPixels (image, image.getBounds(), juce::Colours::transparentBlack, 0), 100 * 20);
    slider.setLookAndFeel (nullptr);

    // The slider has no node among its parents, so there is no node colour to find and the grey is
    // returned.
    EXPECT_EQ (complex_ui_laf::getNodeColour (&slider), juce::Colour (0xffdadada));
    EXPECT_FALSE (laf.closesPath());
}
} // namespace vexa::test

namespace vexa::test
{
namespace
{
/** The smallest rectangle of pixels that are not transparent. */
juce::Rectangle<int> paintedArea (const juce::Image& image)
{
    // An image with nothing painted gives an empty rectangle. Pixels at (3, 2) and (7, 5) give x
    // 3, y 2, width 5 and height 4, as both end pixels belong to it.
    juce::Rectangle<int> area;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });

    return area;
}
} // namespace

TEST (NodeDataLookAndFeel, AThumbnailTextThatOffersADropSitsInTheMiddleAndAnyOtherInTheTopRight)
{
    complex_ui_laf laf;
    VexaAudioThumbnail thumbnail;
    thumbnail.setSize (300, 100);

    // Every call starts from a transparent image, so whatever is found in it was drawn by this one
    // text.
    const auto draw = [&] (const juce::String& text, juce::Rectangle<float> area)
    {
        juce::Image image (juce::Image::ARGB, 300, 100, true);
        juce::Graphics g (image);
        laf.drawThumbnailText (g, thumbnail, text, area);
        return paintedArea (image);
    };

    // The box is as wide as the area and 5 pixels higher.
    const auto drop = draw ("Drop audio file or Right click to open browser", { 50, 40, 200, 20 });
    // The area runs from 50 to 250 and from 40 to 60, so its centre is (150, 50). The box grows by
    // 5 in height around that same centre.
    EXPECT_EQ (drop.getCentre(), juce::Point<int> (150, 50));
    EXPECT_NEAR (drop.getWidth(), 200, 1);
    EXPECT_NEAR (drop.getHeight(), 25, 1);

    const auto name = draw ("Loop.wav", { 20, 5, 80, 20 });
    // The box ends 10 pixels from the right edge of the 300 pixel thumbnail, although the area
    // given ends at x 100. The area's top of 5 is kept.
    EXPECT_NEAR (name.getRight(), 290, 1);
    EXPECT_NEAR (name.getY(), 5, 1);
}

TEST (NodeDataLookAndFeel, APressedToggleIsDrawnAtFullBrightnessAndAnUnpressedOneAtSixTenths)
{
    complex_ui_laf laf;
    juce::TextButton button ("On");
    button.setLookAndFeel (&laf);
    button.setSize (80, 30);
    button.setToggleState (true, juce::dontSendNotification);

    // The state passed on is the mouse being down, which is separate from the toggle state set on
    // the button. The pixel at (15, 15) lies inside the box and off its outline.
    const auto fillAt = [&] (bool pressed)
    {
        juce::Image image (juce::Image::ARGB, 80, 30, true);
        juce::Graphics g (image);
        laf.drawButtonBackground (g, button, {}, false, pressed);
        return image.getPixelAt (15, 15);
    };

    const auto grey = juce::Colour (0xffdadada);
    // Brightness is replaced and not multiplied: the grey of 0xda turns white at 1.0 and becomes
    // about 0x99 at 0.6.
    EXPECT_EQ (fillAt (true), grey.withBrightness (1.0f));
    EXPECT_EQ (fillAt (false), grey.withBrightness (0.6f));

    // Off, only the outline of the box is drawn.
    button.setToggleState (false, juce::dontSendNotification);
    EXPECT_EQ (fillAt (false).getAlpha(), 0);
    button.setLookAndFeel (nullptr);
}

TEST (NodeDataLookAndFeel, TheSegmentUnderTheMouseIsLitFaintlyBelowItsPartOfTheCurve)
{
    juce::ReferenceCountedObjectPtr<Table> table (new SampleLookupTable());
    juce::Array<Table::GraphPoint> peak;
    // At 200 by 100 the three points lie at (0, 100), (100, 0) and (200, 100), since a value of 1
    // is at the top.
    peak.add (Table::GraphPoint { 0.0f, 0.0f }, Table::GraphPoint { 0.5f, 1.0f }, Table::GraphPoint { 1.0f, 0.0f });
    table->setGraphPoints (peak);
    TableEditor editor (nullptr, table.get());
    editor.setEditorLookAndFeel (new complex_ui_laf(), true);
    editor.setSize (200, 100);

    const auto redAt = [] (const juce::Image& image, int x, int y) { return (int) image.getPixelAt (x, y).getRed(); };
    const int background = juce::Colour (complex_ui_laf::boxBackground).getRed();

    // Shows that the area below the curve has the plain background without the mouse, so that any
    // light found later comes from hovering.
    const auto before = paintToImage (editor);
    EXPECT_EQ (redAt (before, 40, 88), background);

    // The mouse over the rising segment marks the column between its two points, x 0 to 100.
    Mouse (editor).enter ({ 50.0f, 80.0f }).move ({ 50.0f, 80.0f });
    ASSERT_EQ (editor.getHoverArea(), juce::Rectangle<int> (0, 0, 100, 100));
    const auto lit = paintToImage (editor);
    savePicture (lit, "table_segment_under_mouse");

    // With straight segments the curve passes x 40 at y 60, x 90 at y 10 and x 60 at y 40. So (40,
    // 88) and (90, 20) are below it and (60, 20) is above it.
    EXPECT_GT (redAt (lit, 40, 88), background + 3); // below the curve, in the column
    EXPECT_GT (redAt (lit, 90, 20), background + 3);
    EXPECT_EQ (redAt (lit, 60, 20), background);  // above the curve
    EXPECT_EQ (redAt (lit, 160, 88), background); // below the curve, right of the column
}

TEST (NodeDataLookAndFeel, ADraggedPointShowsItsValueOnADarkLabelAndTheRulerStandsWhereTheTableIsRead)
{
    juce::ReferenceCountedObjectPtr<Table> table (new SampleLookupTable());
    juce::Array<Table::GraphPoint> peak;
    peak.add (Table::GraphPoint { 0.0f, 0.0f }, Table::GraphPoint { 0.5f, 1.0f }, Table::GraphPoint { 1.0f, 0.0f });
    table->setGraphPoints (peak);
    TableEditor editor (nullptr, table.get());
    editor.setEditorLookAndFeel (new complex_ui_laf(), true);
    editor.setSize (200, 100);
    // Sent synchronously so that the display knows the position before it is painted. Half of 200
    // puts the ruler at x 100.
    table->getUpdater().sendDisplayIndexMessage (0.5f, juce::sendNotificationSync);

    // The middle point is at (100, 0), so pressing at y 2 takes hold of it. The button is not
    // released, because the label belongs to a drag in progress.
    Mouse (editor).down ({ 100.0f, 2.0f }).drag ({ 100.0f, 60.0f });
    const auto image = paintToImage (editor);
    savePicture (image, "table_point_dragged");

    const auto redAt = [&] (int x, int y) { return (int) image.getPixelAt (x, y).getRed(); };
    const int background = juce::Colour (complex_ui_laf::boxBackground).getRed();

    // The label sits 20 pixels above the point, black at 0x66 with the value in the grey of a display outside a node.
    const juce::Rectangle<int> label (60, 38, 80, 14);
    EXPECT_GT (countPixels (image, label, juce::Colour (0xff171717), 2), 100);
    EXPECT_GT (countPixels (image, label, juce::Colour (0xffdadada), 40), 5);

    // A band 20 wide at half the width, with a line in its middle.
    EXPECT_GT (redAt (100, 90), 0x90);
    // The band runs from x 90 to 110, so 95 is inside it but off the line at 100, and 120 is
    // outside.
    EXPECT_GT (redAt (95, 90), background + 2);
    EXPECT_EQ (redAt (120, 90), background);
}

TEST (NodeDataLookAndFeel, ACurveStaysTwoPixelsInsideItsDisplayButTheActiveStageOfAnEnvelopeIsOnlyFilled)
{
    complex_ui_laf laf;
    FilterGraph filter;
    AhdsrGraph envelope;
    filter.setSize (100, 60);
    envelope.setSize (100, 60);

    // A shape larger than the display, and a line across it that lies on a row of pixels.
    juce::Path shape, line;
    shape.addRectangle (-10.0f, -10.0f, 120.0f, 80.0f);
    // A row of pixels has its centre at half a pixel, so a thin stroke at 30.5 covers row 30
    // fully. This is why the colour there can be compared exactly.
    line.startNewSubPath (-10.0f, 30.5f);
    line.lineTo (110.0f, 30.5f);
    shape.addPath (line);

    const auto draw = [] (auto&& paint)
    {
        juce::Image image (juce::Image::ARGB, 100, 60, true);
        juce::Graphics g (image);
        paint (g);
        return image;
    };
    const auto alphaAt = [] (const juce::Image& image, int x, int y) { return (int) image.getPixelAt (x, y).getAlpha(); };
    const auto grey = juce::Colour (0xffdadada);

    const auto response = draw ([&] (juce::Graphics& g) { laf.drawFilterPath (g, filter, shape); });
    const auto analysed = draw ([&] (juce::Graphics& g) { laf.drawAhdsrPath (g, envelope, shape, false); });
    const auto active = draw ([&] (juce::Graphics& g) { laf.drawAhdsrPath (g, envelope, shape, true); });
    const auto ball = draw ([&] (juce::Graphics& g) { laf.drawAhdsrBall (g, envelope, { 50.0f, 30.0f }); });

    for (const auto* image : { &response, &analysed })
    {
        // Two pixels inside the edges leaves columns 2 to 97 and rows 2 to 57. These are the
        // pixels just outside, one for each edge, and one where the line would have left on the
        // left side.
        for (const auto& [x, y] : { std::pair (1, 10), std::pair (98, 10), std::pair (50, 1), std::pair (50, 58), std::pair (1, 30) })
            EXPECT_EQ (alphaAt (*image, x, y), 0) << x << ", " << y;

        EXPECT_NEAR (alphaAt (*image, 2, 10), 0x1a, 1);
        EXPECT_NEAR (alphaAt (*image, 97, 57), 0x1a, 1);
        EXPECT_EQ (image->getPixelAt (50, 30), grey);
    }

    // The active stage is filled right into the corner, without the inset of two pixels. At (50,
    // 30) it has the same faint alpha, so the line there has not been stroked.
    EXPECT_NEAR (alphaAt (active, 0, 0), 0x0d, 1);
    EXPECT_NEAR (alphaAt (active, 50, 30), 0x0d, 1);
    EXPECT_EQ (ball.getPixelAt (50, 30), grey);
    // The ball is centred on (50, 30), and four pixels to the right nothing is left of it.
    EXPECT_EQ (alphaAt (ball, 54, 30), 0);

    // Puts the four pictures side by side in steps of 110, which leaves gaps of 10: the last
    // starts at 330 and ends at the full width of 430.
    juce::Image sheet (juce::Image::ARGB, 430, 60, true);
    juce::Graphics g (sheet);

    for (const auto& [x, image] : { std::pair (0, &response), std::pair (110, &analysed), std::pair (220, &active), std::pair (330, &ball) })
    {
        g.setColour (juce::Colour (complex_ui_laf::boxBackground));
        g.fillRect (x, 0, 100, 60);
        g.drawImageAt (*image, x, 0);
    }

    savePicture (sheet, "node_display_curves");
}

TEST (NodeDataLookAndFeel, AThumbnailOfADisabledAreaIsFilledFainterAndOutlinedInDashes)
{
    complex_ui_laf laf;
    VexaAudioThumbnail thumbnail;
    thumbnail.setSize (100, 60);

    juce::Path wave;
    // Edges at half pixels put a thin outline squarely on column 20 and row 20, so it is not
    // spread over two pixels at half strength.
    wave.addRectangle (20.5f, 20.5f, 60.0f, 20.0f);

    const auto draw = [&] (bool enabled)
    {
        juce::Image image (juce::Image::ARGB, 100, 60, true);
        juce::Graphics g (image);
        laf.drawThumbnailBackground (g, thumbnail, enabled, { 10, 10, 80, 40 });
        laf.drawThumbnailPath (g, thumbnail, enabled, wave);
        return image;
    };
    const auto alphaAt = [] (const juce::Image& image, int x, int y) { return (int) image.getPixelAt (x, y).getAlpha(); };

    const auto enabled = draw (true), disabled = draw (false);
    savePicture (enabled, "node_thumbnail_enabled");
    savePicture (disabled, "node_thumbnail_disabled");

    // Black at 0x4c inside the area, twice over along its two-pixel outline, nothing outside it.
    EXPECT_NEAR (alphaAt (enabled, 15, 30), 0x4c, 1);
    // Where the outline lies over the fill, 0x4c over 0x4c adds up to about 0x81, well above the
    // bound of 0x70. The area starts at x 10, so its outline takes columns 10 and 11.
    EXPECT_GT (alphaAt (enabled, 10, 30), 0x70);
    EXPECT_GT (alphaAt (enabled, 11, 30), 0x70);
    EXPECT_EQ (alphaAt (enabled, 9, 30), 0);

    // The path's fill lies over the background, lighter when the area is enabled; its outline solid, or dashed.
    EXPECT_GT (enabled.getPixelAt (50, 30).getRed(), disabled.getPixelAt (50, 30).getRed());
    EXPECT_EQ (enabled.getPixelAt (20, 30), juce::Colours::white);

    int dashes = 0, gaps = 0;

    for (int x = 24; x < 76; ++x)
    {
        // Row 20 holds the path's top edge and row 15 the background alone, so the difference is
        // what the path adds. Values between the two bounds count as neither dash nor gap, and the
        // columns from 24 to 75 stay clear of the corners.
        const auto a = alphaAt (disabled, x, 20) - alphaAt (disabled, x, 15);
        dashes += a > 0x40 ? 1 : 0;
        gaps += a < 0x20 ? 1 : 0;
    }

    EXPECT_GT (dashes, 10);
    EXPECT_GT (gaps, 10);
}

TEST (NodeDataLookAndFeel, ALookupTableIsDrawnBoldOnlyLeftOfWhereItIsRead)
{
    juce::ReferenceCountedObjectPtr<Table> table (new SampleLookupTable());
    TableEditor editor (nullptr, table.get());
    editor.setSize (200, 100);
    // Marks the table as being read at 0.5, which is x 100 here. That position divides the bold
    // part of the line from the dashed one.
    table->getUpdater().sendDisplayIndexMessage (0.5f, juce::sendNotificationSync);

    complex_ui_laf laf;
    juce::Path line;
    line.startNewSubPath (0.0f, 50.0f);
    line.lineTo (200.0f, 50.0f);

    juce::Image image (juce::Image::ARGB, 200, 100, true);
    juce::Graphics g (image);
    laf.drawTablePath (g, editor, line, { 0, 0, 200, 100 }, 2.0f);
    savePicture (image, "table_path_read_half");

    // Bold and solid left of the middle, dashed right of it.
    const auto solidLeft = [&] (int x) { return image.getPixelAt (x, 49).getAlpha() > 0x80; };
    int gapsLeft = 0, gapsRight = 0;

    // Both loops look at 85 columns and keep 5 pixels away from the middle, where one style passes
    // into the other.
    for (int x = 10; x < 95; ++x)
        gapsLeft += solidLeft (x) ? 0 : 1;

    for (int x = 105; x < 190; ++x)
        gapsRight += solidLeft (x) ? 0 : 1;

    EXPECT_EQ (gapsLeft, 0);
    EXPECT_GT (gapsRight, 20);
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (DataSlotEditors, AnObjectSwappedInOnAnotherThreadIsShownOnTheNextTurnOfTheMessageLoop)
{
    build (makeNode ("math.table", "table"));
    auto& slot = slotOf ("table");
    auto& e = show ("table");
    auto* before = e.getDataEditor();
    ASSERT_NE (before, nullptr);

    Table::Ptr other (new SampleLookupTable());
    // The thread is joined at once, so the new source is in place here. No message has been
    // handled since, which makes the check of the old editor below certain and not a matter of
    // timing.
    std::thread ([&] { slot.getSourceWatcher().setNewSource (other.get()); }).join();

    // The old editor shows until the posted rebuild, which edits the new object.
    EXPECT_EQ (e.getDataEditor(), before);
    ASSERT_TRUE (pumpUntil ([&] { return e.getDataEditor() != before; }));
    auto* table = dynamic_cast<TableEditor*> (e.getDataEditor());
    ASSERT_NE (table, nullptr);
    EXPECT_EQ (table->getTable(), other.get());

    // Swapped back and forth while the editor rebuilds, each object kept until its rebuild has run.
    std::atomic<bool> done { false };
    std::thread swapper (
        [&]
        {
            for (int i = 0; i < 200; ++i)
            {
                // This reference ends with the loop's turn, possibly while the editor is still
                // rebuilding on the message thread, so the test itself does not keep the table
                // alive for it.
                const Table::Ptr fresh (new SampleLookupTable());
                slot.getSourceWatcher().setNewSource (i % 2 == 0 ? fresh.get() : other.get());
            }

            done = true;
        });

    // Rebuilds go on here while the other thread swaps, which is the overlap that the test is
    // about.
    while (! done)
        pumpPending();

    swapper.join();
    pumpPending();
    // The last turn is i = 199, an odd one, so the source left at the end is the first table and
    // not a fresh one.
    EXPECT_EQ (dynamic_cast<TableEditor*> (e.getDataEditor())->getTable(), other.get());

    // Swapped once more and deleted before the rebuild runs: nothing happens.
    std::thread ([&, fresh = Table::Ptr (new SampleLookupTable())] { slot.getSourceWatcher().setNewSource (fresh.get()); }).join();
    // The table captured by the thread lost that reference when the thread ended, so the waiting
    // rebuild can count neither on the editor nor on a reference held by this test.
    editor.reset();
    pumpPending();
}
} // namespace vexa::test

namespace vexa::test
{
namespace
{
/** A reference ends in its number of samples, of quiet noise in both channels. */
struct QuietNoiseProvider final : MultiChannelAudioBuffer::DataProvider
{
    // The length is taken from the digits at the end of the reference: "Noise 20000" gives 20000
    // samples. No file is read, so the waveform does not depend on the disk.
    MultiChannelAudioBuffer::SampleReference::Ptr loadFile (const juce::String& reference) override
    {
        auto* sample = new MultiChannelAudioBuffer::SampleReference (true, reference);
        sample->buffer = makeNoise (2, reference.getTrailingIntValue(), 1, 0.3f);
        sample->sampleRate = 44100.0;
        return sample;
    }

    juce::File normaliseReference (const juce::String&) override { return {}; }
};

// Adds nothing to the editor fixture; it gives these tests a suite name of their own.
struct NodeFileDisplay : EditorFixture
{
};
} // namespace

TEST_F (NodeFileDisplay, AFilePlayersWaveformAndHintAreDrawnInADarkBoxInTheNodesColour)
{
    auto player = makeNode ("core.file_player", "player");
    // Stored as a 64-bit integer because a colour with full alpha is larger than a signed 32-bit
    // integer can hold.
    player.setProperty ("NodeColour", (juce::int64) 0xff40c040, nullptr);
    build (makeNode ("container.chain", "net", { player }));
    openEditor();

    auto* nc = componentOf ("player");
    ASSERT_NE (nc, nullptr);
    auto* display = findDescendant<MultiChannelAudioBufferDisplay> (*nc);
    ASSERT_NE (display, nullptr);
    ASSERT_NE (display->getBuffer(), nullptr);
    // The display's area in the coordinates of the node component, because it is the whole node
    // that is painted and counted below.
    const auto area = nc->getLocalArea (display, display->getLocalBounds());
    ASSERT_GT (area.getHeight(), 40);

    // Green enough to be the node's colour, and not the grey of the box or of a plain display.
    const auto countGreen = [] (const juce::Image& image, juce::Rectangle<int> r)
    {
        // The node's colour has 0xc0 of green and 0x40 of red, 128 apart. Greys have equal parts,
        // so the margin of 60 leaves them out but still takes in blended edges.
        int n = 0;

        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                if (const auto c = image.getPixelAt (x, y); (int) c.getGreen() > (int) c.getRed() + 60)
                    ++n;

        return n;
    };

    // Empty, the display offers a drop in the middle, in the node's colour.
    const auto empty = paintToImage (*nc);
    savePicture (empty, "file_player_empty_in_node");
    EXPECT_GT (countGreen (empty, area.withSizeKeepingCentre (300, 20)), 100);

    auto& buffer = *display->getBuffer();
    // Set before the reference is given, so that the load goes to this provider and not to a file
    // in the project folder.
    buffer.setProvider (new QuietNoiseProvider());
    buffer.fromBase64String ("{PROJECT_FOLDER}Noise 20000");
    // The load and the drawing of the waveform finish later, so painting has to wait until the
    // thumbnail reports that it is up to date.
    ASSERT_TRUE (pumpUntil ([&] { return display->getThumbnail().isUpToDate(); }));
    pumpPending();

    const auto loaded = paintToImage (*nc);
    savePicture (loaded, "file_player_loaded_in_node");

    // The wave is filled and outlined in the node's colour in each lane.
    const auto lanes = area.reduced (4);
    // The upper half holds one channel and the lower half the other. More than two green pixels
    // per column on average means a filled wave and not just a thin line.
    EXPECT_GT (countGreen (loaded, lanes.withHeight (lanes.getHeight() / 2)), lanes.getWidth() * 2);
    EXPECT_GT (countGreen (loaded, lanes.withTrimmedTop (lanes.getHeight() / 2)), lanes.getWidth() * 2);

    // Above the quiet wave: the display's grey, the box's black over it, and the faint white of the played range on top.
    const auto box = juce::Colour (0xff555555).overlaidWith (juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
    // The layers are blended in the order in which they are painted: 0x55 under black at 0x4c
    // gives about 0x3c, and a tenth of white over that about 0x4f. The strip of 20 pixels must
    // match throughout, within 3.
    const auto expected = box.overlaidWith (juce::Colours::white.withAlpha (0.1f));
    EXPECT_EQ (countPixels (loaded, { area.getX() + area.getWidth() / 4, area.getY() + 4, 20, 1 }, expected, 3), 20);
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (DataSlotEditors, ASlotsIndexChangesUnderTheNetworksWriteLockPreparedOrNot)
{
    struct IndexWatcher final : juce::ValueTree::Listener
    {
        // Runs inside the write to the tree and on the writing thread, so it sees whether the lock
        // is held at the moment of the change. The result is kept and checked later, outside the
        // callback.
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override
        {
            if (id == juce::Identifier ("Index"))
                locked.push_back (network->getNetworkLock().isWrittenByThisThread());
        }

        DspNetwork* network = nullptr;
        std::vector<bool> locked;
    };

    // The choice has to take the lock whether or not the network has been prepared for playing, so
    // the same steps run for both.
    for (const auto prepared : { false, true })
    {
        build (makeNode ("core.table", "table"));

        if (prepared)
        {
            network->setNumChannels (2);
            network->prepareToPlay (44100.0, 256.0);
        }

        auto& slot = slotOf ("table");
        auto& e = show ("table");
        IndexWatcher watcher;
        watcher.network = network.get();
        auto tree = slot.getSlotTree();
        tree.addListener (&watcher);

        // Ends at index 0 in both passes by different ways: the first adds a table, and the second
        // chooses that same table, because the holder outlives the network.
        openSlotMenu (e, 2);
        tree.removeListener (&watcher);

        EXPECT_EQ ((int) tree["Index"], 0) << prepared;
        // Comparing the whole list also requires that the index changed exactly once for the one
        // choice.
        EXPECT_EQ (watcher.locked, std::vector<bool> { true }) << prepared;

        // The editor has to go before the next pass replaces the network whose slot it shows.
        editor.reset();
        pumpPending();
    }
}
} // namespace vexa::test

namespace vexa::test
{
using SlotEditorsInTheGraph = EditorFixture;

TEST_F (SlotEditorsInTheGraph, ASlotEditorsDataEditorTakesTheColourOfItsNodesHeader)
{
    build (makeNode ("container.chain", "net", { makeNode ("core.table", "table") }));
    showEditor();

    juce::Array<slot_editor*> editors;
    collectShowingComponents (editors, *getGraph());
    ASSERT_EQ (editors.size(), 1);
    auto* e = editors.getFirst();
    ASSERT_NE (e->getDataEditor(), nullptr);

    // Two colours are tried in turn, so the editor has to follow a later change and not merely
    // pick up the first.
    for (const auto colour : { juce::Colour (0xff2050a0), juce::Colour (0xffa02020) })
    {
        node ("table")->getValueTree().setProperty ("NodeColour", (juce::int64) colour.getARGB(), nullptr);
        ASSERT_TRUE (pumpUntil (
            [&]
            {
                // Read afresh on every pass, so the check looks at the data editor that is in
                // place at that moment. The colour must be set on that component itself, since
                // findColour alone would also return one from the look and feel.
                auto* dataEditor = e->getDataEditor();
                return dataEditor->isColourSpecified (0xff123532) && dataEditor->findColour (0xff123532) == colour;
            }))
            << colour.toDisplayString (true);
    }
}
} // namespace vexa::test
