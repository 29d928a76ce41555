#include "ui/panels/keyboards/MPEPanel.h"

#include "core/controller/KillStateHandler.h"
#include "core/controller/MainController.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "modules/modulators/MPEModulator.h"
#include "ui/widgets/editors/TableEditor.h"

namespace vexa
{
namespace
{
/** A connected modulator's row: its name, its gesture, smoothing and default, and a button that takes it out of MPE. */
class ModulatorRow final : public juce::Component
{
public:
    explicit ModulatorRow (MidiControllerAutomationHandler::MPEData& mpe) : data (mpe)
    {
        gesture.addItemList ({ "Press", "Slide", "Glide", "Stroke", "Lift" }, 1);
        gesture.onChange = [this] { set (MPEModulator::GestureCC, (float) gesture.getSelectedId()); };

        smoothing.setSliderStyle (juce::Slider::LinearBar);
        smoothing.setRange (0.0, 2000.0, 0.1);
        smoothing.setSkewFactorFromMidPoint (200.0);
        smoothing.setTextValueSuffix (" ms");
        smoothing.onValueChange = [this] { set (MPEModulator::SmoothingTime, (float) smoothing.getValue()); };

        intensity.setSliderStyle (juce::Slider::LinearBar);
        intensity.setRange (0.0, 1.0, 0.01);
        intensity.onValueChange = [this] {
            if (auto* modulation = dynamic_cast<Modulation*> (data.getModulator (row)))
                modulation->setIntensityFromSlider ((float) intensity.getValue());
        };

        defaultValue.setSliderStyle (juce::Slider::LinearBar);
        defaultValue.setRange (0.0, 1.0, 0.01);
        defaultValue.onValueChange = [this] { set (MPEModulator::DefaultValue, (float) defaultValue.getValue()); };

        removeButton.onClick = [this] {
            if (auto* modulator = data.getModulator (row))
                data.removeConnection (modulator);
        };

        for (auto* child : std::initializer_list<juce::Component*> { &gesture, &intensity, &smoothing, &defaultValue, &removeButton })
            addAndMakeVisible (child);

        setInterceptsMouseClicks (false, true);
    }

    void setRow (int newRow, juce::Colour colour)
    {
        row = newRow;
        textColour = colour;
        auto* modulator = data.getModulator (row);
        name = modulator != nullptr ? MidiControllerAutomationHandler::MPEData::getPrettyName (modulator->getId()) : juce::String();

        if (modulator != nullptr)
        {
            gesture.setSelectedId ((int) modulator->getAttribute (MPEModulator::GestureCC), juce::dontSendNotification);
            smoothing.setValue (modulator->getAttribute (MPEModulator::SmoothingTime), juce::dontSendNotification);
            defaultValue.setValue (modulator->getAttribute (MPEModulator::DefaultValue), juce::dontSendNotification);

            if (auto* modulation = dynamic_cast<Modulation*> (modulator))
                intensity.setValue (modulation->getDisplayIntensity(), juce::dontSendNotification);

            auto* table = dynamic_cast<LookupTableProcessor*> (modulator);
            curve = std::make_unique<TableEditor> (nullptr, table != nullptr ? table->getTable (0) : nullptr);
            addAndMakeVisible (*curve);
            resized();
        }

        repaint();
    }

    juce::ComboBox& getGestureSelector() noexcept { return gesture; }

    void paint (juce::Graphics& g) override
    {
        g.setColour (textColour);
        g.drawText (name, getLocalBounds().withWidth (100).reduced (6, 0), juce::Justification::centredLeft, true);
    }

    void resized() override
    {
        auto area = getLocalBounds().reduced (0, 4);
        area.removeFromLeft (100);
        gesture.setBounds (area.removeFromLeft (80));

        if (curve != nullptr)
            curve->setBounds (area.removeFromLeft (50).reduced (2, 0));
        else
            area.removeFromLeft (50);

        intensity.setBounds (area.removeFromLeft (100).reduced (2, 0));
        smoothing.setBounds (area.removeFromLeft (100).reduced (2, 0));
        defaultValue.setBounds (area.removeFromLeft (100).reduced (2, 0));
        removeButton.setBounds (area.removeFromRight (80).reduced (2, 0));
    }

private:
    void set (int attribute, float value)
    {
        if (auto* modulator = data.getModulator (row))
            modulator->setAttribute (attribute, value, juce::sendNotificationAsync);
    }

    MidiControllerAutomationHandler::MPEData& data;
    juce::ComboBox gesture { "Gesture" };
    juce::Slider intensity { "Intensity" }, smoothing { "Smoothing" }, defaultValue { "Default" };
    std::unique_ptr<TableEditor> curve;
    juce::TextButton removeButton { "Remove" };
    juce::String name;
    juce::Colour textColour { juce::Colours::white };
    int row = -1;
};
} // namespace

MPEPanel::MPEPanel (FloatingTile* parent)
    : FloatingTileContent (parent), data (getMainController()->getMidiAutomationHandler().getMPEData())
{
    setDefaultPanelColour (PanelColour::bgColour, juce::Colours::transparentBlack);
    setDefaultPanelColour (PanelColour::textColour, juce::Colours::white);
    setDefaultPanelColour (PanelColour::itemColour1, juce::Colour (0x80ffffff));
    setDefaultPanelColour (PanelColour::itemColour2, juce::Colour (0x1affffff));

    enableButton.setClickingTogglesState (true);
    enableButton.setLookAndFeel (&lookAndFeel);
    enableButton.onClick = [this] {
        auto& controller = *getMainController();
        const auto shouldEnable = enableButton.getToggleState();
        controller.getKillStateHandler().deferToThread (
            controller.getMainSynthChain(),
            [shouldEnable] (Processor* chain) {
                chain->getMainController()->getMidiAutomationHandler().getMPEData().setMpeMode (shouldEnable);
                return SafeFunctionCall::Status::OK;
            },
            TargetThread::SampleLoadingThread);
    };

    list.setModel (this);
    list.setRowHeight (36);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setWantsKeyboardFocus (true);

    addAndMakeVisible (enableButton);
    addChildComponent (list);

    data.addListener (this);
    startTimer (50);
}

MPEPanel::~MPEPanel()
{
    data.removeListener (this);
    enableButton.setLookAndFeel (nullptr);
}

void MPEPanel::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);
    list.setRowHeight (std::max (1, juce::roundToInt (getFont().getHeight() * 2.2f)));
    list.updateContent();
}

void MPEPanel::mpeModeChanged (bool isEnabled)
{
    mode = isEnabled;
    dirty = true;
}

void MPEPanel::timerCallback()
{
    // The notifications say that something changed; the data itself says what, also when one was missed.
    const auto changed = dirty.exchange (false) || enableButton.getToggleState() != data.isMpeEnabled()
                         || list.isVisible() != data.isMpeEnabled() || shownRows != data.getNumConnected();

    if (! changed)
        return;

    shownRows = data.getNumConnected();

    enableButton.setToggleState (data.isMpeEnabled(), juce::dontSendNotification);
    list.updateContent();
    resized();
    repaint();
}

juce::StringArray MPEPanel::getRowNames() const
{
    juce::StringArray names;

    for (int i = 0; i < data.getNumConnected(); ++i)
        if (auto* modulator = data.getModulator (i))
            names.add (MidiControllerAutomationHandler::MPEData::getPrettyName (modulator->getId()));

    return names;
}

int MPEPanel::getNumRows() { return data.getNumConnected(); }

void MPEPanel::paintListBoxItem (int, juce::Graphics& g, int, int, bool selected)
{
    if (selected)
        g.fillAll (findPanelColour (PanelColour::itemColour2));
}

juce::Component* MPEPanel::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    if (row >= getNumRows())
    {
        delete existing;
        return nullptr;
    }

    auto* component = dynamic_cast<ModulatorRow*> (existing);

    if (component == nullptr)
    {
        delete existing;
        component = new ModulatorRow (data);
    }

    component->setRow (row, findPanelColour (PanelColour::textColour));
    return component;
}

void MPEPanel::paint (juce::Graphics& g)
{
    g.fillAll (findPanelColour (PanelColour::bgColour));

    if (enableButton.getToggleState() && getNumRows() == 0)
    {
        g.setColour (findPanelColour (PanelColour::itemColour1));
        g.drawText ("No MPE modulators", list.getBounds(), juce::Justification::centred, true);
    }
}

void MPEPanel::resized()
{
    auto area = getLocalBounds();
    enableButton.setBounds (area.removeFromTop (std::min (area.getHeight(), 32)).reduced (2));
    list.setVisible (enableButton.getToggleState());
    list.setBounds (area.reduced (2));
}
} // namespace vexa
