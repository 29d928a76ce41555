/*
 * Hosts one on-screen keyboard, either a plain one or an MPE one, and moves its settings between a
 * property object and the live component. Loading keeps the object, and one shared routine applies
 * it. A change of MPE mode sets an atomic flag and runs that routine again later, so the keyboard
 * can be swapped without a new load. Saving reads most values back from the keyboard and the rest
 * from the panel's own members.
 */
#include "ui/panels/keyboards/MidiKeyboardPanel.h"

#include "core/controller/MainController.h"
#include "ui/panels/keyboards/CustomKeyboard.h"
#include "ui/panels/keyboards/MPEKeyboard.h"
#include "ui/style/look_and_feel/CustomKeyboardLookAndFeel.h"
#include "ui/tiles/FloatingTile.h"

namespace vexa
{
MidiKeyboardPanel::MidiKeyboardPanel (FloatingTile* parent) : FloatingTileContent (parent)
{
    // The panel takes no clicks itself, but its child keyboard still does.
    setInterceptsMouseClicks (false, true);

    registerProperty ("CustomGraphics", false);
    registerProperty ("KeyWidth", 14.0);
    registerProperty ("LowKey", 9);
    registerProperty ("HiKey", 127);
    registerProperty ("BlackKeyRatio", 0.7);
    registerProperty ("DefaultAppearance", true);
    registerProperty ("DisplayOctaveNumber", false);
    registerProperty ("ToggleMode", false);
    registerProperty ("MidiChannel", 1);
    registerProperty ("MPEKeyboard", false);
    registerProperty ("MPEStartChannel", 2);
    registerProperty ("MPEEndChannel", 16);
    registerProperty ("UseVectorGraphics", true);
    registerProperty ("UseFlatStyle", false);

    setDefaultPanelColour (PanelColour::bgColour, juce::Colour (0xff646464));
    setDefaultPanelColour (PanelColour::itemColour1, juce::Colour (0x1affffff));
    setDefaultPanelColour (PanelColour::itemColour2, juce::Colours::white);
    setDefaultPanelColour (PanelColour::itemColour3, juce::Colour (0xff90ffb1));

    auto& controller = *getMainController();
    auto piano = std::make_unique<CustomKeyboard> (controller);
    // Added while the concrete type is at hand, before ownership moves into the base class
    // pointer.
    addAndMakeVisible (*piano);
    keyboard = std::move (piano);
    keyboard->setLowestKeyToDisplay (12);
    keyboard->setUseVectorGraphics (true, false);

    controller.getMidiAutomationHandler().getMPEData().addListener (this);
}

// Order matters: leaving the listener list first stops new notifications from triggering the
// updater, then a queued update is cancelled so that it can't run on a keyboard that is gone.
MidiKeyboardPanel::~MidiKeyboardPanel()
{
    if (auto* controller = getMainController())
        controller->getMidiAutomationHandler().getMPEData().removeListener (this);

    updater.cancelPendingUpdate();
    keyboard.reset();
}

// Touches no component, since the call may come from a thread other than the message thread.
// Several changes before the update runs collapse into one, which uses the latest flag.
void MidiKeyboardPanel::mpeModeChanged (bool isEnabled)
{
    mpeModeEnabled = isEnabled;
    updater.triggerAsyncUpdate();
}

void MidiKeyboardPanel::Updater::handleAsyncUpdate()
{
    // Until properties have been loaded there is nothing to reapply; the flag keeps its value and
    // the first load picks it up.
    if (panel.storedProperties.isObject())
    {
        panel.applyProperties();
        // A swapped-in keyboard starts with empty bounds, so it must be laid out here.
        panel.resized();
    }
}

void MidiKeyboardPanel::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);
    storedProperties = object;
    applyProperties();
}

void MidiKeyboardPanel::applyProperties()
{
    const auto get = [this] (int index) { return getPropertyWithDefault (storedProperties, index); };

    useMpeKeyboard = get (MPEKeyboard);
    // The flag is read once, so the test and the choice below agree even if another thread changes
    // it meanwhile.
    const auto wantsMpe = useMpeKeyboard && mpeModeEnabled.load();

    if (keyboard->isMPEKeyboard() != wantsMpe)
    {
        auto& controller = *getMainController();
        std::unique_ptr<KeyboardBase> other;

        // The namespace is spelled out because the bare name means the property index inside this
        // class.
        if (wantsMpe)
            other = std::make_unique<vexa::MPEKeyboard> (controller);
        else
            other = std::make_unique<CustomKeyboard> (controller);

        // The assignment deletes the old keyboard, which leaves its parent on destruction. Every
        // setting below must follow the swap to reach the new one.
        keyboard = std::move (other);
        addAndMakeVisible (getKeyboard());
    }

    keyboard->setUseCustomGraphics (get (CustomGraphics));
    keyboard->setRange (get (LowKey), get (HiKey));
    keyboard->setKeyWidth (get (KeyWidth));
    defaultAppearance = get (DefaultAppearance);
    keyboard->setShowOctaveNumber (get (DisplayOctaveNumber));
    keyboard->setBlackNoteLengthProportion (get (BlackKeyRatio));
    keyboard->setEnableToggleMode (get (ToggleMode));
    keyboard->setMidiChannel (get (MidiChannel));
    keyboard->setUseVectorGraphics (get (UseVectorGraphics), get (UseFlatStyle));

    mpeStart = get (MPEStartChannel);
    // Keeps the channel range from running backwards: start 5 with end 3 becomes 5 to 5.
    mpeEnd = std::max ((int) get (MPEEndChannel), mpeStart);

    const auto background = findPanelColour (PanelColour::bgColour);
    auto& component = *getKeyboard();

    // With a fully transparent background, the shadow and the key separators are made transparent
    // too.
    if (background.getAlpha() == 0)
    {
        component.setColour (juce::MidiKeyboardComponent::shadowColourId, background);
        component.setColour (juce::MidiKeyboardComponent::keySeparatorLineColourId, background);
    }

    if (auto* mpe = dynamic_cast<vexa::MPEKeyboard*> (&component))
    {
        mpe->setColour (0, background);
        mpe->setColour (1, findPanelColour (PanelColour::itemColour1));
        mpe->setColour (2, findPanelColour (PanelColour::itemColour2));
        mpe->setColour (3, findPanelColour (PanelColour::itemColour3));
        mpe->setChannelRange (mpeStart, mpeEnd);
    }

    // Depends on the flat style set above. The colours are written into the look and feel, and
    // skipped if it is of another type.
    if (keyboard->isUsingFlatStyle())
    {
        if (auto* look = dynamic_cast<CustomKeyboardLookAndFeel*> (&component.getLookAndFeel()))
        {
            look->flatWhiteKeyColour = background;
            look->overlayColour = findPanelColour (PanelColour::itemColour1);
            look->flatBlackKeyColour = findPanelColour (PanelColour::itemColour2);
            look->keyDownColour = findPanelColour (PanelColour::itemColour3);
        }
    }
}

juce::var MidiKeyboardPanel::toDynamicObject() const
{
    auto object = FloatingTileContent::toDynamicObject();
    const auto set = [&] (int index, const juce::var& value) { storePropertyInObject (object, index, value); };

    set (KeyWidth, keyboard->getKeyWidth());
    set (DisplayOctaveNumber, keyboard->isShowingOctaveNumbers());
    set (LowKey, keyboard->getRangeStart());
    set (HiKey, keyboard->getRangeEnd());
    set (CustomGraphics, keyboard->isUsingCustomGraphics());
    set (DefaultAppearance, defaultAppearance);
    set (BlackKeyRatio, keyboard->getBlackNoteLengthProportion());
    set (ToggleMode, keyboard->isToggleModeEnabled());
    set (MidiChannel, keyboard->getMidiChannel());
    set (UseVectorGraphics, keyboard->isUsingVectorGraphics());
    set (UseFlatStyle, keyboard->isUsingFlatStyle());
    // Stores the wish for an MPE keyboard, not the kind now showing, so saving while MPE mode is
    // off doesn't lose it.
    set (MPEKeyboard, useMpeKeyboard);
    set (MPEStartChannel, mpeStart);
    set (MPEEndChannel, mpeEnd);
    return object;
}

void MidiKeyboardPanel::resized()
{
    auto* component = getKeyboard();

    if (keyboard->isMPEKeyboard() || ! defaultAppearance)
    {
        component->setBounds (getLocalBounds());
        return;
    }

    // The default look is at most 868 wide, centred and 72 high: a panel 1000 wide puts it at x =
    // 66, one 600 wide gives it the full width at x = 0.
    const auto w = std::min (getWidth(), 868);
    component->setBounds ((getWidth() - w) / 2, 0, w, 72);
}

void MidiKeyboardPanel::paint (juce::Graphics& g) { g.fillAll (findPanelColour (PanelColour::bgColour)); }
} // namespace vexa
