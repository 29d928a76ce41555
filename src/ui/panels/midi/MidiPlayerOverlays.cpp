/*
 * Implements the views that can lie over a MIDI player and the panel that hosts them. The panel
 * takes the connected player and an overlay index, lets the factory build the overlay and applies
 * its own colours. Each overlay asks for the player anew whenever it acts and tolerates its
 * absence. Edits go through the player, while painting reads its current sequence and position.
 * Results of menus, file choosers and outgoing drags arrive later, so their callbacks hold safe
 * pointers to the overlay.
 */
#include "ui/panels/midi/MidiPlayerOverlays.h"

#include "base/async/DelayedFunctionCaller.h"
#include "base/async/Prompts.h"
#include "core/controller/MainController.h"
#include "core/controller/files/FrontendHandler.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "modules/midi/MidiEventListWriter.h"
#include "ui/controls/GlobalLookAndFeel.h"
#include "ui/style/look_and_feel/GlobalVexaLookAndFeel.h"

namespace vexa
{
MidiPlayerOverlay::TransportPaths::TransportPaths() { ids = { "start", "stop", "record" }; }

// Shapes are drawn in a unit square for the caller to scale. An unknown name gives an empty path.
juce::Path MidiPlayerOverlay::TransportPaths::createPath (const juce::String& name) const
{
    juce::Path path;

    if (name == "start")
        path.addTriangle (0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f);
    else if (name == "stop")
        path.addRectangle (0.0f, 0.0f, 1.0f, 1.0f);
    else if (name == "record")
        path.addEllipse (0.0f, 0.0f, 1.0f, 1.0f);

    return path;
}

//==============================================================================
namespace
{
struct OverlayType
{
    const char* name;
    // A plain function pointer keeps the table a compile-time constant.
    std::unique_ptr<MidiPlayerOverlay> (*create) (MidiPlayer*);
};

template <typename Overlay>
std::unique_ptr<MidiPlayerOverlay> make (MidiPlayer* player)
{
    return std::make_unique<Overlay> (player);
}

// The position in this table is the index given to create, so inserting an entry shifts the
// indexes of those behind it. The names serve for lookup too.
constexpr OverlayType overlayTypes[] = {
    { "Drag 'n Drop", make<MidiFileDragAndDropper> },
    { "Midi Viewer", make<SimpleMidiViewer> },
    { "Looper", make<MidiLooper> },
    { "CC Viewer", make<SimpleCCViewer> },
};
} // namespace

juce::StringArray MidiOverlayFactory::getTypeNames()
{
    juce::StringArray names;

    for (const auto& type : overlayTypes)
        names.add (type.name);

    return names;
}

std::unique_ptr<MidiPlayerOverlay> MidiOverlayFactory::create (int index, MidiPlayer* player)
{
    return juce::isPositiveAndBelow (index, (int) std::size (overlayTypes)) ? overlayTypes[index].create (player) : nullptr;
}

std::unique_ptr<MidiPlayerOverlay> MidiOverlayFactory::create (const juce::String& name, MidiPlayer* player)
{
    // An unknown name gives index -1, which the other overload answers with null.
    return create (getTypeNames().indexOf (name), player);
}

//==============================================================================
MidiFileDragAndDropper::MidiFileDragAndDropper (MidiPlayer* player) : MidiPlayerOverlay (player)
{
    setColour (backgroundColourId, juce::Colour (0x11000000));
    setColour (itemColour3Id, juce::Colours::white);
    setColour (textColourId, juce::Colours::white);
    // The player may have loaded a sequence before this overlay existed, so the cursor is set here
    // as if it had just arrived.
    sequenceLoaded (player != nullptr ? player->getCurrentSequence() : nullptr);
}

void MidiFileDragAndDropper::sequenceLoaded (VexaMidiSequence::Ptr sequence)
{
    setMouseCursor (sequence != nullptr ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::ParentCursor);
    repaint();
}

void MidiFileDragAndDropper::sequencesCleared()
{
    setMouseCursor (juce::MouseCursor::ParentCursor);
    repaint();
}

bool MidiFileDragAndDropper::isInterestedInFileDrag (const juce::StringArray& files)
{
    // "song.midi" is taken as well as "song.mid".
    return files.size() == 1 && juce::File (files[0]).getFileExtension().contains ("mid");
}

void MidiFileDragAndDropper::filesDropped (const juce::StringArray& files, int, int)
{
    // The check is repeated because the file chooser in mouseDown also ends here, without having
    // passed through the drag query.
    if (auto* player = getPlayer(); player != nullptr && isInterestedInFileDrag (files))
        load ({ player->getMainController(), juce::File (files[0]), FileHandlerBase::MidiFiles });

    // Cleared for a refused file too, or the highlight would stay after the drag.
    setHover (false);
}

bool MidiFileDragAndDropper::isInterestedInDragSource (const SourceDetails& details)
{
    const PoolHelpers::Reference reference (details.description);
    // References to other kinds of pool content, such as images or samples, are turned down.
    return reference.isValid() && reference.getKind() == FileHandlerBase::MidiFiles;
}

void MidiFileDragAndDropper::itemDropped (const SourceDetails& details)
{
    load (PoolHelpers::Reference (details.description));
    setHover (false);
}

void MidiFileDragAndDropper::load (const PoolHelpers::Reference& reference)
{
    if (auto* player = getPlayer(); player != nullptr && reference.isValid())
        player->loadMidiFile (reference);
}

void MidiFileDragAndDropper::setHover (bool shouldHover)
{
    hover = shouldHover;
    repaint();
}

std::optional<juce::File> MidiFileDragAndDropper::createDragFile() const
{
    auto* player = getPlayer();
    const auto sequence = player != nullptr ? player->getCurrentSequence() : nullptr;

    if (sequence == nullptr)
        return std::nullopt;

    // Only the track that the player plays goes out.
    const auto copy = sequence->clone();
    // The attribute counts tracks from 1 and the sequence from 0, so track 1 becomes index 0. Only
    // the clone is cut down; the player's sequence keeps all its tracks.
    copy->setCurrentTrackIndex ((int) player->getAttribute (MidiPlayer::CurrentTrack) - 1);
    copy->keepOnlyCurrentTrack();
    return copy->writeToTempFile();
}

void MidiFileDragAndDropper::removeLater (const juce::File& file)
{
    // The receiving program may still be reading the file when the drag ends, hence the delay of
    // two seconds. The lambda holds its own copy of the file and needs no overlay.
    new DelayedFunctionCaller ([file] { file.deleteFile(); }, 2000);
}

void MidiFileDragAndDropper::mouseDown (const juce::MouseEvent& e)
{
    auto* player = getPlayer();

    if (player == nullptr)
        return;

    // Any press without the right button starts a drag out; the right button opens the file
    // chooser.
    if (! e.mods.isRightButtonDown())
    {
        startDragOut();
        return;
    }

    Prompts::FileRequest request;
    request.title = "Open MIDI File";
    request.wildcard = "*.mid";
    request.start = player->getMainController()->getFrontendHandler().getSubDirectory (FileHandlerBase::MidiFiles);

    // The answer can come after the overlay is gone, and it holds no file when the user cancels. A
    // chosen file takes the same way in as a dropped one.
    player->getMainController()->getPrompts().chooseFile (request, [safe = juce::Component::SafePointer (this)] (std::optional<juce::File> file) {
        if (safe != nullptr && file && file->existsAsFile())
            safe->filesDropped ({ file->getFullPathName() }, 0, 0);
    });
}

void MidiFileDragAndDropper::startDragOut()
{
    // One outgoing drag at a time: the flag stays set until the end callback clears it, so a
    // further press writes no second temporary file.
    if (externalDrag)
        return;

    if (const auto file = createDragFile())
    {
        externalDrag = true;
        repaint();

        performExternalDragDropOfFiles ({ file->getFullPathName() }, false, this,
                                        [safe = juce::Component::SafePointer (this), path = *file] {
                                            // Stands outside the check below so that the temporary
                                            // file is removed even if the overlay was deleted
                                            // during the drag.
                                            removeLater (path);

                                            if (safe != nullptr)
                                            {
                                                safe->externalDrag = false;
                                                safe->repaint();
                                            }
                                        });
    }
}

void MidiFileDragAndDropper::paint (juce::Graphics& g)
{
    auto* player = getPlayer();
    const auto active = player != nullptr && player->getCurrentSequence() != nullptr;
    const auto text = active ? "Drop MIDI file or Drag to external target" : "Drop MIDI file here";

    // Not its own look: the controller's global script object, whenever it has one.
    const auto scripted = player != nullptr ? createScriptLookAndFeel (*player->getMainController()) : nullptr;
    // The cast gives null both without a scripted look and for one that lacks these methods; the
    // built-in look draws in either case.
    auto* look = dynamic_cast<MidiFileDragAndDropperLookAndFeelMethods*> (scripted.get());
    (look != nullptr ? *look : defaultLookAndFeel).drawMidiDropper (g, getLocalBounds().toFloat(), text, *this, { hover, active, externalDrag, font });
}

//==============================================================================
SimpleMidiViewer::SimpleMidiViewer (MidiPlayer* player) : MidiPlayerOverlay (player)
{
    setColour (backgroundColourId, juce::Colour (0x1a000000));
    setColour (itemColourId, juce::Colour (0x99000000));
    setColour (itemColour3Id, juce::Colour (0x80000000));
    setColour (itemColour2Id, juce::Colours::white);
    startTimer (50);
}

// The rectangles are cached in pixels for the present size, so a new sequence and a new size both
// call for a rebuild. Painting only reads the cache.
void SimpleMidiViewer::rebuildNotes()
{
    auto* player = getPlayer();
    const auto sequence = player != nullptr ? player->getCurrentSequence() : nullptr;

    if (sequence != nullptr)
        notes = sequence->getRectangleList (getLocalBounds().toFloat());
    else
        notes.clear();

    repaint();
}

double SimpleMidiViewer::getPlayheadPosition() const
{
    // -1.0 marks that the mouse is not held. While it is, the mouse position takes precedence over
    // the player's.
    if (hoverPosition != -1.0)
        return hoverPosition;

    auto* player = getPlayer();
    const auto position = player != nullptr ? player->getPlaybackPosition() : 0.0;
    // Only the fraction counts, so a position of 1.25 shows at 0.25 in the second pass. NaN shows
    // at the start.
    return std::isnan (position) ? 0.0 : position - std::floor (position);
}

void SimpleMidiViewer::paint (juce::Graphics& g)
{
    g.fillAll (findColour (backgroundColourId));

    for (const auto& note : notes)
    {
        g.setColour (findColour (itemColourId));
        g.fillRect (note);
        g.setColour (findColour (itemColour3Id));
        g.drawRect (note, 1.0f);
    }

    const auto x = (int) std::nearbyint ((double) getWidth() * getPlayheadPosition());
    g.setColour (findColour (itemColour2Id));

    if (getHeight() > 0)
        g.fillRect (x, 0, 1, getHeight());
}

void SimpleMidiViewer::hoverAt (const juce::MouseEvent& event)
{
    // The position is a share of the width: x = 50 in a width of 200 gives 0.25. A width of zero
    // must not be divided by.
    hoverPosition = getWidth() > 0 ? (double) event.position.x / (double) getWidth() : 0.0;
    repaint();
}

void SimpleMidiViewer::mouseDown (const juce::MouseEvent& event)
{
    if (auto* player = getPlayer())
    {
        // Has to be read before the stop request, which could change the state that mouseUp needs
        // to decide on resuming.
        wasPlaying = player->getPlayState() == MidiPlayer::PlayState::Play;

        // A player that follows the master clock only loses its pending start.
        player->requestStop (0);
    }

    hoverAt (event);
}

void SimpleMidiViewer::mouseDrag (const juce::MouseEvent& event) { hoverAt (event); }

void SimpleMidiViewer::mouseUp (const juce::MouseEvent& event)
{
    hoverAt (event);

    // Only a player that was running when the mouse went down resumes, and then at the place of
    // release. Otherwise the move was a preview, and nothing is written.
    if (auto* player = getPlayer(); player != nullptr && wasPlaying)
    {
        player->requestPlay (0);
        player->setAttribute (MidiPlayer::CurrentPosition, (float) hoverPosition, juce::sendNotificationSync);
    }

    // Hands the playhead back to the player; it must follow setAttribute, which still uses the
    // mouse position.
    hoverPosition = -1.0;
}

//==============================================================================
MidiLooper::MidiLooper (MidiPlayer* player) : MidiPlayerOverlay (player)
{
    setColour (backgroundColourId, juce::Colour (0x4c000000));
    setColour (itemColourId, juce::Colours::white);
    setColour (itemColour2Id, juce::Colours::red);
    setColour (textColourId, juce::Colours::white);

    if (player != nullptr)
        lengthSelector.setLookAndFeel (&getGlobalLookAndFeel (*player->getMainController()));

    GlobalVexaLookAndFeel::setDefaultColours (lengthSelector);

    for (auto* button : { &addButton, &clearButton, &undoButton })
        button->setLookAndFeel (&buttonLookAndFeel);

    // The item ids are the bar counts themselves, and applyLength calculates with them directly.
    lengthSelector.addItem ("1 Bar", 1);
    lengthSelector.addItem ("2 Bars", 2);
    lengthSelector.addItem ("4 Bars", 4);
    // Silent, because opening the overlay must not change the length of the loop that is already
    // current.
    lengthSelector.setSelectedId (1, juce::dontSendNotification);

    // The selector sets the current loop; it does not follow when another becomes current.
    lengthSelector.onChange = [this] {
        if (auto* owner = getPlayer())
            if (auto sequence = owner->getCurrentSequence())
                applyLength (*sequence);
    };

    addButton.onClick = [this] { addLoop(); };
    clearButton.onClick = [this] {
        if (auto* owner = getPlayer())
        {
            owner->clearRecordedEvents();
            owner->flushEdit ({}, VexaMidiSequence::TimestampFormat::Ticks);
        }
    };
    undoButton.onClick = [this] {
        // A player can be without an undo manager, in which case the button does nothing.
        if (auto* owner = getPlayer(); owner != nullptr && owner->getUndoManager() != nullptr)
            owner->getUndoManager()->undo();
    };

    for (auto* child : std::initializer_list<juce::Component*> { &lengthSelector, &addButton, &clearButton, &undoButton })
        addAndMakeVisible (child);

    startTimer (30);
}

// JUCE expects no component to use a look any more when that look is destroyed, so the selector
// and the buttons let go of theirs first.
MidiLooper::~MidiLooper()
{
    lengthSelector.setLookAndFeel (nullptr);

    for (auto* button : { &addButton, &clearButton, &undoButton })
        button->setLookAndFeel (nullptr);
}

void MidiLooper::timerCallback()
{
    // Nothing moves while the player is stopped or has no sequence, so those ticks cost no
    // repaint.
    if (auto* owner = getPlayer(); owner != nullptr && owner->getPlayState() != MidiPlayer::PlayState::Stop && owner->getCurrentSequence() != nullptr)
        repaint();
}

void MidiLooper::applyLength (VexaMidiSequence& sequence) const
{
    // The id is 0 when nothing is selected, which then counts as one bar.
    const auto bars = std::max (1, lengthSelector.getSelectedId());
    sequence.setLengthInQuarters (4.0 * bars);
    // The length is fixed in quarters, four per selected bar, and the bar count follows the
    // signature. Two bars are 8 quarters: in 4/4 that is 8 * 4 * 0.25 / 4 = 2 bars, in 3/4 about
    // 2.67.
    sequence.changeTimeSignature ([bars] (auto& signature) { signature.numBars = 4.0 * bars * signature.denominator * 0.25 / signature.nominator; });
}

void MidiLooper::addLoop()
{
    auto* owner = getPlayer();

    if (owner == nullptr)
        return;

    VexaMidiSequence::Ptr loop = new VexaMidiSequence();
    // The counter rises with each loop, so the loops made by one overlay get different ids.
    loop->setId ("Loop " + juce::String (loopCounter++));
    loop->createEmptyTrack();
    // The length is set before the player receives the loop, so it never sees one without it.
    applyLength (*loop);
    owner->addSequence (loop, true);
}

namespace
{
/** A sequence's notes in an area; the sequence scales them to its size only. */
juce::RectangleList<float> notesIn (const VexaMidiSequence& sequence, juce::Rectangle<float> area)
{
    auto list = sequence.getRectangleList (area);
    list.offsetAll (area.getPosition());
    return list;
}
} // namespace

// Finds the recorded notes that lie wholly on notes of the loop by comparing rectangles instead of
// events. Both sequences are laid out in the same area for that.
juce::RectangleList<float> MidiLooper::getRecordedNotesOnLoop (juce::Rectangle<float> noteArea) const
{
    juce::RectangleList<float> onLoop;
    auto* owner = getPlayer();
    const auto sequence = owner != nullptr ? owner->getCurrentSequence() : nullptr;

    if (sequence == nullptr)
        return onLoop;

    const auto loop = notesIn (*sequence, noteArea);
    auto recorded = owner->getRecordedEvents();

    if (loop.isEmpty() || recorded.isEmpty())
        return onLoop;

    VexaMidiSequence::Ptr pass = new VexaMidiSequence();
    pass->createEmptyTrack();
    // Takes the loop's length so that equal times fall on equal x positions in both layouts.
    pass->setLengthInQuarters (sequence->getLengthInQuarters());
    writeEventListToSequence (pass, recorded, owner->getMainController()->getBpm(), owner->getSampleRate(),
                              VexaMidiSequence::TimestampFormat::Ticks);

    for (const auto& note : notesIn (*pass, noteArea))
    {
        // Subtracting the loop leaves the parts of the note that it does not cover. With a loop
        // note from 0 to 50 in the same row, a recorded 10 to 40 leaves nothing and is kept, while
        // 40 to 60 leaves 50 to 60 and is dropped.
        juce::RectangleList<float> uncovered (note);
        uncovered.subtract (loop);

        if (uncovered.isEmpty())
            onLoop.addWithoutMerging (note);
    }

    return onLoop;
}

void MidiLooper::paint (juce::Graphics& g)
{
    g.fillAll (findColour (backgroundColourId));
    auto* owner = getPlayer();
    // The top 32 pixels belong to the controls. A lower component leaves an empty note area.
    const auto noteArea = getLocalBounds().withTrimmedTop (std::min (getHeight(), 32)).toFloat();

    if (owner == nullptr)
        return;

    if (const auto sequence = owner->getCurrentSequence())
    {
        g.setColour (findColour (itemColourId));
        g.fillRectList (notesIn (*sequence, noteArea));
        g.setColour (findColour (itemColour2Id));
        // Drawn after the loop, because these notes lie on top of it and would otherwise be
        // hidden.
        g.fillRectList (getRecordedNotesOnLoop (noteArea));
    }

    auto position = owner->getPlaybackPosition();
    position = std::isnan (position) ? 0.0 : position - std::floor (position);
    const auto x = (float) (getWidth() * position);
    g.setColour (findColour (itemColourId));
    g.drawLine (x, noteArea.getY(), x, (float) getHeight(), 2.0f);
}

void MidiLooper::resized()
{
    auto top = getLocalBounds().removeFromTop (std::min (getHeight(), 32));
    // Selector and buttons need 338 pixels. With less, the later ones shrink first: at 250 the
    // selector gets 128, the buttons 70, 52 and 0.
    lengthSelector.setBounds (top.removeFromLeft (std::min (top.getWidth(), 128)));

    for (auto* button : { &addButton, &clearButton, &undoButton })
        button->setBounds (top.removeFromLeft (std::min (top.getWidth(), 70)));
}

//==============================================================================
SimpleCCViewer::CCTable::CCTable (int number) : controllerNumber (number), table (new SampleLookupTable()) { clear(); }

void SimpleCCViewer::CCTable::clear()
{
    table->reset();
    // Puts point 1 at the right end with value 0, so a controller without events ends at zero.
    table->setTablePoint (1, 1.0f, 0.0f, 0.5f);
}

SimpleCCViewer::SimpleCCViewer (MidiPlayer* player) : MidiPlayerOverlay (player), noteViewer (player)
{
    addAndMakeVisible (noteViewer);
    rebuild();
}

// The editors hold plain pointers to the tables, so they have to go before the tables do.
SimpleCCViewer::~SimpleCCViewer() { lanes.clear(); }

juce::Array<int> SimpleCCViewer::getControllerNumbers() const
{
    juce::Array<int> numbers;

    for (const auto* entry : tables)
        numbers.add (entry->controllerNumber);

    return numbers;
}

SimpleCCViewer::CCTable& SimpleCCViewer::getOrCreateTable (int controllerNumber)
{
    for (auto* entry : tables)
        if (entry->controllerNumber == controllerNumber)
            return *entry;

    // Reached only when no entry has this number, which keeps one table per controller.
    return *tables.add (new CCTable (controllerNumber));
}

bool SimpleCCViewer::isLaneShown (const CCTable& entry) const
{
    // A lane is recognised by the address of its table, since it does not know its controller
    // number.
    return std::any_of (lanes.begin(), lanes.end(), [&] (const auto& lane) { return lane->getTable() == entry.table.get(); });
}

void SimpleCCViewer::rebuild()
{
    auto* owner = getPlayer();
    const auto sequence = owner != nullptr ? owner->getCurrentSequence() : nullptr;

    // Without a sequence the tables keep their points.
    if (sequence == nullptr)
        return;

    const auto events = sequence->getEventList (44100.0, 120.0, VexaMidiSequence::TimestampFormat::Ticks);
    const auto quarters = sequence->getLengthInQuarters();

    // Emptied but not removed: open lanes point to these tables, and a controller that has
    // vanished from the sequence keeps its lane.
    for (auto* entry : tables)
        entry->clear();

    for (const auto& event : events)
    {
        if (! event.isController())
            continue;

        const auto ticks = (double) (event.getTimestamp() & 0x0fffffff);
        // Dividing by 960 gives quarters, and by the length a share of the sequence: tick 1920 in
        // 4 quarters lies at 0.5. A sequence without length puts its events at 0.
        const auto x = quarters > 0.0 ? (float) (ticks / 960.0 / quarters) : 0.0f;
        getOrCreateTable (event.getControllerNumber()).table->addTablePoint (x, (float) event.getControllerValue() / 127.0f, 0.5f);
    }

    repaint();
}

juce::PopupMenu SimpleCCViewer::createLaneMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Add MIDI CC lane");
    menu.addSeparator();

    // Ids start at 1 because a menu returns 0 when it is dismissed; toggleLane takes the 1 off
    // again. A tick marks the lanes that are open.
    for (int i = 0; i < tables.size(); ++i)
        menu.addItem (i + 1, "CC #" + juce::String (tables[i]->controllerNumber), true, isLaneShown (*tables[i]));

    return menu;
}

void SimpleCCViewer::toggleLane (int menuResult)
{
    // An index out of range gives null here. Since rebuild only clears or appends tables, an index
    // from a menu opened earlier still means the same controller.
    auto* entry = tables[menuResult - 1].get();

    if (entry == nullptr)
        return;

    // Choosing an open lane closes it. This deletes the editor only; the table and its points stay
    // for the next time.
    if (const auto shown = std::find_if (lanes.begin(), lanes.end(), [&] (const auto& lane) { return lane->getTable() == entry->table.get(); });
        shown != lanes.end())
    {
        lanes.erase (shown);
    }
    else
    {
        auto* owner = getPlayer();
        auto lane = std::make_unique<TableEditor> (owner != nullptr ? owner->getMainController()->getControlUndoManager() : nullptr, entry->table.get());
        addAndMakeVisible (*lane);
        lanes.push_back (std::move (lane));
    }

    // The lanes share the height, so one more or less changes the bounds of all.
    resized();
}

void SimpleCCViewer::mouseDown (const juce::MouseEvent&)
{
    if (auto* owner = getPlayer())
        owner->getMainController()->getPrompts().chooseFromMenu (createLaneMenu(), this, [safe = juce::Component::SafePointer (this)] (int result) {
            // The menu answers later, when the overlay may be gone, and 0 stands for no choice.
            if (safe != nullptr && result > 0)
                safe->toggleLane (result);
        });
}

void SimpleCCViewer::resized()
{
    // The left 30 pixels hold the lane labels, less if the overlay is narrower. The note viewer
    // keeps the full height, with the lanes over it.
    const auto w = getWidth(), h = getHeight(), c = std::min (w, 30);
    noteViewer.setBounds (c, 0, w - c, h);

    if (! lanes.empty())
    {
        // Whole pixels only: a height of 100 with 3 lanes gives 33 each and leaves one row at the
        // bottom free.
        const auto laneHeight = h / (int) lanes.size();
        auto y = 0;

        for (auto& lane : lanes)
        {
            const auto height = std::max (0, std::min (h - y, laneHeight));
            lane->setBounds (c, y, w - c, height);
            y += height;
        }
    }

    repaint();
}

void SimpleCCViewer::paint (juce::Graphics& g)
{
    const auto c = std::min (getWidth(), 30), h = getHeight();
    g.setColour (juce::Colour (0x66000000));

    if (lanes.empty())
    {
        g.fillRect (2, 2, std::max (0, c - 4), std::max (0, h - 4));
        return;
    }

    g.setFont (juce::Font (14.0f));

    for (const auto& lane : lanes)
    {
        // Labels take their place from the lane's own bounds, so they stay level with the editors
        // that resized has laid out.
        const auto y = lane->getY(), height = std::min (lane->getHeight(), h - y);
        const juce::Rectangle<int> box (1, y + 1, std::max (0, c - 2), std::max (0, height - 2));
        g.drawRect (box.toFloat(), 1.0f);

        for (const auto* entry : tables)
            if (lane->getTable() == entry->table.get())
                g.drawText ("#" + juce::String (entry->controllerNumber), box, juce::Justification::centred, true);
    }
}

//==============================================================================
int MidiOverlayPanel::getFixedHeight() const
{
    // Until a player is connected there is no overlay to ask, and the height is 0.
    const auto* overlay = getContent<MidiPlayerOverlay>();
    return overlay != nullptr ? overlay->getPreferredOverlayHeight() : 0;
}

void MidiOverlayPanel::fillModuleList (juce::StringArray& ids)
{
    // Lists the type that createContentComponent casts to, so a chosen module can carry an
    // overlay.
    if (auto* controller = getMainController())
        ids.addArray (ProcessorHelpers::getIdsOfType<MidiPlayer> (controller->getMainSynthChain()));
}

std::unique_ptr<juce::Component> MidiOverlayPanel::createContentComponent (int index)
{
    auto* player = dynamic_cast<MidiPlayer*> (getCurrentProcessor());

    if (player == nullptr)
        return nullptr;

    auto overlay = MidiOverlayFactory::create (index, player);
    auto* component = dynamic_cast<juce::Component*> (overlay.get());

    // The overlay pointer still owns the object here, so it is deleted on this way out.
    if (component == nullptr)
        return nullptr;

    const std::pair<int, PanelColour> colours[] = {
        { MidiPlayerOverlay::backgroundColourId, PanelColour::bgColour },    { MidiPlayerOverlay::itemColourId, PanelColour::itemColour1 },
        { MidiPlayerOverlay::itemColour2Id, PanelColour::itemColour2 },      { MidiPlayerOverlay::itemColour3Id, PanelColour::itemColour3 },
        { MidiPlayerOverlay::textColourId, PanelColour::textColour },
    };

    // Comes after creation because the overlays set default colours in their constructors, which
    // the panel's colours replace.
    for (const auto& [id, colour] : colours)
        component->setColour (id, findPanelColour (colour));

    // Both pointers mean the same object. Ownership is given up here and taken over on the next
    // line; without the release it would be deleted twice.
    overlay.release();
    return std::unique_ptr<juce::Component> (component);
}
} // namespace vexa
