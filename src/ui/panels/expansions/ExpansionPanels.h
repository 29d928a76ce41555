#pragma once

#include "pools/expansions/ExpansionHandler.h"
#include "ui/style/PathFactory.h"
#include "ui/tiles/FloatingTileContent.h"
#include "ui/widgets/controls/VexaShapeButton.h"
#include "ui/widgets/dialogs/DialogWindowWithBackgroundThread.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The expansion bar, its two popups and the window that packs an expansion.
namespace vexa
{
class Expansion;

/** "New", "Edit", "Rebuild" and "Encode". */
class ExpansionPathFactory final : public IconPathFactory
{
public:
    ExpansionPathFactory() : IconPathFactory ("Expansion Icons", { { "New", "add" }, { "Edit", "edit" }, { "Rebuild", "rebuild" }, { "Encode", "lock" } }) {}
};

/** Edits the current expansion's description in a property panel; "Apply" stores it. */
class ExpansionEditPopup final : public juce::Component
{
public:
    explicit ExpansionEditPopup (MainController&);

    /** What the fields hold now, to be given to the expansion. */
    juce::ValueTree& getEditedData() noexcept { return edited; }
    juce::Result apply();

    void resized() override;

private:
    MainController& controller;
    juce::WeakReference<Expansion> expansion;
    juce::ValueTree edited;
    juce::PropertyPanel panel;
    juce::TextButton applyButton { "Apply" };
};

/** The expansions, each with a button that reads it again. */
class ExpansionHandlerPopup final : public juce::Component
{
public:
    explicit ExpansionHandlerPopup (MainController&);

    int getNumRows() const noexcept { return (int) rows.size(); }
    void resized() override;

private:
    std::vector<std::unique_ptr<juce::Component>> rows;
};

/** Packs the current expansion into the type the user picks, on a thread of its own, and says how it went. */
class ExpansionEncodingWindow final : public DialogWindowWithBackgroundThread
{
public:
    ExpansionEncodingWindow (MainController&, Expansion*);
    ~ExpansionEncodingWindow() override;

    void run() override;
    void jobFinished() override;

    const juce::Result& getResult() const noexcept { return result; }

private:
    MainController& controller;
    juce::WeakReference<Expansion> expansion;
    juce::ComboBox typeSelector { "Type" };
    std::atomic<int> chosenType { 1 };
    juce::Result result = juce::Result::ok();
};

/** The "ExpansionEditBar": the expansion selector between the four buttons. */
class ExpansionEditBar final : public FloatingTileContent,
                               public juce::Component,
                               public juce::Button::Listener,
                               public ExpansionHandler::Listener,
                               public juce::ComboBox::Listener
{
public:
    static constexpr auto typeId = "ExpansionEditBar";

    explicit ExpansionEditBar (FloatingTile* parent);
    ~ExpansionEditBar() override;

    juce::Identifier getPanelTypeId() const override { return typeId; }
    int getFixedHeight() const override { return 28; }

    juce::ComboBox& getSelector() noexcept { return selector; }
    juce::Button& getButton (const juce::String& name) const;

    void refresh();

    void expansionListChanged (Expansion*) override { refresh(); }
    void currentExpansionChanged (Expansion*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff333333)); }
    void resized() override;

private:
    ExpansionPathFactory factory;
    std::vector<std::unique_ptr<VexaShapeButton>> buttons;
    juce::ComboBox selector { "Expansion Selector" };
};
} // namespace vexa
