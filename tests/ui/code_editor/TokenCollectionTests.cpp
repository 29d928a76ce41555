/*
 * Checks the token list behind code completion, then the document word scan and the popup that
 * shows the matches. Providers fill a list, a rebuild sorts it and publishes it if its texts
 * differ, and listeners hear of that through the message loop, so tests pump before they count.
 * Collections made with false are rebuilt by an explicit synchronous call; the one made with true
 * rebuilds on its own thread. The popup tests share a fixture whose collection is filled before
 * any popup opens.
 */
#include "support/MessageLoop.h"
#include "support/TimeLimits.h"
#include "ui/code_editor/Autocomplete.h"
#include "ui/code_editor/SimpleDocumentTokenProvider.h"
#include "ui/code_editor/TextEditor.h"
#include "ui/style/Fonts.h"

#include <gtest/gtest.h>

namespace vxed
{
namespace
{
using Token = TokenCollection::Token;

// Hands out whatever entries holds at the moment of a rebuild. A test keeps the raw pointer after
// adding the provider, so it can change the entries or the abort flag between two rebuilds.
struct ListProvider : public TokenCollection::Provider
{
    void addTokens (Token::List& list) override
    {
        for (auto& [text, priority] : entries)
        {
            auto* t = new Token (text);
            t->priority = priority;
            list.add (t);
        }
    }

    bool shouldAbortRebuild (juce::Thread* thread) const override
    {
        // The flag is tested first, so a synchronous rebuild can be aborted without a thread being
        // told to exit.
        return abort || Provider::shouldAbortRebuild (thread);
    }

    std::vector<std::pair<juce::String, int>> entries;
    bool abort = false;
};

struct CountingListener : public TokenCollection::Listener
{
    void tokenListChanged() override { ++changes; }
    int changes = 0;
};

juce::StringArray textsOf (const Token::List& list)
{
    juce::StringArray s;

    for (auto* t : list)
        s.add (t->text);

    return s;
}

TEST (TokenCollection, PublishesOnlyWhenTheSetOfTextsChanges)
{
    TokenCollection::Ptr c (new TokenCollection (false));
    CountingListener listener;
    c->addListener (&listener);

    // With no provider the rebuild yields an empty list, the same as before it, so nothing is
    // announced.
    c->rebuildSynchronously();
    vexa::test::pumpPending();
    EXPECT_EQ (listener.changes, 0);

    auto* p = new ListProvider();
    p->entries = { { "beta", 0 }, { "Alpha", 0 }, { "gamma", 5 } };
    c->addTokenProvider (p);
    c->rebuildSynchronously();
    vexa::test::pumpPending();
    EXPECT_EQ (listener.changes, 1);
    // gamma leads through its priority of 5; the two entries of priority 0 follow in text order,
    // not in the order they were added.
    EXPECT_EQ (textsOf (c->copyTokens()), juce::StringArray ({ "gamma", "Alpha", "beta" }));

    // The same texts in another order change nothing.
    std::reverse (p->entries.begin(), p->entries.end());
    c->rebuildSynchronously();
    vexa::test::pumpPending();
    EXPECT_EQ (listener.changes, 1);

    // Clearing notifies before it returns, which is why the count is checked here without pumping.
    c->clearAllTokens();
    EXPECT_EQ (listener.changes, 2);
    EXPECT_TRUE (c->copyTokens().isEmpty());
    // The list was emptied, so the same three texts count as a change again.
    c->rebuildSynchronously();
    vexa::test::pumpPending();
    EXPECT_EQ (listener.changes, 3);

    // A destroyed listener is skipped.
    {
        CountingListener gone;
        c->addListener (&gone);
    }

    // The scoped listener never removed itself, so this call meets its stale registration; the
    // count of 4 shows that the living listener is still reached.
    c->clearAllTokens();
    EXPECT_EQ (listener.changes, 4);
}

TEST (TokenCollection, AnAbortedRebuildIsThrownAway)
{
    TokenCollection::Ptr c (new TokenCollection (false));
    auto* p = new ListProvider();
    p->entries = { { "b", 0 }, { "a", 0 } };
    c->addTokenProvider (p);
    // Must be set before the rebuild starts. The entries are in the order b, a, so the later
    // result a, b also proves that the complete list was sorted.
    p->abort = true;
    c->rebuildSynchronously();
    EXPECT_TRUE (c->copyTokens().isEmpty());

    // The complete list that follows is published in order.
    p->abort = false;
    c->rebuildSynchronously();
    EXPECT_EQ (textsOf (c->copyTokens()), juce::StringArray ({ "a", "b" }));
}

TEST (TokenCollection, MatchesAndArguments)
{
    struct Case
    {
        const char* input;
        const char* text;
        bool matches;
    };

    // An input of two characters has to match at the start of the text, so "ab" fails on "xaby";
    // one of three may match anywhere, so "aby" finds "XABY". Case is ignored, and an empty input
    // matches.
    for (auto [input, text, matches] : { Case { "ab", "xaby", false }, Case { "aby", "XABY", true },
                                         Case { "", "anything", true }, Case { "AB", "abs", true } })
        EXPECT_EQ (Token::inputMatchesText (input, text), matches) << input << " " << text;

    Token t ("value");
    t.lineRange = { 10, 20 };
    EXPECT_FALSE (t.matches ("val", {}, 9));
    EXPECT_TRUE (t.matches ("val", {}, 10));
    EXPECT_FALSE (t.matches ("val", {}, 20));
    t.lineRange = { 5, 5 };
    EXPECT_TRUE (t.matches ("val", {}, 100));

    using R = juce::Range<int>;
    // Positions count from the start of the text: a is at 4 and b at 7, with the blank after the
    // comma left out.
    EXPECT_EQ (Token ("foo(a, b)").getArgumentRanges ({}), juce::Array<R> ({ R (4, 5), R (7, 8) }));
    EXPECT_TRUE (Token ("f()").getArgumentRanges ({}).isEmpty());
    // The nested call adds a range of its own: x at 4 to 5 from the inner bracket, then 4 to 6 up
    // to the comma, then y at 8 to 9.
    EXPECT_EQ (Token ("f(g(x), y)").getArgumentRanges ({}), juce::Array<R> ({ R (4, 5), R (4, 6), R (8, 9) }));

    TokenCollection::Ptr c (new TokenCollection (false));
    auto* p = new ListProvider();
    p->entries = { { "value", 0 } };
    c->addTokenProvider (p);
    c->rebuildSynchronously();
    EXPECT_TRUE (c->hasAnyMatch ("va", {}, 0));
    // The input is the same as above; the second argument alone turns the match down.
    EXPECT_FALSE (c->hasAnyMatch ("va", "1.", 0));
    EXPECT_FALSE (c->hasAnyMatch ("xy", {}, 0));
}

/** Blocks the background rebuild until released or asked to stop. */
struct GateProvider : public TokenCollection::Provider
{
    void addTokens (Token::List& list) override
    {
        entered.signal();

        // Asking whether the thread should exit is what lets a restart or a destructor join the
        // thread while released is still false; without it the join would wait for ever.
        while (! released && ! juce::Thread::currentThreadShouldExit())
            juce::Thread::yield();

        ++rebuilds;
        list.add (new Token ("word" + juce::String (rebuilds.load())));
        list.add (new Token ("other"));
    }

    juce::WaitableEvent entered;
    // Atomic because the test thread writes it while the rebuild thread spins on it.
    std::atomic<bool> released { false };
    std::atomic<int> rebuilds { 0 };
};

TEST (TokenCollection, ARestartStopsTheRunningRebuildAndJoinsIt)
{
    TokenCollection::Ptr c (new TokenCollection (true));
    auto* gate = new GateProvider();
    c->addTokenProvider (gate);
    // Once this returns, the background rebuild is inside addTokens and held there, so the next
    // check sees a collection that has published nothing.
    ASSERT_TRUE (gate->entered.wait (vexa::test::scaleTimeLimit (10000)));
    EXPECT_FALSE (c->hasAnyMatch ("wo", {}, 0));

    // The stopped rebuild publishes nothing; the restarted one runs to its end.
    gate->released = true;
    // released is set first, so the new run passes the gate instead of blocking in it.
    c->restartRebuild();
    ASSERT_TRUE (vexa::test::pumpUntil ([&] { return ! c->isThreadRunning(); }));
    auto texts = textsOf (c->copyTokens());
    EXPECT_EQ (texts.size(), 2);
    EXPECT_TRUE (c->hasAnyMatch ("oth", {}, 0));

    // Destruction during a rebuild joins it.
    gate->released = false;
    c->restartRebuild();
    ASSERT_TRUE (gate->entered.wait (vexa::test::scaleTimeLimit (10000)));
    // The gate is closed, so its loop can end only by the thread being asked to exit, which the
    // destructor has to do before it waits.
    c = nullptr;
}

TEST (DocumentWords, TakesEachWordOnceInOrderOfFirstOccurrence)
{
    Token::List list;
    // "ab" and "_x" are too short at two characters, the second "abc" is a repeat, and a word
    // cannot begin with a digit, so "9lives" gives "lives".
    addDocumentWords (list, juce::String ("ab abc ab_1 _x 9lives abc\n"));
    EXPECT_EQ (textsOf (list), juce::StringArray ({ "abc", "ab_1", "lives" }));
    EXPECT_EQ (list[0]->priority, Token::localPriority);

    list.clear();
    // 59 characters are accepted and 60 are not. "last" ends the text with nothing after it and is
    // not listed either.
    addDocumentWords (list, juce::String::repeatedString ("a", 59) + " " + juce::String::repeatedString ("b", 60) + " last");
    EXPECT_EQ (textsOf (list), juce::StringArray ({ juce::String::repeatedString ("a", 59) }));

    list.clear();
    // Four line breaks come before the word, and lines are counted from 1 in the help text.
    addDocumentWords (list, juce::String ("\n\n\n\nfifth\n"));
    ASSERT_EQ (list.size(), 1);
    EXPECT_EQ (list[0]->helpText, "local token, first occurrence at `Line 5`");
}

TEST (DocumentWords, TheProviderScansWhatTheDocumentHeldWhenTheRebuildWasAsked)
{
    juce::CodeDocument doc;
    doc.replaceAllContent ("first ");
    TokenCollection::Ptr c (new TokenCollection (false));
    auto* provider = new SimpleDocumentTokenProvider (doc);
    c->addTokenProvider (provider);

    // The edit only starts the timer; the text that the provider scans stays as it was.
    doc.insertText (doc.getNumCharacters(), "second ");
    EXPECT_TRUE (provider->isTimerRunning());

    Token::List list;
    // addTokens runs on another thread here, as in a background rebuild, and must work from the
    // stored text, not from the live document.
    std::thread ([&] { provider->addTokens (list); }).join();
    EXPECT_EQ (textsOf (list), juce::StringArray ({ "first" }));

    // Called directly to avoid waiting for the timer. It stores the current text and stops the
    // timer, so the next scan finds both words.
    provider->timerCallback();
    EXPECT_FALSE (provider->isTimerRunning());
    list.clear();
    std::thread ([&] { provider->addTokens (list); }).join();
    EXPECT_EQ (textsOf (list), juce::StringArray ({ "first", "second" }));
}

//======================================================================================================================

struct PopupFixture : public ::testing::Test
{
    PopupFixture()
    {
        editor.setSize (600, 400);
        auto* p = new ListProvider();

        for (int i = 0; i < 10; ++i)
            p->entries.push_back ({ "item" + juce::String (i), 0 });

        p->entries.push_back ({ "fabs", 0 });
        p->entries.push_back ({ "Abs", 0 });
        p->entries.push_back ({ "tab", 0 });
        collection->addTokenProvider (p);
        collection->rebuildSynchronously();
    }

    // The order matters: the text document refers to the code document and the editor to the text
    // document, so each is built after, and destroyed before, what it uses.
    juce::CodeDocument code;
    TextDocument doc { code };
    TextEditor editor { doc };
    TokenCollection::Ptr collection { new TokenCollection (false) };
};

TEST_F (PopupFixture, RanksAndScrollsTheRows)
{
    Autocomplete popup (collection, "abs", {}, 0, editor);
    // "tab" does not contain the input. "fabs" holds it in the same case and comes before "Abs",
    // which matches only with case ignored.
    ASSERT_EQ (popup.getNumItems(), 2);
    EXPECT_EQ (popup.getItem (0)->token->text, "fabs");
    EXPECT_EQ (popup.getItem (1)->token->text, "Abs");

    // Two characters match only at the start, so "fabs" drops out.
    popup.setInput ("ab", {}, 0);
    ASSERT_EQ (popup.getNumItems(), 1);
    EXPECT_EQ (popup.getItem (0)->token->text, "Abs");

    popup.setInput ("item", {}, 0);
    ASSERT_EQ (popup.getNumItems(), 10);
    EXPECT_EQ (popup.getNumShownRows(), 7);

    // Two presses more than there are rows: the selection stops at row 9 and the seven shown rows
    // end with it, at 3 to 10.
    for (int i = 0; i < 12; ++i)
        popup.keyPressed (juce::KeyPress (juce::KeyPress::downKey), &editor);

    EXPECT_EQ (popup.getSelectedIndex(), 9);
    EXPECT_EQ (popup.getShownRange(), juce::Range<int> (3, 10));

    // Page down on the last row keeps it and leaves the key to the editor.
    EXPECT_FALSE (popup.keyPressed (juce::KeyPress (juce::KeyPress::pageDownKey), &editor));
    EXPECT_EQ (popup.getSelectedIndex(), 9);

    juce::MouseWheelDetails wheel {};
    // Far more than the three rows left above, so the view has to stop at the top.
    wheel.deltaY = 5.0f;
    juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &popup,
                            &popup, {}, {}, {}, 1, false);
    popup.mouseWheelMove (event, wheel);
    EXPECT_EQ (popup.getShownRange(), juce::Range<int> (0, 7));
}
TEST_F (PopupFixture, ANewInputKeepsTheSelectedEntryInView)
{
    Autocomplete popup (collection, "ite", {}, 0, editor);
    ASSERT_EQ (popup.getNumItems(), 10);

    for (int i = 0; i < 8; ++i)
        popup.keyPressed (juce::KeyPress (juce::KeyPress::downKey), &editor);

    ASSERT_EQ (popup.getItem (popup.getSelectedIndex())->token->text, "item8");
    // The selection follows the entry across the new input instead of returning to the first row.
    popup.setInput ("item", {}, 0);
    ASSERT_EQ (popup.getNumItems(), 10);
    EXPECT_EQ (popup.getSelectedIndex(), 8);
    EXPECT_EQ (popup.getShownRange(), juce::Range<int> (3, 10));

    // An entry that no longer matches leaves the first row selected.
    popup.setInput ("item1", {}, 0);
    EXPECT_EQ (popup.getSelectedIndex(), 0);
}

TEST_F (PopupFixture, ARowBoldsThePartThatMatchesItsInput)
{
    struct Case
    {
        const char* text;
        const char* input;
        juce::StringArray pieces;
    };

    // "AB" matches inside "fabs" without regard to case and splits it in three. An empty input
    // gives an empty bold piece and the whole text. "xyz" has n = 3, so two characters of "value"
    // are bold.
    for (auto& c : { Case { "fabs", "AB", { "f", "ab", "s" } },
                     Case { "item", "", { "", "item" } },
                     // A token that matches in its own way: the bold piece covers its first n - 1 characters.
                     Case { "value", "xyz", { "va", "lue" } } })
    {
        Autocomplete::Item row (new Token (c.text), c.input);
        auto label = row.buildLabel();
        ASSERT_EQ (label.getNumAttributes(), c.pieces.size()) << c.text;

        for (int i = 0; i < label.getNumAttributes(); ++i)
        {
            auto& piece = label.getAttribute (i);
            // With three pieces the bold one is in the middle; with two there is no text before
            // it, so it comes first.
            auto bold = c.pieces.size() == 2 ? i == 0 : i == 1;
            EXPECT_EQ (label.getText().substring (piece.range.getStart(), piece.range.getEnd()), c.pieces[i]) << c.text;

            // The bold face is the embedded one, as the plain face is, not a face of the same name from the system.
            auto expected = bold ? vexa::fonts::monospaceBold() : vexa::fonts::monospace();
            EXPECT_EQ (piece.font.getTypefacePtr(), expected.getTypefacePtr()) << c.text << " " << i;
            EXPECT_EQ (piece.colour, bold ? juce::Colours::white : juce::Colours::white.withAlpha ((juce::uint8) 0xb2));
        }

        EXPECT_EQ (label.getJustification(), juce::Justification (juce::Justification::left)) << c.text;
    }
}
} // namespace
} // namespace vxed
