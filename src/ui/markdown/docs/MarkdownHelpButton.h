#pragma once

#include "ui/markdown/MarkdownRenderer.h"
#include "ui/style/ScrollbarFader.h"

namespace vexa
{
/** Where a help button sits beside the component it belongs to. */
enum class HelpButtonPlacement
{
    Centre = 0,
    Left = 1,
    Right = 2,
    AboveTopRight = 3,
    OutsideLeft = 4
};

/** A "?" that shows a markdown help text in a call-out box. It follows the component it is attached to, and dies with it.
    Message thread.
*/
class MarkdownHelpButton final : public juce::ShapeButton, public juce::Button::Listener, public juce::ComponentListener
{
public:
    /** The popup: the help text drawn once. A click closes it. */
    class MarkdownHelp final : public juce::Component
    {
    public:
        MarkdownHelp (MarkdownRenderer&, int width);

        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;

    private:
        juce::Image image;
    };

    MarkdownHelpButton();
    ~MarkdownHelpButton() override;

    /** The button belongs to the component's parent, not to the caller. */
    static MarkdownHelpButton* createAndAttach (juce::Component&, const juce::String& helpText);

    void attachTo (juce::Component*, HelpButtonPlacement);
    void setHelpText (const juce::String& markdown);

    void setFontSize (float newSize) noexcept { fontSize = newSize; }
    void setPopupWidth (int width) noexcept { popupWidth = width; }

    MarkdownRenderer* getRenderer() const noexcept { return renderer.get(); }
    juce::CallOutBox* getCallOutBox() const noexcept { return callOutBox.getComponent(); }

    void buttonClicked (juce::Button*) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentVisibilityChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component&) override;

    MarkdownStyleData styleData;
    bool popupWithoutKeyboardFocus = false;

private:
    void createRenderer();

    float fontSize = 17.0f;
    juce::Component::SafePointer<juce::CallOutBox> callOutBox;
    std::unique_ptr<MarkdownRenderer> renderer;
    int popupWidth = 400;
    juce::Component::SafePointer<juce::Component> attachedComponent;
    HelpButtonPlacement placement = HelpButtonPlacement::AboveTopRight;
};

/** One markdown text in a scrolling view, with links that can be clicked. Message thread. */
class SimpleMarkdownDisplay final : public juce::Component
{
public:
    SimpleMarkdownDisplay();

    void setText (const juce::String& markdown);
    void resized() override;

    MarkdownRenderer& getRenderer() noexcept { return renderer; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Component& getContent() noexcept { return content; }

    /** The display takes the height of its text. */
    bool fitsHeightToContent = false;

private:
    struct InternalComp final : juce::Component
    {
        explicit InternalComp (SimpleMarkdownDisplay& owner) : display (owner) {}

        void paint (juce::Graphics&) override;
        void mouseMove (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

        SimpleMarkdownDisplay& display;
    };

    MarkdownRenderer renderer { {} };
    float lastContentHeight = 0.0f;
    juce::Viewport viewport;
    InternalComp content { *this };
    ScrollbarFader fader;
};
} // namespace vexa
