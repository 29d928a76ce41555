/*
 * Builds ValueTree streams, some with writeValueTree and some byte by byte, and holds
 * readValueTree, ValueTreeReader and readTopFlag to them. Accepted streams are compared with what
 * juce::ValueTree::readFromData makes of the same bytes; refused ones must give an invalid tree
 * from both readers and false from ValueTreeReader::scan. One ValueTreeReader is used for many
 * streams within a test, because it remembers names between reads and that memory must not change
 * a result.
 */
#include "base/files/Decoding.h"
#include "base/files/ValueTreeReader.h"

#include <gtest/gtest.h>

using namespace vexa;
using namespace std::literals;

namespace
{
// The length travels with the view, so zeros inside the bytes are kept. Callers with zeros in a
// literal need the sv suffix, since a plain literal would end at its first zero.
juce::MemoryBlock toBlock (std::string_view bytes) { return { bytes.data(), bytes.size() }; }

// Each outer level is five bytes: the type A with its zero, no properties, and a count of one
// child. The innermost is four bytes with no children, so nestedTrees (3) is 5 + 5 + 4 = 14 bytes.
juce::MemoryBlock nestedTrees (int levels)
{
    juce::MemoryOutputStream stream;

    for (int i = 1; i < levels; ++i)
        stream.write ("A\0\0\1\1", 5);

    stream.write ("A\0\0\0", 4);
    return stream.getMemoryBlock();
}

// Starts from an empty array, which is level 1, and wraps it once for each further level, so
// nestedArrays (2) holds [[], 1]. The 1 after the inner array makes a reader carry on correctly
// once it has come back up a level.
juce::MemoryBlock nestedArrays (int levels)
{
    juce::var nested = juce::Array<juce::var>();

    for (int i = 1; i < levels; ++i)
        nested = juce::Array<juce::var> { nested, 1 };

    return writeValueTree (juce::ValueTree ("Root", { { "list", nested } }));
}

std::string toBytes (const juce::MemoryBlock& block) { return { static_cast<const char*> (block.getData()), block.getSize() }; }
} // namespace

// The stream form gives each value's kind (int, int64, double, string, binary, array, void), each property's place and
// each child, so two trees that write the same bytes are the same tree.
TEST (ValueTreeReader, BuildsWhatJucesReaderBuilds)
{
    // -0.0 equals 0.0 and differs only in its sign bit, so it takes the byte comparison to notice
    // a lost sign. 5.0e-324 is the smallest positive double and would turn to 0 if rounded.
    const juce::ValueTree everyKind (
        "Root",
        { { "int", -7 },
          { "wide", (juce::int64) -1 << 40 },
          { "real", -0.0 },
          { "tiny", 5.0e-324 },
          { "on", true },
          { "off", false },
          { "void", juce::var() },
          { "undefined", juce::var::undefined() },
          { "text", juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f \xf0\x9f\x8e\xb5") },
          { "empty", juce::String() },
          { "bytes", juce::MemoryBlock ("a\0b", 3) },
          { "noBytes", juce::MemoryBlock() },
          { "list", juce::Array<juce::var> { 1, "two", juce::Array<juce::var> { juce::Array<juce::var>(), 3.5 } } },
          { "noList", juce::Array<juce::var>() } },
        { juce::ValueTree ("Child", { { "int", 1 } }, { juce::ValueTree ("Grandchild") }), juce::ValueTree ("Child") });

    // A count or size is one byte saying how many bytes follow, then those bytes, lowest first: \0
    // is 0, \1\5 is 5, and \4\1\0\0\0 is 1 written in four bytes. A value is its size, a marker
    // byte and the payload, so \1\5\1\1\0\0\0 is five bytes: marker 1 and the int 1. The depth
    // entries sit exactly on the limit: the top tree is not counted, an array in it is.
    const std::initializer_list<std::pair<const char*, juce::MemoryBlock>> streams {
        { "every kind, nested children", writeValueTree (everyKind) },
        { "a bare tree", toBlock ("R\0\0\0"sv) },
        { "trailing bytes", toBlock ("R\0\0\0\1\2garbage"sv) },
        { "the undefined marker", toBlock ("R\0\1\1a\0\1\1\x09\0"sv) },
        { "a string of no bytes", toBlock ("R\0\1\1a\0\1\1\5\0"sv) },
        { "a string that holds a zero", toBlock ("R\0\1\1a\0\1\6\5ab\0\xff\xff\0"sv) },
        { "a name given twice", toBlock ("R\0\1\3a\0\1\5\1\1\0\0\0b\0\0a\0\1\1\2\0"sv) },
        { "a name given twice, the same value", toBlock ("R\0\1\2a\0\1\1\2a\0\1\1\2\0"sv) },
        { "counts in more bytes than they need", toBlock ("R\0\4\1\0\0\0a\0\2\5\0\1\1\0\0\0\3\1\0\0B\0\0\0"sv) },
        { "surrogates, as JSON makes them", toBlock ("\xed\xa0\xbd\0\1\1\xed\xa0\xbd\0\1\4\5\xed\xa0\xbd\0"sv) },
        { "a name and a text of ASCII around other characters", toBlock ("R\0\1\1a\xc3\xbc\0\1\6\5x\xc3\xbcy\0\0"sv) },
        { "a binary of no bytes, an empty array", toBlock ("R\0\1\2a\0\1\1\x08"
                                                           "b\0\1\2\7\0\0"sv) },
        { "the deepest tree", nestedTrees (maxNestingDepth + 1) },
        { "the deepest arrays", nestedArrays (maxNestingDepth) },
    };

    ValueTreeReader reader;

    for (const auto& [name, bytes] : streams)
    {
        SCOPED_TRACE (name);
        const auto expected = juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());
        ASSERT_TRUE (expected.isValid());

        // The second read by the same reader meets names it may already know from the first, so
        // both ways of getting a name are compared.
        for (const auto& read : { readValueTree (bytes), reader.read (bytes), reader.read (bytes) })
        {
            // This equality is loose, as an int 1 equals a double 1.0, so the bytes are compared
            // as well.
            EXPECT_TRUE (read.isEquivalentTo (expected));
            EXPECT_EQ (toBytes (writeValueTree (read)), toBytes (writeValueTree (expected)));
        }
    }

    const auto read = reader.read (writeValueTree (everyKind));
    EXPECT_TRUE (read["int"].isInt() && read["wide"].isInt64() && read["real"].isDouble() && read["on"].isBool());
    EXPECT_TRUE (read["text"].isString() && read["empty"].isString() && read["bytes"].isBinaryData() && read["noBytes"].isBinaryData());
    EXPECT_TRUE (read["list"].isArray() && read["noList"].isArray() && read["void"].isVoid() && read["undefined"].isVoid());
    EXPECT_EQ (read.getPropertyName (0), juce::Identifier ("int"));

    // Here a is the int 1, b is void, and a comes again as true. The later value wins but a keeps
    // its first place, which leaves two properties with a at index 0.
    const auto twice = reader.read (toBlock ("R\0\1\3a\0\1\5\1\1\0\0\0b\0\0a\0\1\1\2\0"sv));
    EXPECT_EQ (twice.getNumProperties(), 2);
    EXPECT_EQ (twice.getPropertyName (0), juce::Identifier ("a"));
    EXPECT_TRUE (twice["a"].isBool());
}

// Each of these is read by JUCE's own reader wrongly, or past the end, or by allocating what a count claims.
TEST (ValueTreeReader, RefusesWhatJucesReaderCannotReadSafely)
{
    // Most entries break one rule in an otherwise plain stream. A first count byte with its top
    // bit set means a negative number, so \x81\1 is -1. In the array that runs past its end, the
    // size 5 covers \7\1\1\1\2, and the element inside claims two more bytes. The zzzz keeps those
    // bytes within the block, so it takes a check against the array's own end, not the block's, to
    // refuse it.
    const std::initializer_list<std::pair<const char*, juce::MemoryBlock>> streams {
        { "nothing", {} },
        { "a type with no end", toBlock ("Root"sv) },
        { "an empty type", toBlock ("\0\0\0"sv) },
        { "no count of properties", toBlock ("R\0"sv) },
        { "no count of children", toBlock ("R\0\0"sv) },
        { "a count cut short", toBlock ("R\0\2\1"sv) },
        { "more properties than bytes", toBlock ("R\0\1\5a\0\0"sv) },
        { "more children than bytes", toBlock ("R\0\0\1\5R\0\0\0"sv) },
        { "a count of five bytes", toBlock ("R\0\5\0\0\0\0\0\0"sv) },
        { "a negative count of properties", toBlock ("R\0\x81\1a\0\0\0"sv) },
        { "a negative count of children", toBlock ("R\0\0\x81\1"sv) },
        { "a negative size", toBlock ("R\0\1\1a\0\x81\1\0"sv) },
        { "a count past four bytes' worth of data", toBlock ("R\0\4\xff\xff\xff\x7f\0"sv) },
        { "an empty property name", toBlock ("R\0\1\1\0\0\0"sv) },
        { "a property name with no end", toBlock ("R\0\1\1abc"sv) },
        { "a property with no value", toBlock ("R\0\1\1a\0"sv) },
        { "a value past the end", toBlock ("R\0\1\1a\0\1\x09\5abc\0"sv) },
        { "a child cut short", toBlock ("R\0\0\1\1C\0\0"sv) },
        { "an over-long type", toBlock ("\xc0\xaf\0\0\0"sv) },
        { "an over-long property name", toBlock ("R\0\1\1\xe0\x9f\xbf\0\0\0"sv) },
        { "an over-long character after ASCII in a name", toBlock ("R\0\1\1ab\xc0\xaf\0\0\0"sv) },
        { "a name of ASCII and more with no end", toBlock ("R\0\1\1a\xc3\xbc"sv) },
        { "an over-long character after ASCII in a text", toBlock ("R\0\1\1a\0\1\5\5xy\xc0\x80\0"sv) },
        { "an over-long text", toBlock ("R\0\1\1a\0\1\3\5\xc0\x80\0"sv) },
        { "a text past U+10FFFF", toBlock ("R\0\1\1a\0\1\5\5\xf4\x90\x80\x80\0"sv) },
        { "a broken text before its zero", toBlock ("R\0\1\1a\0\1\4\5\xc3\0x\0"sv) },
        { "marker 0", toBlock ("R\0\1\1a\0\1\1\0\0"sv) },
        { "marker 10", toBlock ("R\0\1\1a\0\1\1\x0a\0"sv) },
        { "marker 255", toBlock ("R\0\1\1a\0\1\1\xff\0"sv) },
        { "an int of three bytes", toBlock ("R\0\1\1a\0\1\4\1\1\0\0\0"sv) },
        { "an int of five bytes", toBlock ("R\0\1\1a\0\1\6\1\1\0\0\0\0\0"sv) },
        { "an int64 of four bytes", toBlock ("R\0\1\1a\0\1\5\6\1\0\0\0\0"sv) },
        { "a double of nine bytes", toBlock ("R\0\1\1a\0\1\x0a\4\0\0\0\0\0\0\0\0\0\0"sv) },
        { "a bool with a payload", toBlock ("R\0\1\1a\0\1\2\2\1\0"sv) },
        { "undefined with a payload", toBlock ("R\0\1\1a\0\1\2\x09\1\0"sv) },
        { "an array with no count", toBlock ("R\0\1\1a\0\1\1\7\0"sv) },
        { "an array with a negative count", toBlock ("R\0\1\1a\0\1\3\7\x81\1\0"sv) },
        { "an array whose elements leave bytes over", toBlock ("R\0\1\1a\0\1\4\7\0\0\0\0"sv) },
        { "an array whose elements run past it", toBlock ("R\0\1\1a\0\1\5\7\1\1\1\2\0zzzz"sv) },
        { "an array holding a bad value", toBlock ("R\0\1\1a\0\1\6\7\1\1\1\1\x0a\0"sv) },
        { "a tree past the depth limit", nestedTrees (maxNestingDepth + 2) },
        { "arrays past the depth limit", nestedArrays (maxNestingDepth + 1) },
    };

    ValueTreeReader reader;

    // The scan that builds nothing refuses each as well.
    ValueTreeReader::Visitor ignored;

    for (const auto& [name, bytes] : streams)
    {
        // The text is cut at 40 bytes because the streams at the depth limit are long.
        EXPECT_FALSE (reader.read (bytes).isValid()) << name << ": " << testing::PrintToString (toBytes (bytes).substr (0, 40));
        EXPECT_FALSE (readValueTree (bytes).isValid()) << name;
        EXPECT_FALSE (ValueTreeReader::scan (bytes.getData(), bytes.getSize(), ignored)) << name;
    }

    EXPECT_FALSE (reader.read (nullptr, 0).isValid());
}

TEST (ValueTreeReader, KeepsTheNamesItHasMetUpToALimit)
{
    // Four different names occur here: State, id, value and Control. Types and property names are
    // counted together, and id and value count once though both trees have them.
    const juce::ValueTree state ("State", { { "id", "Knob1" }, { "value", 0.5 } },
                                 { juce::ValueTree ("Control", { { "id", 1 }, { "value", 2 } }) });
    const auto bytes = writeValueTree (state);

    ValueTreeReader reader;
    EXPECT_TRUE (reader.read (bytes).isEquivalentTo (state));
    EXPECT_EQ (reader.getNumKnownNames(), 4u);
    EXPECT_TRUE (reader.read (bytes).isEquivalentTo (state));
    EXPECT_EQ (reader.getNumKnownNames(), 4u);

    juce::ValueTree many ("Many");
    // One name is a byte longer than maxKnownNameBytes and the others are twice as many as
    // maxKnownNames, so a single tree goes past both limits.
    many.setProperty (juce::String::repeatedString ("n", (int) ValueTreeReader::maxKnownNameBytes + 1), 0, nullptr);

    for (size_t i = 0; i < ValueTreeReader::maxKnownNames * 2; ++i)
        many.setProperty ("name" + juce::String ((int) i), (int) i, nullptr);

    const auto manyBytes = writeValueTree (many);

    // On the second pass the store is already full, so known and unknown names are mixed in one
    // read. The tree must still be complete and the count must stay at the limit.
    for (int pass = 0; pass < 2; ++pass)
    {
        EXPECT_EQ (toBytes (writeValueTree (reader.read (manyBytes))), toBytes (manyBytes));
        EXPECT_EQ (reader.getNumKnownNames(), ValueTreeReader::maxKnownNames);
    }

    EXPECT_TRUE (reader.read (bytes).isEquivalentTo (state));
}

// A flag of the top tree, as a tree read from the bytes gives it as a bool, whatever kind of value holds it.
TEST (ValueTreeReader, ReadsAFlagOfTheTopTreeAsTheTreeGivesIt)
{
    const auto withFlag = [] (const juce::var& value) { return writeValueTree (juce::ValueTree ("Private", { { "Flag", value } })); };

    // The name given twice, a number and then a text that equals it: the tree takes the text, which is false where the
    // number is true.
    const auto givenTwice = []
    {
        juce::MemoryOutputStream stream;
        // The lengths are given because the text holds zeros: 7 for Private, 1 for its zero, 2 for
        // the count of two properties, 4 for Flag and 1 for its zero make 15.
        stream.write ("Private\0\1\2Flag\0"sv.data(), 15);
        juce::var (0.5).writeToStream (stream);
        stream.write ("Flag\0"sv.data(), 5);
        juce::var ("0.5").writeToStream (stream);
        stream.write ("\0"sv.data(), 1);
        return stream.getMemoryBlock();
    }();

    // The expected values follow var's conversion to bool. 0.25 is true although it would be 0 as
    // an int, and a text is true for a non-zero whole number, true or yes, so "0.5" is false. The
    // stream cut at 12 bytes ends after Private, its zero, the count and Fl, inside the flag's
    // name.
    const std::initializer_list<std::tuple<const char*, juce::MemoryBlock, bool>> cases {
        { "true", withFlag (true), true },
        { "false", withFlag (false), false },
        { "an int", withFlag (2), true },
        { "an int of 0", withFlag (0), false },
        { "a double", withFlag (0.25), true },
        { "an int64", withFlag ((juce::int64) 1 << 40), true },
        { "the text true", withFlag ("True "), true },
        { "the text yes", withFlag ("yes"), true },
        { "the text 1", withFlag ("1"), true },
        { "the text 0", withFlag ("0"), false },
        { "another text", withFlag ("on"), false },
        { "an array", withFlag (juce::Array<juce::var>()), true },
        { "binary", withFlag (juce::MemoryBlock ("\1", 1)), false },
        { "void", withFlag ({}), false },
        { "none", writeValueTree (juce::ValueTree ("Private", { { "Other", true } })), false },
        { "only in a child", writeValueTree (juce::ValueTree ("Private", {}, { juce::ValueTree ("Child", { { "Flag", true } }) })), false },
        { "given twice", givenTwice, false },
        { "the number alone", withFlag (0.5), true },
        { "cut short", toBlock (toBytes (withFlag (true)).substr (0, 12)), false },
        { "nothing", {}, false },
    };

    for (const auto& [name, block, expected] : cases)
    {
        // The tree's own answer is checked first, so a wrong entry in the table shows up apart
        // from a readTopFlag that disagrees with the tree. An invalid tree gives a void property,
        // which is false.
        EXPECT_EQ ((bool) readValueTree (block).getProperty ("Flag"), expected) << name;
        EXPECT_EQ (readTopFlag (block.getData(), block.getSize(), "Flag"), expected) << name;
    }
}
