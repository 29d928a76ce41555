/*
 * Shows a row of values as vertical bars and lets the mouse paint over them. Each bar is a
 * juce::Slider that takes no clicks itself: the pack's mouse methods turn a position into a bar
 * and a value. A drag writes to the bars first and from there to the data, either bar by bar or as
 * one array on release. Changes in the data come back through the listener callbacks, which pass
 * them on to updateSliders(), updateSliderRange() and showDisplayedIndex(). Overlays such as
 * flashes, the line and the value popup are painted on top of the bars.
 */
#include "ui/widgets/editors/SliderPack.h"

#include "base/values/FloatSanitizers.h"
#include "ui/style/look_and_feel/GlobalVexaLookAndFeel.h"

#include <numeric>

namespace vexa
{
namespace
{
constexpr int flashTickMs = 30;
// A flash starts at 0.4 and loses 0.05 every 30 ms, so it is gone after 8 ticks, or about 240 ms.
constexpr float flashStart = 0.4f, flashStep = 0.05f;

/** The part of a bar's area that its value fills: from the bottom, or from the middle if the range has both signs. */
juce::Rectangle<float> getFilledArea (const juce::Slider& bar, juce::Rectangle<float> area)
{
    const auto minimum = bar.getMinimum(), maximum = bar.getMaximum();
    // Rows are parts of the height, counted from the top. In a range of -1 to 1, a value of 0.5
    // gives (-0.5 + 1) / 2 = 0.25 and fills 0.25 to 0.5, just above the middle; -0.5 gives 0.75
    // and fills 0.5 to 0.75. between() puts the two ends in order for either side.
    const auto rows = minimum < 0.0 && maximum > 0.0 ? juce::Range<double>::between (0.5, (-bar.getValue() - minimum) / (maximum - minimum))
                                                     : juce::Range (1.0 - getSkewedProportion (bar), 1.0);

    return area.getProportion (juce::Rectangle (0.0, rows.getStart(), 1.0, rows.getLength()).toFloat());
}
} // namespace

SliderPack::SliderPack (SliderPackData* dataToEdit) : ownedData (dataToEdit == nullptr ? new SliderPackData() : nullptr)
{
    setEditorLookAndFeel (new SliderLookAndFeel(), true);
    setRepaintsOnMouseActivity (true);
    setColour (juce::Slider::backgroundColourId, palette::black (0x22));
    setColour (juce::Slider::textBoxOutlineColourId, palette::white (0x33));
    setColour (juce::Slider::thumbColourId, palette::white (0x99));

    // The data member is only a weak reference, so ownedData has to keep these values alive. Their
    // count is set before the pack listens to them; setSliderPackData() then builds the bars.
    if (ownedData != nullptr)
        ownedData->setNumSliders (128);

    setSliderPackData (dataToEdit != nullptr ? dataToEdit : ownedData.get());
}

SliderPack::~SliderPack() { setSliderPackData (nullptr); }

void SliderPack::setEditedObject (ComplexDataUIBase* object)
{
    if (auto* newData = dynamic_cast<SliderPackData*> (object))
        setSliderPackData (newData);
}

// Leaves the old data before joining the new, so the pack listens to one at a time. With null the
// bars stay as they are, because updateSliderRange() returns early, but canEdit() then refuses
// edits.
void SliderPack::setSliderPackData (SliderPackData* newData)
{
    if (data != nullptr)
        data->removeListener (this);

    data = newData;
    // A drag still marked as running would make updateSliders() skip the new values while
    // callbackOnMouseUp is set.
    isDragging = false;
    addListener (this);
    updateSliderRange();
}

void SliderPack::addListener (SliderPackData::Listener* listener)
{
    if (data != nullptr)
        data->addListener (listener);
}

void SliderPack::setFlashActive (bool shouldFlash)
{
    if (data != nullptr)
        data->setFlashActive (shouldFlash);
}

void SliderPack::setShowValueOverlay (bool shouldShow)
{
    if (data != nullptr)
        data->setShowValueOverlay (shouldShow);
}

void SliderPack::setSliderWidths (const juce::Array<juce::var>& boundaries)
{
    sliderWidths = boundaries;
    resized();
}

void SliderPack::updateSliders()
{
    // During such a drag the bars hold the only copy of the new values.
    if (data == nullptr || (isDragging && callbackOnMouseUp))
        return;

    for (int i = 0; i < sliders.size(); ++i)
    {
        auto value = data->getValue (i);
        sliders[i]->setValue (FloatSanitizers::sanitizeFloatNumber (value), juce::dontSendNotification);
    }
}

// Keeps the bars that still fit, then deletes the surplus or adds what is lacking. The range has
// to be set before updateSliders() runs, because a juce::Slider clamps a value to the range it has
// at that moment.
void SliderPack::updateSliderRange()
{
    if (data == nullptr)
        return;

    const auto count = std::min (data->getNumSliders(), maxNumBars);
    // Has to match the number of bars, as paintOverChildren() reads it by bar index. This also
    // ends any flash in progress.
    flashAlphas.assign ((size_t) count, 0.0f);
    sliders.removeRange (count, sliders.size());

    while (sliders.size() < count)
    {
        auto* bar = sliders.add (std::make_unique<juce::Slider> (juce::Slider::LinearBarVertical, juce::Slider::NoTextBox));
        bar->setInterceptsMouseClicks (false, false);
        bar->setColour (juce::Slider::textBoxOutlineColourId, {});
        addAndMakeVisible (bar);
    }

    // A slider needs a range with a length: an empty one gives the bars one step up from its value, so that they hold it.
    const auto step = std::max (0.0, data->getStepSize());
    auto range = data->getRange();

    if (range.getLength() <= 0.0)
        range = juce::Range<double>::withStartAndLength (range.getStart(), step > 0.0 ? step : 0.01);

    for (auto* bar : sliders)
        bar->setRange (range, step);

    colourChanged();
    updateSliders();
    resized();
}

// A component's findColour() does not ask its parent by default, so colours set on the pack have
// to be copied to the bars.
void SliderPack::colourChanged()
{
    for (auto* bar : sliders)
        for (const auto id : { juce::Slider::backgroundColourId, juce::Slider::thumbColourId, juce::Slider::trackColourId })
            bar->setColour (id, findColour (id));

    repaint();
}

void SliderPack::resized()
{
    for (int i = 0, x = 0; i < sliders.size(); ++i)
    {
        if (hasCustomWidths())
        {
            // Each bar starts where the last one ended, so one widened to the minimum pushes the
            // rest to the right. At 200 pixels, boundaries of 0, 0.01 and 0.5 give widths of 5
            // (not 2) and 98.
            const auto width = std::max (5, juce::roundToInt (((double) sliderWidths[i + 1] - (double) sliderWidths[i]) * getWidth()));
            sliders[i]->setBounds (std::exchange (x, x + width), 0, width, getHeight());
        }
        else
        {
            // Each right edge is computed from the full width, so rounding does not add up: 3 bars
            // in 100 pixels end at 33, 66 and 100. One pixel of each share stays free as a gap,
            // and with more bars than pixels some get no width.
            const auto left = std::exchange (x, (int) ((juce::int64) (i + 1) * getWidth() / sliders.size()));
            sliders[i]->setBounds (left, 0, std::max (0, x - left - 1), getHeight());
        }
    }
}

void SliderPack::displayedIndexChanged (SliderPackData*, int index)
{
    displayedIndex = index;
    indexUpdate.post();
}

void SliderPack::showDisplayedIndex()
{
    updateSliders();

    // The exchange comes first, so an index outside the bars is remembered too. The same index
    // twice in a row flashes once; a -1 shown in between lets it flash again.
    if (const int index = displayedIndex;
        std::exchange (flashedIndex, index) != index && juce::isPositiveAndBelow (index, flashAlphas.size()))
    {
        flashAlphas[(size_t) index] = flashStart;
        startTimer (flashTickMs);
        repaint();
    }
}

void SliderPack::timerCallback()
{
    auto isFlashing = false;

    for (auto& alpha : flashAlphas)
    {
        // The limit of one and a half steps takes 0.05 straight to 0, so rounding errors cannot
        // leave a tiny remainder that needs another tick.
        alpha = alpha > 1.5f * flashStep ? alpha - flashStep : 0.0f;
        isFlashing |= alpha > 0.0f;
    }

    if (data != nullptr && data->isFlashActive())
        repaint();

    if (! isFlashing)
        stopTimer();
}

// Needs at least one bar and a width above 0, which canEdit() and mouseMove() check beforehand.
int SliderPack::getIndexAt (float x) const
{
    const auto proportion = juce::jlimit (0.0, 0.999, (double) x / getWidth());

    if (! hasCustomWidths())
        return juce::jlimit (0, sliders.size() - 1, (int) ((double) x * sliders.size() / getWidth()));

    for (int i = 0; i < sliders.size(); ++i)
        if (proportion <= (double) sliderWidths[i + 1])
            return i;

    return 0;
}

// The first bar can speak for the others because updateSliderRange() gives them all the same
// range. At a height of 100 and a range of 0 to 1, y = 25 gives 0.75; positions above or below the
// pack count as its edges.
double SliderPack::getValueAt (float y) const
{
    return sliders.getFirst()->proportionOfLengthToValue (juce::jlimit (0.0, 1.0, 1.0 - (double) y / getHeight()));
}

double SliderPack::getToggleTarget (int index, juce::ModifierKeys mods) const
{
    const auto& bar = *sliders[index];
    const auto minimum = bar.getMinimum(), middle = std::midpoint (minimum, bar.getMaximum());
    // Values pass through float on their way to the data, so one that comes back may differ
    // slightly from the exact minimum or middle.
    const auto isAt = [&] (double value) { return std::abs (bar.getValue() - value) <= 1.0e-6 * bar.getRange().getLength(); };

    // In a range of 0 to 1, a modifier key takes 0.3 to 0.5, and 0.5 to 0. Without one, 0 and 0.5
    // go to 1, while 0.3 and 1 go to 0.
    if (mods.isAnyModifierKeyDown())
        return isAt (middle) ? minimum : middle;

    return isAt (minimum) || isAt (middle) ? bar.getMaximum() : minimum;
}

// The bar is set first because it clamps and snaps the value. The data is written only if that
// changed the bar, so moving the mouse within one step sends nothing. With callbackOnMouseUp the
// data has to wait for writeAllBars() in mouseUp().
void SliderPack::setBar (int index, double value)
{
    auto& bar = *sliders[index];
    const auto before = bar.getValue();
    bar.setValue (value, juce::dontSendNotification);

    if (! callbackOnMouseUp && data != nullptr && bar.getValue() != before)
        data->setValue (index, (float) (stepSequencerMode ? toggleTarget : bar.getValue()), juce::sendNotificationSync, true);
}

// Bars passed over since the last event get values on a straight line between the two ends: from
// bar 2 at 0.2 to bar 6 at 1.0, bars 3, 4 and 5 get 0.4, 0.6 and 0.8. mouseDown() clears
// isDragging, so a new press is not joined to the end of an earlier drag.
void SliderPack::drawValueAt (juce::Point<float> position)
{
    const auto index = getIndexAt (position.x);
    const auto value = stepSequencerMode ? toggleTarget : getValueAt (position.y);

    // A fast drag skips bars.
    if (isDragging && juce::isPositiveAndBelow (currentlyDragged, sliders.size()))
        for (int i = std::min (index, currentlyDragged) + 1; i < std::max (index, currentlyDragged); ++i)
            setBar (i, std::lerp (currentlyDraggedValue, value, (double) (i - currentlyDragged) / (index - currentlyDragged)));

    isDragging = true;
    currentlyDragged = index;
    setBar (index, value);
    // Read back because the bar may have snapped it; the popup and the next interpolation need the
    // value that the bar holds.
    currentlyDraggedValue = sliders[index]->getValue();
    repaint();
}

void SliderPack::applyLine (juce::Line<float> line)
{
    const auto columns = juce::Range<float>::between (line.getStartX(), line.getEndX());

    for (auto* bar : sliders)
    {
        const auto bounds = bar->getBounds().toFloat();

        if (bounds.getRight() < columns.getStart() || bounds.getX() > columns.getEnd())
            continue;

        // A vertical line has no width to divide by, so its end point counts. This covers a right
        // click without a drag, which sets the bar under the mouse to the height of the click.
        const auto along = line.isVertical() ? 1.0f : (bounds.getCentreX() - line.getStartX()) / (line.getEndX() - line.getStartX());
        bar->setValue (getValueAt (line.getPointAlongLineProportionally (along).y), juce::dontSendNotification);
    }

    writeAllBars();
}

void SliderPack::writeAllBars()
{
    juce::Array<float> values;

    for (auto* bar : sliders)
        values.add ((float) bar->getValue());

    data->setFromFloatArray (values, juce::sendNotificationAsync, true);
}

void SliderPack::mouseDown (const juce::MouseEvent& e)
{
    rightClickLine.reset();
    isDragging = false;

    if (! canEdit())
        return;

    if (e.mods.isRightButtonDown() || e.mods.isCommandDown())
    {
        rightClickLine.emplace (e.getPosition().toFloat(), e.getPosition().toFloat());
        return;
    }

    const auto index = getIndexAt (e.position.x);
    // Chosen once, before the bar changes, and kept for the whole drag. Asking each bar anew would
    // switch neighbours in different directions.
    toggleTarget = getToggleTarget (index, e.mods);

    if (! callbackOnMouseUp)
        data->setDisplayedIndex (index);

    drawValueAt (e.position);
}

void SliderPack::mouseDrag (const juce::MouseEvent& e)
{
    if (! canEdit())
        return;

    if (! rightClickLine)
        return drawValueAt (e.position);

    const auto end = getLocalBounds().toFloat().getConstrainedPoint (e.position);
    rightClickLine->setEnd (e.mods.isShiftDown() ? end.withY (rightClickLine->getStartY()) : end);
    repaint();
}

void SliderPack::mouseUp (const juce::MouseEvent&)
{
    // Both states are cleared before canEdit() is asked, so a pack that is disabled during a drag
    // does not stay in it. isDragging also has to be off before the bars are written, or
    // updateSliders() would go on ignoring the data.
    const auto line = std::exchange (rightClickLine, std::nullopt);
    const auto wasDragging = std::exchange (isDragging, false);
    repaint();

    if (! canEdit())
        return;

    if (line)
        applyLine (*line);
    else if (wasDragging && callbackOnMouseUp)
        writeAllBars();
}

void SliderPack::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (stepSequencerMode || ! canEdit())
        return;

    if (e.mods.isShiftDown())
    {
        juce::Array<float> defaults;
        defaults.insertMultiple (0, data->getDefaultValue(), data->getNumSliders());
        data->setFromFloatArray (defaults);
    }
    else
    {
        data->setValue (getIndexAt (e.position.x), data->getDefaultValue(), juce::sendNotificationAsync);
    }

    updateSliders();
}

void SliderPack::mouseMove (const juce::MouseEvent& e)
{
    const auto showsValue = e.mods.isShiftDown() && ! sliders.isEmpty() && getWidth() > 0;

    if (showsValue)
    {
        currentlyDragged = getIndexAt (e.position.x);
        currentlyDraggedValue = sliders[currentlyDragged]->getValue();
    }

    // The old flag asks for one more repaint after Shift is let go, which removes the popup.
    if (std::exchange (shiftHover, showsValue) || showsValue)
        repaint();
}

void SliderPack::mouseExit (const juce::MouseEvent&)
{
    isDragging = shiftHover = false;
    repaint();
}

void SliderPack::paint (juce::Graphics& g)
{
    if (auto* methods = getEditorLookAndFeel<LookAndFeelMethods>())
        methods->drawSliderPackBackground (g, *this);
}

void SliderPack::paintOverChildren (juce::Graphics& g)
{
    auto* methods = getEditorLookAndFeel<LookAndFeelMethods>();

    if (methods == nullptr || data == nullptr)
        return;

    for (int i = 0; i < sliders.size(); ++i)
        if (const auto alpha = flashAlphas[(size_t) i]; alpha > 0.0f && data->isFlashActive())
            methods->drawSliderPackFlashOverlay (g, *this, i, getFilledArea (*sliders[i], sliders[i]->getBounds().toFloat()).toNearestInt(),
                                                 alpha);

    if (rightClickLine && rightClickLine->getLength() > 0.0f)
    {
        methods->drawSliderPackRightClickLine (g, *this, *rightClickLine);
    }
    else if ((isDragging || shiftHover) && data->isValueOverlayShown())
    {
        const auto step = data->getStepSize();
        // A step of 0.01 has a logarithm of -2 and gives two decimals. A step of 1, or none, gives
        // 0, which tells juce::String not to pad the number to a fixed count.
        const juce::String value (currentlyDraggedValue, step > 0.0 ? std::max (0, -juce::roundToInt (std::log10 (step))) : 0);
        methods->drawSliderPackTextPopup (g, *this, " #" + juce::String (currentlyDragged) + ": " + value + suffix + " ");
    }
}

void SliderPack::LookAndFeelMethods::drawSliderPackBackground (juce::Graphics& g, SliderPack& pack)
{
    const auto colour = pack.findColour (juce::Slider::backgroundColourId);

    g.setGradientFill (juce::ColourGradient::vertical (colour, colour.withMultipliedBrightness (0.8f), pack.getLocalBounds()));
    g.fillAll();
    g.setColour (pack.findColour (juce::Slider::textBoxOutlineColourId));
    g.drawRect (pack.getLocalBounds());
}

void SliderPack::LookAndFeelMethods::drawSliderPackFlashOverlay (juce::Graphics& g, SliderPack&, int, juce::Rectangle<int> bounds,
                                                                 float intensity)
{
    g.setColour (juce::Colours::white.withAlpha (juce::jlimit (0.0f, 1.0f, intensity)));
    g.fillRect (bounds);
}

void SliderPack::LookAndFeelMethods::drawSliderPackRightClickLine (juce::Graphics& g, SliderPack&, juce::Line<float> line)
{
    g.setColour (palette::white (0x99));
    g.drawLine (line);

    for (const auto end : { line.getStart(), line.getEnd() })
    {
        const auto dot = juce::Rectangle (4.0f, 4.0f).withCentre (end);
        g.setColour (palette::white (0x99));
        g.drawEllipse (dot, 1.0f);
        g.setColour (palette::white (0x33));
        g.fillEllipse (dot);
    }
}

void SliderPack::LookAndFeelMethods::drawSliderPackTextPopup (juce::Graphics& g, SliderPack& pack, const juce::String& text)
{
    const auto font = fonts::monospace();
    const auto width = (int) std::ceil (font.getStringWidthFloat (text));
    const juce::Rectangle box (pack.getWidth() - width, 0, width, 18);

    g.setColour (palette::white (0x4c));
    g.fillRect (box);
    g.setColour (palette::white (0x66));
    g.drawRect (box);
    g.setColour (juce::Colours::black);
    g.setFont (font);
    g.drawText (text, box, juce::Justification::centredRight);
}

juce::Font SliderPack::SliderLookAndFeel::getLabelFont (juce::Label&) { return fonts::regular(); }

void SliderPack::SliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int, int, int width, int height, float, float, float,
                                                      juce::Slider::SliderStyle, juce::Slider& bar)
{
    g.fillAll (bar.findColour (juce::Slider::backgroundColourId));

    const auto filled = getFilledArea (bar, juce::Rectangle (std::max (0, width), std::max (0, height)).toFloat());
    // The extra pixel leaves a thin mark where the fill has no height, as at 0 in a range of -1 to
    // 1.
    const auto area = filled.withSize (filled.getWidth() + 1.0f, filled.getHeight() + 1.0f);
    const auto thumb = bar.findColour (juce::Slider::thumbColourId);

    g.setGradientFill (juce::ColourGradient::vertical (
        thumb.withMultipliedAlpha (bar.isEnabled() ? 1.0f : 0.4f), 0.0f,
        thumb.withMultipliedBrightness (0.9f).withMultipliedAlpha (bar.isEnabled() ? 1.0f : 0.3f), (float) height));
    g.fillRect (area);

    if (bar.getWidth() >= 5)
    {
        g.setColour (bar.findColour (juce::Slider::trackColourId));
        g.drawRect (area);
    }
}
} // namespace vexa
