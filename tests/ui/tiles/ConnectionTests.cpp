/*
 * Tests how a panel connects to a module by id and index, and how that connection is saved,
 * changed, undone, dropped and passed on. A test panel stands in for a real one and names its
 * content after the module and index it was built for, so "B1" means module B at index 1 and
 * "nothing" means no content. The fixture registers this panel under the type used in the JSON and
 * provides the modules A and B.
 */
#include "core/controller/GlobalAsyncModuleHandler.h"
#include "ui/tiles/PanelRegistry.h"
#include "ui/tiles/TileFixture.h"
#include "ui/tiles/panels/PanelWithProcessorConnection.h"

namespace vexa::test
{
namespace
{
struct GainPanel : PanelWithProcessorConnection
{
    using PanelWithProcessorConnection::PanelWithProcessorConnection;

    juce::Identifier getPanelTypeId() const override { return "Plotter"; }
    juce::Identifier getProcessorTypeId() const override { return "SimpleGain"; }
    bool hasSubIndex() const override { return true; }
    void fillModuleList (juce::StringArray& ids) override { addModuleIdsOfType<GainEffect> (ids); }
    void fillIndexList (juce::StringArray& names) override { names = { "Left", "Right" }; }

    std::unique_ptr<juce::Component> createContentComponent (int index) override
    {
        // The hook is cleared before it runs, so it fires once even if it triggers another build.
        // An empty hook afterwards proves that a content was built.
        if (whileBuilding)
            std::exchange (whileBuilding, nullptr)();

        return std::make_unique<juce::Component> (getCurrentProcessor()->getId() + juce::String (index));
    }

    juce::String shown() const { return getContent() != nullptr ? getContent()->getName() : "nothing"; }
    // The selectors follow the first child: 0 is the module, 1 the index. A child of another type
    // makes the cast throw.
    juce::ComboBox& selector (int index) { return dynamic_cast<juce::ComboBox&> (*getChildComponent (1 + index)); }

    std::function<void()> whileBuilding;
};

struct Connection : TileFixture
{
    Connection() { root.getPanelFactory().add<GainPanel> ("Plotter"); }

    // The properties are bare JSON members without braces, placed after the type.
    GainPanel& open (const juce::String& properties)
    {
        root.setContent (json (R"({ "Type": "Plotter", )" + properties + " }"));
        return dynamic_cast<GainPanel&> (*root.getCurrentFloatingPanel());
    }

    Processor& a = addModule (effects(), "SimpleGain", "A");
    Processor& b = addModule (effects(), "SimpleGain", "B");
};

TEST_F (Connection, IsReadFromThePropertiesAndWrittenBack)
{
    // An unknown id leaves the index at -1 although the JSON names 1. In the next line the module
    // exists, but without an index no content is built.
    EXPECT_EQ (open (R"("ProcessorId": "Nobody", "Index": 1)").getCurrentIndex(), -1);
    EXPECT_EQ (open (R"("ProcessorId": "A")").shown(), "nothing");

    auto& panel = open (R"("ProcessorId": "B", "Index": 1, "FollowWorkspace": true)");
    EXPECT_EQ (panel.shown(), "B1");
    EXPECT_EQ (panel.getContent()->getBounds(), root.getLocalBounds());
    EXPECT_EQ (panel.getDisplayTitle(), "Plotter: B");
    EXPECT_TRUE (panel.followsWorkspace ("SimpleGain"));
    EXPECT_TRUE (
        juce::JSON::toString (panel.toDynamicObject(), true).endsWith (R"("ProcessorId": "B", "Index": 1, "FollowWorkspace": true})"));
}

TEST_F (Connection, FollowsTheSelectorsAndIsUndone)
{
    auto& panel = open (R"("ProcessorId": "A", "Index": 1)");
    // Sent synchronously, so the listeners have handled it before the selectors are used.
    controller.getProcessorChangeHandler().sendChangeMessage (&a, MainController::ProcessorChangeHandler::EventType::ModulesChanged,
                                                              juce::sendNotificationSync);
    // A new transaction keeps the coming switch apart from earlier steps, so one undo takes back
    // just that.
    undoManager().beginNewTransaction();

    panel.selector (0).setText ("B", juce::sendNotificationSync);
    // Choosing another module starts again at index 0; the undo below must bring back the old
    // index together with the old module.
    EXPECT_EQ (panel.shown(), "B0");

    undoManager().undo();
    EXPECT_EQ (panel.shown(), "A1");
    EXPECT_EQ (panel.selector (1).getText(), "Right");

    panel.selector (1).setText ("Left", juce::sendNotificationSync);
    EXPECT_EQ (panel.shown(), "A0");

    panel.selector (0).setText ("Disconnect", juce::sendNotificationSync);
    EXPECT_EQ (panel.shown(), "nothing");
}

TEST_F (Connection, IgnoresARequestWhileConnectingAndKeepsAFirstConnectionThatCannotBeUndone)
{
    auto& panel = open (R"("Title": "Mine")");
    EXPECT_EQ (panel.getDisplayTitle(), "Mine");

    // A content that asks for another connection while it is built is not heard.
    panel.whileBuilding = [&] { panel.setContentWithUndo (&b, 1); };
    undoManager().beginNewTransaction();
    panel.setContentWithUndo (&a, 0);
    EXPECT_EQ (panel.whileBuilding, nullptr) << "the content was built";
    EXPECT_EQ (panel.shown(), "A0");
    EXPECT_EQ (panel.getDisplayTitle(), "Mine") << "a title text stands alone";

    // The panel had no module before: undoing its first connection fails, which drops the step, and leaves it.
    ASSERT_TRUE (undoManager().canUndo());
    undoManager().undo();
    EXPECT_FALSE (undoManager().canRedo());
    EXPECT_EQ (panel.shown(), "A0");
    EXPECT_EQ (panel.getCurrentProcessor(), &a);
}

TEST_F (Connection, IsDroppedWhenTheModuleIsDeleted)
{
    auto& panel = open (R"("ProcessorId": "A", "Index": 0)");
    panel.setContentWithUndo (&b, 0);

    // The panel has already moved from A to B, so deleting its former module must not disturb it.
    effects().getHandler()->remove (&a);
    EXPECT_EQ (panel.shown(), "B0");

    // release takes B out of the chain without deleting it, and removeAsync takes it from there.
    // The panel lets go later, so messages are pumped until it has.
    controller.getGlobalAsyncModuleHandler().removeAsync (effects().getHandler()->release (&b));
    EXPECT_TRUE (pumpUntil ([&] { return panel.shown() == "nothing"; }));
    EXPECT_EQ (panel.getCurrentProcessor(), nullptr);
    EXPECT_EQ (panel.getDisplayTitle(), "Plotter");
    EXPECT_EQ (panel.selector (0).getText(), "Disconnect");
    // The three entries are one fixed item followed by "Left" and "Right".
    EXPECT_EQ (panel.selector (1).getNumItems(), 3) << "the panel's index entries stay listed without a module";
    EXPECT_EQ (panel.selector (1).getItemText (1), "Left");
}

TEST_F (Connection, IsDroppedWhenTheModuleGoesWithItsParent)
{
    // Inner sits in A's own chain, so removing A takes it along without a removal of its own.
    addModule (dynamic_cast<GainEffect&> (a).getChain(), "LFO", "Inner");
    auto& panel = open (R"("ProcessorId": "Inner", "Index": 0)");
    ASSERT_EQ (panel.shown(), "Inner0");

    effects().getHandler()->remove (&a);
    EXPECT_EQ (panel.shown(), "nothing");
}

TEST_F (Connection, IsPassedOnToSiblings)
{
    root.setContent (json (R"({ "Type": "VerticalTile", "Content": [ { "Type": "Plotter", "ProcessorId": "B" }, { "Type": "Plotter" },
        { "Type": "Tabs", "Content": [ { "Type": "Plotter", "ProcessorId": "A", "Index": 1 } ] } ] })"));

    const auto panels = root.collectPanelsOfType<GainPanel>();
    panels[0]->connectOtherPanelsOfType ("SimpleGain");
    // The first panel has module B but no index, so it shows nothing itself. It still passes B on:
    // the empty sibling starts at index 0, and the one inside the tabs swaps A for B and keeps its
    // index 1.
    EXPECT_EQ (panels[0]->shown() + panels[1]->shown() + panels[2]->shown(), "nothingB0B1");
}
} // namespace
} // namespace vexa::test
