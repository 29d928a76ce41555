#pragma once

#include "modules/midi/MidiPlayerBaseType.h"
#include "ui/style/PathFactory.h"
#include "ui/widgets/editors/TableEditor.h"
#include "ui/style/look_and_feel/BlackTextButtonLookAndFeel.h"
#include "ui/style/look_and_feel/MidiFileDragAndDropperLookAndFeelMethods.h"
#include "ui/tiles/panels/PanelWithProcessorConnection.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The overlays that show and edit a MIDI player's sequences, and the panel that shows one of them.
namespace vexa
{
/** The base of an overlay: a follower of the player's sequences, with the colours that its panel sets and a font of its own. */
class MidiPlayerOverlay : public MidiPlayerBaseType
{
public:
    /** The overlay colour ids, which the panel sets from its colours. */
    enum ColourIds
    {
        backgroundColourId = (int) 0xff123532,
        itemColourId = (int) 0xff123533,
        itemColour2Id = (int) 0xff123534,
        itemColour3Id = (int) 0xff123535,
        textColourId = (int) 0xff123536
    };

    /** The icons of transport buttons, "MIDI Transport": "start", "stop" and "record". */
    class TransportPaths final : public PathFactory
    {
    public:
        TransportPaths();

        juce::String getId() const override { return "MIDI Transport"; }
        juce::Path createPath (const juce::String& name) const override;
    };

    using MidiPlayerBaseType::MidiPlayerBaseType;

protected:
    juce::Font font { 14.0f };
};

/** The overlay types, by index and by name: "Drag 'n Drop", "Midi Viewer", "Looper", "CC Viewer". */
namespace MidiOverlayFactory
{
juce::StringArray getTypeNames();

/** Null for an index or name that names no type. */
std::unique_ptr<MidiPlayerOverlay> create (int index, MidiPlayer*);
std::unique_ptr<MidiPlayerOverlay> create (const juce::String& name, MidiPlayer*);
} // namespace MidiOverlayFactory

/** Drop a MIDI file on it, from the system or as a pool reference, to load it; drag the current sequence out as a file. */
class MidiFileDragAndDropper final : public juce::Component,
                                     public MidiPlayerOverlay,
                                     public juce::FileDragAndDropTarget,
                                     public juce::DragAndDropContainer,
                                     public juce::DragAndDropTarget
{
public:
    explicit MidiFileDragAndDropper (MidiPlayer*);

    int getPreferredOverlayHeight() const override { return 40; }

    /** Holding a sequence, it shows the dragging hand. */
    void sequenceLoaded (VexaMidiSequence::Ptr) override;
    void sequencesCleared() override;

    bool isInterestedInFileDrag (const juce::StringArray&) override;
    void fileDragEnter (const juce::StringArray&, int, int) override { setHover (true); }
    void fileDragExit (const juce::StringArray&) override { setHover (false); }
    void filesDropped (const juce::StringArray&, int, int) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override { setHover (true); }
    void itemDragExit (const SourceDetails&) override { setHover (false); }
    void itemDropped (const SourceDetails&) override;

    /** The current track of the current sequence as a file in the temporary folder, named legally after it. */
    std::optional<juce::File> createDragFile() const;

    /** The file of a drag-out goes two seconds after the drag ends. */
    static void removeLater (const juce::File&);

    /** The right button opens a file dialog; any other drags the current track out as a MIDI file. */
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    void startDragOut();
    void load (const PoolHelpers::Reference&);
    void setHover (bool);

    bool hover = false, externalDrag = false;
    MidiFileDragAndDropperLookAndFeelMethods defaultLookAndFeel;
};

/** The notes of the current sequence, with the playhead. While the player plays, a click or a drag moves the playback
    position to where the mouse is released; while it is stopped, the line follows the mouse and nothing changes.
*/
class SimpleMidiViewer final : public juce::Component, public MidiPlayerOverlay, private juce::Timer
{
public:
    explicit SimpleMidiViewer (MidiPlayer*);

    int getPreferredOverlayHeight() const override { return 80; }
    void sequenceLoaded (VexaMidiSequence::Ptr) override { rebuildNotes(); }
    void sequencesCleared() override { rebuildNotes(); }

    const juce::RectangleList<float>& getNoteRectangles() const noexcept { return notes; }

    /** Where the line is drawn, 0 to 1 of the width. */
    double getPlayheadPosition() const;

    void paint (juce::Graphics&) override;
    void resized() override { rebuildNotes(); }
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void timerCallback() override { repaint(); }
    void rebuildNotes();
    void hoverAt (const juce::MouseEvent&);

    double hoverPosition = -1.0;
    bool wasPlaying = false;
    juce::RectangleList<float> notes;
};

/** A loop recorder: empty loops of one, two or four bars, cleared and undone. */
class MidiLooper final : public juce::Component, public MidiPlayerOverlay, private juce::Timer
{
public:
    explicit MidiLooper (MidiPlayer*);
    ~MidiLooper() override;

    int getPreferredOverlayHeight() const override { return 92; }
    void sequenceLoaded (VexaMidiSequence::Ptr) override { repaint(); }
    void sequencesCleared() override { repaint(); }

    void addLoop();
    juce::ComboBox& getLengthSelector() noexcept { return lengthSelector; }

    /** The notes of the recording pass that the loop's notes cover whole, in the note area; others are not drawn. */
    juce::RectangleList<float> getRecordedNotesOnLoop (juce::Rectangle<float> noteArea) const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override;
    void applyLength (VexaMidiSequence&) const;

    int loopCounter = 1;
    BlackTextButtonLookAndFeel buttonLookAndFeel;
    juce::ComboBox lengthSelector { "Loop Length" };
    juce::TextButton addButton { "Add" }, clearButton { "Clear" }, undoButton { "Undo" };
};

/** The controller lanes of the current sequence: one table per controller number found. */
class SimpleCCViewer final : public juce::Component, public MidiPlayerOverlay
{
public:
    /** The curve of one controller number, refilled from the sequence; a lane's edits change only it. */
    struct CCTable final : juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<CCTable>;

        explicit CCTable (int number);

        /** Back to flat at 0. */
        void clear();

        const int controllerNumber;
        const Table::Ptr table;
    };

    explicit SimpleCCViewer (MidiPlayer*);
    ~SimpleCCViewer() override;

    int getPreferredOverlayHeight() const override { return 200; }
    void sequenceLoaded (VexaMidiSequence::Ptr) override { rebuild(); }
    void sequencesCleared() override { rebuild(); }

    /** The controller numbers in order of first use. */
    juce::Array<int> getControllerNumbers() const;

    CCTable& getOrCreateTable (int controllerNumber);
    const juce::ReferenceCountedArray<CCTable>& getTables() const noexcept { return tables; }
    bool isLaneShown (const CCTable&) const;

    /** "CC #7" and the like, one item a table, ticked when its lane is shown. */
    juce::PopupMenu createLaneMenu() const;

    /** A menu answer: shows the lane of the table i + 1, or removes it when it is shown. */
    void toggleLane (int menuResult);
    const std::vector<std::unique_ptr<TableEditor>>& getLanes() const noexcept { return lanes; }

    void rebuild();
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    SimpleMidiViewer noteViewer;
    juce::ReferenceCountedArray<CCTable> tables;
    std::vector<std::unique_ptr<TableEditor>> lanes;
};

/** The "MidiOverlayPanel": the overlay of its index for a MIDI player. */
class MidiOverlayPanel final : public PanelWithProcessorConnection
{
public:
    static constexpr auto typeId = "MidiOverlayPanel";

    explicit MidiOverlayPanel (FloatingTile* parent) : PanelWithProcessorConnection (parent) {}

    juce::Identifier getPanelTypeId() const override { return typeId; }
    juce::Identifier getProcessorTypeId() const override { return MidiPlayer::typeId; }
    bool hasSubIndex() const override { return true; }
    int getFixedHeight() const override;

protected:
    std::unique_ptr<juce::Component> createContentComponent (int index) override;
    void fillModuleList (juce::StringArray& ids) override;
    void fillIndexList (juce::StringArray& names) override { names = MidiOverlayFactory::getTypeNames(); }
};
} // namespace vexa
