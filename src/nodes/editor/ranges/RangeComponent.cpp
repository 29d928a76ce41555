/*
 * Edits the range of a knob's parameter over a drawing of its curve. A press picks a zone, and a
 * drag then moves a bound, bends the skew or sets the value. Dragged bounds live in selection as
 * proportions of referenceRange; applySelection turns them into a real range, and setRange writes
 * that to the parameter's tree. On release the result becomes the new reference, and after a bound
 * drag the timer glides the selection back to full width. The same timer runs the exit delay and
 * both fades, so isTimerRunning tells the other methods that one of these is under way.
 */
#include "nodes/editor/ranges/RangeComponent.h"

#include "core/controller/MainController.h"
#include "core/services/PresetHandler.h"
#include "nodes/editor/DspNetworkGraph.h"
#include "nodes/editor/EditorServices.h"
#include "nodes/graph/network/DspNetwork.h"
#include "ui/style/Fonts.h"
#include "ui/style/look_and_feel/NodalisComboBoxLookAndFeel.h"
#include "ui/widgets/ComponentTree.h"

#include <cmath>
#include <sstream>
#include <utility>

namespace nodalis
{
namespace
{
// Both times are in milliseconds. The timer drives the fades and the glide; exitDelay is how long
// a temporary editor waits before it starts to fade out.
constexpr int timerInterval = 30;
constexpr juce::uint32 exitDelay = 500;
const juce::Colour accent (0xff90ffb1);

/** Six significant digits, in general notation. */
juce::String toPlainNumber (double value)
{
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    stream << value;
    return stream.str();
}

/** The nearest value of the range's steps, counted from its start, within its ends. */
double snapToLegalValue (const vexa::ParameterRange& r, double v)
{
    // With a start of 0 and an interval of 0.5, 1.3 is 2.6 steps, rounds to 3 and becomes 1.5. An
    // interval of zero means a continuous range, and skipping it also avoids the division by zero.
    if (r.interval > 0.0)
        v = r.start + r.interval * std::round ((v - r.start) / r.interval);

    // jlimit needs ordered limits, hence the max: a range whose end lies below its start collapses
    // to the start.
    return juce::jlimit (r.start, std::max (r.start, r.end), v);
}

// A selection counts in proportions of referenceRange: 0 to 1 leaves the range as it is, and
// bounds outside that extend it.
vexa::ParameterRange fullSelection() { return {}; }

// Null for a knob without a node or a network; beginTransaction then does nothing.
juce::UndoManager* getUndoManager (const ParameterSlider& knob)
{
    auto* node = knob.getNode();
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;
    return network != nullptr ? network->getUndoManager (false) : nullptr;
}

void beginTransaction (const ParameterSlider& knob)
{
    if (auto* um = getUndoManager (knob))
        um->beginNewTransaction();
}
} // namespace

ParameterSlider::RangeComponent::RangeComponent (bool isTemporary, ParameterSlider& knob)
    : parent (knob), sourceTree (knob.getConnectionSourceTree()), temporary (isTemporary)
{
    // initialRange keeps the state on opening for the menu's "Reset Range", while referenceRange
    // moves on with later edits.
    initialRange = referenceRange = getParameterRange();
    setRepaintsOnMouseActivity (true);
    setAlpha (0.0f);
    startTimer (timerInterval);
    timerCallback();
}

ParameterSlider::RangeComponent::~RangeComponent()
{
    // Unregistered first, so that the text editor cannot report a lost focus to this
    // half-destroyed object while it is being deleted.
    if (textEditor != nullptr)
        textEditor->removeListener (this);
}

//==============================================================================
vexa::ParameterRange ParameterSlider::RangeComponent::getParameterRange() const
{
    // Read from the slider afresh on each call, except for the inversion, which only the
    // parameter's tree holds. The end is raised to the start at least, so callers may rely on a
    // width of zero or more.
    vexa::ParameterRange r;
    r.start = parent.getMinimum();
    r.end = std::max (r.start, parent.getMaximum());
    r.interval = parent.getInterval();
    r.skew = parent.getSkewFactor();
    r.inverted = vexa::ParameterRange::isInvertedTree (parent.getParameterTree());
    return r;
}

float ParameterSlider::RangeComponent::getPixel() const
{
    // The size of one screen pixel in this component's units: at a scale of 2 it is 0.5. Margins
    // and line widths are multiples of it, so they look the same at each zoom.
    const auto scale = juce::Component::getApproximateScaleFactorForComponent (this);
    return scale > 0.0f ? 1.0f / scale : 1.0f;
}

juce::Rectangle<float> ParameterSlider::RangeComponent::getRangeArea() const
{
    const auto px = getPixel();
    const auto w = (float) getWidth(), h = (float) getHeight();
    // Leaves 18 units at the bottom for the text; a component lower than that gets an area of zero
    // height.
    return { 3.0f * px, 0.0f, std::max (0.0f, w - 6.0f * px), std::max (0.0f, h - std::min (h, 18.0f)) };
}

juce::Rectangle<float> ParameterSlider::RangeComponent::getSelectionArea (bool clampToRange) const
{
    const auto px = getPixel();
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto innerWidth = std::max (0.0f, std::max (0.0f, w - 6.0f * px) - 6.0f * px);
    const auto innerHeight = std::max (0.0f, h - std::min (h, 18.0f) - 6.0f * px);

    // Worked with an inner width of 100, a pixel of 1 and a selection from 0.2 to 0.7: a is 20, so
    // x is 26, and the width is 80 - 30 = 50.
    auto l = (float) selection.start, m = (float) std::max (selection.end, selection.start);

    // Clamped bounds keep the handles inside the component. Unclamped ones may reach past it: a
    // selection from -0.5 to 1.5 is twice as wide as the inner area, which lets the curve keep its
    // scale while a bound is dragged outwards.
    if (clampToRange)
    {
        l = juce::jlimit (0.0f, 1.0f, l);
        m = juce::jlimit (0.0f, 1.0f, m);
    }

    const auto a = std::min (innerWidth, innerWidth * l);
    return { 6.0f * px + a, 3.0f * px, (innerWidth - a) - std::min (innerWidth - a, innerWidth * (1.0f - m)), innerHeight };
}

juce::Rectangle<int> ParameterSlider::RangeComponent::getTextRow() const
{
    // Six units taller than the strip that getRangeArea leaves free, so the row overlaps the lower
    // edge of the range area.
    const auto h = std::min (getHeight(), 24);
    return { 0, getHeight() - h, getWidth(), h };
}

ParameterSlider::RangeComponent::Zone ParameterSlider::RangeComponent::getHoverZone (juce::Point<float> p) const
{
    // The zone picked on the press holds until the drag ends, even when the pointer crosses
    // another zone or leaves the component.
    if (dragMode != Zone::none)
        return dragMode;

    if (! getLocalBounds().toFloat().contains (p))
        return Zone::none;

    const auto r = getSelectionArea (true);

    // The edges are tested before the inside, each 8 units to both sides; where a narrow selection
    // makes them overlap, the minimum wins. With edges at 26 and 76, x = 30 gives the minimum, 50
    // the skew and 90 the value.
    if (std::abs (p.x - r.getX()) < 8.0f)
        return Zone::minimum;

    if (std::abs (p.x - r.getRight()) < 8.0f)
        return Zone::maximum;

    if (p.x < r.getX())
        return Zone::value;

    if (r.getY() <= p.y && p.y < r.getBottom() && p.x < r.getRight())
        return Zone::skew;

    return Zone::value;
}

juce::String ParameterSlider::RangeComponent::getDisplayText (Zone zone) const
{
    const auto r = getParameterRange();

    switch (zone)
    {
        case Zone::skew: return "Mid: " + toPlainNumber (r.fromNormalised (0.5));
        case Zone::minimum:
        case Zone::maximum:
        {
            // Both bounds share one text, worked out from the selection: a reference of 0 to 200
            // with a selection from 0.25 to 1 reads as 50 and 200 in the knob's own format.
            const auto w = std::max (referenceRange.end, referenceRange.start) - referenceRange.start;
            return parent.getTextFromValue (referenceRange.start + w * selection.start) + " - "
                   + parent.getTextFromValue (referenceRange.start + w * selection.end);
        }
        case Zone::value:
        case Zone::none: break;
    }

    return {};
}

double ParameterSlider::RangeComponent::getValueProportion() const
{
    const auto r = getParameterRange();
    auto* parameter = parent.getParameter();
    // The parameter's value goes before the slider's own, which serves when no parameter is
    // attached.
    const auto value = parameter != nullptr ? parameter->getValue() : parent.getValue();
    const auto p = r.toNormalised (value, false);
    // An inverted range counts from the other side, so 0.2 becomes 0.8.
    return r.inverted ? 1.0 - p : p;
}

//==============================================================================
void ParameterSlider::RangeComponent::setRange (vexa::ParameterRange r, bool updateReference)
{
    auto tree = parent.getParameterTree();
    r.storeToValueTree (tree, getUndoManager (parent));

    // False during a drag, because the selection is relative to the reference. If each step moved
    // it, the steps would compound: halving 0 to 100 gives 50, and the next mouse event with the
    // same selection would give 25.
    if (updateReference)
        referenceRange = r;

    repaint();
}

void ParameterSlider::RangeComponent::applySelection (bool updateReference)
{
    // A reference of 0 to 200 and a selection from -0.25 to 0.5 give -50 to 100. The skew comes
    // from dragSkew, which mouseDown sets to the current one, so a drag of a bound leaves the skew
    // unchanged.
    const auto& ref = referenceRange;
    const auto w = std::max (ref.end, ref.start) - ref.start;

    vexa::ParameterRange r;
    r.start = ref.start + w * selection.start;
    r.end = ref.start + w * selection.end;
    r.interval = parent.getInterval();
    r.skew = dragSkew;
    r.inverted = ref.inverted;
    setRange (r, updateReference);
}

void ParameterSlider::RangeComponent::setValueFromMouse (const juce::MouseEvent& e)
{
    const auto px = getPixel();
    const auto width = std::max (0.0f, (float) getWidth() - 6.0f * px);

    if (width <= 0.0f)
        return;

    // The margin of three pixels on either side is taken off first: with a width of 206 and a
    // pixel of 1, x = 103 gives 100 / 200 = 0.5. Positions in the margins are clamped to the ends.
    const auto p = juce::jlimit (0.0, 1.0, (double) ((e.position.x - 3.0f * px) / width));
    parent.setValue (getParameterRange().fromNormalised (p, true), juce::sendNotificationAsync);
    repaint();
}

//==============================================================================
void ParameterSlider::RangeComponent::mouseMove (const juce::MouseEvent& e)
{
    // A temporary editor lasts while Alt is held: the first move without it starts the fade-out,
    // unless the timer is already busy with a fade, a glide or the exit delay.
    if (temporary && ! fadeOut && ! e.mods.isAltDown() && ! isTimerRunning())
        close (true);

    switch (getHoverZone (e.position))
    {
        case Zone::skew: setMouseCursor (juce::MouseCursor::UpDownResizeCursor); break;
        case Zone::minimum: setMouseCursor (juce::MouseCursor::LeftEdgeResizeCursor); break;
        case Zone::maximum: setMouseCursor (juce::MouseCursor::RightEdgeResizeCursor); break;
        case Zone::value:
        case Zone::none: setMouseCursor (juce::MouseCursor::NormalCursor); break;
    }
}

void ParameterSlider::RangeComponent::mouseExit (const juce::MouseEvent&)
{
    dragMode = Zone::none;

    // With the timer running no exit delay is started; if that was the glide, its last tick checks
    // for itself whether the pointer has left.
    if (temporary && ! isTimerRunning())
    {
        exitTime = juce::Time::getMillisecondCounter();
        startTimer (timerInterval);
    }

    repaint();
}

void ParameterSlider::RangeComponent::mouseEnter (const juce::MouseEvent&)
{
    // Coming back within the delay cancels the pending exit. Once the delay has run out, exitTime
    // is 0 again, so the fade-out that follows is not stopped here.
    if (exitTime == 0)
        return;

    if (fadeOut)
    {
        fadeOut = false;
        fadeIn = true;
    }

    exitTime = 0;
    stopTimer();
}

void ParameterSlider::RangeComponent::mouseDown (const juce::MouseEvent& e)
{
    // Shift opens the text editor for the zone under the pointer and makes the editor sticky, or
    // it would fade away while the user types.
    if (e.mods.isShiftDown())
    {
        temporary = false;
        showTextEditor (getHoverZone (e.position));
        return;
    }

    if (e.mods.isPopupMenu())
    {
        showMenu();
        return;
    }

    // Opened once on the press, so that the many range writes of one drag undo together.
    beginTransaction (parent);
    dragMode = getHoverZone (e.position);
    // Taken afresh, as the range may have changed elsewhere since the last edit.
    referenceRange = getParameterRange();

    if (dragMode == Zone::value)
        setValueFromMouse (e);

    // The drag is measured from this copy and from the press position, not from the previous
    // event, so rounding does not add up over a long drag.
    selectionAtDown = selection;
    dragSkew = selectionAtDown.skew = parent.getSkewFactor();
    repaint();
}

void ParameterSlider::RangeComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() || e.mods.isShiftDown() || ! e.mouseWasDraggedSinceMouseDown())
        return;

    const auto px = getPixel();

    switch (dragMode)
    {
        case Zone::value:
            if (! sourceTree.isValid())
                setValueFromMouse (e);
            break;

        case Zone::skew:
        {
            // Dragging upwards by the full height of the range area doubles the skew, and
            // downwards halves it. With a height of 100, 50 units up multiply it by 2 to the power
            // 0.5, about 1.41. The floor of 0.001 keeps it positive.
            const auto dy = (double) juce::roundToInt (e.getDistanceFromDragStartY());
            const auto h = (double) std::max (0, getHeight() - std::min (getHeight(), 18));

            if (h > 0.0)
            {
                dragSkew = std::max (0.001, std::pow (2.0, -dy / h) * selectionAtDown.skew);
                selection.skew = dragSkew;
                applySelection (false);
            }
            break;
        }

        case Zone::minimum:
        case Zone::maximum:
        {
            const auto width = (double) std::max (0.0f, (float) getWidth() - 6.0f * px);

            if (width <= 0.0)
                break;

            auto d = (double) juce::roundToInt (e.getDistanceFromDragStartX()) / width;

            // Command moves in quarters of the width. fmod keeps the sign, so the step is cut
            // towards zero: 0.6 becomes 0.5 and -0.6 becomes -0.5.
            if (e.mods.isCommandDown())
                d -= std::fmod (d, 0.25);

            const auto& s = selectionAtDown;
            const auto delta = (std::max (s.end, s.start) - s.start) * d;

            // The moved bound stays at least 0.05 away from the other, so the two cannot meet or
            // cross. There is no outer limit: a start of -0.5 on a reference of 0 to 100 stores
            // -50.
            if (dragMode == Zone::minimum)
                selection.start = std::min (s.start + delta, s.end - 0.05);
            else
                selection.end = std::max (s.end + delta, s.start + 0.05);

            applySelection (false);
            break;
        }

        case Zone::none: break;
    }

    repaint();
}

void ParameterSlider::RangeComponent::mouseUp (const juce::MouseEvent& e)
{
    // A release that this editor saw no press for (it opened under a held button) changes nothing.
    if (e.mods.isPopupMenu() || e.mods.isShiftDown() || dragMode == Zone::none)
        return;

    // Makes the dragged range the new reference. The selection still has its old proportions at
    // this point, and for a dragged bound the timer then brings it back to 0 to 1.
    applySelection (true);

    if (dragMode == Zone::minimum || dragMode == Zone::maximum)
    {
        // timerCallback looks at fadeOut before it reaches the glide, so a fade-out under way has
        // to give way here.
        fadeOut = false;
        startTimer (timerInterval);
    }

    dragMode = Zone::none;
    repaint();
}

void ParameterSlider::RangeComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto wasTemporary = std::exchange (temporary, ! temporary);

    // A temporary editor becomes sticky only while Alt is held; without it, it still goes 500 ms later.
    if (wasTemporary && ! e.mods.isAltDown())
    {
        // The timer's exit branch does not look at temporary, so the editor goes even though the
        // flag has just been cleared.
        exitTime = juce::Time::getMillisecondCounter();
        startTimer (timerInterval);
    }
}

//==============================================================================
void ParameterSlider::RangeComponent::timerCallback()
{
    // One stage runs per tick, in a fixed order: the exit delay, the fade-in, the fade-out and
    // then the glide. The early returns keep a later stage waiting until the earlier one has
    // cleared its flag.
    if (exitTime != 0)
    {
        // Unsigned subtraction gives the right time span even when the millisecond counter wraps
        // round to zero.
        if (juce::Time::getMillisecondCounter() - exitTime > exitDelay)
        {
            fadeOut = true;
            exitTime = 0;
        }

        return;
    }

    if (fadeIn)
    {
        // At 0.15 per tick, going from 0 to 1 takes seven ticks, about 210 ms.
        alpha += 0.15f;

        if (alpha >= 1.0f)
        {
            alpha = 1.0f;
            fadeIn = false;

            // A handle released while the editor faded in still glides back.
            if (selection.start == 0.0 && selection.end == 1.0)
                stopTimer();
        }

        setAlpha (alpha);
        return;
    }

    if (fadeOut)
    {
        alpha -= 0.15f;
        setAlpha (std::max (0.0f, alpha));

        if (alpha < 0.1f)
        {
            stopTimer();
            close (false);
        }

        return;
    }

    // Each tick covers 30 percent of the way that is left: a start of 0.25 goes to 0.175 and then
    // 0.1225, an end of 0.5 to 0.65 and then 0.755.
    selection.start = 0.7 * selection.start;
    selection.end = 0.7 * selection.end + 0.3;
    repaint();

    // Steps that shrink like this would not land exactly on 0 and 1, so a width within 0.01 of 1
    // counts as arrived and is set to the full selection.
    if (std::abs (1.0 - (selection.end - selection.start)) < 0.01)
    {
        selection = fullSelection();
        stopTimer();

        const auto mouse = getLocalPoint (nullptr, juce::Desktop::getInstance().getMainMouseSource().getScreenPosition());

        // Catches a pointer that left during the glide, when mouseExit started no delay because
        // the timer was running.
        if (temporary && ! getLocalBounds().toFloat().contains (mouse))
            close (true);
    }
}

void ParameterSlider::RangeComponent::close (bool fade)
{
    // A faded close only sets the stage; the timer calls back with false when the alpha is nearly
    // gone.
    if (fade)
    {
        fadeOut = true;
        fadeIn = false;
        startTimer (timerInterval);
        return;
    }

    // Deferred until the current callback has returned, since the editor may be released by it.
    // Knob and editor are held by safe pointers because either may be deleted before the message
    // arrives.
    juce::MessageManager::callAsync (
        [knob = juce::Component::SafePointer<ParameterSlider> (&parent), editor = juce::Component::SafePointer<RangeComponent> (this)]
        {
            if (knob == nullptr)
                return;

            if (auto* e = editor.getComponent())
            {
                knob->rangeFader.fadeOut (e, 100);
                e->setVisible (false);
                knob->releaseRangeComponent (e);
            }

            // Outside the check for the editor, so the knob becomes visible and lays itself out
            // again even if the editor has already gone.
            knob->setAlpha (1.0f);
            knob->resized();
        });
}

//==============================================================================
void ParameterSlider::RangeComponent::showTextEditor (Zone mode)
{
    if (mode == Zone::none)
    {
        // The editor may be what calls this; it goes once its callback has returned.
        juce::MessageManager::callAsync (
            [safe = juce::Component::SafePointer<RangeComponent> (this), editor = textEditor.get()]
            {
                // Return or Escape and the loss of focus can ask for the same removal twice. The
                // second message finds the editor gone or replaced and stops here; the captured
                // pointer is compared before it is used.
                if (safe == nullptr || safe->textEditor.get() != editor || editor == nullptr)
                    return;

                // Detached before the reset, so that deleting the focused editor does not call
                // textEditorFocusLost.
                editor->removeListener (safe.getComponent());
                safe->textEditor.reset();
                safe->resized();
            });
        return;
    }

    // Kept for the Return key, which has to know which of the values the text stands for.
    editorMode = mode;

    // The old editor must not report its loss of focus while it is being replaced, as that would
    // ask for a removal.
    if (textEditor != nullptr)
        textEditor->removeListener (this);

    textEditor = std::make_unique<juce::TextEditor>();
    addAndMakeVisible (*textEditor);
    textEditor->addListener (this);

    const auto r = getParameterRange();
    juce::String text;

    switch (mode)
    {
        case Zone::value: text = parent.getTextFromValue (parent.getValue()); break;
        case Zone::skew: text = toPlainNumber (r.fromNormalised (0.5)); break;
        case Zone::minimum: text = parent.getTextFromValue (r.start); break;
        case Zone::maximum: text = parent.getTextFromValue (r.end); break;
        case Zone::none: break;
    }

    auto& t = *textEditor;
    t.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    t.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    t.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    t.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    t.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    t.setColour (juce::TextEditor::highlightColourId, juce::Colour (0x8090ffb1));
    t.setColour (juce::TextEditor::focusedOutlineColourId, accent);
    t.setColour (juce::Label::outlineWhenEditingColourId, accent);
    t.setJustification (juce::Justification::centred);
    t.setFont (vexa::fonts::bold (14.0f));
    t.setText (text, false);
    // With the whole text selected, typing replaces the old value.
    t.selectAll();
    t.grabKeyboardFocus();
    resized();
}

void ParameterSlider::RangeComponent::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    const auto a = parent.getValueFromText (editor.getText());
    auto r = getParameterRange();

    // Text that yields no finite number changes nothing and opens no undo step; the text editor
    // closes all the same.
    if (std::isfinite (a))
    {
        beginTransaction (parent);

        switch (editorMode)
        {
            case Zone::value: parent.setValue (a, juce::sendNotificationAsync); break;

            // The skew is the one that puts the typed value at the middle of the travel. For 0 to
            // 100 with a mid value of 25 it is log (0.5) / log (0.25) = 0.5, as 0.25 to the power
            // 0.5 is 0.5.
            case Zone::skew:
                // Only a mid value strictly inside the range gives a finite, positive skew.
                if (r.start < a && a < r.end)
                    r.skew = std::log (0.5) / std::log ((a - r.start) / (r.end - r.start));
                break;

            case Zone::minimum:
                // A bound that passes the other would store an inverted range.
                if (a < r.end)
                    r.start = a;
                break;

            case Zone::maximum:
                if (a > r.start)
                    r.end = a;
                break;

            case Zone::none: break;
        }

        // Guards the tree against a skew that is zero, negative or not finite. A typed bound that
        // was refused above leaves r as it was, so the same range is stored again.
        if (std::isfinite (r.skew) && r.skew > 0.0)
            setRange (r, true);
    }

    showTextEditor (Zone::none);
}

void ParameterSlider::RangeComponent::textEditorEscapeKeyPressed (juce::TextEditor&) { showTextEditor (Zone::none); }

void ParameterSlider::RangeComponent::textEditorFocusLost (juce::TextEditor&) { showTextEditor (Zone::none); }

void ParameterSlider::RangeComponent::resized()
{
    if (textEditor != nullptr)
        textEditor->setBounds (getTextRow());
}

//==============================================================================
juce::PopupMenu ParameterSlider::RangeComponent::createMenu() const
{
    const auto current = getParameterRange();
    juce::PopupMenu menu;
    menu.setLookAndFeel (&parent.getKnobLookAndFeel());
    menu.addItem (makeSticky, "Make sticky", true, ! temporary);
    menu.addSeparator();

    juce::PopupMenu presetMenu;

    for (int i = 0; i < presets.size(); ++i)
    {
        const auto p = presets[i];
        const auto& r = p.range;
        // Compared exactly and in all five fields, so a preset loses its tick as soon as one of
        // them is edited.
        const auto matches = r.start == current.start && r.end == current.end && r.skew == current.skew && r.interval == current.interval
                             && r.inverted == current.inverted;
        // handleMenuResult subtracts presetOffset and 1 to get the list position, so an index has
        // to count from 1 in list order: index 3 loads presets[2].
        presetMenu.addItem (presetOffset + p.index, p.name, true, matches);
    }

    menu.addSubMenu ("Load Range Preset", presetMenu);
    menu.addItem (savePreset, "Save Range Preset");
    menu.addSeparator();
    menu.addItem (resetRange, "Reset Range");
    menu.addItem (resetSkew, "Reset skew", parent.getSkewFactor() != 1.0);
    menu.addSeparator();
    menu.addItem (invertRange, "Invert range", true, current.inverted);
    // Enabled only when a source is connected whose parameters can take the range.
    menu.addItem (copyToSource, "Copy range to source", sourceTree.isValid());
    return menu;
}

void ParameterSlider::RangeComponent::showMenu()
{
    auto* controller = findController (parent.getNode());

    if (controller == nullptr)
        return;

    // The answer may come after this editor has been deleted; the weak reference then drops it.
    controller->getPrompts().chooseFromMenu (createMenu(), this,
                                             [weak = juce::WeakReference<RangeComponent> (this)] (int result)
                                             {
                                                 if (auto* editor = weak.get())
                                                     editor->handleMenuResult (result);
                                             });
}

void ParameterSlider::RangeComponent::handleMenuResult (int result)
{
    auto current = getParameterRange();

    // A dismissed menu returns 0 and opens no undo step.
    if (result != 0)
        beginTransaction (parent);

    switch (result)
    {
        case 0:
        {
            // While the menu was open the pointer may have left, so a temporary editor checks
            // where it is now and fades if that is outside.
            const auto mouse = getLocalPoint (nullptr, juce::Desktop::getInstance().getMainMouseSource().getScreenPosition());

            if (temporary && ! getLocalBounds().toFloat().contains (mouse))
                close (true);
            break;
        }

        case makeSticky:
            temporary = ! temporary;

            // Taking the stickiness away closes the editor at once, even with the pointer still
            // inside.
            if (temporary)
                close (true);
            break;

        case savePreset: saveRangePreset(); break;

        case resetRange: setRange (initialRange, true); break;

        case resetSkew:
            current.skew = 1.0;
            setRange (current, true);
            break;

        case invertRange:
            current.inverted = ! current.inverted;
            setRange (current, true);
            break;

        case copyToSource:
            // Writes this knob's range to each valid source tree, with the same undo manager as
            // the knob's own edits.
            for (auto tree : ParameterSlider::getSourceParameterTrees (sourceTree))
                if (tree.isValid())
                    current.storeToValueTree (tree, getUndoManager (parent));
            break;

        default:
            // The position is checked against the list, so an id beyond the presets is ignored.
            if (result > presetOffset)
                if (const auto position = result - presetOffset - 1; juce::isPositiveAndBelow (position, presets.size()))
                    setRange (presets[position].range, true);
            break;
    }

    repaint();
}

void ParameterSlider::RangeComponent::saveRangePreset()
{
    auto* controller = findController (parent.getNode());

    if (controller == nullptr)
        return;

    // The range is captured when the dialog opens, so edits made while the name is typed do not
    // enter the preset. The preset is saved even if this editor has been deleted by then.
    vexa::PresetHandler::getCustomName (
        *controller, "Range", {},
        [weak = juce::WeakReference<RangeComponent> (this), range = getParameterRange(), controller] (juce::String name)
        {
            if (name.isEmpty())
                return;

            // Written to the file at once, or a saved preset would be lost with this editor; and through a list read
            // afresh, so that a preset that another editor saved meanwhile stays in the file.
            RangePresets latest;

            if (const auto result = latest.savePreset (name, range, RangePresets::noMidValue); result.failed())
                vexa::PresetHandler::showMessageWindow (*controller, "Range preset not saved", result.getErrorMessage(),
                                                        vexa::PresetHandler::IconType::Error);

            // The menu works on this list, so it has to be swapped for the saved one to show the
            // new preset. After a failed save the editor still takes over the list that was just
            // read.
            if (auto* editor = weak.get())
                editor->presets = std::move (latest);
        });
}

//==============================================================================
void ParameterSlider::RangeComponent::paint (juce::Graphics& g)
{
    const auto px = getPixel();
    const auto rangeArea = getRangeArea();
    // The clamped area places the handles and limits the height of the grid; the unclamped one
    // places the grid lines and the curve, which may run out of view while a bound is dragged
    // outwards.
    const auto clamped = getSelectionArea (true);
    const auto unclamped = getSelectionArea (false);
    const auto r = getParameterRange();

    vexa::NodalisComboBoxLookAndFeel::drawDarkBackground (g, rangeArea, false);

    g.setColour (juce::Colour (0xff060609));

    for (const auto f : { 0.25f, 0.5f, 0.75f })
    {
        // Rounded to whole screen pixels to keep the lines sharp: with a pixel of 0.5, 10.3 moves
        // to 10.5.
        const auto x = std::round ((unclamped.getX() + unclamped.getWidth() * f) / px) * px;
        g.fillRect (juce::Rectangle<float> (x, clamped.getY(), px, clamped.getHeight()));
    }

    {
        // The clip keeps the curve off the left and right margins and ends with this block, so the
        // text and handles below are not cut.
        juce::Graphics::ScopedSaveState state (g);
        const auto strip = std::min ((float) getWidth(), rangeArea.getX() + 2.0f);
        g.excludeClipRegion (juce::Rectangle<float> (0.0f, 0.0f, strip, (float) getHeight()).toNearestInt());
        g.excludeClipRegion (juce::Rectangle<float> ((float) getWidth() - strip, 0.0f, strip, (float) getHeight()).toNearestInt());

        // Screen y grows downwards, so the value is flipped unless the range is inverted. Its unit
        // does not matter here, since the bounds of the finished curve are mapped to the target
        // area later.
        const auto yOf = [&] (double v) { return (float) (r.inverted ? v : 1.0 - v); };
        const auto valueProportion = getValueProportion();
        juce::Path full, value;
        full.startNewSubPath (0.0f, yOf (r.fromNormalised (0.0, false)));
        value.startNewSubPath (0.0f, yOf (r.fromNormalised (0.0, false)));

        // One point for each half unit of width: 200 units give steps of 0.0025. An empty area is
        // skipped, as it would divide by zero.
        if (clamped.getWidth() > 0.0f)
            for (double p = 0.0; p < 1.0; p += 0.5 / (double) clamped.getWidth())
            {
                // Snapping each point draws a stepped parameter as a staircase instead of a smooth
                // curve.
                const auto y = yOf (snapToLegalValue (r, r.fromNormalised (p, false)));
                full.lineTo ((float) p, y);

                if (p < valueProportion)
                    value.lineTo ((float) p, y);
            }

        full.lineTo (1.0f, yOf (r.fromNormalised (1.0, false)));

        // Both paths are mapped by the bounds of the whole curve, so the value's part lies on it; the value's path has no
        // line to the end, which would stroke a straight highlight from the current value to the curve's end.
        const auto target = unclamped.reduced (2.0f * px);

        // A range whose ends are equal gives a flat curve without height, from which no transform
        // can be made.
        if (const auto b = full.getBounds(); b.getWidth() > 0.0f && b.getHeight() > 0.0f && ! target.isEmpty())
        {
            const auto transform = juce::AffineTransform::fromTargetPoints (
                b.getTopLeft(), target.getTopLeft(), b.getTopRight(), target.getTopRight(), b.getBottomLeft(), target.getBottomLeft());
            full.applyTransform (transform);
            value.applyTransform (transform);
        }

        const auto e = std::min (1.5f * px, 2.0f);
        juce::Path dashed;
        const float dashes[] { 2.0f * e, 2.0f * e };
        juce::PathStrokeType (2.0f * e).createDashedStroke (dashed, full, dashes, 2);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x80));
        g.fillPath (dashed);

        const juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::curved;
        g.setColour (juce::Colour (0xff262626).withMultipliedBrightness (1.25f));
        g.strokePath (value, juce::PathStrokeType (4.5f * e, joint, juce::PathStrokeType::rounded));
        g.setColour (juce::Colour (0xff9099aa).withMultipliedBrightness (1.25f));
        g.strokePath (value, juce::PathStrokeType (3.0f * e, joint, juce::PathStrokeType::rounded));
    }

    auto textAlpha = isMouseButtonDown (true) ? 0.7f : 0.5f;

    if (isMouseOver (true) || dragMode != Zone::none)
        textAlpha += 0.1f;

    const auto colour = accent.withAlpha (textAlpha);
    g.setColour (colour);
    g.setFont (vexa::fonts::bold (14.0f));

    // During a drag this returns the dragged zone, so its handle and text stay while the pointer
    // is elsewhere.
    const auto zone = getHoverZone (getMouseXYRelative().toFloat());

    // The handle waits until the timer stops, because the selection may still be gliding; the text
    // below stays blank for the same reason.
    if (! isTimerRunning())
    {
        const auto handle = std::min (clamped.getWidth(), 4.0f * px);

        if (zone == Zone::minimum)
            g.fillRect (clamped.withWidth (handle));
        else if (zone == Zone::maximum)
            g.fillRect (clamped.withX (clamped.getRight() - handle).withWidth (handle));
    }

    const auto textRow = getTextRow();

    if (textEditor == nullptr)
        g.drawText (isTimerRunning() ? juce::String() : getDisplayText (zone), textRow, juce::Justification::centred, true);

    // The value bar is drawn only without a connected source, the same condition under which a
    // drag in this zone sets the value.
    if (zone == Zone::value && ! sourceTree.isValid())
    {
        const auto q = std::min (1.0f, px);
        const auto w = std::max (0.0f, (float) getWidth() - 6.0f * q);
        // Six pixels high in a full text row of 24. A lower component shrinks the bar: a height of
        // 20 leaves 2 at a pixel of 1, and 18 or less leaves none.
        const auto h = std::max (0.0f, (float) std::min (getHeight(), 24) - 24.0f + 6.0f * q);
        const juce::Rectangle<float> bar (3.0f * q, (float) textRow.getY() + 12.0f - 3.0f * q, w, h);

        g.setColour (juce::Colours::white.withAlpha (0.1f));
        g.fillRoundedRectangle (bar, h / 2.0f);

        const auto v = (float) getValueProportion();
        g.setColour (juce::Colours::white.withAlpha (isMouseOver (true) ? 0.8f : 0.6f));
        // At least as wide as it is high, so that the rounded ends keep their shape at a value of
        // zero, and no wider than the track behind it.
        g.fillRoundedRectangle (bar.withWidth (std::min (w, std::max (w * v, h))), h / 2.0f);
    }
}
} // namespace nodalis
