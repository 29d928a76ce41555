#pragma once

#include "ui/code_editor/TextDocument.h"

namespace vxed
{
/** Draws the selections as one outline, and every search match as a framed box, for the editor's text layer.
    It keeps the outline up to date as the selections, the view or the folding change. Message thread only. */
class HighlightComponent : public juce::Component, public FoldableLineRange::Listener
{
public:
    explicit HighlightComponent (TextDocument&);
    ~HighlightComponent() override;

    void updateSelections();
    void setViewTransform (const juce::AffineTransform&);

    /** Into a context already put into document coordinates. */
    void paintHighlight (juce::Graphics&);

    /** The outline of a selection over its visual lines, with rounded corners; empty for a caret. */
    static juce::Path getOutlinePath (const TextDocument&, Selection);

    const juce::Path& getPath() const noexcept { return outlinePath; }

    void foldingChanged (FoldableLineRange::WeakPtr) override { updateSelections(); }

private:
    TextDocument& document;
    juce::AffineTransform transform;
    juce::Path outlinePath;
};
} // namespace vxed
