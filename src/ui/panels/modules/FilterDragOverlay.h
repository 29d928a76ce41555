#pragma once

#include "ui/style/look_and_feel/FilterDragOverlayLookAndFeelMethods.h"
#include "ui/style/PathFactory.h"
#include "ui/style/look_and_feel/PopupLookAndFeel.h"
#include "ui/tiles/panels/PanelWithProcessorConnection.h"
#include "ui/widgets/displays/AnalyserDisplays.h"
#include "ui/widgets/displays/FilterGraph.h"

namespace vexa
{
class CurveEq;

/** Edits a parametric equaliser: the response of its bands, with one numbered handle a band. Dragging a handle sets
    frequency and gain, shift-dragging or the wheel its Q, a press on an empty spot adds a band, and menus delete, enable
    and retype bands. Every edit can go through an undo manager. Message thread only.
*/
class FilterDragOverlay : public juce::Component, public juce::SettableTooltipClient, private Processor::OtherListener, private juce::Timer
{
public:
    using LookAndFeelMethods = FilterDragOverlayLookAndFeelMethods;

    /** The icons of the band types: "low-pass", "high-pass", "low-shelf", "high-shelf" and "peak". A name is matched as a
        documentation link is, so "Low Pass" finds "low-pass"; one that begins with "http" is taken as it stands.
    */
    class Factory final : public PathFactory
    {
    public:
        Factory();
        juce::Path createPath (const juce::String& name) const override;
    };
    using DragData = LookAndFeelMethods::DragData;

    /** One band's handle, 24 pixels square; the overlay draws it. */
    class FilterDragComponent;

    /** Adds or removes one band, and puts it back where it was. */
    class FilterResizeAction;

    /** The "DraggableFilterPanel". */
    class Panel;

    /** The spectrum of the equaliser's analyser buffer, under the response. */
    class FFTDisplay final : public juce::Component, public FFTDisplayBase
    {
    public:
        explicit FFTDisplay (FilterDragOverlay&);

        double getSampleRate() const override;
        juce::Colour getColourFor (int colourId) override;
        void paint (juce::Graphics&) override;

    private:
        FilterDragOverlay& overlay;
    };

    explicit FilterDragOverlay (CurveEq&);
    ~FilterDragOverlay() override;

    void setUndoManager (juce::UndoManager* manager) noexcept { undoManager = manager; }
    void setAllowFilterResizing (bool shouldAllow) noexcept { allowFilterResizing = shouldAllow; }
    void setAllowContextMenu (bool shouldAllow) noexcept { allowContextMenu = shouldAllow; }
    void setResetOnDoubleClick (bool shouldReset) noexcept { resetOnDoubleClick = shouldReset; }
    void setGainRange (double range);

    /** 0 offers the analyser in the menu, 1 does not, 2 hides the spectrum as well. */
    void setSpectrumAnalyserMode (int mode);
    void setFont (const juce::Font& newFont) { font = newFont; }

    int getNumHandles() const noexcept { return (int) handles.size(); }
    juce::Point<int> getPosition (int bandIndex) const;

    /** In the overlay's coordinates. */
    double xToFreq (float x) const;
    double gainFromY (float y) const;
    juce::String getTooltipFor (juce::Point<float>) const;

    void setEqAttribute (int parameter, int bandIndex, float value);
    float getEqAttribute (int parameter, int bandIndex) const;

    /** Tells the EQ's listeners of a selected band with the given notification. -1 selects none. */
    void selectDragger (int index, juce::NotificationType = juce::sendNotificationSync);
    int getSelectedIndex() const noexcept { return selectedIndex; }

    /** The menus, -1 for the global one; the answer comes later. */
    void fillPopupMenu (juce::PopupMenu&, int bandIndex);
    void popupMenuAction (int result, int bandIndex);

    void addBandAt (juce::Point<float>);
    void removeBand (int index);

    void updateFilters();
    void updatePositions();
    void updateCoefficients();

    /** The graph draws each band as enabled or not, as the EQ holds it now. */
    void updateEnabledStates();

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

    FilterGraph& getGraph() noexcept { return filterGraph; }
    FFTDisplay& getSpectrum() noexcept { return *fftDisplay; }

private:
    void otherChange (Processor*) override;
    friend class FilterDragComponent;

    void timerCallback() override;
    void showMenu (int bandIndex, juce::Component& target, std::function<void()> onClosed = {});
    LookAndFeelMethods& getHandleLookAndFeel();

    const int offset = 12;
    juce::Font font;
    PopupLookAndFeel popupLookAndFeel;
    juce::WeakReference<Processor> eq;
    std::unique_ptr<FFTDisplay> fftDisplay;
    FilterGraph filterGraph;
    juce::UndoManager* undoManager = nullptr;
    int spectrumAnalyserMode = 0;
    bool allowContextMenu = true, resetOnDoubleClick = false, allowFilterResizing = true;
    double gainRange = 24.0;
    LookAndFeelMethods defaultHandleLookAndFeel;
    int selectedIndex = -1;
    juce::ComponentBoundsConstrainer constrainer;
    std::vector<std::unique_ptr<FilterDragComponent>> handles;
};

class FilterDragOverlay::Panel final : public PanelWithProcessorConnection
{
public:
    static constexpr auto typeId = "DraggableFilterPanel";

    enum SpecialPanelIds
    {
        AllowFilterResizing = numConnectionProperties,
        AllowDynamicSpectrumAnalyser,
        UseUndoManager,
        ResetOnDoubleClick,
        AllowContextMenu,
        GainRange,
        numSpecialPanelIds
    };

    explicit Panel (FloatingTile* parent);

    juce::Identifier getPanelTypeId() const override { return typeId; }
    juce::Identifier getProcessorTypeId() const override { return "CurveEq"; }

    juce::var toDynamicObject() const override;
    void fromDynamicObject (const juce::var&) override;

protected:
    std::unique_ptr<juce::Component> createContentComponent (int index) override;
    void fillModuleList (juce::StringArray& ids) override;
};
} // namespace vexa
