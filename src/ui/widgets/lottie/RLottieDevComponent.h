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
    RLottieDevComponent();
    ~RLottieDevComponent() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff555555)); }
    void resized() override;

private:
    void timerCallback() override { timeline.setValue (preview.getFramePosition(), juce::dontSendNotification); }

    void loadFromClipboard();
    void compressDocument();
    void followPlayButton();

    VxPropertyPanelLookAndFeel laf;
    RLottieComponent preview;
    juce::CodeDocument document;
    juce::CodeEditorComponent editor { document, nullptr };
    juce::TextButton loadButton { "Load" }, applyButton { "Apply changes" }, playButton { "Play" }, compressButton { "Compress" };
    juce::Slider timeline { "Timeline" };
};
} // namespace vexa
