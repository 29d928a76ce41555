/*
 * Checks that a click on the on-screen keyboard reaches a script's note-on callback, but not
 * before the next audio block is rendered. The script collects note numbers in a list, which the
 * test reads back after each step.
 */
#include "core/controller/CustomKeyboardState.h"
#include "scripting/processors/ScriptFixture.h"
#include "support/MessageLoop.h"
#include "support/SyntheticInput.h"
#include "ui/panels/PanelRegistration.h"
#include "ui/panels/keyboards/CustomKeyboard.h"
#include "ui/panels/keyboards/MidiKeyboardPanel.h"
#include "ui/tiles/FloatingTile.h"

namespace vexa::test
{
namespace
{
struct KeyboardScript : ScriptFixture
{
    KeyboardScript()
    {
        registerPanels (controller);
        root.setSize (600, 72);
    }

    FloatingTile root { &controller, nullptr };
};

TEST_F (KeyboardScript, AClickIsHeardByTheScriptInTheNextBlock)
{
    compile ("var heard = [];");
    setCallback (JavascriptMidiProcessor::onNoteOn, "heard.push (Message.getNoteNumber());");
    // Compiled once more after the callback is set, which also leaves the list empty for the test.
    compile ("var heard = [];");

    root.setContent (juce::JSON::parse (R"({ "Type": "Keyboard", "ToggleMode": true })"));
    auto& keys = dynamic_cast<CustomKeyboard&> (*dynamic_cast<MidiKeyboardPanel&> (*root.getCurrentFloatingPanel()).getKeyboard());
    showInWindow (root);

    // Twenty pixels below the centre the point lies on the white key alone, clear of the black
    // keys beside its upper part.
    const auto key = keys.getRectangleForKey (64).getCentre().translated (0.0f, 20.0f);
    WindowMouse (keys).click (key);
    EXPECT_EQ (evaluate ("heard.length"), "0") << "nothing before the block";

    controller.render (64);
    EXPECT_EQ (evaluate ("heard"), "[64]");

    WindowMouse (keys).click (key);
    controller.render (64);
    // In toggle mode the second click sends a note-off, so the note-on callback adds nothing.
    EXPECT_EQ (evaluate ("heard"), "[64]") << "the second click ends the note";
    EXPECT_FALSE (controller.getKeyboardState().isNoteOn (1, 64));
}
} // namespace
} // namespace vexa::test
