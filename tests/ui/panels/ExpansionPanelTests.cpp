/*
 * Drives the expansion bar, its popups and the image pool table against a real expansion handler
 * in a test project. Expansions are created on disk, then selected through the bar or the handler,
 * and the tests check that the other side follows. Changes sent with sendNotificationSync can be
 * checked at once, while rows, texts and prompts that arrive through the message loop are awaited
 * with pumpUntil.
 */
#include "core/support/TestController.h"
#include "pools/PoolCollection.h"
#include "pools/expansions/Expansion.h"
#include "support/MessageLoop.h"
#include "support/Painting.h"
#include "ui/panels/PanelRegistration.h"
#include "ui/panels/expansions/ExpansionPanels.h"
#include "ui/panels/pools/ExternalFileTableBase.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/widgets/dialogs/ModalBaseWindow.h"

#include <gtest/gtest.h>

namespace vexa::test
{
namespace
{
// The handler is taken from a controller built on this project, so the expansion type has to be
// set before the controller exists.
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

    // Makes a new bar in the root tile. Expansions created before this call are expected in its
    // selector straight away.
    ExpansionEditBar& open()
    {
        root.setContent (juce::JSON::parse (R"({ "Type": "ExpansionEditBar" })"));
        return dynamic_cast<ExpansionEditBar&> (*root.getCurrentFloatingPanel());
    }

    // The order of these members matters: handler and root both refer to controller, so it is
    // built first and destroyed last.
    TestController controller { makeProjectWithExpansions() };
    ExpansionHandler& handler = controller.getExpansionHandler();
    FloatingTile root { &controller, nullptr };
};

TEST_F (ExpansionPanels, TheBarListsSelectsAndEncodesNothingWithoutACurrentOne)
{
    ASSERT_NE (handler.createNewExpansion (handler.getExpansionFolder().getChildFile ("Fresh")), nullptr);
    auto& bar = open();
    // One item for "Fresh" and one, listed first, that stands for no expansion.
    EXPECT_EQ (bar.getSelector().getNumItems(), 2);
    EXPECT_EQ (bar.getSelector().getItemText (1), "Fresh");
    savePicture (paintToImage (bar), "expansion-bar");

    // Calling the handler directly runs it at once, without the message loop that a triggered
    // click would need.
    bar.buttonClicked (&bar.getButton ("Encode"));
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << "no current expansion, no encoder";

    // Item ids of expansions start at 1, so this picks "Fresh" although it is second in the list.
    bar.getSelector().setSelectedId (1, juce::sendNotificationSync);
    ASSERT_NE (handler.getCurrentExpansion(), nullptr);
    EXPECT_EQ (handler.getCurrentExpansion()->getName(), "Fresh");

    // With one, the encoder is shown in the window around the bar, and nowhere outside such a window.
    bar.buttonClicked (&bar.getButton ("Encode"));
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << "outside the plug-in window";

    // Being both a component and a ModalBaseWindow is what lets the bar show its encoder here; the
    // same click did nothing while root had no such parent.
    struct PluginWindow final : juce::Component, ModalBaseWindow
    {
    } window;

    window.setSize (400, 300);
    window.addAndMakeVisible (root);
    bar.buttonClicked (&bar.getButton ("Encode"));
    EXPECT_NE (dynamic_cast<ExpansionEncodingWindow*> (window.getModalComponent()), nullptr);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << "shown inside the window, not as a desktop window of its own";
    // window is local and root belongs to the fixture, so the dialog is cleared and root detached
    // while both still exist.
    window.clearModalComponent();
    window.removeChildComponent (&root);
}

// Covers destruction alone: the window is built for an expansion and deleted without encoding ever
// being started.
TEST_F (ExpansionPanels, AnEncoderClosedBeforeItRanGoesCleanly)
{
    auto* fresh = handler.createNewExpansion (handler.getExpansionFolder().getChildFile ("Fresh"));
    ASSERT_NE (fresh, nullptr);
    auto encoder = std::make_unique<ExpansionEncodingWindow> (controller, fresh);
    EXPECT_EQ (encoder->getNumCustomComponents(), 1) << "the type selector";
    encoder.reset();
}

TEST_F (ExpansionPanels, APoolTableFollowsTheCurrentExpansionToItsPoolOfTheSameKind)
{
    auto* fresh = handler.createNewExpansion (handler.getExpansionFolder().getChildFile ("Fresh"));
    ASSERT_NE (fresh, nullptr);
    const auto picture = fresh->getSubDirectory (FileHandlerBase::Images).getChildFile ("Knob.png");
    {
        ASSERT_TRUE (picture.getParentDirectory().createDirectory());
        juce::Image image (juce::Image::ARGB, 4, 4, true);
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (image, png);
        ASSERT_TRUE (picture.replaceWithData (png.getData(), png.getDataSize()));
    }
    // Loaded before the expansion becomes current, so its pool already has one entry when the
    // table switches to it.
    ASSERT_TRUE (fresh->getPools().getImagePool().loadFromReference ({ &controller, picture, FileHandlerBase::Images }, PoolLoadMode::ReuseKeep));

    root.setSize (400, 300);
    root.setContent (juce::JSON::parse (R"({ "Type": "ImagePool" })"));
    auto& table = dynamic_cast<ImagePoolTable&> (*root.getCurrentFloatingPanel());
    EXPECT_EQ (table.getPool(), &controller.getPools().getImagePool());
    EXPECT_EQ (table.getNumRows(), 0);

    handler.setCurrentExpansion (fresh, juce::sendNotificationSync);
    // The pool changes within the synchronous notification, but the rows are refreshed later,
    // which is why the next check pumps messages.
    EXPECT_EQ (table.getPool(), &fresh->getPools().getImagePool());
    EXPECT_TRUE (pumpUntil ([&] { return table.getTable().getNumRows() == 1; })) << "the rows of the expansion's pool";

    // The copy exists on disk only. The pool still knows one image until the menu item loads what
    // the folder holds, and then two.
    ASSERT_TRUE (picture.copyFileTo (picture.getSiblingFile ("Other.png")));
    table.performRowMenuItem (0, 3);
    EXPECT_EQ (fresh->getPools().getImagePool().getLoadedReferenceStrings().size(), 2) << "what lies in its folder";
    EXPECT_TRUE (fresh->getPools().getImagePool().areAllFilesLoaded());
    EXPECT_TRUE (pumpUntil ([&] { return table.getTable().getNumRows() == 2; }));

    // Null means no current expansion and takes the table back to the project's own pool, which is
    // still empty.
    handler.setCurrentExpansion (nullptr, juce::sendNotificationSync);
    EXPECT_EQ (table.getPool(), &controller.getPools().getImagePool());
    EXPECT_TRUE (pumpUntil ([&] { return table.getTable().getNumRows() == 0; }));
}

TEST_F (ExpansionPanels, TheBarLaysOutFollowsTheHandlerAndCreatesOnlyInTheExpansionsFolder)
{
    TestPrompts prompts;
    // The controller keeps a pointer to the local prompts, so it is reset to null at the end of
    // the test.
    controller.setPrompts (&prompts);
    root.setSize (300, 28);
    auto& bar = open();
    ASSERT_EQ (bar.getSelector().getNumItems(), 1);
    // The id of the item for no expansion, far from the small ids counted up from 1. Choosing it
    // below sets the current expansion to null.
    EXPECT_EQ (bar.getSelector().getItemId (0), 4096);

    // In a bar 300 wide, New starts 3 pixels from the left and Encode ends at 297, 3 from the
    // right. Edit and Rebuild join it leftwards without gaps, at 241 and 213. The selector fills
    // the rest with 14 pixels free on both sides: 31 + 14 = 45 and 199 + 14 = 213.
    EXPECT_EQ (bar.getButton ("New").getBounds(), juce::Rectangle<int> (3, 3, 28, 22));
    EXPECT_EQ (bar.getButton ("Encode").getBounds(), juce::Rectangle<int> (269, 3, 28, 22));
    EXPECT_EQ (bar.getButton ("Edit").getBounds(), juce::Rectangle<int> (241, 3, 28, 22));
    EXPECT_EQ (bar.getButton ("Rebuild").getBounds(), juce::Rectangle<int> (213, 3, 28, 22));
    EXPECT_EQ (bar.getSelector().getBounds(), juce::Rectangle<int> (45, 2, 154, 24));

    // A folder outside the expansions folder is refused; one inside becomes an expansion and an item.
    prompts.file = handler.getExpansionFolder().getParentDirectory().getChildFile ("Elsewhere");
    bar.buttonClicked (&bar.getButton ("New"));
    // The click returns before the chosen folder has been dealt with, so the test waits for the
    // message and only then checks that the list is unchanged.
    ASSERT_TRUE (pumpUntil ([&] { return prompts.titles.contains ("Invalid location"); }));
    EXPECT_EQ (bar.getSelector().getNumItems(), 1);

    prompts.file = handler.getExpansionFolder().getChildFile ("Second");
    bar.buttonClicked (&bar.getButton ("New"));
    ASSERT_TRUE (pumpUntil ([&] { return bar.getSelector().getNumItems() == 2; }));

    handler.setCurrentExpansion (handler.getExpansions()[0], juce::sendNotificationSync);
    ASSERT_TRUE (pumpUntil ([&] { return bar.getSelector().getText() == "Second"; })) << "the text follows the handler";
    bar.getSelector().setSelectedId (4096, juce::sendNotificationSync);
    EXPECT_EQ (handler.getCurrentExpansion(), nullptr);
    controller.setPrompts (nullptr);
}

TEST_F (ExpansionPanels, TheEditPopupWritesTheDescription)
{
    auto* fresh = handler.createNewExpansion (handler.getExpansionFolder().getChildFile ("Fresh"));
    ASSERT_NE (fresh, nullptr);
    // The popup is given only the controller, so the expansion to edit must be the current one
    // before the popup is built.
    handler.setCurrentExpansion (fresh, juce::sendNotificationSync);

    ExpansionEditPopup popup (controller);
    // The edit goes into the popup's own data tree, with no undo manager; apply is what carries it
    // over to the expansion.
    popup.getEditedData().setProperty ("Version", "2.0.0", nullptr);
    EXPECT_TRUE (popup.apply().wasOk());
    EXPECT_EQ (fresh->getData().version.get(), "2.0.0");
}

TEST_F (ExpansionPanels, EditAndRebuildOpenTheirPopupsInTheRootTile)
{
    auto* fresh = handler.createNewExpansion (handler.getExpansionFolder().getChildFile ("Fresh"));
    ASSERT_NE (fresh, nullptr);
    handler.setCurrentExpansion (fresh, juce::sendNotificationSync);
    auto& bar = open();

    // Remembers the latest popup content, so the test can tell by its class which popup a button
    // opened.
    struct Shown final : FloatingTile::PopupListener
    {
        void popupChanged (juce::Component* newContent) override { content = newContent; }
        juce::Component* content = nullptr;
    } shown;

    root.addPopupListener (&shown);
    // triggerClick posts the click as a message, so the popup appears only once the loop has run.
    // Until then the cast gives null and pumpUntil goes on waiting.
    bar.getButton ("Edit").triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return dynamic_cast<ExpansionEditPopup*> (shown.content) != nullptr; }));
    EXPECT_TRUE (root.isShowingPopup());

    bar.getButton ("Rebuild").triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return dynamic_cast<ExpansionHandlerPopup*> (shown.content) != nullptr; }));
    // A null component closes the popup. The listener is removed afterwards because root outlives
    // the local shown.
    root.showComponentInRootPopup (nullptr, nullptr, {});
    root.removePopupListener (&shown);
}
} // namespace
} // namespace vexa::test
