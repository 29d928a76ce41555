/*
 * Checks how windows and components get their look-and-feel from a controller, and what the audio
 * device dialog draws and stores. Each controller has its own looks, which follow its fonts and
 * change to a scripted look while it holds a script object and a maker for such looks is set.
 * Several controllers live side by side in these tests to show that a change in one does not reach
 * another. The dialog runs on a fake device type.
 */
#include "core/controller/FontRegistry.h"
#include "core/controller/settings/AudioProcessorDriver.h"
#include "core/support/FakeDevice.h"
#include "core/support/TestController.h"
#include "support/MessageLoop.h"
#include "ui/controls/AudioDeviceDialog.h"
#include "ui/controls/ControllerLookAndFeel.h"
#include "ui/controls/GlobalLookAndFeel.h"
#include "ui/style/look_and_feel/AlertWindowLookAndFeel.h"

#include <gtest/gtest.h>

namespace vexa::test
{
namespace
{
TEST (ControllerLookAndFeel, FollowsTheGlobalFontOfItsOwnInstance)
{
    // early gets its font before its look is first asked for, late only after that, and untouched
    // never.
    TestController early, late, untouched;
    juce::ComboBox box;
    const auto getFont = [&] (MainController& controller) { return controller.getService<ControllerLookAndFeel>().getComboBoxFont (box); };

    early.getFonts().setGlobalFont ("Serif");
    EXPECT_EQ (getFont (early).getTypefaceName(), "Serif");

    // Fetching the font here first makes sure the look of late exists before its font changes; the
    // change then reaches it through the message loop, hence the wait.
    const auto usual = getFont (late);
    late.getFonts().setGlobalFont ("Sans");
    EXPECT_TRUE (pumpUntil ([&] { return getFont (late).getTypefaceName() == "Sans"; }));
    EXPECT_EQ (getFont (untouched), usual);
    EXPECT_EQ (usual, GlobalVexaLookAndFeel().getComboBoxFont (box));
}

// A type of its own, so that a dynamic_cast can tell a scripted look from the plain one.
struct MarkedLook final : juce::LookAndFeel_V4
{
};

struct HeldObject final : juce::ReferenceCountedObject
{
};

TEST (GlobalLookAndFeel, IsScriptedWhileTheControllerHoldsAnObjectAndMovesItsComponents)
{
    TestController controller, other;
    controller.getService<ScriptLookAndFeelMaker>().create = [] (MainController&) { return std::make_unique<MarkedLook>(); };

    auto& global = controller.getService<GlobalLookAndFeel>();
    auto& plain = controller.getService<ControllerLookAndFeel>();
    juce::Component follower;
    // Attached once only; the later switches have to move the component without another call.
    global.attach (follower);
    EXPECT_EQ (&follower.getLookAndFeel(), &plain);

    // Without an object every window gets the plain alert look, and so does every instance without one.
    EXPECT_NE (dynamic_cast<AlertWindowLookAndFeel*> (createAlertWindowLookAndFeel (controller).get()), nullptr);

    controller.setCurrentScriptLookAndFeel (new HeldObject());
    EXPECT_TRUE (global.isScripted());
    EXPECT_NE (dynamic_cast<MarkedLook*> (&follower.getLookAndFeel()), nullptr);
    EXPECT_EQ (&getGlobalLookAndFeel (controller), &follower.getLookAndFeel());
    EXPECT_NE (dynamic_cast<MarkedLook*> (createAlertWindowLookAndFeel (controller).get()), nullptr);
    // The maker and the object belong to the first controller, so the other one still gets a look
    // that is not scripted.
    EXPECT_EQ (dynamic_cast<MarkedLook*> (createAlertWindowLookAndFeel (other).get()), nullptr);

    // A component given a look of its own since is left alone.
    MarkedLook own;
    juce::Component chosen;
    global.attach (chosen);
    // Set after attaching, so the switch back has to notice that this component no longer uses the
    // shared look.
    chosen.setLookAndFeel (&own);

    controller.setCurrentScriptLookAndFeel (nullptr);
    EXPECT_FALSE (global.isScripted());
    EXPECT_EQ (&follower.getLookAndFeel(), &plain);
    EXPECT_EQ (&chosen.getLookAndFeel(), &own);
    // Lets go of the local look before it is destroyed, as JUCE expects no component to be using a
    // look by then.
    chosen.setLookAndFeel (nullptr);
}

TEST (GlobalLookAndFeel, StaysPlainWhileNothingMakesScriptedLooks)
{
    TestController controller;
    // No maker was installed, so holding an object is not enough to change the look.
    controller.setCurrentScriptLookAndFeel (new HeldObject());

    EXPECT_FALSE (controller.getService<GlobalLookAndFeel>().isScripted());
    EXPECT_NE (dynamic_cast<AlertWindowLookAndFeel*> (createAlertWindowLookAndFeel (controller).get()), nullptr);
    controller.setCurrentScriptLookAndFeel (nullptr);
}

TEST (AudioDeviceDialog, ApplyingStoresTheSetup)
{
    juce::AudioProcessorPlayer player;
    juce::AudioDeviceManager manager;
    // Added before the devices are initialised, so the manager has the fake type to choose from.
    manager.addAudioDeviceType (std::make_unique<FakeDeviceType>());

    AudioProcessorDriver driver (makeTestProject());
    driver.attachDevices ({ manager, player, nullptr, {} });
    driver.initialiseDevices (nullptr);
    driver.setCurrentBlockSize (192);

    AudioDeviceDialog dialog (driver);
    dialog.setVisible (true);
    // Finds a button by its place in the row 20 pixels above the bottom edge and calls its handler
    // directly, without a mouse event. The cast throws if something else is there.
    const auto clickAt = [&] (int x) { dynamic_cast<juce::Button&> (*dialog.getComponentAt (x, dialog.getHeight() - 20)).onClick(); };

    clickAt (dialog.getWidth() - 60);
    // The button near the right edge stores nothing, so the settings found after the next click
    // come from the other button.
    EXPECT_EQ (driver.getSettings(), nullptr);

    clickAt (120);
    ASSERT_NE (driver.getSettings(), nullptr);
    EXPECT_EQ (driver.getSettings()->getIntAttribute ("audioDeviceBufferSize"), 192);
}

TEST (AudioDeviceDialog, DrawsItsChildrenInThePlainLook)
{
    juce::AudioProcessorPlayer player;
    juce::AudioDeviceManager manager;
    manager.addAudioDeviceType (std::make_unique<FakeDeviceType>());

    AudioProcessorDriver driver (makeTestProject());
    driver.attachDevices ({ manager, player, nullptr, {} });
    driver.initialiseDevices (nullptr);

    AudioDeviceDialog dialog (driver);
    EXPECT_NE (dynamic_cast<VxPropertyPanelLookAndFeel*> (&dialog.getLookAndFeel()), nullptr);
    ASSERT_EQ (dialog.getNumChildComponents(), 3);

    const auto& plain = dialog.getChildComponent (0)->getLookAndFeel();
    // typeid asks for exactly this class; a cast would also accept a look derived from it.
    EXPECT_EQ (typeid (plain), typeid (juce::LookAndFeel_V3));

    // Compares addresses, so the children have to share one instance and not just the same type.
    for (auto* child : dialog.getChildren())
        EXPECT_EQ (&child->getLookAndFeel(), &plain);
}
} // namespace
} // namespace vexa::test
