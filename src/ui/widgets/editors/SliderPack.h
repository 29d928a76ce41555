#pragma once

#include "data/SliderPackData.h"
#include "ui/widgets/MessageThreadCall.h"
#include "ui/widgets/editors/EditorBase.h"

namespace vexa
{
/** A row of bars whose values are drawn with the mouse. A drag with the right button lays a straight line across them. */
class SliderPack : public ComplexDataUIBase::EditorBase,
                   public juce::Component,
                   public juce::SettableTooltipClient,
                   public juce::Timer,
                   private SliderPackData::Listener
{
public:
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;

        virtual void drawSliderPackBackground (juce::Graphics&, SliderPack&);
        virtual void drawSliderPackFlashOverlay (juce::Graphics&, SliderPack&, int index, juce::Rectangle<int> bounds, float intensity);
        virtual void drawSliderPackRightClickLine (juce::Graphics&, SliderPack&, juce::Line<float>);
        virtual void drawSliderPackTextPopup (juce::Graphics&, SliderPack&, const juce::String& text);
    };

    struct SliderLookAndFeel : juce::LookAndFeel_V3, LookAndFeelMethods
    {
        juce::Font getLabelFont (juce::Label&) override;
        void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float, float, float, juce::Slider::SliderStyle,
                               juce::Slider&) override;
        void drawLinearSliderBackground (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider::SliderStyle,
                                         juce::Slider&) override
        {
        }
    };

    /** Without data it edits 128 values of its own. Its colours are those of juce::Slider. */
    explicit SliderPack (SliderPackData* = nullptr);
    ~SliderPack() override;

    void setEditedObject (ComplexDataUIBase*) override;
    void setSliderPackData (SliderPackData*);
    SliderPackData* getData() const noexcept { return data; }

    /** Each bar is a component, and the count comes from the data: more than a screen has pixels would only cost memory. The
        values past the last bar are kept, but not shown.
    */
    static constexpr int maxNumBars = 4096;

    int getNumSliders() const noexcept { return sliders.size(); }
    double getValue (int index) const { return data != nullptr ? data->getValue (index) : 0.0; }

    /** The listener goes to the current data. */
    void addListener (SliderPackData::Listener*);

    /** Keeps a drag away from the data until the mouse is released, and makes it one undoable change. */
    void setCallbackOnMouseUp (bool shouldWait) noexcept { callbackOnMouseUp = shouldWait; }

    /** A click switches a bar between the ends of the range, or to its middle with a modifier key. On at first. */
    void setStepSequencerMode (bool shouldToggle) noexcept { stepSequencerMode = shouldToggle; }

    void setFlashActive (bool);
    void setShowValueOverlay (bool);
    void setSuffix (const juce::String& newSuffix) { suffix = newSuffix; }

    /** Where the bars begin and end, from 0 to 1. It counts only while there is one more than there are bars. */
    void setSliderWidths (const juce::Array<juce::var>& boundaries);

    /** Takes the values from the data. */
    void updateSliders();

    /** Takes the number of bars and their range as well. */
    void updateSliderRange();

    int getCurrentlyDraggedSliderIndex() const noexcept { return currentlyDragged; }
    double getCurrentlyDraggedSliderValue() const noexcept { return currentlyDraggedValue; }

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void colourChanged() override;
    void lookAndFeelChanged() override { colourChanged(); }
    void timerCallback() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    void sliderValuesChanged (SliderPackData*, int) override { valueUpdate.call(); }
    void sliderCountChanged (SliderPackData*) override { countUpdate.post(); }
    void displayedIndexChanged (SliderPackData*, int index) override;

    bool canEdit() const { return isEnabled() && data != nullptr && ! sliders.isEmpty() && ! getLocalBounds().isEmpty(); }
    bool hasCustomWidths() const noexcept { return sliderWidths.size() == sliders.size() + 1; }

    int getIndexAt (float x) const;
    double getValueAt (float y) const;
    double getToggleTarget (int index, juce::ModifierKeys) const;

    void showDisplayedIndex();
    void drawValueAt (juce::Point<float>);
    void setBar (int index, double value);
    void applyLine (juce::Line<float>);
    void writeAllBars();

    const SliderPackData::Ptr ownedData;
    juce::WeakReference<SliderPackData> data;
    juce::OwnedArray<juce::Slider> sliders;
    juce::Array<juce::var> sliderWidths;
    std::vector<float> flashAlphas;
    std::optional<juce::Line<float>> rightClickLine;
    juce::String suffix;

    bool stepSequencerMode = true, callbackOnMouseUp = false, isDragging = false, shiftHover = false;
    int currentlyDragged = -1, flashedIndex = -1;
    double currentlyDraggedValue = 0.0, toggleTarget = 0.0;
    std::atomic<int> displayedIndex { -1 };

    MessageThreadCall valueUpdate { [this] { updateSliders(); } };
    MessageThreadCall countUpdate { [this] { updateSliderRange(); } };
    MessageThreadCall indexUpdate { [this] { showDisplayedIndex(); } };
};
} // namespace vexa
