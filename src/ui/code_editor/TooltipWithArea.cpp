/*
 * Shows one popup at a time for the client under the mouse. The mouse coming to rest leads through
 * the timer to update(), which finds the client, and on to showFor(), which asks it for an answer
 * and then moves, replaces or hides the popup. The last answer is kept in currentData, so that an
 * unchanged one only moves what is there.
 */
#include "ui/code_editor/TooltipWithArea.h"

namespace vxed
{
struct TooltipWithArea::Popup : public juce::Component
{
    explicit Popup (const Data& d) : data (d)
    {
        auto font = juce::Font (14.0f);
        // The 16 pixels are the 8 that paint() leaves free on either side, so the font must be the
        // one used there. A text 83.2 wide gives 84 + 16 = 100.
        setSize ((int) std::ceil (font.getStringWidthFloat (data.text)) + 16, 24);
    }

    void paint (juce::Graphics& g) override
    {
        g.setColour (juce::Colour (0xff333333));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 3.0f, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.8f));
        g.setFont (juce::Font (14.0f));
        g.drawText (data.text, getLocalBounds().reduced (8, 0), juce::Justification::centredLeft, true);
    }

    void mouseUp (const juce::MouseEvent&) override
    {
        if (data.clickAction)
            data.clickAction();
    }

    Data data;
};

TooltipWithArea::TooltipWithArea (juce::Component& area) : clientArea (area) {}

TooltipWithArea::~TooltipWithArea()
{
    stopTimer();
    currentPopup.reset();
}

void TooltipWithArea::hide()
{
    if (currentPopup == nullptr)
        return;

    // The fade animates a snapshot placed in the popup's parent, so it has to start while the
    // popup is still showing there. The popup itself can then be deleted at once.
    if (currentPopup->isShowing())
        popupFader.fadeOut (currentPopup.get(), 300);

    currentPopup->setVisible (false);

    if (auto* parent = currentPopup->getParentComponent())
        parent->removeChildComponent (currentPopup.get());

    currentPopup.reset();
    currentData = {};
}

void TooltipWithArea::setPopupParent (juce::Component* newParent)
{
    // The client area is stored as null, so naming it either way counts as the same parent and
    // leaves the popup alone.
    if (newParent == &clientArea)
        newParent = nullptr;

    if (newParent == popupParent.getComponent())
        return;

    hide();
    popupParent = newParent;
}

void TooltipWithArea::showFor (Client& client, juce::Component& clientComponent, juce::Point<float> position)
{
    auto data = client.getTooltip (position);

    if (data.text.isEmpty())
        return hide();

    auto& parent = getPopupParent();
    const auto topLeft = parent.getLocalPoint (&clientComponent, data.relativePosition).roundToInt();
    // The size stays as it is and only the position moves, unless the popup is larger than the
    // parent, which shrinks it to fit.
    const auto place = [&]
    { currentPopup->setBounds (currentPopup->getBounds().withPosition (topLeft).constrainedWithin (parent.getLocalBounds())); };

    if (currentPopup != nullptr && data == currentData)
        return place();

    // This clears currentData too, so the new answer is stored after it.
    hide();
    currentData = data;
    currentPopup = std::make_unique<Popup> (data);
    place();
    parent.addAndMakeVisible (*currentPopup);
    shadower.setOwner (currentPopup.get());
}

void TooltipWithArea::update()
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    auto* under = source.getComponentUnderMouse();

    for (auto* c = under; c != nullptr; c = c->getParentComponent())
    {
        // The mouse is on the popup itself, which stays so that it can be clicked. Walking on
        // could reach the client area behind it and ask again.
        if (c == currentPopup.get())
            return;

        // The innermost client inside the area wins. If its answer is empty the popup hides, and
        // no outer client is asked.
        if (auto* client = dynamic_cast<Client*> (c); client != nullptr && (c == &clientArea || clientArea.isParentOf (c)))
            return showFor (*client, *c, c->getLocalPoint (nullptr, source.getScreenPosition()));
    }

    hide();
}
} // namespace vxed
