#pragma once

#include "nodes/editor/DspNetworkGraph.h"
#include "nodes/editor/NodeComponentFactory.h"
#include "ui/widgets/layout/WrapperWithMenuBarBase.h"

namespace nodalis
{
/** A button of the editor's bar. It repaints as soon as the selection changes. */
class DspNetworkGraph::ActionButton final : public vexa::WrapperWithMenuBarBase::ActionButtonBase<DspNetworkGraph, DspNetworkPathFactory>,
                                            public DspNetwork::SelectionListener
{
public:
    ActionButton (DspNetworkGraph*, const juce::String& id);
    ~ActionButton() override;

    void selectionChanged (const juce::Array<NodeBase::WeakPtr>&) override { repaint(); }

private:
    juce::WeakReference<DspNetwork> network;
};

/** The editor of one network: its canvas in a zoomable viewport under a bar of commands and bookmarks. It works in
    any window; one that shows it gives it keys with addNetworkEditorShortcuts().
*/
class DspNetworkGraph::WrapperWithMenuBar final : public vexa::WrapperWithMenuBarBase
{
public:
    explicit WrapperWithMenuBar (std::unique_ptr<DspNetworkGraph>);
    ~WrapperWithMenuBar() override;

    DspNetworkGraph* getGraph() const;

    void rebuildAfterContentChange() override;
    bool isContentValid() const override { return network != nullptr; }
    juce::ValueTree getBookmarkValueTree() override;
    void bookmarkUpdated (const juce::StringArray& nodeIds) override;
    int createNewBookmark() override;

    /** Makes, sets up and appends the button of that id; an unknown id gives a blank one. */
    void createActionButton (const juce::String& id);

private:
    DspNetwork::Ptr network;
};
} // namespace nodalis
