#include "core/controller/LockHelpers.h"
#include "scripting/content/components/ScriptPanel.h"
#include "scripting/rendering/wrappers/Wrappers.h"
#include "ui/controls/BorderPanel.h"

namespace vexa::ScriptCreatedComponentWrappers
{
namespace
{
class PanelWrapper final : public WrapperFor<ScriptPanel, BorderPanel>,
                           private MouseCallbackComponent::Listener,
                           private MouseCallbackComponent::RectangleConstrainer::Listener,
                           private ScriptComponent::SubComponentListener,
                           private ScriptPanel::AnimationListener
{
public:
    PanelWrapper (ScriptContentComponent& parent, ScriptComponent& component, int index)
        : WrapperFor (parent, component, createControl (component))
    {
        const auto dropFilter = model.getFileDropFilter();

        control.setup (view.getProcessor(), index, model.getName().toString());
        control.addMouseCallbackListener (this);
        control.setDragBounds (model.getDragBounds(), this);
        control.setPopupData (model.getPopupData(), model.getPopupPosition());
        control.setFileCallbackLevel (dropFilter.level, dropFilter.wildcard);

        // These three hold from one build of the interface to the next.
        control.setDraggingEnabled (getProperty (ScriptPanel::allowDragging));
        control.setIsPopupPanel (getProperty (ScriptPanel::isPopupPanel));
        control.setBufferedToImage (getProperty (ScriptPanel::bufferToImage));
        control.onClose = [this] { model.closeAsPopup(); };

        model.addSubComponentListener (this);
        model.addAnimationListener (this);
        // At once, for a cursor that the script set before the window was built.
        model.getCursorBroadcaster().addListener (
            *this, [] (PanelWrapper& self, const auto&) { self.applyMouseCursor(); }, true);
    }

    ~PanelWrapper() override
    {
        model.getCursorBroadcaster().removeListener (this);
        model.removeAnimationListener (this);
        model.removeSubComponentListener (this);
        control.removeMouseCallbackListener (this);
    }

private:
    static std::unique_ptr<BorderPanel> createControl (ScriptComponent& component)
    {
        auto* canvas = static_cast<ScriptPanel&> (component).getCanvas();
        return std::make_unique<BorderPanel> (canvas != nullptr ? canvas->getDrawHandler() : nullptr);
    }

    void initialise() override
    {
        WrapperFor::initialise();
        animationChanged();
        paintRoutineChanged();

        for (const auto& child : model.getChildPanels())
            subComponentAdded (child.get());

        model.repaint();

        if (model.isModalPopup() && model.isShownAsPopup())
            model.sendChangeMessage();
    }

    void applyProperty (int index, const juce::var& value) override
    {
        switch (index)
        {
            case ScriptPanel::tooltip: return control.setTooltip (value);
            case ScriptPanel::opaque: return control.setOpaque (value);
            case ScriptPanel::allowCallbacks: return control.setCallbackLevel (value.toString());
            case ScriptPanel::popupMenuItems: return control.setPopupMenuItems (model.getItemList());
            case ScriptPanel::popupOnRightClick: return control.setUseRightClickForPopup (value);
            case ScriptPanel::popupMenuAlign: return control.setPopupMenuAlign (value);
            case ScriptPanel::selectedPopupIndex: return control.setActivePopupItem (value);
            case ScriptPanel::enableMidiLearn: return control.setRightClickLearn (value);
            case ScriptPanel::holdIsRightClick: return control.setTouchAndHoldEnabled (value);
            case ScriptPanel::automationID: return control.setCustomAutomationId (value);

            // A modal popup that the script hides is closed, veil and all, and is no popup until it is shown as one again;
            // one that is made visible or enabled shows only while shown as a popup.
            case ScriptPanel::visible:
            case ScriptPanel::enabled:
                if (model.isModalPopup())
                    applyModalPopup();

                return;

            case ScriptPanel::min:
            case ScriptPanel::max:
            case ScriptPanel::stepSize: return applyRange();

            case ScriptPanel::itemColour:
            case ScriptPanel::itemColour2:
            case ScriptPanel::textColour:
            case ScriptPanel::borderSize:
            case ScriptPanel::borderRadius: return applyBorder();

            default: return;
        }
    }

    void applyRange()
    {
        if (const double min = getProperty (ScriptPanel::min), max = getProperty (ScriptPanel::max); min < max)
            control.setValueRange ({ min, max, std::max (0.0, (double) getProperty (ScriptPanel::stepSize)) });
    }

    void applyBorder()
    {
        control.setFillColours (getColour (ScriptPanel::itemColour), getColour (ScriptPanel::itemColour2));
        control.setBorder (getColour (ScriptPanel::textColour), getProperty (ScriptPanel::borderSize),
                           getProperty (ScriptPanel::borderRadius));
    }

    void applyValue (const juce::var&) override
    {
        if (model.isModalPopup())
            return applyModalPopup();

        control.setVisible (model.isShowing (false));
        control.repaint();
    }

    /** Only while shown as a popup: otherwise closing it as one would leave it open for as long as it is visible. */
    void applyModalPopup() { view.showModalPopup (model, control, model.isShownAsPopup() && model.isShowing (false)); }

    /** A modal popup shows over its veil or not at all: the plain visibility that a build gives every control would show
        one that is no popup panel before it is shown as a popup, and then open it without the veil. */
    void syncControlValue() override
    {
        if (model.isModalPopup())
            applyModalPopup();
    }

    //==============================================================================
    /** A panel that a rebuild has dropped no longer speaks to the script. */
    bool isCurrent() const
    {
        return model.getParentPanel() != nullptr || view.getContent().getComponentByName (model.getName()).get() == &model;
    }

    void mouseCallback (const juce::var& event) override
    {
        if (isCurrent())
            model.fireMouseCallback (event);
    }

    void fileCallback (const juce::var& event) override
    {
        if (isCurrent())
            model.fireFileDropCallback (event);
    }

    void boundsChanged (const juce::Rectangle<int>& bounds) override
    {
        const LockHelpers::ScopedTypeLock lock (&getController(), LockHelpers::Type::ScriptLock);
        model.setScriptObjectProperty (ScriptPanel::x, bounds.getX());
        model.setScriptObjectProperty (ScriptPanel::y, bounds.getY());
    }

    void animationChanged() override
    {
        animation = model.getAnimation();
        control.setAnimation (animation.get());
    }

    void paintRoutineChanged() override
    {
        control.setUsesCustomPaintRoutine (model.isUsingCustomPaintRoutine() || model.isUsingClippedFixedImage());
        control.repaint();
    }

    void subComponentAdded (ScriptComponent* child) override
    {
        if (std::any_of (children.begin(), children.end(), [child] (const auto& c) { return &c->getScriptComponent() == child; }))
            return;

        auto& wrapper = *children.emplace_back (create (view, *child, -1));
        // Added hidden and then refreshed, so that a child the script has hidden is not shown by its parent.
        control.addChildComponent (wrapper.getControl());
        wrapper.refresh();
    }

    void subComponentRemoved (ScriptComponent* child) override
    {
        std::erase_if (children, [child] (const auto& c) { return &c->getScriptComponent() == child; });
    }

    std::shared_ptr<RLottieAnimation> animation; // the script may drop it while the control paints
    std::vector<WrapperPtr> children;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PanelWrapper)
};
} // namespace

WrapperPtr makePanelWrapper (ScriptContentComponent& view, ScriptComponent& component, int index)
{
    return std::make_unique<PanelWrapper> (view, component, index);
}
} // namespace vexa::ScriptCreatedComponentWrappers
