/*
 * Checks text helpers, value conversions and the debug entries shown to a script's author, mostly
 * by comparing results with worked-out literals. The regex, text, colour, float and range tests
 * are independent of each other and need no setup. The debug tests build small objects, wrap them
 * in entries and put these into a Provider, whose search, hover text and notifications are then
 * asked for. Several of them destroy an object, a view or the provider midway, because entries and
 * views have to bear outliving what they refer to.
 */
#include "base/debug/ApiProviderBase.h"
#include "base/text/LinkNames.h"
#include "base/text/Regex.h"
#include "base/text/SemanticVersion.h"
#include "base/text/StringBuilder.h"
#include "base/values/FloatSanitizers.h"
#include "base/values/ObjectWithDefaultProperties.h"
#include "base/values/ParameterRange.h"
#include "base/values/ScriptColour.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"
#include "support/WaitGuard.h"

#include <gtest/gtest.h>

namespace vexa
{
TEST (Regex, FindsGroupsAndRanges)
{
    using Ranges = juce::Array<juce::Range<int>>;

    // The group is never closed, so the pattern is invalid. It finds nothing, not even the same
    // text taken literally.
    EXPECT_FALSE (regexSearch ("(a", "(a"));
    // The dollar sign stands for the very end of the text, not for the place before a final line
    // break.
    EXPECT_FALSE (regexSearch ("a$", "a\n"));
    // The whole match comes first, then the groups. A group that took no part still gets its
    // place, as an empty string, so the indices of the groups stay fixed.
    EXPECT_EQ (regexGetMatches ("(a)(b)?", "xay"), juce::StringArray ({ "a", "a", "" }));
    // Asks for group 2 of each match: "1" has no x and gives an empty entry, "2x" gives "x".
    EXPECT_EQ (regexGetAllMatches ("(\\d)(x)?", "1 2x", 2), juce::StringArray ({ "", "x" }));
    // Empty matches count here: one before the b, then "aa", then one at the end of the text.
    EXPECT_EQ (regexGetAllMatches ("a*", "baa"), juce::StringArray ({ "", "aa", "" }));
    // The pattern has no group 1, so there are no entries at all, rather than an empty one for
    // each match.
    EXPECT_TRUE (regexGetAllMatches ("a", "aa", 1).isEmpty());
    // Ranges count characters, not bytes. The first letter takes two bytes but one position, which
    // puts the first whole word foo at 7 and not at 8; "food" fails at its second word boundary.
    EXPECT_EQ (regexGetMatchRanges ("\\bfoo\\b", juce::CharPointer_UTF8 ("\xc3\xa4 food foo foo")),
               Ranges ({ juce::Range (7, 10), juce::Range (11, 14) }));
}

TEST (Regex, AnEmptyMatchEndsTheRanges)
{
    using Ranges = juce::Array<juce::Range<int>>;

    // An empty match is kept, at the end of the last range, only when that range was found further into its rest.
    const std::tuple<const char*, const char*, Ranges> cases[] {
        { "a+", "baab", Ranges ({ juce::Range (1, 3) }) },
        { "b|$", "ab", Ranges ({ juce::Range (1, 2), juce::Range (2, 2) }) },
        { "x|$", "axbx", Ranges ({ juce::Range (1, 2), juce::Range (3, 4), juce::Range (4, 4) }) },
        { "a|$", "ab", Ranges ({ juce::Range (0, 1) }) },
        { "a*", "baa", Ranges() },
    };

    // In "axbx" the second x lies one character into the rest "bx", so the empty match at 4 is
    // kept as (4, 4). With "a|$" the a is found at the very start of "ab", so the empty match
    // after it is dropped. "a*" matches nothing in front of the b and ends the search before it
    // gets to "aa".
    for (const auto& [pattern, text, ranges] : cases)
        EXPECT_EQ (regexGetMatchRanges (pattern, text), ranges) << pattern << " in " << text;
}

TEST (Regex, ALongTextDoesNotOverflowTheStack)
{
    // 300004 characters with a line break in every third place, so both branches of the group are
    // used. A matcher that calls itself once for each repetition would need a stack as deep as the
    // text is long.
    const auto text = "/*" + juce::String::repeatedString ("ab\n", 100000) + "*/";
    EXPECT_EQ (regexGetMatches ("/\\*(.|\\n)*\\*/", text)[0], text);
}

TEST (Text, NamesVersionsAndTheBuilder)
{
    // The leading number, the brackets and the extension go, and words are joined by hyphens in
    // lower case. In the next path the backslash becomes a slash and the closing slash is dropped.
    EXPECT_EQ (normaliseLinkPath ("01 Getting Started (Intro).md"), "getting-started-intro");
    EXPECT_EQ (normaliseLinkPath ("API\\Engine/"), "api/engine");
    EXPECT_EQ (prettifyLinkName ("getting-started"), "Getting Started");

    // Parts are compared as numbers: 10 is more than 9, though as text "10" comes before "9". The
    // leading V and the suffix don't get in the way.
    EXPECT_GT (SemanticVersion ("V1.10.0-beta"), SemanticVersion ("1.9.9"));
    EXPECT_FALSE (SemanticVersion ("1.2").valid);

    StringBuilder builder;
    const auto filler = juce::String::repeatedString ("x", 52);

    {
        const test::AllocationGuard guard;
        // 52 characters and the 11 of the smallest int make 63, or 64 with the terminator, which
        // have to fit without the heap. This int also has no positive counterpart, so its digits
        // can't be had by simply negating it.
        builder.appendText (filler).appendNumber (std::numeric_limits<int>::min());
    }

    // Grows to 67 characters, now outside the guard, and must keep what was written before.
    EXPECT_EQ (builder.appendText ("tail").get(), filler + "-2147483648tail");
}

TEST (Text, ABuilderShrinksBackIntoItsOwnStorage)
{
    StringBuilder builder;
    builder.appendText (juce::String::repeatedString ("0123456789", 20000));
    // The temporary string of 200000 characters is gone by now, so a later drop in this number
    // comes from the builder.
    const auto heldWhileLong = test::getHeapBytesInUse();

    // The size includes the terminator, so 16 leaves 15 characters. The long block has to be given
    // back as well, not just marked as shorter.
    builder.setSize (16, true);
    EXPECT_LT (test::getHeapBytesInUse(), heldWhileLong - 150000);
    EXPECT_EQ (builder.getLength(), 15u);

    {
        // 15 + 3 characters must fit into the storage that the builder brings along, without a new
        // allocation.
        const test::AllocationGuard guard;
        builder.appendText ("abc");
    }

    EXPECT_STREQ (builder.get(), "012345678901234abc");

    // More room does not make the text longer: the next append goes right behind the 18 characters
    // present, not to position 99.
    builder.setSize (100, true);
    EXPECT_STREQ (builder.appendText ("!").get(), "012345678901234abc!");

    // Without keeping the contents the text starts over, so only what is appended next remains.
    builder.setSize (8, false);
    EXPECT_STREQ (builder.appendText ("new").get(), "new");
}

TEST (ScriptColour, IsReadByTheKindOfValue)
{
    // An integer gives its low 32 bits, so 0x1280ff0000 loses the 0x12. Text after a small "0x" is
    // read as hex, and six digits become opaque; with a capital X only the leading 0 is read, as a
    // decimal. Other text is read as a decimal up to the first character that is no digit, and a
    // number too large ends at 0xffffffff. A double or a bool is no colour, even where its value
    // would fit.
    const std::pair<juce::var, juce::uint32> cases[] {
        { -1, 0xffffffff },
        { (juce::int64) 0x1280ff0000, 0x80ff0000 },
        { "0x80aBcDeF", 0x80abcdef },
        { "0x112233", 0xff112233 },
        { "0X112233", 0 },
        { "4294967295", 0xffffffff },
        { "  12abc", 12 },
        { "99999999999999999999", 0xffffffff },
        { 4278190080.0, 0 },
        { true, 0 },
    };

    for (const auto& [value, argb] : cases)
        EXPECT_EQ (colourFromVar (value).getARGB(), argb) << value.toString();
}

TEST (FloatSanitizers, KeepOnlyNormalNumbers)
{
    using Limits = std::numeric_limits<float>;
    // The smallest denormal goes to zero while the smallest normal number stays, which marks the
    // exact border between what is cleared and what is kept.
    std::array values { Limits::infinity(), Limits::quiet_NaN(), -Limits::denorm_min(), -0.0f, 24.0f, Limits::min() };
    FloatSanitizers::sanitizeFloatArray (values);
    EXPECT_EQ (values, (std::array { 0.0f, 0.0f, 0.0f, 0.0f, 24.0f, Limits::min() }));
    // Needs its own check, since -0.0f and 0.0f compare equal above.
    EXPECT_FALSE (std::signbit (values[3]));

    for (const auto& [value, expected] : { std::pair (0.0052f, 0.0052f), { -Limits::infinity(), 0.0f }, { Limits::denorm_min(), 0.0f } })
    {
        auto single = value;
        // The result is both returned and written back into the argument, so each is compared.
        EXPECT_EQ (FloatSanitizers::sanitizeFloatNumber (single), expected) << value;
        EXPECT_EQ (single, expected) << value;
    }
}

TEST (FloatSanitizers, ClearOnlyTheStereoChannelThatHoldsANaN)
{
    using Limits = std::numeric_limits<float>;
    // The left channel holds an infinity and no NaN, to show that only a NaN has a channel
    // cleared.
    std::array left { 0.5f, Limits::infinity(), -0.5f }, right { 0.25f, Limits::quiet_NaN(), 0.25f }, third = right;
    std::array channels { left.data(), right.data(), third.data() };

    // Three channels are not a stereo pair, so nothing is touched and the NaN is still there.
    FloatSanitizers::clearStereoChannelsWithNaN (channels.data(), 3, 3);
    EXPECT_TRUE (std::isnan (right[1]));

    // One NaN silences the whole channel, the good samples on both sides of it included, and
    // leaves the other channel as it was.
    FloatSanitizers::clearStereoChannelsWithNaN (channels.data(), 2, 3);
    EXPECT_EQ (left, (std::array { 0.5f, Limits::infinity(), -0.5f }));
    EXPECT_EQ (right, (std::array { 0.0f, 0.0f, 0.0f }));
}

TEST (ParameterRange, MapsSnapsAndPrints)
{
    ParameterRange frequency { 20.0, 20000.0 };
    // The middle value is the one at the normalised centre, (20 + 20000) / 2 = 10010 as long as
    // there is no skew.
    EXPECT_EQ (frequency.toString(), "[20.0 - 10010.0 - 20000.0]");
    frequency.skewAroundCentre (1000.0);
    frequency.inverted = true;
    // The skew that puts 1000 at the centre is log (0.5) / log ((1000 - 20) / (20000 - 20)), about
    // 0.2299.
    EXPECT_NEAR (frequency.skew, 0.229905, 1e-6);
    // Inverted, the top of the normalised range leads to the lower end.
    EXPECT_DOUBLE_EQ (frequency.fromNormalised (1.0), 20.0);
    EXPECT_NEAR (frequency.toNormalised (frequency.fromNormalised (0.3)), 0.3, 1e-12);

    // 0.25 + 0.3 = 0.55 snaps to 0.5, a multiple of the interval counted from zero. Steps counted
    // from the start of the range would give 0.25 or 0.75 instead.
    EXPECT_DOUBLE_EQ ((ParameterRange { 0.25, 1.25, 0.5 }).fromNormalised (0.3), 0.5);
    EXPECT_EQ ((ParameterRange { 0.0, 10.0, 1.0 }).toString(), "[0 - 5 - 10]");
    EXPECT_EQ (ParameterRange().toString(), "[0.00 - 0.50 - 1.00]");
}

TEST (ParameterRange, AValueOnAStepStaysOnIt)
{
    // The float intervals, widened to double, are slightly off 0.1 and 0.01, so their multiples
    // only come close to the values below.
    for (const double interval : { 0.1, 0.01, (double) 0.1f, (double) 0.01f })
    {
        const ParameterRange range { -1.0, 1.0, interval };

        for (const auto value : { -1.0, -0.3, 0.3, 0.7, 1.0 })
        {
            EXPECT_NEAR (range.toNormalised (value), (value + 1.0) / 2.0, 1e-6) << interval;
            // In doubles 0.7 / 0.1 comes out just below 7. Cutting that off would give 0.6, so a
            // value that lies on a step within rounding has to stay there.
            EXPECT_NEAR (range.fromNormalised ((value + 1.0) / 2.0), value, 1e-6) << interval;
        }

        // Between steps the value goes down, not to the nearest: 0.9999 stands for 0.9998, which
        // becomes 0.9 with an interval of 0.1 although 1.0 is much closer.
        EXPECT_NEAR (range.fromNormalised (0.9999), 1.0 - interval, 1e-6);
    }
}

TEST (ParameterRange, SurvivesEverySchemeAndRepairsWhatItReads)
{
    // Every field differs from its default, the inversion included, so a scheme that lost one of
    // them would fail the comparison below.
    const ParameterRange range { 2.0, 10.0, 0.5, 0.3, true };

    for (int number = 0; number < 4; ++number)
    {
        const auto scheme = (ParameterRange::Scheme) number;
        juce::var object;
        // The value is still void here, and reading it gives the default range rather than an
        // error. The store that follows has to create the object itself.
        EXPECT_EQ (ParameterRange::fromDynamicObject (object, scheme), ParameterRange());
        range.storeToDynamicObject (object, scheme);
        EXPECT_EQ (ParameterRange::fromDynamicObject (object, scheme), range);
    }

    // Each attribute is out of bounds. The empty range is widened to 1.01, the step is cut to 1.0,
    // and the skew is raised to 0.001, so that later divisions and powers have usable numbers.
    auto tree = juce::ValueTree::fromXml ("<P MinValue='1' MaxValue='1' StepSize='5' SkewFactor='0'/>");
    EXPECT_EQ (ParameterRange::fromValueTree (tree), (ParameterRange { 1.0, 1.01, 1.0, 0.001 }));
    range.storeToValueTree (tree, nullptr);
    // An inverted range is stored with its ends swapped, so the attribute for the minimum holds
    // the upper end, 10.
    EXPECT_EQ ((double) tree["MinValue"], 10.0);
}

TEST (ObjectWithDefaultProperties, LeavesDefaultsOut)
{
    struct Panel final : ObjectWithDefaultProperties
    {
        Panel() { registerProperty ("Size", 14), registerProperty ("Title", "None"); }
    } panel;

    // Index 0 is the property registered first, "Size".
    panel.getPropertyValue (0) = 20;
    // The object read has no "Size", so that goes back to its default of 14 instead of keeping the
    // 20. Being a default, it is then left out of what is written.
    panel.fromDynamicObject (juce::JSON::parse (R"({"Title":"Meter"})"));
    EXPECT_EQ (juce::JSON::toString (panel.toDynamicObject(), true), R"({"Title": "Meter"})");
}

namespace
{
/** An object whose ten children are all itself. */
struct Cyclic final : DebugableObjectBase
{
    juce::Identifier getObjectName() const override { return "Loop"; }
    juce::String describeValue() const override { return "42"; }
    int getTypeNumber() const override { return 6; }
    int getChildCount() const override { return 10; }
    // A new entry for the same object each time, so the tree has no end and grows tenfold with
    // every level. A search through it must set its own limit.
    DebugInformationBase::Ptr getChildElement (int) override { return new ObjectDebugInformation (this, -1); }
};

// Provider and holder in one, so a view can be given the provider directly. The array shares
// ownership of the entries through their reference counts.
struct Provider final : ApiProviderBase, ApiProviderBase::Holder
{
    ApiProviderBase* getProvider() override { return this; }
    int countDebugEntries() const override { return entries.size(); }
    DebugInformationBase::Ptr getDebugEntry (int index) override { return entries[index]; }

    juce::ReferenceCountedArray<DebugInformationBase> entries;
};
} // namespace

TEST (DebugInformation, AnObjectThatGivesOnlyItsNameShowsItEverywhereAndTheDefaultsElsewhere)
{
    struct Named final : DebugableObjectBase
    {
        juce::Identifier getObjectName() const override { return "Thing"; }
    } named;

    EXPECT_EQ (named.getExpressionName().toString() + " " + named.describeName() + " " + named.describeKind(), "Thing Thing Thing");
    // Joined into one string, which is empty only if every part is.
    EXPECT_EQ (named.describeValue() + named.describeAuxiliary() + named.describeInDetail().getText() + named.locate().fileName, "");
    EXPECT_EQ (std::tuple (named.getTypeNumber(), named.locate().position, named.getChildCount()), std::tuple (0, 0, -1));
    EXPECT_TRUE (named.showsInWatchTable() && named.offersCompletion() && ! named.isHiddenFromCompletion());
    EXPECT_EQ (named.getChildElement (0), nullptr);
    EXPECT_EQ (ObjectDebugInformation (&named, -1).countChildElements(), 0) << "its count of -1 reads as no children";
    EXPECT_EQ (named.createMemberInfo ("x"), nullptr);
    EXPECT_TRUE (named.getConstantAt (0).isVoid());

    juce::Array<juce::Identifier> names;
    named.listMethodNames (names);
    named.listConstantNames (names);
    EXPECT_TRUE (names.isEmpty());
}

TEST (DebugInformation, EntriesAreFoundPastACycleAndOutliveTheirObjects)
{
    auto cyclic = std::make_unique<Cyclic>();
    Provider provider;
    // The entry without an end comes first, so the search for "gain" has to give up on it before
    // it can reach the second one.
    const auto* first = provider.entries.add (new ObjectDebugInformation (cyclic.get(), -1));
    // The array takes ownership below; the raw pointer stays valid as long as the provider holds
    // the entry.
    auto* second = new SettableDebugInfo();
    second->codeToInsert = "gain";
    provider.entries.add (second);

    EXPECT_EQ (provider.findEntry ("gain").get(), second);
    EXPECT_EQ (provider.getHoverText ("Loop"), "Loop Loop: 42");
    EXPECT_EQ (first->getEntryType(), 6);

    // The entry doesn't keep its object alive. From here on it must notice the loss and answer
    // with its fallback texts.
    cyclic.reset();
    EXPECT_EQ (first->getNameText() + first->getValueText() + first->getCodeExpression(), "undefinedempty");

    // As long as this is in scope, the provider finds nothing, even though the entry is still in
    // its array.
    const Provider::ScopedDebugRebuild rebuild (provider);
    EXPECT_EQ (provider.findEntry ("gain").get(), nullptr);
}

TEST (DebugInformation, AnEntryIsFoundAgainAsDeepAsTheWatchTableShowsRows)
{
    /** One link of a chain whose entries each own the next, with the expressions "c0", "c0.c1" and so on. */
    struct Link final : DebugableObjectBase
    {
        explicit Link (juce::String path) : expression (std::move (path)) {}
        juce::Identifier getObjectName() const override { return expression; }
        int getChildCount() const override { return 1; }

        DebugInformationBase::Ptr getChildElement (int) override
        {
            // Takes the number behind the last c and adds one: "c0.c1" gives 2, so the child is
            // "c0.c1.c2". Links are created only when asked for.
            const auto level = expression.fromLastOccurrenceOf ("c", false, false).getIntValue() + 1;
            return new ManualDebugObject::Holder (std::make_unique<Link> (expression + ".c" + juce::String (level)));
        }

        const juce::String expression;
    };

    Provider provider;
    provider.entries.add (new ManualDebugObject::Holder (std::make_unique<Link> ("c0")));

    juce::String expression ("c0");

    // The watch table shows rows down to ten below the top, and a viewer may be opened from any of them.
    for (int depth = 1; depth <= 10; ++depth)
    {
        expression << ".c" << depth;
        // Each search builds the links anew, and the pointer returned here keeps the one found
        // alive for the check below.
        const auto found = provider.findEntry (expression);
        ASSERT_NE (found, nullptr) << depth;
        EXPECT_EQ (found->getCodeExpression(), expression);
    }
}

TEST (DebugInformation, ViewsAndTheirHolderMayGoInAnyOrder)
{
    struct View final : ApiProviderBase::ApiComponentBase
    {
        using ApiComponentBase::ApiComponentBase;
        void providerWasRebuilt() override { heard << "rebuilt "; }
        void providerWasCleared() override { heard << "cleared "; }
        juce::String heard;
    };

    auto provider = std::make_unique<Provider>();
    // Gone at the end of this line, before the provider. It has to sign off as it goes, or the
    // notifications below would reach a destroyed view.
    View { provider.get() };
    View view (provider.get());
    provider->notifyProviderCleared();
    provider->notifyProviderRebuilt();
    EXPECT_EQ (view.heard, "cleared rebuilt ");
    EXPECT_EQ (view.getProvider(), provider.get());

    // The other order: the view stays behind and must read null instead of a pointer to the old
    // provider.
    provider.reset();
    EXPECT_EQ (view.getProvider(), nullptr);
}

TEST (DebugInformation, TheRepaintUpdaterRepaintsTheWholeOfEveryTargetThatIsStillThere)
{
    /** Hears each repaint of its component, through the image cache that JUCE invalidates first. */
    struct RepaintListener final : juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        // JUCE calls this for a repaint of the whole component and the next one for part of it,
        // which is how the two are told apart.
        bool invalidateAll() override { return ++whole, true; }
        bool invalidate (const juce::Rectangle<int>&) override { return ++partly, true; }
        void releaseResources() override {}
        int whole = 0, partly = 0;
    };

    auto watched = [] (juce::Component& component)
    {
        component.setSize (40, 20);
        component.setVisible (true);
        auto* listener = new RepaintListener();
        component.setCachedComponentImage (listener);
        // Starts from zero after the setup, so that only later repaints are counted. The component
        // needs a size and must be visible for a repaint to reach the listener, which it owns from
        // here on.
        listener->whole = listener->partly = 0;
        return listener;
    };

    Provider provider;
    juce::Component kept;
    auto gone = std::make_unique<juce::Component>();
    auto* heard = watched (kept);
    watched (*gone);

    auto& targets = provider.getRepaintUpdater().repaintTargets;
    targets.add (gone.get());
    targets.add (&kept);
    targets.add (&kept);
    // Destroyed while still listed. Its entry has to turn into null, so that the updater can pass
    // over it.
    gone.reset();

    provider.getRepaintUpdater().triggerAsyncUpdate();
    // The update arrives through the message loop, which therefore has to be pumped. The component
    // is listed twice and is repainted once for each entry.
    ASSERT_TRUE (test::pumpUntil ([&] { return heard->whole == 2; }));
    EXPECT_EQ (heard->partly, 0);

    provider.removeRepaintTarget (&kept);
    // Removing takes out both entries of the component. The one left belongs to the destroyed
    // target and reads as null.
    EXPECT_EQ (targets.size(), 1);
    EXPECT_EQ (targets[0], nullptr);
}

TEST (DebugInformation, ConstantsAreCountedPastMethods)
{
    const juce::DynamicObject::Ptr object (new juce::DynamicObject());
    object->setMethod ("f", [] (const auto&) { return juce::var(); });
    object->setProperty ("a", 1);

    const DynamicDebugableObjectWrapper wrapper (object, "o", "o");
    // The method was added first but doesn't count, so index 0 is the property "a" and index 1 is
    // already past the end.
    EXPECT_EQ (getVarTypeName (wrapper.getConstantAt (0)) + getVarTypeName (wrapper.getConstantAt (1)), "intundefined");
    EXPECT_EQ (getVarTypeName (object->getProperty ("f")) + getVarTypeName (object.get()), "functionObject");
    // What stands before the last placeholder is dropped, so "%PARENT%.a" leaves no trace.
    EXPECT_EQ (replaceParentPlaceholder ("%PARENT%.a%PARENT%.b", "Engine"), "Engine.b");
    EXPECT_EQ (createMethodCallText ({ "m", { { "name", "setPaintRoutine" } } }, "p"), "p.setPaintRoutine(function(g)\n{\n\t\n});\n");
}
TEST (DebugInformation, BadgesKeepTheirTableHueAtBrightnessPointEightAndTheBaseMarksEveryTypeUnknown)
{
    // Type, letter and the table colour before its brightness is changed. Types 9 and -1 both get
    // the badge of type 1.
    const std::tuple<int, juce::juce_wchar, juce::uint32> table[] = { { 0, 'R', 0xffff0000 }, { 1, 'V', 0xff00ffff }, { 2, 'C', 0xffffff00 },
                                                                      { 3, 'I', 0xff0000ff }, { 4, 'G', 0xff008000 }, { 5, 'F', 0xff800080 },
                                                                      { 6, 'A', 0xffffa500 }, { 7, 'F', 0xff800080 }, { 8, 'N', 0xffffc0cb },
                                                                      { 9, 'V', 0xff00ffff }, { -1, 'V', 0xff00ffff } };

    for (const auto& [type, letter, argb] : table)
    {
        const auto badge = defaultTypeBadge (type);
        const juce::Colour base (argb);
        EXPECT_EQ (badge.letter, letter) << type;
        EXPECT_EQ (badge.colour.getAlpha(), 0x99) << type;
        // The table colours differ in brightness, green having about 0.5, and all end at 0.8. The
        // tolerance allows for the rounding of colour channels to 8 bits.
        EXPECT_NEAR (badge.colour.getBrightness(), 0.8f, 0.01f) << type;
        EXPECT_NEAR (badge.colour.getHue(), base.getHue(), 0.01f) << type;
        EXPECT_NEAR (badge.colour.getSaturation(), base.getSaturation(), 0.01f) << type;
    }

    // Provider doesn't override the badge, so this is the answer of the base class: the same for
    // every type asked about, known to the table or not.
    const Provider provider;
    const ApiProviderBase& base = provider;

    for (const auto type : { -1, 0, 3, 9 })
    {
        EXPECT_EQ (base.getTypeBadge (type).letter, 'U');
        EXPECT_EQ (base.getTypeBadge (type).colour, juce::Colours::white);
    }
}

TEST (DebugInformation, ATokenNamesTheFirstShownObjectWithItsNameOrElseItsExpression)
{
    struct Named final : DebugableObjectBase
    {
        Named (juce::Identifier n, juce::Identifier e, bool h) : name (n), expression (e), hidden (h) {}
        juce::Identifier getObjectName() const override { return name; }
        juce::Identifier getExpressionName() const override { return expression; }
        bool isHiddenFromCompletion() const override { return hidden; }
        juce::Identifier name, expression;
        bool hidden;
    };

    // The order matters, as the first match wins. Three objects share the name "Gain", the first
    // of them hidden, and one has neither a name nor an expression.
    Named hiddenGain ("Gain", "g0", true), gain ("Gain", "g1", false), secondGain ("Gain", "g2", false), anonymous ({}, {}, false),
        synth ("Synth", "Engine.synth", false);
    Provider provider;

    for (auto* object : { &hiddenGain, &gain, &secondGain, &anonymous, &synth })
        provider.entries.add (new ObjectDebugInformation (object, -1));

    provider.entries.add (new SettableDebugInfo());

    // The hidden object comes first but is skipped, so the second one answers. Its expression "g0"
    // doesn't lead to it either.
    EXPECT_EQ (provider.findDebugObject ("Gain"), &gain);
    // The second visible "Gain" can't be reached by its name, only by its own expression.
    EXPECT_EQ (provider.findDebugObject ("g2"), &secondGain);
    EXPECT_EQ (provider.findDebugObject ("g0"), nullptr);
    EXPECT_EQ (provider.findDebugObject ("Engine.synth"), &synth);
    EXPECT_EQ (provider.findDebugObject (""), nullptr);
    EXPECT_EQ (provider.findDebugObject ("Nothing"), nullptr);
}

TEST (DebugInformation, AMethodCallIsItsObjectNameAndArgumentsAndItsDescriptionTellsTheReturnTypeOnlyWhenThereIsOne)
{
    juce::ValueTree method ("method");
    method.setProperty ("name", "print", nullptr).setProperty ("arguments", "(var debug)", nullptr);
    method.setProperty ("description", "Prints a value.", nullptr);
    EXPECT_EQ (createMethodCallText (method, "Console"), "Console.print(var debug)");

    method.setProperty ("name", "setTimerCallback", nullptr);
    // For a callback setter the stored arguments are replaced by an empty function to be filled
    // in, with a line break at the end.
    EXPECT_EQ (createMethodCallText (method, "Panel"), "Panel.setTimerCallback(function()\n{\n\t\n});\n");

    const juce::Font bold (20.0f, juce::Font::bold), mono ("Mono", 10.0f, juce::Font::plain);
    // Without a return type there is one run of text. The bold font comes in at 20 and the plain
    // one at 10, but both are drawn at 14.
    const auto plain = createMethodDescription (method, juce::Colours::red, bold, mono);
    ASSERT_EQ (plain.getNumAttributes(), 1);
    EXPECT_EQ (plain.getText(), "Prints a value.");
    EXPECT_EQ (plain.getAttribute (0).font.getHeight(), 14.0f);
    EXPECT_TRUE (plain.getAttribute (0).font.isBold());

    method.setProperty ("returnType", "int", nullptr);
    const auto typed = createMethodDescription (method, juce::Colours::red, bold, mono);
    EXPECT_EQ (typed.getText(), "Prints a value.\nReturn Type: int");

    // The heading runs on in the description's font and colour; the type itself is plain and fixed-pitch.
    ASSERT_EQ (typed.getNumAttributes(), 2);
    // "Prints a value." has 15 characters, the line break one and "Return Type: " 13, which makes
    // 29. The type itself starts there.
    EXPECT_EQ (typed.getAttribute (0).range, juce::Range<int> (0, 29));
    EXPECT_TRUE (typed.getAttribute (0).font.isBold());
    EXPECT_EQ (typed.getAttribute (0).colour, juce::Colours::red);
    EXPECT_EQ (typed.getAttribute (1).font.getTypefaceName(), "Mono");
    EXPECT_EQ (typed.getAttribute (1).font.getHeight(), 14.0f);
    EXPECT_FALSE (typed.getAttribute (1).font.isBold());
    EXPECT_EQ (typed.getAttribute (1).colour, juce::Colours::red.withAlpha (0.8f));
    EXPECT_EQ (typed.getJustification(), juce::Justification::centredLeft);
}

TEST (DebugInformation, AValueIsNamedByItsTypeAndTakesALocationOnlyFromAnObjectThatHasOne)
{
    // Reference counted, so that a var can hold it and delete it with the last reference.
    struct Located final : DebugableObjectBase, juce::ReferenceCountedObject
    {
        explicit Located (int p) : position (p) {}
        juce::Identifier getObjectName() const override { return "Located"; }
        juce::String describeKind() const override { return "Broadcaster"; }
        Location locate() const override { return { "a.js", position }; }
        int position;
    };

    for (const auto& [value, expected] : { std::pair (juce::var(), "undefined"), { juce::var (juce::Array<juce::var> { 1 }), "Array" },
                                           { juce::var (true), "bool" }, { juce::var (3), "int" }, { juce::var ((juce::int64) 3), "int" },
                                           { juce::var (new juce::DynamicObject()), "Object" }, { juce::var (0.5), "double" },
                                           { juce::var ("x"), "String" }, { juce::var (new Located (4)), "Broadcaster" } })
        EXPECT_EQ (getVarTypeName (value), expected) << value.toString();

    DebugableObjectBase::Location location { "kept.js", 7 };

    // A position of 0 counts as no location, and neither a number nor an undefined value has one,
    // so file and position both stay as they were.
    for (const auto& keeps : { juce::var (new Located (0)), juce::var (12), juce::var() })
    {
        updateLocationFromValue (location, keeps);
        EXPECT_EQ (location.fileName + ":" + juce::String (location.position), "kept.js:7");
    }

    // With a real position both parts are replaced together, so a file name never ends up next to
    // a position from another file.
    updateLocationFromValue (location, juce::var (new Located (4)));
    EXPECT_EQ (location.fileName + ":" + juce::String (location.position), "a.js:4");
}

} // namespace vexa
