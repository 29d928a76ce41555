#pragma once

#include "ui/widgets/layout/ComponentWithPreferredSize.h"

namespace vexa
{
/** Gives a component that knows no preferred size one, so that it can be a body, and hands it the whole area.
    (The name is spelled so.)
*/
template <typename ContentType, int Width, int Height>
class PrefferedSizeWrapper final : public juce::Component, public ComponentWithPreferredSize
{
public:
    /** The content must be a ContentType as well. */
    explicit PrefferedSizeWrapper (std::unique_ptr<juce::Component> wrapped) : content (std::move (wrapped))
    {
        jassert (getContent() != nullptr);
        addAndMakeVisible (*content);
        setSize (Width, Height);
    }

    int getPreferredWidth() const override { return Width; }
    int getPreferredHeight() const override { return Height; }
    void resized() override { content->setBounds (getLocalBounds()); }

    ContentType* getContent() const { return dynamic_cast<ContentType*> (content.get()); }
    juce::Component& getContentComponent() const { return *content; }

private:
    const std::unique_ptr<juce::Component> content;
};
} // namespace vexa
