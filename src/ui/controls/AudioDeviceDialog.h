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
    juce::LookAndFeel_V3 childLookAndFeel; ///< The selector and the buttons are drawn in JUCE's plain look.
    std::unique_ptr<juce::Component> selector;
    juce::TextButton applyButton { "Apply" }, cancelButton { "Cancel" };
};
} // namespace vexa
