/*
 * Checks how the Faust manager passes a compile request to its listeners. It asks them in turn to
 * compile a path, stops at the first one that returns an error, and later tells them the outcome
 * through the message loop. The listeners here compile nothing: they return a preset error and
 * record what they were asked and told.
 */
#include "core/controller/SampleManager.h"
#include "nodes/graph/NetworkFixture.h"
#include "nodes/graph/network/FaustManager.h"
#include "support/MessageLoop.h"

namespace vexa::test
{
using namespace nodalis;

namespace
{
struct FaustNode : DspNetwork::FaustManager::FaustListener
{
    // An empty string stands for a successful compilation.
    explicit FaustNode (juce::String errorToReport) : error (std::move (errorToReport)) {}

    juce::String compileFaustCode (const juce::String& path) override
    {
        compiled.add (path);
        return error;
    }

    void faustCodeCompiled (const juce::String& path, const juce::String& message) override { told.add (path + ": " + message); }

    // May be changed between two compilations to turn a failing node into one that succeeds.
    juce::String error;
    juce::StringArray compiled, told;
};
} // namespace

TEST_F (NetworkFixture, TheFirstFaustErrorStopsTheCompilationAndReachesEveryNode)
{
    DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net")), false));
    auto& manager = network->getFaustManager();
    FaustNode failing ("line 3: syntax"), other ({});
    // The failing node must be added first; otherwise the other would be asked before the error
    // arises.
    manager.addFaustListener (&failing);
    manager.addFaustListener (&other);

    // The status is OK although a node failed: the compile error is reported through the last
    // message, not through the return value.
    EXPECT_EQ (manager.compileFile ("C:\\code\\lowpass.dsp"), SafeFunctionCall::Status::OK);
    // The message shows the file name without its folder and extension.
    EXPECT_EQ (controller.getSampleManager().getPreloadMessage(), "Compile Faust file lowpass");
    EXPECT_EQ (manager.getLastCompileMessage(), "line 3: syntax");
    EXPECT_TRUE (other.compiled.isEmpty());

    // Being told is asynchronous, so the message loop has to run before the recorded calls can be
    // compared.
    ASSERT_TRUE (pumpUntil ([&] { return ! other.told.isEmpty(); }));
    EXPECT_EQ (failing.told, juce::StringArray ("C:\\code\\lowpass.dsp: line 3: syntax"));
    EXPECT_EQ (other.told, failing.told);

    failing.error = {};
    manager.compileFile ("lowpass.dsp", false);
    EXPECT_EQ (manager.getLastCompileMessage(), "");
    // A single entry also confirms that the first, failed compilation never got as far as this
    // node.
    EXPECT_EQ (other.compiled, juce::StringArray ("lowpass.dsp"));
    // A name that is nothing but an extension is kept, as removing it would leave an empty name.
    EXPECT_EQ (DspNetwork::FaustManager::getDisplayName (".dsp"), ".dsp");
}
TEST_F (NetworkFixture, AFaustNodeThatWasDeletedIsSkipped)
{
    DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net")), false));
    auto& manager = network->getFaustManager();
    // Had this node been asked, its error would have stopped the compilation, so the empty message
    // below proves that it was skipped.
    auto deleted = std::make_unique<FaustNode> ("never asked");
    FaustNode alive ({});
    manager.addFaustListener (deleted.get());
    manager.addFaustListener (&alive);
    // Destroyed without being removed from the manager, which has to notice by itself that the
    // listener is gone.
    deleted.reset();

    EXPECT_EQ (manager.compileFile ("gain.dsp"), SafeFunctionCall::Status::OK);
    EXPECT_EQ (manager.getLastCompileMessage(), "");
    EXPECT_EQ (alive.compiled, juce::StringArray ("gain.dsp"));
    ASSERT_TRUE (pumpUntil ([&] { return ! alive.told.isEmpty(); }));
    EXPECT_EQ (alive.told, juce::StringArray ("gain.dsp: "));
}
} // namespace vexa::test
