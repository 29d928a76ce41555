#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
/** A box over the layout that shows one component, with its name as the title. FloatingTile makes and owns it. */
class FloatingTilePopup final : public juce::Component
{
public:
    /** Without an anchor the popup is centred. */
    FloatingTilePopup (std::unique_ptr<juce::Component> content, juce::Component* anchor, juce::Point<int> positionInAnchor);

    juce::Component& getContent() const noexcept { return *content; }

    /** Fits the box around the content, and puts it below the anchor point, or above it if there is more room there. */
    void updatePosition();

    /** Deletes the popup and its content. */
    void close();

    void paint (juce::Graphics&) override;
    void childBoundsChanged (juce::Component*) override;

private:
    const std::unique_ptr<juce::Component> content;
    const SafePointer<juce::Component> anchor;
    const juce::Point<int> anchorPosition;
    juce::ShapeButton closeButton;
    juce::Rectangle<int> box;
    juce::Path arrow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatingTilePopup)
};

/** Lets a control open and close a layout of tiles in the root popup. */
class PopupLayout
{
public:
    /** The area's position is the point in the control that the popup points at; its size is that of the layout. */
    void set (const juce::var& description, juce::Rectangle<int> area);

    /** Does nothing without a description, outside any tile, or inside a popup. */
    void toggle (juce::Component& control);

private:
    juce::var layout;
    juce::Rectangle<int> layoutArea;
    juce::Component::SafePointer<FloatingTilePopup> openPopup;
};
} // namespace vexa
