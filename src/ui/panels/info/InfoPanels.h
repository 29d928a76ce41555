/*
 * Declares three tile contents that wrap one child component each: a tooltip bar, a label and a
 * text editor. They fit the child to their size in resized() and identify themselves to the tile
 * system by typeId. The performance label refreshes itself, while the other two change through
 * their settings or the user.
 */
#pragma once

#include "ui/style/look_and_feel/PopupLookAndFeel.h"
#include "ui/tiles/FloatingTileContent.h"
#include "ui/widgets/controls/TooltipBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The panels that show text: the tooltip bar, the performance figures and a note.
namespace vexa
{
// A thin shell around the bar, which covers the whole panel; the panel itself passes on colours
// and font.
class TooltipPanel final : public FloatingTileContent, public juce::Component
{
public:
    static constexpr auto typeId = "TooltipPanel";

    explicit TooltipPanel (FloatingTile* parent);

    juce::Identifier getPanelTypeId() const override { return typeId; }
    bool wantsTitleBar() const override { return false; }
    int getFixedHeight() const override { return 30; }

    void fromDynamicObject (const juce::var&) override;
    void resized() override { bar.setBounds (getLocalBounds()); }

private:
    TooltipBar bar;
};

/** "CPU: ", "%, RAM: ", "MB , Voices: ", five times a second. */
class PerformanceLabelPanel final : public juce::Component, private juce::Timer, public FloatingTileContent
{
public:
    static constexpr auto typeId = "PerformanceLabel";

    explicit PerformanceLabelPanel (FloatingTile* parent);

    juce::Identifier getPanelTypeId() const override { return typeId; }
    bool wantsTitleBar() const override { return false; }

    void fromDynamicObject (const juce::var&) override;
    // The default background is transparent, so whatever lies behind shows through unless a colour
    // is set.
    void paint (juce::Graphics& g) override { g.fillAll (findPanelColour (PanelColour::bgColour)); }
    void resized() override { label.setBounds (getLocalBounds()); }

    /** What the label shows now. */
    juce::String createText() const;

private:
    // Called on the message thread, so the label can be changed directly. The update is silent
    // because no user edit stands behind it.
    void timerCallback() override { label.setText (createText(), juce::dontSendNotification); }

    juce::Label label;
};

/** A text to keep with a layout. */
class Note final : public juce::Component, public FloatingTileContent, private juce::TextEditor::Listener
{
public:
    static constexpr auto typeId = "Note";

    explicit Note (FloatingTile* parent);
    ~Note() override;

    juce::Identifier getPanelTypeId() const override { return typeId; }
    int getFixedHeight() const override { return 150; }

    juce::var toDynamicObject() const override;
    void fromDynamicObject (const juce::var&) override;
    // Leaves 16 pixels free at the top: a note of 200 by 150 gets an editor at y 16 with height
    // 134. Below a height of 16 the editor has height 0.
    void resized() override { editor.setBounds (0, 16, getWidth(), std::max (getHeight() - 16, 0)); }

    juce::TextEditor& getEditor() noexcept { return editor; }

private:
    // Declared before the editor, so that it is destroyed after it.
    PopupLookAndFeel lookAndFeel;
    juce::TextEditor editor;
};
} // namespace vexa
