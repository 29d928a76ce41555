#include "nodes/editor/nodes/ControlNodeEditors.h"

#include "nodes/editor/NodeComponent.h"
#include "nodes/editor/NodeComponentTable.h"
#include "nodes/graph/node/NodeBase.h"
#include "nodes/graph/node/Parameter.h"
#include "nodes/library/control/ValueNodes.h"
#include "nodes/runtime/parameter/DynamicParameter.h"
#include "ui/widgets/ComponentTree.h"

namespace nodalis::control
{
//==============================================================================
input_toggle_editor::input_toggle_editor (mothernode* object, vexa::PooledUIUpdater* updater, NodeBase& n)
    : NodalisExtraComponent (object, updater), node (&n), dragger (updater)
{
    addAndMakeVisible (dragger);
    setSize (300, 59);
}

bool input_toggle_editor::isUsingValue1() const
{
    if (auto* n = node.get())
        if (auto* input = n->getNumParameters() > 0 ? n->getParameterAt (0) : nullptr)
            return input->getValue() < 0.5;

    return true;
}

void input_toggle_editor::resized()
{
    auto area = getLocalBounds();
    area.removeFromTop (juce::jmin (area.getHeight(), 10));
    dragger.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), 24)));
}

void input_toggle_editor::paint (juce::Graphics& g)
{
    auto strip = getLocalBounds().removeFromBottom (juce::jmin (getHeight(), 25)).toFloat();
    const auto third = strip.getWidth() / 3.0f;
    strip.removeFromLeft (third);
    const auto colour = findNodeColourOf (*this, juce::Colour (0xffadadad).withAlpha (getAlpha()));
    const bool first = isUsingValue1();

    for (int i = 0; i < 2; ++i)
    {
        const auto bar = strip.removeFromLeft (third).reduced (3.0f, 10.0f);
        g.setColour (colour.withAlpha ((juce::uint8) ((i == 0) == first ? 0xff : 0x33)));
        g.fillRoundedRectangle (bar, bar.getHeight() / 2.0f);
    }
}

//==============================================================================
resetter_editor::resetter_editor (mothernode* object, vexa::PooledUIUpdater* updater, CountReader reader)
    : NodalisExtraComponent (object, updater), readCount (std::move (reader)), dragger (updater)
{
    if (auto* o = getObject(); o != nullptr && readCount != nullptr)
        lastCount = readCount (*o);

    addAndMakeVisible (dragger);
    setSize (100, 30);
}

void resetter_editor::resized()
{
    const auto s = (float) juce::jmin (getWidth(), getHeight());
    flashArea = { getWidth() - s + 3.0f, 3.0f, juce::jmax (0.0f, s - 6.0f), juce::jmax (0.0f, getHeight() - 6.0f) };
    dragger.setBounds (getLocalBounds());
}

void resetter_editor::timerCallback()
{
    NodalisExtraComponent::timerCallback();
    auto* o = getObject();

    if (o == nullptr || readCount == nullptr)
        return;

    const auto count = readCount (*o);
    const auto before = flashAlpha;
    flashAlpha = count != lastCount ? 0.7f : juce::jmax (0.1f, flashAlpha * 0.8f);
    lastCount = count;

    if (flashAlpha != before)
        repaint();
}

void resetter_editor::paintOverChildren (juce::Graphics& g)
{
    const auto colour = findNodeColourOf (*this, juce::Colours::white);
    g.setColour (colour.withAlpha ((juce::uint8) 0x33));
    g.drawEllipse (flashArea.reduced (2.0f), 1.0f);
    g.setColour (colour.withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt (flashAlpha * 255.0f))));
    g.fillEllipse (flashArea.reduced (6.0f));
}

//==============================================================================
void registerControlNodeEditors()
{
    using Holder = parameter::dynamic_base_holder;

    NodeComponentTable::addRow ({ "control.input_toggle",
                                  {},
                                  [] (NodeBase& node, vexa::PooledUIUpdater* updater) -> std::unique_ptr<juce::Component>
                                  {
                                      auto* object = static_cast<input_toggle<Holder>*> (node.getObjectPtr());
                                      return std::make_unique<input_toggle_editor> (object, updater, node);
                                  },
                                  {} });

    NodeComponentTable::addRow ({ "control.resetter",
                                  {},
                                  [] (NodeBase& node, vexa::PooledUIUpdater* updater) -> std::unique_ptr<juce::Component>
                                  {
                                      auto* object = static_cast<resetter<Holder>*> (node.getObjectPtr());
                                      return std::make_unique<resetter_editor> (
                                          object, updater,
                                          [] (mothernode& m) { return static_cast<resetter<Holder>&> (m).resetCount.load(); });
                                  },
                                  {} });
}
} // namespace nodalis::control
