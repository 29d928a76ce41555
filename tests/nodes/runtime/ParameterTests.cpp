/*
 * Tests how node parameters are described, stored and connected, and how node properties and
 * errors are kept. Parameter rows become ranges and survive binary blocks and value trees; values
 * then travel through holders and chains to their targets. Recorder is such a target and notes
 * each value it gets, and CloneSetting builds a clone container with matching targets per clone,
 * so a test can compare what was sent with what arrived. The property and error tests use Context
 * objects as their nodes.
 */
#include "nodes/runtime/NodeErrorList.h"
#include "nodes/runtime/TestContext.h"
#include "nodes/runtime/parameter/CloneHolder.h"
#include "nodes/runtime/parameter/DynamicParameter.h"
#include "nodes/runtime/parameter/VariableStorage.h"
#include "nodes/runtime/properties/NodeProperty.h"
#include "nodes/runtime/properties/PropertyIds.h"

#include <gmock/gmock.h>

#include <map>

namespace nodalis
{
namespace
{
using test::Context;

TEST (NodeParameters, RowsBecomeRangesInOrder)
{
    NodeParameterDataList list;
    list.add ({ .name = "Frequency", .min = 20, .max = 20000, .centre = 1000 }, {});
    // Value names take precedence over the numbers given: three names make a range from 0 to 2 in
    // steps of 1, and max and centre are ignored. A single name leaves the default range.
    list.add ({ .name = "Mode", .max = 9, .centre = 1, .valueNames = { "A", "B", "C" } }, {});
    list.add ({ .name = "Only", .valueNames = { "A" } }, {});
    list.add (NodeParameterData ("Unnumbered"));
    list.sort();

    EXPECT_EQ (list[0].getName(), "Unnumbered");
    // The skew that puts the centre halfway: log(0.5) / log((1000 - 20) / (20000 - 20)) = 0.2299.
    EXPECT_NEAR (list[1].skew, 0.229905, 1.0e-6);
    EXPECT_EQ (list[2].getRange(), (ParameterRange { .end = 2.0, .interval = 1.0 }));
    EXPECT_EQ (list[3].getRange(), ParameterRange {});
}

TEST (NodeParameters, ShareAnIndexInTheOrderOfTheirNamesAndKeepItWithANameTooLong)
{
    NodeParameterDataList list;
    list.add ({ .name = "First" }, {});

    for (const auto* name : { "Zeta", "Alpha", "Mid" })
    {
        NodeParameterData parameter (name);
        parameter.index = 1;
        list.add (std::move (parameter));
    }

    const std::string tooLong (NodeParameterInfo::maxNameBytes + 1, 'x');
    // A row's index is the number of entries already in the list, here 4. One byte above the limit
    // leaves the name empty and marks the entry as not ok, but its index and default stay, so
    // later rows would keep their numbers.
    list.add ({ .name = tooLong.c_str(), .defaultValue = 0.5 }, {});
    list.sort();

    std::vector<std::pair<int, juce::String>> order;

    for (const auto& parameter : list)
        order.emplace_back (parameter.index, parameter.getName());

    EXPECT_EQ (order, (std::vector<std::pair<int, juce::String>> { { 0, "First" }, { 1, "Alpha" }, { 1, "Mid" }, { 1, "Zeta" }, { 4, "" } }));
    EXPECT_FALSE (list[4].isOk());
    EXPECT_FLOAT_EQ (list[4].defaultValue, 0.5f);
}

TEST (NodeParameters, RecordsAreReadPastPaddingAndBrokenOnes)
{
    juce::MemoryOutputStream out;

    // Three records, of which the middle one has a 32-byte name that the reader refuses, while the
    // 31-byte one after it is accepted.
    for (int index = 0;
         const auto& name : { juce::String ("First"), juce::String::repeatedString ("x", 32), juce::String::repeatedString ("y", 31) })
    {
        out.writeByte ('[');
        out.writeInt (index++);
        out.writeString (name);

        // In order: start, end, default, skew and interval, as the checks on the second record
        // show.
        for (const auto number : { -1.0f, 2.0f, 0.5f, 3.0f, 0.25f })
            out.writeFloat (number);

        out.writeByte (0);
    }

    auto block = out.getMemoryBlock();
    const auto list = NodeParameterInfo::readList (block);
    ASSERT_EQ (list.size(), 2u);
    EXPECT_EQ (list[1].index, 2);
    EXPECT_EQ (list[1].defaultValue, 0.5f);
    EXPECT_EQ (list[1].getRange(), (ParameterRange { -1.0, 2.0, 0.25, 3.0 }));

    // Cuts the padding and the last byte of the final float, so the third record is incomplete and
    // is dropped, leaving one.
    block.setSize (block.getSize() - 2);
    EXPECT_EQ (NodeParameterInfo::readList (block).size(), 1u);
}

TEST (NodeParameters, SurviveTheirTree)
{
    NodeParameterInfo info ("Depth", { .start = 2.0, .end = 10.0, .interval = 0.5, .skew = 2.0, .inverted = true });
    info.defaultValue = 4.0f;

    // The index read back is the place among the parent's children, 1 here because of the empty
    // one before it.
    const juce::ValueTree parent ("Parameters", {}, { juce::ValueTree ("Parameter"), info.toValueTree() });
    const NodeParameterInfo read (parent.getChild (1));

    EXPECT_EQ (read.index, 1);
    EXPECT_EQ (read.getName(), "Depth");
    EXPECT_EQ (read.defaultValue, 4.0f);
    EXPECT_EQ (read.getRange(), info.getRange());
}

TEST (NodeParameters, WriteTheDecimalsTheyWereGiven)
{
    // A float holds 0.1 as about 0.100000001. Writing that widened to double would fail the
    // comparisons below, so the tree has to get the short decimal instead.
    NodeParameterInfo info ("Time", { .start = -0.3, .end = 1000.7, .interval = 0.1, .skew = 0.30103 });
    info.defaultValue = 0.2f;
    const auto tree = info.toValueTree();

    EXPECT_EQ (tree[PropertyIds::StepSize].toString(), juce::String ("0.1"));
    EXPECT_EQ ((double) tree[PropertyIds::StepSize], 0.1);
    EXPECT_EQ ((double) tree[PropertyIds::MinValue], -0.3);
    EXPECT_EQ ((double) tree[PropertyIds::MaxValue], 1000.7);
    EXPECT_EQ ((double) tree[PropertyIds::SkewFactor], 0.30103);
    EXPECT_EQ ((double) tree[PropertyIds::Value], 0.2);
    EXPECT_EQ (NodeParameterInfo (tree).interval, 0.1f);
}

TEST (NumberLiterals, ReadAsSourceCode)
{
    using plyx::VariableStorage;
    using enum VariableStorage::Type;

    // Literals round to a few decimals, so 12.0004 becomes 12. with its point, but a tiny number
    // keeps its exponent form and does not become 0. The storage's own text below keeps 12.0004 in
    // full.
    for (const auto& [number, type, text] : { std::tuple { 4.0, Double, "4." },
                                              { 100.0, Float, "100.f" },
                                              { 12.0004, Double, "12." },
                                              { -12.5, Double, "-12.5" },
                                              { 1.5e-10, Double, "1.5e-10" },
                                              { 70.0, Integer, "70" } })
        EXPECT_EQ (plyx::formatNumberLiteral (number, type), text);

    EXPECT_EQ (VariableStorage (12.0004).toString(), "12.0004");
    EXPECT_EQ (VariableStorage (0.25f).toString(), "0.25f");
    EXPECT_EQ (VariableStorage (std::span<float>()).toString(), "block()");
    EXPECT_EQ (VariableStorage ((const void*) 0xab0).toString(), "p0xab0");
    EXPECT_EQ (VariableStorage (7).toDouble(), 7.0);
}

TEST (DynamicParameters, ANewTargetGetsTheLastValue)
{
    std::vector<double> received;
    const ParameterCallback record { &received,
                                     [] (void* list, double value) { static_cast<std::vector<double>*> (list)->push_back (value); } };

    parameter::dynamic_base_holder output;
    // Nothing is connected yet, so the holder keeps 0.3 and passes it on as soon as a target is
    // set.
    output.call (0.3);
    output.setParameter (new parameter::dynamic_base (record));
    output.call (7.0);
    output.setParameter (nullptr);
    output.call (1.0);
    EXPECT_THAT (received, ::testing::ElementsAre (0.3, 7.0));

    for (const auto max : { 1, 2 })
    {
        output.updateRange ({ "Parameter", { { "MaxValue", max } } });
        EXPECT_EQ (output.getRange().identity, max == 1);
    }
}

/** A target that keeps every value it is sent. */
struct Recorder final : parameter::dynamic_base
{
    using Ptr = juce::ReferenceCountedObjectPtr<Recorder>;

    explicit Recorder (double end = 1.0) { setRange ({ .start = 0.0, .end = end }); }

    void call (double value) override { received.push_back (value); }

    std::vector<double> received;
};

/** A clone container with a fixed list of twins for each target of its first clone, and a node inside it. */
struct CloneSetting
{
    struct Manager final : wrap::clone_manager
    {
        std::vector<parameter::dynamic_base::Ptr> getCloneTargets (const parameter::dynamic_base& target) override
        {
            const auto found = twins.find (&target);
            return found != twins.end() ? found->second : std::vector<parameter::dynamic_base::Ptr> {};
        }

        std::map<const parameter::dynamic_base*, std::vector<parameter::dynamic_base::Ptr>> twins;
    };

    // The path from an inner node to the manager: node to parent, parent to cloneManager. These
    // are pointers to members, so a setting must not be copied or moved.
    CloneSetting()
    {
        container.cloneManager = &manager;
        node.parent = &container;
    }

    /** Targets at one place in each clone; the first is the one in the first clone. */
    std::vector<Recorder::Ptr> makeTwins (int numClones, double end = 1.0)
    {
        std::vector<Recorder::Ptr> targets;
        std::vector<parameter::dynamic_base::Ptr> bases;

        for (int i = 0; i < numClones; ++i)
        {
            targets.emplace_back (new Recorder (end));
            bases.emplace_back (targets.back().get());
        }

        // Needs at least one clone, as front() on an empty vector is undefined.
        manager.twins[bases.front().get()] = bases;
        return targets;
    }

    Manager manager;
    Context container { "clone" };
    Context node { "inner" };
};

TEST (CloneHolders, ConnectingSendsEachCloneOnlyTheLastValueItWasSent)
{
    CloneSetting setting;
    const auto gains = setting.makeTwins (3);

    parameter::clone_holder holder;
    holder.call (0.9); // what the holder itself last passed on is no clone's value
    holder.callEachClone (0, 0.2, false);
    holder.callEachClone (1, 0.4, false);
    // On connection the stored values go out, one per clone: 0.2 to the first and 0.4 to the
    // second. The third was never sent one, so it gets nothing until the call below.
    holder.setParameter (&setting.node, gains[0]);

    EXPECT_EQ (holder.getNumCloneTargets(), 3);
    EXPECT_THAT (gains[0]->received, ::testing::ElementsAre (0.2));
    EXPECT_THAT (gains[1]->received, ::testing::ElementsAre (0.4));
    EXPECT_THAT (gains[2]->received, ::testing::IsEmpty());

    holder.callEachClone (2, 0.5, true);
    EXPECT_THAT (gains[2]->received, ::testing::ElementsAre (0.5));
}

TEST (CloneHolders, AChainGivesEachCloneAChainOfItsOwnTargets)
{
    CloneSetting setting;
    const auto wide = setting.makeTwins (2, 10.0);
    const auto raw = setting.makeTwins (2, 10.0);

    juce::ReferenceCountedObjectPtr<parameter::dynamic_chain<1>> chain (new parameter::dynamic_chain<1>());
    // The flag marks a target as unscaled. With a range of 0 to 10, the scaled target turns 0.1
    // into 1.0 while the other gets 0.1 as it is.
    chain->addTarget (wide[0], false);
    chain->addTarget (raw[0], true);

    parameter::clone_holder holder;
    holder.setParameter (&setting.node, chain);
    ASSERT_EQ (holder.getNumCloneTargets(), 2);

    holder.callEachClone (0, 0.1, false);
    holder.callEachClone (1, 0.5, false);
    EXPECT_THAT (wide[0]->received, ::testing::ElementsAre (1.0));
    EXPECT_THAT (raw[0]->received, ::testing::ElementsAre (0.1));
    EXPECT_THAT (wide[1]->received, ::testing::ElementsAre (5.0));
    EXPECT_THAT (raw[1]->received, ::testing::ElementsAre (0.5));

    // A chain of one target is held as that target, and its twins get the clones' last values again.
    juce::ReferenceCountedObjectPtr<parameter::dynamic_chain<1>> single (new parameter::dynamic_chain<1>());
    single->addTarget (wide[0], false);
    // Now 0.1 and 0.5 arrive without scaling, because the chain with its conversion is gone and
    // the holder calls the target and its twin directly.
    holder.setParameter (&setting.node, single);
    EXPECT_EQ (holder.getParameter().get(), wide[0].get());
    EXPECT_EQ (holder.getNumCloneTargets(), 2);
    EXPECT_THAT (wide[0]->received, ::testing::ElementsAre (1.0, 0.1));
    EXPECT_THAT (wide[1]->received, ::testing::ElementsAre (5.0, 0.5));
    EXPECT_THAT (raw[1]->received, ::testing::ElementsAre (0.5));
}

TEST (ParameterChains, AnUnscaledChainPassesTheValueAsItIsAndAScaledOneThroughItsOwnRange)
{
    const Recorder::Ptr unit (new Recorder()), wide (new Recorder (20000.0));
    wide->setRange ({ .start = 20.0, .end = 20000.0 });

    // The template argument selects the conversion: with 0 even the target that ranges from 20 to
    // 20000 gets a plain 0.5.
    juce::ReferenceCountedObjectPtr<parameter::dynamic_chain<0>> plain (new parameter::dynamic_chain<0>());
    plain->addTarget (unit, false);
    plain->addTarget (wide, false);
    plain->call (0.5);
    EXPECT_THAT (unit->received, ::testing::ElementsAre (0.5));
    EXPECT_THAT (wide->received, ::testing::ElementsAre (0.5));

    // Scaled: the value's place in the chain's own range, inverted here, is the place in each target's range.
    const Recorder::Ptr target (new Recorder());
    juce::ReferenceCountedObjectPtr<parameter::dynamic_chain<1>> scaled (new parameter::dynamic_chain<1>());
    scaled->setRange ({ .start = 0.0, .end = 1.0, .inverted = true });
    scaled->addTarget (target, false);
    scaled->call (0.25);
    ASSERT_EQ (target->received.size(), 1u);
    EXPECT_DOUBLE_EQ (target->received[0], 0.75);
}

TEST (CloneHolders, ATargetOutsideAnyCloneContainerLeavesTheHolderDisconnected)
{
    Context outside ("outside");
    parameter::clone_holder holder;
    // Without a clone container above the node, the holder has no one to ask for twins; it drops
    // the target and records an error for that node instead.
    holder.setParameter (&outside, new Recorder());

    EXPECT_EQ (holder.getParameter(), nullptr);
    EXPECT_EQ (holder.getNumCloneTargets(), 0);
    EXPECT_TRUE (outside.errors.getErrorMessage (&outside).contains ("Can't connect clone source to uncloned node"));
}

TEST (DynamicParameters, BypassFollowsTheValueAndOutlivesItsNode)
{
    auto node = std::make_unique<Context> ("soft");
    node->dynamicBypassSource = "before";
    parameter::DynamicBypassParameter bypass (*node);

    // Only 0.5 to 1.0, both ends included, lets the node run. NaN fails every ordered comparison,
    // so it has to end up as bypassed too.
    for (const auto& [value, bypassed] :
         { std::pair { 0.49, true }, { 0.5, false }, { 1.01, true }, { 1.0, false }, { std::nan (""), true } })
    {
        bypass.call (value);
        EXPECT_EQ (node->bypassed, bypassed) << value;
    }

    {
        const parameter::DynamicBypassParameter other (*node);
        // Even with the source changed in between, the destructor of other puts back the text that
        // was there before it was made.
        node->dynamicBypassSource = "other";
    }

    EXPECT_EQ (node->dynamicBypassSource, "before");

    // The parameter outlives its node here, so its link to the node must not dangle; the value
    // shown still follows the call.
    node.reset();
    bypass.call (0.75);
    EXPECT_EQ (bypass.getDisplayValue(), 0.75);
}

TEST (NodeProperties, LiveInTheTreeAndFollowUndo)
{
    Context node ("node");
    NodePropertyT<juce::String> mode ("Mode", "Sine"), twin ("Mode", "Unused");
    juce::StringArray changes;
    mode.setChangeCallback ([&] (const auto&, const juce::var& value) { changes.add (value); });

    // Both properties have the same id and so share one entry. The first to arrive creates it with
    // its default, and the second adopts the stored value over its own default.
    mode.initialise (node);
    twin.initialise (node);
    EXPECT_EQ (node.tree.getChildWithName ("Properties").getNumChildren(), 1);
    EXPECT_EQ (twin.getValue(), "Sine");

    // Entries are created through the undo manager as well; without this boundary the undo below
    // would also take back the creation, not just the change to Saw.
    node.undo.beginNewTransaction();
    mode.storeValue ("Saw", &node.undo);
    EXPECT_EQ (twin.getValue(), "Saw");

    node.undo.undo();
    node.undo.redo();
    twin.asValue() = "Noise";
    // First Sine at the start, then Sine from the undo, Saw from the redo and Noise from the twin.
    // Its own storeValue is not reported back to mode.
    EXPECT_EQ (changes.joinIntoString (" "), "Sine Sine Saw Noise");
}

TEST (NodeProperties, AreMadeThroughTheUndoManagerOfTheirNode)
{
    Context node ("node");
    NodePropertyT<juce::String> mode ("Mode", "Sine"), other ("Other", "On");
    mode.initialise (node);
    ASSERT_TRUE (node.undo.undo());
    EXPECT_FALSE (node.tree.getChildWithName ("Properties").isValid());

    // Into a list that is there already, only the entry comes and goes.
    node.tree.appendChild (juce::ValueTree ("Properties"), nullptr);
    other.initialise (node);
    ASSERT_EQ (node.tree.getChildWithName ("Properties").getNumChildren(), 1);
    node.undo.beginNewTransaction();
    ASSERT_TRUE (node.undo.undo());
    EXPECT_EQ (node.tree.getChildWithName ("Properties").getNumChildren(), 0);
}

TEST (NodeProperties, ConvertTheStoredValueToTheirTypeAndReadAnEntryWithoutOneAsEmpty)
{
    Context node ("node");
    juce::ValueTree properties ("Properties");
    properties.appendChild ({ "Property", { { "ID", "Flag" }, { "Value", 1 } } }, nullptr);
    properties.appendChild ({ "Property", { { "ID", "Count" }, { "Value", "12" } } }, nullptr);

    for (const auto* id : { "NoFlag", "NoCount", "NoText" })
        properties.appendChild ({ "Property", { { "ID", id } } }, nullptr);

    // A juce::ValueTree refers to shared data, so properties still shows the list inside the node
    // after this and can be checked at the end.
    node.tree.appendChild (properties, nullptr);

    NodePropertyT<bool> flag ("Flag", false), noFlag ("NoFlag", true);
    NodePropertyT<int> count ("Count", 3), noCount ("NoCount", 7);
    NodePropertyT<juce::String> noText ("NoText", "Default");

    for (auto* property : std::initializer_list<NodeProperty*> { &flag, &noFlag, &count, &noCount, &noText })
        property->initialise (node);

    EXPECT_TRUE (flag.getValue());
    EXPECT_EQ (count.getValue(), 12);
    EXPECT_FALSE (noFlag.getValue());
    EXPECT_EQ (noCount.getValue(), 0);
    EXPECT_EQ (noText.getValue(), "");

    // The entries without a value stay so, and none is added.
    EXPECT_EQ (properties.getNumChildren(), 5);

    for (const auto* id : { "NoFlag", "NoCount", "NoText" })
        EXPECT_FALSE (properties.getChildWithProperty ("ID", id).hasProperty ("Value")) << id;
}

TEST (NodeErrors, HaveTheirTexts)
{
    // The pair of numbers is read differently per code: as line and column for 11, and for 20 the
    // second packs two counts, 1002 being 1 * 1000 + 2. Codes without a text get an empty title.
    for (const auto& [code, expected, actual, text] :
         { std::tuple { 3, 2, 1, "**Channel amount mismatch**:  \n`1` (expected: `2`)" },
           { 11, 12, 5, "**Compilation error** at Line 12, Column 5" },
           { 20, 2, 1002,
             "**Faust node channel mismatch. Expected channels: `2`  \nActual input channels: `1`  \nActual output channels: `2`" },
           { 99, 0, -1, "****:  \n`-1` (expected: `0`)" },
           { -3, 0, 0, "****:  \n`0` (expected: `0`)" },
           // Its own text comes with the error as its message.
           { 22, 2, 1, "****:  \n`1` (expected: `2`)" },
           { 14, 0, 1, "The OpType is not SetValue\n(use control.pma instead)" },
           { 14, 0, 3, "" } })
        EXPECT_EQ ((Error { (ErrorCode) code, expected, actual }).toString(), text);
}

TEST (NodeErrors, EachNodeKeepsItsOwnUntilItIsCleared)
{
    Context a ("a"), b ("b");
    auto doomed = std::make_unique<Context> ("doomed");
    NodeErrorList list;

    list.recordError (a, { ErrorCode::NodeDebugged });
    // Replaces the first error of a, since a node has one entry; hence three in total for four
    // calls.
    list.recordError (a, { ErrorCode::BufferReused });
    list.recordError (b, { ErrorCode::SoftBypassRequired }, "Can't add a bypass here");
    list.recordError (*doomed, { ErrorCode::SoftBypassRequired });
    EXPECT_EQ (list.getNumErrors(), 3);
    EXPECT_EQ (list.getErrorMessage(), "a - Buffer used multiple times");

    doomed.reset();
    // Clearing without naming a code leaves b's SoftBypassRequired in place, so the entries of a
    // and b remain while that of the destroyed node is gone.
    list.clearErrors (&b);
    EXPECT_EQ (list.getNumErrors(), 2);

    list.clearErrors (nullptr);
    EXPECT_EQ (list.getErrorMessage (&a), "");
    EXPECT_EQ (list.getErrorMessage (&b), "b - Can't add a bypass here");
    EXPECT_EQ (std::get<0> (list.getBroadcaster().getLastValues()).get(), &b);

    list.clearErrors (nullptr, ErrorCode::SoftBypassRequired);
    EXPECT_EQ (list.getNumErrors(), 0);
    EXPECT_TRUE (std::get<1> (list.getBroadcaster().getLastValues()).isOk());
}
} // namespace
} // namespace nodalis
