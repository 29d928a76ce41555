#pragma once

#include "nodes/editor/NodalisExtraComponent.h"
#include "nodes/graph/data/DynamicDataSlot.h"
#include "ui/style/look_and_feel/NodalisComboBoxLookAndFeel.h"
#include "ui/widgets/controls/VexaShapeButton.h"
#include "ui/widgets/audio/VexaAudioThumbnail.h"
#include "ui/widgets/displays/AhdsrGraph.h"
#include "ui/widgets/displays/FilterGraph.h"
#include "ui/widgets/displays/RingBufferComponentBase.h"
#include "ui/widgets/editors/ComplexDataEditors.h"
#include "ui/widgets/editors/SliderPack.h"
#include "ui/widgets/editors/TableEditor.h"

namespace nodalis::data::ui::pimpl
{
/** The look-and-feel of the displays of a node's data: dark boxes, drawn in the colour of the node they belong to. */
class complex_ui_laf : public vexa::NodalisComboBoxLookAndFeel,
                       public vexa::TableEditor::LookAndFeelMethods,
                       public vexa::SliderPack::LookAndFeelMethods,
                       public vexa::VexaAudioThumbnail::LookAndFeelMethods,
                       public vexa::FilterGraph::LookAndFeelMethods,
                       public vexa::RingBufferComponentBase::LookAndFeelMethods,
                       public vexa::AhdsrGraph::LookAndFeelMethods
{
public:
    /** The colour of the node component around the component, or 0xffdadada. */
    static juce::Colour getNodeColour (const juce::Component*);

    /** The dark box of every display, square-cornered. */
    static constexpr juce::uint32 boxBackground = 0xff262626, boxOutline = 0xff060609;
    static void drawBox (juce::Graphics&, juce::Rectangle<float>);

    /** A rounded toggle box with its text: filled when on, outlined when off, brighter while pressed. */
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool isMouseOver, bool isButtonDown) override;

    /** The text is part of the background. */
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}

    /** Only the bars of a slider pack; other sliders stay blank. */
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;

    bool closesPath() const override { return false; }
    void drawTableBackground (juce::Graphics&, vexa::TableEditor&, juce::Rectangle<float> area, double rulerPosition) override;

    /** A quarter grid, the curve dashed, and bold up to where a lookup table is being read. */
    void drawTablePath (juce::Graphics&, vexa::TableEditor&, const juce::Path&, juce::Rectangle<float> area, float lineThickness) override;
    void drawTablePoint (juce::Graphics&, vexa::TableEditor&, juce::Rectangle<float> area, bool isEdge, bool isHover, bool isDragged) override;
    void drawTableRuler (juce::Graphics&, vexa::TableEditor&, juce::Rectangle<float> area, float lineThickness, double rulerPosition) override;
    void drawPointValueLabel (juce::Graphics&, vexa::TableEditor&, const juce::Font&, const juce::String& text, juce::Rectangle<int>) override;

    void drawThumbnailBackground (juce::Graphics&, vexa::VexaAudioThumbnail&, bool areaIsEnabled, juce::Rectangle<int>) override;
    void drawThumbnailPath (juce::Graphics&, vexa::VexaAudioThumbnail&, bool areaIsEnabled, const juce::Path&) override;

    /** A text beginning with "Drop" sits in the middle, any other in the top right corner. */
    void drawThumbnailText (juce::Graphics&, vexa::VexaAudioThumbnail&, const juce::String&, juce::Rectangle<float>) override;

    void drawFilterBackground (juce::Graphics&, vexa::FilterGraph&) override;
    void drawFilterPath (juce::Graphics&, vexa::FilterGraph&, const juce::Path& response) override;
    void drawFilterGridLines (juce::Graphics&, vexa::FilterGraph&, const juce::Path& grid) override;

    void drawAnalyserBackground (juce::Graphics&, vexa::RingBufferComponentBase&, juce::Rectangle<float> area) override;
    void drawAnalyserPath (juce::Graphics&, vexa::RingBufferComponentBase&, const juce::Path&) override;
    void drawAnalyserGrid (juce::Graphics&, vexa::RingBufferComponentBase&, const juce::Path& grid) override;
    void drawGonioMeterDots (juce::Graphics&, vexa::RingBufferComponentBase&, const juce::RectangleList<float>& dots, int index) override;

    void drawSliderPackBackground (juce::Graphics&, vexa::SliderPack&) override;
    void drawSliderPackFlashOverlay (juce::Graphics&, vexa::SliderPack&, int index, juce::Rectangle<int> bounds, float intensity) override;

    void drawAhdsrBackground (juce::Graphics&, vexa::AhdsrGraph&) override;
    void drawAhdsrPath (juce::Graphics&, vexa::AhdsrGraph&, const juce::Path&, bool isActive) override;
    void drawAhdsrBall (juce::Graphics&, vexa::AhdsrGraph&, juce::Point<float> position) override;

private:
    /** Fills the path faintly and strokes it, two pixels inside the display. */
    static void drawInsidePath (juce::Graphics&, const juce::Component&, const juce::Path&, juce::Colour stroke, float thickness);
};

/** What every editor of a slot's object shares: it is told of each object that the slot binds. */
class editor_base : public NodalisExtraComponent<data::pimpl::dynamic_base>, public vexa::ComplexDataUIBase::SourceListener
{
public:
    editor_base (data::pimpl::dynamic_base* slot, vexa::PooledUIUpdater* updater);
    ~editor_base() override;

    /** A 500 by 400 JSON editor of the buffer's properties, in the root popup of the floating tile around the component.
        An applied object sets each of its properties; anything else changes nothing. Null without a floating tile.
    */
    static juce::Component* showProperties (vexa::SimpleRingBuffer&, juce::Component* attachedTo);

private:
    juce::WeakReference<data::pimpl::dynamic_base> watchedSlot;
};

/** The part of the slot editor that does not depend on the kind of data. */
class slot_editor : public editor_base, private juce::Button::Listener
{
public:
    ~slot_editor() override;

    void sourceHasChanged (vexa::ComplexDataUIBase*, vexa::ComplexDataUIBase* newSource) override;

    /** Replaces the inner editor with one for the current object. Nothing without an object. */
    void rebuildEditor();

    /** On while the slot uses a shared object. */
    void refreshSlotButton();

    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    juce::Component* getDataEditor() const noexcept { return dataEditor.get(); }
    juce::Button& getSlotButton() noexcept { return slotButton; }
    const juce::Path& getOutline() const noexcept { return outline; }

    /** The menu's texts, in the order of their ids from 1; the display buffers add "Edit Properties" (9000). */
    juce::PopupMenu createSlotMenu() const;

    /** What a chosen item of the slot menu does. */
    void performSlotMenuResult (int result);

    static juce::String getKindName (plyx::ExternalData::DataType);

protected:
    slot_editor (data::pimpl::dynamic_base* slot, vexa::PooledUIUpdater* updater, bool withDragArea, bool isDisplayBuffer);

    /** Called by the constructor of the final class, once its editor maker works. */
    void initialise();

    /** The dashed frame around the data editor where it now is; a layout of its own calls it after placing it. */
    void rebuildOutline();

    virtual std::unique_ptr<juce::Component> createInnerEditor (vexa::ComplexDataUIBase&) = 0;

private:
    void buttonClicked (juce::Button*) override;
    void setInnerEditor (vexa::ComplexDataUIBase&);

    plyx::ExternalData::Factory iconFactory;
    vexa::VexaShapeButton slotButton;
    juce::Path outline;
    vexa::PooledUIUpdater* updater;
    juce::WeakReference<vexa::ComplexDataUIBase> currentData;
    std::unique_ptr<juce::Component> dataEditor;
    std::unique_ptr<juce::Component> dragArea;
    float lastScale = 1.0f;
    const bool hasDragArea, displayBuffer;

    JUCE_DECLARE_WEAK_REFERENCEABLE (slot_editor)

    // Made on the message thread, so that a rebinding on another thread only copies it.
    juce::WeakReference<slot_editor> self;
};

/** How each kind of inner editor is made. The ring buffer's property object makes its display. */
template <typename Editor>
std::unique_ptr<juce::Component> createInnerEditorFor (vexa::ComplexDataUIBase& data)
{
    if constexpr (std::is_same_v<Editor, vexa::RingBufferComponentBase>)
    {
        if (auto* rb = dynamic_cast<vexa::SimpleRingBuffer*> (&data))
            return vexa::createDisplayComponent (*rb);

        return nullptr;
    }
    else if constexpr (std::is_same_v<Editor, vexa::TableEditor>)
        return std::make_unique<vexa::TableEditor> (nullptr, nullptr);
    else
        return std::make_unique<Editor>();
}

/** The editor of one data slot: the object's own editor, the slot button with its menu, and optionally a drag area. */
template <typename Slot, typename Data, typename Editor, bool withDragArea>
class editorT : public slot_editor
{
public:
    editorT (vexa::PooledUIUpdater* updater, data::pimpl::dynamic_base* slot)
        : slot_editor (slot, updater, withDragArea, std::is_same_v<Data, vexa::SimpleRingBuffer>)
    {
        initialise();
    }

protected:
    std::unique_ptr<juce::Component> createInnerEditor (vexa::ComplexDataUIBase& data) override
    {
        if (dynamic_cast<Data*> (&data) == nullptr)
            return nullptr;

        return createInnerEditorFor<Editor> (data);
    }
};

/** The slot editor that suits the slot's kind, as the nodes without an editor of their own show it. */
std::unique_ptr<juce::Component> createDefaultSlotEditor (data::pimpl::dynamic_base&, vexa::PooledUIUpdater*, bool withDragArea);
} // namespace nodalis::data::ui::pimpl
