#pragma once

#include "data/audio/MultiChannelAudioBuffer.h"
#include "ui/widgets/audio/AudioDisplayComponent.h"
#include "ui/widgets/editors/EditorBase.h"

namespace vexa
{
/** Shows an audio buffer's file and edits its range. A drop or a right click loads a file and a double click unloads it,
    each as a step of the buffer's undo manager.
*/
class MultiChannelAudioBufferDisplay : public ComplexDataUIBase::EditorBase,
                                       public AudioDisplayComponent,
                                       public juce::FileDragAndDropTarget,
                                       public juce::DragAndDropTarget,
                                       private MultiChannelAudioBuffer::Listener,
                                       private AudioDisplayComponent::Listener
{
public:
    enum ColourIds
    {
        backgroundColourId = 0
    };

    MultiChannelAudioBufferDisplay();
    ~MultiChannelAudioBufferDisplay() override;

    void setEditedObject (ComplexDataUIBase*) override;
    void setEditorLookAndFeel (juce::LookAndFeel*, bool takeOwnership) override;
    void connectToBuffer (MultiChannelAudioBuffer*);
    MultiChannelAudioBuffer* getBuffer() const noexcept { return connectedBuffer; }

    void setShowLoop (bool);
    void setShowFileName (bool);
    void setLoadWithLeftClick (bool shouldLoad) noexcept { loadWithLeftClick = shouldLoad; }

    juce::String getCurrentFileReference() const;

    /** Whether this is the full path of a file with the extension of a format that can be read. */
    static bool isAudioFile (const juce::String& path);

    void updateRanges (SampleArea* areaToSkip = nullptr) override;
    double getSampleRate() const override { return getSnapshot().sampleRate; }

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override { loadWithUndo ({}); }

    bool isInterestedInFileDrag (const juce::StringArray& files) override { return files.size() == 1 && isAudioFile (files[0]); }
    void filesDropped (const juce::StringArray& files, int, int) override;

    bool isInterestedInDragSource (const SourceDetails& details) override { return isAudioFile (details.description.toString()); }
    void itemDragEnter (const SourceDetails& details) override { setItemDragOver (isInterestedInDragSource (details)); }
    void itemDragExit (const SourceDetails&) override { setItemDragOver (false); }
    void itemDropped (const SourceDetails&) override;

private:
    void bufferWasLoaded() override { contentUpdate.call(); }
    void bufferWasModified() override { rangeUpdate.call(); }
    void playbackPositionChanged (int position) override;
    void sampleAreaChanged (AudioDisplayComponent*, int) override;

    /** What the buffer shows, or an empty file without one. While the buffer's owner has left its file to be decoded on
        another thread, this is an empty file too: the buffer says so again once the file has been decoded, and nothing
        here decodes it meanwhile or waits for it. */
    MultiChannelAudioBuffer::Snapshot getSnapshot() const;
    void showContent();
    void loadWithUndo (const juce::String& reference);
    void setItemDragOver (bool);
    void paintLoop (juce::Graphics&, const MultiChannelAudioBuffer::Snapshot&) const;

    juce::WeakReference<MultiChannelAudioBuffer> connectedBuffer;
    bool itemDragOver = false, loadWithLeftClick = false, showLoop = false, showFileName = true;

    MessageThreadCall contentUpdate { [this] { showContent(); } };
    MessageThreadCall rangeUpdate { [this] { updateRanges(); } };
};
} // namespace vexa
