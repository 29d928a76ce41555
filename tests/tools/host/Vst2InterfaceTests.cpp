// The VST2 binary asked at the numbers of the VST 2.4 interface, and the binaries searched for the free header's
// placeholders (see cmake/vst2).

#include "host/HostedPlugin.h"
#include "support/Signals.h"
#include "support/TemporaryFolder.h"
#include "support/TimeLimits.h"
#include "tools/host/BinaryUnderTest.h"

#include <gtest/gtest.h>

#include <pluginterfaces/vst2.x/aeffectx.h>

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <thread>

namespace host
{
namespace
{
// The names that JUCE's wrapper uses and the free header has no number for.
static_assert (effSetBypass == 44 && effGetTailSize == 52 && effKeysRequired == 57 && effGetNumMidiInputChannels == 78
               && effGetNumMidiOutputChannels == 79 && audioMasterIOChanged == 13 && audioMasterUpdateDisplay == 42);

/** The binary's entry, called as a host does, with the numbers written out rather than named. */
class Vst2Binary
{
public:
    explicit Vst2Binary (audioMasterCallback host = &answer)
    {
        using EntryPoint = AEffect* (*) (audioMasterCallback);

        if (library.open (HostedPlugin::getBinary (Format::vst2).getFullPathName()))
            if (const auto entry = reinterpret_cast<EntryPoint> (library.getFunction ("VSTPluginMain")))
                effect = entry (host);

        if (effect != nullptr)
            dispatch (0); // open
    }

    ~Vst2Binary()
    {
        if (effect != nullptr)
            dispatch (1); // close
    }

    VstIntPtr dispatch (int opcode, int index = 0, VstIntPtr value = 0, void* pointer = nullptr, float number = 0.0f)
    {
        return effect->dispatcher (effect, opcode, index, value, pointer, number);
    }

    void turnOn (double sampleRate)
    {
        dispatch (10, 0, 0, nullptr, (float) sampleRate); // rate
        dispatch (11, 0, 512);                            // block size
        dispatch (12, 0, 1);                              // on
    }

    void process (juce::AudioBuffer<float>& block)
    {
        float* channels[] { block.getWritePointer (0), block.getWritePointer (1) };
        effect->processReplacing (effect, channels, channels, block.getNumSamples());
    }

    /** In place, in the blocks of 512 that turnOn() announces. */
    juce::AudioBuffer<float> play (juce::AudioBuffer<float> audio)
    {
        for (int start = 0; start < audio.getNumSamples(); start += 512)
        {
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, std::min (512, audio.getNumSamples() - start));
            process (block);
        }

        return audio;
    }

    void setState (const juce::MemoryBlock& state) { dispatch (24, 0, (VstIntPtr) state.getSize(), const_cast<void*> (state.getData())); }

    AEffect* effect = nullptr;

private:
    static VstIntPtr answer (AEffect*, int opcode, int, VstIntPtr, void*, float) { return opcode == 1 ? 2400 : 0; }

    juce::DynamicLibrary library;
};

/** What follows a turn-on at the rate and block size that the plug-in had, with a preset of another space set while it
    was off, each with the dry path off: the space that played goes on, from silence, with nothing of its old tail, until
    the new one is ready, which then comes in as at a change while the host plays, by the input's crossfade, while the
    old one rings out on what it heard; or the new one from the first block on, where it was ready by then. No block is
    silent or the raw input. A tone at 48 kHz, played in blocks of the given size beside an instance in either state
    that was given it before it was turned on; those are made before the turn-on, which leaves the loader no more time
    than a host does. */
class TheOldSpaceUntilTheNewComesIn
{
public:
    TheOldSpaceUntilTheNewComesIn (const juce::MemoryBlock& before, const juce::MemoryBlock& preset, int blockSize) : size (blockSize)
    {
        for (size_t index = 0; index < fresh.size(); ++index)
        {
            EXPECT_NE (fresh[index].effect, nullptr);
            fresh[index].setState (index == 0 ? before : preset);
            fresh[index].dispatch (10, 0, 0, nullptr, 48000.0f);
            fresh[index].dispatch (11, 0, size);
            fresh[index].dispatch (12, 0, 1);
        }
    }

    /** Right after the turn-on. */
    void expectFrom (Vst2Binary& playing)
    {
        ASSERT_TRUE (fresh[0].effect != nullptr && fresh[1].effect != nullptr);
        juce::AudioBuffer<float> input (2, size), heard (2, size);
        std::array<juce::AudioBuffer<float>, 2> expected;
        const auto limit = juce::Time::getMillisecondCounter() + (juce::uint32) vexa::test::scaleTimeLimit (20000);
        std::optional<int> changedAt;

        // Once changed, played on for long enough for the old space to ring out and the new one to hear all it reaches.
        for (int block = 0; ! changedAt || block < *changedAt + 6 * 48000 / size; ++block)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < size; ++i)
                    input.setSample (channel, i, 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * 330.0 * (block * size + i) / 48000.0));

            playing.process (heard = input);

            for (size_t index = 0; index < fresh.size(); ++index)
                fresh[index].process (expected[index] = input);

            // Silent only where the space's first sound is yet to come.
            ASSERT_TRUE (heard.getMagnitude (0, size) > 0.0f || std::max (expected[0].getMagnitude (0, size), expected[1].getMagnitude (0, size)) < 0.01f)
                << "silent at block " << block;
            ASSERT_GT (vexa::test::getLargestDifference (heard, input), 0.01f) << "the raw input at block " << block;

            if (changedAt)
                continue;

            if (block == 0 && vexa::test::getLargestDifference (heard, expected[1]) <= 1.0e-6f)
                return; // the new space, ready before the first block

            if (vexa::test::getLargestDifference (heard, expected[0]) > 1.0e-6f)
                changedAt = block;

            ASSERT_LT (juce::Time::getMillisecondCounter(), limit) << "the new space never came in";
        }

        EXPECT_GT (vexa::test::getLargestDifference (expected[0], expected[1]), 0.01f);
        // To a rounding's difference: the new convolvers' partitions start at the change.
        EXPECT_LE (vexa::test::getLargestDifference (heard, expected[1]), 1.0e-3f) << "the new space, changed at block " << *changedAt;
    }

private:
    const int size;
    std::array<Vst2Binary, 2> fresh;
};

/** A host's blocks of 1024 samples, inputs and outputs, as a workstation lends them, each alone on a page between two that
    may not be touched: a write past either end of one stops the program. */
class GuardedBlocks
{
public:
    static constexpr int size = 1024, count = 4;

    GuardedBlocks()
    {
        region = static_cast<char*> (mmap (nullptr, (2 * count + 1) * slot, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));

        for (int page = 0; region != MAP_FAILED && page <= 2 * count; page += 2)
            mprotect (region + page * slot, slot, PROT_NONE);
    }

    ~GuardedBlocks()
    {
        if (region != MAP_FAILED)
            munmap (region, (2 * count + 1) * slot);
    }

    bool isValid() const noexcept { return region != MAP_FAILED; }

    /** Inputs first, then outputs. The block ends where its page does. */
    float* operator[] (int index) const noexcept
    {
        return reinterpret_cast<float*> (region + (2 * index + 2) * slot) - size;
    }

private:
    const size_t slot = std::max<size_t> ((size_t) sysconf (_SC_PAGESIZE), size * sizeof (float));
    char* region = static_cast<char*> (MAP_FAILED);
};

/** The free header's placeholder numbers: 100000 plus the line of each name that it does not know. */
std::set<juce::int64> readPlaceholders()
{
    std::set<juce::int64> numbers;
    int line = 0;

    for (const auto& text : juce::StringArray::fromLines (juce::File (VEXA_FST_HEADER).loadFileAsString()))
    {
        ++line;
        const auto code = text.trim();

        if (code.startsWith ("FST_") && code.upToFirstOccurrenceOf ("(", false, false).endsWith ("_UNKNOWN")
            && ! code.startsWith ("FST_FLAG_UNKNOWN") && ! code.startsWith ("FST_UNKNOWN"))
            numbers.insert (100000 + line);
    }

    return numbers;
}

/** Each number in the binary's code that is in the set, as an operand of an instruction: an immediate, or an offset from
    a register other than the instruction pointer (as a switch may subtract its first case). Negative ones count too. */
std::set<juce::int64> findInCode (const juce::File& binary, const std::set<juce::int64>& wanted)
{
    std::set<juce::int64> found;
    const auto command = "objdump -d --no-show-raw-insn " + binary.getFullPathName().quoted ('\'');
    auto* const pipe = popen (command.toRawUTF8(), "r");

    if (pipe == nullptr)
        return { -1 };

    const auto look = [&] (std::string_view line)
    {
        for (size_t at = 0; (at = line.find ("0x", at)) != std::string_view::npos; at += 2)
        {
            const auto before = at > 0 ? line[at - 1] : ' ';
            size_t end = at + 2;

            while (end < line.size() && std::isxdigit ((unsigned char) line[end]))
                ++end;

            const auto isOffset = before == '-' && line.substr (end).starts_with ("(%r") && ! line.substr (end).starts_with ("(%rip");

            if (before != '$' && ! isOffset)
                continue;

            // Of 32 bits or sign-extended to 64, an operand stands for a signed number.
            const auto digits = end - at - 2;
            const auto bits = digits == 0 || digits > 16 ? 0 : std::stoull (std::string (line.substr (at + 2, digits)), nullptr, 16);
            const auto value = digits <= 8 ? (juce::int64) (juce::int32) (juce::uint32) bits : (juce::int64) bits;
            const auto magnitude = (juce::int64) (value < 0 ? 0 - (juce::uint64) value : (juce::uint64) value);

            if (wanted.contains (magnitude))
                found.insert (magnitude);
        }
    };

    std::string pending;
    char chunk[1 << 16];

    while (const auto size = std::fread (chunk, 1, sizeof (chunk), pipe))
    {
        pending.append (chunk, size);
        size_t start = 0;

        for (size_t end; (end = pending.find ('\n', start)) != std::string::npos; start = end + 1)
            look (std::string_view (pending).substr (start, end - start));

        pending.erase (0, start);
    }

    return pclose (pipe) == 0 ? found : std::set<juce::int64> { -1 };
}

class Vst2Interface : public testing::Test
{
protected:
    const vexa::test::TemporaryHome home;
};
} // namespace

TEST_F (Vst2Interface, TheBinaryAnswersForItsTailInSamples)
{
    const auto tailSeconds = HostedPlugin::load (Format::vst3)->getTailSeconds();
    ASSERT_GT (tailSeconds, 1.0);

    for (const auto rate : { 44100.0, 96000.0 })
    {
        Vst2Binary binary;
        ASSERT_NE (binary.effect, nullptr);
        binary.turnOn (rate);
        EXPECT_EQ (binary.dispatch (52), (VstIntPtr) (tailSeconds * rate)) << rate;
    }
}

TEST_F (Vst2Interface, ABypassPassesTheInputThroughAndEndsWhereItIsTurnedOff)
{
    Vst2Binary binary;
    ASSERT_NE (binary.effect, nullptr);
    binary.turnOn (48000.0);
    char bypass[] = "bypass";
    EXPECT_EQ (binary.dispatch (51, 0, 0, bypass), 1); // can do

    const auto playsThrough = [&]
    {
        const auto input = vexa::test::makeNoise (2, 512, 9, 0.25f);
        auto played = input;

        for (int block = 0; block < 8; ++block)
            binary.process (played = input);

        return vexa::test::getLargestDifference (played, input) == 0.0f;
    };

    EXPECT_FALSE (playsThrough());
    EXPECT_EQ (binary.dispatch (44, 0, 1), 1);
    EXPECT_TRUE (playsThrough());
    EXPECT_EQ (binary.dispatch (44, 0, 0), 1);
    EXPECT_FALSE (playsThrough());
}

/** A preset loaded while the host plays, as Qtractor 0.9.31 loads one: on its main thread it turns the plug-in off, sets the
    state and turns it on again at the same rate and block size, passing the input through meanwhile. The turn-on makes
    nothing: the space that played goes on, with nothing of the reverb of what was played before, until the preset's is
    ready, which then comes in by the input's crossfade. */
TEST_F (Vst2Interface, APresetLoadedBetweenTurningItOffAndOnPlaysTheOldSpaceFromSilenceUntilTheNewComesIn)
{
    // The dry path off in both, so that the dry filters' memory, which plays on, does not count.
    const auto before = Binary (Format::vst2).getStateWith ({ { "DryOutKnob", 0.0 } });
    const auto preset = Binary (Format::vst2).getStateWith ({ { "ComboBox1", 7 }, { "DryOutKnob", 0.0 } });
    const auto music = vexa::test::makeNoise (2, 512 * 40, 3, 0.25f);

    Vst2Binary playing;
    ASSERT_NE (playing.effect, nullptr);
    playing.setState (before);
    playing.turnOn (48000.0);
    const auto played = playing.play (music);
    ASSERT_GT (played.getMagnitude (played.getNumSamples() - 512, 512), 0.01f);

    TheOldSpaceUntilTheNewComesIn whatFollows (before, preset, 512);
    playing.dispatch (12, 0, 0);
    playing.setState (preset);
    playing.dispatch (12, 0, 1);
    whatFollows.expectFrom (playing);
}

namespace
{
/** A host's audio thread that calls process in blocks of 1024 of a noise, in place, as fast as it can or one block at a
    time as asked, while another thread turns the plug-in off and on. Each block is counted by the stage of the other
    thread's work that it began and ended in, and whether it came out silent. Nothing it waits on orders the two
    threads' calls, so that a race detector still sees whatever the plug-in's calls race with. */
class HostAudioThread
{
public:
    enum Stage
    {
        playing,
        off,         // turned off and not yet being turned on
        turningOn,   // inside the turn-on
        unsure,      // the rest of the turn-on, and just after it
        numStages
    };

    static constexpr int blockSize = 1024;

    explicit HostAudioThread (AEffect& pluginToPlay) : plugin (pluginToPlay), thread ([this] (std::stop_token stop) { run (stop); }) {}

    void setStage (Stage newStage) noexcept { stage.store (newStage, std::memory_order_relaxed); }

    /** Plays one block after the other, or only those asked for. */
    void setFreeRunning (bool shouldRun)
    {
        freeRunning.store (shouldRun, std::memory_order_relaxed);

        while (! shouldRun && busy.load (std::memory_order_relaxed))
            std::this_thread::yield();
    }

    /** Returns once a block has begun and ended in this stage, asking for one where the thread is not free running.
        False if none came in time. */
    bool waitForBlockIn (Stage wanted)
    {
        const auto before = getNumBlocksIn (wanted, true) + getNumBlocksIn (wanted, false);
        requested.fetch_add (1, std::memory_order_relaxed);
        const auto limit = juce::Time::getMillisecondCounter() + (juce::uint32) vexa::test::scaleTimeLimit (20000);

        while (getNumBlocksIn (wanted, true) + getNumBlocksIn (wanted, false) == before)
        {
            if (juce::Time::getMillisecondCounter() > limit)
                return false;

            std::this_thread::yield();
        }

        return true;
    }

    int getNumBlocksIn (Stage wanted, bool silent) const noexcept { return counts[wanted][silent ? 1 : 0].load (std::memory_order_relaxed); }

private:
    void run (const std::stop_token& stop)
    {
        juce::AudioBuffer<float> block (2, blockSize);

        for (int seed = 0; ! stop.stop_requested(); )
        {
            if (! freeRunning.load (std::memory_order_relaxed) && made == requested.load (std::memory_order_relaxed))
            {
                busy.store (false, std::memory_order_relaxed);
                std::this_thread::yield();
                continue;
            }

            busy.store (true, std::memory_order_relaxed);
            made = requested.load (std::memory_order_relaxed);
            block.makeCopyOf (vexa::test::makeNoise (2, blockSize, ++seed, 0.25f));
            const auto began = stage.load (std::memory_order_relaxed);
            float* channels[] { block.getWritePointer (0), block.getWritePointer (1) };
            plugin.processReplacing (&plugin, channels, channels, blockSize);

            if (const auto ended = stage.load (std::memory_order_relaxed); ended == began)
                counts[began][block.getMagnitude (0, blockSize) == 0.0f ? 1 : 0].fetch_add (1, std::memory_order_relaxed);
        }
    }

    AEffect& plugin;
    std::atomic<Stage> stage { playing };
    std::atomic<bool> freeRunning { true }, busy { true };
    std::atomic<int> requested { 0 };
    int made = 0;
    std::array<std::array<std::atomic<int>, 2>, numStages> counts {};
    std::jthread thread;
};
} // namespace

/** A preset loaded from the plug-in's menu while the host plays, as Qtractor 0.9.31 loads one: on its main thread it turns
    the plug-in off, asks for the program, sets the state, sets each parameter to the preset's value, sets the program and
    turns it on again, while its audio thread goes on calling process, in the turn-on too. A block that comes while the
    plug-in is off or turning on comes out silent, with nothing used that the turn on or off remakes; and after the
    turn-on the space that played goes on until the preset's is ready and comes in by the input's crossfade. */
TEST_F (Vst2Interface, APresetLoadedWhileTheHostGoesOnCallingProcessPlaysTheOldSpaceUntilTheNewComesInAfterTheTurnOn)
{
    struct TurnOn
    {
        std::atomic<HostAudioThread*> audio { nullptr };
        std::atomic<bool> cameInTime { true };
        std::thread::id loader;
    };

    static TurnOn turnOn;
    turnOn.loader = std::this_thread::get_id();
    turnOn.audio = nullptr;
    turnOn.cameInTime = true;

    // The wrapper asks for the process level as it turns the plug-in on: the audio thread is given a block there.
    const auto host = [] (AEffect*, int opcode, int, VstIntPtr, void*, float) -> VstIntPtr
    {
        if (auto* audio = turnOn.audio.load(); audio != nullptr && opcode == 23 && std::this_thread::get_id() == turnOn.loader)
        {
            audio->setStage (HostAudioThread::turningOn);
            turnOn.cameInTime = audio->waitForBlockIn (HostAudioThread::turningOn) && turnOn.cameInTime;
            audio->setStage (HostAudioThread::unsure);
        }

        return opcode == 1 ? 2400 : 0;
    };

    constexpr int size = HostAudioThread::blockSize;
    const auto before = Binary (Format::vst2).getStateWith ({ { "DryOutKnob", 0.0 } });
    const auto preset = Binary (Format::vst2).getStateWith ({ { "ComboBox1", 7 }, { "DryOutKnob", 0.0 } });

    const auto turnOnAt48k = [] (Vst2Binary& binary)
    {
        binary.dispatch (10, 0, 0, nullptr, 48000.0f);
        binary.dispatch (11, 0, size);
        binary.dispatch (12, 0, 1);
    };

    // Each state's parameters, as the host keeps them with the preset.
    std::map<const juce::MemoryBlock*, std::vector<float>> parameters;

    for (const auto* state : { &before, &preset })
    {
        Vst2Binary fresh;
        ASSERT_NE (fresh.effect, nullptr);
        fresh.setState (*state);
        turnOnAt48k (fresh);
        auto played = vexa::test::makeSine (2, size * 24, 330.0, 48000.0);

        for (int start = 0; start < played.getNumSamples(); start += size)
        {
            juce::AudioBuffer<float> block (played.getArrayOfWritePointers(), 2, start, size);
            fresh.process (block);
        }

        for (int index = 0; index < fresh.effect->numParams; ++index)
            parameters[state].push_back (fresh.effect->getParameter (fresh.effect, index));
    }

    Vst2Binary binary (host);
    ASSERT_NE (binary.effect, nullptr);
    binary.setState (before);
    turnOnAt48k (binary);
    TheOldSpaceUntilTheNewComesIn whatFollows (before, preset, size);

    {
        HostAudioThread audio (*binary.effect);
        turnOn.audio = &audio;

        for (int load = 0; load < 5; ++load)
        {
            const auto& state = load % 2 == 0 ? preset : before;

            // The last load is played one block at a time, so that the first block after the turn-on is the test's own.
            if (load == 4)
                audio.setFreeRunning (false);

            audio.setStage (HostAudioThread::playing);
            binary.dispatch (12, 0, 0);
            audio.setStage (HostAudioThread::off);
            binary.dispatch (3); // the program
            binary.setState (state);

            for (int index = 0; index < binary.effect->numParams; ++index)
                binary.effect->setParameter (binary.effect, index, parameters[&state][(size_t) index]);

            binary.dispatch (2, 0, 0); // the program
            EXPECT_TRUE (audio.waitForBlockIn (HostAudioThread::off)) << load;
            audio.setStage (HostAudioThread::unsure);
            binary.dispatch (12, 0, 1);
        }

        turnOn.audio = nullptr;
        EXPECT_TRUE (turnOn.cameInTime.load());

        // Each stage had at least a block each time, and those that came while the plug-in was off or turning on are silent.
        for (const auto stage : { HostAudioThread::off, HostAudioThread::turningOn })
        {
            EXPECT_GE (audio.getNumBlocksIn (stage, true), 5) << stage;
            EXPECT_EQ (audio.getNumBlocksIn (stage, false), 0) << stage;
        }
    }

    whatFollows.expectFrom (binary);
}

/** A workstation's export, as Ardour 7.3's calls show: on its main thread the plug-in is turned on twice with the state restored between,
    with no turning off; then its process thread renders as fast as it can, at the offline level, with the host's own blocks,
    inputs apart from outputs, one cycle in two parts; and turns it off and on again itself, as it does at an export's end,
    and renders on in real time. Nothing is written outside the output blocks, or into the inputs, and until the host
    turns it off it renders what it renders in a plain order. */
TEST_F (Vst2Interface, AWorkstationsExportWritesOnlyIntoTheOutputBlocksAndRendersAsAPlainOrderDoes)
{
    static std::atomic<bool> exporting;
    exporting = true;
    const auto host = [] (AEffect*, int opcode, int, VstIntPtr, void*, float) -> VstIntPtr
    { return opcode == 1 ? 2400 : opcode == 23 ? (exporting ? 4 : 2) : 0; }; // the version; the process level, offline or real time

    constexpr int size = GuardedBlocks::size, numExported = 60, numAfter = 12, splitCycle = 17;
    constexpr float unwritten = 1234.5f;
    auto input = vexa::test::makeSine (2, size * (numExported + numAfter), 1000.0, 48000.0);
    input.applyGain (0.125f);
    input.clear (0, 10 * size);

    // What a plain order renders, in place, in the same blocks.
    auto plain = input;
    {
        Vst2Binary binary;
        ASSERT_NE (binary.effect, nullptr);
        binary.dispatch (10, 0, 0, nullptr, 48000.0f);
        binary.dispatch (11, 0, size);
        binary.dispatch (12, 0, 1);

        for (int start = 0; start < size * numExported; start += size)
        {
            juce::AudioBuffer<float> block (plain.getArrayOfWritePointers(), 2, start, size);
            binary.process (block);
        }
    }

    const GuardedBlocks blocks;
    ASSERT_TRUE (blocks.isValid());
    Vst2Binary binary (host);
    ASSERT_NE (binary.effect, nullptr);

    void* ownState = nullptr;
    const auto stateSize = binary.dispatch (23, 0, 0, &ownState);
    ASSERT_GT (stateSize, 0);
    juce::MemoryBlock state (ownState, (size_t) stateSize);

    binary.dispatch (10, 0, 0, nullptr, 48000.0f);
    binary.dispatch (11, 0, size);
    binary.dispatch (12, 0, 1);
    binary.dispatch (2, 0, 0);
    binary.dispatch (24, 0, (VstIntPtr) state.getSize(), state.getData());
    binary.dispatch (12, 0, 1);

    juce::AudioBuffer<float> output (2, input.getNumSamples());
    auto strayWrites = 0;

    // One call, for the samples from `start` on, with the host's blocks from `offset` on, as a cycle in parts gives them.
    const auto render = [&] (int start, int offset, int length)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            std::copy_n (input.getReadPointer (channel, start), length, blocks[channel] + offset);
            std::fill_n (blocks[2 + channel], size, unwritten);
        }

        float* inputs[] { blocks[0] + offset, blocks[1] + offset };
        float* outputs[] { blocks[2] + offset, blocks[3] + offset };
        binary.effect->processReplacing (binary.effect, inputs, outputs, length);

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto* block = blocks[2 + channel];
            strayWrites += (int) std::count_if (block, block + offset, [=] (float x) { return x != unwritten; });
            strayWrites += (int) std::count_if (block + offset + length, block + size, [=] (float x) { return x != unwritten; });
            strayWrites += std::equal (blocks[channel] + offset, blocks[channel] + offset + length, input.getReadPointer (channel, start)) ? 0 : 1;
            std::copy_n (block + offset, length, output.getWritePointer (channel, start));
        }
    };

    std::thread processThread (
        [&]
        {
            for (int cycle = 0; cycle < numExported; ++cycle)
            {
                if (cycle == splitCycle)
                {
                    render (cycle * size, 0, 3 * size / 4);
                    render (cycle * size + 3 * size / 4, 3 * size / 4, size / 4);
                }
                else
                    render (cycle * size, 0, size);
            }

            exporting = false;
            binary.dispatch (12, 0, 0);
            binary.dispatch (12, 0, 1);

            for (int cycle = numExported; cycle < numExported + numAfter; ++cycle)
                render (cycle * size, 0, size);
        });

    processThread.join();
    binary.dispatch (12, 0, 0);

    EXPECT_EQ (strayWrites, 0);

    juce::AudioBuffer<float> exported (output.getArrayOfWritePointers(), 2, 0, size * numExported);
    juce::AudioBuffer<float> rendered (plain.getArrayOfWritePointers(), 2, 0, size * numExported);
    EXPECT_LE (vexa::test::getLargestDifference (exported, rendered), 1.0e-7f);
    EXPECT_GT (output.getMagnitude (size * numExported, size * numAfter), 0.01f);
}

/** The free header makes the flags of a pin 0, where no search of the code could see them. */
TEST_F (Vst2Interface, EachPinSaysItIsAnActiveSpeakerOfAStereoPair)
{
    Vst2Binary binary;
    ASSERT_NE (binary.effect, nullptr);

    for (const auto opcode : { 33, 34 }) // the input's pins and the output's
        for (const auto& [pin, flags] : { std::pair { 0, 1 | 2 | 4 }, std::pair { 1, 1 | 4 } })
        {
            SCOPED_TRACE (juce::String (opcode) + " " + juce::String (pin));

            // As large as the interface's own, which has room after what the free header declares.
            alignas (VstPinProperties) char bytes[128] {};
            auto& properties = *reinterpret_cast<VstPinProperties*> (bytes);
            EXPECT_EQ (binary.dispatch (opcode, pin, 0, bytes), 1);
            EXPECT_EQ (properties.flags, flags);       // active, stereo on the left, and arranged as speakers
            EXPECT_EQ (properties.arrangementType, 1); // stereo
        }
}

TEST_F (Vst2Interface, NoPlaceholderOfTheFreeHeaderIsInEitherBinaryOrTheHost)
{
    const auto placeholders = readPlaceholders();
    ASSERT_GT (placeholders.size(), 50u);

    const auto programs = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    const auto vst3 = HostedPlugin::getBinary (Format::vst3).getChildFile ("Contents").findChildFiles (juce::File::findFiles, true, "*.so");
    ASSERT_EQ (vst3.size(), 1);

    for (const auto& binary : { HostedPlugin::getBinary (Format::vst2), vst3[0], programs.getChildFile ("halvane-host") })
    {
        SCOPED_TRACE (binary.getFileName());
        ASSERT_TRUE (binary.existsAsFile());
        EXPECT_EQ (findInCode (binary, placeholders), std::set<juce::int64>());
    }
}
} // namespace host
