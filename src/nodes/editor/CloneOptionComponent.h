#pragma once

#include "nodes/editor/ComboBoxWithModeProperty.h"
#include "nodes/editor/NodeComponentFactory.h"
#include "nodes/graph/node/NodeBase.h"
#include "ui/widgets/controls/VexaShapeButton.h"

namespace nodalis
{
class CloneNode;

/** The tab of a clone container's parameter row: "duplicate" makes more clones, "hide" switches "ShowClones",
    "delete" leaves only the first.
*/
class CloneOptionComponent final : public juce::Component, private juce::Button::Listener
{
public:
    explicit CloneOptionComponent (NodeBase& cloneNode);

    void resized() override;

    vexa::VexaShapeButton& getButton (int index) noexcept { return *buttons[(size_t) index]; }

private:
    void buttonClicked (juce::Button*) override;

    DspNetworkPathFactory factory;
    NodeBase::WeakPtr node;
    vexa::VexaShapeButton duplicateButton, hideButton, deleteButton;
    std::array<vexa::VexaShapeButton*, 3> buttons { &duplicateButton, &hideButton, &deleteButton };
};

/** The tab of a "fix_blockx" container: the block size. */
class FixBlockXComponent final : public juce::Component
{
public:
    explicit FixBlockXComponent (NodeBase& node);

    void resized() override;
    ComboBoxWithModeProperty& getComboBox() noexcept { return blockSizeSelector; }

private:
    ComboBoxWithModeProperty blockSizeSelector { "64", "BlockSize" };
};

/** Stands for the clones that are not shown: a stack of cards with the number hidden. A click asks for the range to
    show.
*/
class DuplicateComponent final : public juce::Component, public juce::SettableTooltipClient
{
public:
    DuplicateComponent (NodeBase& cloneNode, int hiddenCount);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    int getHiddenCount() const noexcept { return hiddenCount; }

private:
    NodeBase::WeakPtr node;
    const int hiddenCount;
};
} // namespace nodalis
