#pragma once

#include "nodes/graph/network/DspNetwork.h"
#include "ui/style/look_and_feel/VxPropertyPanelLookAndFeel.h"

namespace nodalis
{
/** A row for one property of a tree, bound to it through the undo manager (which may be null): a colour for
    "NodeColour", a growing slider for "MinValue" and "MaxValue", a toggle for the flags, a text for the rest.
*/
std::unique_ptr<juce::PropertyComponent> createPropertyComponent (juce::ValueTree data, const juce::Identifier& id, juce::UndoManager*);

/** Shows the content as the popup of the nearest zoomable viewport around the source, at the source's bounds. Without
    such a viewport the content is deleted and false is returned.
*/
bool showInZoomableViewport (juce::Component* source, std::unique_ptr<juce::Component> content);

/** Rows in one column, or two that share a line, in the order they were added. */
class MultiColumnPropertyPanel final : public juce::Component
{
public:
    void addProperties (juce::Array<juce::PropertyComponent*>);
    int getTotalContentHeight() const;
    void resized() override;

    bool useTwoColumns = false;
    const juce::OwnedArray<juce::PropertyComponent>& getProperties() const noexcept { return properties; }

private:
    juce::OwnedArray<juce::PropertyComponent> properties;
    int totalHeight = 0;
};

/** The properties of one tree of a node or network as rows, 400 pixels wide; with the node's "Properties" entries
    after them in one column.
*/
class PropertyEditor final : public juce::Component
{
public:
    PropertyEditor (NodeBase* node, bool useTwoColumns, juce::ValueTree data, juce::Array<juce::Identifier> hiddenIds = {},
                    bool includeProperties = true);
    ~PropertyEditor() override;

    void resized() override { panel.setBounds (getLocalBounds()); }
    MultiColumnPropertyPanel& getPanel() noexcept { return panel; }

private:
    vexa::VxPropertyPanelLookAndFeel plaf;
    MultiColumnPropertyPanel panel;
};

/** One entry of a node's "Properties": a toggle for the flags, the callbacks of its script, or a text. */
class NodePropertyComponent final : public juce::PropertyComponent
{
public:
    NodePropertyComponent (NodeBase* node, juce::ValueTree entry);
    ~NodePropertyComponent() override;

    void refresh() override {}

private:
    class Comp;
    std::unique_ptr<Comp> comp;
};

/** "Enabled" or "Disabled", bound to a flag. */
class ToggleButtonPropertyComponent final : public juce::PropertyComponent, private juce::Value::Listener, private juce::Button::Listener
{
public:
    ToggleButtonPropertyComponent (juce::ValueTree data, const juce::Identifier& id, juce::UndoManager*);
    ~ToggleButtonPropertyComponent() override;

    void refresh() override {}
    juce::TextButton& getButton() noexcept { return button; }

private:
    void valueChanged (juce::Value&) override;
    void buttonClicked (juce::Button*) override;
    void showValue();

    vexa::VxPropertyPanelLookAndFeel laf;
    juce::TextButton button;
    juce::Value value;
};

/** A colour as "#AARRGGBB" and a swatch, which opens a colour selector. Stored as an integer of its ARGB value. */
class ColourSelectorPropertyComponent final : public juce::PropertyComponent
{
public:
    class ColourComp;

    ColourSelectorPropertyComponent (juce::ValueTree data, const juce::Identifier& id, juce::UndoManager*);
    ~ColourSelectorPropertyComponent() override;

    void refresh() override;
    void storeColour (juce::Colour);
    ColourComp& getColourComp() noexcept { return *comp; }

private:
    juce::Value value;
    std::unique_ptr<ColourComp> comp;
};

class ColourSelectorPropertyComponent::ColourComp final : public juce::Component,
                                                          private juce::Label::Listener,
                                                          private juce::ChangeListener
{
public:
    ColourComp();

    void setColour (juce::Colour);
    juce::Colour getColour() const noexcept { return colour; }
    juce::Label& getLabel() noexcept { return label; }

    void resized() override { label.setBounds (0, 0, 80, getHeight()); }
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    class Popup;

    void labelTextChanged (juce::Label*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::Label label;
    juce::Colour colour { 0x00000000 };
};

/** A bar that edits "MinValue" or "MaxValue", limited by the tree's range until a value beyond it is typed. */
class SliderWithLimit final : public juce::PropertyComponent
{
public:
    class SliderWithLimitSetter final : public juce::Slider
    {
    public:
        SliderWithLimitSetter();
        ~SliderWithLimitSetter() override;

        double getValueFromText (const juce::String&) override;
        juce::String getTextFromValue (double) override;

    private:
        struct Laf final : juce::LookAndFeel_V3
        {
            void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float, float, float, juce::Slider::SliderStyle,
                                   juce::Slider&) override;
            juce::Label* createSliderTextBox (juce::Slider&) override;
        };

        Laf laf;
    };

    SliderWithLimit (juce::ValueTree data, const juce::Identifier& id, juce::UndoManager*);

    void refresh() override {}
    SliderWithLimitSetter& getSlider() noexcept { return slider; }

private:
    SliderWithLimitSetter slider;
};

/** An editor for each selected node, stacked in a viewport. */
class NodePropertyContent final : public juce::Component, private DspNetwork::SelectionListener
{
public:
    explicit NodePropertyContent (DspNetwork*);
    ~NodePropertyContent() override;

    void resized() override;
    int getNumEditors() const noexcept { return editors.size(); }
    juce::Component& getContent() noexcept { return content; }

private:
    void selectionChanged (const juce::Array<NodeBase::WeakPtr>&) override;

    juce::WeakReference<DspNetwork> network;
    juce::Component content;
    juce::Viewport viewport;
    juce::OwnedArray<PropertyEditor> editors;
};
} // namespace nodalis
