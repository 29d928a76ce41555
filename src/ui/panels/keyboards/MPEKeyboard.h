#pragma once

#include "base/async/LockfreeAsyncUpdater.h"
#include "base/threads/ThreadTokenQueue.h"
#include "core/controller/CustomKeyboardState.h"
#include "ui/panels/keyboards/KeyboardBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
class MainController;

/** A row of 24 equal keys that plays MPE into the controller's keyboard state: each press takes the next channel of its
    range, and holding it sends per-note pitch bend (across), controller 74 (up and down) and pressure. It shows every
    note of its channels that passes through the state. Message thread, but for the state's callbacks.
*/
class MPEKeyboard : public juce::Component,
                    private juce::MidiKeyboardState::Listener,
                    private CustomKeyboardState::MessageListener,
                    private LockfreeAsyncUpdater,
                    public juce::Button::Listener,
                    public KeyboardBase
{
public:
    static constexpr int numKeys = 24;
    static constexpr int maxNotes = 255;

    struct Note
    {
        bool fromMouse = false;
        int fingerIndex = -1;
        int channel = 1;
        int noteNumber = 0;
        int slideValue = 64;
        int glideValue = 8192;
        int strokeValue = 127;
        int liftValue = 127;
        int pressureValue = 0;
        juce::Point<int> startPoint, currentPoint;
    };

    class MPEKeyboardLookAndFeel : public juce::LookAndFeel_V3
    {
    public:
        virtual void drawKeyboard (MPEKeyboard&, juce::Graphics&) = 0;
        virtual void drawNote (MPEKeyboard&, const Note&, juce::Graphics&, juce::Rectangle<float> area) = 0;
    };

    class DefaultLookAndFeel : public MPEKeyboardLookAndFeel
    {
    public:
        void drawKeyboard (MPEKeyboard&, juce::Graphics&) override;
        void drawNote (MPEKeyboard&, const Note&, juce::Graphics&, juce::Rectangle<float> area) override;
    };

    explicit MPEKeyboard (MainController&);

    /** Releases the notes that its own pointers hold. */
    ~MPEKeyboard() override;

    /** Also starts the rotation again at the first channel. */
    void setChannelRange (int start, int end);
    juce::Range<int> getChannelRange() const noexcept { return { channelStart, channelEnd }; }

    int getNumNotes() const noexcept { return (int) notes.size(); }
    const Note& getNote (int index) const { return notes.at ((size_t) index); }

    /** Empty for a note outside the keys shown. */
    juce::Rectangle<int> getKeyRectangle (int noteNumber) const;
    static bool isBlackKeyPosition (int position) noexcept;

    bool isMPEKeyboard() const override { return true; }
    void setLowestKeyToDisplay (int noteNumber) override { lowKey = noteNumber; }
    float getKeyWidth() const override { return (float) getWidth() / (float) numKeys; }
    bool isShowingOctaveNumbers() const override { return showOctaveNumbers; }
    void setShowOctaveNumber (bool shouldShow) override { showOctaveNumbers = shouldShow; }
    int getRangeStart() const override { return lowKey; }
    int getRangeEnd() const override { return lowKey + numKeys; }
    double getBlackNoteLengthProportion() const override { return 0.5; }
    int getMidiChannel() const override { return -1; }
    void setUseCustomGraphics (bool) override {}
    void setRange (int low, int) override { lowKey = low; }
    void setKeyWidth (float) override {}
    void setMidiChannel (int) override {}

    void buttonClicked (juce::Button*) override {}

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void handleMessage (const juce::MidiMessage&) override;
    void handleAsyncUpdate() override;

    void push (const juce::MidiMessage&);
    void sendNoteOn (const Note&);
    void sendNoteOff (const Note&);
    void addNote (const Note&);
    void removeNoteAt (size_t index);
    void updateNote (Note&, const juce::MidiMessage&) const;

    DefaultLookAndFeel defaultLookAndFeel;
    CustomKeyboardState& state;

    // Any thread may push, the audio thread among them (a script that plays from the interface): no push waits or
    // allocates. The message thread alone takes.
    ThreadTokenQueue<juce::MidiMessage> queue { 1024 };

    int channelStart = 2, channelEnd = 16;
    bool showOctaveNumbers = false;
    std::vector<Note> notes;
    int nextChannel = 1;
    int lowKey = 36;
};
} // namespace vexa
