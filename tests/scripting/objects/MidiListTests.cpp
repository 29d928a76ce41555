/*
 * Checks the script's list of 128 whole numbers, in which -1 marks an entry that isn't set. The
 * tests cover counting and searching, filling ranges, the Base64 text and the children shown in
 * the debugger. Table rows run in order on the same list, so a row sees what the rows before it
 * left, and its last expression is the value compared.
 */
#include "base/debug/ApiProviderBase.h"
#include "scripting/language/debug/DebugEntries.h"
#include "scripting/objects/MidiList.h"
#include "scripting/processors/ScriptFixture.h"

namespace vexa::test
{
using MidiLists = ScriptFixture;

TEST_F (MidiLists, CountTheirEntriesAndAnswerWhenEmpty)
{
    compile ("const list = Engine.createMidiList();");

    // Setting 60 twice counts once, and the numbers 128 and -1 are outside the list and change
    // nothing. Writing -1 unsets an entry, which is how the list gets empty again before the range
    // is set. A fraction is cut, not rounded: 2.9 is stored as 2.
    expectAfterRunning ({ { "list.isEmpty()", "true" },
                          { "list.getValueAmount(-1)", "128" },
                          { "list.getValueAmount(3)", "0" },
                          { "list.getIndex(-1)", "-1" },
                          { "list.getValue(5)", "-1" },
                          { "list[200]", "-1" },
                          { "list.setValue(60, 100); list.setValue(60, 101); list.getNumSetValues()", "1" },
                          { "list.setValue(128, 1); list.setValue(-1, 1); list.getNumSetValues()", "1" },
                          { "list[61] = 7; list.getIndex(7)", "61" },
                          { "list.setValue(60, -1); list.setValue(61, -1); list.isEmpty()", "true" },
                          { "list.setRange(10, 5, 1); list.getNumSetValues()", "5" },
                          { "[list.getValue(9), list.getValue(10), list.getValue(14), list.getValue(15)]", "[-1, 1, 1, -1]" },
                          { "list.setValue(3, 2.9); list.getValue(3)", "2" },
                          { "list.fill(3); [list.getValueAmount(3), list.getIndex(3)]", "[128, 0]" },
                          { "list.clear(); list.getValueAmount(-1)", "128" } });
}

TEST_F (MidiLists, ARangeEndsBeforeTheLastEntry)
{
    compile ("const list = Engine.createMidiList();");

    // A range stops before start plus length, and before 127 at the latest: 0 with length 200 sets
    // 0 to 126, which is 127 entries, and 120 with length 10 sets 120 to 126, which is 7. A
    // negative start counts as 0 before the length is added, so -5 with length 2 sets entries 0
    // and 1.
    expectAfterRunning ({ { "list.setRange(10, 5, 1); [list.getNumSetValues(), list.getValue(9), list.getValue(10), list.getValue(14), list.getValue(15)]",
                            "[5, -1, 1, 1, -1]" },
                          { "list.clear(); list.setRange(0, 200, 1); [list.getNumSetValues(), list.getValue(126), list.getValue(127)]", "[127, 1, -1]" },
                          { "list.clear(); list.setRange(120, 10, 5); [list.getNumSetValues(), list.getValue(126), list.getValue(127)]", "[7, 5, -1]" },
                          { "list.clear(); list.setRange(127, 5, 5); list.setRange(300, 5, 5); list.isEmpty()", "true" },
                          { "list.clear(); list.setRange(-5, 2, 5); [list.getValue(0), list.getValue(1), list.getValue(2)]", "[5, 5, -1]" },
                          { "list.clear(); list.setRange(10, 0, 5); list.setRange(10, -3, 5); list.isEmpty()", "true" } });
}

TEST_F (MidiLists, TheirBase64TextRestoresAnEqualList)
{
    compile ("const a = Engine.createMidiList(); const b = Engine.createMidiList();"
             "a.setValue(0, 1); a.setValue(127, -2); a.setValue(64, 0x7fffffff);");

    // The text holds 128 entries of four bytes, low byte first. These 512 bytes make 171 groups of
    // three, the last one padded, so 684 characters. An unset entry is four bytes of 0xFF, hence
    // the slashes; entry 0 with the value 1 is 01 00 00 00, followed by the 0xFF bytes of entry 1.
    // The value -2 counts as set, since -1 alone means unset.
    expectAfterRunning (
        { { "Engine.createMidiList().getBase64String().length", "684" },
          { "Engine.createMidiList().getBase64String().substring(0, 8)", "////////" },
          { "a.getBase64String().substring(0, 8)", "AQAAAP//" },
          { "b.restoreFromBase64String(a.getBase64String()); b.getBase64String() == a.getBase64String()", "true" },
          { "[b.getNumSetValues(), b.getValue(0), b.getValue(64), b.getValue(127), b.isEmpty()]", "[3, 1, 2147483647, -2, false]" } });
}

TEST_F (MidiLists, RestoreAsFarAsTheTextDecodes)
{
    // No byte pattern below turns an entry into -1, so the final count stays at 128 even though
    // the texts overwrite entries in part.
    compile ("const list = Engine.createMidiList(); list.fill(16777225);");

    // 16777225 is 0x01000009. Four characters give three bytes: entry 0 gets its low three bytes, and keeps its fourth.
    expectAfterRunning ({ { "list.restoreFromBase64String('AAAA'); list.getValue(0)", "16777216" },
                          { "list.getValue(1)", "16777225" },
                          { "list.restoreFromBase64String('AQAAAA=='); list.getValue(0)", "1" },
                          { "list.restoreFromBase64String('AgAA*AAA'); [list.getValue(0), list.getValue(1)]", "[2, 16777225]" },
                          { "list.restoreFromBase64String('!!!!AAAA'); list.getValue(0)", "2" },
                          // Padding ends only its own group's bytes, in the third place also before a fourth character.
                          { "list.fill(16777225); list.restoreFromBase64String('AQ==AgAA'); [list.getValue(0), list.getValue(1)]", "[513, 16777225]" },
                          { "list.fill(16777225); list.restoreFromBase64String('AQ=AAgAA'); list.getValue(0)", "513" },
                          { "list.fill(16777225); list.restoreFromBase64String('AQI=AwAA'); list.getValue(0)", "197121" },
                          { "list.getNumSetValues()", "128" } });
}

TEST_F (MidiLists, ShowEachEntryAsAChildInTheDebugger)
{
    // The list is a var, not a const, so that the script can let go of it further down.
    compile ("var list = Engine.createMidiList(); list.setValue(127, 42);");
    // This pointer doesn't keep the list alive; the script's variable does. It must not be used
    // once that variable is set to undefined.
    auto* list = objectAs<ScriptingObjects::MidiList> (script->getScriptEngine()->evaluate ("list"));
    ASSERT_NE (list, nullptr);
    ASSERT_EQ (list->getChildCount(), 128);

    EXPECT_EQ (list->getChildElement (0)->getNameText(), "%PARENT%[0]");
    EXPECT_EQ (list->getChildElement (0)->getValueText(), "-1");
    EXPECT_EQ (list->getChildElement (127)->getNameText(), "%PARENT%[127]");
    EXPECT_EQ (list->getChildElement (127)->getValueText(), "42");
    EXPECT_EQ (list->getObjectName().toString(), "MidiList");

    // An entry that the debugger still shows once its list has gone reads as nothing at all.
    const auto entry = list->getChildElement (127);
    // The entry is held by its own reference, so it can still be asked after the list has gone.
    // The cast gives access to the raw value besides the text.
    auto* element = dynamic_cast<LambdaValueInformation*> (entry.get());
    ASSERT_NE (element, nullptr);
    evaluate ("list = undefined;");
    EXPECT_EQ (entry->getValueText(), "");
    EXPECT_TRUE (element->getValueCopy().isVoid()) << element->getDataTypeText();
}
} // namespace vexa::test
