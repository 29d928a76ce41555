#pragma once

#include "core/processors/RoutableProcessor.h"
#include "nodes/library/routing/Matrix.h"
#include "nodes/runtime/properties/NodeProperty.h"

namespace nodalis::routing
{
/** The routing family's "matrix": the signal code of dynamic_matrix with the routing matrix that a matrix editor changes.
    The matrix is kept in the node's "EmbeddedData", so that it is saved, undone and restored with the network.

    Its matrix and its property are for the thread that edits the network; the tables that the audio thread reads follow
    every change at once.
*/
class MatrixOwner : public VexaDspBase, public vexa::RoutableProcessor
{
public:
    static constexpr NodeTraits traits = dynamic_matrix::traits;

    static inline const juce::Identifier embeddedDataId { "EmbeddedData" };

    void initialise (NodeContext&);

    /** Both sides of the matrix get the channel count. */
    void prepare (const PrepareSpecs&);

    void process (const ProcessDataDyn& block) noexcept { node.process (block); }
    void processFrame (Frame frame) noexcept { node.processFrame (frame); }

    void numSourceChannelsChanged() override { update (undoManager); }
    void numDestinationChannelsChanged() override { update (undoManager); }
    void connectionChanged() override { update (undoManager); }

    const dynamic_matrix& getSignalNode() const noexcept { return node; }

private:
    /** Writes the matrix into the property, then rebuilds the tables. Only an edit of the matrix is a step of undo. */
    void update (juce::UndoManager*);
    void restore (const juce::String& text);

    dynamic_matrix node;
    NodePropertyT<juce::String> embeddedData { embeddedDataId, {} };
    juce::UndoManager* undoManager = nullptr; // the network's, set at initialise
    bool isUpdating = false;
};
} // namespace nodalis::routing
