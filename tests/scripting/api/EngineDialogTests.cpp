/*
 * Runs the script calls that open prompts, refuse addresses, colour keys, show overlay messages,
 * decode packed trees and use the clipboard, and checks what reaches the C++ side. A test compiles
 * a script first, and run and evaluate then work on that script's globals. Answers to prompts
 * arrive later through the message loop, so the prompt test pumps it until a script variable or a
 * recorded title shows them. The other tests read their result straight after the call.
 */
#include "base/files/Decoding.h"
#include "base/valuetree/Conversions.h"
#include "core/controller/CustomKeyboardState.h"
#include "scripting/processors/ScriptFixture.h"
#include "support/MessageLoop.h"
#include "support/WaitGuard.h"

namespace vexa::test
{
using EngineDialogs = ScriptFixture;

TEST_F (EngineDialogs, AskThroughThePromptsAndAnswerLater)
{
    controller.testPrompts.agrees = true;
    compile ("var answers = [];");

    EXPECT_EQ (evaluate ("Engine.showYesNoWindow('Sure?', 'Really', function(ok) { answers.push(ok); })"), "undefined");
    // Read before the loop is pumped: the call has to return at once and leave the answer for
    // later.
    EXPECT_EQ (evaluate ("answers.length"), "0");
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("answers.length") == "1"; }));
    EXPECT_EQ (evaluate ("answers[0]"), "true");

    run ("Engine.showMessageBox('Note', 'Text', 4); Engine.showMessageBox('Ask', 'Text', 2); Engine.showMessageBox('Tell', 'Text', 0);");
    ASSERT_TRUE (pumpUntil ([this] { return controller.testPrompts.titles.contains ("Tell"); }));
    EXPECT_EQ (controller.testPrompts.titles, juce::StringArray ({ "Sure?", "Note", "Ask", "Tell" }));

    // A kind that has no icon shows none.
    using Severity = Prompts::Severity;
    // Kinds 4, 2 and 0 give these three in the order of the calls. There are four titles but three
    // severities, since the yes/no window adds a title and no severity.
    EXPECT_EQ (controller.testPrompts.severities, (std::vector { Severity::Plain, Severity::Question, Severity::Info }));

    // A question that is turned down answers false, and only once.
    controller.testPrompts.agrees = false;
    run ("Engine.showYesNoWindow('Sure?', 'Really', function(ok) { answers.push(ok); });");
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("answers.length") == "2"; }));
    // Drains the loop after the answer has arrived, so that a second call of the same callback
    // would show up as a third entry.
    pumpPending();
    EXPECT_EQ (evaluate ("answers"), "[true, false]");
}

TEST_F (EngineDialogs, OpenOnlyWebAndMailAddresses)
{
    compile ("");

    for (const auto* text : { "", "?a=1", "file:///etc/passwd", "$(touch /tmp/x)", "/usr/bin/xterm" })
    {
        run ("Engine.openWebsite('" + juce::String (text) + "');");
        // Exactly one error per text: taking the errors empties the list for the next round.
        EXPECT_EQ (takeSoftErrors(), juce::StringArray ("not a valid URL")) << text;
    }
}

TEST_F (EngineDialogs, KeepKeyColoursAndTheCriticalMessage)
{
    compile ("");
    // 0x80000001 exceeds the signed 32-bit range, so the colour's top bit has to survive the
    // script's number type.
    run ("Engine.setKeyColour(60, 0xff112233); Engine.setKeyColour(127, 0xff445566); Engine.setKeyColour(0, 0x80000001);");

    auto& keys = controller.getKeyboardState();
    EXPECT_EQ (keys.getColourOfKey (60).getARGB(), 0xff112233u);
    EXPECT_EQ (keys.getColourOfKey (0).getARGB(), 0x80000001u);

    // The lowest key shown is taken as it is.
    for (const auto key : { 24, -3, 200 })
    {
        run ("Engine.setLowestKeyToDisplay(" + juce::String (key) + ");");
        EXPECT_EQ (keys.getLowestKey(), key);
    }

    // The plain message comes second and must not displace the critical one.
    run ("Engine.showErrorMessage('bad', true); Engine.showMessage('fine');");
    const auto last = controller.getLastOverlayMessage();
    ASSERT_TRUE (last.has_value());
    EXPECT_EQ (last->state, OverlayMessageBroadcaster::CriticalCustomErrorMessage);
    EXPECT_EQ (last->text, "bad");
}

TEST_F (EngineDialogs, DecodeAPackedTreeAsXml)
{
    juce::ValueTree tree ("Map");
    tree.setProperty ("ID", "a", nullptr);
    tree.appendChild (juce::ValueTree ("Sample"), nullptr);
    compile ("");

    const auto zlibText = ValueTreeConversions::valueTreeToBase64 (tree);
    const auto plainText = writeValueTree (tree).toBase64Encoding();

    for (const auto& text : { zlibText, plainText })
    {
        const auto xml = evaluate ("Engine.decodeBase64ValueTree('" + text + "')");
        EXPECT_TRUE (xml.startsWith ("<?xml version=\\1.0\\ encoding=\\UTF-8\\?>")) << xml;
        EXPECT_TRUE (xml.contains ("<Sample/>"));
    }

    EXPECT_EQ (evaluate ("Engine.decodeBase64ValueTree('plain words')"), "");
    EXPECT_EQ (evaluate ("Engine.decodeBase64ValueTree('')"), "");

    // A count that the text does not hold is not allocated.
    const auto before = getHeapBytesInUse();
    EXPECT_EQ (evaluate ("Engine.decodeBase64ValueTree('2000000000.abc')"), "");
    // The limit of one mebibyte leaves room for small allocations but lies far below the two
    // billion that the text claims.
    EXPECT_LT (getHeapBytesInUse() - before, (size_t) 1 << 20);
}

TEST_F (EngineDialogs, CopyToTheClipboardAndBack)
{
    compile ("");
    run ("Engine.copyToClipboard('from a script');");
    EXPECT_EQ (evaluate ("Engine.getClipboardContent()"), "from a script");
}
} // namespace vexa::test
