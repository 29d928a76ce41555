/*
 * Checks that a tree view follows the text of a code document, using a small builder that turns
 * indented lines into nested items. The test hands the builder to a view, edits the document and
 * fetches the items again from the root, since a rebuild makes new ones.
 */
#include "ui/code_editor/DocTree.h"

#include <gtest/gtest.h>

namespace vxed
{
namespace
{
/** One item a line, nested by leading blanks (two a level). */
struct IndentBuilder : public DocTreeBuilder
{
    using DocTreeBuilder::DocTreeBuilder;

    Item::Ptr createRootItem() override
    {
        Item::Ptr root (new Item ("Synth"));
        // Entry n is the parent for an item at level n, with the root at 0.
        juce::Array<Item*> levels { root.get() };

        for (auto& line : juce::StringArray::fromLines (doc.getAllContent()))
        {
            if (line.trim().isEmpty())
                continue;

            // "  Gain" has level 1, so the stack is cut to root and Voice, and Gain goes under
            // Voice. A line indented too deeply goes under the last item.
            auto level = (line.length() - line.trimStart().length()) / 2;
            levels.resize (juce::jmin (levels.size(), level + 1));
            levels.add (levels.getLast()->add (new Item (line.trim())));
        }

        return root;
    }
};

TEST (DocTree, PathsAndRowsFollowTheText)
{
    juce::CodeDocument code;
    code.replaceAllContent ("Voice\n  Gain\nFilter\n");
    auto builder = std::make_unique<IndentBuilder> (code);
    // The view takes ownership, so this pointer is valid only while the view lives.
    auto* b = builder.get();
    DocTreeView view (std::move (builder));
    view.setSize (200, 200);

    auto& tree = view.getTreeView();
    ASSERT_NE (tree.getRootItem(), nullptr);
    EXPECT_EQ (tree.getRootItem()->getNumSubItems(), 2);
    auto* voice = tree.getRootItem()->getSubItem (0);
    EXPECT_EQ (voice->getUniqueName(), "Synth::Voice");
    ASSERT_EQ (voice->getNumSubItems(), 1);
    EXPECT_EQ (voice->getSubItem (0)->getUniqueName(), "Synth::Voice::Gain");

    // A deleted listener is skipped; the view follows the edit.
    {
        struct Gone : public DocTreeBuilder::Listener
        {
            void treeRebuilt (DocTreeBuilder::Item::Ptr) override { FAIL(); }
        } gone;
        b->addListener (&gone);
    }

    code.insertText (code.getNumCharacters(), "  Cutoff\n");
    auto* filter = tree.getRootItem()->getSubItem (1);
    ASSERT_NE (filter, nullptr);
    EXPECT_EQ (filter->getNumSubItems(), 1);

    filter->setOpen (false);
    // A closed item reports no children, whatever the text holds below it.
    EXPECT_EQ (filter->getNumSubItems(), 0);
    filter->setOpen (true);
    EXPECT_EQ (filter->getSubItem (0)->getUniqueName(), "Synth::Filter::Cutoff");
}
} // namespace
} // namespace vxed
