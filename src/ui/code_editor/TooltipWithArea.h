#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vxed
{
/** The editor's hover tooltip: asks the client under the mouse for an answer and shows its text at the position
    that the answer chooses, so that it can point at a word or a row. Message thread only. */
class TooltipWithArea : public juce::Component, public juce::Timer
{
public:
    struct Data
    {
        bool operator== (const Data& other) const { return id == other.id && text == other.text; }

        juce::Identifier id;

        /** In the client's coordinates. */
        juce::Point<float> relativePosition;

        /** Empty for no tooltip. */
        juce::String text;
        std::function<void()> clickAction;
    };

    struct Client
    {
        virtual ~Client() { masterReference.clear(); }
        virtual Data getTooltip (juce::Point<float> position) = 0;

        JUCE_DECLARE_WEAK_REFERENCEABLE (Client)
    };

    /** Shows the answers of the clients inside this component, in a popup that is its child until setPopupParent()
        names another. */
    explicit TooltipWithArea (juce::Component& clientArea);
    ~TooltipWithArea() override;

    /** Where the popup goes: a component around the client area, so that a popup wider than the area is not clipped
        by it; null for the client area itself. The popup is kept wholly inside it. Hides the popup shown. */
    void setPopupParent (juce::Component*);
    juce::Component& getPopupParent() const noexcept { return popupParent != nullptr ? *popupParent : clientArea; }

    void hide();

    /** Asks the client under the mouse, and shows, moves or hides the popup. The timer calls it. */
    void update();

    juce::Component* getPopup() const noexcept { return currentPopup.get(); }
    /** Asks once, a moment after the mouse came to rest: call it from the client's mouse moves. */
    void startWaiting() { startTimer (500); }

    void timerCallback() override
    {
        stopTimer();
        update();
    }

    /** Asks the client at a point of the parent and shows its answer; an empty answer hides the popup. */
    void showFor (Client&, juce::Component& clientComponent, juce::Point<float> positionInClient);

private:
    struct Popup;

    std::unique_ptr<juce::Component> currentPopup;
    juce::ComponentAnimator popupFader; // ends with the tooltip, as the desktop's does not
    juce::Component& clientArea;
    juce::Component::SafePointer<juce::Component> popupParent;
    Data currentData;
    juce::DropShadower shadower { juce::DropShadow (juce::Colours::black.withAlpha (0.5f), 6, {}) };
};
} // namespace vxed
