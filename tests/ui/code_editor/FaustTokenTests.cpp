/*
 * Checks the completion tokens offered for Faust code: their order, colours and priorities, the
 * text they insert for a given input, and when they match. A shared fixture appends them to a list
 * that already holds one token, so a library entry's index there is one above its index in the
 * library table. One test instead goes through a token collection tied to an editor, where the
 * document's words join the tokens.
 */
#include "ui/code_editor/FaustLibraryTokenProvider.h"
#include "ui/code_editor/TextEditor.h"

#include <gtest/gtest.h>

namespace vxed
{
namespace
{
using Token = TokenCollection::Token;
using R = juce::Range<int>;

struct FaustTokens : public ::testing::Test
{
    FaustTokens()
    {
        // Present before the provider runs, to show that it appends to the list and leaves earlier
        // entries in place.
        list.add (new Token ("already"));
        provider.addTokens (list);
    }

    Token* find (const juce::String& text, int nth = 0) const
    {
        // The count drops only on a match, because the text is compared first. So nth = 1 gives
        // the second token with that text, and null comes back if there are too few.
        for (auto* t : list)
            if (t->text == text && nth-- == 0)
                return t;

        return nullptr;
    }

    FaustLibraryTokenProvider provider;
    Token::List list;
};

TEST_F (FaustTokens, AppendsTheLibraryOperatorsAndSnippetsInOrder)
{
    // 764 library functions, 6 operators, 10 UI elements and 4 iterations make 784. With the first
    // entry the library fills 1 to 764 and the rest starts at 765.
    ASSERT_EQ (list.size(), 1 + 784);
    EXPECT_EQ (list[0]->text, "already");
    EXPECT_EQ (list[1]->text, "aa.clip");
    EXPECT_EQ (list[764]->text, "wd.buildtree");

    juce::StringArray tail;

    for (int i = 765; i < list.size(); ++i)
        tail.add (list[i]->text);

    EXPECT_EQ (tail.joinIntoString (" "), ", : <: :> ~ @ hslider vslider nentry button checkbox hgroup vgroup tgroup vbargraph "
                                          "hbargraph par seq sum prod");

    auto table = FaustLibraryTokenProvider::createLibraryTable();
    ASSERT_EQ (table.size(), 764);
    // Two entries share this name but insert different texts, so a name alone doesn't identify a
    // token and both have to be kept.
    EXPECT_EQ (table[209].name, "fd.stairsInterp2DOut");
    EXPECT_EQ (table[211].name, "fd.stairsInterp2DOut");
    ASSERT_NE (find ("fd.stairsInterp2DOut", 1), nullptr);
    EXPECT_NE (find ("fd.stairsInterp2DOut", 0)->getInsertText ({}), find ("fd.stairsInterp2DOut", 1)->getInsertText ({}));
}

TEST_F (FaustTokens, EachKindHasItsColourAndPriority)
{
    struct Case
    {
        const char* text;
        juce::uint32 colour;
        int priority;
    };

    for (auto c : { Case { "aa.clip", 0xff772299, 5 }, Case { "wd.buildtree", 0xff772299, 5 }, Case { ":", 0xff44aa99, 1000 },
                    Case { "@", 0xff44aa99, 1000 }, Case { "hslider", 0xff8833aa, 50 }, Case { "hbargraph", 0xff8833aa, 50 },
                    Case { "par", 0xff1499cc, 60 }, Case { "prod", 0xff1499cc, 60 } })
    {
        auto* t = find (c.text);
        ASSERT_NE (t, nullptr) << c.text;
        EXPECT_EQ (t->colour, juce::Colour (c.colour)) << c.text;
        EXPECT_EQ (t->priority, c.priority) << c.text;
    }
}

TEST (FaustTokenProviders, OfferTheLibraryAndTheWordsOfTheEditorsDocument)
{
    juce::CodeDocument code;
    code.replaceAllContent ("process = wobble * 2;\n");
    TextDocument doc { code };
    TextEditor editor { doc };
    TokenCollection::Ptr collection { new TokenCollection (false) };
    addFaustTokenProviders (editor, collection.get());
    // Rebuilding synchronously means that the tokens are there when they are copied below.
    collection->rebuildSynchronously();

    auto tokens = collection->copyTokens();
    // Comparing the priority too tells where a token came from: words of the document have -100.
    auto has = [&] (const juce::String& text, int priority) {
        for (auto* t : tokens)
            if (t->text == text && t->priority == priority)
                return true;
        return false;
    };

    EXPECT_TRUE (has ("aa.clip", 5));
    EXPECT_TRUE (has ("par", 60));
    EXPECT_TRUE (has ("wobble", -100));
    EXPECT_TRUE (has ("process", -100));
    // Only "process" and "wobble" are added from the document; the number 2 makes no token.
    EXPECT_EQ (tokens.size(), 784 + 2);
}

TEST_F (FaustTokens, InsertTextsLinksAndMatches)
{
    auto* clip = find ("aa.clip");
    ASSERT_NE (clip, nullptr);
    // Without a dot in the input the whole name is inserted. Once "aa." has been typed, only the
    // part after it is, so that the prefix isn't doubled.
    EXPECT_EQ (clip->getInsertText ("cl"), "aa.clip");
    EXPECT_EQ (clip->getInsertText ("aa.cl"), "clip");
    EXPECT_TRUE (clip->helpText.startsWith ("``  \n"));
    EXPECT_TRUE (clip->helpText.endsWith ("Reference: [aa.clip](https://faustlibraries.grame.fr/libs/aanl/#aaclip)"));

    auto* osc = find ("os.osc");
    EXPECT_EQ (osc->getInsertText ("os"), "os.osc(freq)");
    EXPECT_EQ (osc->getInsertText ("os.o"), "osc(freq)");
    // The second argument is the text ahead of the input. os.osc is offered after "os.", but not
    // after another library's prefix or after its own full name and a dot.
    EXPECT_FALSE (osc->matches ("o", "ma.", 0));
    EXPECT_FALSE (osc->matches ("", "os.osc.", 0));
    EXPECT_TRUE (osc->matches ("osc", "os.", 0));
    EXPECT_FALSE (osc->matches ("os.", "os.", 0));

    EXPECT_EQ (find ("de.fdelay[n]")->getInsertText ("fde"), "de.fdelay[n]");
    EXPECT_EQ (find ("ma.sub(x,y)")->helpText, "`_,_ : sub : _`  \nReference: [ma.sub(x,y)](https://faustlibraries.grame.fr/libs/maths/#masub(x,y))");
    EXPECT_TRUE (find ("it.interpolator_four_points")->helpText.endsWith ("/libs/interpolators/#itinterpolator_two_points)"));

    auto* modal = find ("pm)modalModel");
    EXPECT_FALSE (modal->matches ("mod", "pm.", 0));
    EXPECT_EQ (modal->getInsertText ("mod"), "_");

    EXPECT_EQ (find (":")->getInsertText ("x.y"), "(A : B)");
    // Ranges index the inserted text and leave out their end: in "(A : B)" the A is at 1 and the B
    // at 5.
    EXPECT_EQ (find (":")->getArgumentRanges ({}), juce::Array<R> ({ R (1, 2), R (5, 6) }));
    EXPECT_EQ (find ("@")->getArgumentRanges ({}), juce::Array<R> ({ R (2, 3) }));

    EXPECT_EQ (find ("button")->getInsertText ("x"), "button(\"label\")");
    EXPECT_EQ (find ("par")->getInsertText ({}), "par(iterator, numIterations, expression)");
    EXPECT_EQ (find ("hslider")->getArgumentRanges ({}).size(), 5);
    EXPECT_EQ (find ("par")->helpText.upToFirstOccurrenceOf ("\n", false, false), "> `par(iterator, numIterations, expression)`  ");

    // The template argument is the number of arguments. With none the brackets stay, and quotes
    // within an argument are kept as they are.
    FaustLibraryTokenProvider::UISnippet<0> empty ("f", "", {});
    EXPECT_EQ (empty.getInsertText ({}), "f()");
    FaustLibraryTokenProvider::UISnippet<1> quoted ("g", "", { "\"done\"" });
    EXPECT_EQ (quoted.getInsertText ({}), "g(\"done\")");
}
} // namespace
} // namespace vxed
