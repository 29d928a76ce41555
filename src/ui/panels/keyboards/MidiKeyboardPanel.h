/*
 * Declares a floating-tile panel that owns one keyboard at a time and hands it out in two forms,
 * as a JUCE component and as the KeyboardBase interface. Its settings travel as a property object
 * whose ids extend those of the base class. The mode callback and the message thread share an
 * atomic flag, and a nested async updater leads back to the message thread.
 */
#pragma once

#include "core/controller/automation/MPEData.h"
#include "ui/panels/keyboards/ComponentWithKeyboard.h"
#include "ui/panels/keyboards/KeyboardBase.h"
#include "ui/tiles/FloatingTileContent.h"

namespace vexa
{
/** The "Keyboard" panel: the piano keyboard, or the MPE keyboard when its properties ask for that and the controller's MPE
    mode is on. It swaps them when the mode changes. Message thread, but for the mode callback.
*/
class MidiKeyboardPanel final : public FloatingTileContent,
                                public juce::Component,
                                public ComponentWithKeyboard,
                                public MidiControllerAutomationHandler::MPEData::Listener
{
public:
    static constexpr auto typeId = "Keyboard";

    enum SpecialPanelIds
    {
        // Starts where the base ids end, so both sets share one index range without overlap.
        CustomGraphics = numBaseProperties,
        KeyWidth,
        LowKey,
        HiKey,
        BlackKeyRatio,
        DefaultAppearance,
        DisplayOctaveNumber,
        ToggleMode,
        MidiChannel,
        MPEKeyboard,
        MPEStartChannel,
        MPEEndChannel,
        UseVectorGraphics,
        UseFlatStyle,
        numSpecialPanelIds
    };

    explicit MidiKeyboardPanel (FloatingTile* parent);
    ~MidiKeyboardPanel() override;

    juce::Identifier getPanelTypeId() const override { return typeId; }
    bool wantsTitleBar() const override { return false; }
    int getFixedHeight() const override { return defaultAppearance ? 72 : 0; }

    juce::var toDynamicObject() const override;
    void fromDynamicObject (const juce::var&) override;

    void mpeModeChanged (bool isEnabled) override;

    // Null when no keyboard is set or when the keyboard is not a component.
    juce::Component* getKeyboard() const override { return dynamic_cast<juce::Component*> (keyboard.get()); }
    // Dereferences without a check, so a keyboard has to exist before the call.
    KeyboardBase& getKeyboardBase() const { return *keyboard; }

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    // Triggers that arrive before the message thread runs collapse into one call, so the handler
    // must read the current state.
    struct Updater : juce::AsyncUpdater
    {
        explicit Updater (MidiKeyboardPanel& p) : panel (p) {}
        void handleAsyncUpdate() override;
        MidiKeyboardPanel& panel;
    };

    void applyProperties();

    Updater updater { *this };
    juce::var storedProperties;
    std::atomic<bool> mpeModeEnabled { false };
    bool useMpeKeyboard = false;
    bool defaultAppearance = true;
    std::unique_ptr<KeyboardBase> keyboard;
    int mpeStart = 2, mpeEnd = 16;
};
} // namespace vexa
