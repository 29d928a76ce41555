#pragma once

#include "base/async/PooledUIUpdater.h"
#include "base/valuetree/Listeners.h"
#include "nodes/editor/ParameterKnobLookAndFeel.h"
#include "nodes/graph/node/NodeBase.h"
#include "nodes/graph/node/Parameter.h"
#include "ui/style/PathFactory.h"

#include <array>

namespace nodalis
{
/** The knob of one parameter of one node: it edits the value, shows whether a connection drives it and flashes while
    that value moves, takes dragged connection sources, drops its connection on a double-click, and toggles the probe
    flag in probe mode. Owners lay the knobs out 100 pixels wide. Message thread.
*/
class ParameterSlider : public juce::Slider,
                        private juce::Slider::Listener,
                        public juce::DragAndDropTarget,
                        public vexa::PooledUIUpdater::SimpleTimer
{
public:
    /** "range" and "unscaled". */
    struct ParameterIcons final : vexa::IconPathFactory
    {
        ParameterIcons();
    };

    class RangeComponent;

    /** The icon in the top-left corner: a click opens a range editor that stays open. */
    class RangeButton final : public juce::Component
    {
    public:
        RangeButton();

        void paint (juce::Graphics&) override;
        void mouseUp (const juce::MouseEvent&) override;

    private:
        juce::Path path;
    };

    ParameterSlider (NodeBase* node, int parameterIndex);
    ~ParameterSlider() override;

    /** Opens a range editor over the knob, in its parent, replacing the one it had. A temporary one first closes the other
        temporary range editors of the graph.
    */
    void showRangeComponent (bool temporary);
    RangeComponent* getRangeComponent() const noexcept { return rangeComponent.get(); }
    RangeButton& getRangeButton() noexcept { return rangeButton; }

    /** The last step of a range editor's close: the knob deletes it if it is still its own. */
    void releaseRangeComponent (RangeComponent*);

    Parameter* getParameter() const noexcept { return parameter.get(); }
    NodeBase* getNode() const noexcept { return node.get(); }
    juce::ValueTree getParameterTree() const { return parameterTree; }
    int getParameterIndex() const noexcept { return parameterIndex; }

    /** Only the root node's knobs are learnable: those are what scripts and hosts see. */
    bool isLearnable() const noexcept { return learnable; }
    bool isModulated() const noexcept { return modulated; }
    bool isDragRefused() const noexcept { return dragRefused; }
    bool isUnscaled() const noexcept { return unscaled; }
    float getModulationFlash() const noexcept { return modulationFlash; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    juce::String getTextFromValue (double) override;

    /** JUCE writes the value into the label on every change; the label decides what it shows. */
    void valueChanged() override { refreshLabel(); }
    double getValueFromText (const juce::String&) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    void timerCallback() override;

    void repaintParentGraph();
    void checkEnabledState();

    /** The knob's own value for the root of a network that runs its compiled node, else the parameter's. */
    double getValueToDisplay() const;
    bool isControllingProjectParameter() const;
    bool matchesConnection (const juce::ValueTree&) const;
    juce::ValueTree getConnectionSourceTree() const;

    /** The trees that "Copy range to source" writes: the "Parameter" two levels above the connection, or the "Value"
        parameter of the "Node" there. None otherwise.
    */
    static juce::Array<juce::ValueTree> getSourceParameterTrees (const juce::ValueTree& connection);

    /** Updates the label under the knob. */
    void refreshLabel();

    ParameterKnobLookAndFeel& getKnobLookAndFeel() noexcept { return laf; }

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void updateOnConnectionChange (const juce::ValueTree& child, bool wasAdded);
    void updateRange();

    RangeButton rangeButton;
    /** Children of any "Connections", "ModulationTargets" and "Nodes" of the network. */
    std::array<vexa::valuetree::RecursiveTypedChildListener, 3> connectionListeners;
    vexa::valuetree::PropertyListener valueListener, rangeListener, automationListener;
    int dragHoverState = -1;
    bool modulated = false;
    juce::WeakReference<Parameter> parameter;
    juce::ValueTree parameterTree;
    ParameterKnobLookAndFeel laf;
    NodeBase::WeakPtr node;
    std::unique_ptr<RangeComponent> rangeComponent;
    juce::ComponentAnimator rangeFader; // ends with the knob, as the desktop's does not
    juce::var lastConnectionResult;
    const int parameterIndex;
    double lastDisplayValue = -1.0;
    bool dragRefused = false, textEditing = false, learnable = false, unscaled = false;
    float modulationFlash = 0.0f;
    ParameterIcons icons;
    juce::StringArray valueNames;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ParameterSlider)
};
} // namespace nodalis
