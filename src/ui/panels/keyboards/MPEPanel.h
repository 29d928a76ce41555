#pragma once

#include "core/controller/automation/MPEData.h"
#include "ui/style/PathFactory.h"
#include "ui/style/look_and_feel/PopupLookAndFeel.h"
#include "ui/tiles/FloatingTileContent.h"
#include "ui/widgets/editors/TableEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
class MPEModulator;
class ModulationPlotter;

/** The "MPEPanel": switches MPE on and off and edits the MPE modulators of the module tree. The upper half lists the
    connected modulators, one row each, and a last row adds one that is not connected yet; the lower half shows the curve
    and the output of the selected one. The MPE data's notifications may come from any thread; a timer takes them to the
    screen.
*/
class MPEPanel final : public FloatingTileContent,
                       public juce::Component,
                       public MidiControllerAutomationHandler::MPEData::Listener,
                       private juce::Button::Listener
{
public:
    static constexpr auto typeId = "MPEPanel";

    /** The drawing of the panel's button, rows and controls, in copies of the panel's colours and font. */
    class LookAndFeel final : public PopupLookAndFeel
    {
    public:
        LookAndFeel();

        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool isMouseOver, bool isButtonDown) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isButtonDown) override;
        void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH,
                           juce::ComboBox&) override;
        void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
        void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos,
                               juce::Slider::SliderStyle, juce::Slider&) override;

        juce::Colour bgColour { juce::Colours::transparentBlack }, textColour { juce::Colours::white },
            itemColour1 { juce::Colour (0x1affffff) }, itemColour2 { juce::Colour (0x80ffffff) };
        juce::Font font { 14.0f };
    };

    /** The icons: "delete", "bypass" and one for each gesture. */
    class Factory final : public PathFactory
    {
    public:
        Factory();

        juce::String getId() const override { return "MPE"; }
        juce::Path createPath (const juce::String& name) const override;
    };

    /** Turns the MPE data's notifications into a refresh of the panel on the message thread. */
    class Notifier final : private juce::Timer
    {
    public:
        explicit Notifier (MPEPanel&);

        /** Runs a refresh that is pending now, and clears it. */
        void flush();

        std::atomic<bool> mode { false }, dirty { false };

    private:
        void timerCallback() override { flush(); }

        MPEPanel& panel;
    };

    class Model final : public juce::ListBoxModel
    {
    public:
        class Row;
        class LastRow;

        Model (MPEPanel&, MidiControllerAutomationHandler::MPEData&);

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
        juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
        void listBoxItemClicked (int row, const juce::MouseEvent&) override;
        void deleteKeyPressed (int row) override;

        /** The context menu of a row, and what its items do. */
        static juce::PopupMenu createRowMenu();
        void applyRowMenuChoice (MPEModulator&, int choice);

        MPEModulator* getModulator (int row) const;

    private:
        MPEPanel& panel;
        MidiControllerAutomationHandler::MPEData& data;
    };

    explicit MPEPanel (FloatingTile* parent);
    ~MPEPanel() override;

    juce::Identifier getPanelTypeId() const override { return typeId; }
    void fromDynamicObject (const juce::var&) override;

    juce::TextButton& getEnableButton() noexcept { return enableButton; }
    juce::ListBox& getList() noexcept { return list; }
    TableEditor& getTableEditor() noexcept { return tableEditor; }
    juce::Component* getPlotter() const noexcept;
    Notifier& getNotifier() noexcept { return notifier; }
    LookAndFeel& getPanelLookAndFeel() noexcept { return lookAndFeel; }

    /** The rows of connected modulators: each one's display name. */
    juce::StringArray getRowNames() const;

    /** Selects a modulator: its curve goes into the table editor, its output into a new plotter. Null clears both. */
    void setCurrentTarget (MPEModulator*);
    MPEModulator* getCurrentTarget() const;

    void mpeModeChanged (bool isEnabled) override;
    void mpeModulatorAssigned (Processor*, bool) override { notifier.dirty = true; }
    void mpeDataReloaded() override { notifier.dirty = true; }
    void mpeModulatorAmountChanged() override { notifier.dirty = true; }

    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    struct Areas
    {
        juce::Rectangle<int> header, list, label, editor;
        int width = 0, height = 0, top = 0;
    };

    Areas getAreas() const;
    void buttonClicked (juce::Button*) override;
    void refreshTableColours();
    void deselectAll();

    MidiControllerAutomationHandler::MPEData& data;
    LookAndFeel lookAndFeel;
    Notifier notifier { *this };
    Model model;
    juce::ListBox list;
    juce::TextButton enableButton { "Enable MPE Mode" };
    TableEditor tableEditor;
    std::unique_ptr<ModulationPlotter> plotter;
    juce::WeakReference<Processor> currentTarget;

    friend class Notifier;
    JUCE_DECLARE_WEAK_REFERENCEABLE (MPEPanel)
};
} // namespace vexa
