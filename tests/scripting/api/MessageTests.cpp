#include "scripting/processors/ScriptFixture.h"

namespace vexa::test
{
namespace
{
using Script = JavascriptMidiProcessor;
using MessageApi = ScriptFixture;
} // namespace

TEST_F (MessageApi, SettersKeepTheLowBitsOfWhatTheyAreGiven)
{
    struct Case
    {
        const char* call;
        int (*field) (const VexaEvent&);
        int expected;
    };

    const Case cases[] = {
        { "Message.setNoteNumber(300)", [] (const VexaEvent& e) -> int { return e.getNoteNumber(); }, 44 },
        { "Message.setNoteNumber(200)", [] (const VexaEvent& e) -> int { return e.getNoteNumber(); }, 127 },
        { "Message.setChannel(257)", [] (const VexaEvent& e) -> int { return e.getChannel(); }, 1 },
        { "Message.setTransposeAmount(200)", [] (const VexaEvent& e) -> int { return e.getTransposeAmount(); }, -56 },
        { "Message.setGain(50)", [] (const VexaEvent& e) -> int { return e.getGain(); }, 36 },
        { "Message.setStartOffset(70000)", [] (const VexaEvent& e) -> int { return e.getStartOffset(); }, 4464 },
        { "Message.setStartOffset(-1)", [] (const VexaEvent& e) -> int { return e.getStartOffset(); }, 65535 },
        { "Message.delayEvent(-1000)", [] (const VexaEvent& e) -> int { return e.getTimestamp(); }, 0 },
    };

    for (const auto& [call, field, expected] : cases)
    {
        setCallback (Script::onNoteOn, juce::String (call) + ";");
        compile ("var unused;");

        VexaEvent event (VexaEvent::Type::NoteOn, 60, 100);
        event.setTimestamp (100);
        script->processVexaEvent (event);
        EXPECT_EQ (field (event), expected) << call;
    }
}
} // namespace vexa::test
