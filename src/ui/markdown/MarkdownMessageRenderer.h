#pragma once

#include "ui/markdown/MarkdownRenderer.h"
#include "ui/widgets/dialogs/MessageWithIcon.h"

namespace vexa
{
/** Sets the message of an alert window as markdown. */
class MarkdownMessageRenderer final : public MessageWithIcon::TextRenderer
{
public:
    float layOut (const juce::String& text, const MarkdownStyleData&, float width) override;
    void draw (juce::Graphics&, juce::Rectangle<float>) override;

private:
    MarkdownRenderer renderer { {} };
};
} // namespace vexa
