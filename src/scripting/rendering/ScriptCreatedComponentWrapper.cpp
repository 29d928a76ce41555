/*
 * Keeps a JUCE control in step with the script component it shows. Property changes may come from
 * any thread: they only set a bit in a mask, and the next dispatched pass turns each bit into
 * calls on the control. Z-level and focus requests are deferred as well, and read the component's
 * state or act on the control when they run. A wrapper is first built, then initialised for
 * listeners, properties and look, then refreshed for visibility, parent and value. The rest serves
 * derived wrappers: popup, fonts, colours, cursor and the choice of the look that draws.
 */
#include "scripting/rendering/ScriptCreatedComponentWrapper.h"

#include "base/async/SafeAsyncCall.h"
#include "base/values/ScriptColour.h"
#include "core/controller/FontRegistry.h"
#include "core/controller/MainController.h"
#include "scripting/content/components/ScriptPanel.h"
#include "scripting/rendering/AdditionalMouseCallback.h"
#include "scripting/rendering/ScriptContentComponent.h"
#include "scripting/rendering/ValuePopup.h"
#include "ui/controls/GlobalLookAndFeel.h"
#include "ui/controls/MacroControlledComponent.h"
#include "ui/style/Fonts.h"
#include "ui/style/Palette.h"
#include "ui/style/look_and_feel/GlobalVexaLookAndFeel.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/widgets/editors/EditorBase.h"

#include <bit>

namespace vexa
{
using Wrapper = ScriptCreatedComponentWrapper;

namespace
{
// One bit of the 64-bit change mask stands for each property index, so the highest usable index is
// 63.
constexpr int maxNumProperties = 64;

// Draws the path into a square image, keeping its proportions and centring it: a path of 20 by 10
// becomes 80 by 40 and fills the rows from 20 to 60.
juce::MouseCursor createCursor (ScriptPanel::MouseCursorInfo info)
{
    constexpr int size = 80;
    juce::Image image (juce::Image::ARGB, size, size, true);

    if (! info.path.getBounds().isEmpty())
        info.path.scaleToFit (0.0f, 0.0f, size, size, true);

    {
        // The context ends with this block, so that drawing is finished before the cursor takes
        // the image.
        juce::Graphics g (image);
        g.setColour (info.colour);
        g.fillPath (info.path);
    }

    // The hit point is a fraction of the whole image, not of the path: (0.5, 0.5) gives pixel (40,
    // 40).
    const auto hotSpot = (info.hitPoint * (float) size).roundToInt();
    return { image, hotSpot.x, hotSpot.y };
}

/** The viewport whose content this is, if any. */
juce::Viewport* findViewportShowing (const juce::Component& control)
{
    // A viewport keeps its content in an inner holder, so the direct parent would not be the
    // viewport. A control that sits deeper inside the content gets null here.
    auto* viewport = control.findParentComponentOfClass<juce::Viewport>();
    return viewport != nullptr && viewport->getViewedComponent() == &control ? viewport : nullptr;
}
} // namespace

// Only registers for changes. Applying properties needs the virtual methods of the derived class,
// which cannot be reached from this constructor, so that is left to initialise.
Wrapper::ScriptCreatedComponentWrapper (ScriptContentComponent& parent, ScriptComponent& component,
                                        std::unique_ptr<juce::Component> control)
    : UpdateDispatcher::Listener (&parent.getContent().getUpdateDispatcher()),
      view (parent),
      scriptComponent (&component),
      ownedControl (std::move (control))
{
    jassert (component.getNumProperties() <= maxNumProperties);

    ownedControl->setName (component.getName().toString());
    ownedControl->setComponentID (component.getName().toString());

    component.getRepaintBroadcaster().addListener (
        *this, [] (Wrapper& self, bool) { self.ownedControl->repaint(); }, false);
    component.getFadeBroadcaster().addListener (
        *this, [] (Wrapper& self, bool in, int time) { self.fadeControl (in, time); }, false);
    component.addPropertyListener (this);
    component.addZLevelListener (this);
    component.addChangeListener (this);
}

// Ends every registration while the control still exists, as the callbacks reach into it. The
// members then go in reverse order: fader, popup and mouse callbacks before the control, and the
// control before its own look.
Wrapper::~ScriptCreatedComponentWrapper()
{
    // These wait for a call that the script's thread is making.
    scriptComponent->removePropertyListener (this);
    scriptComponent->removeZLevelListener (this);

    scriptComponent->removeChangeListener (this);
    scriptComponent->getRepaintBroadcaster().removeListener (this);
    scriptComponent->getFadeBroadcaster().removeListener (this);
    // These two were added only if the component wanted key presses. JUCE ignores the removal of a
    // listener it does not have.
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    ownedControl->removeKeyListener (this);
}

// Leaves visibility, parent and value to refresh. The own look is set last, so a derived class
// that offers looks must do so after this has run, or its own look would be passed over.
void Wrapper::initialise()
{
    attachMouseCallbacks();

    if (auto* macroControlled = dynamic_cast<MacroControlledComponent*> (ownedControl.get()))
        macroControlled->setModulationData (scriptComponent->getModulationData());

    if (scriptComponent->wantsKeyPresses())
    {
        // Keys reach the listener only while the control has the focus, so it must also accept
        // that.
        ownedControl->addKeyListener (this);
        ownedControl->setWantsKeyboardFocus (true);
        juce::Desktop::getInstance().addFocusChangeListener (this);
    }

    // Some properties depend on the size.
    applyPosition();

    for (int index = 0; index < scriptComponent->getNumProperties(); ++index)
        applyProperty (index, getProperty (index));

    setOwnLookAndFeel (scriptComponent->createLocalLookAndFeel());
}

void Wrapper::attachMouseCallbacks()
{
    scriptComponent->getMouseListeners().forEach (
        [this] (const auto& listener)
        { mouseCallbacks.push_back (std::make_unique<AdditionalMouseCallback> (*scriptComponent, *ownedControl, listener)); });
}

// The control is switched to the new look before the assignment destroys a previous one, so it
// never points to a deleted look.
void Wrapper::setOwnLookAndFeel (std::unique_ptr<juce::LookAndFeel> lookAndFeel)
{
    if (lookAndFeel == nullptr)
        return;

    ownedControl->setLookAndFeel (lookAndFeel.get());
    ownLookAndFeel = std::move (lookAndFeel);
}

namespace
{
/** The global look of the controller when it is a framework look with the methods. */
juce::LookAndFeel* findGlobalLookAndFeelWith (MainController& controller, bool (*hasMethods) (juce::LookAndFeel*))
{
    auto& global = getGlobalLookAndFeel (controller);
    return dynamic_cast<GlobalVexaLookAndFeel*> (&global) != nullptr && hasMethods (&global) ? &global : nullptr;
}
} // namespace

// The control's own look wins over the global one. With no own look the test gets null, which the
// cast in it turns into false. The callback holds the editor by reference, so the editor must live
// for as long as it can be called.
void Wrapper::offerLookAndFeel (ComplexDataUIBase::EditorBase& editor, bool (*hasMethods) (juce::LookAndFeel*))
{
    if (hasMethods (ownLookAndFeel.get()))
        return editor.setEditorLookAndFeel (ownLookAndFeel.get(), false);

    // Only a scripted global look has these methods: once it goes, the editor draws with its own again.
    if (findGlobalLookAndFeelWith (getController(), hasMethods) != nullptr)
        getController().getService<GlobalLookAndFeel>().followWhileScripted (
            *ownedControl,
            [&editor] (juce::LookAndFeel* global)
            {
                if (global != nullptr)
                    editor.setEditorLookAndFeel (global, false);
                else
                    editor.restoreOwnLookAndFeel();
            });
}

void Wrapper::offerLookAndFeel (juce::Component& component, bool (*hasMethods) (juce::LookAndFeel*))
{
    if (hasMethods (ownLookAndFeel.get()))
        return component.setLookAndFeel (ownLookAndFeel.get());

    // When the callback gets null, the component loses its explicit look and inherits that of its
    // parent again.
    if (findGlobalLookAndFeelWith (getController(), hasMethods) != nullptr)
        getController().getService<GlobalLookAndFeel>().followWhileScripted (
            component, [&component] (juce::LookAndFeel* global) { component.setLookAndFeel (global); });
}

//==============================================================================
// The component passes on each change of its property tree, from whichever thread; the mask holds each property once
// until the dispatcher's next pass on the message thread, which reads its current value.
void Wrapper::propertyChanged (int index)
{
    // The one is widened before the shift, as an int would not reach the indices above 31. The bit
    // is set before the update is triggered: the other way round, a pass could run in between,
    // find nothing, and leave the change waiting.
    changedProperties |= std::uint64_t { 1 } << index;
    triggerAsyncUpdate();
}

void Wrapper::handleDispatchedUpdate()
{
    // The exchange empties the mask in one step, so a change that arrives during the loop is kept
    // for another pass. Each round clears the lowest set bit: binary 1010 gives index 1, then 1000
    // gives index 3, then 0 ends the loop.
    for (auto changes = changedProperties.exchange (0); changes != 0; changes &= changes - 1)
    {
        const auto index = std::countr_zero (changes);

        switch (index)
        {
            case ScriptComponent::visible:
            case ScriptComponent::enabled: applyVisibility(); break;
            case ScriptComponent::x:
            case ScriptComponent::y:
            case ScriptComponent::width:
            case ScriptComponent::height: applyPosition(); break;
            case ScriptComponent::parentComponent: applyParent(); break;
            default: break;
        }

        // Runs for the cases above too, so a derived class hears of every changed property.
        applyProperty (index, getProperty (index));
    }
}

// The position is applied separately because applyParent returns early when the parent has not
// changed.
void Wrapper::refresh()
{
    applyVisibility();
    applyParent();
    applyPosition();
    syncControlValue();
}

void Wrapper::applyVisibility()
{
    // A hidden control skips the enablement below. It catches up when it is shown, since a change
    // of visibility comes through here as well.
    ownedControl->setVisible (scriptComponent->isShowing (false));

    if (! ownedControl->isVisible())
        return;

    const bool isEnabled = getProperty (ScriptComponent::enabled);

    // A parent that is disabled keeps the control's own switch from showing.
    if (isEnabled != ownedControl->isEnabled())
        ownedControl->repaint();

    applyEnablement (isEnabled);
    // While disabled, the control itself lets clicks through to what lies behind it, but its
    // children can still take them.
    ownedControl->setInterceptsMouseClicks (isEnabled, true);
}

void Wrapper::applyParent()
{
    // A child panel is placed by its parent's wrapper.
    if (scriptComponent->getName().isNull())
        return;

    auto* parent = view.findControlFor (scriptComponent->getParentScriptComponent().get());

    // A control cannot become the child of its own descendant, so such a parent is replaced by the
    // view, as is a missing one.
    if (parent == nullptr || ownedControl->isParentOf (parent))
        parent = &view;

    auto* oldViewport = findViewportShowing (*ownedControl);

    if (parent == ownedControl->getParentComponent() || parent == oldViewport)
        return;

    // The old viewport has to let go first, or it would still name the control as its content
    // after the move.
    if (oldViewport != nullptr)
        oldViewport->setViewedComponent (nullptr);

    if (auto* viewport = dynamic_cast<juce::Viewport*> (parent))
    {
        // False leaves ownership with this wrapper. The viewport makes its content visible, so the
        // script's visibility is applied again afterwards.
        viewport->setViewedComponent (ownedControl.get(), false);
        applyVisibility();
    }
    else
    {
        parent->addChildComponent (*ownedControl);
    }

    // Whether the full bounds or only the size apply depends on the new parent.
    applyPosition();

    // A newly added child lands in front of its siblings, which loses a level set earlier.
    if (scriptComponent->getZLevel() != ScriptComponent::ZLevel::Default)
        zLevelChanged (scriptComponent->getZLevel());
}

void Wrapper::applyPosition()
{
    const auto position = scriptComponent->getPosition();

    // A viewport moves its content itself.
    if (findViewportShowing (*ownedControl) != nullptr)
        ownedControl->setSize (position.getWidth(), position.getHeight());
    else
        ownedControl->setBounds (position);
}

//==============================================================================
void Wrapper::zLevelChanged (ScriptComponent::ZLevel)
{
    // The level passed in is not used: applyZLevel reads the current one when it runs, so after
    // several quick changes the latest counts.
    SafeAsyncCall::callAsync (*this, [] (Wrapper& self) { self.applyZLevel(); });
}

void Wrapper::applyZLevel()
{
    using enum ScriptComponent::ZLevel;

    const auto level = scriptComponent->getZLevel();
    // Also clears the flag when the level is no longer AlwaysOnTop. Front and Back are single
    // moves, so a sibling added later can still end up in front.
    ownedControl->setAlwaysOnTop (level == AlwaysOnTop);

    if (level == Front)
        ownedControl->toFront (false);
    else if (level == Back)
        ownedControl->toBack();
}

void Wrapper::wantsToGrabFocus()
{
    SafeAsyncCall::callAsync (*this, [] (Wrapper& self) { self.takeFocus(); });
}

void Wrapper::takeFocus()
{
    // JUCE expects a component to be showing when it grabs the focus.
    if (ownedControl->isShowing())
        ownedControl->grabKeyboardFocus();
}

void Wrapper::wantsToLoseFocus()
{
    SafeAsyncCall::callAsync (*this, [] (Wrapper& self) { self.ownedControl->giveAwayKeyboardFocus(); });
}

void Wrapper::globalFocusChanged (juce::Component* focused)
{
    // The desktop reports every change of focus, so the script is told only when this control's
    // own state flips. A move between two other components is false to false and is dropped. Focus
    // on a child of the control counts as not focused.
    if (const auto isFocused = focused == ownedControl.get(); std::exchange (hasFocus, isFocused) != isFocused)
        scriptComponent->handleFocusChange (isFocused);
}

void Wrapper::fadeControl (bool fadeIn, int milliseconds)
{
    ownedControl->repaint();

    if (fadeIn)
    {
        // A fade-out still under way would hide the control as it ends, even where the control has been shown since.
        fader.cancelAnimation (ownedControl.get(), false);
        fader.fadeIn (ownedControl.get(), milliseconds);
    }
    else
        fader.fadeOut (ownedControl.get(), milliseconds);
}

//==============================================================================
void Wrapper::showValuePopup()
{
    auto* tile = findParentFloatingTile (ownedControl.get());

    if (tile == nullptr)
        return;

    // It may still be running from the edit before, and would take the popup away in the middle of this one.
    popupTimer.stopTimer();

    if (valuePopup == nullptr)
    {
        valuePopup = std::make_unique<ValuePopup> ([this] { return view.getValuePopupProperties(); }, [this] { return getValuePopupText(); });
        valuePopup->setAlwaysOnTop (true);
        tile->addAndMakeVisible (*valuePopup);
    }
    else
    {
        // Kept from the edit before: it is placed by the size of what it shows now.
        valuePopup->updateText();
    }

    // The popup is a child of the tile, not of the control, so it can reach beyond the control's
    // bounds. The area is therefore converted: a control of 80 by 20 at (100, 50) in the tile
    // gives (100, 50, 80, 20).
    const auto area = tile->getLocalArea (ownedControl.get(), ownedControl->getLocalBounds());
    valuePopup->setTopLeftPosition (getValuePopupPosition (area, valuePopup->getLocalBounds()));
}

void Wrapper::closeValuePopup()
{
    // A JUCE timer repeats until it is stopped.
    popupTimer.stopTimer();

    // What fades is a picture of it.
    fader.fadeOut (valuePopup.get(), 200);
    // The next edit builds a new popup, even while the picture of this one is still fading.
    valuePopup.reset();
}

//==============================================================================
juce::Colour Wrapper::getColour (int index) const { return colourFromVar (getProperty (index)); }

void Wrapper::applyBoxColours()
{
    ownedControl->setColour (boxOutlineColourId, getColour (ScriptComponent::bgColour));
    ownedControl->setColour (boxTopColourId, getColour (ScriptComponent::itemColour));
    ownedControl->setColour (boxBottomColourId, getColour (ScriptComponent::itemColour2));
    ownedControl->setColour (boxTextColourId, getColour (ScriptComponent::textColour));
    // Setting a colour does not by itself make a plain component repaint.
    ownedControl->repaint();
}

juce::Font Wrapper::chooseFont (int nameIndex, int styleIndex, int sizeIndex) const
{
    const auto name = getProperty (nameIndex).toString(), style = getProperty (styleIndex).toString();
    const float size = getProperty (sizeIndex);

    // Any style but "Bold" gives the regular font here. The two branches below ignore the style
    // altogether, and only the last one, which looks up an installed font by name, passes it on.
    if (name == "Oxygen" || name == "Default")
        return style == "Bold" ? fonts::bold (size) : fonts::regular (size);

    if (name == "Source Code Pro")
        return fonts::monospace (size);

    if (const auto typeface = getController().getFonts().getTypefaceByName (name))
        return juce::Font (typeface).withHeight (size);

    return { name, style, size };
}

void Wrapper::applyMouseCursor()
{
    // Starts at the component itself and climbs through its parents. In each panel a path wins
    // over a standard cursor, and a standard cursor number at or past the end of JUCE's list means
    // none, so the search goes on. If no panel has one, the control keeps its present cursor.
    for (auto component = scriptComponent; component != nullptr; component = component->getParentScriptComponent())
    {
        const auto* panel = dynamic_cast<ScriptPanel*> (component.get());

        if (panel == nullptr)
            continue;

        if (const auto info = panel->getMouseCursorInfo(); ! info.path.isEmpty())
            return ownedControl->setMouseCursor (createCursor (info));
        else if (info.standardCursor < juce::MouseCursor::NumStandardCursorTypes)
            return ownedControl->setMouseCursor (info.standardCursor);
    }
}
} // namespace vexa
