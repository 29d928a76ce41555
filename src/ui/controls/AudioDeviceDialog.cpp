/*
 * Puts JUCE's device selector for the driver's device manager above two buttons. Apply calls the
 * driver, which must outlive the dialog, and Cancel only calls onCancel.
 */
#include "ui/controls/AudioDeviceDialog.h"

#include "core/controller/settings/AudioProcessorDriver.h"

namespace vexa
{
AudioDeviceDialog::AudioDeviceDialog (AudioProcessorDriver& driver)
{
    setLookAndFeel (&ownLookAndFeel);

    // One stereo output and the MIDI inputs, which is what the driver opens.
    if (auto* devices = driver.getDeviceManager())
    {
        // No inputs, exactly two outputs, MIDI inputs but no MIDI output, channels shown as stereo
        // pairs.
        selector = std::make_unique<juce::AudioDeviceSelectorComponent> (*devices, 0, 0, 2, 2, true, false, true, false);
        addAndMakeVisible (*selector);
    }

    applyButton.onClick = [&driver] { driver.applyDeviceSettings(); };
    cancelButton.onClick = [this] { juce::NullCheckedInvocation::invoke (onCancel); };

    addAndMakeVisible (applyButton);
    addAndMakeVisible (cancelButton);

    // Runs once all children are added, as they would otherwise inherit the dialog's own look.
    for (auto* child : getChildren())
        child->setLookAndFeel (&childLookAndFeel);

    setSize (500, 400);
}

AudioDeviceDialog::~AudioDeviceDialog()
{
    for (auto* child : getChildren())
        child->setLookAndFeel (nullptr);

    // The look is a member and goes before the Component base, which must not still point to it.
    setLookAndFeel (nullptr);
}

void AudioDeviceDialog::resized()
{
    const auto buttonRow = getHeight() - 36;

    if (selector != nullptr)
        selector->setBounds (0, 0, getWidth(), buttonRow);

    applyButton.setBounds (20, buttonRow, 200, 32);
    cancelButton.setBounds (getWidth() - 100, buttonRow, 80, 32);
}
} // namespace vexa
