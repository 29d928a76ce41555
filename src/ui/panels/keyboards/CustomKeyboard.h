#pragma once

#include "base/async/SafeChangeBroadcaster.h"
#include "ui/panels/keyboards/KeyboardBase.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace vexa
{
class CustomKeyboardState;
class MainController;

/** The on-screen piano keyboard. It plays into the controller's keyboard state and shows every note that is on there,
    whoever turned it on. Message thread only.

    Its range as stored (getRangeStart(), getRangeEnd()) is kept apart from the range JUCE shows, which stays ordered and
    within 0 to 127.
*/
class CustomKeyboard : public juce::MidiKeyboardComponent, public SafeChangeListener, public juce::Button::Listener, public KeyboardBase
{
public:
    explicit CustomKeyboard (MainController&);
    ~CustomKeyboard() override;

    bool isMPEKeyboard() const override { return false; }
    void setLowestKeyToDisplay (int noteNumber) override { setLowestVisibleKey (noteNumber); }
    float getKeyWidth() const override { return juce::MidiKeyboardComponent::getKeyWidth(); }
    bool isShowingOctaveNumbers() const override { return showOctaveNumbers; }
    void setShowOctaveNumber (bool shouldShow) override { showOctaveNumbers = shouldShow; }
    int getRangeStart() const override { return lowKey; }
    int getRangeEnd() const override { return hiKey; }
    bool isUsingCustomGraphics() const override { return useCustomGraphics; }
    void setUseCustomGraphics (bool) override;
    double getBlackNoteLengthProportion() const override { return juce::MidiKeyboardComponent::getBlackNoteLengthProportion(); }
    void setBlackNoteLengthProportion (float) override;
    bool isToggleModeEnabled() const override { return toggleMode; }
    void setEnableToggleMode (bool shouldToggle) override { toggleMode = shouldToggle; }
    int getMidiChannel() const override { return juce::MidiKeyboardComponent::getMidiChannel(); }
    void setMidiChannel (int) override;
    void setRange (int low, int high) override;
    void setKeyWidth (float) override;
    void setUseVectorGraphics (bool useVectorGraphics, bool useFlatStyle) override;
    bool isUsingFlatStyle() const override;

    void changeListenerCallback (SafeChangeBroadcaster*) override { repaint(); }

    /** "OctaveUp" moves the range up an octave; any other button moves it down. */
    void buttonClicked (juce::Button*) override;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

protected:
    void drawWhiteNote (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour noteFillColour) override;

private:
    bool drawKeyImage (int midiNoteNumber, juce::Graphics&, juce::Rectangle<int> area, bool isDown);
    void drawOctaveNumber (int midiNoteNumber, juce::Graphics&, juce::Rectangle<int> area);

    std::array<juce::Image, 12> upImages, downImages;
    MainController& controller;
    std::unique_ptr<juce::LookAndFeel> lookAndFeel;
    CustomKeyboardState& keyboardState;

    bool useCustomGraphics = false;
    int lowKey = 12, hiKey = 127;
    bool showOctaveNumbers = false;
    bool toggleMode = false;
};
} // namespace vexa
