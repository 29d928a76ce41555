#pragma once

#include "data/ComplexDataUIBase.h"
#include "scripting/content/ScriptComponent.h"

namespace vexa
{
class AdditionalMouseCallback;
class ScriptContentComponent;
class ValuePopup;

/** Owns the control that shows one script component, and keeps it in step with that.

    It lives on the message thread. What the script changes is noted on the script's thread, and applied with the content's
    next tick. Types derive from it through WrapperFor.
*/
class ScriptCreatedComponentWrapper : private ScriptComponent::PropertyListener,
                                      private ScriptComponent::ZLevelListener,
                                      private UpdateDispatcher::Listener,
                                      private SafeChangeListener,
                                      private juce::FocusChangeListener,
                                      protected juce::KeyListener
{
public:
    /** The index is that of the component in its content, and -1 for a child panel. Null for a type that has no view. */
    static std::unique_ptr<ScriptCreatedComponentWrapper> create (ScriptContentComponent&, ScriptComponent&, int index);
    ~ScriptCreatedComponentWrapper() override;

    ScriptComponent& getScriptComponent() const noexcept { return *scriptComponent; }
    juce::Component& getControl() const noexcept { return *ownedControl; }

    /** Applies visibility, enablement, parent and position, and shows the attribute's value. */
    void refresh();

    /** Gives the control the script's bounds, or only its size inside a viewport, which scrolls it. */
    void applyPosition();

protected:
    ScriptCreatedComponentWrapper (ScriptContentComponent&, ScriptComponent&, std::unique_ptr<juce::Component>);

    /** Once, after construction: attaches the script's listeners and look-and-feel, and applies every property. */
    virtual void initialise();

    /** For the properties beyond visibility, enablement, position and parent. */
    virtual void applyProperty (int /*index*/, const juce::var&) {}
    virtual void applyValue (const juce::var&) {}
    virtual void syncControlValue() {}
    virtual void takeFocus();

    /** Follows the script's "enabled". A control that also locks itself on other grounds must keep those. */
    virtual void applyEnablement (bool isEnabled) { ownedControl->setEnabled (isEnabled); }

    /** Any thread. Has that property applied with the next tick. */
    void propertyChanged (int index) final;

    juce::var getProperty (int index) const { return scriptComponent->getScriptObjectProperty (index); }
    juce::Colour getColour (int index) const;
    juce::Font chooseFont (int nameIndex, int styleIndex, int sizeIndex) const;
    MainController& getController() const noexcept { return *scriptComponent->getMainController(); }

    /** Gives the control the four colours that the framework's look-and-feels read. */
    void applyBoxColours();

    /** Gives the control the cursor of the nearest panel that has one. */
    void applyMouseCursor();
    void attachMouseCallbacks();

    /** Installs it on the control, and keeps it for as long as that lives. Null does nothing. */
    void setOwnLookAndFeel (std::unique_ptr<juce::LookAndFeel>);
    juce::LookAndFeel* getOwnLookAndFeel() const noexcept { return ownLookAndFeel.get(); }

    /** The look that draws a data editor whose drawing methods are of that type: the control's own look when it has
        them, else the global look while that is scripted and has them. Otherwise the editor keeps its own. */
    template <typename Methods>
    void offerLookAndFeel (ComplexDataUIBase::EditorBase& editor)
    {
        offerLookAndFeel (editor, [] (juce::LookAndFeel* look) { return dynamic_cast<Methods*> (look) != nullptr; });
    }

    /** The same for a component that finds the methods in its own look. */
    template <typename Methods>
    void offerLookAndFeel (juce::Component& component)
    {
        offerLookAndFeel (component, [] (juce::LookAndFeel* look) { return dynamic_cast<Methods*> (look) != nullptr; });
    }

    //==============================================================================
    /** Opens the popup in the nearest floating tile, if there is one, or moves the one that is open. */
    void showValuePopup();
    void hideValuePopupSoon() { popupTimer.startTimer (200); }

    virtual juce::String getValuePopupText() { return {}; }

    /** The top left corner for a popup of that size, in the coordinates of the control's area. */
    virtual juce::Point<int> getValuePopupPosition (juce::Rectangle<int> /*controlArea*/, juce::Rectangle<int> /*popup*/) const
    {
        return {};
    }

    ScriptContentComponent& view;

private:
    struct PopupTimer final : juce::Timer
    {
        explicit PopupTimer (ScriptCreatedComponentWrapper& owner) : wrapper (owner) {}
        void timerCallback() override { wrapper.closeValuePopup(); }

        ScriptCreatedComponentWrapper& wrapper;
    };

    void handleDispatchedUpdate() override;
    void changeListenerCallback (SafeChangeBroadcaster*) override { applyValue (scriptComponent->getValue()); }

    void zLevelChanged (ScriptComponent::ZLevel) override;
    void wantsToGrabFocus() override;
    void wantsToLoseFocus() override;
    void globalFocusChanged (juce::Component*) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override { return scriptComponent->handleKeyPress (key); }

    void offerLookAndFeel (ComplexDataUIBase::EditorBase&, bool (*hasMethods) (juce::LookAndFeel*));
    void offerLookAndFeel (juce::Component&, bool (*hasMethods) (juce::LookAndFeel*));

    void applyVisibility();
    void applyParent();
    void applyZLevel();
    void fadeControl (bool fadeIn, int milliseconds);
    void closeValuePopup();

    const ScriptComponent::Ptr scriptComponent;
    std::atomic<std::uint64_t> changedProperties { 0 }; // a bit for each index

    std::unique_ptr<juce::LookAndFeel> ownLookAndFeel;
    const std::unique_ptr<juce::Component> ownedControl;
    std::vector<std::unique_ptr<AdditionalMouseCallback>> mouseCallbacks;
    std::unique_ptr<ValuePopup> valuePopup;
    PopupTimer popupTimer { *this };

    // The fades of the control and of its popup end with it. The desktop's animator, which all windows of the library
    // share, would run on after the window has gone, until the library's last instance shuts the framework down on
    // whichever thread the host releases it from.
    juce::ComponentAnimator fader;
    bool hasFocus = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptCreatedComponentWrapper)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptCreatedComponentWrapper)
};

/** A wrapper that knows the classes of its script component and its control. */
template <typename Model, typename Control>
class WrapperFor : public ScriptCreatedComponentWrapper
{
protected:
    WrapperFor (ScriptContentComponent& parent, ScriptComponent& component, std::unique_ptr<Control> newControl)
        : ScriptCreatedComponentWrapper (parent, component, std::move (newControl)),
          model (static_cast<Model&> (component)),
          control (static_cast<Control&> (getControl()))
    {
    }

    Model& model;
    Control& control;
};
} // namespace vexa
