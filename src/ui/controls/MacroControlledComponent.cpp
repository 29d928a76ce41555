/*
 * Ties a control to one parameter of a processor and, if connected, to a macro. Parameter changes
 * arrive in onAttributeUpdate() and go on to updateValue(); the user's changes leave through
 * setAttributeWithUndo() or sendValueToMacro(). The controller is reached through the connected
 * processor, so whatever needs it does nothing, or falls back, until setup() has bound one. The
 * class also keeps the control's look and its macro number tag up to date.
 */
#include "ui/controls/MacroControlledComponent.h"

#include "core/controller/automation/MacroManager.h"
#include "core/controller/automation/UserPresetModel.h"
#include "ui/controls/GlobalLookAndFeel.h"
#include "ui/style/look_and_feel/GlobalVexaLookAndFeel.h"

namespace vexa
{
// The tag starts hidden; showMacroConnection() shows it once there is a macro index.
MacroControlledComponent::MacroControlledComponent (juce::Component& self) : component (self), numberTag (3.0f, 14.0f, palette::accent)
{
    component.addChildComponent (numberTag);
}

void MacroControlledComponent::setup (Processor* processor, int parameterIndex, const juce::String& name)
{
    // Done while getConnectedProcessor() still gives the old binding. Otherwise the control would
    // go on hearing from a processor it has left.
    if (auto* previous = getConnectedProcessor())
        removeFromProcessor (*previous);

    MacroControlledObject::setup (processor, parameterIndex, name);

    // A null processor or a negative index leaves the control unbound, with no listener
    // registered.
    if (processor != nullptr && parameterIndex >= 0)
        addToProcessor (*processor, std::array { parameterIndex }, dispatch::DispatchType::async);

    updateValue (juce::sendNotificationSync);
    takeLooksFromController();
}

void MacroControlledComponent::takeLooksFromController()
{
    // Looks may only be touched on the message thread, so a call from another thread posts itself
    // there. The safe pointer stands in for this object too, which must therefore live as long as
    // its component.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync ([self = juce::Component::SafePointer<juce::Component> (&component), this]
                                         {
                                             if (self != nullptr)
                                                 takeLooksFromController();
                                         });
        return;
    }

    auto* controller = findController();

    // A control made before it knew its controller takes the global look once it is bound.
    if (wantsGlobalLookAndFeel && ! followsGlobalLookAndFeel && controller != nullptr)
    {
        controller->getService<GlobalLookAndFeel>().attach (component);
        followsGlobalLookAndFeel = true;
    }

    // The tag keeps its own look unless the controller holds a script look-and-feel object.
    auto next = controller != nullptr ? createScriptLookAndFeel (*controller) : nullptr;
    // The tag moves to the next look before the assignment below deletes the one it was using.
    numberTag.useLookAndFeel (next.get());
    tagLookAndFeel = std::move (next);
}

void MacroControlledComponent::onAttributeUpdate (Processor* processor, std::uint16_t attributeIndex)
{
    if (processor == getConnectedProcessor() && attributeIndex == getParameter())
        updateValue (juce::sendNotificationSync);
}

// Empty for an unbound control, which lets callers tell that apart from a value of 0.
std::optional<float> MacroControlledComponent::readAttribute() const
{
    const auto* processor = getConnectedProcessor();
    return processor != nullptr && getParameter() >= 0 ? std::optional (processor->getAttribute (getParameter())) : std::nullopt;
}

MainController* MacroControlledComponent::findController() const
{
    auto* processor = getConnectedProcessor();
    return processor != nullptr ? processor->getMainController() : nullptr;
}

// Returns false if the control is unbound. The old value is what undo goes back to, so a drag can
// pass the value it began with: with 0.2 passed, 0.7 current and 0.8 new, undo restores 0.2 and
// not 0.7.
bool MacroControlledComponent::setAttributeWithUndo (float newValue, std::optional<float> oldValue)
{
    const auto current = readAttribute();

    if (! current.has_value())
        return false;

    if (! useUndoManager)
    {
        getConnectedProcessor()->setInternalAttribute (getParameter(), newValue);
        return true;
    }

    const auto previous = oldValue.value_or (*current);
    auto event = std::make_unique<UndoableControlEvent> (getConnectedProcessor(), getParameter(), previous, newValue);
    auto& undoManager = *findController()->getControlUndoManager();

    // A click that changed nothing is no step to undo.
    if (previous == newValue || undoManager.isPerformingUndoRedo())
        return event->perform();

    // Makes each change an undo step of its own instead of joining it to the one before.
    undoManager.beginNewTransaction();
    // The manager takes ownership of the event, hence the release.
    return undoManager.perform (event.release());
}

void MacroControlledComponent::setControlEnabled (bool shouldBeEnabled)
{
    controlEnabled = shouldBeEnabled;
    // The value has not changed, so no notification goes out.
    updateValue (juce::dontSendNotification);
}

//==============================================================================
int MacroControlledComponent::getAutomationIndex() const
{
    // A custom automation ID takes precedence, and the index then comes from the user preset model
    // instead of the parameter.
    if (const auto* controller = findController(); controller != nullptr && getCustomAutomationId().isNotEmpty())
        return controller->getUserPresetModel().getCustomAutomationIndex (getCustomAutomationId());

    return getParameter();
}

bool MacroControlledComponent::isReadOnlyMacroConnection() const
{
    const auto* controller = findController();
    const auto* macros = controller != nullptr ? controller->getMacroManager().getMacroChain() : nullptr;
    const auto* macro = macros != nullptr ? macros->getMacroControlData (getMacroIndex()) : nullptr;

    if (macro == nullptr)
        return false;

    const auto connection = macro->getParameterWithProcessorAndIndex (getConnectedProcessor(), getAutomationIndex());
    // A macro that has no connection to this parameter counts as read-only, so sendValueToMacro()
    // leaves it alone. Having no macro at all gives false above.
    return connection == nullptr || connection->isReadOnly();
}

bool MacroControlledComponent::learnIntoActiveMacro()
{
    const auto* controller = findController();
    // -1 stands for no macro learning, and also for a control without a controller.
    const auto learning = controller != nullptr ? controller->getMacroManager().getMacroLearnIndex() : -1;

    // An unbound control would connect the macro to attribute -1.
    if (learning < 0 || getParameter() < 0)
        return false;

    controller->getMacroManager().getMacroChain()->addControlledParameter (learning, getConnectedProcessor()->getId(), getParameter(),
                                                                           getParameterName(), getValueRange());
    return true;
}

void MacroControlledComponent::controlTouched()
{
    if (auto* controller = findController())
        controller->setChanged();

    learnIntoActiveMacro();
}

void MacroControlledComponent::sendValueToMacro (double value)
{
    // The value is scaled through the control's own range: 50 in a linear range of 0 to 200
    // becomes 0.25 of maxMacroValue. The index is checked here because isReadOnlyMacroConnection()
    // is also false when there is no macro.
    if (const auto* controller = findController(); controller != nullptr && getMacroIndex() >= 0 && ! isReadOnlyMacroConnection())
        controller->getMacroManager().getMacroChain()->setMacroControl (getMacroIndex(), (float) getValueRange().convertTo0to1 (value)
                                                                                             * MacroControlBroadcaster::maxMacroValue);
}

void MacroControlledComponent::addToMacroController (int macroIndex)
{
    // The base class goes first, so that whatever macroChange sets off finds the connection
    // already updated.
    MacroControlledObject::addToMacroController (macroIndex);
    macroChange.call();
}

void MacroControlledComponent::removeFromMacroController()
{
    MacroControlledObject::removeFromMacroController();
    macroChange.call();
}

void MacroControlledComponent::showMacroConnection()
{
    // Copied on each call, so that the tag picks up colours the control was given since the last
    // one.
    for (const auto id : { boxOutlineColourId, boxTopColourId, boxBottomColourId, boxTextColourId })
        numberTag.setColour (id, palette::findInherited (component, id));

    // Macros count from 0 but the tag from 1, so index 0 shows as 1. Without a macro, at -1, the
    // tag is hidden.
    numberTag.setNumber (getMacroIndex() + 1);
    numberTag.setVisible (getMacroIndex() >= 0);
    component.repaint();
    updateValue (juce::dontSendNotification);
}

//==============================================================================
void MacroControlledComponent::applyControlDefaults()
{
    component.setWantsKeyboardFocus (false);
    component.setColour (boxTopColourId, juce::Colour (0x66333333));
    component.setColour (boxBottomColourId, juce::Colour (0xfb111111));
    component.setColour (boxOutlineColourId, palette::white (0x4c));
}

void MacroControlledComponent::useGlobalLookAndFeel()
{
    // Remembered even if there is no controller yet; takeLooksFromController() then attaches the
    // component after setup(). The second flag keeps it from attaching again at each new binding.
    wantsGlobalLookAndFeel = true;

    if (auto* controller = findController())
    {
        controller->getService<GlobalLookAndFeel>().attach (component);
        followsGlobalLookAndFeel = true;
    }

    GlobalVexaLookAndFeel::setDefaultColours (component);
}
} // namespace vexa
