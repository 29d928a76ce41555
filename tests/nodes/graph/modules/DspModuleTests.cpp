/*
 * Drives DspInstance and the factories that make it through googletest, from the core library over
 * hand-made test modules to dynamic libraries copied into a data folder. The usual path is loader
 * to factory to instance, then prepareToPlay, some parameters, and processBlock on a var that
 * holds sample buffers. The instance works on the buffers in place, so the tests fill them, pass
 * them in and read the result from the same var. Errors come back as thrown strings, which a
 * helper turns into return values to compare. Test modules with known output stand in where a core
 * module could not show the behaviour, such as an infinity in the output or constants without
 * names.
 */
#include "base/platform/Platform.h"
#include "core/services/log/DebugLogger.h"
#include "core/controller/files/ProjectHandler.h"
#include "core/support/TestController.h"
#include "nodes/graph/NetworkHolder.h"
#include "data/VariantBuffer.h"
#include "nodes/graph/modules/DspBaseObject.h"
#include "nodes/graph/modules/DspFactory.h"
#include "nodes/graph/modules/DspInstance.h"
#include "nodes/graph/modules/ScriptingDsp.h"
#include "support/AllocationGuard.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vexa::test
{
namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;

// The var takes a counted reference to the new buffer, so nobody deletes it by hand; it goes with
// the last var that refers to it.
juce::var makeBuffer (int numSamples, float value)
{
    auto* buffer = new VariantBuffer (numSamples);
    buffer->fill (value);
    return juce::var (buffer);
}

// Each channel gets a buffer of its own, so writing to one never shows in the other.
juce::var makeStereo (int numSamples, float value) { return juce::Array<juce::var> { makeBuffer (numSamples, value), makeBuffer (numSamples, value) }; }

// The span points into the buffer, so the var must outlive it. It is writable even through a const
// var, which lets tests place single input samples. The var must hold an array with a buffer at
// that channel.
std::span<float> samplesOf (const juce::var& buffers, int channel) { return VariantBuffer::fromVar ((*buffers.getArray())[channel])->getSamples(); }

// Returns the string that the call throws, or an empty one when it throws nothing. Exceptions of
// other types pass through and fail the test.
juce::String errorOf (const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const juce::String& message)
    {
        return message;
    }

    return {};
}

/** Doubles its input and writes an infinity into the first sample of each channel. Its constants are named by the
    list it was made with, and have the integer value of their own index.
*/
struct FaultyModule final : DspBaseObject
{
    void prepareToPlay (double, int) override {}

    void processBlock (float** data, int numChannels, int numSamples) override
    {
        for (int c = 0; c < numChannels; ++c)
        {
            for (int i = 0; i < numSamples; ++i)
                data[c][i] *= 2.0f;

            // Written after the doubling, so only the first sample is infinite: an input of 1, 1,
            // 1 leaves as infinity, 2, 2. The block needs at least one sample.
            data[c][0] = std::numeric_limits<float>::infinity();
        }
    }

    int getNumParameters() const override { return 0; }
    float getParameter (int) const override { return 0.0f; }
    void setParameter (int, float) override {}

    // The count follows the list, so the names have to be set before an instance initialises the
    // module.
    int getNumConstants() const override { return names.size(); }

    void getConstantName (int index, char* name, int& nameLength) const override
    {
        // copyToUTF8 counts the terminating zero among the bytes it writes, hence the minus 1: "A"
        // writes two bytes and reports a length of 1, an empty name reports 0.
        nameLength = (int) names[index].copyToUTF8 (name, (size_t) maxConstantNameBytes) - 1;
    }

    bool getConstant (int index, int& value) override
    {
        // Since the value is the constant's own index, a test can tell which constant ended up in
        // a slot even after others were placed there.
        value = index;
        return true;
    }

    // Copies exactly the given number of bytes, so the text needs no terminating zero and the
    // caller's memory may go afterwards.
    void setStringParameter (int, const char* text, size_t textLength) override { lastText = std::string (text, textLength); }

    const char* getStringParameter (int, size_t& textLength) override
    {
        // The returned pointer leads into lastText and holds only until the next
        // setStringParameter, so the caller has to take its copy before that.
        textLength = lastText.size();
        return lastText.data();
    }

    juce::StringArray names;
    std::string lastText;
};

struct FaultyLibrary final : StaticDspFactory
{
    // Registering here makes the library ready as soon as it is constructed. The virtual call is
    // well defined because the class is final and its own override is the one that runs.
    FaultyLibrary() { registerModules(); }
    juce::Identifier getId() const override { return "faulty"; }
    // Each call makes a new module. The written return type turns the FaultyModule pointer into
    // the base pointer that a creator has to return.
    void registerModules() override { registerModule ("faulty", [] () -> DspBaseObject* { return new FaultyModule(); }); }
};

// Members are built in the order they are declared and destroyed in reverse: the loader goes
// first, then the processor, the controller that the processor points to, and the home folder
// last.
struct DspModules : ::testing::Test
{
    juce::ReferenceCountedObjectPtr<DspInstance> create (const juce::String& name)
    {
        const auto module = load ("core")->createModule (name);
        // The var still holds its reference while the counted pointer takes a second one, so the
        // instance survives the end of this function.
        juce::ReferenceCountedObjectPtr<DspInstance> instance (dynamic_cast<DspInstance*> (module.getObject()));
        // An EXPECT, because the ASSERT macros return without a value and can't be used in a
        // function that returns one. A caller that gets null here has already been reported.
        EXPECT_NE (instance, nullptr);
        return instance;
    }

    // The var returned by the loader is gone when this returns, so the raw pointer is valid only
    // as long as something else, such as the loader, holds the factory. It is null if the result
    // is no DspFactory.
    DspFactory* load (const juce::String& name, const juce::String& args = {})
    {
        return dynamic_cast<DspFactory*> (loader->load (name, args).getObject());
    }

    TemporaryHome home;
    TestController controller;
    NetworkHolderEffect processor { &controller };
    juce::ReferenceCountedObjectPtr<DspFactory::LibraryLoader> loader { new DspFactory::LibraryLoader (&processor) };
};
} // namespace

TEST_F (DspModules, TheCoreLibraryListsItsTwelveModulesInOrder)
{
    auto* core = load ("core");
    ASSERT_NE (core, nullptr);
    EXPECT_EQ (core->getErrorCode(), 0);
    // A second load of the same name gives the same factory object, not a new one.
    EXPECT_EQ (core, load ("core"));

    juce::StringArray ids;
    // Kept in a variable because the loop below walks the array inside it; a temporary would be
    // gone before the first pass.
    const auto list = core->getModuleList();

    for (const auto& id : *list.getArray())
        ids.add (id.toString());

    // Joining the names checks their number, their spelling and their order in one comparison.
    EXPECT_EQ (ids.joinIntoString (","),
               "delay,smoother,smoothed_gainer,stereo,sine,noise,allpass,ms_encoder,peak_meter,additive_synth,glitch_creator,biquad");

    for (const auto& id : ids)
        EXPECT_NE (create (id), nullptr) << id;

    EXPECT_EQ (errorOf ([&] { core->createModule ("nothing"); }), "The module nothing wasn't found in the Library.");

    auto smoother = create ("smoother");
    smoother->setParameter (0, 25.0f);
    EXPECT_EQ (smoother->getInfo(), "Name: smoother\nParameters: 1\nParameter #0: current value: 25\n\nConstants: 0\n");

    auto gainer = create ("smoothed_gainer");
    // Only the end of the text is compared, which leaves the parameter values out of it. Each of
    // the four constants has the index of its parameter as its value.
    EXPECT_TRUE (gainer->getInfo().endsWith ("Constants: 4\nConstant #0: Gain = 0\nConstant #1: SmoothingTime = 1\nConstant #2: FastMode = 2\nConstant #3: TargetValue = 3\n"));
    EXPECT_EQ (loader->list(), "Available static libraries: \ncore\nAvailable dynamic libraries: \n");
}

/** The gainer's constants name its parameters; in fast mode it reaches 99 % of a new gain in about 460 samples. */
TEST_F (DspModules, TheSmoothedGainerAnswersByItsParameterList)
{
    auto gainer = create ("smoothed_gainer");
    EXPECT_EQ (gainer->getConstant (0), juce::var (0));
    EXPECT_EQ (gainer->getConstantId (3), "TargetValue");

    // A slot that holds no constant has no value, where one without a module gives 0.
    for (const auto index : { -1, 4, 64 })
    {
        // -1 lies below the slots, 4 is the first one after the gainer's four constants, and 64 is
        // far beyond them.
        EXPECT_TRUE (gainer->getConstant (index).isUndefined()) << index;
        EXPECT_EQ (gainer->getConstantId (index), "") << index;
    }

    EXPECT_EQ ((int) *gainer->findConstant ("Gain"), 0);
    // toIndex takes either form: a name is looked up among the constants, a number comes back as
    // it is.
    EXPECT_EQ (gainer->toIndex ("SmoothingTime"), 1);
    EXPECT_EQ (gainer->toIndex (2), 2);

    // This has to come before the first successful prepareToPlay, as it relies on a fresh instance
    // being unprepared.
    EXPECT_EQ (errorOf ([&] { gainer->processBlock (makeStereo (blockSize, 1.0f)); }),
               "smoothed_gainer: prepareToPlay must be called before processing buffers.");

    // Without a rate and a block size that are positive numbers the instance stays unprepared.
    for (const auto& [badRate, badSize] : { std::pair (0.0, blockSize), std::pair (rate, 0), std::pair (-rate, blockSize),
                                            std::pair (std::numeric_limits<double>::quiet_NaN(), blockSize) })
    {
        // NaN compares false with everything, so it is refused only by a check that asks for a
        // rate above 0, not by one that looks for a rate of 0 or less.
        gainer->prepareToPlay (badRate, badSize);
        EXPECT_FALSE (gainer->isPrepared()) << badRate << ", " << badSize;
    }

    gainer->prepareToPlay (rate, blockSize);
    ASSERT_TRUE (gainer->isPrepared());

    // Untouched, the gainer has FastMode on and a TargetValue of 1. Index 7 belongs to no
    // parameter and reads as -1.
    EXPECT_FLOAT_EQ ((float) gainer->getParameter (2), 1.0f);
    EXPECT_FLOAT_EQ ((float) gainer->getParameter (3), 1.0f);
    EXPECT_FLOAT_EQ ((float) gainer->getParameter (7), -1.0f);

    auto buffers = makeStereo (blockSize, 1.0f);
    gainer->processBlock (buffers);
    const auto left = samplesOf (buffers, 0);
    // With a constant input of 1 the output is the gain itself, so this finds the sample where the
    // gain reaches 0.99. If it never did, the result would be 512, outside the accepted 455 to
    // 465.
    const auto reached = std::find_if (left.begin(), left.end(), [] (float x) { return x >= 0.99f; }) - left.begin();
    EXPECT_NEAR ((double) reached, 460.0, 5.0);
    // Compared exactly, since both channels must get the very same gain at each sample.
    EXPECT_EQ (samplesOf (buffers, 1)[300], left[300]);

    EXPECT_EQ (errorOf ([&] { gainer->processBlock (juce::Array<juce::var> { makeBuffer (512, 0.0f), makeBuffer (256, 0.0f) }); }),
               "Buffer size mismatch");
    // A number is neither a buffer nor an array, while the array of numbers in the next check has
    // the right shape but the wrong elements; each has its own message.
    EXPECT_EQ (errorOf ([&] { gainer->processBlock (5); }), "Data Buffer is not valid");
    EXPECT_EQ (errorOf ([&] { gainer->processBlock (juce::Array<juce::var> { 1, 2 }); }), "processBlock must be called on array of buffers");

    juce::Array<juce::var> many;

    for (int i = 0; i < 17; ++i)
        many.add (makeBuffer (16, 1.0f));

    // Seventeen channels are refused. Only the presence of an error is checked, not its wording,
    // and the last buffer must still hold its 1.
    EXPECT_FALSE (errorOf ([&] { gainer->processBlock (many); }).isEmpty());
    EXPECT_FLOAT_EQ (VariantBuffer::fromVar (many[16])->getSamples()[0], 1.0f);
}

/** While the debug log runs, a block that is not a stereo pair is an assertion, and samples beyond 32 going in or coming
    out are reported for the instance's two locations, whether or not a bypass change is pending.
*/
TEST_F (DspModules, TheDebugLogChecksWhatGoesInAndComesOut)
{
    auto gainer = create ("smoothed_gainer");
    gainer->prepareToPlay (rate, 16);
    // With FastMode and SmoothingTime both at 0 the gain has no ramp, so the output equals the
    // input and any sample out of range was put there by the test.
    gainer->setParameter (2, 0.0f);
    gainer->setParameter (1, 0.0f);

    auto& logger = controller.getDebugLogger();
    const auto readLog = [&]
    {
        // Flushing first makes sure that entries still waiting are in the file before it is read.
        // The whole file is returned, so later reads also contain what earlier calls logged.
        logger.flush();
        return logger.getLogFile().loadFileAsString().toStdString();
    };

    logger.startLogging();
    gainer->processBlock (makeStereo (16, 1.0f));
    EXPECT_THAT (readLog(), testing::Not (testing::AnyOf (testing::HasSubstr ("Assertion"), testing::HasSubstr ("DspInstanceRendering"))));

    // Three channels with samples of 1 separate the two checks: the shape gives an assertion but
    // no exception, and the samples give no report.
    gainer->processBlock (juce::Array<juce::var> { makeBuffer (16, 1.0f), makeBuffer (16, 1.0f), makeBuffer (16, 1.0f) });
    auto log = readLog();
    EXPECT_THAT (log, testing::HasSubstr ("### Assertion\n"));
    EXPECT_THAT (log, testing::HasSubstr ("ScriptFXRendering`  \n- AdditionalInfo: **165.000**"));
    EXPECT_THAT (log, testing::Not (testing::HasSubstr ("DspInstanceRendering")));

    // The input is reported where it goes in; with unit gain the same samples come out.
    gainer->processBlock (juce::Array<juce::var> { makeBuffer (16, 40.0f), makeBuffer (16, 0.0f) });
    log = readLog();
    // The closing backtick matters: without it this text would also match the longer name that
    // ends in Post, and a missing input report would go unnoticed.
    EXPECT_THAT (log, testing::HasSubstr ("::DspInstanceRendering`"));
    EXPECT_THAT (log, testing::HasSubstr ("::DspInstanceRenderingPost`"));

    // Through a bypass change, where the right channel is checked too.
    logger.stopLogging();
    logger.startLogging();
    gainer->setBypassed (true);
    // The left channel is silent, so the right one has to trigger the reports, and its negative
    // value shows that the size counts, not the sign. Faded from -40 to -40, the output is out of
    // range as well.
    gainer->processBlock (juce::Array<juce::var> { makeBuffer (16, 0.0f), makeBuffer (16, -40.0f) });
    log = readLog();
    EXPECT_THAT (log, testing::HasSubstr ("::DspInstanceRendering`"));
    EXPECT_THAT (log, testing::HasSubstr ("::DspInstanceRenderingPost`"));
}

/** What a module itself makes out of range is reported before it is silenced, in each form of processing. */
TEST_F (DspModules, TheOutputIsCheckedBeforeItIsSanitised)
{
    const DspFactory::Ptr library (new FaultyLibrary());
    const juce::ReferenceCountedObjectPtr<DspInstance> faulty (new DspInstance (*library, "faulty"));
    // This instance is built by hand and not by createModule, so the test itself hands it the
    // processor and creates its module before it prepares it.
    faulty->setProcessor (&processor);
    faulty->initialiseModule();
    faulty->prepareToPlay (rate, 16);

    auto& logger = controller.getDebugLogger();
    const auto readLog = [&]
    {
        logger.flush();
        return logger.getLogFile().loadFileAsString().toStdString();
    };

    // The two forms that processBlock takes, an array of channels and a single buffer. Copying the
    // var copies the reference, so the results show in block.
    for (auto block : { makeStereo (16, 1.0f), makeBuffer (16, 1.0f) })
    {
        logger.startLogging();
        faulty->processBlock (block);
        const auto log = readLog();
        logger.stopLogging();

        EXPECT_THAT (log, testing::HasSubstr ("::DspInstanceRenderingPost`"));
        // The input of 1 is in range, so nothing may be reported on the way in; the infinity first
        // exists in the module's output.
        EXPECT_THAT (log, testing::Not (testing::HasSubstr ("::DspInstanceRendering`")));

        // samplesOf needs an array, so the single buffer is unwrapped directly.
        const auto left = block.isArray() ? samplesOf (block, 0) : VariantBuffer::fromVar (block)->getSamples();
        // The infinity has been replaced by 0, while its neighbour keeps the module's 1 x 2 = 2,
        // so only the bad sample is changed.
        EXPECT_EQ (left[0], 0.0f);
        EXPECT_EQ (left[1], 2.0f);
    }
}

/** A text reaches the module whole, as its UTF-8 bytes, and comes back the same. */
TEST_F (DspModules, ATextParameterReachesTheModuleWhole)
{
    const DspFactory::Ptr library (new FaultyLibrary());
    const juce::ReferenceCountedObjectPtr<DspInstance> faulty (new DspInstance (*library, "faulty"));
    faulty->initialiseModule();

    // The second text has characters of two and three bytes, 7 characters in 11 bytes, so a length
    // counted in characters would cut off its end.
    for (const auto& text : { juce::String ("plain"), juce::String (juce::CharPointer_UTF8 ("h\xc3\xa9ll\xc3\xb6 \xe2\x82\xac")), juce::String() })
    {
        faulty->setStringParameter (0, text);
        EXPECT_EQ (faulty->getStringParameter (0), text);
    }
}

/** A constant takes the first slot whose name is empty, so constants without names all land in the first slot. */
TEST_F (DspModules, ConstantsTakeTheFirstSlotWithoutAName)
{
    struct Case
    {
        juce::StringArray names;
        const char* expectedIds; ///< The names in the slots, then the value of each slot.
    };

    // In the second row constants 0 and 1 go to slot 0 but leave its name empty, so X takes the
    // slot over with value 2. In the third, A replaces constant 0 in slot 0, then B replaces
    // constant 2 in slot 1, giving 1 and 3. Equal names are not merged, as the last row shows.
    const Case cases[] {
        { { "A", "B", "C" }, "A,B,C|0,1,2" },
        { { "", "", "X" }, "X|2" },
        { { "", "A", "", "B" }, "A,B|1,3" },
        { { "A", "A" }, "A,A|0,1" },
    };

    for (const auto& c : cases)
    {
        auto* module = new FaultyModule();
        // The names go in before initialiseModule below, which is when the constants are read into
        // the slots.
        module->names = c.names;

        struct OneModule final : StaticDspFactory
        {
            explicit OneModule (DspBaseObject* m) : made (m) {}
            juce::Identifier getId() const override { return "one"; }
            // Nothing to register, since createDspObject is overridden and ignores the name it is
            // given.
            void registerModules() override {}
            // Gives the module away once and keeps null in its place, so a second call can't hand
            // the same object to another owner.
            DspBaseObject* createDspObject (const juce::String&) override { return std::exchange (made, nullptr); }
            DspBaseObject* made;
        };

        const DspFactory::Ptr one (new OneModule (module));
        const juce::ReferenceCountedObjectPtr<DspInstance> instance (new DspInstance (*one, "one"));
        instance->initialiseModule();

        juce::StringArray ids, values;

        // Slots fill from the front, so the first empty name ends the list. There can't be more
        // filled slots than constants, which bounds the loop when every slot has a name.
        for (int i = 0; i < c.names.size() && instance->getConstantId (i).isNotEmpty(); ++i)
        {
            ids.add (instance->getConstantId (i));
            values.add (instance->getConstant (i).toString());
        }

        EXPECT_EQ (ids.joinIntoString (",") + "|" + values.joinIntoString (","), c.expectedIds) << c.names.joinIntoString (",");
    }
}

/** A bypassed instance whose fade is over skips the block before it looks at it, as one without a module does. */
TEST_F (DspModules, ABypassedInstanceLeavesWhatItIsGivenAlone)
{
    auto gainer = create ("smoothed_gainer");
    gainer->prepareToPlay (rate, 16);
    gainer->setBypassed (true);
    // This block uses up the fade; only from the next one on does the instance skip its input.
    gainer->processBlock (makeStereo (16, 1.0f));

    // The same value that gives an error in an active instance passes without one here, because it
    // is never examined.
    EXPECT_EQ (errorOf ([&] { gainer->processBlock (5); }), "");
    EXPECT_EQ (errorOf ([&] { gainer->processBlock (juce::Array<juce::var> { makeBuffer (16, 0.0f), makeBuffer (8, 0.0f) }); }), "");

    gainer->setBypassed (false);
    // The checks are back with the first block after the bypass is lifted, even while the fade
    // back in is still pending.
    EXPECT_EQ (errorOf ([&] { gainer->processBlock (5); }), "Data Buffer is not valid");
}

/** A bypass fades the processed signal out over one block; after that the buffers pass untouched. */
TEST_F (DspModules, ABypassFadesOverOneBlockAndThenLeavesTheBuffers)
{
    auto gainer = create ("smoothed_gainer");
    gainer->prepareToPlay (rate, 64);
    // Without smoothing of its own the gain is 0.5 from the first sample, so the only ramp the
    // later checks can see is that of the bypass.
    gainer->setParameter (2, 0.0f);
    gainer->setParameter (1, 0.0f);
    gainer->setParameter (0, 0.5f);

    auto buffers = makeStereo (64, 1.0f);
    gainer->processBlock (buffers);
    EXPECT_FLOAT_EQ (samplesOf (buffers, 0)[10], 0.5f);

    gainer->setBypassed (true);
    // The flag answers at once, before a block has carried out the fade.
    EXPECT_TRUE (gainer->isBypassed());

    // A pending change can't fade a block longer than prepared, nor one without two channels: an error, and the
    // buffers and the change stay as they were.
    const std::pair<juce::var, juce::String> refusals[] {
        { makeStereo (128, 1.0f), "processBlock got 128 samples, more than the 64 it was prepared for" },
        { juce::Array<juce::var> { makeBuffer (64, 1.0f) }, "Array wasn't initialized correctly" },
    };

    for (const auto& [refused, error] : refusals)
    {
        // Both refusals happen with the bypass change pending. If either used it up, the valid
        // block below would pass unfaded and start at 1 instead of 0.5.
        EXPECT_EQ (errorOf ([&] { gainer->processBlock (refused); }), error);
        EXPECT_FLOAT_EQ (samplesOf (refused, 0)[5], 1.0f);
    }

    buffers = makeStereo (64, 1.0f);
    gainer->processBlock (buffers);
    // The fade runs from the processed 0.5 to the untouched 1: sample 0 is 0.5, sample 32 is 0.5 +
    // 0.5 x 32 / 64 = 0.75, and sample 63 is about 0.99. The tolerance of 0.02 leaves room for a
    // ramp that is one step ahead or behind, which is less than 0.008.
    EXPECT_NEAR (samplesOf (buffers, 0)[0], 0.5f, 1.0e-6f);
    EXPECT_NEAR (samplesOf (buffers, 1)[32], 0.5f + 0.5f * 32.0f / 64.0f, 0.02f);
    EXPECT_GT (samplesOf (buffers, 0)[63], 0.98f);

    buffers = makeStereo (64, 1.0f);
    gainer->processBlock (buffers);
    EXPECT_FLOAT_EQ (samplesOf (buffers, 0)[0], 1.0f);
    EXPECT_FLOAT_EQ (samplesOf (buffers, 1)[63], 1.0f);
}

/** Processing, with and without a bypass change, allocates nothing. */
TEST_F (DspModules, ProcessingAllocatesNothing)
{
    auto stereo = create ("stereo");
    stereo->prepareToPlay (rate, blockSize);
    stereo->setParameter (1, 0.5f);
    // Made before the guard exists, because creating buffers allocates.
    const auto buffers = makeStereo (blockSize, 0.25f);
    const auto single = makeBuffer (blockSize, 0.25f);

    {
        // Watches until the end of this scope, which covers an array, a single buffer, the block
        // that fades into the bypass and one that is skipped.
        const AllocationGuard guard;
        stereo->processBlock (buffers);
        stereo->processBlock (single);
        stereo->setBypassed (true);
        stereo->processBlock (buffers);
        stereo->processBlock (buffers);
    }
}

/** The delay's output replaces the caller's channels once the line's change has faded in. */
TEST_F (DspModules, TheDelayDelaysTheCallersChannels)
{
    auto delay = create ("delay");
    delay->prepareToPlay (rate, blockSize);
    // The value counts samples: an impulse at 10 is expected at 110, one at 20 at 120, both still
    // within the block of 512.
    delay->setParameter (0, 100.0f);

    // Silence while the change fades in.
    for (int i = 0; i < 4; ++i)
        delay->processBlock (makeStereo (blockSize, 0.0f));

    auto buffers = makeStereo (blockSize, 0.0f);
    samplesOf (buffers, 0)[10] = 1.0f;
    // Another position and the opposite sign from the left channel, so swapped or mixed channels
    // would fail the checks.
    samplesOf (buffers, 1)[20] = -1.0f;
    delay->processBlock (buffers);

    EXPECT_FLOAT_EQ (samplesOf (buffers, 0)[110], 1.0f);
    // The place of the original impulse is silent, so the output holds the delayed signal alone
    // and not a mix with the input.
    EXPECT_FLOAT_EQ (samplesOf (buffers, 0)[10], 0.0f);
    EXPECT_FLOAT_EQ (samplesOf (buffers, 1)[120], -1.0f);
}

/** A NaN reaches the module as 0, and what the module makes of it leaves as a number. */
TEST_F (DspModules, SamplesThatAreNoNumbersBecomeZero)
{
    auto encoder = create ("ms_encoder");
    encoder->prepareToPlay (rate, 8);
    auto buffers = makeStereo (8, 0.5f);
    samplesOf (buffers, 0)[3] = std::numeric_limits<float>::quiet_NaN();
    encoder->processBlock (buffers);

    // At its initial width of 1 the encoder gives back the pair it gets, so a left sample of 0
    // beside a right one of 0.5 comes out as 0 and 0.5. A NaN left in place would have spread to
    // both channels through their sum and difference.
    EXPECT_FLOAT_EQ (samplesOf (buffers, 0)[3], 0.0f);
    EXPECT_FLOAT_EQ (samplesOf (buffers, 1)[3], 0.5f);
    EXPECT_FLOAT_EQ (samplesOf (buffers, 0)[4], 0.5f);
    EXPECT_TRUE (encoder->getInfo().startsWith ("Name: ms_encoder\nParameters: 1\nParameter #0: current value: 1\n"));
}

TEST_F (DspModules, FreshModulesStartAsTheirCreatorsSay)
{
    auto stereo = create ("stereo");
    EXPECT_FLOAT_EQ ((float) stereo->getParameter (0), 0.5f);

    // The encoder inside uses width 1: the signal stays as it was.
    stereo->prepareToPlay (rate, 16);
    // Equal and opposite channels are all difference and no sum, so any width other than 1 would
    // change their level.
    juce::Array<juce::var> pair { makeBuffer (16, 0.25f), makeBuffer (16, -0.25f) };
    stereo->processBlock (pair);
    EXPECT_NEAR (samplesOf (pair, 0)[5], 0.25f, 1.0e-6f);

    auto biquad = create ("biquad");
    EXPECT_FLOAT_EQ ((float) biquad->getParameter (1), 1.0f);
    EXPECT_FLOAT_EQ ((float) biquad->getParameter (9), -1.0f);
    // A long block gives the filter time to settle; by sample 4000 a constant 1 must come through
    // as 1 within 0.001.
    biquad->prepareToPlay (rate, 4096);
    auto low = makeStereo (4096, 1.0f);
    biquad->processBlock (low);
    EXPECT_NEAR (samplesOf (low, 0)[4000], 1.0f, 1.0e-3f);

    auto noise = create ("noise");
    // One channel is enough here, because the demand for two applies only while a bypass change is
    // pending.
    auto silence = juce::var (juce::Array<juce::var> { makeBuffer (881, 0.0f) });
    noise->prepareToPlay (rate, 881);
    noise->setParameter (0, 1.0f);
    auto other = create ("noise");
    other->prepareToPlay (rate, 881);
    auto otherSilence = juce::var (juce::Array<juce::var> { makeBuffer (881, 0.0f) });
    noise->processBlock (silence);
    other->processBlock (otherSilence);
    // The gain climbs from 0 over the block of 881 samples, so the first sample can be no louder
    // than one step, 1 / 881.
    EXPECT_LT (std::abs (samplesOf (silence, 0)[0]), 1.0f / 881.0f + 1.0e-6f);
    EXPECT_NE (samplesOf (silence, 0)[500], samplesOf (otherSilence, 0)[500]);
}

/** The noise names its one parameter as the other named modules do, and still takes it at any index. */
TEST_F (DspModules, TheNoiseNamesItsGainAndTakesItAtAnyIndex)
{
    auto noise = create ("noise");
    EXPECT_EQ (noise->getNumConstants(), 1);
    EXPECT_EQ (noise->getConstantId (0), "Gain");
    EXPECT_EQ (noise->getConstant (0), juce::var (0));
    EXPECT_EQ (noise->toIndex ("Gain"), 0);

    // Made directly, without an instance around it, so the indices 3 and 7 reach the module
    // itself.
    ScriptingDsp::NoiseGenerator module;
    module.setParameter (3, 0.5f);
    EXPECT_EQ (module.getParameter (7), 0.5f);
    EXPECT_EQ (module.getNumParameters(), 1);
}

/** What each of the simpler modules does to a block, one row a case. */
TEST_F (DspModules, TheSimplerModulesProcessAsTheyShould)
{
    struct Case
    {
        const char* module;
        std::vector<std::pair<int, float>> parameters;
        float left, right; ///< The input, constant.
        float expectedLeft, expectedRight;
    };

    // With width 0 both channels become their mean, (0.5 - 0.25) / 2 = 0.125. Width 1, and a
    // glitch_creator set to 0, return the input as it was.
    const Case cases[] {
        { "ms_encoder", { { 0, 1.0f } }, 0.5f, -0.25f, 0.5f, -0.25f },
        { "ms_encoder", { { 0, 0.0f } }, 0.5f, -0.25f, 0.125f, 0.125f },
        { "glitch_creator", { { 0, 0.0f } }, 0.5f, 0.25f, 0.5f, 0.25f },
        { "smoothed_gainer", { { 2, 0.0f }, { 1, 0.0f }, { 0, 0.25f } }, 1.0f, 1.0f, 0.25f, 0.25f },
        { "smoother", { { 0, 0.0f } }, 0.5f, 0.5f, 0.5f, 0.5f },
    };

    for (const auto& c : cases)
    {
        auto instance = create (c.module);
        instance->prepareToPlay (rate, blockSize);

        // Set after preparing and in the listed order, so the gainer's smoothing is already off
        // when its gain changes.
        for (const auto& [index, value] : c.parameters)
            instance->setParameter (index, value);

        juce::Array<juce::var> buffers { makeBuffer (blockSize, c.left), makeBuffer (blockSize, c.right) };
        instance->processBlock (buffers);
        // The last sample of the block is compared, which leaves a module the rest of the block to
        // reach its final level.
        EXPECT_FLOAT_EQ (samplesOf (buffers, 0)[blockSize - 1], c.expectedLeft) << c.module;
        EXPECT_FLOAT_EQ (samplesOf (buffers, 1)[blockSize - 1], c.expectedRight) << c.module;
    }

    // A peak held from a block of 1, then a silent block at the reference size: 0.3 of it.
    auto meter = create ("peak_meter");
    meter->prepareToPlay (rate, blockSize);
    meter->processBlock (makeStereo (blockSize, 1.0f));
    EXPECT_FLOAT_EQ ((float) meter->getParameter (5), 1.0f);
    meter->processBlock (makeStereo (blockSize, 0.0f));
    EXPECT_NEAR ((float) meter->getParameter (5), 0.3f, 1.0e-6f);
    EXPECT_NEAR ((float) meter->getParameter (6), 0.3f, 1.0e-6f);

    // Six partials, smoothed from 0: the first sample is 0.001 x sin (0) = 0, the second sums them at 0.03 radians.
    auto synth = create ("additive_synth");
    synth->setParameter (0, 1.0f);
    synth->prepareToPlay (rate, 2);
    auto pair = makeStereo (2, 0.0f);
    synth->processBlock (pair);
    EXPECT_FLOAT_EQ (samplesOf (pair, 0)[0], 0.0f);
    // The second gain step is 0.999 x 0.001 + 0.001 = 0.001999, which times sin (0.03) is about
    // 0.00006; the tolerance has to be far smaller than that to mean anything.
    EXPECT_NEAR (samplesOf (pair, 0)[1], (0.999f * 0.001f + 0.001f) * std::sin (0.03f), 1.0e-7f);
    EXPECT_EQ (samplesOf (pair, 1)[1], samplesOf (pair, 0)[1]);
}

/** The controller keeps the libraries alive when no script holds a loader any longer. */
TEST_F (DspModules, TheControllerKeepsTheLoadedLibrariesAlive)
{
    controller.getService<DspLibraryKeepAlive>();
    // No library has this name, yet loading gives a factory that can be held and listed, with the
    // failure kept in its error code.
    DspFactory::Ptr missing (load ("kept"));
    // Both references of the test are dropped, so from here on only the controller can be keeping
    // the factory.
    loader = nullptr;
    missing = nullptr;

    loader = new DspFactory::LibraryLoader (&processor);
    // This new loader was never asked for the name, so finding it shows that the factory outlived
    // the first loader. The newline ties the match to the start of a line.
    EXPECT_TRUE (loader->list().contains ("\nkept"));
}

/** A library of the data folder's "lib/": it loads once, lists its modules, and refuses names that leave the folder. */
TEST_F (DspModules, ADynamicLibraryLoadsFromTheDataFolder)
{
    const auto folder = ProjectHandler::getAppDataDirectory (controller.getProjectInfo()).getChildFile ("lib");
    ASSERT_TRUE (folder.createDirectory());

    // The same library is copied under two names, which lets the checks below show that an id
    // comes from the file name and not from the library's contents.
    for (const auto* name : { "alpha", "beta" })
        ASSERT_TRUE (juce::File (VEXA_TEST_DSP_LIBRARY).copyFileTo (folder.getChildFile (juce::String (name) + platform::getLibrarySuffix())));

    auto* alpha = load ("alpha");
    ASSERT_NE (alpha, nullptr);
    EXPECT_EQ (alpha->getErrorCode(), 0);
    EXPECT_EQ (alpha, load ("alpha"));
    EXPECT_EQ (alpha->getModuleList(), juce::var (juce::Array<juce::var> { "offset" }));

    auto* beta = load ("beta");
    EXPECT_EQ (beta->getId().toString(), "beta");
    // Asked again after beta was loaded, since two factories made from the same library must not
    // share one id.
    EXPECT_EQ (alpha->getId().toString(), "alpha");

    // Every dynamic library names the codes that its loading can end with.
    const std::pair<const char*, int> codes[] {
        { "LoadingSuccessful", 0 }, { "Uninitialised", 1 }, { "MissingLibrary", 2 }, { "NoValidLibrary", 3 }, { "NoVersionMatch", 4 },
    };

    for (const auto& [name, code] : codes)
    {
        const auto index = beta->getConstantIndex (name);
        // Stops before a negative index, the answer for an unknown name, is used to read a
        // constant.
        ASSERT_GE (index, 0) << name;
        EXPECT_EQ (beta->getConstantAt (index), juce::var (code)) << name;
    }
    EXPECT_EQ (loader->list(), "Available static libraries: \ncore\nAvailable dynamic libraries: \nalpha\nbeta");

    // A file of that name that is no library at all.
    ASSERT_TRUE (folder.getChildFile (juce::String ("broken") + platform::getLibrarySuffix()).replaceWithText ("not a library"));
    auto* broken = load ("broken");
    // A failed load still gives a factory. The failure shows in the error code and, once a module
    // is asked for, as an exception.
    ASSERT_NE (broken, nullptr);
    EXPECT_EQ (broken->getErrorCode(), 3);
    EXPECT_EQ (errorOf ([&] { broken->createModule ("offset"); }), "Library is not correctly loaded. Error code: 3");

    for (const auto* name : { "../x", "a/b", "missing" })
    {
        auto* refused = load (name);
        ASSERT_NE (refused, nullptr);
        // Names that contain a path end with the same code as a file that simply isn't there.
        EXPECT_EQ (refused->getErrorCode(), 2) << name;
        EXPECT_EQ (errorOf ([&] { refused->createModule ("offset"); }), "Library is not correctly loaded. Error code: 2");
        EXPECT_TRUE (refused->getModuleList().isUndefined());
    }

    const auto module = alpha->createModule ("offset");
    juce::ReferenceCountedObjectPtr<DspInstance> instance (dynamic_cast<DspInstance*> (module.getObject()));
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (rate, 8);
    // The module adds its parameter to each sample, so silence becomes 0.5.
    instance->setParameter (0, 0.5f);
    auto buffers = makeStereo (8, 0.0f);
    instance->processBlock (buffers);
    EXPECT_FLOAT_EQ (samplesOf (buffers, 1)[7], 0.5f);

    auto* dynamic = dynamic_cast<DynamicDspFactory*> (alpha);
    ASSERT_NE (dynamic, nullptr);
    // Takes the module out of instances that already exist. The instance object stays valid and
    // answers as an empty one, which the checks below go through.
    dynamic->unloadToRecompile();
    EXPECT_FALSE (instance->hasModule());
    EXPECT_EQ (instance->getNumParameters(), 0);
    EXPECT_EQ (instance->getInfo(), "No module loaded");
    EXPECT_TRUE (instance->getParameter (0).isUndefined());
    EXPECT_EQ (instance->getConstant (0), juce::var (0));
    EXPECT_EQ (instance->getStringParameter (0), "");
    // The buffers still hold 0.5 from the first pass. A module at work would raise them to 1, so
    // an unchanged 0.5 shows that the block was skipped.
    instance->processBlock (buffers);
    EXPECT_FLOAT_EQ (samplesOf (buffers, 1)[7], 0.5f);
    // While unloaded, the library throws a message of its own, not the one with an error code that
    // a failed load gives.
    EXPECT_EQ (errorOf ([&] { alpha->createModule ("offset"); }), "Can't load modules for \"unloaded for recompile\" Libraries");
    EXPECT_EQ (errorOf ([&] { alpha->getModuleList(); }), "getModuleList not implemented in Dynamic Library alpha");

    dynamic->reloadAfterRecompile();
    EXPECT_EQ (alpha->getErrorCode(), 0);
    // After the reload the same factory object makes modules again, so scripts need not load the
    // library anew.
    EXPECT_NE (alpha->createModule ("offset").getObject(), nullptr);
    EXPECT_EQ (alpha->getModuleList(), juce::var (juce::Array<juce::var> { "offset" }));
}
/** A buffer constant is a view of the module's own samples: it follows them when the module moves them in prepare,
    and is emptied when the module goes, whether its library is unloaded or the instance is destroyed. */
TEST_F (DspModules, ABufferConstantViewsTheModulesSamplesUntilTheModuleGoes)
{
    struct TableModule final : DspBaseObject
    {
        // Growing the table from 4 to 16 values can move it to other memory, which leaves an older
        // pointer to it invalid. The new value 0.25 tells the new contents from the initial 0.5.
        void prepareToPlay (double, int blockSize) override { table.assign ((size_t) blockSize, 0.25f); }
        void processBlock (float**, int, int) override {}
        int getNumParameters() const override { return 0; }
        float getParameter (int) const override { return 0.0f; }
        void setParameter (int, float) override {}
        int getNumConstants() const override { return 1; }

        void getConstantName (int, char* name, int& nameLength) const override
        {
            nameLength = (int) juce::String ("Table").copyToUTF8 (name, (size_t) maxConstantNameBytes) - 1;
        }

        // Declines the integer form, so that the constant is taken from the overload below that
        // gives a buffer.
        bool getConstant (int, int&) override { return false; }

        // Hands out a pointer into the table and not a copy; the module remains the owner of the
        // samples.
        bool getConstant (int, float** data, int& size) override
        {
            *data = table.data();
            size = (int) table.size();
            return true;
        }

        std::vector<float> table = std::vector<float> (4, 0.5f);
    };

    struct OneModule final : StaticDspFactory
    {
        juce::Identifier getId() const override { return "table"; }
        void registerModules() override {}
        DspBaseObject* createDspObject (const juce::String&) override { return made = new TableModule(); }
        // Points to the module made last and doesn't own it, so it may be read only while the
        // instance that owns that module still has it.
        TableModule* made = nullptr;
    };

    // Held by its own type and not as a DspFactory, so the test can reach made.
    const juce::ReferenceCountedObjectPtr<OneModule> library (new OneModule());
    const auto instanceFor = [&]
    {
        juce::ReferenceCountedObjectPtr<DspInstance> instance (new DspInstance (*library, "table"));
        instance->initialiseModule();
        return instance;
    };

    auto instance = instanceFor();
    // This var holds a reference to the buffer object, which therefore outlives the module whose
    // samples it shows.
    const auto constant = instance->getConstant (0);
    auto* buffer = VariantBuffer::fromVar (constant);
    ASSERT_NE (buffer, nullptr);
    EXPECT_EQ (instance->getConstantId (0), "Table");
    ASSERT_EQ (buffer->size(), 4);
    // Equal addresses prove a view; a copy would have equal values at another address.
    EXPECT_EQ (buffer->getSamples().data(), library->made->table.data());

    instance->prepareToPlay (rate, 16);
    // The buffer fetched before prepareToPlay has been pointed at the new table, so a script need
    // not ask for the constant again.
    ASSERT_EQ (buffer->size(), 16);
    EXPECT_EQ (buffer->getSamples().data(), library->made->table.data());
    EXPECT_FLOAT_EQ (buffer->getSamples()[15], 0.25f);

    instance->unload();
    // The buffer has to be emptied when the module goes, or it would keep pointing at freed
    // samples.
    EXPECT_EQ (buffer->size(), 0);
    EXPECT_TRUE (buffer->getSamples().empty());

    instance = instanceFor();
    const auto second = instance->getConstant (0);
    // Drops the last reference and so destroys the instance without an unload before it; the
    // buffer held by second must end up empty on this path too.
    instance = nullptr;
    EXPECT_EQ (VariantBuffer::fromVar (second)->size(), 0);
}

} // namespace vexa::test
