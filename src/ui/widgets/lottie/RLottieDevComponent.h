#pragma once

#include "ui/style/look_and_feel/VxPropertyPanelLookAndFeel.h"
#include "ui/widgets/lottie/RLottieComponent.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace vexa
{
/** Previews the animation on the clipboard, and turns it into the text that scripts store. */
class RLottieDevComponent final : public juce::Component, private juce::Timer
{
public:
    /** Without a manager that has been initialised, it shows only the manager's error. */
    explicit RLottieDevComponent (juce::WeakReference<RLottieManager>);
    ~RLottieDevComponent() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override { timeline.setValue (preview.getFramePosition(), juce::dontSendNotification); }

    void loadFromClipboard();
    void compressDocument();
    void followPlayButton();

    juce::String getInitError() const;

    VxPropertyPanelLookAndFeel laf;
    juce::WeakReference<RLottieManager> manager;
    RLottieComponent preview { manager.get() };
    juce::CodeDocument document;
    juce::CodeEditorComponent editor { document, nullptr };
    juce::TextButton loadButton { "Load" }, applyButton { "Apply changes" }, playButton { "Play" }, compressButton { "Compress" };
    juce::Slider timeline { "Timeline" };
};
} // namespace vexa
