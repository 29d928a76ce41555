#pragma once

#include "nodes/editor/NodalisExtraComponent.h"
#include "nodes/library/routing/DynamicCable.h"
#include "ui/widgets/displays/VuMeter.h"

namespace nodalis
{
class NodeBase;
}

namespace nodalis::routing
{
template <typename Cable>
class send;
}

namespace nodalis::cable
{
/** The strip of a local send or receive node: a meter of what passes, and a handle that connects the two when it is
    dragged from one onto the other. A right-click on a connected receive node disconnects it. Message thread.
*/
class dynamic::editor final : public NodalisExtraComponent<NodeBase>, public juce::DragAndDropTarget
{
public:
    editor (NodeBase*, vexa::PooledUIUpdater*);
    ~editor() override;

    bool isSendEditor() const noexcept { return isSend; }

    /** A receive node that reads a send node, or a send node that lists a receive node. */
    bool isConnected() const;

    /** Whether this is the editor of a send node whose cable the other's receive node reads. */
    bool feeds (const editor& receiveEditor) const;

    /** Whether a drag that is on would be taken here. */
    bool isMarkedAsTarget() const noexcept { return markedAsTarget; }

    /** Why the hovering editor's node does not fit this one, or empty. */
    juce::String getDropResult() const { return dropResult; }

    /** Shows the connection state again. */
    void refresh();

    /** Connects the receive node of the pair to the send node, under the network's lock. */
    static void connect (editor& sendEditor, editor& receiveEditor);

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

private:
    routing::send<dynamic>* getSendObject() const;
    routing::receive<dynamic>* getReceiveObject() const;

    /** The graph, or the editor's own top component outside one. */
    juce::Component* findGraph();
    void markTargets (bool shouldMark);

    const bool isSend;
    vexa::VuMeter meter;
    juce::Path icon;
    juce::Rectangle<float> iconArea;
    bool hovered = false, markedAsTarget = false;
    juce::String dropResult;
};
} // namespace nodalis::cable
