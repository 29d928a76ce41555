/*
 * Implements the MIDI status panels, which poll the engine from timers instead of being called by
 * it. The activity lamp reads an input flag ten times a second. The peak meter builds an inner
 * component for the connected module, registers the channels it watches with that module's matrix
 * and copies their gains on each UI tick, repainting only on a visible change. The channel list
 * copies the master chain's filter into its rows once and then writes each toggle back. Settings
 * pass through property objects, and ids, registration order and stored fields have to stay in
 * step.
 */
#include "ui/panels/midi/MidiPanels.h"

#include "ui/tiles/FloatingTile.h"

#include "base/async/PooledUIUpdater.h"
#include "base/files/Decoding.h"
#include "core/controller/MainController.h"
#include "core/processors/RoutableProcessor.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "ui/controls/GlobalLookAndFeel.h"
#include "ui/style/PathFactory.h"
#include "ui/style/look_and_feel/MatrixPeakMeterLookAndFeelMethods.h"

namespace vexa
{
ActivityLedPanel::ActivityLedPanel (FloatingTile* parent) : FloatingTileContent (parent)
{
    // The calls take no id, so keep them in the order of SpecialPanelIds. The values are the
    // defaults that fromDynamicObject gets for a property that an object lacks.
    registerProperty ("ShowMidiLabel", true);
    registerProperty ("MidiLabel", "MIDI");
    registerProperty ("UseMidiPath", false);
    registerProperty ("Base64MidiPath", "");
    setDefaultPanelColour (PanelColour::bgColour, juce::Colours::transparentBlack);
    setDefaultPanelColour (PanelColour::itemColour1, juce::Colour (0xff008000));
    setDefaultPanelColour (PanelColour::itemColour2, juce::Colour (0xff000000));
    startTimer (100);
}

void ActivityLedPanel::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);
    showLabel = getPropertyWithDefault (object, ShowMidiLabel);
    label = getPropertyWithDefault (object, MidiLabel).toString();
    usePath = getPropertyWithDefault (object, UseMidiPath);
    pathText = getPropertyWithDefault (object, Base64MidiPath).toString();

    // A stored text is outside input: decoded without trusting its size, read without trusting its contents.
    path.clear();

    // Text that does not decode leaves the path empty. The text itself is kept, so toDynamicObject
    // writes back what was read.
    if (const auto data = decodeBase64 (pathText))
        readPathData (path, data->getData(), data->getSize());

    // Called by hand because the new path still has its own coordinates, and the panel's size may
    // not change afterwards to trigger a fit.
    resized();
}

juce::var ActivityLedPanel::toDynamicObject() const
{
    auto object = FloatingTileContent::toDynamicObject();
    storePropertyInObject (object, ShowMidiLabel, showLabel);
    storePropertyInObject (object, MidiLabel, label);
    storePropertyInObject (object, UseMidiPath, usePath);
    storePropertyInObject (object, Base64MidiPath, pathText);
    return object;
}

void ActivityLedPanel::timerCallback()
{
    if (auto* controller = getMainController())
    {
        // The state is replaced on each tick, so the lamp stays lit for about 100 ms after the
        // last input, and several messages between two ticks show as one.
        lit = controller->checkAndResetMidiInputFlag();
        repaint();
    }
}

void ActivityLedPanel::paint (juce::Graphics& g)
{
    g.fillAll (findPanelColour (PanelColour::bgColour));
    // Label and lamp share this colour, so the text changes together with the lamp.
    g.setColour (findPanelColour (lit ? PanelColour::itemColour1 : PanelColour::itemColour2));

    if (showLabel)
    {
        g.setFont (getFont());
        g.drawText (label, getLocalBounds(), juce::Justification::centredLeft, false);
    }

    // Without a path the lamp is a circle as wide as the panel is high, flush with the right edge:
    // a panel of 100 by 20 puts it at x = 80.
    if (usePath)
        g.fillPath (path);
    else
        g.fillEllipse ((float) (getWidth() - getHeight()), 0.0f, (float) getHeight(), (float) getHeight());
}

void ActivityLedPanel::resized()
{
    // One pixel stays free on each side, so 100 by 20 gives 98 by 18. The floor of zero keeps a
    // tiny panel from producing a negative size.
    const auto area = juce::Rectangle<float> (1.0f, 1.0f, (float) std::max (getWidth() - 2, 0), (float) std::max (getHeight() - 2, 0));

    // The path is scaled in place, from its present size and with its proportions kept. An empty
    // area is skipped because a path collapsed to nothing could not be scaled up again.
    if (! path.isEmpty() && path.getBounds() != area && ! area.isEmpty())
        path.applyTransform (path.getTransformToScaleToFit (area, true));
}

//==============================================================================
/** Ticks with the controller's pooled UI updater; a controller without one leaves the meter still. */
class MatrixPeakMeter::InternalComp final : public juce::Component,
                                           private PooledUIUpdater::SimpleTimer,
                                           private MatrixPeakMeterLookAndFeelMethods
{
public:
    InternalComp (MainController* controller, RoutableProcessor::MatrixData& data)
        : SimpleTimer (controller != nullptr ? controller->getGlobalUIUpdater() : nullptr), matrix (&data)
    {
    }

    // Setting an empty list withdraws the channels that this meter registered, so the matrix does
    // not go on counting them.
    ~InternalComp() override { setChannelIndexes ({}); }

    void setChannelIndexes (const juce::Array<int>& indexes)
    {
        // The old channels are withdrawn before the new ones are registered, which is why the
        // member may change only after both calls. Going from 0 and 1 to 1 and 2 withdraws 0 and
        // 1, then registers 1 and 2.
        if (matrix != nullptr)
        {
            matrix->registerMeters (std::span<const int> (channels.begin(), (size_t) channels.size()), false);
            matrix->registerMeters (std::span<const int> (indexes.begin(), (size_t) indexes.size()), true);
        }

        channels = indexes;
    }

    bool useSourceChannels = false, showMaxPeak = false;
    float skew = 1.0f, segmentSize = 0.0f, padding = 1.0f;

private:
    void timerCallback() override
    {
        // A hidden meter keeps its last values and its hold counters stand still until it shows
        // again.
        if (! isShowing() || matrix == nullptr)
            return;

        const auto available = useSourceChannels ? matrix->getNumSourceChannels() : matrix->getNumDestinationChannels();
        // A list counts only when it is shorter than the number of channels. With 8 channels, a
        // list of 2 shows 2, while an empty list or one of 10 shows 8. The cap of 16 on the next
        // line matches the size of the value arrays.
        const auto shown = ! channels.isEmpty() && channels.size() < available ? channels.size() : available;
        const auto previouslyShown = std::exchange (numShown, std::min (shown, 16));
        auto needsRepaint = previouslyShown != numShown;

        for (int i = 0; i < numShown; ++i)
        {
            // An index outside the matrix is pulled to the nearest channel: with 8 channels, 11
            // reads channel 7 and -1 reads channel 0.
            const auto channel = channels.isEmpty() ? i : std::clamp (channels[i], 0, std::max (0, available - 1));
            // The skew is an exponent, so at 0.5 a gain of 0.25 shows as 0.5. Levels and maxima
            // are both kept in this skewed form.
            const auto x = std::pow (matrix->getGainValue (channel, useSourceChannels), skew);

            // A higher level replaces the maximum and restarts its hold of 40 ticks. Once that
            // runs out, the maximum drops to zero and the next tick takes the level found then:
            // after a peak of 0.8, a steady 0.3 becomes the maximum on the 41st tick.
            if (showMaxPeak)
            {
                if (x > maxima[(size_t) i])
                {
                    maxima[(size_t) i] = x;
                    holds[(size_t) i] = 40;
                    needsRepaint = true;
                }
                else if (holds[(size_t) i] > 0 && --holds[(size_t) i] == 0)
                {
                    maxima[(size_t) i] = 0.0f;
                    needsRepaint = true;
                }
            }

            // A change below 0.001 since the last tick is not worth a repaint by itself, but the
            // value is stored all the same.
            needsRepaint |= std::abs (x - values[(size_t) i]) >= 0.001f;
            values[(size_t) i] = x;
        }

        if (needsRepaint)
            repaint();
    }

    void paint (juce::Graphics& g) override
    {
        if (matrix == nullptr || numShown == 0)
            return;

        // A look that implements the meter's methods draws it; otherwise the component's own
        // private base does. The empty span for the maxima tells the drawing code that none are
        // wanted.
        auto* methods = dynamic_cast<MatrixPeakMeterLookAndFeelMethods*> (&getLookAndFeel());
        (methods != nullptr ? *methods : static_cast<MatrixPeakMeterLookAndFeelMethods&> (*this))
            .drawMatrixPeakMeter (g, std::span<const float> (values.data(), (size_t) numShown),
                                  showMaxPeak ? std::span<const float> (maxima.data(), (size_t) numShown) : std::span<const float>(),
                                  getWidth() < getHeight(), segmentSize, padding, *this);
    }

    // Weak, because the module and its matrix can be deleted while the meter is still on screen;
    // each use checks for null first.
    juce::WeakReference<RoutableProcessor::MatrixData> matrix;
    juce::Array<int> channels;
    int numShown = 0;
    std::array<float, 16> values {}, maxima {};
    std::array<int, 16> holds {};
};

MatrixPeakMeter::MatrixPeakMeter (FloatingTile* parent) : PanelWithProcessorConnection (parent)
{
    registerProperty ("SegmentLedSize", 0.0);
    registerProperty ("UseSourceChannels", false);
    registerProperty ("ChannelIndexes", juce::Array<juce::var>());
    registerProperty ("UpDecayTime", 0.0);
    registerProperty ("DownDecayTime", 0.0);
    registerProperty ("SkewFactor", 1.0);
    registerProperty ("PaddingSize", 1.0);
    registerProperty ("ShowMaxPeak", true);

    setDefaultPanelColour (PanelColour::bgColour, juce::Colours::black);
    setDefaultPanelColour (PanelColour::textColour, juce::Colours::white);
    setDefaultPanelColour (PanelColour::itemColour1, juce::Colour (0xff555555));
    setDefaultPanelColour (PanelColour::itemColour2, juce::Colour (0xff222222));
}

// The exponent shrinks as the time grows. At 100 blocks per second, 100 ms gives exp (-0.628),
// about 0.53, and 1000 ms gives about 0.94.
float MatrixPeakMeter::getPeakFactor (double timeMs, double blocksPerSecond)
{
    // An unknown block rate cannot be turned into a decay, so it counts like a time of zero.
    if (blocksPerSecond <= 0.0 || timeMs == 0.0)
        return 1.0f;

    const auto factor = std::exp (-2.0 * juce::MathConstants<double>::pi * 1000.0 / (timeMs * blocksPerSecond));
    // Zero, subnormal, infinite and NaN results become 0. A finite result above 1, as from a
    // negative time, is cut to 1.
    return std::isnormal (factor) ? (float) std::clamp (factor, 0.0, 1.0) : 0.0f;
}

void MatrixPeakMeter::fromDynamicObject (const juce::var& object)
{
    segmentLedSize = getPropertyWithDefault (object, SegmentLedSize);
    upDecayTime = getPropertyWithDefault (object, UpDecayTime);
    downDecayTime = getPropertyWithDefault (object, DownDecayTime);
    useSourceChannels = getPropertyWithDefault (object, UseSourceChannels);
    skewFactor = getPropertyWithDefault (object, SkewFactor);
    paddingSize = getPropertyWithDefault (object, PaddingSize);
    showMaxPeak = (float) getPropertyWithDefault (object, ShowMaxPeak);

    // A value that is not an array leaves the present indexes alone, while an empty array clears
    // them.
    if (const auto list = getPropertyWithDefault (object, ChannelIndexes); list.isArray())
    {
        channelIndexes.clear();

        for (const auto& index : *list.getArray())
            channelIndexes.add ((int) index);
    }

    // Comes last because createContentComponent copies the fields above; they must be in place
    // before the base class acts on the new connection.
    PanelWithProcessorConnection::fromDynamicObject (object);
}

juce::var MatrixPeakMeter::toDynamicObject() const
{
    auto object = PanelWithProcessorConnection::toDynamicObject();
    const auto set = [&] (int index, const juce::var& value) { storePropertyInObject (object, index, value); };

    set (SegmentLedSize, segmentLedSize);
    set (UpDecayTime, upDecayTime);
    set (DownDecayTime, downDecayTime);
    set (UseSourceChannels, useSourceChannels);
    set (SkewFactor, skewFactor);
    set (PaddingSize, paddingSize);
    set (ShowMaxPeak, showMaxPeak);

    juce::Array<juce::var> list;

    for (const auto index : channelIndexes)
        list.add (index);

    set (ChannelIndexes, list.isEmpty() ? juce::var() : juce::var (list));
    return object;
}

void MatrixPeakMeter::fillModuleList (juce::StringArray& ids)
{
    // Offers the same type that createContentComponent casts to, so a listed module can get a
    // meter.
    if (auto* controller = getMainController())
        ids.addArray (ProcessorHelpers::getIdsOfType<RoutableProcessor> (controller->getMainSynthChain()));
}

std::unique_ptr<juce::Component> MatrixPeakMeter::createContentComponent (int)
{
    auto* routable = dynamic_cast<RoutableProcessor*> (getCurrentProcessor());

    if (routable == nullptr)
        return nullptr;

    auto& matrix = routable->getMatrix();
    auto meter = std::make_unique<InternalComp> (getMainController(), matrix);
    meter->useSourceChannels = useSourceChannels;

    const auto* processor = getCurrentProcessor();
    // At 44100 Hz and blocks of 512 this is about 86 blocks per second. Before the module has a
    // block size it is 0, and both factors become 1. It is worked out only when the content is
    // built.
    const auto blocksPerSecond = processor->getLargestBlockSize() > 0 ? processor->getSampleRate() / processor->getLargestBlockSize() : 0.0;
    // The factors go to the module's matrix and not to this meter, so meters on the same module
    // share them.
    matrix.setPeakCoefficients (getPeakFactor (upDecayTime, blocksPerSecond), getPeakFactor (downDecayTime, blocksPerSecond));

    meter->setColour (MatrixPeakMeterLookAndFeelMethods::backgroundColourId, findPanelColour (PanelColour::bgColour));
    meter->setColour (MatrixPeakMeterLookAndFeelMethods::laneColourId, findPanelColour (PanelColour::itemColour2));
    meter->setColour (MatrixPeakMeterLookAndFeelMethods::levelColourId, findPanelColour (PanelColour::itemColour1));
    meter->setColour (MatrixPeakMeterLookAndFeelMethods::maximumColourId, findPanelColour (PanelColour::textColour));
    // JUCE skips painting whatever lies behind an opaque component, so this may be set only when
    // the background colour covers it completely.
    meter->setOpaque (findPanelColour (PanelColour::bgColour).isOpaque());

    meter->skew = skewFactor;
    meter->segmentSize = segmentLedSize;
    meter->padding = paddingSize;
    meter->showMaxPeak = showMaxPeak != 0.0f;
    meter->setChannelIndexes (channelIndexes);
    return meter;
}

//==============================================================================
MidiTogglePanel::MidiTogglePanel (FloatingTile* parent, const juce::StringArray& rows) : FloatingTileContent (parent), list (rows, this)
{
    addAndMakeVisible (viewport);
    setDefaultPanelColour (PanelColour::bgColour, juce::Colours::black);
    setDefaultPanelColour (PanelColour::textColour, juce::Colours::white);
    // With false the viewport does not delete the list, which is a member of this panel.
    viewport.setViewedComponent (&list, false);
    viewport.setScrollBarsShown (true, false, true, false);

    // The look is optional: without a scripted one, viewport and list inherit theirs. The
    // controller is dereferenced here, so the panel needs one from the start.
    if ((lookAndFeel = createScriptLookAndFeel (*getMainController())))
    {
        viewport.setLookAndFeel (lookAndFeel.get());
        list.setLookAndFeel (lookAndFeel.get());
    }
}

MidiTogglePanel::~MidiTogglePanel()
{
    // The scripted look goes before the viewport and the list, so neither may still use it.
    viewport.setLookAndFeel (nullptr);
    list.setLookAndFeel (nullptr);
}

void MidiTogglePanel::resized()
{
    // The tile's size counts; the tile already places the panel below its title bar.
    auto width = getWidth(), height = getHeight();

    if (auto* tile = getParentTile())
    {
        const auto folded = tile->getLayoutData().isFolded();
        width = folded ? 0 : tile->getWidth();
        height = folded ? 0 : tile->getHeight() - (tile->isTitleBarShown() ? FloatingTile::titleBarHeight : 0);
    }

    viewport.setBounds (5, 5, std::max (0, width - 10), std::max (0, height - 10));
    // Has to follow setBounds, since the viewport's new size decides whether the bar is shown. At
    // a width of 200 the list gets 195 without a bar; its height stays its own.
    const auto scrollBar = viewport.isVerticalScrollBarShown() ? viewport.getScrollBarThickness() : 0;
    list.setSize (std::max (0, width - scrollBar - 5), list.getHeight());
    list.setTextColourAndFont (findPanelColour (PanelColour::textColour), getFont());
}

namespace
{
// Gives 17 rows, with the switch for all channels at 0. MidiChannelPanel relies on that order to
// turn rows into channels.
juce::StringArray getChannelRows()
{
    juce::StringArray rows { "All Channels" };

    for (int channel = 1; channel <= 16; ++channel)
        rows.add ("Channel " + juce::String (channel));

    return rows;
}
} // namespace

MidiChannelPanel::MidiChannelPanel (FloatingTile* parent) : MidiTogglePanel (parent, getChannelRows())
{
    // The filter is read once; a change made elsewhere shows when the panel is made again.
    auto& filter = getMainController()->getMainSynthChain()->getChannelFilter();
    list.setValue (0, filter.areAllChannelsEnabled());

    // The filter counts channels from 0 and the rows from 1, so channel index 9 sits in row 10,
    // labelled "Channel 10". rowToggled subtracts the same 1.
    for (int channel = 0; channel < 16; ++channel)
        list.setValue (channel + 1, filter.isChannelEnabled (channel));
}

void MidiChannelPanel::rowToggled (ToggleButtonList*, int row, bool state)
{
    auto& filter = getMainController()->getMainSynthChain()->getChannelFilter();

    if (row == 0)
        filter.setAllChannelsEnabled (state);
    else
        filter.setChannelEnabled (row - 1, state);
}

MidiSourcePanel::MidiSourcePanel (FloatingTile* parent) : MidiTogglePanel (parent, {}) { list.startTimer (4000); }
} // namespace vexa
