/*
 * Tests the overlays that a MIDI player can show: the drop area, the note viewer, the looper and
 * the controller viewer, along with the factory that makes them and the transport icons. The
 * fixture puts one player into the main chain, and a panel built from JSON finds it by its id and
 * picks the overlay by index. Tests then feed the player files, edits, recorded events or rendered
 * audio blocks and read the result from the overlay's geometry, its painted pixels or the player's
 * state. The MIDI files are written to a temporary folder on the fly, so their ticks and
 * controller values are known exactly.
 */
#include "core/processors/synths/ModulatorSynthChain.h"
#include "modules/midi/MidiModules.h"
#include "support/MessageLoop.h"
#include "support/Painting.h"
#include "support/TemporaryFolder.h"
#include "ui/controls/GlobalLookAndFeel.h"
#include "ui/panels/PanelRegistration.h"
#include "ui/panels/midi/MidiPlayerOverlays.h"
#include "ui/tiles/TileFixture.h"

namespace vexa::test
{
namespace
{
// Shares one player between the tests' direct calls and the overlay in the panel, so what is done
// to one side can be observed on the other.
struct MidiOverlays : TileFixture
{
    MidiOverlays()
    {
        registerMidiModules (controller.getModuleRegistry());
        registerPanels (controller);
        // The player is created by its type name, so the MIDI modules are registered first. The id
        // "Player" is what the panels' JSON names as ProcessorId.
        player = &addModule<MidiPlayer> (controller.getMainSynthChain()->getMidiProcessorChain(), "MidiPlayer", "Player");
        root.setSize (400, 200);
    }

    template <typename Overlay>
    Overlay& open (int index)
    {
        // The index is spliced into the JSON between two raw strings and chooses the overlay: 0
        // drop area, 1 note viewer, 2 looper, 3 controller viewer. It has to agree with the
        // Overlay type asked for.
        root.setContent (json (R"({ "Type": "MidiOverlayPanel", "ProcessorId": "Player", "Index": )" + juce::String (index)
                               + R"(, "ColourData": { "bgColour": "0xff202020", "textColour": "0xffffffff", "itemColour1": "0xff90ffb1" } })"));
        // A panel of another kind makes the cast throw. The null check below is an EXPECT because
        // gtest's ASSERT cannot be used in a function that returns a value.
        auto* overlay = dynamic_cast<PanelWithProcessorConnection&> (*root.getCurrentFloatingPanel()).getContent<Overlay>();
        EXPECT_NE (overlay, nullptr);
        return *overlay;
    }

    /** A file of one track, with a note and the controllers given. */
    juce::File writeMidiFile (const juce::String& name, std::initializer_list<int> controllers)
    {
        // The note lasts 480 ticks, which is half a quarter at the file's 960 ticks per quarter.
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
        track.addEvent (juce::MidiMessage::noteOff (1, 60), 480.0);
        // Raised before each use, so the controllers { 7, 1, 7 } land at ticks 100, 200 and 300.
        auto time = 0.0;

        for (const auto number : controllers)
            track.addEvent (juce::MidiMessage::controllerEvent (1, number, 64), time += 100.0);

        track.updateMatchedPairs();
        juce::MidiFile file;
        file.setTicksPerQuarterNote (960);
        file.addTrack (track);

        const auto target = folder / name;
        // Leaving the function closes the stream, so the file is complete when the caller gets it.
        // A FileOutputStream appends to a file that exists, so a test must not use the same name
        // twice.
        juce::FileOutputStream out (target);
        file.writeTo (out);
        return target;
    }

    TemporaryFolder folder;
    // Not owned here; the player lives in the main chain's MIDI processor chain.
    MidiPlayer* player = nullptr;
};

TEST_F (MidiOverlays, TheFourTypesAreListedInTheirOrderAndMadeByName)
{
    // The order is part of the contract, since a panel's "Index" and create (int) refer to an
    // overlay by its position in this list.
    EXPECT_EQ (MidiOverlayFactory::getTypeNames(), juce::StringArray ({ "Drag 'n Drop", "Midi Viewer", "Looper", "CC Viewer" }));

    EXPECT_NE (dynamic_cast<MidiFileDragAndDropper*> (MidiOverlayFactory::create ("Drag 'n Drop", player).get()), nullptr);
    EXPECT_NE (dynamic_cast<SimpleMidiViewer*> (MidiOverlayFactory::create ("Midi Viewer", player).get()), nullptr);
    EXPECT_NE (dynamic_cast<MidiLooper*> (MidiOverlayFactory::create ("Looper", player).get()), nullptr);
    EXPECT_NE (dynamic_cast<SimpleCCViewer*> (MidiOverlayFactory::create ("CC Viewer", player).get()), nullptr);
    // A name that is not listed and an index one past the last, 4, both give null and no default
    // overlay.
    EXPECT_EQ (MidiOverlayFactory::create ("Piano Roll", player), nullptr);
    EXPECT_EQ (MidiOverlayFactory::create (4, player), nullptr);
}

TEST_F (MidiOverlays, ThePanelIsAsHighAsItsOverlayAndGivesItItsColours)
{
    // One overlay's index with the height that the panel must report for it.
    struct Case
    {
        int index, height;
    };

    for (const auto [index, height] : { Case { 0, 40 }, Case { 1, 80 }, Case { 2, 92 }, Case { 3, 200 } })
    {
        // The five colours differ in their last digit alone, from 1 to 5, so a colour that ends up
        // under the wrong id is noticed.
        root.setContent (json (R"({ "Type": "MidiOverlayPanel", "ProcessorId": "Player", "Index": )" + juce::String (index) + R"(,
                                    "ColourData": { "bgColour": "0xff000001", "itemColour1": "0xff000002", "itemColour2": "0xff000003",
                                                    "itemColour3": "0xff000004", "textColour": "0xff000005" } })"));
        auto& panel = dynamic_cast<PanelWithProcessorConnection&> (*root.getCurrentFloatingPanel());
        EXPECT_EQ (panel.getFixedHeight(), height) << index;

        auto* overlay = panel.getContent<juce::Component>();
        ASSERT_NE (overlay, nullptr);
        // Listed in the order of the numbers in the JSON: background 1, the item colours 2 to 4,
        // the text 5. The loop below counts the expected colour up in step, so both orders must be
        // kept together.
        const auto ids = { MidiPlayerOverlay::backgroundColourId, MidiPlayerOverlay::itemColourId, MidiPlayerOverlay::itemColour2Id,
                           MidiPlayerOverlay::itemColour3Id, MidiPlayerOverlay::textColourId };
        juce::uint32 expected = 0xff000001;

        for (const auto id : ids)
            EXPECT_EQ (overlay->findColour (id), juce::Colour (expected++)) << index << " replaces the overlay's own colour";
    }
}

TEST_F (MidiOverlays, ADroppedReferenceLoadsAndADragOutFileGoesAfterTwoSeconds)
{
    auto& dropper = open<MidiFileDragAndDropper> (0);
    EXPECT_EQ (root.getCurrentFloatingPanel()->getFixedHeight(), 40);

    const auto file = writeMidiFile ("Groove.mid", {});
    const PoolHelpers::Reference reference (&controller, file, FileHandlerBase::MidiFiles);
    // The description carries the file as a pool reference, so no source component is needed. The
    // sequence is there on the next line, so the drop loads synchronously.
    dropper.itemDropped ({ reference.createDragDescription(), nullptr, {} });
    ASSERT_NE (player->getCurrentSequence(), nullptr);
    savePicture (paintToImage (dropper), "midi-drop-area");

    // An id full of path parts must not lead the file out of the temporary directory or leave
    // separators in its name; the checks below cover both.
    player->getCurrentSequence()->setId ("../../Bad/Name");
    const auto dragged = dropper.createDragFile();
    ASSERT_TRUE (dragged.has_value());
    EXPECT_TRUE (dragged->existsAsFile());
    EXPECT_EQ (dragged->getParentDirectory(), juce::File::getSpecialLocation (juce::File::tempDirectory));
    EXPECT_FALSE (dragged->getFileName().containsAnyOf ("/\\"));
    EXPECT_TRUE (dragged->hasFileExtension (".mid"));

    // Only schedules the removal: the file is still there right after the call and disappears
    // while the message loop runs, which leaves the drag's target time to read it.
    MidiFileDragAndDropper::removeLater (*dragged);
    EXPECT_TRUE (dragged->existsAsFile());
    EXPECT_TRUE (pumpUntil ([&] { return ! dragged->existsAsFile(); }));
}

TEST_F (MidiOverlays, ARightClickOnTheDropAreaLoadsTheChosenFileEvenWithoutASequence)
{
    auto& dropper = open<MidiFileDragAndDropper> (0);
    ASSERT_EQ (player->getCurrentSequence(), nullptr);

    // Nothing chosen: nothing loads.
    Mouse (dropper, juce::ModifierKeys::rightButtonModifier).down ({ 10, 10 }).up();
    pumpPending();
    EXPECT_EQ (prompts.titles, juce::StringArray ({ "Open MIDI File" }));
    EXPECT_EQ (player->getCurrentSequence(), nullptr);

    prompts.file = writeMidiFile ("Chosen.mid", {});
    Mouse (dropper, juce::ModifierKeys::rightButtonModifier).down ({ 10, 10 }).up();
    ASSERT_TRUE (pumpUntil ([&] { return player->getCurrentSequence() != nullptr; }));
    // One title for each click: the second one asked again instead of reusing the first answer.
    EXPECT_EQ (prompts.titles.size(), 2);
}

TEST_F (MidiOverlays, TheDropAreaIsFilledAndFramedOnlyWhileSomethingHovers)
{
    root.setContent (json (R"({ "Type": "MidiOverlayPanel", "ProcessorId": "Player", "Index": 0,
                                "ColourData": { "bgColour": "0xff102030", "itemColour3": "0xffff0000", "textColour": "0xff00ff00" } })"));
    auto& dropper = *dynamic_cast<PanelWithProcessorConnection&> (*root.getCurrentFloatingPanel()).getContent<MidiFileDragAndDropper>();
    // The top three rows of pixels over the whole width, exactly the part that the frame's upper
    // side has to cover.
    const auto edge = juce::Rectangle<int> (0, 0, dropper.getWidth(), 3);

    auto plain = paintToImage (dropper);
    EXPECT_EQ (plain.getPixelAt (1, 1), juce::Colour (0xff102030)) << "no frame";
    EXPECT_GT (countPixels (plain, plain.getBounds(), juce::Colour (0xff00ff00), 60), 10) << "the text";

    // The drag is announced directly to the component, so hovering is tested without a real drag
    // from outside.
    dropper.fileDragEnter ({ "song.mid" }, 0, 0);
    auto hovered = paintToImage (dropper);
    // No tolerance is given and the count must equal the strip's area, so a thinner or blended
    // frame would fail. Row 4, just inside, must show the background again.
    EXPECT_EQ (countPixels (hovered, edge, juce::Colour (0xffff0000)), edge.getWidth() * edge.getHeight()) << "a frame three wide";
    EXPECT_EQ (hovered.getPixelAt (dropper.getWidth() / 2, 4), juce::Colour (0xff102030)) << "inside it";

    dropper.fileDragExit ({ "song.mid" });
    EXPECT_EQ (paintToImage (dropper).getPixelAt (1, 1), juce::Colour (0xff102030));
}

TEST_F (MidiOverlays, TheDropAreaIsDrawnByTheControllersScriptedLookWhateverLookItCarries)
{
    // A look that fills the area with one colour and notes the text it was given, so a single
    // pixel tells which look did the drawing. It keeps a reference to the string, which must
    // outlive it.
    struct Filling final : juce::LookAndFeel_V4, MidiFileDragAndDropperLookAndFeelMethods
    {
        Filling (juce::Colour c, juce::String& text) : colour (c), lastText (text) {}

        void drawMidiDropper (juce::Graphics& g, juce::Rectangle<float>, const juce::String& text, juce::Component&, const State&) override
        {
            g.fillAll (colour);
            lastText = text;
        }

        juce::Colour colour;
        juce::String& lastText;
    };

    // Stands for the scripted look object. The controller needs one to be set before the scripted
    // look is used, but nothing in the test depends on its content.
    struct Held final : juce::ReferenceCountedObject
    {
    };

    juce::String lastText;
    // Replaces the function that makes the scripted look, so the area is painted red as soon as
    // the controller holds a look object.
    controller.getService<ScriptLookAndFeelMaker>().create = [&lastText] (MainController&)
    { return std::make_unique<Filling> (juce::Colours::red, lastText); };
    auto& dropper = open<MidiFileDragAndDropper> (0);
    Filling own (juce::Colours::blue, lastText);
    // Blue is the decoy: the component carries this look throughout the test, yet it must not show
    // in any of the pictures.
    dropper.setLookAndFeel (&own);

    const auto plain = paintToImage (dropper);
    EXPECT_NE (plain.getPixelAt (5, 5), juce::Colours::red) << "no scripted object yet: the area's default";
    EXPECT_NE (plain.getPixelAt (5, 5), juce::Colours::blue) << "not the look that it carries";

    // The controller takes the object over by reference counting, so there is no delete to match
    // this new.
    controller.setCurrentScriptLookAndFeel (new Held());
    EXPECT_EQ (paintToImage (dropper).getPixelAt (5, 5), juce::Colours::red);
    EXPECT_EQ (lastText, "Drop MIDI file here");

    dropper.itemDropped ({ PoolHelpers::Reference (&controller, writeMidiFile ("Groove.mid", {}), FileHandlerBase::MidiFiles).createDragDescription(),
                           nullptr, {} });
    ASSERT_NE (player->getCurrentSequence(), nullptr);
    // Painted just for its side effect: drawing hands the text to the look, which stores it. With
    // a sequence loaded, the text also offers dragging out.
    paintToImage (dropper);
    EXPECT_EQ (lastText, "Drop MIDI file or Drag to external target");

    // The text and the blue look are locals, while the controller and the component live on after
    // this test's body. Both links are cut before those locals go.
    controller.setCurrentScriptLookAndFeel (nullptr);
    dropper.setLookAndFeel (nullptr);
}

TEST_F (MidiOverlays, TheDropAreaWritesInItsOwnFontWhateverFontThePanelHas)
{
    // Draws nothing and merely keeps the font that the area passes in its state.
    struct Recording final : juce::LookAndFeel_V4, MidiFileDragAndDropperLookAndFeelMethods
    {
        explicit Recording (juce::Font& font) : lastFont (font) {}

        void drawMidiDropper (juce::Graphics&, juce::Rectangle<float>, const juce::String&, juce::Component&, const State& state) override
        {
            lastFont = state.font;
        }

        juce::Font& lastFont;
    };

    struct Held final : juce::ReferenceCountedObject
    {
    };

    // A height of 1 matches none of the expected values, so the checks fail if the drawing method
    // was never reached.
    juce::Font lastFont (1.0f);
    controller.getService<ScriptLookAndFeelMaker>().create = [&lastFont] (MainController&) { return std::make_unique<Recording> (lastFont); };
    controller.setCurrentScriptLookAndFeel (new Held());

    // The panel restyles only the overlay's colours.
    root.setContent (json (R"({ "Type": "MidiOverlayPanel", "ProcessorId": "Player", "Index": 0, "Font": "Oxygen Bold", "FontSize": 22 })"));
    auto* dropper = dynamic_cast<PanelWithProcessorConnection&> (*root.getCurrentFloatingPanel()).getContent<MidiFileDragAndDropper>();
    ASSERT_NE (dropper, nullptr);
    paintToImage (*dropper);

    EXPECT_EQ (lastFont.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_EQ (lastFont.getStyleFlags(), juce::Font::plain);
    EXPECT_FLOAT_EQ (lastFont.getHeight(), 14.0f);

    // Takes the scripted look out of use before the local font that it refers to goes out of
    // scope.
    controller.setCurrentScriptLookAndFeel (nullptr);
}

TEST_F (MidiOverlays, TheLooperAddsLoopsOfTheSelectedLength)
{
    auto& looper = open<MidiLooper> (2);
    looper.addLoop();
    looper.addLoop();

    ASSERT_EQ (player->getNumSequences(), 2);
    // Sequences are counted from 1. The loop added last becomes the current one, so the first is
    // fetched by number and the second as the current sequence.
    EXPECT_EQ (player->getSequenceAt (1)->getId(), "Loop 1");
    EXPECT_EQ (player->getCurrentSequence()->getId(), "Loop 2");
    // The selector stands at "1 Bar", which is four quarters in 4/4.
    EXPECT_EQ (player->getSequenceAt (1)->getLengthInQuarters(), 4.0);
    EXPECT_EQ (player->getCurrentSequence()->getLengthInQuarters(), 4.0);
    EXPECT_EQ (looper.getLengthSelector().getText(), "1 Bar");
}

TEST_F (MidiOverlays, TheLoopersClearIsUndoneAndItsSelectorSetsTheCurrentLength)
{
    auto& looper = open<MidiLooper> (2);
    looper.addLoop();
    juce::Array<VexaEvent> notes;
    VexaEvent on (VexaEvent::Type::NoteOn, 64, 100, 1), off (VexaEvent::Type::NoteOff, 64, 0, 1);
    // At 960 ticks per quarter the note is one quarter long.
    off.setTimestamp (960);
    notes.add (on, off);
    player->flushEdit (notes, VexaMidiSequence::TimestampFormat::Ticks);
    auto sequence = player->getCurrentSequence();
    ASSERT_EQ (sequence->getNumEvents(), 2);

    // Without an undo manager "Undo" does nothing; with one it brings the cleared notes back.
    click (find<juce::Button> (looper, "Clear"));
    EXPECT_EQ (sequence->getNumEvents(), 0);
    click (find<juce::Button> (looper, "Undo"));
    EXPECT_EQ (sequence->getNumEvents(), 0);

    juce::UndoManager undo;
    player->setExternalUndoManager (&undo);
    player->flushEdit (notes, VexaMidiSequence::TimestampFormat::Ticks);
    // Puts the flush and the clearing into separate transactions. If they shared one, "Undo" would
    // take back the flush as well and leave the sequence empty instead of with its two events.
    undo.beginNewTransaction();
    click (find<juce::Button> (looper, "Clear"));
    EXPECT_EQ (sequence->getNumEvents(), 0);
    click (find<juce::Button> (looper, "Undo"));
    EXPECT_EQ (sequence->getNumEvents(), 2);
    // The undo manager is a local and the player outlives it, so the player lets go of it here.
    player->setExternalUndoManager (nullptr);

    // "4 Bars" on a sequence in 3/4: sixteen quarters, which are 16 / 3 of its bars.
    sequence->changeTimeSignature ([] (auto& signature) { signature.nominator = 3.0; });
    // The entry counts bars of four quarters whatever the signature: 4 * 4 = 16 quarters, which a
    // bar of three quarters divides into 5.33 bars.
    looper.getLengthSelector().setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (sequence->getLengthInQuarters(), 16.0);
    EXPECT_NEAR (sequence->getTimeSignature().numBars, 16.0 / 3.0, 1e-9);
}

TEST_F (MidiOverlays, TheLoopersPlayheadFollowsThePlayerBelowItsRow)
{
    controller.setBufferSpecifications (44100.0, 512);
    auto& looper = open<MidiLooper> (2);
    // A width of 400 makes the playhead's pixel 400 times the position. The height of 92 is the
    // row of 32 with 60 below it for the loop.
    looper.setSize (400, 92);
    looper.setColour (MidiPlayerOverlay::itemColourId, juce::Colour (0xffff0000));
    looper.addLoop();

    // Stopped, the line stands at the left.
    auto image = paintToImage (looper);
    EXPECT_EQ (image.getPixelAt (0, 60), juce::Colour (0xffff0000));

    player->play (0);

    // Renders block by block until a fifth of the loop has played. A block is 512 / 44100 = 11.6
    // ms and the bar takes 2 s at 120 BPM, so about 35 blocks are enough; the limit of 1000 ends
    // the loop if the player never moves.
    for (int block = 0; block < 1000 && player->getPlaybackPosition() < 0.2; ++block)
        controller.render (512);

    ASSERT_GE (player->getPlaybackPosition(), 0.2);

    // Taken from the position really reached, which lies a little beyond 0.2, so x is 80 or
    // slightly more.
    const auto x = (int) std::floor (400.0 * player->getPlaybackPosition());
    image = paintToImage (looper);
    EXPECT_EQ (image.getPixelAt (x, 60), juce::Colour (0xffff0000)) << "at " << x;
    EXPECT_EQ (image.getPixelAt (x, 90), juce::Colour (0xffff0000)) << "down to the bottom";
    EXPECT_NE (image.getPixelAt (x, 20), juce::Colour (0xffff0000)) << "not over the row of buttons";
    EXPECT_NE (image.getPixelAt (x + 10, 60), juce::Colour (0xffff0000));
    player->stop (0);
}

TEST_F (MidiOverlays, TheLooperLaysItsRowOutAndStartsInItsOwnColours)
{
    // Made without a panel, so these are the constructor's own colours; a panel would replace them
    // with those of its JSON.
    const MidiLooper fresh (player);
    EXPECT_EQ (fresh.findColour (MidiPlayerOverlay::backgroundColourId), juce::Colour (0x4c000000));
    EXPECT_EQ (fresh.findColour (MidiPlayerOverlay::itemColourId), juce::Colours::white);
    EXPECT_EQ (fresh.findColour (MidiPlayerOverlay::itemColour2Id), juce::Colours::red);

    auto& looper = open<MidiLooper> (2);
    // The selector uses up all of the 90 pixels, and the buttons after it shrink to a width of 0
    // instead of overlapping it or going negative.
    looper.setSize (90, 92);
    EXPECT_EQ (looper.getLengthSelector().getBounds(), juce::Rectangle<int> (0, 0, 90, 32));
    EXPECT_EQ (find (looper, "Add").getWidth(), 0);
    EXPECT_EQ (find (looper, "Undo").getWidth(), 0);
    looper.setSize (400, 92);
    EXPECT_EQ (find (looper, "Clear").getBounds(), juce::Rectangle<int> (198, 0, 70, 32));
}

TEST_F (MidiOverlays, TheDropAreaTakesOneMidiFileAndDragsOutTheCurrentTrackOnly)
{
    auto& dropper = open<MidiFileDragAndDropper> (0);
    // None of these files exists, so a dragged file is judged by its name alone: both spellings of
    // the extension pass, another type does not, and neither do two files at once.
    EXPECT_TRUE (dropper.isInterestedInFileDrag ({ (folder / "song.midi").getFullPathName() }));
    EXPECT_TRUE (dropper.isInterestedInFileDrag ({ (folder / "song.mid").getFullPathName() }));
    EXPECT_FALSE (dropper.isInterestedInFileDrag ({ (folder / "song.txt").getFullPathName() }));
    EXPECT_FALSE (dropper.isInterestedInFileDrag ({ (folder / "a.mid").getFullPathName(), (folder / "b.mid").getFullPathName() }));

    // A directory with the right extension tells a test of the name from a test for a real file.
    const auto subfolder = folder / "Folder.mid";
    ASSERT_TRUE (subfolder.createDirectory());
    const PoolHelpers::Reference toFolder (&controller, subfolder, FileHandlerBase::MidiFiles);
    EXPECT_FALSE (dropper.isInterestedInDragSource ({ toFolder.createDragDescription(), nullptr, {} })) << "a folder is no file";
    // Without a sequence there is nothing to drag out, so the area keeps its parent's cursor; the
    // dragging hand appears after the load below.
    EXPECT_EQ (dropper.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::ParentCursor));

    // Two tracks, of which the player plays the second.
    juce::MidiFile file;
    file.setTicksPerQuarterNote (960);

    // The tracks differ in their note, 60 or 72, which later tells which of them was written out.
    for (const auto note : { 60, 72 })
    {
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0.0);
        track.addEvent (juce::MidiMessage::noteOff (1, note), 480.0);
        track.updateMatchedPairs();
        file.addTrack (track);
    }

    const auto two = folder / "Two.mid";
    {
        // The inner scope closes the stream, so the file is fully written before the drop reads
        // it.
        juce::FileOutputStream out (two);
        file.writeTo (out);
    }

    dropper.filesDropped ({ two.getFullPathName() }, 0, 0);
    ASSERT_NE (player->getCurrentSequence(), nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return dropper.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::DraggingHandCursor); }));
    // Tracks are counted from 1, so 2 is the second one, with note 72.
    player->setAttribute (MidiPlayer::CurrentTrack, 2.0f, juce::sendNotificationSync);

    const auto dragged = dropper.createDragFile();
    ASSERT_TRUE (dragged.has_value());
    juce::MidiFile written;
    juce::FileInputStream in (*dragged);
    ASSERT_TRUE (written.readFrom (in));
    // The player's file has two tracks but the exported one has a single track, whose first event
    // is the second track's note.
    ASSERT_EQ (written.getNumTracks(), 1);
    EXPECT_EQ (written.getTrack (0)->getEventPointer (0)->message.getNoteNumber(), 72);
    // The file stays until it is removed, and as removeLater() is not used here, the test deletes
    // it itself.
    dragged->deleteFile();
}

TEST_F (MidiOverlays, TheLooperDrawsTheRecordedNotesThatLieOnTheLoopAndClearForgetsThem)
{
    auto& looper = open<MidiLooper> (2);
    looper.setColour (MidiPlayerOverlay::itemColour2Id, juce::Colours::red);
    looper.addLoop();
    // Sets the sample rate by which recorded timestamps, which are in samples, are converted to
    // positions on the loop.
    player->prepareToPlay (44100.0, 512);

    // The loop holds note 64 over the first two quarters.
    juce::Array<VexaEvent> loop;
    VexaEvent on (VexaEvent::Type::NoteOn, 64, 100, 1), off (VexaEvent::Type::NoteOff, 64, 0, 1);
    // 1920 ticks are two quarters, so the note covers the left half of the one bar loop.
    off.setTimestamp (1920);
    loop.add (on, off);
    player->flushEdit (loop, VexaMidiSequence::TimestampFormat::Ticks);

    ASSERT_TRUE (player->record (0) || player->isRecording());
    // At 120 BPM a quarter lasts half a second, which is 22050 samples.
    const auto quarter = (int) VexaMidiSequence::getSamplesPerQuarter (44100.0, 120.0);

    // 64 inside the loop's note, 70 on no note of the loop.
    for (const auto note : { 64, 70 })
    {
        VexaEvent down (VexaEvent::Type::NoteOn, note, 100, 1), up (VexaEvent::Type::NoteOff, note, 0, 1);
        // The shared event id ties a note's end to its start. Using the note number keeps the two
        // overlapping notes apart.
        down.setEventId ((juce::uint16) note);
        up.setEventId ((juce::uint16) note);
        // In samples, unlike the ticks of the loop above: the note sounds from a sixteenth of the
        // bar to a quarter of it, inside the loop's note in time.
        down.setTimestamp (quarter / 4);
        up.setTimestamp (quarter);
        player->processVexaEvent (down);
        player->processVexaEvent (up);
    }

    const auto recorded = player->getRecordedEvents();
    EXPECT_EQ (recorded.size(), 4) << "the copy holds both notes and their ends";

    const auto area = looper.getLocalBounds().withTrimmedTop (32).toFloat();
    const auto onLoop = looper.getRecordedNotesOnLoop (area);
    // Four events were recorded, but just one rectangle remains: note 70 sounds at the same time
    // as the loop's note but on another key, so it is left out.
    ASSERT_EQ (onLoop.getNumRectangles(), 1);
    // The area is divided into 128 keys with 127 at the top, so key 64 starts 63 / 128 of the way
    // down.
    EXPECT_NEAR (onLoop.getRectangle (0).getY(), area.getY() + area.getHeight() * (127 - 64) / 128.0f, 0.01f);
    EXPECT_GT (onLoop.getRectangle (0).getX(), area.getX());

    const auto picture = paintToImage (looper);
    const auto spot = onLoop.getRectangle (0).getCentre().toInt();
    // The recorded note ends at 25 % of the width and the loop's note at 50 %, so 40 % shows the
    // loop's note alone. Twenty pixels higher there is no note, which gives the third colour to
    // compare with.
    const auto loopOnly = juce::Point<float> (area.getX() + area.getWidth() * 0.4f, (float) spot.y).toInt();
    EXPECT_NE (picture.getPixelAt (spot.x, spot.y), picture.getPixelAt (loopOnly.x, loopOnly.y)) << "drawn over the loop's note";
    EXPECT_NE (picture.getPixelAt (loopOnly.x, loopOnly.y), picture.getPixelAt (loopOnly.x, loopOnly.y - 20)) << "the loop's note is drawn";
    savePicture (picture, "midi-looper-recording");

    // Child 2 is the "Clear" button. triggerClick() posts the click as a message, hence the wait
    // that follows.
    dynamic_cast<juce::Button*> (looper.getChildComponent (2))->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return player->getRecordedEvents().isEmpty(); }));
    EXPECT_TRUE (looper.getRecordedNotesOnLoop (area).isEmpty());
}

TEST_F (MidiOverlays, TheNoteViewerMovesAPlayingPlayerToWhereTheMouseIsReleased)
{
    controller.setBufferSpecifications (44100.0, 512);
    auto& viewer = open<SimpleMidiViewer> (1);
    EXPECT_TRUE (viewer.getNoteRectangles().isEmpty()) << "no sequence yet";
    EXPECT_EQ (viewer.getPlayheadPosition(), 0.0);

    ASSERT_TRUE (player->loadMidiFile ({ &controller, writeMidiFile ("Notes.mid", {}), FileHandlerBase::MidiFiles }));
    // The file was loaded into the player and not into the viewer, which hears of it later, so its
    // single note is awaited.
    ASSERT_TRUE (pumpUntil ([&] { return viewer.getNoteRectangles().getNumRectangles() == 1; }));
    showInWindow (root);
    const auto width = (float) viewer.getWidth(), middle = (float) viewer.getHeight() / 2.0f;

    // Stopped: the line follows the mouse while it is held, and nothing changes.
    WindowMouse (viewer).down ({ width * 0.2f, middle }).drag ({ width * 0.4f, middle });
    // While the mouse is held the viewer reports the dragged position, 0.4, instead of the
    // player's. On release it falls back to 0, as the player never started.
    EXPECT_NEAR (viewer.getPlayheadPosition(), 0.4, 0.01);
    WindowMouse (viewer).up();
    EXPECT_EQ (viewer.getPlayheadPosition(), 0.0);
    EXPECT_EQ (player->getPlayState(), MidiPlayer::PlayState::Stop);

    player->play (0);
    // A block has to be rendered for the player to start: playing takes effect in the audio
    // callback.
    controller.render (512);
    ASSERT_EQ (player->getPlayState(), MidiPlayer::PlayState::Play);

    WindowMouse (viewer).down ({ width * 0.1f, middle });
    EXPECT_EQ (player->getPlayState(), MidiPlayer::PlayState::Stop) << "held, the player stops";
    // The release restarts the player at three quarters of the sequence, and the block rendered
    // next carries it on from there.
    WindowMouse (viewer).drag ({ width * 0.75f, middle }).up();
    controller.render (512);
    EXPECT_EQ (player->getPlayState(), MidiPlayer::PlayState::Play);
    // A block lasts 11.6 ms, which is 0.023 quarters at two quarters per second; divided by the
    // sequence's length this gives the share that the playhead moves in one block.
    const auto oneBlock = 512.0 / 44100.0 * 2.0 / player->getCurrentSequence()->getLengthInQuarters(); // at 120 BPM
    EXPECT_NEAR (player->getPlaybackPosition(), 0.75 + oneBlock, 0.005) << "it plays on from where the mouse was released";
    savePicture (paintToImage (viewer), "midi-note-viewer");
}

TEST_F (MidiOverlays, TheNoteViewerDrawsItsNotesAndAOnePixelLineRoundedToEven)
{
    // Loaded before the panel is opened, so the viewer has to pick up a sequence that is already
    // there.
    ASSERT_TRUE (player->loadMidiFile ({ &controller, writeMidiFile ("Drawn.mid", {}), FileHandlerBase::MidiFiles }));
    root.setContent (json (R"({ "Type": "MidiOverlayPanel", "ProcessorId": "Player", "Index": 1,
                                "ColourData": { "bgColour": "0xff000010", "itemColour1": "0xff0000f0", "itemColour2": "0xffff0000",
                                                "itemColour3": "0xff00ff00" } })"));
    auto& viewer = *dynamic_cast<PanelWithProcessorConnection&> (*root.getCurrentFloatingPanel()).getContent<SimpleMidiViewer>();
    viewer.setSize (400, 1280); // ten pixels a key
    ASSERT_TRUE (pumpUntil ([&] { return viewer.getNoteRectangles().getNumRectangles() == 1; }));

    const auto note = viewer.getNoteRectangles().getRectangle (0).toNearestInt();
    auto image = paintToImage (viewer);
    EXPECT_EQ (image.getPixelAt (note.getCentreX(), note.getCentreY()), juce::Colour (0xff0000f0)) << "the note's fill";
    // The rectangle's top row carries the outline in the third item colour, its middle the fill in
    // the first, and two pixels above it the background is untouched.
    EXPECT_EQ (image.getPixelAt (note.getCentreX(), note.getY()), juce::Colour (0xff00ff00)) << "its outline";
    EXPECT_EQ (image.getPixelAt (note.getCentreX(), note.getY() - 2), juce::Colour (0xff000010)) << "the background";
    // Key 60 starts at 670 with ten pixels a key, so row 2 is far from the note and shows only the
    // line or the background.
    EXPECT_EQ (image.getPixelAt (0, 2), juce::Colour (0xffff0000)) << "the stopped line at the left";

    // Held at 200.5 of 400, the line goes to the even pixel 200 and is one pixel wide.
    Mouse mouse (viewer);
    mouse.down ({ 200.5f, 2.0f });
    image = paintToImage (viewer);
    EXPECT_EQ (image.getPixelAt (200, 2), juce::Colour (0xffff0000));
    // The pixels on both sides must be pure background, so the line may neither be wider nor be
    // smoothed across two columns.
    EXPECT_EQ (image.getPixelAt (201, 2), juce::Colour (0xff000010));
    EXPECT_EQ (image.getPixelAt (199, 2), juce::Colour (0xff000010));
    mouse.up();
}

TEST_F (MidiOverlays, TheControllerViewerMakesALaneForEachNumberInOrder)
{
    ASSERT_TRUE (player->loadMidiFile ({ &controller, writeMidiFile ("Lanes.mid", { 7, 1, 7 }), FileHandlerBase::MidiFiles }));
    auto& viewer = open<SimpleCCViewer> (3);
    // In order of first appearance and not by number: 7 comes before 1, and its second event adds
    // no second entry.
    EXPECT_EQ (viewer.getControllerNumbers(), juce::Array<int> ({ 7, 1 }));

    juce::StringArray items;
    const auto menu = viewer.createLaneMenu();

    for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
        if (item.getItem().itemID > 0)
            items.add (item.getItem().text);

    EXPECT_EQ (items.joinIntoString (","), "CC #7,CC #1");

    // Each table starts flat at 0 and takes a point per event, in time order; CC #7 came at 100 and 300 ticks.
    const auto points = viewer.getTables()[0]->table->getCopyOfGraphPoints();
    const auto quarters = player->getCurrentSequence()->getLengthInQuarters();
    // CC #7 has two events, and the flat start and end add a point each, which makes four. The
    // last lies at x = 1 and is still at 0.
    ASSERT_EQ (points.size(), 4);
    EXPECT_EQ (points[3].x, 1.0f);
    EXPECT_EQ (points[3].y, 0.0f);
    // Positions are shares of the whole sequence: the ticks over 960 give quarters, which are then
    // divided by the length in quarters. The value 64 is scaled by 127, to about 0.504.
    EXPECT_NEAR (points[1].x, 100.0 / 960.0 / quarters, 1.0e-4);
    EXPECT_NEAR (points[2].x, 300.0 / 960.0 / quarters, 1.0e-4);
    EXPECT_NEAR (points[1].y, 64.0f / 127.0f, 1.0e-4);

    // Two lanes share the height; choosing a shown lane again removes it and the table stays.
    viewer.setSize (400, 201);
    // Lanes are switched by their menu id, which is the table's index plus 1.
    viewer.toggleLane (1);
    viewer.toggleLane (2);
    ASSERT_EQ (viewer.getLanes().size(), 2u);
    EXPECT_EQ (viewer.getLanes()[1]->getBounds(), juce::Rectangle<int> (30, 100, 370, 100));
    EXPECT_TRUE (viewer.isLaneShown (*viewer.getTables()[0]));
    savePicture (paintToImage (viewer), "midi-cc-viewer");

    viewer.toggleLane (1);
    ASSERT_EQ (viewer.getLanes().size(), 1u);
    EXPECT_FALSE (viewer.isLaneShown (*viewer.getTables()[0]));
    // The lane that is left moves up to index 0 but still shows the second table, so a lane's
    // index must not be used as a table's index.
    EXPECT_EQ (viewer.getLanes()[0]->getTable(), viewer.getTables()[1]->table.get());
    EXPECT_EQ (viewer.getTables()[0]->table->getCopyOfGraphPoints().size(), 4);
}
TEST_F (MidiOverlays, AClickOnTheControllerColumnTogglesTheLaneChosenFromItsMenu)
{
    ASSERT_TRUE (player->loadMidiFile ({ &controller, writeMidiFile ("Menu.mid", { 7, 1 }), FileHandlerBase::MidiFiles }));
    auto& viewer = open<SimpleCCViewer> (3);
    viewer.setSize (400, 200);

    // A menu choice and the controller numbers whose lanes must be showing after it, in the lanes'
    // order.
    struct Step
    {
        int choice;
        std::vector<int> shown;
    };

    // 2 is "CC #1"; 0 is no choice.
    for (const auto& [choice, shown] : { Step { 2, { 1 } }, Step { 0, { 1 } }, Step { 1, { 1, 7 } }, Step { 2, { 7 } } })
    {
        // The steps build on each other: 2 shows CC #1, 0 changes nothing, 1 appends CC #7 after
        // it, and 2 again removes CC #1. Lanes thus stand in the order chosen, not in that of the
        // menu.
        prompts.choice = choice;
        // Counted before the click, so that each step waits for its own menu and not for one that
        // an earlier step opened.
        const auto menus = prompts.numMenus;
        Mouse (viewer).click ({ 10, 100 });
        ASSERT_TRUE (pumpUntil ([&] { return prompts.numMenus == menus + 1; }));
        // The menu is counted when it opens; running the pending messages lets its answer reach
        // the viewer before the lanes are read.
        pumpPending();

        // A lane knows its table but not the controller number, so the number is found by
        // comparing table pointers.
        std::vector<int> numbers;

        for (auto& lane : viewer.getLanes())
            for (auto& table : viewer.getTables())
                if (table->table.get() == lane->getTable())
                    numbers.push_back (table->controllerNumber);

        EXPECT_EQ (numbers, shown) << "after choosing " << choice;
    }
}

TEST_F (MidiOverlays, TheControllerColumnIsOneShadeWithoutLanesAndABoxWithItsNumberForEach)
{
    ASSERT_TRUE (player->loadMidiFile ({ &controller, writeMidiFile ("Column.mid", { 7 }), FileHandlerBase::MidiFiles }));
    auto& viewer = open<SimpleCCViewer> (3);
    viewer.setSize (400, 200);
    const auto shade = juce::Colour (0x66000000);

    auto image = paintToImage (viewer);
    EXPECT_EQ (image.getPixelAt (15, 100), shade);
    // The empty column is inset by two pixels, so column 1 and row 198 of 200 stay transparent.
    EXPECT_EQ (image.getPixelAt (1, 100).getAlpha(), 0) << "two pixels in from the edge";
    EXPECT_EQ (image.getPixelAt (15, 198).getAlpha(), 0);

    viewer.toggleLane (1);
    image = paintToImage (viewer);
    // With a lane the shade becomes an outline, found at both x = 1 and x = 28 of the 30 pixels,
    // and the inside is clear except for the number.
    EXPECT_EQ (image.getPixelAt (1, 50), shade) << "the lane's box";
    EXPECT_EQ (image.getPixelAt (28, 50), shade);
    EXPECT_EQ (image.getPixelAt (5, 20).getAlpha(), 0) << "empty inside";
    EXPECT_GT (countPixels (image, { 2, 90, 26, 20 }, shade, 40), 5) << "\"#7\" in the middle";
}

TEST_F (MidiOverlays, TheControllerLanesShareTheHeightBesideTheirColumn)
{
    ASSERT_TRUE (player->loadMidiFile ({ &controller, writeMidiFile ("Three.mid", { 1, 2, 3 }), FileHandlerBase::MidiFiles }));
    auto& viewer = open<SimpleCCViewer> (3);
    viewer.setSize (400, 200);

    for (int item = 1; item <= 3; ++item)
        viewer.toggleLane (item);

    ASSERT_EQ (viewer.getLanes().size(), 3u);

    // 200 / 3 is cut to 66, so the lanes start at 0, 66 and 132, and the last two rows of pixels
    // stay free.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (viewer.getLanes()[(size_t) i]->getBounds(), juce::Rectangle<int> (30, 66 * i, 370, 66)) << "lane " << i;

    // Narrower than the column's 30 pixels: the column takes the whole 20, and the width left for
    // the note viewer is 0, not -10.
    viewer.setSize (20, 200);
    EXPECT_EQ (viewer.getChildComponent (0)->getBounds(), juce::Rectangle<int> (20, 0, 0, 200)) << "the note viewer";
}

TEST (MidiTransportPaths, StartStopAndRecordAreTheUnitTriangleSquareAndCircle)
{
    const MidiPlayerOverlay::TransportPaths paths;
    EXPECT_EQ (paths.getId(), "MIDI Transport");
    EXPECT_EQ (paths.getIds().joinIntoString (","), "start,stop,record");

    const auto start = paths.createPath ("start");
    EXPECT_EQ (start.getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 1.0f, 1.0f));
    // The triangle points to the right: the middle of its left side is inside, while the upper
    // right corner is outside. The bounds alone could not tell it from the square.
    EXPECT_TRUE (start.contains (0.1f, 0.5f));
    EXPECT_FALSE (start.contains (0.9f, 0.1f));

    const auto stop = paths.createPath ("stop");
    // A point close to the corner lies in the square but would miss both the triangle and the
    // circle.
    EXPECT_TRUE (stop.contains (0.95f, 0.05f));

    const auto record = paths.createPath ("record");
    EXPECT_EQ (record.getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_TRUE (record.contains (0.5f, 0.5f));
    // This point is about 0.64 from the centre, beyond the radius of 0.5, which sets the circle
    // apart from a square with the same bounds.
    EXPECT_FALSE (record.contains (0.05f, 0.05f));

    // An unknown name gives an empty path, so a caller can ask for one without checking the ids
    // first.
    EXPECT_TRUE (paths.createPath ("pause").isEmpty());
}
} // namespace
} // namespace vexa::test
