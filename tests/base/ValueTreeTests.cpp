/*
 * Checks the ValueTree helpers: walks over a tree, listeners that report at once, later or merged,
 * the watcher for structural changes, and conversions to and from JSON, Base64 and objects. The
 * listener tests change a small shared fixture tree, let callbacks write short entries to a log,
 * and compare the whole log as one text, so order and number of calls both count. takeLog runs
 * pending messages before it reads, which is how deferred callbacks get into the log. Tests that
 * loop over the modes put the tree back as it was before the next mode starts.
 */
#include "base/valuetree/AsyncValueTreePropertyListener.h"
#include "base/valuetree/Conversions.h"
#include "base/valuetree/Listeners.h"
#include "base/valuetree/ValueTreeUpdateWatcher.h"
#include "base/valuetree/Walks.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace vexa::valuetree
{
namespace
{
using namespace ValueTreeConversions;
using enum AsyncMode;

// Every space is removed, including those within strings, so the JSON compared through this must
// hold no text with spaces.
juce::String toText (const juce::var& value) { return juce::JSON::toString (value, true).removeCharacters (" "); }

struct Trees : testing::Test
{
    void note (const juce::String& entry) { log << entry << " "; }

    // Pending messages run first, so deferred callbacks are part of the result. The log is emptied
    // as it is taken, and each call therefore returns just what was noted since the last one.
    juce::String takeLog()
    {
        test::pumpPending();
        return std::exchange (log, {}).trim();
    }

    auto noteChild()
    {
        return [this] (juce::ValueTree child, bool added) { note ((added ? "+" : "-") + child.getType().toString()); };
    }

    // root is declared first because a and b are made from its children. All three are handles to
    // shared nodes, so a change through a is seen below root, and b stays usable after it is
    // removed.
    juce::ValueTree root = juce::ValueTree::fromXml ("<Root><A><A1/></A><B/></Root>"), a = root.getChild (0), b = root.getChild (1);
    juce::String log;
};
} // namespace

TEST_F (Trees, AreWalkedInSixOrders)
{
    // The index is the numeric value of IterationType: parents first, parents first from the last
    // child, children first, children first from the last, then the direct children forwards and
    // backwards. The last two leave out Root and A1.
    const char* expected[] { "Root A A1 B", "Root B A A1", "A1 A B Root", "B A1 A Root", "A B", "B A" };

    for (int order = 0; order < 6; ++order)
    {
        // A callback that returns false lets the walk go on, and a walk that nobody stops returns
        // false itself.
        EXPECT_FALSE (iterateTrees (
            root, [&] (auto& tree) { return note (tree.getType().toString()), false; }, (IterationType) order));
        EXPECT_EQ (takeLog(), expected[order]);
        // A callback that returns true ends the walk, and that true is the result.
        EXPECT_TRUE (iterateTrees (
            root, [&] (auto& tree) { return tree == a; }, (IterationType) order));
    }
}

TEST_F (Trees, ReverseOrdersFetchEachChildWhenTheyReachIt)
{
    root.appendChild (juce::ValueTree ("C"), nullptr);
    const auto noteAndRemove = [&] (const char* at)
    {
        return [this, at] (juce::ValueTree& tree)
        {
            // An invalid tree has no type name to log, so it gets a word of its own.
            note (tree.isValid() ? tree.getType().toString() : "invalid");

            if (tree.hasType (at))
                for (const auto* type : { "B", "C" })
                    root.removeChild (root.getChildWithName (type), nullptr);

            return false;
        };
    };

    // The walk starts at index 2 with C, where the callback removes B and C. Index 1 then holds
    // nothing, so the callback gets an invalid tree, and index 0 is still A.
    EXPECT_FALSE (iterateTrees (root, noteAndRemove ("C"), IterationType::DirectChildrenReverse));
    EXPECT_EQ (takeLog(), "C invalid A");

    root.appendChild (b, nullptr);
    root.appendChild (juce::ValueTree ("C"), nullptr);
    // Going forwards, B and C are still handed over although the callback removed them while at A.
    EXPECT_FALSE (iterateTrees (root, noteAndRemove ("A"), IterationType::DirectChildren));
    EXPECT_EQ (takeLog(), "A B C");
}

TEST_F (Trees, AreTheirOwnDescendantsAndTheirAncestors)
{
    const auto a1 = a.getChild (0);

    // An invalid tree descends from nothing, not even from another invalid tree, although two
    // invalid trees compare equal.
    for (const auto& [tree, ancestor, expected] : { std::tuple (a1, a1, true), { a1, root, true }, { a, a1, false },
                                                    { b, a, false }, { juce::ValueTree(), root, false },
                                                    { juce::ValueTree(), juce::ValueTree(), false } })
        EXPECT_EQ (isDescendantOrSelf (tree, ancestor), expected) << tree.getType().toString() << " " << ancestor.getType().toString();
}

TEST_F (Trees, ChildListenerReportsByMode)
{
    // In the coalesced mode an addition is told by listing the children present when the callback
    // runs, and a removal by the child that went. C has gone again by then, so each of the two
    // rounds gives +A +B -C.
    for (const auto& [mode, expected] :
         { std::pair (Synchronous, "+C -C +C -C"), { Asynchronous, "+C -C +C -C" }, { Coalesced, "+A +B -C +A +B -C" } })
    {
        ChildListener listener;
        listener.setCallback (root, mode, noteChild());
        EXPECT_EQ (takeLog(), "+A +B");

        const juce::ValueTree c ("C");
        // A grandchild is not a child of root, so no mode reports it.
        b.appendChild (juce::ValueTree ("Grandchild"), nullptr);

        for (int i = 0; i < 2; ++i)
        {
            root.appendChild (c, nullptr);
            root.removeChild (c, nullptr);
        }

        EXPECT_EQ (takeLog(), expected);
    }

    RecursiveTypedChildListener typed;
    // The type is set before the callback because setting a callback already reports what the tree
    // holds. A1 is reported for its own type and Below for its parent's; Beside, under A, matches
    // neither way.
    typed.setTypeToWatch ("A1");
    typed.setCallback (root, Synchronous, noteChild());
    a.appendChild (juce::ValueTree ("Beside"), nullptr);
    a.getChild (0).appendChild (juce::ValueTree ("Below"), nullptr);
    EXPECT_EQ (takeLog(), "+A1 +Below");
}

TEST_F (Trees, ChildListenerEndsWithTheChildrenTheTreeHas)
{
    // Three additions and one removal are made. Coalesced, each addition lists the final children
    // A, B, C and D, so that list appears three times with -C after the first.
    for (const auto& [mode, expected] : { std::pair (Asynchronous, "+C -C +C +D"), { Coalesced, "+A +B +C +D -C +A +B +C +D +A +B +C +D" } })
    {
        ChildListener listener;
        listener.setCallback (root, mode, noteChild());
        EXPECT_EQ (takeLog(), "+A +B");

        const juce::ValueTree c ("C");
        root.appendChild (c, nullptr);
        root.removeChild (c, nullptr);
        root.appendChild (c, nullptr);
        root.appendChild (juce::ValueTree ("D"), nullptr);
        EXPECT_EQ (takeLog(), expected);
        // Taking C and D out again and emptying the log gives the next mode the same start, with A
        // and B alone.
        root.removeChild (c, nullptr);
        root.removeChild (root.getChildWithName ("D"), nullptr);
        takeLog();
    }
}

TEST_F (Trees, PropertyListenerKeepsALastValueForEachProperty)
{
    // The synchronous mode tells the two empty values when the callback is set and then each
    // change. The asynchronous one tells each property once with its last value, so x=1 is never
    // heard. The coalesced one makes a single call with the name Coallescated and no value.
    for (const auto& [mode, expected] :
         { std::pair (Synchronous, "x= y= x=1 y=1 x=2"), { Asynchronous, "x=2 y=1" }, { Coalesced, "Coallescated=" } })
    {
        root.removeAllProperties (nullptr);
        PropertyListener listener;
        listener.setCallback (root, { "x", "y" }, mode,
                              [&] (juce::Identifier id, juce::var value) { note (id.toString() + "=" + value.toString()); });

        root.setProperty ("x", 1, nullptr).setProperty ("y", 1, nullptr).setProperty ("z", 1, nullptr).setProperty ("x", 2, nullptr);
        // This x belongs to a child, and the listener reports properties of root itself, so 3
        // appears in no expected text. The same goes for z, which is not among the watched names.
        a.setProperty ("x", 3, nullptr);
        EXPECT_EQ (takeLog(), expected);

        // The value changes without a report in any mode; the check after it shows that it was
        // really written.
        setPropertySilently (root, "x", 4);
        EXPECT_EQ (takeLog(), "");
        EXPECT_EQ ((int) root["x"], 4);
    }
}

TEST_F (Trees, AListenerThatDeletesItselfHearsNoMore)
{
    auto listener = std::make_unique<RecursivePropertyListener>();
    listener->setCallback (root, { "x" }, Asynchronous,
                           [&] (juce::ValueTree tree, juce::Identifier)
                           {
                               note (tree.getType().toString());

                               // The reset comes last, so nothing captured is used after the
                               // listener that was given this callback is gone.
                               if (tree == b)
                                   listener.reset();
                           });

    // Each write uses a new number because setting a property to the value it already has sends no
    // notification. The change to root is still waiting when B's callback deletes the listener, so
    // Root must not be logged.
    auto value = 0;

    for (auto tree : { a, a, b, root })
        tree.setProperty ("x", ++value, nullptr);

    EXPECT_EQ (takeLog(), "A A B");
}

TEST_F (Trees, ParentListenerTellsTheParentThatATreeHasWhenItIsCalled)
{
    const auto noteParent = [this] (juce::ValueTree parent) { note (parent.isValid() ? parent.getType().toString() : "none"); };

    // Out of A, into B, out of B and back into A are four changes. Both the synchronous and the
    // asynchronous mode tell the parent belonging to each one; the coalesced mode calls once, with
    // the parent at the end.
    for (const auto& [mode, expected] : { std::pair (Synchronous, "none B none A"), { Asynchronous, "none B none A" }, { Coalesced, "A" } })
    {
        ParentListener listener;
        // This handle keeps the node alive while it has no parent.
        auto child = a.getChild (0);
        listener.setCallback (child, mode, noteParent);
        EXPECT_EQ (takeLog(), "");

        // Moving it into B, out, and back; a change below it is not its own.
        a.removeChild (child, nullptr);
        b.appendChild (child, nullptr);
        child.appendChild (juce::ValueTree ("Below"), nullptr);
        b.removeChild (child, nullptr);
        a.appendChild (child, nullptr);
        child.removeAllChildren (nullptr);
        EXPECT_EQ (takeLog(), expected);
    }
}

TEST_F (Trees, RemoveListenerWaitsForAParentAndCanWatchAncestors)
{
    const auto noteRemoved = [this] (juce::ValueTree& tree) { note (tree.getType().toString()); };
    juce::ValueTree leaf ("Leaf");
    RemoveListener direct, atOnce, later;
    // The callback is set while Leaf has no parent, so there is nothing yet that it could be
    // removed from.
    direct.setCallback (leaf, Synchronous, false, noteRemoved);
    // The handle keeps A1 and the Leaf below it alive after A has let go of A1, so Leaf can still
    // be removed from it further down.
    auto parent = a.getChild (0);
    parent.appendChild (leaf, nullptr);
    test::pumpPending();

    atOnce.setCallback (leaf, Synchronous, true, noteRemoved);
    later.setCallback (leaf, Asynchronous, true, noteRemoved);
    // B is not above Leaf, so its removal adds nothing. Removing A1 takes Leaf out of the root's
    // tree: the synchronous listener logs first, with A1, and the asynchronous one follows with
    // Leaf. The listener that does not watch ancestors stays silent.
    root.removeChild (b, nullptr);
    a.removeAllChildren (nullptr);
    EXPECT_EQ (takeLog(), "A1 Leaf");

    // Three listeners were set on Leaf, yet its removal from A1 gives one entry.
    parent.removeAllChildren (nullptr);
    EXPECT_EQ (takeLog(), "Leaf");
}

TEST_F (Trees, AsyncListenerHearsEachChangeOnceAndItsOwnInTheSamePass)
{
    struct Listener final : AsyncValueTreePropertyListener
    {
        using AsyncValueTreePropertyListener::AsyncValueTreePropertyListener;

        void asyncValueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id) override
        {
            heard << tree.getType().toString() << id.toString() << " ";
            // Writes to the watched tree during the dispatch, and the change must be delivered in
            // that same pass. It cannot go on for ever, since later calls set z to the 1 it
            // already has, which is no change.
            tree.getRoot().setProperty ("z", 1, nullptr);
        }

        juce::String heard;
    };

    // Declared before the listener that is given its address, so it is destroyed after it. The
    // test calls timerCallback itself and need not wait for a timer.
    UpdateDispatcher dispatcher;
    Listener listener (root, &dispatcher);
    a.setProperty ("x", 1, nullptr).setProperty ("y", 1, nullptr).setProperty ("x", 2, nullptr);
    b.setProperty ("x", 1, nullptr);
    dispatcher.timerCallback();
    EXPECT_EQ (listener.heard, "Ax Ay Bx Rootz ");
}

TEST_F (Trees, AsyncListenerQueuesAThousandChangesWithoutAllocatingAndHearsNothingElse)
{
    struct Listener final : AsyncValueTreePropertyListener
    {
        Listener (const juce::ValueTree& tree, UpdateDispatcher* dispatcher, int& count)
            : AsyncValueTreePropertyListener (tree, dispatcher), heard (count)
        {
        }

        void asyncValueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++heard; }
        // Refers to a count outside the listener, so the test can still read it after the listener
        // is deleted.
        int& heard;
    };

    UpdateDispatcher dispatcher;
    int heard = 0;
    std::vector<juce::ValueTree> trees;

    for (int i = 0; i < 1024; ++i)
        trees.emplace_back ("T");

    auto listener = std::make_unique<Listener> (root, &dispatcher, heard);

    {
        // Covers the queueing alone; the block ends before the dispatch. The listener is called
        // directly because these trees are not below root and setProperty would bring its own work
        // into the guarded part.
        const test::AllocationGuard noAllocation;

        for (auto& tree : trees)
            listener->valueTreePropertyChanged (tree, "x");
    }

    dispatcher.timerCallback();
    // The trees share the type T but are separate nodes, so none of the changes are merged.
    EXPECT_EQ (heard, 1024);

    // Only properties count, and nothing reaches a listener that has gone.
    root.appendChild (juce::ValueTree ("C"), nullptr);
    root.removeChild (0, nullptr);
    // This change is queued and its listener is deleted before the dispatch. The next one is made
    // when no listener is left.
    b.setProperty ("x", 3, nullptr);
    listener.reset();
    b.setProperty ("x", 4, nullptr);
    dispatcher.timerCallback();
    EXPECT_EQ (heard, 1024);
}

TEST_F (Trees, UpdateWatcherHearsOnlyOfStructure)
{
    struct Counter final : ValueTreeUpdateWatcher::Listener
    {
        // Writes an id, which counts as structure, into the watched tree from within the callback.
        // The value is new each time, so if the watcher reported this write the calls would never
        // end.
        void valueTreeStructureChanged() override { tree.setProperty ("id", ++count, nullptr); }
        juce::ValueTree tree;
        int count = 0;
    } counter;

    counter.tree = b;
    ValueTreeUpdateWatcher watcher (root, &counter);
    // x is an ordinary property and is not reported, while id is, which brings the count to 1.
    a.setProperty ("x", 1, nullptr).setProperty ("id", "Knob", nullptr);
    // This temporary is destroyed at once. Ending a delay during which nothing changed must not
    // call the listener.
    ValueTreeUpdateWatcher::ScopedDelay { &watcher };

    {
        // Two children are removed while the delay lasts, and the listener hears of them in one
        // call when it ends.
        const ValueTreeUpdateWatcher::ScopedDelay delay (&watcher);
        root.removeAllChildren (nullptr);
        EXPECT_EQ (counter.count, 1);
    }

    EXPECT_EQ (counter.count, 2);
}

TEST_F (Trees, UpdateWatcherWhoseListenerIsGoneCallsNothing)
{
    struct Counter final : ValueTreeUpdateWatcher::Listener
    {
        explicit Counter (int& c) : count (c) {}
        void valueTreeStructureChanged() override { ++count; }
        int& count;
    };

    int count = 0;
    auto listener = std::make_unique<Counter> (count);
    ValueTreeUpdateWatcher watcher (root, listener.get());
    a.setProperty ("parentComponent", "B", nullptr);
    EXPECT_EQ (count, 1);

    // The watcher still has the address it was given. A changed id, a new child and the end of a
    // delay would each have led to a call, and the count must stay at 1.
    listener.reset();
    a.setProperty ("id", "Renamed", nullptr);
    root.appendChild (juce::ValueTree ("Component"), nullptr);

    {
        const ValueTreeUpdateWatcher::ScopedDelay delay (&watcher);
        root.removeChild (0, nullptr);
    }

    EXPECT_EQ (count, 1);
}

TEST (Conversions, ScriptValuesKeepTheirShape)
{
    // The risk is in arrays: [7] must not come back as 7, nor [[1,2]] as [1,2], and the empty
    // array between two others has to survive.
    for (const auto* json :
         { "[1,2]", "[7]", "[[1,2]]", "[[1],[],[[2],3]]", R"({"a":1.5,"b":{"c":["x",{"d":2}]}})", R"({"date":"2024-01-05"})" })
        EXPECT_EQ (toText (varFromBase64ValueTree (varToBase64ValueTree (juce::JSON::parse (json), "X"))), json);

    const juce::var cyclic (new juce::DynamicObject());
    cyclic.getDynamicObject()->setProperty ("self", cyclic);
    EXPECT_EQ (toText (makeObjectVarFromValueTree (valueTreeFromVar (cyclic, "X"))), R"({"self":{}})");
    // The object holds a reference to itself and would never be freed unless that is taken out.
    cyclic.getDynamicObject()->clear();

    // The number before the dot claims far more bytes than the text holds; the result is an empty
    // object.
    EXPECT_EQ (toText (varFromBase64ValueTree ("999999999.junk")), "{}");
    EXPECT_FALSE (valueTreeFromBase64 (valueTreeToBase64 ({})).isValid());
}

TEST (Conversions, ATreeAsTextIsItsStreamFormDeflatedAtTheHighestLevelInCountedBase64)
{
    juce::ValueTree tree ("Preset");
    tree.setProperty ("Volume", 0.5, nullptr);
    tree.appendChild (juce::ValueTree ("Child"), nullptr);

    // An invalid tree writes an empty type name and no properties or children.
    for (const auto& [source, streamed] : { std::pair (tree, [&tree] {
                                                juce::MemoryOutputStream bytes;
                                                tree.writeToStream (bytes);
                                                return bytes.getMemoryBlock();
                                            }()),
                                            { juce::ValueTree(), juce::MemoryBlock ("\0\0\0", 3) } })
    {
        const auto text = valueTreeToBase64 (source);
        const auto count = text.upToFirstOccurrenceOf (".", false, false);
        ASSERT_TRUE (count.containsOnly ("0123456789") && text.containsChar ('.')) << text;

        juce::MemoryBlock block;
        ASSERT_TRUE (block.fromBase64Encoding (text)) << text;
        // The number before the dot is the size of the compressed block, not of the tree's stream.
        EXPECT_EQ ((size_t) count.getLargeIntValue(), block.getSize());
        EXPECT_EQ (block.toBase64Encoding(), text);

        // A zlib header: deflate with a window of 2^15 bytes, at level 7 or above, with no preset dictionary.
        ASSERT_GE (block.getSize(), 2u);
        // The mask is needed because the block's elements are char, which may be signed: 0xda
        // would then compare as -38.
        EXPECT_EQ ((int) block[0] & 0xff, 0x78);
        EXPECT_EQ ((int) block[1] & 0xff, 0xda);

        // The stream reads from the block without copying it, so the block has to outlive it.
        juce::MemoryInputStream compressed (block, false);
        juce::GZIPDecompressorInputStream inflater (compressed);
        juce::MemoryOutputStream inflated;
        inflated.writeFromInputStream (inflater, -1);
        EXPECT_EQ (inflated.getMemoryBlock(), streamed);
    }
}

TEST (Conversions, OnlyNumbersAreReadAsNumbers)
{
    // The type is compared as well as the value. 2147483647 is expected as an int, but -2147483648
    // as an int64, although it would fit an int.
    const std::pair<const char*, juce::var> numbers[] {
        { "007", 7 }, { "-12.50", -12.5 }, { ".5", 0.5 }, { "2147483647", 2147483647 }, { "-2147483648", (juce::int64) -2147483648LL }
    };

    for (const auto& [text, number] : numbers)
        EXPECT_TRUE (convertStringIfNumeric (text).equalsWithSameType (number)) << text;

    // Signs in the wrong place, exponents, a leading plus and spaces all leave the text as it is,
    // and so do twenty digits, which are more than an int64 can hold.
    for (const auto* text : { "", "-", ".", "1-2", "1.2.3", "1e5", "+5", " 5", "99999999999999999999" })
        EXPECT_TRUE (convertStringIfNumeric (text).isString()) << text;
}

TEST (Conversions, FixedShapes)
{
    // Double quotes become single ones so that the expected XML can be written without escapes.
    const auto xml = [] (const juce::ValueTree& tree)
    { return tree.toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).replaceCharacter ('"', '\''); };

    // The array under list and the 5 among the children have no place in the tree and are left
    // out, while the children themselves sit directly below their component.
    EXPECT_EQ (xml (componentTreeFromJSON (juce::JSON::parse (R"([{"id":"P","list":[1],"childComponents":[{"id":"K"},5]}])"))),
               "<ContentProperties><Component id='P'><Component id='K'/></Component></ContentProperties>");

    // The node a brings neither nodes nor parameters, yet gets an empty tree for each. Nodes comes
    // first in the result although the object lists Parameters first.
    const auto node = nodeTreeFromObject (juce::JSON::parse (R"({"Parameters":{"Gain":1},"Nodes":{"a":{"ID":"a"}}})"));
    EXPECT_EQ (xml (node.getChild (0)) + xml (node.getChild (1)),
               "<Nodes><Node ID='a'><Nodes/><Parameters/></Node></Nodes><Parameters Gain='1'/>");

    const auto* list = R"([{"a":1},{"b":"2"}])";
    EXPECT_EQ (toText (objectArrayFromTreeChildren (valueTreeFromDynamicObject (juce::JSON::parse (list), "List", "Row"))), list);

    // Values read from XML are texts, so the JSON has "1" and not 1. Children of one type are
    // gathered as ChildId and Children, and Empty becomes an empty object under its own type.
    const auto tree = juce::ValueTree::fromXml ("<Item a='1'><List><Entry b='2'/><Entry b='3'/></List><Empty/></Item>");
    EXPECT_EQ (toText (valueTreeToJSON (tree)), R"({"a":"1","List":{"ChildId":"Entry","Children":[{"b":"2"},{"b":"3"}]},"Empty":{}})");
    EXPECT_TRUE (valueTreeFromJSON (valueTreeToJSON (tree), "Item").isEquivalentTo (tree));

    // An Entry without content is written as a member under its type, even beside an Entry that
    // goes into Children.
    const auto sameType = juce::ValueTree::fromXml ("<Item><Entry b='2'/><Entry/></Item>");
    EXPECT_EQ (toText (valueTreeToJSON (sameType)), R"({"Entry":{},"ChildId":"Entry","Children":[{"b":"2"}]})");

    // With the last argument true, the member named like the type is taken and Other is ignored.
    // The array inside it is dropped, and a name that is not there gives a bare tree of that type.
    const auto wrapped = juce::JSON::parse (R"({"Item":{"a":1,"dropped":[1,2],"Child":{"c":3}},"Other":{"x":1}})");
    EXPECT_EQ (xml (valueTreeFromJSON (wrapped, "Item", true)), "<Item a='1'><Child c='3'/></Item>");
    EXPECT_EQ (xml (valueTreeFromJSON (wrapped, "Missing", true)), "<Missing/>");
}

TEST (Conversions, ATreeReadFromAValueThatHoldsItselfEndsAtTheRepeat)
{
    auto* outer = new juce::DynamicObject();
    // The var owns the object, so the plain pointer is valid for as long as data lives.
    const juce::var data (outer);
    outer->setProperty ("a", 1);
    outer->setProperty ("Self", data);

    const auto tree = valueTreeFromJSON (data, "Item");
    EXPECT_EQ (tree.toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<Item a=\"1\"><Self/></Item>");
    // Breaks the loop of references so that the object can be freed.
    outer->removeProperty ("Self");

    juce::var deep (new juce::DynamicObject());

    // Wraps the object a thousand times, each one held by the next under the name Next.
    for (int i = 0; i < 1000; ++i)
    {
        juce::var next (new juce::DynamicObject());
        next.getDynamicObject()->setProperty ("Next", deep);
        deep = next;
    }

    auto depth = 0;

    for (auto child = valueTreeFromJSON (deep, "Next"); child.isValid(); child = child.getChild (0))
        ++depth;

    // The tree must stop somewhere before the end of the chain, but the test does not fix the
    // depth at which it does.
    EXPECT_GT (depth, 1);
    EXPECT_LT (depth, 1000);
}
} // namespace vexa::valuetree
