// The VST2 binary asked at the numbers of the VST 2.4 interface, and the binaries searched for the free header's
// placeholders (see cmake/vst2).

#include "host/HostedPlugin.h"
#include "support/Signals.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <pluginterfaces/vst2.x/aeffectx.h>

#include <cctype>
#include <cstdio>
#include <set>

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
    Vst2Binary()
    {
        using EntryPoint = AEffect* (*) (audioMasterCallback);

        if (library.open (HostedPlugin::getBinary (Format::vst2).getFullPathName()))
            if (const auto entry = reinterpret_cast<EntryPoint> (library.getFunction ("VSTPluginMain")))
                effect = entry (&answer);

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

    AEffect* effect = nullptr;

private:
    static VstIntPtr answer (AEffect*, int opcode, int, VstIntPtr, void*, float) { return opcode == 1 ? 2400 : 0; }

    juce::DynamicLibrary library;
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
