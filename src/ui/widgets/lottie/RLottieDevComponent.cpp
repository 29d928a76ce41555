/*
 * A small workbench for animations: it takes text from the clipboard, shows it as JSON in an
 * editor, previews it and can compress it. The play button's toggle state controls playback, and
 * followPlayButton() brings the timeline and both timers in line with it. When the library failed
 * to start, the controls are hidden and paint() shows the reason instead.
 */
#include "ui/widgets/lottie/RLottieDevComponent.h"

#include "base/values/Json.h"

namespace vexa
{
RLottieDevComponent::RLottieDevComponent (juce::WeakReference<RLottieManager> gate) : manager (std::move (gate))
{
    for (auto* child :
         std::initializer_list<Component*> { &preview, &editor, &loadButton, &applyButton, &timeline, &playButton, &compressButton })
        addAndMakeVisible (child);

    if (getInitError().isNotEmpty())
        for (auto* child : getChildren())
            child->setVisible (false);

    setLookAndFeel (&laf);
    editor.setColour (juce::CodeEditorComponent::backgroundColourId, juce::Colour (0xff333333));
    editor.setColour (juce::CodeEditorComponent::defaultTextColourId, juce::Colours::white);
    editor.setFont (fonts::monospace());

    loadButton.onClick = [this] { loadFromClipboard(); };
    compressButton.onClick = [this] { compressDocument(); };
    playButton.onClick = [this] { followPlayButton(); };
    // The state has already changed when onClick runs, so followPlayButton() can read the new one.
    playButton.setClickingTogglesState (true);

    timeline.setRange (0.0, 1.0, 0.001);
    timeline.setColour (juce::Slider::thumbColourId, juce::Colour (0xff888888));
    timeline.onValueChange = [this]
    {
        // The notification runs followPlayButton(), which stops both timers before the frame is
        // set.
        playButton.setToggleState (false, juce::sendNotification);
        preview.setFramePosition (timeline.getValue());
    };

    // Comes last, as it calls resized(), which places all the controls.
    setSize (800, 600);
}

juce::String RLottieDevComponent::getInitError() const
{
    return manager != nullptr ? manager->getInitError() : juce::String ("The animation library is not available");
}

void RLottieDevComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff555555));

    if (const auto error = getInitError(); error.isNotEmpty())
    {
        g.setColour (juce::Colours::white);
        g.setFont (fonts::regular (15.0f));
        g.drawText (error, getLocalBounds(), juce::Justification::centred, true);
    }
}

void RLottieDevComponent::loadFromClipboard()
{
    const auto json = RLottieAnimation::decode (juce::SystemClipboard::getTextFromClipboard());
    try
    {
        // A thrown text takes the place of the JSON in the editor. The preview is loaded in either
        // case, from the decoded text and not from the editor.
        document.replaceAllContent (toJson (parseJson (json)));
    }
    catch (const juce::String& tooLong)
    {
        document.replaceAllContent (tooLong);
    }

    preview.loadAnimation (json);
}

void RLottieDevComponent::compressDocument()
{
    // A second click finds no JSON, and must not replace the result of the first.
    if (const auto json = parseJson (document.getAllContent()); json.isObject())
        document.replaceAllContent (RLottieAnimation::compress (toJsonOrNull (json)));
}

void RLottieDevComponent::followPlayButton()
{
    const auto isPlaying = playButton.getToggleState();
    timeline.setEnabled (! isPlaying);
    playButton.setButtonText (isPlaying ? "Stop" : "Play");

    if (isPlaying)
    {
        // Two timers run during playback: this one every 50 ms, and the preview's own at the
        // animation's frame rate.
        startTimer (50);
        preview.play();
    }
    else
    {
        stopTimer();
        preview.stop();
    }
}

void RLottieDevComponent::resized()
{
    // Each part takes its share of what is left, so the order matters. At 800 x 600 the editor
    // gets the lower 200, the bar 28 above it and the preview the remaining 372; the buttons use
    // 360 of the bar, which leaves the timeline 440 less its margins.
    auto area = getLocalBounds();
    editor.setBounds (area.removeFromBottom (getHeight() / 3));

    auto bar = area.removeFromBottom (28);
    loadButton.setBounds (bar.removeFromLeft (100));
    applyButton.setBounds (bar.removeFromLeft (100));
    compressButton.setBounds (bar.removeFromRight (80));
    playButton.setBounds (bar.removeFromRight (80));
    timeline.setBounds (bar.reduced (5, 2));
    preview.setBounds (area.withTrimmedLeft (5));
}
} // namespace vexa
