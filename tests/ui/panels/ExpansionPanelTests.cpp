#include "core/support/TestController.h"
#include "pools/expansions/Expansion.h"
#include "support/MessageLoop.h"
#include "support/Painting.h"
#include "ui/panels/PanelRegistration.h"
#include "ui/panels/expansions/ExpansionPanels.h"
#include "ui/tiles/FloatingTile.h"

#include <gtest/gtest.h>

namespace vexa::test
{
namespace
{
ProjectInfo makeProjectWithExpansions()
{
    auto project = makeTestProject();
    project.expansionType = ProjectInfo::ExpansionType::FilesOnly;
    return project;
}

struct ExpansionPanels : testing::Test
{
    ExpansionPanels()
    {
        registerPanels (controller);
        root.setSize (400, 28);
    }

    ExpansionEditBar& open()
    {
        root.setContent (juce::JSON::parse (R"({ "Type": "ExpansionEditBar" })"));
        return dynamic_cast<ExpansionEditBar&> (*root.getCurrentFloatingPanel());
    }

    TestController controller { makeProjectWithExpansions() };
    ExpansionHandler& handler = controller.getExpansionHandler();
    FloatingTile root { &controller, nullptr };
};

TEST_F (ExpansionPanels, TheBarListsSelectsAndEncodesNothingWithoutACurrentOne)
{
    ASSERT_NE (handler.createNewExpansion (handler.getExpansionFolder().getChildFile ("Fresh")), nullptr);
    auto& bar = open();
    EXPECT_EQ (bar.getSelector().getNumItems(), 2);
    EXPECT_EQ (bar.getSelector().getItemText (1), "Fresh");
    savePicture (paintToImage (bar), "expansion-bar");

    bar.buttonClicked (&bar.getButton ("Encode"));
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << "no current expansion, no encoder";

    bar.getSelector().setSelectedId (1, juce::sendNotificationSync);
    ASSERT_NE (handler.getCurrentExpansion(), nullptr);
    EXPECT_EQ (handler.getCurrentExpansion()->getName(), "Fresh");
}

TEST_F (ExpansionPanels, TheEditPopupWritesTheDescription)
{
    auto* fresh = handler.createNewExpansion (handler.getExpansionFolder().getChildFile ("Fresh"));
    ASSERT_NE (fresh, nullptr);
    handler.setCurrentExpansion (fresh, juce::sendNotificationSync);

    ExpansionEditPopup popup (controller);
    popup.getEditedData().setProperty ("Version", "2.0.0", nullptr);
    EXPECT_TRUE (popup.apply().wasOk());
    EXPECT_EQ (fresh->getData().version.get(), "2.0.0");
}
} // namespace
} // namespace vexa::test
