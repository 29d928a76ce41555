#pragma once

#include "ui/style/look_and_feel/PopupLookAndFeel.h"
#include "ui/widgets/displays/RingBufferComponentBase.h"

namespace vexa
{
/** Scrolls through the last seconds of a modulator's output. A click pins the read-out, and a right click opens a menu. */
class Plotter : public RingBufferComponentBase, public juce::Component, public juce::SettableTooltipClient
{
public:
    enum ColourIds
    {
        backgroundColourId = 256,
        pathTopColourId = 1,
        pathBottomColourId = 2,
        textColourId = 3
    };

    /** Pitch and pan are bipolar. */
    enum class Mode
    {
        Gain = 0,
        Pitch = 1,
        Pan = 2
    };

    /** What a plotter starts with: a transparent background and a translucent white plot under white text. */
    static juce::Colour getDefaultColour (ColourIds);

    explicit Plotter (PooledUIUpdater*);
    ~Plotter() override;

    /** For the audio thread. */
    void addValues (const float* values, int startIndex, int numSamples) noexcept;

    void setFont (const juce::Font& newFont) { font = newFont; }
    void setValueToText (std::function<juce::String (float)> function) { valueToText = std::move (function); }
    void setMode (Mode newMode) noexcept { mode = newMode; }

    /** Where whoever calls addValues() stops doing so. The destructor then waits for a call that is under way. */
    std::function<void (Plotter*)> onDestroy;

    void refresh() override;
    void paint (juce::Graphics&) override;
    void resized() override { refresh(); }
    void mouseMove (const juce::MouseEvent& e) override { moveCursor (e.getPosition()); }
    void mouseExit (const juce::MouseEvent&) override { moveCursor (std::nullopt); }
    void mouseDown (const juce::MouseEvent&) override;

private:
    void moveCursor (std::optional<juce::Point<int>>);
    void showMenu();
    void applyMenuChoice (int id);
    void paintLabel (juce::Graphics&, const juce::String&, juce::Justification corner) const;
    void paintCursor (juce::Graphics&, juce::Point<int>) const;

    const SimpleRingBuffer::Ptr buffer = new SimpleRingBuffer();
    SpinReadWriteLock bufferLock;

    juce::Font font { 14.0f };
    juce::Path plotPath;
    std::function<juce::String (float)> valueToText;
    std::optional<juce::Point<int>> cursorPosition;
    Mode mode = Mode::Gain;
    bool cursorLocked = false, active = true;

    /** The menu has the framework's plain popup look, whatever look the plotter is given. */
    juce::SharedResourcePointer<PopupLookAndFeel> menuLook;
};
} // namespace vexa
