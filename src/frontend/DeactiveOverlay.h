/*
 * Declares a component whose condition is a set of flags, fed by the controller's messages and its
 * own buttons, with a timer for the delayed hiding and an async update for the background.
 */
#pragma once

#include "core/controller/ControlledObject.h"
#include "core/controller/OverlayMessageBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <bitset>

namespace vexa
{
/** Covers the interface with a blurred picture of it, a message and the buttons that help, while a condition keeps the plug-in
    from being used.
*/
class DeactiveOverlay final : public juce::Component,
                              public ControlledObject,
                              private OverlayMessageBroadcaster::Listener,
                              private juce::Timer,
                              private juce::AsyncUpdater
{
public:
    using State = OverlayMessageBroadcaster::State;

    explicit DeactiveOverlay (MainController&);
    ~DeactiveOverlay() override;

    void setStateFlag (int state, bool isSet);
    bool isStateSet (State state) const { return states[(size_t) state]; }
    // Matches the visibility to the flags at once, without the timer, the text or the layout.
    void refreshVisibility() { setVisible (states.any()); }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void overlayMessageSent (int state, const juce::String& message) override;
    void timerCallback() override;
    void handleAsyncUpdate() override;

    void updateMessageLabel();
    void installSamples();
    void chooseSampleFolder();
    void askForSampleFolder();
    void useSampleFolder (const juce::File&);
    bool checkSamples();
    void ignore();

    // One bit for each state, indexed by its number. This relies on CustomInformation being the
    // highest: setStateFlag() drops anything above it.
    std::bitset<State::CustomInformation + 1> states;
    juce::String customMessage;
    int fadeCounter = 0;
    juce::Image snapshot, background;

    // Declared before the label and the buttons, so that it is destroyed after the buttons that
    // use it.
    const std::unique_ptr<juce::LookAndFeel> buttonLookAndFeel;
    juce::Label messageLabel;
    juce::TextButton chooseButton { "Choose Sample Folder" }, installButton { "Install Samples" }, ignoreButton { "Ignore" };
};
} // namespace vexa
