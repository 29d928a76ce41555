#pragma once

#include "core/controller/automation/MPEData.h"
#include "ui/style/look_and_feel/PopupLookAndFeel.h"
#include "ui/tiles/FloatingTileContent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
/** The "MPEPanel": switches MPE on and off and lists the modulators that take part, each with a button that removes it.
    The MPE data's notifications may come from any thread; a timer takes them to the screen.
*/
class MPEPanel final : public FloatingTileContent,
                       public juce::Component,
                       public MidiControllerAutomationHandler::MPEData::Listener,
                       private juce::ListBoxModel,
                       private juce::Timer
{
public:
    static constexpr auto typeId = "MPEPanel";

    explicit MPEPanel (FloatingTile* parent);
    ~MPEPanel() override;

    juce::Identifier getPanelTypeId() const override { return typeId; }
    void fromDynamicObject (const juce::var&) override;

    juce::TextButton& getEnableButton() noexcept { return enableButton; }
    juce::ListBox& getList() noexcept { return list; }

    /** The rows: each connected modulator's display name. */
    juce::StringArray getRowNames() const;

    void mpeModeChanged (bool isEnabled) override;
    void mpeModulatorAssigned (Processor*, bool) override { dirty = true; }
    void mpeDataReloaded() override { dirty = true; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void timerCallback() override;

    MidiControllerAutomationHandler::MPEData& data;
    PopupLookAndFeel lookAndFeel;
    juce::TextButton enableButton { "Enable MPE Mode" };
    juce::ListBox list;
    std::atomic<bool> mode { false }, dirty { true };
    int shownRows = -1;
};
} // namespace vexa
