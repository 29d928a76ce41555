#pragma once

#include "base/async/Prompts.h"
#include "ui/style/MarkdownStyleData.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
/** The body of an alert window: an icon beside a message. It sizes itself. */
class MessageWithIcon final : public juce::Component
{
public:
    using Kind = Prompts::Severity;

    /** What sets the message. The markdown renderer lives in a room above, and comes in through this. */
    struct TextRenderer
    {
        virtual ~TextRenderer() = default;

        /** Returns the height. */
        virtual float layOut (const juce::String& text, const MarkdownStyleData&, float width) = 0;
        virtual void draw (juce::Graphics&, juce::Rectangle<float>) = 0;
    };

    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;

        virtual void paintMessage (MessageWithIcon&, juce::Graphics&);
        virtual MarkdownStyleData getMessageStyleData();
        virtual juce::Image createIconImage (Kind);
    };

    /** Without a renderer the message is shown as plain text. */
    MessageWithIcon (Kind, juce::LookAndFeel& alertLookAndFeel, const juce::String& message, std::unique_ptr<TextRenderer> = {});

    Kind getKind() const noexcept { return kind; }

    void paint (juce::Graphics&) override;

private:
    const Kind kind;
    const std::unique_ptr<TextRenderer> renderer;
};
} // namespace vexa
