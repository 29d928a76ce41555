/*
 * Draws an equaliser's response with a draggable handle per band over a live spectrum, and turns
 * mouse input into parameter changes. The equaliser owns the state: edits go to it, through an
 * undo manager when one is set, and a 50 ms timer reads back band count, coefficients and
 * positions, so outside changes show up. Handles carry a fixed band index and are rebuilt whenever
 * the count differs. Presses on empty space go to the overlay, which adds a band or forwards to
 * the nearest handle. The panel creates the overlay and hands it the saved settings and colours.
 */
#include "ui/panels/modules/FilterDragOverlay.h"

#include "base/async/Prompts.h"
#include "core/controller/MainController.h"
#include "core/controller/automation/MacroControlledObject.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "data/ExternalDataHolder.h"
#include "dsp/filters/FilterSubTypes.h"
#include "modules/effects/CurveEq.h"
#include "ui/style/Fonts.h"
#include "base/text/LinkNames.h"

namespace vexa
{
namespace
{
constexpr int handleSize = 24;

// Item ids shared by both popup menus. 0 is not used, because a popup menu returns it when
// dismissed. The type entries are firstType plus the type number, so a peak is 8004, and they have
// to stay clear of deleteBand.
enum MenuItem
{
    deleteAllBands = 1,
    enableSpectrum = 2,
    cancel = 3,
    firstType = 8000,
    deleteBand = 9000,
    enableBand = 10000
};

// The position in this list is the value written to a band's Type attribute, so the order has to
// agree with addBandOfType. The names also lead to the icons in Factory::createPath.
const juce::StringArray typeNames { "Low Pass", "High Pass", "Low Shelf", "High Shelf", "Peak" };

/** The name that the filter modes give a band's type, for its handle's drawing. */
juce::String getTypeName (int type)
{
    const auto& modes = StaticBiquadSubType::modes;
    return juce::isPositiveAndBelow (type, (int) std::size (modes)) ? juce::String (modes[type].name) : juce::String();
}

/** A curve band's type: 0 low-pass, 1 high-pass, 2 low shelf, 3 high shelf, else a peak. */
void addBandOfType (FilterGraph& graph, int type)
{
    // Designed bands count from 0 at the low shelf: type 2 becomes 0, type 3 becomes 1 and a peak,
    // type 4, becomes 2.
    if (type == 0 || type == 1)
        graph.addButterworthBand (type);
    else
        graph.addDesignedBand (type - 2);
}
} // namespace

//==============================================================================
class FilterDragOverlay::FilterDragComponent final : public juce::Component
{
public:
    // The handle paints nothing itself: it takes the mouse and keeps the flags that
    // paintOverChildren draws from. Its index is fixed for life, which is why a change in the
    // number of bands calls for new handles.
    FilterDragComponent (FilterDragOverlay& owner, int bandIndex) : overlay (owner), index (bandIndex) { setSize (handleSize, handleSize); }

    void mouseDown (const juce::MouseEvent& e) override
    {
        // A shift-drag works from this value and the total distance moved, so rounding does not
        // add up from one drag event to the next.
        qAtPress = overlay.getEqAttribute (CurveEq::Q, index);

        if (e.mods.isPopupMenu())
        {
            if (overlay.allowContextMenu)
            {
                // While menuOpen is set the handle is drawn without hover or drag marks. The
                // closing callback takes the hover state from where the mouse really is by then.
                down = over = false;
                menuOpen = true;
                overlay.repaint();

                // The choice made in the menu can delete this very handle before the callback
                // runs, hence the SafePointer in place of a plain this.
                overlay.showMenu (index, *this, [safe = juce::Component::SafePointer (this)] {
                    if (safe != nullptr)
                    {
                        safe->menuOpen = false;
                        safe->over = safe->isMouseOver();
                        safe->overlay.repaint();
                    }
                });

                return;
            }

            // With the menu turned off, the right button toggles the band instead: 1 becomes 0 and
            // 0 becomes 1.
            overlay.setEqAttribute (CurveEq::Enabled, index, 1.0f - overlay.getEqAttribute (CurveEq::Enabled, index));
            overlay.repaint();
            overlay.updateEnabledStates();
            return;
        }

        down = true;
        overlay.selectDragger (index);
        dragger.startDraggingComponent (this, e);
        overlay.setEqAttribute (CurveEq::Enabled, index, 1.0f);
        overlay.repaint();
        overlay.updateEnabledStates();
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (e.mods.isShiftDown())
        {
            // Distance from the press as a fraction of the overlay's height: 50 pixels down in a
            // height of 200 gives 0.25. Downwards raises Q, and a band with negative gain reverses
            // that. The max avoids a division by zero.
            auto d = (float) juce::roundToInt (e.position.y - (float) e.getMouseDownY()) / (float) std::max (1, overlay.getHeight());

            if (overlay.getEqAttribute (CurveEq::Gain, index) < 0.0f)
                d = -d;

            // The skew puts a Q of 1.0 in the middle of the travel from 0.3 to 9.0. Starting
            // there, a d of 0.25 moves the proportion from 0.5 to 0.75, which is a Q of about 3.4.
            // The proportion is clamped, so long drags stop at the ends of the range.
            auto range = juce::NormalisableRange<float> (0.3f, 9.0f);
            range.skew = std::log (0.5f) / std::log ((1.0f - 0.3f) / 8.7f);
            overlay.setEqAttribute (CurveEq::Q, index, range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (qAtPress) + d)));
            return;
        }

        // Kept up to date during a plain drag, so that holding shift midway continues from the
        // current Q.
        qAtPress = overlay.getEqAttribute (CurveEq::Q, index);
        down = over = true;

        // A band just added by a press on the overlay is dragged on without a press of its own.
        if (! std::exchange (dragging, true))
        {
            if (! overlay.allowFilterResizing)
                overlay.setEqAttribute (CurveEq::Enabled, index, 1.0f);

            dragger.startDraggingComponent (this, e);
        }

        // The constrainer may stop the handle short of the pointer, so the values below are taken
        // from the handle's resulting centre and not from the mouse position.
        dragger.dragComponent (this, e, &overlay.constrainer);

        const auto centre = getBounds().getCentre().toFloat();
        // Frequency is limited to 20 to 20000 Hz here, whereas gainFromY clamps its own result.
        overlay.setEqAttribute (CurveEq::Freq, index, (float) juce::jlimit (20.0, 20000.0, overlay.xToFreq (centre.x)));
        overlay.setEqAttribute (CurveEq::Gain, index, (float) overlay.gainFromY (centre.y));
        overlay.repaint();
    }

    void mouseUp (const juce::MouseEvent&) override
    {
        // Once dragging is false, updatePositions moves the handle again, so it settles where the
        // stored frequency and gain put it.
        down = dragging = false;
        overlay.selectDragger (-1);
        overlay.repaint();
    }

    void mouseDoubleClick (const juce::MouseEvent&) override
    {
        // Resetting takes precedence: it flattens the band and switches it off. Otherwise a double
        // click toggles the band if bands cannot be added or removed, and does nothing if they
        // can.
        if (overlay.resetOnDoubleClick)
        {
            overlay.setEqAttribute (CurveEq::Gain, index, 0.0f);
            overlay.setEqAttribute (CurveEq::Enabled, index, 0.0f);
        }
        else if (! overlay.allowFilterResizing)
        {
            overlay.setEqAttribute (CurveEq::Enabled, index, 1.0f - overlay.getEqAttribute (CurveEq::Enabled, index));
        }
        else
        {
            return;
        }

        overlay.updateEnabledStates();
    }

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel) override
    {
        // Q is scaled, not shifted, by at most 30 percent per event, and the direction turns with
        // positive gain. A deltaY of 0.05 on a band at +6 dB gives a step of -0.2, so a Q of 1.0
        // becomes 0.8.
        auto step = wheel.deltaY * 4.0f;

        if (overlay.getEqAttribute (CurveEq::Gain, index) > 0.0f)
            step = -step;

        const auto factor = juce::jlimit (0.7f, 1.3f, 1.0f + step);
        overlay.setEqAttribute (CurveEq::Q, index, juce::jlimit (0.1f, 8.0f, factor * overlay.getEqAttribute (CurveEq::Q, index)));
    }

    void mouseEnter (const juce::MouseEvent&) override { setOver (true); }
    void mouseExit (const juce::MouseEvent&) override { setOver (false); }

    void setOver (bool isOver)
    {
        over = isOver;
        overlay.repaint();
    }

    FilterDragOverlay& overlay;
    const int index;
    bool down = false, over = false, dragging = false, selected = false, menuOpen = false;
    float qAtPress = 1.0f;
    juce::ComponentDragger dragger;
};

//==============================================================================
class FilterDragOverlay::FilterResizeAction final : public juce::UndoableAction
{
public:
    // One undoable addition or removal of a band. An addition uses the frequency and gain passed
    // in; for a removal they are overwritten in perform with those of the band that goes.
    FilterResizeAction (CurveEq& target, int bandIndex, bool add, double freq = 1000.0, double gainDb = 0.0)
        : eq (&target), index (bandIndex), isAdd (add), frequency (freq), gain (gainDb)
    {
    }

    bool perform() override
    {
        // The action stays in the undo history and can outlive the equaliser, so the weak
        // reference is checked on each run. Returning false marks the step as failed, and
        // juce::UndoManager clears its history when an undo fails.
        auto* target = dynamic_cast<CurveEq*> (eq.get());

        if (target == nullptr)
            return false;

        if (isAdd)
        {
            // The new band goes to the end, so the count before the call is its index. Undo needs
            // that index, and a redo works it out again.
            index = target->getNumFilterBands();
            target->addFilterBand (frequency, gain);
        }
        else if (juce::isPositiveAndBelow (index, target->getNumFilterBands()))
        {
            // Removal discards the band's settings, so they are read first for undo to restore.
            // Attributes come in blocks of BandOffset per band, and base is where this band's
            // block starts.
            const auto base = index * CurveEq::BandOffset;
            gain = target->getAttribute (base + CurveEq::Gain);
            frequency = target->getAttribute (base + CurveEq::Freq);
            q = target->getAttribute (base + CurveEq::Q);
            type = (int) target->getAttribute (base + CurveEq::Type);
            enabled = target->getAttribute (base + CurveEq::Enabled) > 0.5f;
            target->removeFilterBand (index);
        }

        return true;
    }

    bool undo() override
    {
        auto* target = dynamic_cast<CurveEq*> (eq.get());

        if (target == nullptr)
            return false;

        if (isAdd)
        {
            // The handles are not touched here; the overlay's timer sees that the count has
            // changed and rebuilds them.
            target->removeFilterBand (index);
            return true;
        }

        // Back at its own place, so that the steps before this one still edit the band they edited.
        target->addFilterBand (frequency, gain, index);
        const auto base = index * CurveEq::BandOffset;

        // The call above passes frequency and gain alone, so type, Q and enabled state are written
        // back separately, to the block of the reinserted band.
        if ((int) target->getAttribute (base + CurveEq::Type) != type)
            target->setAttribute (base + CurveEq::Type, (float) type, juce::sendNotificationAsync);

        target->setAttribute (base + CurveEq::Q, (float) q, juce::sendNotificationAsync);
        target->setAttribute (base + CurveEq::Enabled, enabled ? 1.0f : 0.0f, juce::sendNotificationAsync);
        return true;
    }

private:
    juce::WeakReference<Processor> eq;
    int index;
    const bool isAdd;
    double frequency, gain, q = 1.0;
    int type = (int) CurveEq::FilterType::Peak;
    bool enabled = true;
};

//==============================================================================
FilterDragOverlay::FFTDisplay::FFTDisplay (FilterDragOverlay& owner) : overlay (owner)
{
    setColour (fillColour, juce::Colours::white.withAlpha (0.6f));

    // The overlay sets eq before it creates this display, so the equaliser's first display buffer
    // can be attached here. Without a holder no buffer is set and paint draws nothing.
    if (auto* holder = dynamic_cast<plyx::ExternalDataHolder*> (overlay.eq.get()))
        setEditedObject (holder->getComplexBaseType (plyx::ExternalData::DataType::DisplayBuffer, 0));
}

double FilterDragOverlay::FFTDisplay::getSampleRate() const
{
    const auto* target = overlay.eq.get();
    // Stands in until the equaliser reports a usable rate, and after it has been deleted.
    return target != nullptr && target->getSampleRate() > 0.0 ? target->getSampleRate() : 44100.0;
}

juce::Colour FilterDragOverlay::FFTDisplay::getColourFor (int colourId)
{
    switch (colourId)
    {
        case backgroundColour: return juce::Colours::transparentBlack;
        case fillColour: return findColour (fillColour);
        case lineColour: return juce::Colours::white.withAlpha (0.2f);
        default: return juce::Colour (0xff0000ff);
    }
}

void FilterDragOverlay::FFTDisplay::paint (juce::Graphics& g)
{
    const auto* target = overlay.eq.get();

    // A bypassed equaliser or an inactive buffer leaves this layer empty, so that an old spectrum
    // does not stay on show.
    if (target != nullptr && ! target->isBypassed() && getRingBuffer() != nullptr && getRingBuffer()->isActive())
        drawSpectrum (g);
}

FilterDragOverlay::FilterDragOverlay (CurveEq& target)
    : OtherListener (&target, Processor::childrenChangedSlot), font (fonts::bold (11.0f)), eq (&target)
{
    setLookAndFeel (&popupLookAndFeel);
    fftDisplay = std::make_unique<FFTDisplay> (*this);
    fftDisplay->setInterceptsMouseClicks (false, false);
    // Children added later lie on top: first the spectrum, then the curve, then the handles. The
    // two lower layers ignore the mouse, so a press beside a handle reaches the overlay itself.
    addAndMakeVisible (*fftDisplay);
    addAndMakeVisible (filterGraph);
    filterGraph.setInterceptsMouseClicks (false, false);

    // Drawn from its colours, on a transparent background: its own gradient would cover the spectrum under it.
    filterGraph.setFlatStyle (true);
    filterGraph.setOpaque (false);
    filterGraph.setColour (FilterGraph::backgroundColourId, juce::Colours::transparentBlack);

    setColour (LookAndFeelMethods::backgroundColourId, juce::Colour (0xff222222));
    setColour (LookAndFeelMethods::handleColourId, juce::Colours::white);

    // This builds the graph's bands and the handles, and the calls after it fill in what it built.
    // The timer starts last, when the layers it updates are in place.
    updateFilters();
    updateCoefficients();
    updatePositions();
    startTimer (50);
}

FilterDragOverlay::~FilterDragOverlay()
{
    // The handles refer back to this overlay, so they go first. The look has to be detached
    // because popupLookAndFeel is a member: it is destroyed before the Component base, which would
    // still be pointing to it.
    handles.clear();
    setLookAndFeel (nullptr);
}

void FilterDragOverlay::setSpectrumAnalyserMode (int mode)
{
    // Mode 0 shows the spectrum and adds a switch for it to the context menu, mode 2 hides the
    // layer, and other values show it without the switch.
    spectrumAnalyserMode = mode;
    fftDisplay->setVisible (mode != 2);
}

void FilterDragOverlay::setGainRange (double range)
{
    // The range reaches both ways from 0 dB, so 24 spans +24 to -24. The graph gets the same
    // clamped value as the handles, otherwise they would leave the curve.
    gainRange = juce::jlimit (1.0, 36.0, range);
    filterGraph.setGainRange ((float) gainRange);
    updatePositions();
}

double FilterDragOverlay::xToFreq (float x) const { return filterGraph.xToFrequency (x - (float) offset); }

double FilterDragOverlay::gainFromY (float y) const
{
    // The inverse of the y in getPosition. With a range of 24 and a graph 200 pixels high, a point
    // 50 pixels below the graph's top gives 24 - 48 * 0.25 = 12 dB. A graph that has no height yet
    // gives 0 instead of dividing by zero.
    const auto height = (double) filterGraph.getHeight();
    return height <= 0.0 ? 0.0 : gainRange - 2.0 * gainRange * juce::jlimit (0.0, 1.0, (double) (y - (float) offset) / height);
}

juce::String FilterDragOverlay::getTooltipFor (juce::Point<float> position) const
{
    return juce::String (gainFromY (position.y), 1) + " dB / " + juce::String ((int) xToFreq (position.x)) + " Hz";
}

juce::Point<int> FilterDragOverlay::getPosition (int bandIndex) const
{
    auto* target = dynamic_cast<CurveEq*> (eq.get());

    // Covers handles that still exist for a moment after their band has been removed.
    if (target == nullptr || ! juce::isPositiveAndBelow (bandIndex, target->getNumFilterBands()))
        return {};

    // 0 dB lies halfway down. With a range of 24, a gain of 12 gives 0.5 - 12 / 48 = 0.25, or 50
    // pixels in a height of 200. A gain beyond the range keeps its value, but its handle stops at
    // the edge.
    const auto freq = getEqAttribute (CurveEq::Freq, bandIndex);
    const auto gain = getEqAttribute (CurveEq::Gain, bandIndex);
    const auto y = (int) ((double) filterGraph.getHeight() * juce::jlimit (0.0, 1.0, 0.5 - gain / (2.0 * gainRange)));
    return { offset + juce::roundToInt (filterGraph.frequencyToX (freq)), offset + y };
}

float FilterDragOverlay::getEqAttribute (int parameter, int bandIndex) const
{
    // The equaliser has one flat list of attributes with BandOffset entries per band, so the band
    // index has to be valid; it is not checked here. A deleted equaliser reads as 0.
    const auto* target = eq.get();
    return target != nullptr ? target->getAttribute (bandIndex * CurveEq::BandOffset + parameter) : 0.0f;
}

void FilterDragOverlay::setEqAttribute (int parameter, int bandIndex, float value)
{
    auto* target = eq.get();

    if (target == nullptr)
        return;

    const auto attribute = bandIndex * CurveEq::BandOffset + parameter;

    // The undo manager takes ownership of the event and performs it at once. No transaction is
    // begun here, so the many small edits of a drag gather in the current one.
    if (undoManager != nullptr)
        undoManager->perform (new MacroControlledObject::UndoableControlEvent (target, attribute, target->getAttribute (attribute), value));
    else
        target->setAttribute (attribute, value, juce::sendNotificationAsync);

    // Brings the curve in line with the edit straight away instead of at the next timer tick.
    updateCoefficients();
}

void FilterDragOverlay::selectDragger (int index, juce::NotificationType notification)
{
    // An index of -1 selects nothing and is not broadcast. The hover and press flags are read
    // afresh from the mouse, which clears those left over from a gesture that ended elsewhere.
    selectedIndex = index;

    for (auto& handle : handles)
    {
        handle->selected = handle->index == index;
        handle->over = handle->isMouseOver();
        handle->down = handle->isMouseButtonDown();
        handle->repaint();
    }

    if (auto* target = dynamic_cast<CurveEq*> (eq.get()); target != nullptr && index != -1)
        target->getEventBroadcaster().sendMessage (notification, "BandSelected", index);

    repaint();
}

void FilterDragOverlay::addBandAt (juce::Point<float> position)
{
    auto* target = dynamic_cast<CurveEq*> (eq.get());

    if (target == nullptr)
        return;

    const auto frequency = xToFreq (position.x);
    const auto gain = gainFromY (position.y);

    if (undoManager != nullptr)
    {
        // A new transaction keeps the addition apart from earlier edits. The index of -1 is a
        // placeholder that perform replaces.
        undoManager->beginNewTransaction();
        undoManager->perform (new FilterResizeAction (*target, -1, true, frequency, gain));
    }
    else
    {
        target->addFilterBand (frequency, gain);
    }

    // The rebuild leaves the last handle selected, and the new band is the last one. The mouse is
    // still down at this point, so mouseDrag goes on to move the band just added.
    updateFilters();
}

void FilterDragOverlay::removeBand (int index)
{
    auto* target = dynamic_cast<CurveEq*> (eq.get());

    if (target == nullptr)
        return;

    // The bands behind the removed one move down by one place. That is why updateFilters has to
    // follow: the old handles would otherwise edit the wrong bands until the next tick.
    if (undoManager != nullptr)
    {
        undoManager->beginNewTransaction();
        undoManager->perform (new FilterResizeAction (*target, index, false));
    }
    else
    {
        target->removeFilterBand (index);
    }

    updateFilters();
}

FilterDragOverlay::Factory::Factory() { ids = { "low-pass", "high-pass", "low-shelf", "high-shelf", "peak" }; }

juce::Path FilterDragOverlay::Factory::createPath (const juce::String& name) const
{
    // The menu passes display names, which have to come out as one of the keys below. A name that
    // matches none gives an empty path.
    const auto key = name.startsWith ("http") ? name : sanitizeMarkdownLinkPath (name);
    juce::Path path;

    // Each shape is the band's response drawn as an outline on a unit square.
    const auto curve = [&path] (std::initializer_list<juce::Point<float>> points)
    {
        // The points are joined to a line and then stroked into an outline, because the menu icon
        // is merely filled. As y grows downwards, the peak's 0.1 is its highest point.
        juce::Path line;
        auto first = true;

        for (const auto& point : points)
        {
            first ? line.startNewSubPath (point) : line.lineTo (point);
            first = false;
        }

        juce::PathStrokeType (0.12f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (path, line);
    };

    if (key == "low-pass")
        curve ({ { 0.0f, 0.4f }, { 0.5f, 0.4f }, { 0.65f, 0.35f }, { 1.0f, 1.0f } });
    else if (key == "high-pass")
        curve ({ { 0.0f, 1.0f }, { 0.35f, 0.35f }, { 0.5f, 0.4f }, { 1.0f, 0.4f } });
    else if (key == "low-shelf")
        curve ({ { 0.0f, 0.2f }, { 0.35f, 0.2f }, { 0.65f, 0.6f }, { 1.0f, 0.6f } });
    else if (key == "high-shelf")
        curve ({ { 0.0f, 0.6f }, { 0.35f, 0.6f }, { 0.65f, 0.2f }, { 1.0f, 0.2f } });
    else if (key == "peak")
        curve ({ { 0.0f, 0.7f }, { 0.3f, 0.7f }, { 0.5f, 0.1f }, { 0.7f, 0.7f }, { 1.0f, 0.7f } });

    return path;
}

void FilterDragOverlay::lookAndFeelChanged()
{
    // A look that draws the response or the spectrum is handed on to that layer, which does not own it.
    if (dynamic_cast<FilterGraph::LookAndFeelMethods*> (&getLookAndFeel()) != nullptr)
        filterGraph.setEditorLookAndFeel (&getLookAndFeel(), false);

    if (dynamic_cast<RingBufferComponentBase::LookAndFeelMethods*> (&getLookAndFeel()) != nullptr)
        fftDisplay->setEditorLookAndFeel (&getLookAndFeel(), false);
}

void FilterDragOverlay::fillPopupMenu (juce::PopupMenu& menu, int bandIndex)
{
    // An index of -1 means the press was on the background, so the menu is about the whole
    // equaliser.
    if (bandIndex == -1)
    {
        if (allowFilterResizing)
            menu.addItem (deleteAllBands, "Delete all bands");

        if (spectrumAnalyserMode == 0)
        {
            // The tick shows whether the display buffer is running at this moment. An equaliser
            // without such a buffer counts as switched off.
            auto* holder = dynamic_cast<plyx::ExternalDataHolder*> (eq.get());
            auto* buffer = holder != nullptr ? dynamic_cast<SimpleRingBuffer*> (holder->getComplexBaseType (plyx::ExternalData::DataType::DisplayBuffer, 0)) : nullptr;
            menu.addItem (enableSpectrum, "Enable Spectrum Analyser", true, buffer != nullptr && buffer->isActive());
        }

        menu.addItem (cancel, "Cancel");
        return;
    }

    if (allowFilterResizing)
        menu.addItem (deleteBand, "Delete Band");

    menu.addItem (enableBand, "Enable Band", true, getEqAttribute (CurveEq::Enabled, bandIndex) > 0.5f);
    menu.addSeparator();
    menu.addSectionHeader ("Select Type");

    const auto type = (int) getEqAttribute (CurveEq::Type, bandIndex);

    const Factory icons;

    for (int i = 0; i < typeNames.size(); ++i)
    {
        juce::PopupMenu::Item item (typeNames[i]);
        // popupMenuAction subtracts firstType again to get the type, and so depends on this
        // numbering.
        item.itemID = firstType + i;
        item.isTicked = type == i;

        auto icon = std::make_unique<juce::DrawablePath>();
        icon->setPath (icons.createPath (typeNames[i]));
        icon->setFill (juce::Colours::white.withAlpha (0.8f));
        item.image = std::move (icon);
        menu.addItem (std::move (item));
    }

    menu.addSeparator();
    menu.addItem (cancel, "Cancel");
}

void FilterDragOverlay::popupMenuAction (int result, int bandIndex)
{
    auto* target = dynamic_cast<CurveEq*> (eq.get());

    if (target == nullptr || result == 0 || result == cancel)
        return;

    if (bandIndex == -1)
    {
        // One undo step per band, as each removal is its own action.
        if (result == deleteAllBands)
        {
            // The remaining bands move down after a removal, so index 0 is valid until none is
            // left. Counting upwards would skip every second band.
            while (target->getNumFilterBands() > 0)
                removeBand (0);
        }
        else if (result == enableSpectrum)
        {
            // Looked up again, since the state may have changed while the menu was open. A missing
            // buffer counts as inactive and leads to a request to enable.
            auto* buffer = dynamic_cast<SimpleRingBuffer*> (target->getComplexBaseType (plyx::ExternalData::DataType::DisplayBuffer, 0));
            target->enableSpectrumAnalyser (buffer == nullptr || ! buffer->isActive());
        }

        return;
    }

    if (result == deleteBand)
        removeBand (bandIndex);
    else if (result == enableBand)
        setEqAttribute (CurveEq::Enabled, bandIndex, 1.0f - getEqAttribute (CurveEq::Enabled, bandIndex));
    else if (result >= firstType && result < firstType + typeNames.size())
        setEqAttribute (CurveEq::Type, bandIndex, (float) (result - firstType));
}

void FilterDragOverlay::showMenu (int bandIndex, juce::Component& target, std::function<void()> onClosed)
{
    auto* controller = eq != nullptr ? eq->getMainController() : nullptr;

    if (controller == nullptr)
        return;

    juce::PopupMenu menu;
    menu.setLookAndFeel (&popupLookAndFeel);
    fillPopupMenu (menu, bandIndex);
    // The result comes back through a callback, by which time the overlay may have been deleted,
    // so a SafePointer is tested before the action and again after it.
    controller->getPrompts().chooseFromMenu (menu, &target,
                                             [safe = juce::Component::SafePointer (this), bandIndex, onClosed] (int result) {
                                                 if (safe != nullptr && (bandIndex == -1 || result != 0))
                                                     safe->popupMenuAction (result, bandIndex);

                                                 // The band's handle may be gone: a deletion rebuilds them.
                                                 if (safe != nullptr && onClosed)
                                                     onClosed();
                                             });
}

void FilterDragOverlay::updateFilters()
{
    auto* target = dynamic_cast<CurveEq*> (eq.get());
    const auto numBands = target != nullptr ? target->getNumFilterBands() : 0;

    // Just a differing count leads to a rebuild. Changed values with the same number of bands are
    // picked up by updateCoefficients and updatePositions, which keeps the handles alive during a
    // drag.
    if (numBands != (int) handles.size())
    {
        filterGraph.clearBands();
        handles.clear();

        for (int i = 0; i < numBands; ++i)
        {
            // Band i of the equaliser, band i of the graph and handle i belong together, so one
            // loop creates them in the same order.
            addBandOfType (filterGraph, (int) getEqAttribute (CurveEq::Type, i));
            filterGraph.enableBand (i, getEqAttribute (CurveEq::Enabled, i) > 0.5f);
            auto& handle = *handles.emplace_back (std::make_unique<FilterDragComponent> (*this, i));
            addAndMakeVisible (handle);
            // Moves the selection along to the last handle, which addBandAt relies on. Listeners
            // are not told, as the user has selected nothing.
            selectDragger (i, juce::dontSendNotification);
        }

        updateCoefficients();
    }

    updatePositions();
    repaint();
}

void FilterDragOverlay::updatePositions()
{
    // A handle being dragged follows the mouse. Moving it from here, as the timer would every 50
    // ms, would pull it back to the position worked out from the stored values.
    for (auto& handle : handles)
        if (! handle->dragging)
            handle->setBounds (juce::Rectangle<int> (handleSize, handleSize).withCentre (getPosition (handle->index)));
}

void FilterDragOverlay::updateCoefficients()
{
    auto* target = dynamic_cast<CurveEq*> (eq.get());

    if (target == nullptr)
        return;

    const auto sampleRate = target->getSampleRate() > 0.0 ? target->getSampleRate() : 44100.0;

    // The equaliser can gain or lose bands before updateFilters has rebuilt the graph, so the loop
    // stops at the smaller of the two counts.
    for (int i = 0; i < std::min (target->getNumFilterBands(), filterGraph.getNumBands()); ++i)
    {
        filterGraph.setCoefficients (i, sampleRate, target->getBandCoefficients (i));
        filterGraph.enableBand (i, getEqAttribute (CurveEq::Enabled, i) > 0.5f);
    }
}

void FilterDragOverlay::otherChange (Processor*)
{
    // The EQ says this when bands come or go.
    updateEnabledStates();
    updateFilters();
    updatePositions();
}

void FilterDragOverlay::updateEnabledStates()
{
    for (int i = 0; i < filterGraph.getNumBands(); ++i)
        filterGraph.enableBand (i, getEqAttribute (CurveEq::Enabled, i) > 0.5f);

    filterGraph.repaint();
}

void FilterDragOverlay::timerCallback()
{
    // Bands that an undo, a script or the host add, remove or move would otherwise leave their handles where they were.
    auto* target = dynamic_cast<CurveEq*> (eq.get());

    // Has to come before the updates below, which go through the graph's bands and the handles by
    // index.
    if (target != nullptr && target->getNumFilterBands() != (int) handles.size())
        updateFilters();

    updateCoefficients();
    updatePositions();
    fftDisplay->repaint();
}

void FilterDragOverlay::mouseMove (const juce::MouseEvent& e) { setTooltip (getTooltipFor (e.position)); }

void FilterDragOverlay::mouseDown (const juce::MouseEvent& e)
{
    if (eq == nullptr)
        return;

    if (e.mods.isPopupMenu())
    {
        if (allowContextMenu)
            showMenu (-1, *this);

        return;
    }

    if (allowFilterResizing)
    {
        addBandAt (e.position);
        return;
    }

    // Without resizing a press takes the handle whose left edge is nearest.
    auto nearest = std::numeric_limits<int>::max();

    // The first pass finds the smallest horizontal distance and the second hands over the press.
    // With a graph full of handles, the height of the press does not matter.
    for (auto& handle : handles)
        nearest = std::min (nearest, std::abs (handle->getX() - juce::roundToInt (e.position.x)));

    for (auto& handle : handles)
    {
        if (std::abs (handle->getX() - juce::roundToInt (e.position.x)) == nearest)
        {
            // The press is converted to the handle's own coordinates. If two handles are equally
            // near, both receive it and the later one stays selected, so it alone gets the drag.
            selectDragger (handle->index);
            handle->mouseDown (e.getEventRelativeTo (handle.get()));
        }
    }
}

void FilterDragOverlay::mouseDrag (const juce::MouseEvent& e)
{
    // The press landed on the overlay, so JUCE sends the whole drag here and not to the handle.
    // After a press on the background, this is what moves an added or nearest band.
    for (auto& handle : handles)
        if (handle->index == selectedIndex)
            handle->mouseDrag (e.getEventRelativeTo (handle.get()));
}

void FilterDragOverlay::mouseUp (const juce::MouseEvent&)
{
    // The handles get no mouseUp of their own for a forwarded drag. Were dragging left set,
    // updatePositions would go on skipping that handle.
    for (auto& handle : handles)
        handle->down = handle->dragging = false;

    selectDragger (-1);
}

FilterDragOverlay::LookAndFeelMethods& FilterDragOverlay::getHandleLookAndFeel()
{
    // The look is found at paint time, so a look that can draw handles takes effect as soon as it
    // is set; others fall back to the built-in drawing.
    if (auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        return *methods;

    return defaultHandleLookAndFeel;
}

void FilterDragOverlay::paint (juce::Graphics& g) { g.fillAll (findColour (LookAndFeelMethods::backgroundColourId)); }

void FilterDragOverlay::paintOverChildren (juce::Graphics& g)
{
    // Runs after the children have painted, which puts the handles above the curve and the
    // spectrum.
    auto& look = getHandleLookAndFeel();
    FilterDragComponent* prominent = nullptr;

    const auto draw = [&] (FilterDragComponent& handle) {
        DragData data;
        data.selected = handle.selected;
        data.enabled = getEqAttribute (CurveEq::Enabled, handle.index) > 0.5f;
        data.drag = handle.dragging && ! handle.menuOpen;
        data.hover = handle.over && ! handle.menuOpen;
        data.frequency = getEqAttribute (CurveEq::Freq, handle.index);
        data.q = getEqAttribute (CurveEq::Q, handle.index);
        data.gain = std::max (-100.0f, getEqAttribute (CurveEq::Gain, handle.index));
        data.type = getTypeName ((int) getEqAttribute (CurveEq::Type, handle.index));
        look.drawFilterDragHandle (g, *this, handle.index, handle.getBounds().toFloat(), data, font);
    };

    for (auto& handle : handles)
    {
        // The first handle that is selected, or is hovered or dragged without an open menu, is
        // held back and drawn last, so that overlapping neighbours do not cover it.
        if (prominent == nullptr && (handle->selected || (! handle->menuOpen && (handle->over || handle->dragging))))
            prominent = handle.get();
        else
            draw (*handle);
    }

    if (prominent != nullptr)
        draw (*prominent);
}

void FilterDragOverlay::resized()
{
    // Minimum amounts as large as the handle keep all of it inside the overlay during a drag, so
    // its centre stays at least 12 pixels from each edge.
    constrainer.setMinimumOnscreenAmounts (handleSize, handleSize, handleSize, handleSize);
    // Spectrum and graph share the same area, so their frequency axes line up. The max guards
    // against negative sizes while the overlay is smaller than its margins.
    const auto inner = juce::Rectangle<int> (offset, offset, std::max (0, getWidth() - 2 * offset), std::max (0, getHeight() - 2 * offset));
    fftDisplay->setBounds (inner);
    filterGraph.setBounds (inner);
    updatePositions();
}

//==============================================================================
FilterDragOverlay::Panel::Panel (FloatingTile* parent) : PanelWithProcessorConnection (parent)
{
    registerProperty ("AllowFilterResizing", true);
    registerProperty ("AllowDynamicSpectrumAnalyser", 0);
    registerProperty ("UseUndoManager", false);
    registerProperty ("ResetOnDoubleClick", false);
    registerProperty ("AllowContextMenu", true);
    registerProperty ("GainRange", 24.0);

    // Without colours of its own it has those of the overlay and its graph, rather than transparent ones.
    const FilterGraph graph;
    setDefaultPanelColour (PanelColour::bgColour, juce::Colour (0xff222222));
    setDefaultPanelColour (PanelColour::textColour, juce::Colours::white);
    setDefaultPanelColour (PanelColour::itemColour1, graph.findColour (FilterGraph::fillColourId));
    setDefaultPanelColour (PanelColour::itemColour2, graph.findColour (FilterGraph::lineColourId));
}

void FilterDragOverlay::Panel::fromDynamicObject (const juce::var& object)
{
    // Covers the ids from AllowFilterResizing up to, but without, numSpecialPanelIds;
    // toDynamicObject uses the same bounds, so a property between them is both loaded and saved.
    // Values are stored before the base class takes over, so that content created from there finds
    // them.
    for (int i = AllowFilterResizing; i < numSpecialPanelIds; ++i)
        getPropertyValue (i) = getPropertyWithDefault (object, i);

    PanelWithProcessorConnection::fromDynamicObject (object);
}

juce::var FilterDragOverlay::Panel::toDynamicObject() const
{
    auto object = PanelWithProcessorConnection::toDynamicObject();
    auto& self = const_cast<Panel&> (*this);

    for (int i = AllowFilterResizing; i < numSpecialPanelIds; ++i)
        storePropertyInObject (object, i, self.getPropertyValue (i).getValue(), getDefaultProperty (i));

    return object;
}

void FilterDragOverlay::Panel::fillModuleList (juce::StringArray& ids)
{
    if (auto* controller = getMainController())
        ids.addArray (ProcessorHelpers::getIdsOfType<CurveEq> (controller->getMainSynthChain()));
}

std::unique_ptr<juce::Component> FilterDragOverlay::Panel::createContentComponent (int)
{
    auto* target = dynamic_cast<CurveEq*> (getCurrentProcessor());

    // With no processor connected, or one of another class, the panel has no content.
    if (target == nullptr)
        return nullptr;

    auto overlay = std::make_unique<FilterDragOverlay> (*target);
    const auto property = [this] (int index) { return getPropertyValue (index).getValue(); };

    overlay->setAllowFilterResizing (property (AllowFilterResizing));
    // Without an undo manager, edits go straight to the equaliser and additions and removals
    // cannot be undone from here.
    overlay->setUndoManager ((bool) property (UseUndoManager) ? getMainController()->getControlUndoManager() : nullptr);
    overlay->setResetOnDoubleClick (property (ResetOnDoubleClick));
    overlay->setAllowContextMenu (property (AllowContextMenu));
    overlay->setGainRange (property (GainRange));
    overlay->setFont (getFont());
    overlay->setSpectrumAnalyserMode (property (AllowDynamicSpectrumAnalyser));

    overlay->setColour (LookAndFeelMethods::backgroundColourId, findPanelColour (PanelColour::bgColour));
    overlay->setColour (LookAndFeelMethods::handleColourId, findPanelColour (PanelColour::textColour));
    overlay->getGraph().setColour (FilterGraph::fillColourId, findPanelColour (PanelColour::itemColour1));
    overlay->getGraph().setColour (FilterGraph::lineColourId, findPanelColour (PanelColour::itemColour2));
    overlay->fftDisplay->setColour (RingBufferComponentBase::fillColour, findPanelColour (PanelColour::itemColour3));
    // An opaque component has to fill its whole area, which paint does with this colour. With a
    // translucent one, JUCE must draw what lies behind the overlay first.
    overlay->setOpaque (findPanelColour (PanelColour::bgColour).isOpaque());
    return overlay;
}
} // namespace vexa
