#pragma once

#include "nodes/editor/DspNetworkGraph.h"

namespace vexa
{
class TopLevelWindowWithKeyMappings;
}

namespace nodalis
{
/** The editor's commands: each acts on the canvas and its network and tells whether it handled the request. Edits go
    through the network's undo manager. Message thread.
*/
struct DspNetworkGraph::Actions
{
    // Editing
    static bool deselectAllNodes (DspNetworkGraph&);
    static bool undoLastAction (DspNetworkGraph&);
    static bool redoLastAction (DspNetworkGraph&);
    static bool removeSelectedNodes (DspNetworkGraph&);

    /** The copies follow the last selected node in tree order, in tree order; connections between them name the copies. */
    static bool duplicateSelectedNodes (DspNetworkGraph&);
    static bool copySelectedNode (DspNetworkGraph&);
    static bool flipSelectionBypass (DspNetworkGraph&);
    static bool randomizeSelectionColours (DspNetworkGraph&);
    static bool swapContainerOrientation (DspNetworkGraph&);
    static bool showWrapMenu (DspNetworkGraph&);

    /** The menu of "wrap", for the first selected node. */
    static juce::PopupMenu createWrapMenu (DspNetworkGraph&);

    /** The "export" button: switches the compiled node of the first selected node's wrapped network, or else of the
        canvas's own network.
    */
    static bool flipFrozenState (DspNetworkGraph&);

    /** The network that flipFrozenState() switches: a selected node's wrapped one, or the canvas's. */
    static DspNetwork* getNetworkToFreeze (DspNetworkGraph&);
    static bool selectNodesWithError (DspNetworkGraph&);
    static bool showNodeSearchPopup (DspNetworkGraph&);
    static bool editNodeProperties (DspNetworkGraph&);
    static bool openParameterPopup (DspNetworkGraph&);

    // View
    static bool foldSelectedNodes (DspNetworkGraph&);
    static bool foldUnselectedNodes (DspNetworkGraph&);
    static bool zoomFit (DspNetworkGraph&);
    static bool zoomInStep (DspNetworkGraph&);
    static bool zoomOutStep (DspNetworkGraph&);
    static bool stepSelection (DspNetworkGraph&, const juce::KeyPress&);
    static bool goToSelectedNode (DspNetworkGraph&);
    static bool flipCableDisplay (DspNetworkGraph&);
    static bool flipSignalDisplay (DspNetworkGraph&);
    static bool flipCpuProfiling (DspNetworkGraph&);
    static bool flipProbeMode (DspNetworkGraph&);
    static void focusOnNode (DspNetworkGraph&, NodeBase*);

    /** Runs the text in JUCE's script engine and hands back its "data". */
    static juce::Result evaluateParameterListScript (const juce::String& text, juce::var& result);

    /** Asks for a name and stores the selection's ids under it; the answer is the bookmark's index, or -1. */
    static void storeBookmark (DspNetwork*, std::function<void (int)> onStored = {});

    /** Selects the nodes of those ids and folds the others. */
    static void showBookmarkNodes (DspNetworkGraph&, const juce::StringArray& nodeIds);

    /** The first showing component of the node, or null. */
    static NodeComponent* findNodeComponent (DspNetworkGraph&, NodeBase*);

    static bool selectionIsNotEmpty (DspNetworkGraph&);
};

/** The keys that the editor's tooltips name, given to a window that shows the editor. */
void addNetworkEditorShortcuts (vexa::TopLevelWindowWithKeyMappings&);
} // namespace nodalis
