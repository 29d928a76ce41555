#pragma once

#include "base/async/SafeAsyncCall.h"
#include "base/valuetree/Listeners.h"
#include "ui/style/PathFactory.h"
#include "ui/style/look_and_feel/GlobalVexaLookAndFeel.h"
#include "ui/widgets/layout/ZoomableViewport.h"

namespace vexa
{
/** A zoomable canvas under a bar of buttons, which a subclass fills. */
class WrapperWithMenuBarBase : public juce::Component, public ZoomableViewport::ZoomListener, public juce::Timer
{
public:
    /** Mixed into a button whose look depends on the content. It is asked ten times a second. */
    struct ButtonWithStateFunction
    {
        virtual ~ButtonWithStateFunction() = default;
        virtual bool hasChanged() = 0;
    };

    /** A 24 by 24 icon of the bar that runs a command on the content when pressed. Its look asks two queries, which
        the bar's timer re-evaluates.
    */
    template <typename ContentType, typename Factory>
    class ActionButtonBase : public juce::Component, public ButtonWithStateFunction, public juce::SettableTooltipClient
    {
    public:
        using Function = std::function<bool (ContentType&)>;

        ActionButtonBase (juce::Component* contentComponent, const juce::String& id) : content (contentComponent)
        {
            setName (id);
            icon = Factory().createPath (id);
            setSize (24, 24);
            setRepaintsOnMouseActivity (true);
            setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff90ffb1));
            setColour (juce::TextButton::buttonColourId, juce::Colour (0xffaaaaaa));
        }

        ContentType* getContent() const { return dynamic_cast<ContentType*> (content.getComponent()); }

        bool hasChanged() override
        {
            auto* c = getContent();

            if (c == nullptr)
                return false;

            auto changed = false;

            if (stateQuery)
            {
                const auto s = stateQuery (*c);
                changed = s != std::exchange (lastState, s);
            }

            if (enabledQuery)
            {
                const auto e = enabledQuery (*c);
                changed = e != std::exchange (lastEnabled, e) || changed;
            }

            return changed;
        }

        bool isOn() const
        {
            auto* c = getContent();
            return c != nullptr && stateQuery && stateQuery (*c);
        }

        bool isUsable() const
        {
            auto* c = getContent();
            return c != nullptr && (! enabledQuery || enabledQuery (*c));
        }

        void mouseDown (const juce::MouseEvent&) override
        {
            if (! isUsable())
                return;

            if (action)
                action (*getContent());

            SafeAsyncCall::call (*this, [] (ActionButtonBase& b) { b.repaint(); });
        }

        void paint (juce::Graphics& g) override
        {
            const auto enabled = isUsable();
            const auto down = isMouseButtonDown();
            auto alpha = ! enabled ? 0.3f : (isMouseOver() ? 0.9f : 0.7f);

            if (down)
                alpha += 0.1f;

            g.setColour (findColour (isOn() ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId).withAlpha (alpha));

            const auto m = down && enabled ? 5.0f : 4.0f;
            const auto area =
                juce::Rectangle<float> (m, m, std::max (0.0f, (float) getWidth() - 2 * m), std::max (0.0f, (float) getHeight() - 2 * m));

            if (PathFactory::canScalePathToArea (icon, area))
                PathFactory::scalePath (icon, area);

            g.fillPath (icon);
        }

        juce::Path icon;
        Function stateQuery, enabledQuery, action;

    private:
        juce::Component::SafePointer<juce::Component> content;
        bool lastState = false, lastEnabled = false;
    };

    explicit WrapperWithMenuBarBase (std::unique_ptr<juce::Component> content);

    /** Fills the bar, which has been emptied. */
    virtual void rebuildAfterContentChange() = 0;
    virtual bool isContentValid() const { return true; }

    /** Each child has an "ID", and a "Value" of entries between semicolons. */
    virtual juce::ValueTree getBookmarkValueTree() = 0;
    virtual void bookmarkUpdated (const juce::StringArray& entries) = 0;

    /** Returns the index of the bookmark to select, or -1. */
    virtual int createNewBookmark() { return -1; }

    /** The item keeps its size. */
    void addActionButton (std::unique_ptr<juce::Component>);
    void addSpacer();
    void addBookmarkComboBox();

    ZoomableViewport& getCanvas() noexcept { return canvas; }

    /** The items of the bar, left to right. */
    const juce::OwnedArray<juce::Component>& getActionButtons() const noexcept { return actionButtons; }

    /** Shows the bookmark of that index as chosen, without telling anybody. */
    void setSelectedBookmark (int index);

    /** Called with the content after every layout. */
    std::function<void (juce::Component*)> layoutFunction;

    void paint (juce::Graphics&) override;
    void resized() override;
    void zoomChanged (float) override {}
    void timerCallback() override;

private:
    void refreshBookmarks();
    void bookmarkPicked();

    GlobalVexaLookAndFeel laf;
    ZoomableViewport canvas;
    juce::OwnedArray<juce::Component> actionButtons;
    SafePointer<juce::ComboBox> bookmarkBox;
    valuetree::ChildListener bookmarkListener;
};
} // namespace vexa
