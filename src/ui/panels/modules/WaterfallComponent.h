/*
 * Declares a view of a wavetable sound and the panel that hosts it. getDisplayData supplies a
 * sound and a position to the timer callback, which updates the cached paths and the index that
 * paint reads. The view shares ownership of its sound, so the tables it draws stay alive even if
 * the synthesiser lets go of them. The panel keeps its own displacement, so new content can start
 * with it and it can be stored with the layout.
 */
#pragma once

#include "base/async/PooledUIUpdater.h"
#include "modules/synths/WavetableSound.h"
#include "ui/style/look_and_feel/WaterfallLookAndFeelMethods.h"
#include "ui/tiles/panels/PanelWithProcessorConnection.h"

namespace vexa
{
/** The tables of a wavetable sound drawn as a waterfall: up to 64 lines, each later one a little higher and further right,
    the one that plays brighter. Message thread.
*/
class WaterfallComponent final : public juce::Component, public PooledUIUpdater::SimpleTimer
{
public:
    using LookAndFeelMethods = WaterfallLookAndFeelMethods;

    // One answer to the timer; left at its defaults it means no sound, which empties the drawing.
    struct DisplayData
    {
        float position = 0.0f;
        WavetableSound::Ptr sound;
    };

    // Joins a JUCE look and feel with the waterfall's methods, so that one object can be set on
    // the component and found again by a cast in paint.
    struct DefaultLookAndFeel : juce::LookAndFeel_V3, LookAndFeelMethods
    {
    };

    /** The "WavetableWaterfall" panel. */
    class Panel;

    WaterfallComponent (MainController&, WavetableSound::Ptr);
    ~WaterfallComponent() override;

    void setDisplacement (juce::Point<float>);
    juce::Point<float> getDisplacement() const noexcept { return displacement; }

    // Called on each timer tick. It may be empty, and the tick then does nothing.
    std::function<DisplayData()> getDisplayData;

    int getNumPaths() const noexcept { return paths.size(); }
    int getCurrentTableIndex() const noexcept { return currentTableIndex; }

    void timerCallback() override;
    void rebuildPaths();

    void paint (juce::Graphics&) override;
    void resized() override { rebuildPaths(); }

private:
    juce::Point<float> displacement { 0.25f, 1.0f };
    WavetableSound::Ptr sound;
    // An index into paths, -1 until the timer first sets it.
    int currentTableIndex = -1;
    bool isStereo = false;
    // Built by rebuildPaths for the current size. Silent tables have no entry, so there can be
    // fewer paths than tables even below 64.
    juce::Array<juce::Path> paths;
    DefaultLookAndFeel laf;
};

class WaterfallComponent::Panel final : public PanelWithProcessorConnection
{
public:
    static constexpr auto typeId = "WavetableWaterfall";

    enum SpecialPanelIds
    {
        // Continues the base's numbering, so the two sets of property ids don't collide.
        Displacement = numConnectionProperties,
        numSpecialPanelIds
    };

    explicit Panel (FloatingTile* parent);

    juce::Identifier getPanelTypeId() const override { return typeId; }
    juce::Identifier getProcessorTypeId() const override { return "WavetableSynth"; }
    bool hasSubIndex() const override { return true; }

    juce::var toDynamicObject() const override;
    void fromDynamicObject (const juce::var&) override;

protected:
    std::unique_ptr<juce::Component> createContentComponent (int index) override;
    void fillModuleList (juce::StringArray& ids) override;

    /** The key of each wavetable sound, with note 60 in octave 1. */
    void fillIndexList (juce::StringArray& names) override;

private:
    // Equal to the default registered in the constructor; keep the two in step.
    juce::Point<float> displacement { 0.25f, 1.0f };
};
} // namespace vexa
