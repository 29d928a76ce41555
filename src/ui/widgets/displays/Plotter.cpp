/*
 * Draws a scrolling curve of one channel of values that arrive through addValues(). They go into a
 * ring buffer that the plotter holds, whose events lead to refresh(), which rebuilds the path that
 * paint() fills. Mouse moves place the cursor read-out, a left click pins or releases it, and the
 * menu freezes the curve or changes the buffer's length. Freezing stops only the rebuilding of the
 * path: new values are still written.
 */
#include "ui/widgets/displays/Plotter.h"

#include "data/Table.h"
#include "ui/style/look_and_feel/GlobalVexaLookAndFeel.h"
#include "ui/widgets/dialogs/WindowPrompts.h"

namespace vexa
{
namespace
{
// Seconds become buffer lengths at this fixed rate. The freeze id must stay clear of 1, 2 and 4,
// which the menu uses both as item ids and as seconds.
constexpr int samplesPerSecond = 44100, freezeItemId = 1024;
} // namespace

juce::Colour Plotter::getDefaultColour (ColourIds id)
{
    switch (id)
    {
        case pathTopColourId: return palette::white (0x88);
        case pathBottomColourId: return palette::white (0x44);
        case textColourId: return juce::Colours::white;
        case backgroundColourId: break;
    }

    return {};
}

Plotter::Plotter (PooledUIUpdater* updater) : Component ("Plotter"), valueToText (toPercentString)
{
    for (const auto id : { backgroundColourId, pathTopColourId, pathBottomColourId, textColourId })
        setColour (id, getDefaultColour (id));

    // The base constructor could not reach the component yet. Here it exists, so this look is set
    // on it too and replaces the one installed there.
    setEditorLookAndFeel (new GlobalVexaLookAndFeel(), true);

    buffer->setGlobalUIUpdater (updater);
    buffer->setRingBufferSize (1, samplesPerSecond);
    // Attaching calls refresh() while the bounds are still empty, so the first real path comes
    // from the resize that setSize() causes.
    setEditedObject (buffer.get());
    setSize (380, 200);
}

Plotter::~Plotter()
{
    if (onDestroy)
    {
        const SpinReadWriteLock::ScopedWriteLock guard (buffer->getDataLock());
        onDestroy (this);
    }

    // Once onDestroy has stopped new calls, taking this lock waits for an addValues() that still
    // holds it for reading, so no member is destroyed under that call.
    const SpinReadWriteLock::ScopedWriteLock waitForTheAudioThread (bufferLock);
}

void Plotter::addValues (const float* values, int startIndex, int numSamples) noexcept
{
    // A try-lock does not wait: while the destructor holds the write lock, the values are dropped.
    if (const SpinReadWriteLock::ScopedTryReadLock guard (&bufferLock); guard)
    {
        const auto* channel = values + startIndex;
        buffer->write (&channel, 1, numSamples);
    }
}

void Plotter::refresh()
{
    if (! active)
        return;

    // The range is 0 to 1 in every mode. Pitch and Pan change only the texts, where the middle of
    // that range reads as 0.
    plotPath = createBufferPath ({ 0.0f, 1.0f }, getLocalBounds().toFloat());
    repaint();
}

void Plotter::moveCursor (std::optional<juce::Point<int>> position)
{
    // A pinned cursor also ignores the mouse leaving, so the read-out stays.
    if (cursorLocked)
        return;

    cursorPosition = position;
    repaint();
}

void Plotter::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        showMenu();
    else
        cursorLocked = ! cursorLocked;
}

void Plotter::showMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLook.get());
    menu.addItem (freezeItemId, "Freeze", true, ! active);

    for (const auto seconds : { 1, 2, 4 })
        menu.addItem (seconds, juce::String (seconds) + (seconds == 1 ? " Second" : " Seconds"), true,
                      buffer->getNumSamples() == seconds * samplesPerSecond);

    // The plotter may be gone when the choice arrives, hence the SafePointer and the check.
    WindowPrompts::findFor (*this).chooseFromMenu (menu, nullptr,
                                                   [plotter = SafePointer (this)] (int id)
                                                   {
                                                       if (plotter != nullptr)
                                                           plotter.getComponent()->applyMenuChoice (id);
                                                   });
}

void Plotter::applyMenuChoice (int id)
{
    // Other ids are seconds: 2 makes the buffer 88200 samples long. An id of 0, from a menu closed
    // without a choice, changes nothing.
    if (id == freezeItemId)
        active = ! active;
    else if (id > 0)
        buffer->setRingBufferSize (1, id * samplesPerSecond);
}

void Plotter::paint (juce::Graphics& g)
{
    auto* methods = findLookAndFeelMethods<LookAndFeelMethods> (*this);
    const auto bounds = getLocalBounds();
    const auto hasText = valueToText && ! findColour (textColourId).isTransparent();

    if (methods != nullptr)
        methods->drawAnalyserBackground (g, *this, bounds.toFloat());
    else
        g.fillAll (findColour (backgroundColourId));

    if (hasText && mode != Mode::Gain)
    {
        g.setColour (findColour (textColourId));
        g.fillRect (0, getHeight() / 2, getWidth(), 1);
    }

    if (methods != nullptr)
    {
        methods->drawAnalyserPath (g, *this, plotPath);
    }
    else
    {
        g.setGradientFill (juce::ColourGradient::vertical (findColour (pathTopColourId), findColour (pathBottomColourId), bounds));
        g.fillPath (plotPath);
    }

    // The labels come after the plot, on a backing that the plot shows through, so that a plot in opaque colours hides
    // neither them nor itself.
    if (hasText)
    {
        paintLabel (g, valueToText (1.0f), juce::Justification::topRight);
        paintLabel (g, valueToText (mode == Mode::Gain ? 0.0f : -1.0f), juce::Justification::bottomRight);
    }

    if (hasText && cursorPosition)
        paintCursor (g, *cursorPosition);
}

void Plotter::paintLabel (juce::Graphics& g, const juce::String& text, juce::Justification corner) const
{
    // The text stands about 4 pixels in from the edges, on a backing of 2 more around it.
    constexpr int margin = 2, padding = 2;
    const auto area = getLocalBounds().reduced (margin);
    const auto width = std::min (area.getWidth(), (int) std::ceil (font.getStringWidthFloat (text)) + 2 * padding);
    const auto box = corner.appliedToRectangle (juce::Rectangle (width, std::min (area.getHeight(), (int) std::ceil (font.getHeight()))), area);
    const auto background = findColour (backgroundColourId);

    // With a transparent background there is no colour to back the text with, so black is used.
    g.setColour ((background.isTransparent() ? juce::Colours::black : background).withAlpha (0.6f));
    g.fillRoundedRectangle (box.toFloat(), 2.0f);
    g.setColour (findColour (textColourId));
    g.setFont (font);
    g.drawText (text, box.reduced (padding, 0), juce::Justification::centred, true);
}

void Plotter::paintCursor (juce::Graphics& g, juce::Point<int> cursor) const
{
    // Turns the height into a value, with 1 at the top. In a plotter 200 pixels high, y = 50 gives
    // 0.75 for Gain and 0.5 for the other modes.
    const auto text = valueToText (1.0f - (mode == Mode::Gain ? 1.0f : 2.0f) * (float) cursor.y / (float) getHeight());
    const auto width = (int) std::ceil (font.getStringWidthFloat (text)) + 20, height = (int) font.getHeight() + 4;
    // The box floats 10 pixels above the cursor and is pushed back inside at the edges.
    const auto box = juce::Rectangle (cursor.x - width / 2, cursor.y - height - 10, width, height).constrainedWithin (getLocalBounds());

    g.setColour (findColour (pathTopColourId));
    g.fillRect (box);
    g.setColour (findColour (textColourId));
    g.setFont (font);
    g.drawText (text, box, juce::Justification::centred);
}
} // namespace vexa
