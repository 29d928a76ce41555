/*
 * Checks how a popup finds the full editor it belongs to, and how the tooltip helper shows and
 * hides what a component offers. The lookup goes up through the parents and also looks at direct
 * children, but no deeper.
 */
#include "support/TemporaryFolder.h"
#include "ui/code_editor/EditorLookup.h"
#include "ui/code_editor/FullEditor.h"

#include <gtest/gtest.h>

namespace vxed
{
namespace
{
using P = juce::Point<int>;

TEST (EditorLookup, FindsTheEditorAroundOrBesideAPopup)
{
    juce::CodeDocument code;
    code.replaceAllContent ("link name here");
    TextDocument doc (code);
    vexa::test::TemporaryFolder folder;
    FullEditor full (doc, folder / "editor.json");
    // Selects "link" and "here", to tell reading from writing: reading gives the first selection,
    // inserting replaces both.
    doc.setSelections ({ Selection (P (0, 0), P (0, 4)), Selection (P (0, 10), P (0, 14)) }, false);

    juce::Component popup;
    full.addChildComponent (popup);
    EXPECT_EQ (findTargetEditor (&popup), &full);
    EXPECT_EQ (getTargetEditorSelection (&popup), "link");
    full.removeChildComponent (&popup);

    juce::Component owner, middle;
    owner.addChildComponent (full);
    EXPECT_EQ (findTargetEditor (&owner), &full);
    owner.removeChildComponent (&full);
    middle.addChildComponent (full);
    owner.addChildComponent (middle);
    // The editor is now a grandchild of owner, so it is not found, and the calls below must do
    // nothing.
    EXPECT_EQ (findTargetEditor (&owner), nullptr);
    EXPECT_EQ (getTargetEditorSelection (&owner), "");
    EXPECT_FALSE (insertIntoTargetEditor (&owner, "x"));
    EXPECT_EQ (code.getAllContent(), "link name here");

    EXPECT_TRUE (insertIntoTargetEditor (&middle, "[x]"));
    EXPECT_EQ (code.getAllContent(), "[x] name [x]");
    middle.removeChildComponent (&full);
}

TEST (TooltipWithArea, ShowsAClientsAnswerAndHidesOnce)
{
    struct Client : public juce::Component, public TooltipWithArea::Client
    {
        TooltipWithArea::Data getTooltip (juce::Point<float>) override
        {
            TooltipWithArea::Data d;
            d.text = answer;

            if (answer.isNotEmpty())
                d.id = juce::Identifier (answer);

            d.relativePosition = { 30.0f, 24.0f };
            return d;
        }

        juce::String answer;
    };

    juce::Component parent;
    parent.setSize (300, 200);
    Client client;
    parent.addAndMakeVisible (client);
    client.setBounds (10, 10, 100, 50);
    TooltipWithArea tooltip (parent);

    tooltip.showFor (client, client, {});
    // An empty answer shows no popup.
    EXPECT_EQ (tooltip.getPopup(), nullptr);

    client.answer = "the whole name";
    tooltip.showFor (client, client, {});
    ASSERT_NE (tooltip.getPopup(), nullptr);
    // The client's position plus its relative one: 10 + 30 = 40 and 10 + 24 = 34.
    EXPECT_EQ (tooltip.getPopup()->getPosition(), juce::Point<int> (40, 34));
    EXPECT_EQ (tooltip.getPopup()->getParentComponent(), &parent);

    tooltip.hide();
    EXPECT_EQ (tooltip.getPopup(), nullptr);
    EXPECT_EQ (parent.getNumChildComponents(), 1);
    // Hiding twice must not remove another child; the one left is the client.
    tooltip.hide();
    EXPECT_EQ (parent.getNumChildComponents(), 1);
}
} // namespace
} // namespace vxed
