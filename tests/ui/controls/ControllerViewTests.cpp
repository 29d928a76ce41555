#include "core/controller/FontRegistry.h"
#include "core/controller/settings/AudioProcessorDriver.h"
#include "core/support/FakeDevice.h"
#include "core/support/TestController.h"
#include "support/MessageLoop.h"
#include "ui/controls/AudioDeviceDialog.h"
#include "ui/controls/ControllerLookAndFeel.h"

#include <gtest/gtest.h>

namespace vexa::test
{
namespace
{
TEST (ControllerLookAndFeel, FollowsTheGlobalFontOfItsOwnInstance)
{
    TestController early, late, untouched;
    juce::ComboBox box;
    const auto getFont = [&] (MainController& controller) { return controller.getService<ControllerLookAndFeel>().getComboBoxFont (box); };

    early.getFonts().setGlobalFont ("Serif");
    EXPECT_EQ (getFont (early).getTypefaceName(), "Serif");

    const auto usual = getFont (late);
    late.getFonts().setGlobalFont ("Sans");
    EXPECT_TRUE (pumpUntil ([&] { return getFont (late).getTypefaceName() == "Sans"; }));
    EXPECT_EQ (getFont (untouched), usual);
    EXPECT_EQ (usual, GlobalVexaLookAndFeel().getComboBoxFont (box));
}

TEST (AudioDeviceDialog, ApplyingStoresTheSetup)
{
    juce::AudioProcessorPlayer player;
    juce::AudioDeviceManager manager;
    manager.addAudioDeviceType (std::make_unique<FakeDeviceType>());

    AudioProcessorDriver driver (makeTestProject());
    driver.attachDevices ({ manager, player, nullptr, {} });
    driver.initialiseDevices (nullptr);
    driver.setCurrentBlockSize (192);

    AudioDeviceDialog dialog (driver);
    dialog.setVisible (true);
    const auto clickAt = [&] (int x) { dynamic_cast<juce::Button&> (*dialog.getComponentAt (x, dialog.getHeight() - 20)).onClick(); };

    clickAt (dialog.getWidth() - 60);
    EXPECT_EQ (driver.getSettings(), nullptr);

    clickAt (120);
    ASSERT_NE (driver.getSettings(), nullptr);
    EXPECT_EQ (driver.getSettings()->getIntAttribute ("audioDeviceBufferSize"), 192);
}
} // namespace
} // namespace vexa::test
