#include "ui/widgets/audio/XYZMultiChannelAudioBufferEditor.h"

#include "ui/widgets/editors/ComplexDataEditors.h"

namespace vexa
{
namespace
{
/** The editor draws with the look, or with its own again when there is none, but never owns it. */
void lendLookAndFeel (juce::Component* editor, juce::LookAndFeel* laf)
{
    if (auto* inner = dynamic_cast<ComplexDataUIBase::EditorBase*> (editor))
    {
        if (laf != nullptr)
            inner->setEditorLookAndFeel (laf, false);
        else
            inner->restoreOwnLookAndFeel();
    }
}
} // namespace

void XYZMultiChannelAudioBufferEditor::setEditedObject (ComplexDataUIBase* object)
{
    auto* buffer = dynamic_cast<MultiChannelAudioBuffer*> (object);

    if (buffer == nullptr)
        return;

    connectedBuffer = buffer;
    buttons.clear();

    // Only the single sample starts on: a set's mode shows no button on until one is clicked.
    addButton ("Single Sample", ! buffer->isXYZ());

    for (const auto& id : buffer->getAvailableXYZProviders())
        addButton (id.toString(), false);

    rebuildEditor();
}

void XYZMultiChannelAudioBufferEditor::setEditorLookAndFeel (juce::LookAndFeel* laf, bool takeOwnership)
{
    // The inner editor lets go of the look that it was lent before a look that this editor owned is deleted.
    lendLookAndFeel (currentEditor.get(), laf);
    EditorBase::setEditorLookAndFeel (laf, takeOwnership);
}

void XYZMultiChannelAudioBufferEditor::addButton (const juce::String& id, bool startsOn)
{
    constexpr int radioGroup = 912451;

    auto* button = buttons.add (std::make_unique<juce::TextButton> (id));
    button->setClickingTogglesState (true);
    button->setRadioGroupId (radioGroup);
    button->setToggleState (startsOn, juce::dontSendNotification);
    addAndMakeVisible (button);

    // The button that goes off reports a click too.
    button->onClick = [this, button]
    {
        if (button->getToggleState())
            chooseMode (button->getButtonText());
    };
}

void XYZMultiChannelAudioBufferEditor::chooseMode (const juce::String& id)
{
    if (connectedBuffer == nullptr)
        return;

    connectedBuffer->setXYZProvider (id);
    rebuildEditor();
}

void XYZMultiChannelAudioBufferEditor::rebuildEditor()
{
    auto editor = createAudioEditor (*connectedBuffer);

    if (auto* laf = getEditorLookAndFeel<juce::LookAndFeel>())
        lendLookAndFeel (editor.get(), laf);

    currentEditor = std::move (editor);
    addAndMakeVisible (currentEditor.get());
    resized();
}

void XYZMultiChannelAudioBufferEditor::resized()
{
    auto area = getLocalBounds();
    auto bar = area.removeFromTop (24);

    for (auto* button : buttons)
        button->setBounds (bar.removeFromLeft (getWidth() / buttons.size()));

    if (currentEditor != nullptr)
        currentEditor->setBounds (area);
}
} // namespace vexa
