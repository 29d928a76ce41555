#include "ui/panels/keyboards/MPEPanel.h"

#include "base/async/Prompts.h"
#include "core/controller/KillStateHandler.h"
#include "core/controller/MainController.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "modules/modulators/MPEModulator.h"
#include "ui/controls/VxComboBox.h"
#include "ui/controls/VxSlider.h"
#include "base/text/LinkNames.h"
#include "ui/panels/modules/PlotterPanel.h"
#include "ui/style/Icons.h"
#include "ui/tiles/FloatingTile.h"

namespace vexa
{
using MPEData = MidiControllerAutomationHandler::MPEData;

namespace
{
/** The row's columns, left to right; whatever is left goes to the delete button. */
constexpr std::array<int, 8> columnWidths { 100, 80, 100, 50, 100, 100, 100, 80 };
constexpr std::array<const char*, 8> columnNames { "Target", "Gesture", "Mode", "Curve", "Intensity", "Smoothing", "Default", "Meter" };

/** On a grid of 24 by 24, drawn as the icon table draws. */
const std::array<IconDrawing, 7> mpeIcons { {
    { "delete", "M6 6l12 12M18 6L6 18" },
    { "bypass", "M12 3v8M6.3 6.3a8 8 0 1 0 11.4 0" },
    { "stroke", "M12 2v11M8 9l4 4 4-4M4 19l4-2M20 19l-4-2M12 22v-3" },
    { "press", "M12 3v12M7 10l5 5 5-5M5 20h14" },
    { "glide", "M3 12h18M7 8l-4 4 4 4M17 8l4 4-4 4" },
    { "lift", "M12 21V9M7 14l5-5 5 5M5 4h14" },
    { "slide", "M12 3v18M8 7l4-4 4 4M8 17l4 4 4-4" },
} };

MPEModulator* asMpeModulator (Processor* processor) { return dynamic_cast<MPEModulator*> (processor); }

/** Hands a change of the MPE connections to the loading thread, or does it at once where this thread may act for it. */
/** On the loading thread, or at once where the caller may act for it. What follows runs there too, once connected. */
void deferConnection (MainController& controller, Processor& modulator, bool connect, std::function<void()> afterwards = {})
{
    controller.getKillStateHandler().deferToThread (
        &modulator,
        [connect, afterwards = std::move (afterwards)] (Processor* target) {
            if (auto* mpe = asMpeModulator (target))
            {
                auto& data = mpe->getMainController()->getMidiAutomationHandler().getMPEData();

                if (connect)
                    data.addConnection (mpe, juce::sendNotification);
                else
                    data.removeConnection (mpe);

                mpe->sendOtherChangeMessage (0);

                if (afterwards)
                    afterwards();
            }

            return SafeFunctionCall::Status::OK;
        },
        TargetThread::SampleLoadingThread);
}

bool clipboardHoldsCurve()
{
    const auto text = juce::SystemClipboard::getTextFromClipboard();
    const auto digits = text.initialSectionContainingOnly ("0123456789");
    return digits.isNotEmpty() && text[digits.length()] == '.';
}
} // namespace

//==============================================================================
MPEPanel::LookAndFeel::LookAndFeel() = default;

void MPEPanel::LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool isMouseOver, bool)
{
    const auto area = button.getLocalBounds().toFloat();

    if (button.getToggleState())
    {
        g.setColour (itemColour2.withAlpha (0.5f));
        g.fillRect (area);
    }

    if (isMouseOver)
    {
        g.setColour (itemColour1.withAlpha (0.2f));
        g.fillRect (area);
    }

    if (button.getName() == "Enable MPE Mode")
    {
        const auto h = (float) button.getHeight();
        g.setColour (button.getToggleState() ? textColour : textColour.withMultipliedAlpha (0.4f));
        fillPathWithin (g, Factory().createPath ("bypass"), { 4.0f, 4.0f, std::max (0.0f, h - 8.0f), std::max (0.0f, h - 8.0f) });
    }
}

void MPEPanel::LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setColour (textColour);
    g.setFont (font);
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

void MPEPanel::LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    auto icon = Factory().createPath (box.getText().toLowerCase());

    if (icon.isEmpty() || box.getText().equalsIgnoreCase ("delete") || box.getText().equalsIgnoreCase ("bypass"))
        return;

    g.setColour (textColour);
    fillPathWithin (g, icon, { (float) width - 20.0f, (float) ((height - 12) / 2), 12.0f, 12.0f });
}

void MPEPanel::LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto isSmall = box.getHeight() < 20;
    label.setBounds (5, isSmall ? 2 : 5, box.getWidth() - 25, box.getHeight() - 10 + (isSmall ? 6 : 0));
    label.setFont (getComboBoxFont (box));
    label.setColour (juce::Label::textColourId, textColour);
}

void MPEPanel::LookAndFeel::drawLinearSlider (juce::Graphics& g, int, int, int width, int height, float, float, float,
                                              juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto w = (float) width, h = (float) height;
    g.setColour (itemColour1);
    g.drawRect (0.0f, 0.0f, w, h, 1.0f);

    const auto minimum = slider.getMinimum(), maximum = slider.getMaximum();
    const auto span = maximum - minimum;
    const auto proportion = span > 0.0 ? (slider.getValue() - minimum) / span : 0.0;
    juce::Rectangle<float> bar;

    if (minimum < 0.0 && maximum > 0.0)
    {
        const auto p = (float) proportion;
        const auto x = 2.0f + (w - 2.0f) * (p < 0.5f ? p : 0.5f);
        bar = { x, 2.0f, (w - 2.0f) * std::abs (0.5f - p), h - 4.0f };
    }
    else
    {
        const auto width = (w - 4.0f) * (float) std::pow (std::max (0.0, proportion), slider.getSkewFactor());
        bar = { 2.0f, 2.0f, width, h - 4.0f };
    }

    if (! bar.isEmpty())
    {
        const auto top = itemColour2.withAlpha ((juce::uint8) std::min (255, juce::roundToInt (itemColour2.getAlpha() * 1.1f)));
        const auto bottom = itemColour2.withAlpha ((juce::uint8) juce::roundToInt (itemColour2.getAlpha() * 0.9f));
        g.setGradientFill (juce::ColourGradient::vertical (top, 0.0f, bottom, h));
        g.fillRect (bar);
    }

    if (slider.isEnabled())
    {
        g.setColour (textColour);
        g.setFont (font);
        g.drawText (slider.getTextFromValue (slider.getValue()), juce::Rectangle<float> (0.0f, 0.0f, w, h), juce::Justification::centred,
                    true);
    }
}

//==============================================================================
MPEPanel::Factory::Factory()
{
    for (const auto& icon : mpeIcons)
        ids.add (icon.name);
}

juce::Path MPEPanel::Factory::createPath (const juce::String& name) const
{
    const auto index = ids.indexOf (normaliseLinkPath (name));
    return index >= 0 ? mpeIcons[(size_t) index].toPath() : juce::Path();
}

//==============================================================================
MPEPanel::Notifier::Notifier (MPEPanel& owner) : panel (owner) { startTimer (50); }

void MPEPanel::Notifier::flush()
{
    if (! dirty.exchange (false))
        return;

    panel.enableButton.setToggleState (mode, juce::dontSendNotification);
    panel.setCurrentTarget (nullptr);
    panel.deselectAll();
    panel.list.updateContent();
    panel.repaint();
    panel.resized();
}

//==============================================================================
/** One connected modulator. It keeps the modulator only weakly: without it, it paints nothing and its buttons do nothing. */
class MPEPanel::Model::Row final : public juce::Component,
                                   private Processor::AttributeListener,
                                   private Processor::BypassListener,
                                   private Processor::OtherListener,
                                   private juce::Timer
{
public:
    Row (MPEPanel& owner, MPEModulator& mpe)
        : OtherListener (&mpe, 0), panel (owner), modulator (&mpe), deleteButton ("Delete", juce::Colours::white, juce::Colours::white,
                                                                                       juce::Colours::white)
    {
        auto& laf = panel.getPanelLookAndFeel();
        const auto mode = mpe.getMode();

        gesture.addItemList ({ "Press", "Slide", "Glide", "Stroke", "Lift" }, 1);
        gesture.setup (&mpe, MPEModulator::GestureCC, "Gesture");

        modeBox.addItemList ({ "Polyphonic", "Legato", "Retrigger" }, 1);

        if (mode == ModulationMode::PanMode)
            modeBox.addItemList ({ "Polyphonic Bipolar", "Legato Bipolar", "Retrigger Bipolar" }, 4);

        modeBox.onChange = [this] { modeChanged (modeBox.getSelectedId()); };

        curve.attachTable (mpe.getTable (0));

        intensity.setup (&mpe, MPEModulator::SmoothedIntensity, "Intensity");
        defaultValue.setup (&mpe, MPEModulator::DefaultValue, "Default");

        for (auto* slider : { &intensity, &defaultValue })
        {
            if (mode == ModulationMode::PitchMode)
            {
                slider->setMode (SliderMode::Linear, -12.0, 12.0, {}, 0.01);
                slider->setTextValueSuffix (" st.");
            }
            else if (mode == ModulationMode::PanMode)
            {
                slider->setMode (SliderMode::Pan);
            }
            else
            {
                slider->setMode (SliderMode::NormalizedPercentage);
            }
        }

        smoothing.setup (&mpe, MPEModulator::SmoothingTime, "Smoothing");
        smoothing.setMode (SliderMode::Time, 0.0, 2000.0, 200.0, 0.1);

        meter.setRange (0.0, 1.0, 0.01);
        meter.setEnabled (false);

        for (auto* slider : std::initializer_list<juce::Slider*> { &intensity, &smoothing, &defaultValue, &meter })
        {
            slider->setSliderStyle (juce::Slider::LinearBar);
            slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
            slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        }

        auto icon = Factory().createPath ("delete");
        deleteButton.setShape (icon, false, true, false);
        deleteButton.onClick = [this] { deleteThisRow(); };

        for (auto* child : std::initializer_list<juce::Component*> { &gesture, &modeBox, &curve, &intensity, &smoothing, &defaultValue,
                                                                     &meter, &deleteButton })
        {
            child->setLookAndFeel (&laf);
            addAndMakeVisible (child);
        }

        setLookAndFeel (&laf);
        setInterceptsMouseClicks (false, true);

        AttributeListener::addToProcessor (mpe, std::array { 0, 1, 2, 3, 4, 5 }, dispatch::DispatchType::async);
        mpe.addBypassListener (this, dispatch::DispatchType::async);
        refresh();
        startTimer (50);
    }

    ~Row() override
    {
        if (auto* mpe = getModulator())
        {
            AttributeListener::removeFromProcessor (*mpe);
            mpe->removeBypassListener (this);
        }

        for (auto* child : getChildren())
            child->setLookAndFeel (nullptr);

        setLookAndFeel (nullptr);
    }

    MPEModulator* getModulator() const { return asMpeModulator (modulator.get()); }

    /** Out of MPE: the panel forgets it as its target, and the loading thread disconnects it. */
    void deleteThisRow()
    {
        if (auto* mpe = getModulator())
        {
            panel.setCurrentTarget (nullptr);
            deferConnection (*mpe->getMainController(), *mpe, false);
        }
    }

    /** Ids 1 to 3 are the voice modes, 4 to 6 the same with a bipolar offset. */
    void modeChanged (int id)
    {
        auto* mpe = getModulator();

        if (mpe == nullptr || id < 1 || id > 6)
            return;

        if (mpe->getMode() != ModulationMode::GainMode)
            mpe->setIsBipolar (id >= 4);

        const auto voiceMode = (id - 1) % 3;
        mpe->setAttribute (EnvelopeModulator::Monophonic, voiceMode == 0 ? 0.0f : 1.0f, juce::sendNotificationAsync);

        if (voiceMode != 0)
            mpe->setAttribute (EnvelopeModulator::Retrigger, voiceMode == 2 ? 1.0f : 0.0f, juce::sendNotificationAsync);
    }

    /** The controls show the modulator's values again. */
    void refresh()
    {
        auto* mpe = getModulator();

        if (mpe == nullptr)
            return;

        for (auto* control : std::initializer_list<MacroControlledComponent*> { &gesture, &intensity, &smoothing, &defaultValue })
            control->updateValue (juce::dontSendNotification);

        auto id = mpe->getAttribute (EnvelopeModulator::Monophonic) <= 0.5f ? 1 : mpe->getAttribute (EnvelopeModulator::Retrigger) <= 0.5f ? 2 : 3;

        if (mpe->isBipolar() && mpe->getMode() == ModulationMode::PanMode)
            id += 3;

        modeBox.setSelectedId (id, juce::dontSendNotification);

        const auto active = ! mpe->isBypassed();
        gesture.setEnabled (active);
        smoothing.setEnabled (active);
        intensity.setEnabled (active);
        repaint();
    }

    juce::ComboBox& getModeBox() noexcept { return modeBox; }

    void paint (juce::Graphics& g) override
    {
        auto* mpe = getModulator();

        if (mpe == nullptr)
            return;

        const auto& laf = panel.getPanelLookAndFeel();
        g.setColour (mpe->isBypassed() ? laf.textColour.withMultipliedAlpha (0.4f) : laf.textColour);
        g.setFont (laf.font);
        g.drawText (MPEData::getPrettyName (mpe->getId()), 0, 0, std::min (getWidth(), columnWidths[0]), getHeight(),
                    juce::Justification::centred, true);
    }

    void resized() override
    {
        const auto w = getWidth(), h = getHeight();
        const auto controlHeight = h < 5 ? 0 : h - 4;
        const std::array<juce::Component*, 8> controls { nullptr, &gesture, &modeBox, &curve, &intensity, &smoothing, &defaultValue, &meter };
        auto x = 0;

        for (size_t i = 0; i < columnWidths.size(); ++i)
        {
            const auto columnWidth = std::min (columnWidths[i], w - x);

            if (controls[i] == &gesture)
                gesture.setBounds (x, 0, columnWidth, h);
            else if (controls[i] != nullptr)
                controls[i]->setBounds (x, 2, std::max (0, columnWidth - 4), controlHeight);

            x += columnWidth;
        }

        const auto d = std::min (w - x, h);
        deleteButton.setBounds (w - d + 8, 8, std::max (0, d - 16), std::max (0, h - 16));
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        const auto plain = ! key.getModifiers().isAnyModifierKeyDown();

        if (plain && (key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::downKey)))
            if (auto* enclosingList = findParentComponentOfClass<juce::ListBox>())
                return enclosingList->keyPressed (key);

        return false;
    }

private:
    void onAttributeUpdate (Processor*, std::uint16_t) override { refresh(); }
    void bypassStateChanged (Processor*, bool) override { refresh(); }
    void otherChange (Processor*) override { refresh(); }

    void timerCallback() override
    {
        if (auto* mpe = getModulator())
            meter.setValue (mpe->getOutputValue(), juce::sendNotificationAsync);
    }

    MPEPanel& panel;
    juce::WeakReference<Processor> modulator;
    VxComboBox gesture { "Gesture" };
    juce::ComboBox modeBox { "Mode" };
    TableEditor curve;
    VxSlider intensity { "Intensity" }, smoothing { "Smoothing" }, defaultValue { "Default" };
    juce::Slider meter { "Meter" };
    juce::ShapeButton deleteButton;
};

/** The button that adds a modulator of the tree that is not connected yet. */
class MPEPanel::Model::LastRow final : public juce::Component
{
public:
    explicit LastRow (MPEPanel& owner) : panel (owner)
    {
        addButton.setLookAndFeel (&panel.getPanelLookAndFeel());
        addButton.onClick = [this] { showMenu(); };
        addAndMakeVisible (addButton);
    }

    ~LastRow() override { addButton.setLookAndFeel (nullptr); }

    void resized() override { addButton.setBounds (getLocalBounds()); }

    juce::TextButton& getButton() noexcept { return addButton; }

private:
    static void selectAdded (const juce::Component::SafePointer<juce::ListBox>& safeList, const juce::WeakReference<Processor>& added)
    {
        auto* list = safeList.getComponent();
        auto* panel = list != nullptr ? list->findParentComponentOfClass<MPEPanel>() : nullptr;

        if (panel == nullptr)
            return;

        panel->getNotifier().flush();
        panel->setCurrentTarget (asMpeModulator (added.get()));

        const auto last = panel->data.getNumConnected() - 1;

        if (last >= 0)
            list->selectRow (last, false, true);

        list->getViewport()->setViewPositionProportionately (0.0, 1.0);
    }

    void showMenu()
    {
        auto* controller = panel.getMainController();
        auto& data = controller->getMidiAutomationHandler().getMPEData();
        const auto ids = data.getListOfUnconnectedModulators (false);

        juce::PopupMenu menu;
        menu.setLookAndFeel (&panel.getPanelLookAndFeel());

        for (int i = 0; i < ids.size(); ++i)
            menu.addItem (i + 1, MPEData::getPrettyName (ids[i]));

        juce::Component::SafePointer<juce::ListBox> safeList (&panel.list);

        controller->getPrompts().chooseFromMenu (menu, &addButton, [controller, ids, safeList] (int result) {
            if (result <= 0 || result > ids.size())
                return;

            auto* mpe = asMpeModulator (ProcessorHelpers::findProcessorWithId (controller->getMainSynthChain(), ids[result - 1]));

            if (mpe == nullptr)
                return;

            // The selection waits for the connection, which may wait for the loading thread.
            const juce::WeakReference<Processor> added (mpe);

            deferConnection (*controller, *mpe, true, [safeList, added] {
                juce::MessageManager::callAsync ([safeList, added] {
                    juce::Timer::callAfterDelay (51, [safeList, added] { selectAdded (safeList, added); });
                });
            });
        });
    }

    MPEPanel& panel;
    juce::TextButton addButton { "Add MPE Modulation" };
};

//==============================================================================
MPEPanel::Model::Model (MPEPanel& owner, MPEData& mpe) : panel (owner), data (mpe) {}

MPEModulator* MPEPanel::Model::getModulator (int row) const
{
    return row >= 0 && row < data.getNumConnected() ? asMpeModulator (data.getModulator (row)) : nullptr;
}

int MPEPanel::Model::getNumRows()
{
    return data.getNumConnected() + (data.getListOfUnconnectedModulators (false).isEmpty() ? 0 : 1);
}

void MPEPanel::Model::paintListBoxItem (int, juce::Graphics& g, int, int, bool selected)
{
    if (selected)
        g.fillAll (panel.lookAndFeel.itemColour2.withAlpha ((juce::uint8) 0x0d));
}

juce::Component* MPEPanel::Model::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    delete existing;

    if (row == data.getNumConnected() && row < getNumRows())
        return new LastRow (panel);

    if (auto* mpe = getModulator (row))
        return new Row (panel, *mpe);

    return nullptr;
}

juce::PopupMenu MPEPanel::Model::createRowMenu()
{
    const auto holdsCurve = clipboardHoldsCurve();
    const auto holdsXml = juce::parseXML (juce::SystemClipboard::getTextFromClipboard()) != nullptr;

    juce::PopupMenu menu;
    menu.addItem (1, "Reset");
    menu.addSeparator();
    menu.addItem (2, "Copy Curve Data", true, holdsCurve);
    menu.addItem (3, "Paste Curve Data", holdsCurve, false);
    menu.addSeparator();
    menu.addItem (4, "Copy MPE values", true, holdsXml);
    menu.addItem (5, "Paste values from clipboard", holdsXml, false);
    return menu;
}

void MPEPanel::Model::applyRowMenuChoice (MPEModulator& mpe, int choice)
{
    auto* table = mpe.getTable (0);

    switch (choice)
    {
        case 1:
            mpe.resetToDefault();
            break;
        case 2:
            if (table != nullptr)
                juce::SystemClipboard::copyTextToClipboard (table->exportPoints());
            break;
        case 3:
            if (table != nullptr)
                table->restorePoints (juce::SystemClipboard::getTextFromClipboard());
            mpe.sendOtherChangeMessage (0);
            break;
        case 4:
            juce::SystemClipboard::copyTextToClipboard (mpe.exportAsValueTree().toXmlString());
            break;
        case 5:
        {
            const auto xml = juce::parseXML (juce::SystemClipboard::getTextFromClipboard());

            if (xml == nullptr || ! xml->hasTagName ("Processor") || ! xml->hasAttribute ("ID"))
            {
                mpe.getMainController()->getPrompts().showMessage ("No Valid Data", "The clipboard contains no valid MPE data.",
                                                                   Prompts::Severity::Info);
                break;
            }

            xml->setAttribute ("ID", mpe.getId());
            mpe.restoreFromValueTree (juce::ValueTree::fromXml (*xml));
            mpe.sendOtherChangeMessage (0);
            break;
        }
        default:
            break;
    }
}

void MPEPanel::Model::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    auto* mpe = getModulator (row);

    if (mpe == nullptr)
        return;

    if (! event.mods.isRightButtonDown())
    {
        panel.setCurrentTarget (mpe);
        return;
    }

    juce::WeakReference<Processor> target (mpe);
    juce::Component::SafePointer<MPEPanel> safePanel (&panel);

    panel.getMainController()->getPrompts().chooseFromMenu (createRowMenu(), &panel.list, [target, safePanel] (int choice) {
        if (safePanel != nullptr)
            if (auto* chosen = asMpeModulator (target.get()))
                safePanel->model.applyRowMenuChoice (*chosen, choice);
    });
}

void MPEPanel::Model::deleteKeyPressed (int row)
{
    if (auto* mpe = getModulator (row))
        deferConnection (*panel.getMainController(), *mpe, false);

    panel.plotter.reset();
    panel.setCurrentTarget (nullptr);
    panel.repaint();
    panel.resized();
}

//==============================================================================
MPEPanel::MPEPanel (FloatingTile* parent)
    : FloatingTileContent (parent), data (getMainController()->getMidiAutomationHandler().getMPEData()), model (*this, data)
{
    list.setModel (&model);
    list.setRowHeight (36);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setWantsKeyboardFocus (true);

    enableButton.setClickingTogglesState (true);
    enableButton.setLookAndFeel (&lookAndFeel);
    enableButton.addListener (this);
    addAndMakeVisible (enableButton);

    setDefaultPanelColour (PanelColour::bgColour, juce::Colours::transparentBlack);
    setDefaultPanelColour (PanelColour::textColour, juce::Colours::white);
    setDefaultPanelColour (PanelColour::itemColour1, juce::Colour (0x80ffffff));
    setDefaultPanelColour (PanelColour::itemColour2, juce::Colour (0x1affffff));

    addAndMakeVisible (tableEditor);
    addAndMakeVisible (list);
    refreshTableColours();
    setWantsKeyboardFocus (true);

    data.addListener (this);
}

MPEPanel::~MPEPanel()
{
    plotter.reset();
    data.removeListener (this);
    list.setModel (nullptr);
    enableButton.setLookAndFeel (nullptr);
}

juce::Component* MPEPanel::getPlotter() const noexcept { return plotter.get(); }

void MPEPanel::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);

    lookAndFeel.bgColour = findPanelColour (PanelColour::bgColour);
    lookAndFeel.textColour = findPanelColour (PanelColour::textColour);
    lookAndFeel.itemColour1 = findPanelColour (PanelColour::itemColour1);
    lookAndFeel.itemColour2 = findPanelColour (PanelColour::itemColour2);
    lookAndFeel.font = getFont();

    list.setRowHeight (std::max (1, juce::roundToInt (getFont().getHeight() * 2.2f)));
    list.updateContent();
    refreshTableColours();
}

void MPEPanel::refreshTableColours()
{
    tableEditor.setFlatStyle (true);
    tableEditor.setColour (TableEditor::backgroundColourId, lookAndFeel.itemColour2.withAlpha ((juce::uint8) 0x0d));
    tableEditor.setColour (TableEditor::fillColourId, lookAndFeel.itemColour2);
    tableEditor.setColour (TableEditor::lineColourId, lookAndFeel.itemColour1);
    list.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, lookAndFeel.itemColour2);
}

void MPEPanel::mpeModeChanged (bool isEnabled)
{
    notifier.mode = isEnabled;
    notifier.dirty = true;
}

void MPEPanel::buttonClicked (juce::Button*)
{
    auto& controller = *getMainController();
    const auto shouldEnable = enableButton.getToggleState();

    controller.getKillStateHandler().deferToThread (
        controller.getMainSynthChain(),
        [shouldEnable] (Processor* chain) {
            chain->getMainController()->getMidiAutomationHandler().getMPEData().setMpeMode (shouldEnable);
            return SafeFunctionCall::Status::OK;
        },
        TargetThread::SampleLoadingThread);
}

MPEModulator* MPEPanel::getCurrentTarget() const { return asMpeModulator (currentTarget.get()); }

void MPEPanel::setCurrentTarget (MPEModulator* modulator)
{
    if (modulator != nullptr && modulator == getCurrentTarget())
        return;

    plotter.reset();
    currentTarget = modulator;

    if (modulator != nullptr)
    {
        tableEditor.attachTable (modulator->getTable (0));

        plotter = std::make_unique<ModulationPlotter> (getMainController()->getGlobalUIUpdater());
        addAndMakeVisible (*plotter);
        modulator->setPlotter (plotter.get());
        plotter->setFont (getFont());

        const auto item = lookAndFeel.itemColour2;
        plotter->setColour (Plotter::textColourId, lookAndFeel.textColour);
        plotter->setColour (Plotter::pathTopColourId, item.withAlpha ((juce::uint8) std::min (255, juce::roundToInt (item.getAlpha() * 1.05f))));
        plotter->setColour (Plotter::pathBottomColourId, item);
        plotter->setColour (Plotter::backgroundColourId, item.withAlpha ((juce::uint8) 0x0d));
        tableEditor.setColour (TableEditor::backgroundColourId, item.withAlpha ((juce::uint8) 0x0d));
    }

    repaint();
    resized();
}

void MPEPanel::deselectAll() { list.deselectAllRows(); }

bool MPEPanel::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey) && ! key.getModifiers().isShiftDown() && ! key.getModifiers().isCtrlDown()
        && ! key.getModifiers().isAltDown())
    {
        setCurrentTarget (nullptr);
        deselectAll();
        return true;
    }

    return false;
}

juce::StringArray MPEPanel::getRowNames() const
{
    juce::StringArray names;

    for (int i = 0; i < data.getNumConnected(); ++i)
        if (auto* modulator = data.getModulator (i))
            names.add (MPEData::getPrettyName (modulator->getId()));

    return names;
}

MPEPanel::Areas MPEPanel::getAreas() const
{
    Areas areas;

    // The tile places the panel below its title bar, so the areas start at the panel's top.
    if (auto* tile = getParentTile(); tile != nullptr && ! tile->getLayoutData().isFolded())
    {
        areas.width = tile->getWidth();
        areas.height = std::max (0, tile->getHeight() - (tile->isTitleBarShown() ? 18 : 0));
    }
    else if (tile == nullptr)
    {
        areas.width = getWidth();
        areas.height = getHeight();
    }

    const auto bar = std::min (areas.height, 32);
    const auto rest = areas.height - bar;
    const auto upper = rest / 2;

    auto top = juce::Rectangle<int> (0, bar, areas.width, upper);
    top.removeFromTop (std::min (top.getHeight(), 30));
    areas.header = top.removeFromTop (std::min (top.getHeight(), 30));
    areas.list = top;

    auto bottom = juce::Rectangle<int> (0, bar + upper, areas.width, rest - upper);
    areas.label = bottom.removeFromTop (std::min (bottom.getHeight(), 30));
    areas.editor = bottom;
    return areas;
}

void MPEPanel::resized()
{
    const auto areas = getAreas();
    const auto buttonHeight = areas.height < 32 ? std::max (0, areas.height - 4) : 28;
    enableButton.setBounds (2, 2, std::max (0, areas.width - 4), buttonHeight);

    const auto on = enableButton.getToggleState();
    list.setVisible (on);
    tableEditor.setVisible (on);

    if (plotter != nullptr)
        plotter->setVisible (on);

    if (! on)
        return;

    if (getCurrentTarget() != nullptr)
    {
        auto editor = areas.editor;
        tableEditor.setBounds (editor.removeFromLeft (editor.getWidth() / 2).reduced (2));

        if (plotter != nullptr)
            plotter->setBounds (editor.reduced (2));
    }
    else
    {
        tableEditor.setVisible (false);
    }

    list.setBounds (areas.list.reduced (2));
}

void MPEPanel::paint (juce::Graphics& g)
{
    const auto areas = getAreas();
    g.setFont (lookAndFeel.font);

    if (! enableButton.getToggleState())
    {
        g.setColour (lookAndFeel.textColour.withMultipliedAlpha (0.4f));
        g.drawText ("MPE is disabled", areas.header, juce::Justification::centred, true);
        return;
    }

    if (data.getNumConnected() > 0)
    {
        auto header = areas.header;

        for (size_t i = 0; i < columnWidths.size(); ++i)
        {
            const auto cell = header.removeFromLeft (std::min (columnWidths[i], header.getWidth()));
            g.setColour (lookAndFeel.itemColour2.withAlpha ((juce::uint8) 0x1a));
            g.fillRect (cell.reduced (1));
            g.setColour (lookAndFeel.textColour);
            g.drawText (columnNames[i], cell, juce::Justification::centred, true);
        }

        g.setColour (lookAndFeel.itemColour2.withAlpha ((juce::uint8) 0x1a));
        g.fillRect (header.reduced (1));
    }
    else
    {
        g.setColour (lookAndFeel.textColour.withMultipliedAlpha (0.4f));
        g.drawText ("No Active Modulations", areas.header, juce::Justification::centred, true);
    }

    if (getCurrentTarget() != nullptr)
    {
        auto label = areas.label;
        g.setColour (lookAndFeel.textColour);
        g.drawText ("Curve", label.removeFromLeft (std::min (label.getWidth(), areas.width / 2)), juce::Justification::centred, true);
        g.drawText ("Plot", label.removeFromLeft (std::min (label.getWidth(), areas.width / 2)), juce::Justification::centred, true);
    }
}
} // namespace vexa
