/*
 * Shows a script's interface by keeping one wrapper, and through it one control, for each script
 * component that has one. Construction, compilation and a finished rebuild all lead to
 * handleAsyncUpdate(), which clears the wrappers, creates them again in the order of the content's
 * components and then refreshes them. The popup overlay, the text editor and a running drag may
 * depend on those controls, so clearWrappers() deals with them before the controls go. The lookups
 * between components and controls, the hit test and the placing all walk the same list of
 * wrappers.
 */
#include "scripting/rendering/ScriptContentComponent.h"

#include "base/async/SafeAsyncCall.h"
#include "base/dispatch/Source.h"
#include "base/files/SafeFiles.h"
#include "core/controller/automation/MacroControlBroadcaster.h"
#include "core/controller/FontRegistry.h"
#include "core/controller/automation/MacroManager.h"
#include "scripting/content/ProcessorWithScriptingContent.h"
#include "scripting/content/components/ScriptPanel.h"
#include "scripting/graphics/ScriptShader.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/rendering/ComponentDragInfo.h"
#include "scripting/rendering/ScriptCreatedComponentWrapper.h"
#include "ui/style/Fonts.h"

namespace vexa
{
namespace
{
/** Keeps the tab key from walking through the controls. */
struct SimpleTraverser final : juce::ComponentTraverser
{
    juce::Component* getDefaultComponent (juce::Component* parent) override
    {
        // Offers the parent itself and never one of its children, so that no control is given the
        // focus by default.
        return parent != nullptr && parent->getWantsKeyboardFocus() && parent->isEnabled() ? parent : nullptr;
    }

    juce::Component* getNextComponent (juce::Component*) override { return nullptr; }
    juce::Component* getPreviousComponent (juce::Component*) override { return nullptr; }
    std::vector<juce::Component*> getAllComponents (juce::Component*) override { return {}; }
};
} // namespace

// A dark layer behind the one panel that is shown as a popup. It covers the view, so a click
// beside the panel lands here and closes it. It serves one panel at a time, and has none while it
// is hidden.
class ScriptContentComponent::ModalOverlay final : public juce::Component
{
public:
    bool holds (const ScriptPanel& candidate) const noexcept { return panel == &candidate; }

    void show (ScriptPanel& newPanel, juce::Component& newControl)
    {
        panel = &newPanel;
        control = &newControl;

        {
            // The lock covers only the change to the panel and is released before the components
            // below are shown and raised.
            const LockHelpers::ScopedTypeLock lock (panel->getMainController(), LockHelpers::Type::ScriptLock);
            panel->showAsPopup (true);
        }

        // The order counts: the overlay is raised first and the control second, so among siblings
        // the control ends up on top. The false leaves the keyboard focus where it is.
        for (auto* layer : { static_cast<juce::Component*> (this), &newControl })
        {
            layer->setVisible (true);
            layer->toFront (false);
        }
    }

    /** Also tells the panel that it is no longer shown, as when the script hides it. */
    void close()
    {
        // A panel that the script has closed already is not closed a second time; only the overlay
        // and the control remain to be hidden.
        if (panel != nullptr && panel->isShownAsPopup())
        {
            const LockHelpers::ScopedTypeLock lock (panel->getMainController(), LockHelpers::Type::ScriptLock);
            panel->closeAsPopup();
        }

        hide();
    }

    /** Leaves the panel's own state alone. */
    void hide()
    {
        // The control may have been deleted since it was shown, in which case the SafePointer
        // reads as null.
        if (control != nullptr)
            control->setVisible (false);

        setVisible (false);
        control = nullptr;
        panel = nullptr;
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0x99000000)); }

    void mouseDown (const juce::MouseEvent&) override { close(); }

private:
    // The panel is kept alive by its reference count, while the control belongs to its wrapper and
    // is only watched.
    ScriptPanel::Ptr panel;
    SafePointer<juce::Component> control;
};

//==============================================================================
ScriptContentComponent::ScriptContentComponent (ProcessorWithScriptingContent& owner)
    : OtherListener (&owner.asProcessor(), 0),
      controller (*owner.asProcessor().getMainController()),
      content (owner.getScriptingContent()),
      processor (&owner.asProcessor()),
      processorIdentity (&owner.asProcessor()),
      modalOverlay (std::make_unique<ModalOverlay>())
{
    // Holds because paint() fills the whole area with a colour of full alpha, so JUCE needn't draw
    // what lies behind.
    setOpaque (true);
    setWantsKeyboardFocus (true);
    addChildComponent (*modalOverlay);

    processor->addDeleteListener (this);
    controller.addScriptListener (this);
    content->addRebuildListener (this);
    content->addScreenshotListener (this);

    // Called directly, so that the controls exist before the text input listener is added below: a
    // request can name a parent component, and findControlFor() finds its control only once there
    // are wrappers.
    handleAsyncUpdate();

    // At once, so that a request asked for while no window was open is shown as one opens.
    content->getTextInputBroadcaster().addListener (
        *this, [] (auto& self, TextInputData::Ptr request) { self.showTextInput (request); }, true);
}

ScriptContentComponent::~ScriptContentComponent()
{
    // The listeners go first, so that no notification starts a rebuild while the view is being
    // taken down.
    controller.removeScriptListener (this);
    content->removeRebuildListener (this);
    content->removeScreenshotListener (this);
    content->getTextInputBroadcaster().removeListener (this);

    // Has to come before clearWrappers(), which would keep the drag alive for new controls.
    // Deleted without stop(), it ends with no word to the script.
    currentDrag.reset();

    if (processor == nullptr)
    {
        clearWrappers();
        return;
    }

    // Nothing that is dispatched meanwhile reaches a control that is half gone.
    const dispatch::ScopedGlobalSuspender suspender (controller.getRootDispatcher());
    processor->removeDeleteListener (this);
    clearWrappers();
}

//==============================================================================
void ScriptContentComponent::scriptWasCompiled (Processor* compiled)
{
    // Every script's compilation is announced here. Only the address is compared, which still
    // works when the processor itself has gone.
    if (compiled != processorIdentity)
        return;

    // Components may be built only on the message thread, so a compilation that ends on another
    // thread leaves the work to the async update.
    if (juce::MessageManager::existsAndIsCurrentThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

void ScriptContentComponent::contentWasRebuilt()
{
    handleAsyncUpdate();

    // Keys that nothing in the script listens for go on to the host.
    setWantsKeyboardFocus (content->hasKeyPressCallbacks());
}

void ScriptContentComponent::handleAsyncUpdate()
{
    // This is also called directly. An update that is still pending would then build the same
    // controls a second time.
    cancelPendingUpdate();

    // Nor one that is half built.
    const dispatch::ScopedGlobalSuspender suspender (controller.getRootDispatcher());
    clearWrappers();
    valuePopupProperties = new ValuePopup::Properties (controller.getFonts(), content->getValuePopupData());

    // By now the old controls are gone, so a view without a processor stays empty.
    if (processor == nullptr)
        return;

    const auto components = content->getComponents();

    // The index counts components, not wrappers: it goes up even when create() returns null. If
    // the second of three components gets no wrapper, the third still has index 2, its place in
    // the content's list.
    for (int index = 0; const auto& component : components)
        if (auto wrapper = ScriptCreatedComponentWrapper::create (*this, *component, index++))
            wrappers.push_back (std::move (wrapper));

    // Only now are they placed, so that a child may come before its parent.
    refreshAllComponents();
    // Uses the same indexes as the loop above, now that the script may have given them to other
    // components.
    verifyMacroConnections (components);

    // The width is the window's and only the height follows the script. A width of 0 means that
    // the view has not been laid out yet.
    if (getWidth() > 0)
        setSize (getWidth(), content->getContentHeight());

    // What holds the view hears the mouse over every control too.
    if (auto* host = getParentComponent())
        for (const auto& wrapper : wrappers)
            wrapper->getControl().addMouseListener (host, true);

    repaint();
}

void ScriptContentComponent::processorDeleted (Processor*)
{
    // The processor is cleared before the wrappers, since clearWrappers() tests it: a running drag
    // is then dropped instead of being kept for a script that no longer exists.
    SafeAsyncCall::call (*this,
                         [] (ScriptContentComponent& self)
                         {
                             self.processor = nullptr;
                             self.clearWrappers();
                             self.setEnabled (false);
                         });
}

void ScriptContentComponent::clearWrappers()
{
    // A drag outlives the controls, and tells the script where it ended; without a processor there is no script to tell.
    if (currentDrag != nullptr && processor != nullptr)
        currentDrag->leaveSourceControl();
    else
        currentDrag.reset();

    // The editor may sit inside one of the controls and the overlay points to one, so both let go
    // before the wrappers are destroyed. hide() is used because clearing the view is no decision
    // to close the panel.
    textEditor.reset();
    textInput = nullptr;
    modalOverlay->hide();

    // Taken out first, since a control that loses the focus as it goes may call back.
    std::exchange (wrappers, {});
}

void ScriptContentComponent::refreshAllComponents()
{
    for (const auto& wrapper : wrappers)
        wrapper->refresh();
}

void ScriptContentComponent::contentRebuildStateChanged (bool isNowRebuilding)
{
    // The controls go as the rebuild begins, before their components are replaced. The end of a
    // rebuild creates nothing here; contentWasRebuilt() does that.
    if (isNowRebuilding)
        clearWrappers();

    // A quick rebuild is over before the veil shows.
    isRebuilding = isNowRebuilding;
    // Both the start and the end ask for a repaint 100 ms later, and paintOverChildren() reads the
    // flag at that time. A rebuild of 40 ms has cleared it before the first repaint, so no veil is
    // seen; one of 300 ms shows the veil at about 100 ms and loses it at about 400 ms.
    SafeAsyncCall::callWithDelay (
        *this, [] (auto& self) { self.repaint(); }, 100);
}

// Removes macro connections that a changed script has left on the wrong component. A connection is
// found by index but also carries a name. If the script drops "Gain" at index 0 and "Mix" moves up
// to it, the connection found there is still called "Gain", differs from "Mix" and is removed.
// Connections at indexes past the last component are not looked at.
void ScriptContentComponent::verifyMacroConnections (const ScriptComponent::List& components)
{
    auto* macros = controller.getMacroManager().getMacroChain();

    for (int index = 0; macros != nullptr && index < (int) components.size(); ++index)
    {
        auto* macro = macros->getMacroControlData (macros->getMacroControlIndexForProcessorParameter (processor, index));
        const auto connection = macro != nullptr ? macro->getParameterWithProcessorAndIndex (processor, index) : nullptr;

        // A custom automation slot's index is no component's, and its connection is not the component's to drop.
        if (connection != nullptr && ! connection->isCustomAutomation()
            && connection->getParameterName() != components[(size_t) index]->getName().toString())
        {
            macro->removeParameter (connection->getParameterName(), processor, juce::sendNotificationAsync);
            macros->sendMacroChangeMessage();
        }
    }
}

//==============================================================================
JavascriptProcessor* ScriptContentComponent::getScriptProcessor() const { return dynamic_cast<JavascriptProcessor*> (processor.get()); }

juce::Component* ScriptContentComponent::findControlFor (const ScriptComponent* component) const
{
    // A null component matches no wrapper, so callers may pass the result of a failed lookup and
    // get null back.
    for (const auto& wrapper : wrappers)
        if (&wrapper->getScriptComponent() == component)
            return &wrapper->getControl();

    return nullptr;
}

ScriptComponent* ScriptContentComponent::findScriptComponentFor (const juce::Component* control) const
{
    for (const auto& wrapper : wrappers)
        if (&wrapper->getControl() == control)
            return &wrapper->getScriptComponent();

    return nullptr;
}

ScriptComponent* ScriptContentComponent::findScriptComponentAt (juce::Point<int> position) const
{
    // Goes backwards, so that of overlapping controls the one created last wins: with components 2
    // and 5 under the point, 5 is returned. The position is in the view's coordinates, so each
    // control's bounds are converted to them first. The test uses the whole rectangle of a
    // control, and skips one that is hidden itself or through a parent.
    for (auto wrapper = wrappers.rbegin(); wrapper != wrappers.rend(); ++wrapper)
        if (auto& control = (*wrapper)->getControl();
            control.isShowing() && getLocalArea (&control, control.getLocalBounds()).contains (position))
            return &(*wrapper)->getScriptComponent();

    return nullptr;
}

//==============================================================================
void ScriptContentComponent::showModalPopup (ScriptPanel& panel, juce::Component& control, bool shouldShow)
{
    // The overlay is involved only when its state has to change. Showing the panel that it already
    // holds, or hiding one that it doesn't hold, just sets the control's visibility.
    if (shouldShow && ! modalOverlay->holds (panel))
        modalOverlay->show (panel, control);
    else if (! shouldShow && modalOverlay->holds (panel))
        modalOverlay->close();
    else
        control.setVisible (shouldShow);
}

void ScriptContentComponent::showTextInput (TextInputData::Ptr request)
{
    // A window built while a request was on its way takes it as the last one asked for, and then gets its delivery too:
    // deleting the editor for it again would end the input unanswered.
    if (request != nullptr && request == textInput && textEditor != nullptr)
        return;

    // The old editor goes before the request it was made for is released. A null request therefore
    // just closes the editor.
    textEditor.reset();
    textInput = std::move (request);

    if (textInput == nullptr)
        return;

    const auto& parentId = textInput->getParentId();
    // If the request names no parent, or one that has no control at the moment, the editor is
    // placed in the view itself.
    auto* parent = parentId.isNotEmpty() ? findControlFor (content->getComponentByName (parentId).get()) : nullptr;
    textEditor = textInput->show (parent != nullptr ? *parent : *this);
}

void ScriptContentComponent::makeScreenshot (const juce::File& target, juce::Rectangle<float> area)
{
    // Shaders show their last read-back: a snapshot has no context to run them in.
    const ScriptingObjects::ScriptShader::ScopedScreenshotRendering rendering;
    repaint();

    // The area is clipped to the view and rendered at the display's scale: 400 x 300 at scale 2
    // gives a picture of 800 x 600 pixels. An area outside the view gives an invalid picture, and
    // no file is written.
    const auto picture = createComponentSnapshot (area.toNearestInt(), true, getApproximateScaleFactorForComponent (this));
    juce::MemoryOutputStream png;

    // The picture is encoded in memory first, so the target is replaced only once the whole PNG
    // exists. A failure to write is reported to the script as a soft error, if there is a host to
    // take it.
    if (picture.isValid() && juce::PNGImageFormat().writeImageToStream (picture, png))
        if (const auto result = replaceFile (target, png.getMemoryBlock()); result.failed() && content->getScriptHost() != nullptr)
            content->getScriptHost()->handleSoftError (result.getErrorMessage());
}

//==============================================================================
bool ScriptContentComponent::onDragAction (Content::DragAction action, ScriptComponent* source, const juce::var& data)
{
    auto* panel = dynamic_cast<ScriptPanel*> (source);
    auto* control = findControlFor (source);

    // A refresh applies to the running drag, whichever component asks. A start is ignored while a
    // drag runs, or when the source is not a panel with a control in this view; start() itself may
    // also give null, which leaves no drag.
    if (action == Content::DragAction::RefreshImage && currentDrag != nullptr)
        currentDrag->repaintDragImage();
    else if (action == Content::DragAction::Start && currentDrag == nullptr && panel != nullptr && control != nullptr)
        currentDrag = ComponentDragInfo::start (*this, *panel, *control, data);

    return true;
}

bool ScriptContentComponent::isInterestedInDragSource (const SourceDetails&)
{
    // JUCE asks this as the drag moves, so the answer follows the component under the mouse and
    // not just the view as a whole.
    return currentDrag != nullptr && currentDrag->hasValidTarget();
}

void ScriptContentComponent::endDrag()
{
    // The drag is taken out of the member first, so a second call finds nothing to end. It is
    // deleted after stop() has read the target and the verdict, and its destructor then clears the
    // drag state.
    if (const auto drag = std::exchange (currentDrag, nullptr))
        drag->stop();
}

//==============================================================================
void ScriptContentComponent::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff252525)); }

void ScriptContentComponent::paintOverChildren (juce::Graphics& g)
{
    // Drawn after the children, so the guides lie above the controls, and the veil below covers
    // both. Guides other than rectangles are filled areas.
    for (const auto& guide : content->getVisualGuides())
    {
        g.setColour (guide.colour);

        if (guide.kind == Content::VisualGuide::Kind::Rectangle)
            g.drawRect (guide.area, 1.0f);
        else
            g.fillRect (guide.area);
    }

    if (! isRebuilding)
        return;

    g.fillAll (juce::Colours::black.withAlpha (0.8f));
    g.setColour (juce::Colours::white);
    g.setFont (fonts::regular (14.0f));
    g.drawText ("Rebuilding...", getLocalBounds(), juce::Justification::centred, false);
}

void ScriptContentComponent::resized()
{
    // The overlay has to cover the whole view, or clicks beside the popup would reach the controls
    // behind it.
    modalOverlay->setBounds (getLocalBounds());

    // A layout of the host may have moved a control: the script's place is where it belongs.
    if (processor != nullptr)
        for (const auto& wrapper : wrappers)
            if (wrapper->getControl().getBounds() != wrapper->getScriptComponent().getPosition())
                wrapper->applyPosition();
}

std::unique_ptr<juce::ComponentTraverser> ScriptContentComponent::createKeyboardFocusTraverser()
{
    // JUCE takes ownership of a new traverser for each request, so it can hold no state between
    // them.
    return std::make_unique<SimpleTraverser>();
}
} // namespace vexa
