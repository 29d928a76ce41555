#pragma once

#include "ui/style/look_and_feel/GlobalVexaLookAndFeel.h"
#include "ui/tiles/FloatingTileContent.h"

namespace vexa
{
class MainController;

/** The compact settings page: zoom, OpenGL, streaming mode, voice limit, clearing the MIDI assignments, the sample folder
    and the debug log. Message thread only.
*/
class CustomSettingsWindow final : public juce::Component, public juce::ComboBox::Listener, public juce::Button::Listener
{
public:
    /** The rows, in layout order. */
    enum class Row
    {
        Driver = 0,
        Device,
        Output,
        BufferSize,
        SampleRate,
        GlobalBPM,
        ScaleFactor,
        UseOpenGL,
        StreamingMode,
        VoiceAmountMultiplier,
        ClearMidiCC,
        SampleLocation,
        DebugMode,
        numRows
    };

    static constexpr int numRows = (int) Row::numRows;
    static constexpr int textColourId = 0x000F1244;

    static const std::array<const char*, numRows + 1>& getPropertyIds();

    CustomSettingsWindow (MainController&, bool buildEntriesNow);
    ~CustomSettingsWindow() override;

    void rebuildEntries();

    void setRowEnabled (Row row, bool shouldBeOn) { rowsOn[(size_t) row] = shouldBeOn; }
    bool isRowEnabled (Row row) const noexcept { return rowsOn[(size_t) row]; }

    void setZoomFactors (const juce::Array<double>&);
    const juce::Array<double>& getZoomFactors() const noexcept { return zoomFactors; }

    void setFont (const juce::Font& newFont) { font = newFont; }

    /** The control of a row: a choice box or a button. */
    juce::Component& getControl (Row row) const { return *controls[(size_t) row]; }

    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void resized() override;
    void paint (juce::Graphics&) override;

private:
    juce::ComboBox& box (Row row) const { return dynamic_cast<juce::ComboBox&> (*controls[(size_t) row]); }

    GlobalVexaLookAndFeel lookAndFeel;
    juce::Font font;
    std::array<bool, numRows> rowsOn;
    juce::Array<double> zoomFactors { 0.5, 0.75, 1.0, 1.25, 1.5, 2.0 };
    MainController& controller;
    std::unique_ptr<juce::LookAndFeel> scriptedLookAndFeel;
    std::array<std::unique_ptr<juce::Component>, numRows> controls;
};

/** The "CustomSettings" panel: a settings page in a viewport, with the rows its properties switch on. */
class CustomSettingsWindowPanel final : public FloatingTileContent, public juce::Component
{
public:
    static constexpr auto typeId = "CustomSettings";

    explicit CustomSettingsWindowPanel (FloatingTile* parent);
    ~CustomSettingsWindowPanel() override;

    juce::Identifier getPanelTypeId() const override { return typeId; }
    bool wantsTitleBar() const override { return false; }

    juce::var toDynamicObject() const override;
    void fromDynamicObject (const juce::var&) override;

    CustomSettingsWindow& getWindow() noexcept { return *window; }

    void resized() override;
    void paint (juce::Graphics& g) override { g.fillAll (findPanelColour (PanelColour::bgColour)); }

private:
    std::unique_ptr<juce::LookAndFeel> scriptedLookAndFeel;
    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<CustomSettingsWindow> window;
};
} // namespace vexa
