#pragma once

#include "ui/tiles/FloatingTileContent.h"
#include "ui/tiles/panels/PanelWithProcessorConnection.h"
#include "ui/widgets/controls/ToggleButtonList.h"

// The panels that show MIDI activity, channels and sources, and the levels of a routing matrix.
namespace vexa
{
/** The "ActivityLed": lights while MIDI comes in. */
class ActivityLedPanel final : public FloatingTileContent, public juce::Component, private juce::Timer
{
public:
    static constexpr auto typeId = "ActivityLed";

    enum SpecialPanelIds
    {
        ShowMidiLabel = numBaseProperties,
        MidiLabel,
        UseMidiPath,
        Base64MidiPath,
        numSpecialPanelIds
    };

    explicit ActivityLedPanel (FloatingTile* parent);

    juce::Identifier getPanelTypeId() const override { return typeId; }

    juce::var toDynamicObject() const override;
    void fromDynamicObject (const juce::var&) override;

    const juce::Path& getPath() const noexcept { return path; }
    bool isLit() const noexcept { return lit; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override;

    bool showLabel = true, usePath = false, lit = false;
    juce::String label { "MIDI" }, pathText;
    juce::Path path;
};

/** The "MatrixPeakMeter": the channel levels of a module's routing matrix. */
class MatrixPeakMeter final : public PanelWithProcessorConnection
{
public:
    static constexpr auto typeId = "MatrixPeakMeter";

    enum SpecialPanelIds
    {
        SegmentLedSize = numConnectionProperties,
        UseSourceChannels,
        ChannelIndexes,
        UpDecayTime,
        DownDecayTime,
        SkewFactor,
        PaddingSize,
        ShowMaxPeak,
        numSpecialPanelIds
    };

    explicit MatrixPeakMeter (FloatingTile* parent);

    juce::Identifier getPanelTypeId() const override { return typeId; }

    juce::var toDynamicObject() const override;
    void fromDynamicObject (const juce::var&) override;

    /** The share that a level keeps of its new peak per block, for a time in milliseconds; 1 for no time. */
    static float getPeakFactor (double timeMs, double blocksPerSecond);

protected:
    std::unique_ptr<juce::Component> createContentComponent (int index) override;
    void fillModuleList (juce::StringArray& ids) override;

private:
    class InternalComp;

    float segmentLedSize = 0.0f, upDecayTime = 0.0f, downDecayTime = 0.0f, skewFactor = 1.0f, paddingSize = 1.0f, showMaxPeak = 1.0f;
    bool useSourceChannels = false;
    juce::Array<int> channelIndexes;
};

/** "MidiChannelList" and "MidiSources": a list of toggles in a viewport. */
class MidiTogglePanel : public FloatingTileContent, public juce::Component, protected ToggleButtonList::Listener
{
public:
    MidiTogglePanel (FloatingTile* parent, const juce::StringArray& rows);
    ~MidiTogglePanel() override;

    ToggleButtonList& getList() noexcept { return list; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    void resized() override;
    void paint (juce::Graphics& g) override { g.fillAll (findPanelColour (PanelColour::bgColour)); }

protected:
    juce::Viewport viewport;
    ToggleButtonList list;
    std::unique_ptr<juce::LookAndFeel> lookAndFeel;
};

/** The master chain's channel filter: all channels, and each of the sixteen. */
class MidiChannelPanel final : public MidiTogglePanel
{
public:
    static constexpr auto typeId = "MidiChannelList";

    explicit MidiChannelPanel (FloatingTile* parent);

    juce::Identifier getPanelTypeId() const override { return typeId; }

private:
    void rowToggled (ToggleButtonList*, int row, bool state) override;
};

/** The plug-in has no MIDI devices of its own to offer, so the list stays empty. */
class MidiSourcePanel final : public MidiTogglePanel
{
public:
    static constexpr auto typeId = "MidiSources";

    explicit MidiSourcePanel (FloatingTile* parent);

    juce::Identifier getPanelTypeId() const override { return typeId; }
    bool wantsTitleBar() const override { return false; }

private:
    void rowToggled (ToggleButtonList*, int, bool) override {}
};
} // namespace vexa
