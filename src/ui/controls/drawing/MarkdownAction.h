#pragma once

#include "ui/controls/drawing/DrawActions.h"
#include "ui/markdown/MarkdownRenderer.h"

#include <mutex>

namespace vexa::DrawActions
{
/** Draws a markdown text as it is when the panel paints. One action is shared by the object that edits the text and by
    every list that holds it, so a new text shows in recordings made before. The lock guards the renderer and the area
    against the message thread, which paints.
*/
class MarkdownAction final : public ActionBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<MarkdownAction>;

    explicit MarkdownAction (MarkdownParser::StringWidthFunction measure = {}) : renderer ({}, std::move (measure)) {}

    juce::Identifier getName() const override { return "renderMarkdown"; }
    void perform (juce::Graphics&) override;

    /** Where the text is drawn, in the component's coordinates. */
    void setArea (juce::Rectangle<float>);
    juce::Rectangle<float> getArea();

    /** Held while the renderer is read or changed. */
    std::recursive_mutex lock;
    MarkdownRenderer renderer;

private:
    juce::Rectangle<float> area;
};
} // namespace vexa::DrawActions
