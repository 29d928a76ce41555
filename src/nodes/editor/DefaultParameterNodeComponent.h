#pragma once

#include "base/values/ParameterRange.h"
#include "base/valuetree/Listeners.h"
#include "nodes/editor/NodalisExtraComponent.h"
#include "nodes/editor/NodeComponent.h"

namespace nodalis
{
class ParameterSlider;

/** A node whose body is its knobs, with the editor of its type above them if it has one.

    An editor that is the node's modulation output goes below the knobs instead, so that the cables which start on it
    leave the node downwards rather than across its own knobs and their names.
*/
class DefaultParameterNodeComponent final : public NodeComponent
{
public:
    DefaultParameterNodeComponent (DspNetworkGraph&, NodeBase*);
    ~DefaultParameterNodeComponent() override;

    /** The editor of the node's type; it replaces the one before. */
    void setExtraComponent (std::unique_ptr<juce::Component>);
    juce::Component* getExtraComponent() const noexcept { return extraComponent.get(); }

    void rebuildKnobs();
    void resized() override;

    const juce::OwnedArray<ParameterSlider>& getKnobs() const noexcept { return knobs; }

private:
    std::unique_ptr<juce::Component> extraComponent;
    int extraHeight = 0;
    bool extraBelowKnobs = false;
    juce::OwnedArray<ParameterSlider> knobs;
    vexa::valuetree::ChildListener parameterListener;
};

/** The base of small node displays: up to three paths, which a subclass fills, fitted into the display and drawn in
    the node's colour.
*/
class simple_visualiser : public NodalisExtraComponent<NodeBase>
{
public:
    simple_visualiser (NodeBase*, vexa::PooledUIUpdater*);

    /** Fills the curve, and may fill the dash and guide paths. */
    virtual void rebuildPath (juce::Path& curve) = 0;

    void timerCallback() override;
    void paint (juce::Graphics&) override;

protected:
    NodeBase* findNode() const;
    vexa::ParameterRange readParameterRange (int parameterIndex) const;
    double readParameterValue (int parameterIndex) const;

    juce::Path dashPath, guidePath, curvePath;
    bool paintBackground = true;
    float lineWidth = 1.0f;
};
} // namespace nodalis
