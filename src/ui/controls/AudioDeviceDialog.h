#pragma once

#include "ui/style/look_and_feel/VxPropertyPanelLookAndFeel.h"

namespace vexa
{
class AudioProcessorDriver;

/** Chooses the audio and MIDI devices of a processor that runs without a host. */
class AudioDeviceDialog final : public juce::Component
{
public:
    /** Inside a host there are no devices, and the dialog shows only its buttons. */
    explicit AudioDeviceDialog (AudioProcessorDriver&);
    ~AudioDeviceDialog() override;

    void resized() override;

    /** Whoever opens the dialog closes it. */
    std::function<void()> onCancel;

private:
    VxPropertyPanelLookAndFeel ownLookAndFeel;
    std::unique_ptr<juce::Component> selector;
    juce::TextButton applyButton { "Apply" }, cancelButton { "Cancel" };
};
} // namespace vexa
