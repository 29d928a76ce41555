#include "nodes/editor/EditorFixture.h"

namespace vexa::test
{
using namespace nodalis;

namespace
{
struct Toolbar : EditorFixture
{
    Toolbar()
    {
        build (makeNode ("container.chain", "net", { makeNode ("core.gain", "gain1"), makeNode ("container.chain", "inner") }));
        openEditor();
    }

    DspNetworkGraph::ActionButton& button (const juce::String& id) const
    {
        for (auto* item : getWindow().getActionButtons())
            if (item->getName() == id)
                if (auto* b = dynamic_cast<DspNetworkGraph::ActionButton*> (item))
                    return *b;

        throw std::runtime_error ("no button " + id.toStdString());
    }
};
} // namespace

TEST_F (Toolbar, SelectionDependentButtonsAreGreyAndIdleUntilANodeIsSelected)
{
    for (const auto* id : { "colour", "swap-orientation", "foldunselected", "wrap" })
    {
        auto& b = button (id);
        b.hasChanged();
        EXPECT_FALSE (b.isUsable()) << id;
    }

    // A click on a greyed button changes nothing.
    const auto colourBefore = node ("gain1")->getValueTree()["NodeColour"];
    Mouse (button ("colour")).click ({ 12.0f, 12.0f });
    EXPECT_EQ (node ("gain1")->getValueTree()["NodeColour"], colourBefore);

    network->getSelection().addToSelection (node ("gain1"));

    for (const auto* id : { "colour", "swap-orientation", "foldunselected", "wrap" })
    {
        EXPECT_TRUE (button (id).isUsable()) << id;
        EXPECT_TRUE (button (id).hasChanged()) << id;
        EXPECT_FALSE (button (id).hasChanged()) << id;
    }

    Mouse (button ("colour")).click ({ 12.0f, 12.0f });
    EXPECT_NE (node ("gain1")->getValueTree()["NodeColour"], colourBefore);
}

TEST_F (Toolbar, ARefreshTellsOfEachChangeOfAButtonsState)
{
    auto& cable = button ("cable");
    const auto on = cable.isOn();
    cable.hasChanged();
    EXPECT_FALSE (cable.hasChanged());

    getGraph()->showCables = ! on;
    EXPECT_TRUE (cable.hasChanged());
    EXPECT_FALSE (cable.hasChanged());

    getGraph()->showCables = on;
    EXPECT_TRUE (cable.hasChanged());
}

TEST_F (Toolbar, DebugIsOnWhileTheNetworkIsItsHoldersActiveOne)
{
    auto& debug = button ("debug");
    EXPECT_EQ (debug.getTooltip(), "Debug this network");

    holder.setActiveNetwork (nullptr);
    EXPECT_FALSE (debug.isOn());

    holder.setActiveNetwork (network.get());
    EXPECT_TRUE (debug.isOn());
    holder.setActiveNetwork (nullptr);
}

TEST_F (Toolbar, ErrorIsRedAndIdleWithoutErrorsAndAnUnknownIdIsABlank)
{
    auto& error = button ("error");
    EXPECT_EQ (error.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xffaa4444));
    EXPECT_EQ (error.getTooltip(), "Select nodes with error");
    EXPECT_FALSE (error.isOn());
    EXPECT_FALSE (error.isUsable());

    const auto count = getWindow().getActionButtons().size();
    getWindow().createActionButton ("no-such-button");
    ASSERT_EQ (getWindow().getActionButtons().size(), count + 1);
    auto& blank = button ("no-such-button");
    EXPECT_EQ (blank.getBounds().getWidth(), 24);
    EXPECT_EQ (blank.getBounds().getHeight(), 24);
    EXPECT_TRUE (blank.getTooltip().isEmpty());
    EXPECT_TRUE (blank.isUsable());
    EXPECT_FALSE (blank.isOn());
    EXPECT_FALSE (blank.hasChanged());
    Mouse (blank).click ({ 12.0f, 12.0f });
}
} // namespace vexa::test
