#pragma once

#include "modules/sampler/XYZSampleMapProvider.h"
#include "ui/controls/SimpleSampleMapDisplay.h"

namespace vexa
{
/** Shows the samples of an audio slot that holds an SFZ instrument, and loads one that is dropped or chosen. It works
    with the provider of the slot it is given.
*/
class XYZSFZProviderEditor final : public ComplexDataUIBase::EditorBase, public juce::Component
{
public:
    /** The strip below the map: a press opens a file chooser, and one SFZ file may be dropped on it. */
    class DropTarget final : public juce::Component, public juce::FileDragAndDropTarget
    {
    public:
        explicit DropTarget (XYZSFZProviderEditor& owner) : editor (owner) {}

        static bool isSfzDrop (const juce::StringArray& files);

        bool isInterestedInFileDrag (const juce::StringArray& files) override { return isSfzDrop (files); }
        void fileDragEnter (const juce::StringArray&, int, int) override;
        void fileDragExit (const juce::StringArray&) override;
        void filesDropped (const juce::StringArray& files, int, int) override;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseEnter (const juce::MouseEvent&) override { repaint(); }
        void mouseExit (const juce::MouseEvent&) override { repaint(); }
        void paint (juce::Graphics&) override;

        bool isHovered() const noexcept { return hover; }

    private:
        void setHover (bool);

        XYZSFZProviderEditor& editor;
        std::unique_ptr<juce::FileChooser> chooser;
        bool hover = false;
    };

    XYZSFZProviderEditor();

    void setEditedObject (ComplexDataUIBase*) override;

    /** Points the slot at the file, while the provider lives. */
    void loadFile (const juce::File&);

    SimpleSampleMapDisplay& getMapDisplay() noexcept { return mapDisplay; }
    DropTarget& getDropTarget() noexcept { return dropTarget; }

    void resized() override;

private:
    SimpleSampleMapDisplay mapDisplay;
    DropTarget dropTarget { *this };
    /** Held weakly: an editor keeps no provider alive that its slot has replaced, and leaves the slot alone then. */
    juce::WeakReference<MultiChannelAudioBuffer::XYZProviderBase> provider;
    juce::WeakReference<MultiChannelAudioBuffer> buffer;
};
/** Lets audio slots show these editors for their sample sets. */
void registerXYZProviderEditors();
} // namespace vexa
