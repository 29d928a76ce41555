/*
 * Provides editor controls for nodes: a column of buttons for a clone container, a block-size
 * selector, and a stack of cards that stands for hidden clones. The buttons and the cards change
 * the node through its ShowClones and DisplayedClones properties or through the clone calls of
 * CloneNode. The node may be gone by the time a click or a dialog's answer arrives, so these two
 * check their pointer to it each time.
 */
#include "nodes/editor/CloneOptionComponent.h"

#include "core/processors/Processor.h"
#include "core/controller/MainController.h"
#include "core/services/PresetHandler.h"
#include "nodes/editor/EditorServices.h"
#include "nodes/editor/NodeComponent.h"
#include "nodes/graph/containers/CloneNode.h"
#include "nodes/graph/network/DspNetwork.h"
#include "ui/style/Fonts.h"

namespace nodalis
{
CloneOptionComponent::CloneOptionComponent (NodeBase& cloneNode)
    : node (&cloneNode),
      duplicateButton ("duplicate", this, factory),
      hideButton ("hide", this, factory),
      deleteButton ("delete", this, factory)
{
    hideButton.enableToggleMode();
    // The toggle starts from the stored property, so a rebuilt component shows the node's present
    // state.
    hideButton.setToggleStateAndUpdateIcon ((bool) cloneNode.getValueTree()["ShowClones"], true);
    hideButton.refreshButtonColours();

    for (auto* b : buttons)
        addAndMakeVisible (b);

    // Comes after the buttons are added, since it calls resized, which lays them out.
    setSize (24, 90);
}

void CloneOptionComponent::resized()
{
    auto area = getLocalBounds();

    for (auto* b : buttons)
    {
        // At the initial 24 by 90 each slot is 24 square and its button 20 by 20. When the height
        // runs out, the slots shrink to nothing and the button sizes stop at 0.
        const auto slot = area.removeFromTop (std::min (area.getHeight(), getWidth()));
        b->setBounds (slot.getX() + 2, slot.getY() + 2, std::max (0, slot.getWidth() - 4), std::max (0, slot.getHeight() - 4));
    }
}

void CloneOptionComponent::buttonClicked (juce::Button* b)
{
    auto* clone = dynamic_cast<CloneNode*> (node.get());

    if (clone == nullptr)
        return;

    if (b == &hideButton)
        clone->setNodeProperty ("ShowClones", hideButton.getToggleState());
    else if (b == &deleteButton)
        clone->removeAllButFirstClone();
    else if (b == &duplicateButton)
    {
        if (auto* controller = findController (clone))
            controller->getPrompts().askForText ("NumClones", "Enter the number of clones you want to create",
                                                 juce::String ((int) clone->getChildren().size()),
                                                 [weak = NodeBase::WeakPtr (clone)] (std::optional<juce::String> answer)
                                                 {
                                                     // The node may have been deleted while the prompt
                                                     // was open, so the weak pointer is looked up and
                                                     // cast again. A cancelled or empty answer changes
                                                     // nothing.
                                                     if (auto* c = dynamic_cast<CloneNode*> (weak.get()); c != nullptr && answer && answer->isNotEmpty())
                                                         c->createClones (answer->getIntValue());
                                                 });
    }
}

FixBlockXComponent::FixBlockXComponent (NodeBase& node)
{
    addAndMakeVisible (blockSizeSelector);
    blockSizeSelector.fillAndBindModes ({ "8", "16", "32", "64", "128", "256" }, node);
    // Leaves 10 pixels on either side of the 128 wide selector.
    setSize (148, 32);
}

void FixBlockXComponent::resized() { blockSizeSelector.setBounds (getLocalBounds().withSizeKeepingCentre (128, 32)); }

DuplicateComponent::DuplicateComponent (NodeBase& cloneNode, int count) : node (&cloneNode), hiddenCount (count)
{
    setTooltip ("Click to edit range of displayed clones");
    // paint picks its text brightness from hover and press, so both need a repaint.
    setRepaintsOnMouseActivity (true);
}

void DuplicateComponent::mouseDown (const juce::MouseEvent&)
{
    auto* n = node.get();
    auto* controller = findController (n);

    if (controller == nullptr)
        return;

    auto* container = dynamic_cast<NodeContainer*> (n);
    const auto count = container != nullptr ? (int) container->getChildren().size() : 0;

    // A cancelled dialog leaves the range as it was.
    vexa::PresetHandler::getCustomName (
        *controller, "1-3,5,8", "Enter the range of clones you want to display.  \n> Number of clones: **" + juce::String (count) + "**",
        [weak = node] (const juce::String& answer)
        {
            // Stored as typed; paint reads the same property for its label.
            if (auto* target = weak.get(); target != nullptr && answer.isNotEmpty())
                target->setNodeProperty ("DisplayedClones", answer);
        });
}

void DuplicateComponent::paint (juce::Graphics& g)
{
    const auto w = std::max (0, getWidth() - 20), h = std::max (0, getHeight() - 20);
    // Keeps the divisions below from a zero count; a count of 0 draws as one card.
    const auto k = std::max (hiddenCount, 1);
    auto alpha = 1.0f;

    const auto drawCard = [&] (juce::Rectangle<int> card, float a)
    {
        // The constant has no alpha of its own, so withAlpha is what makes it visible.
        g.setColour (juce::Colour (0x353535).withAlpha (a));
        g.fillRect (card);
        g.setColour (juce::Colour (0x555555).withAlpha (a));
        g.drawRect (card, 1);

        auto strip = card.withHeight (std::min (card.getHeight(), 24));
        g.fillRect (strip);
        g.setColour (juce::Colour (0x2b000000));
        g.fillRect (strip.withTrimmedLeft (1).withTrimmedTop (1).withTrimmedRight (1));
        NodeComponent::drawTopShadow (g, card.withTrimmedTop (strip.getHeight()), 0.15f * a, 15);
    };

    if (getWidth() > getHeight())
    {
        // A height of 80 for 4 cards gives 19 each, plus a gap of 1, which fills it exactly. For
        // 40 cards the minimum of 6 applies, and the loop ends after 12, the last cut to 3.
        const auto m = std::max (h / k - 1, 6);
        juce::Rectangle<int> card (10, 10, w, 0);
        auto remaining = h;

        for (int i = 0; i < k && remaining > 0; ++i)
        {
            card.setHeight (std::min (remaining, m));
            // The first card has 0.9 and each later one 0.1 less, down to 0.2 from the eighth on.
            alpha = std::max (alpha - 0.1f, 0.2f);
            drawCard (card, alpha);
            remaining -= card.getHeight() + 1;
            // The next card is inset by 1 on both sides, so the stack seems to recede.
            card = juce::Rectangle<int> (card.getX() + 1, card.getBottom() + 1, std::max (0, card.getWidth() - 2), 0);
        }
    }
    else if (w > 0)
    {
        // The same layout turned on its side, except that the cards keep their top and lose 1 from
        // the bottom.
        const auto m = std::max (w / k - 1, 6);
        juce::Rectangle<int> card (10, 10, 0, h);
        auto remaining = w;

        for (int i = 0; i < k && remaining > 0; ++i)
        {
            card.setWidth (std::min (remaining, m));
            alpha = std::max (alpha - 0.1f, 0.2f);
            drawCard (card, alpha);
            remaining -= card.getWidth() + 1;
            card = juce::Rectangle<int> (card.getRight() + 1, card.getY(), 0, std::max (0, card.getHeight() - 1));
        }
    }

    auto textAlpha = isMouseOver (true) ? 0.27f : 0.2f;

    if (isMouseButtonDown (true))
        textAlpha += 0.07f;

    const auto iconArea = getLocalBounds().withSizeKeepingCentre (32, 32);
    g.setColour (juce::Colours::white.withAlpha (textAlpha));
    g.setFont (vexa::fonts::monospace (14.0f));

    // Without a node the label is an empty pair of brackets.
    const auto range = node != nullptr ? node->getValueTree()["DisplayedClones"].toString() : juce::String();
    g.drawText ("[" + range + "]", iconArea.expanded (30, 0).translated (0, 24), juce::Justification::centredBottom);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
    g.setFont (juce::Font (14.0f));
    g.drawText ("+" + juce::String (hiddenCount), juce::Rectangle<int> (10, 10, w, std::min (h, 24)), juce::Justification::centred);
}
} // namespace nodalis
