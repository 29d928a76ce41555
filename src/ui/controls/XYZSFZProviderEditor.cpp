/*
 * Lets a user point an audio slot at an SFZ file, either by dropping one on the strip below the
 * map or by picking it in a file chooser. Both ways end in loadFile, which hands the slot the
 * provider's prefix followed by the full path as its reference. Loading does nothing until
 * setEditedObject has been given a slot with an SFZ provider.
 */
#include "ui/controls/XYZSFZProviderEditor.h"

#include "ui/controls/XYZSampleMapProviderEditor.h"
#include "ui/style/look_and_feel/NodalisComboBoxLookAndFeel.h"
#include "ui/widgets/editors/ComplexDataEditors.h"

namespace vexa
{
bool XYZSFZProviderEditor::DropTarget::isSfzDrop (const juce::StringArray& files)
{
    // The size is tested first, so files[0] is read only when it exists. Two SFZ files at once are
    // refused.
    return files.size() == 1 && juce::File (files[0]).hasFileExtension ("sfz");
}

void XYZSFZProviderEditor::DropTarget::setHover (bool shouldHover)
{
    hover = shouldHover;
    repaint();
}

void XYZSFZProviderEditor::DropTarget::fileDragEnter (const juce::StringArray&, int, int)
{
    setHover (true);
}

void XYZSFZProviderEditor::DropTarget::fileDragExit (const juce::StringArray&)
{
    setHover (false);
}

void XYZSFZProviderEditor::DropTarget::filesDropped (const juce::StringArray& files, int, int)
{
    // A drop ends the drag without a fileDragExit, so the highlight is cleared here, whether or
    // not the files are accepted.
    setHover (false);

    if (isSfzDrop (files))
        editor.loadFile (juce::File (files[0]));
}

void XYZSFZProviderEditor::DropTarget::mouseDown (const juce::MouseEvent&)
{
    // Kept as a member because the dialog runs on after this method returns, and needs its
    // FileChooser until then.
    chooser = std::make_unique<juce::FileChooser> ("Load SFZ file", juce::File(), "*.sfz");
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [target = juce::Component::SafePointer<DropTarget> (this)] (const juce::FileChooser& fc)
                          {
                              // The strip may be gone when the dialog closes, hence the weak
                              // pointer. A cancelled dialog gives an empty File, which is ignored.
                              if (target != nullptr && fc.getResult() != juce::File())
                                  target->editor.loadFile (fc.getResult());
                          });
}

void XYZSFZProviderEditor::DropTarget::paint (juce::Graphics& g)
{
    NodalisComboBoxLookAndFeel::drawDarkBackground (g, getLocalBounds().toFloat(), false);

    // Idle text has an alpha of 0.6, 0.7 under the mouse, 0.8 during a drag, and 0.9 with both.
    auto alpha = hover ? 0.8f : 0.6f;

    if (isMouseOver())
        alpha += 0.1f;

    g.setColour (juce::Colours::white.withAlpha (alpha));
    g.setFont (juce::Font (14.0f));
    g.drawText ("Drop SFZ file or right click to open browser", getLocalBounds(), juce::Justification::centred);
}

XYZSFZProviderEditor::XYZSFZProviderEditor()
{
    addAndMakeVisible (mapDisplay);
    addAndMakeVisible (dropTarget);
}

void XYZSFZProviderEditor::setEditedObject (ComplexDataUIBase* object)
{
    buffer = dynamic_cast<MultiChannelAudioBuffer*> (object);
    // A slot without a provider, or with one of another kind, leaves this null, and loadFile then
    // leaves the slot as it is.
    provider = buffer != nullptr ? dynamic_cast<XYZSFZProvider*> (buffer->getXYZProvider().get()) : nullptr;
    mapDisplay.setEditedObject (object);
}

void XYZSFZProviderEditor::loadFile (const juce::File& file)
{
    if (auto* live = provider.get(); live != nullptr && buffer != nullptr)
        buffer->fromBase64String (live->getReferencePrefix() + file.getFullPathName());
}

void XYZSFZProviderEditor::resized()
{
    auto area = getLocalBounds();
    dropTarget.setBounds (area.removeFromBottom (28));
    // At a height of 200 the map spans 10 to 162 and the strip starts at 172. Below 48 the map's
    // height stays at 0 instead of going negative.
    mapDisplay.setBounds (0, 10, getWidth(), std::max (0, getHeight() - 48));
}

void registerXYZProviderEditors()
{
    registerXYZEditor ("SampleMap", [] () -> std::unique_ptr<juce::Component> { return std::make_unique<XYZSampleMapProviderEditor>(); });
    registerXYZEditor ("SFZ", [] () -> std::unique_ptr<juce::Component> { return std::make_unique<XYZSFZProviderEditor>(); });
}
} // namespace vexa
