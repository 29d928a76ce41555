#pragma once

#include "base/async/PooledUIUpdater.h"
#include "nodes/editor/NodeComponent.h"
#include "nodes/graph/node/SpecNode.h"

namespace nodalis::analyse
{
/** The box of a "specs" node: what the node was prepared with, whether it hears events and how many voices sound, and
    the signed peak of each channel, redrawn on every pooled tick.
*/
class SpecNode::Comp final : public NodeComponent, public vexa::PooledUIUpdater::SimpleTimer
{
public:
    Comp (DspNetworkGraph&, NodeBase*);

    /** The lines of the panel, labels and values in turn. */
    juce::AttributedString createText() const;

    /** As float literals: "-0.8f", and "0.0f" for a whole number. */
    static juce::String formatValue (float);

    void paint (juce::Graphics&) override;
    void timerCallback() override { repaint(); }
};

void registerSpecNodeComponent();
} // namespace nodalis::analyse
